// SPDX-License-Identifier: BSD-3-Clause
// Features: Canny edges and the corner eigenvalue functions with their
// buffer-size queries. Buffers are exactly the size the queries report, in
// guard-paged memory, so a call that uses more faults. Each status is
// checked against its check order; on success the sources are untouched,
// nothing outside the destination ROI changes, edges are 0 or 255, and
// corner results from 8-bit sources are finite with l1 >= l2.
#include <climits>
#include <vector>

#include "harness.h"

using namespace derivi6_fuzz;

namespace {

// Each input runs one scenario, picked by the entry point: a Canny call, or a corner call over 8u,
// 8s or 32f sources. Both scenarios take the same path. They draw the ROI, steps and parameters
// from Input, then run the size query, and stop there if the queried size no longer matches the
// ROI. Next they allocate exactly the reported bytes, build an Expected status, snapshot the
// images, call the target, and check the status, the sources and the memory around the
// destination. The when calls in each Expected chain follow the target's check order, so their
// order matters whenever several arguments are bad.
void runCanny(Input& in) {
  // The expectations below test widths and heights under 1, so these draws can give ROIs that the
  // target must refuse.
  const RuxiSize roi{in.dimension(40), in.dimension(12)};
  // Each derivative step is drawn around the tight 16-bit row size. Odd values reach the
  // StepNotAligned check, and short ones are filtered out before the call.
  const int dxStep = in.step(rowBytesOf(roi.width, 1, 2), 2);
  const int dyStep = in.step(rowBytesOf(roi.width, 1, 2), 2);
  const int dstStep = in.step(rowBytesOf(roi.width, 1, 1), 1);
  // Free floats can be negative or put high under low, which must give BadArg. The flag branch
  // draws integral thresholds with 0 <= low <= high instead.
  float low = in.real(-10.0f, 600.0f), high = in.real(-10.0f, 1200.0f);
  if (in.flag()) {
    low = in.range(0, 300);
    high = low + in.range(0, 400);
  }
  FuzzImage<Rux16s> dx(in, roi.width, roi.height, 1, dxStep);
  FuzzImage<Rux16s> dy(in, roi.width, roi.height, 1, dyStep);
  FuzzImage<Rux8u> dst(in, roi.width, roi.height, 1, dstStep);

  // The size query, with an occasional size that overflows it.
  RuxiSize queried = roi;
  // One query in sixteen uses a random size up to INT_MAX, so 12 * (w + 2) * (h + 2) exceeds int
  // and must give BadSize. The 64-bit product keeps the expected value exact. Example: a 10x4 ROI
  // needs 12 * 12 * 6 = 864 bytes.
  if (in.pick(16) == 0) queried = {in.range(1, INT_MAX), in.range(1, INT_MAX)};
  const bool nullSize = in.pick(24) == 0;
  const long long bytes = 12LL * (int64_t{queried.width} + 2) * (int64_t{queried.height} + 2);
  Expected q;
  q.when(queried.width < 1 || queried.height < 1 || bytes > INT_MAX, ruxStatusBadSize)
      .when(nullSize, ruxStatusNullPtr);
  int bufferSize = -1;
  const RuxStatus gotSize = ruxiCannyGetSize(queried, nullSize ? nullptr : &bufferSize);
  expectStatus("ruxiCannyGetSize", gotSize, q.status());
  // bufferSize starts at -1, so a query that reports success without writing the size fails here.
  if (gotSize == ruxStatusOk && bufferSize != bytes) fail("Canny buffer size", bufferSize);
  // A fuzzed query size does not describe this ROI's buffer, so the filter call is skipped.
  if (queried.width != roi.width || queried.height != roi.height) return;
  // The buffer the query describes, exactly.
  const bool sized = q.status() == ruxStatusOk || q.status() == ruxStatusNullPtr;
  // If the query failed on size, bytes may be meaningless and the buffer is empty. A null-pointer
  // failure still had a valid size, so it gets the full buffer.
  GuardedBytes buffer(sized ? static_cast<size_t>(bytes) : 0,
                      in.flag() ? Flush::kStart : Flush::kEnd);

  const bool nullDx = in.pick(24) == 0, nullDy = in.pick(24) == 0;
  const bool nullDst = in.pick(24) == 0;
  const bool nullBuffer = in.pick(24) == 0;
  Expected e;
  // With several bad arguments, the earliest condition decides the status. Moving a line changes
  // which status is expected.
  e.when(nullDx || nullDy || nullDst || nullBuffer, ruxStatusNullPtr)
      .when(dxStep < 1 || dyStep < 1 || dstStep < 1, ruxStatusBadStep)
      .when(roi.width < 1 || roi.height < 1, ruxStatusBadSize)
      .when(dxStep % 2 != 0 || dyStep % 2 != 0, ruxStatusStepNotAligned)
      .when(low < 0 || !(high >= low), ruxStatusBadArg);
  // Steps are trusted to cover a row once there is a second row.
  if (e.status() == ruxStatusOk && roi.height > 1 &&
      (shortStep(dxStep, roi.width, 1, 2) || shortStep(dyStep, roi.width, 1, 2) ||
       shortStep(dstStep, roi.width, 1, 1))) {
    // The target would accept these steps and then work on overlapping rows, so the input ends
    // here and nothing is checked.
    return;
  }
  // Snapshots are taken after every fuzz draw, right before the call, so the later checks compare
  // against the exact bytes the call received.
  dx.snapshot();
  dy.snapshot();
  dst.snapshot();
  const RuxStatus got = ruxiCanny_16s8u_C1R(
      nullDx ? nullptr : dx.data(), dxStep, nullDy ? nullptr : dy.data(), dyStep,
      nullDst ? nullptr : dst.data(), dstStep, roi, low, high,
      nullBuffer ? nullptr : buffer.data());
  expectStatus("ruxiCanny_16s8u_C1R", got, e.status());
  dx.checkUnchanged("Canny dx");
  dy.checkUnchanged("Canny dy");
  // A failed call must leave the whole destination as it was, ROI included.
  if (got != ruxStatusOk) {
    dst.checkUnchanged("failed Canny");
    return;
  }
  dst.checkOutside("Canny");
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x) {
      const Rux8u v = dst.row(y)[x];
      if (v != 0 && v != 255) fail("Canny edge value", x, y);
      // Nothing at or below the low threshold is an edge.
      const int magnitude = std::abs(dx.row(y)[x]) + std::abs(dy.row(y)[x]);
      // Example: low = 100, dx = 60 and dy = -40 give an L1 magnitude of 100. That is not above
      // low, so the pixel must be 0.
      if (v == 255 && !(static_cast<float>(magnitude) > low)) fail("weak edge", x, y);
    }
  }
}

// Sizes 3, 5 and 7 are the only apertures and block sizes the expectations treat as valid.
bool validSize(int s) { return s == 3 || s == 5 || s == 7; }

// Three overloads pick the 8u, 8s or 32f entry points by source type. eigenVecs then chooses
// between the six-float eigen result and the single minimum eigenvalue.
RuxStatus corners(bool eigenVecs, const Rux8u* s, int ss, Rux32f* d, int ds, RuxiSize r,
                  int a, int b, Rux8u* buf) {
  return eigenVecs ? ruxiEigenValsVecs_8u32f_C1R(s, ss, d, ds, r, a, b, buf)
                   : ruxiMinEigenVal_8u32f_C1R(s, ss, d, ds, r, a, b, buf);
}
RuxStatus corners(bool eigenVecs, const Rux8s* s, int ss, Rux32f* d, int ds, RuxiSize r,
                  int a, int b, Rux8u* buf) {
  return eigenVecs ? ruxiEigenValsVecs_8s32f_C1R(s, ss, d, ds, r, a, b, buf)
                   : ruxiMinEigenVal_8s32f_C1R(s, ss, d, ds, r, a, b, buf);
}
RuxStatus corners(bool eigenVecs, const Rux32f* s, int ss, Rux32f* d, int ds, RuxiSize r,
                  int a, int b, Rux8u* buf) {
  return eigenVecs ? ruxiEigenValsVecs_32f_C1R(s, ss, d, ds, r, a, b, buf)
                   : ruxiMinEigenVal_32f_C1R(s, ss, d, ds, r, a, b, buf);
}

template <typename T>
void runCorners(Input& in) {
  // Only the 32f source has 4-byte elements, so this flag tells the float instantiation apart from
  // the two 8-bit ones.
  constexpr bool k32f = sizeof(T) == 4;
  const bool eigenVecs = in.flag();
  // The eigen call writes six floats per pixel: l1, l2, then the four vector components read
  // below. The minimum-eigenvalue call writes one.
  const int outFloats = eigenVecs ? 6 : 1;
  const RuxiSize roi{in.dimension(24), in.dimension(12)};
  // Sizes are usually 3, 5 or 7. When pick(6) is 0, around(3, 7) can give sizes that validSize
  // rejects.
  const int aperture = in.pick(6) == 0 ? in.around(3, 7) : 3 + 2 * in.pick(3);
  const int block = in.pick(6) == 0 ? in.around(3, 7) : 3 + 2 * in.pick(3);
  const int srcStep = in.step(rowBytesOf(roi.width, 1, sizeof(T)), sizeof(T));
  const int dstStep = in.step(rowBytesOf(roi.width, outFloats, 4), 4);
  FuzzImage<T> src(in, roi.width, roi.height, 1, srcStep);
  FuzzImage<Rux32f> dst(in, roi.width, roi.height, outFloats, dstStep);

  int queriedWidth = roi.width;
  if (in.pick(16) == 0) queriedWidth = in.range(1, INT_MAX);
  const bool nullSize = in.pick(24) == 0;
  const bool sizesValid = validSize(aperture) && validSize(block);
  // The strip spans at least 7 rows. Example: width 20, aperture 5 and block 3 give strip 7, so
  // the buffer is 12 * 20 * 8 = 1920 bytes.
  const int strip = std::max(7, std::max(aperture, block));
  const long long bytes = 12LL * queriedWidth * (int64_t{strip} + 1);
  Expected q;
  q.when(queriedWidth < 1 || !sizesValid || bytes > INT_MAX, ruxStatusBadSize)
      .when(nullSize, ruxStatusNullPtr);
  int bufferSize = -1;
  const RuxStatus gotSize =
      eigenVecs ? ruxiEigenValsVecsGetSize(queriedWidth, aperture, block,
                                           nullSize ? nullptr : &bufferSize)
                : ruxiMinEigenValGetSize(queriedWidth, aperture, block,
                                         nullSize ? nullptr : &bufferSize);
  expectStatus("corner buffer size", gotSize, q.status());
  if (gotSize == ruxStatusOk && bufferSize != bytes) fail("corner buffer size", bufferSize);
  // As in runCanny, a fuzzed width ends the scenario after the size query.
  if (queriedWidth != roi.width) return;
  const bool sized = q.status() == ruxStatusOk || q.status() == ruxStatusNullPtr;
  GuardedBytes buffer(sized ? static_cast<size_t>(bytes) : 0,
                      in.flag() ? Flush::kStart : Flush::kEnd);
  const bool nullSrc = in.pick(24) == 0, nullDst = in.pick(24) == 0;
  const bool nullBuffer = in.pick(24) == 0;

  Expected e;
  // Unlike Canny, every step and size problem here maps to BadSize, and short steps are part of
  // the expectation instead of being skipped. srcStep must be a multiple of 4 only for 32f
  // sources; dstStep always must.
  e.when(nullSrc || nullDst || nullBuffer, ruxStatusNullPtr)
      .when(roi.width < 1 || roi.height < 1 ||
                shortStep(srcStep, roi.width, 1, sizeof(T)) ||
                (k32f && srcStep % 4 != 0) || shortStep(dstStep, roi.width, outFloats, 4) ||
                dstStep % 4 != 0 || !sizesValid || bytes > INT_MAX,
            ruxStatusBadSize);
  src.snapshot();
  dst.snapshot();
  const RuxStatus got = corners(eigenVecs, nullSrc ? nullptr : src.data(), srcStep,
                                nullDst ? nullptr : dst.data(), dstStep, roi, aperture,
                                block, nullBuffer ? nullptr : buffer.data());
  expectStatus(eigenVecs ? "ruxiEigenValsVecs" : "ruxiMinEigenVal", got, e.status());
  src.checkUnchanged("corner source");
  if (got != ruxStatusOk) {
    dst.checkUnchanged("failed corner call");
    return;
  }
  dst.checkOutside("corners");
  // Output values are checked only for 8-bit sources.
  if constexpr (!k32f) {
    for (int y = 0; y < roi.height; ++y) {
      for (int x = 0; x < roi.width; ++x) {
        // Each pixel takes outFloats consecutive floats, so pixel x starts at offset x * outFloats
        // in its row.
        const Rux32f* p = dst.row(y) + x * outFloats;
        for (int i = 0; i < outFloats; ++i) {
          float v;
          std::memcpy(&v, p + i, sizeof v);
          if (!std::isfinite(v)) fail("corner value not finite", x, y);
        }
        if (eigenVecs) {
          float l1, l2;
          std::memcpy(&l1, p, sizeof l1);
          std::memcpy(&l2, p + 1, sizeof l2);
          // A nearly diagonal matrix is reported as its diagonal, unsorted,
          // with the unit vectors (1, 0) and (0, 1); every other result is
          // sorted.
          float vecs[4];
          std::memcpy(vecs, p + 2, sizeof vecs);
          const bool diagonal = vecs[0] == 1.0f && vecs[1] == 0.0f && vecs[2] == 0.0f &&
                                vecs[3] == 1.0f;
          // Example: l1 = 2 and l2 = 5 fail unless the four vector floats are exactly 1, 0, 0, 1.
          if (l1 < l2 && !diagonal) fail("eigenvalues out of order", x, y);
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // The scenario and all of its parameters come from the same Input, so one byte stream decides
  // the whole path.
  switch (in.pick(4)) {
    case 0: runCanny(in); break;
    case 1: runCorners<Rux8u>(in); break;
    case 2: runCorners<Rux8s>(in); break;
    default: runCorners<Rux32f>(in); break;
  }
  return 0;
}
