// SPDX-License-Identifier: BSD-3-Clause
// Distance transforms, their standard cost tables, and the plain and
// gradient flood fills with work buffers of exactly the size their queries
// report. Statuses are checked against each function's check order. On
// success: the transform writes only its ROI and, for costs of at least 0,
// puts 0 on zero pixels and nothing outside 0..4096; a fill changes exactly
// the region a breadth-first search finds (8u gradient and plain fills) or
// at least only pixels it reports (32f gradient), and its record matches.
#include <deque>
#include <vector>

#include "harness.h"

using namespace derivi6_fuzz;

namespace {

void runDistance(Input& in, bool five) {
  const RuxiSize roi{in.dimension(40), in.dimension(20)};
  const int srcStep = in.step(rowBytesOf(roi.width, 1, 1), 1);
  const int dstStep = in.step(rowBytesOf(roi.width, 1, 4), 4);
  FuzzImage<Rux8u> src(in, roi.width, roi.height, 1, srcStep);
  FuzzImage<Rux32f> dst(in, roi.width, roi.height, 1, dstStep);
  float metrics[3];
  // Each of the three costs is, one time in three, any real value, negative or NaN included, and
  // otherwise an integer from 1 to 5.
  for (float& m : metrics) m = in.pick(3) == 0 ? in.real() : static_cast<float>(in.range(1, 5));
  // Each pointer is made null independently, each with a chance of one in 32.
  const bool nullSrc = in.pick(32) == 0, nullDst = in.pick(32) == 0,
             nullMetrics = in.pick(32) == 0;
  Expected e;
  // Both short steps and a destination step not divisible by 4 report BadSize; negative sizes do
  // too, while an empty ROI is accepted.
  e.when(nullSrc || nullDst || nullMetrics, ruxStatusNullPtr)
      .when(roi.width < 0 || roi.height < 0, ruxStatusBadSize)
      .when(shortStep(srcStep, roi.width, 1, 1), ruxStatusBadSize)
      .when(shortStep(dstStep, roi.width, 1, 4) || dstStep % 4 != 0, ruxStatusBadSize);
  src.snapshot();
  dst.snapshot();
  const char* name = five ? "ruxiDistanceTransform_5x5_8u32f_C1R"
                          : "ruxiDistanceTransform_3x3_8u32f_C1R";
  const auto fn = five ? ruxiDistanceTransform_5x5_8u32f_C1R
                       : ruxiDistanceTransform_3x3_8u32f_C1R;
  const RuxStatus got = fn(nullSrc ? nullptr : src.data(), srcStep,
                           nullDst ? nullptr : dst.data(), dstStep, roi,
                           nullMetrics ? nullptr : metrics);
  expectStatus(name, got, e.status());
  src.checkUnchanged(name);
  // An accepted empty ROI must return Ok yet write nothing.
  if (got != ruxStatusOk || roi.width == 0 || roi.height == 0) {
    dst.checkUnchanged(name);
    return;
  }
  dst.checkOutside(name);
  // Value checks are made only when every cost in use is at least 0; the 3x3 form uses only the
  // first two entries.
  const bool plainCosts = metrics[0] >= 0 && metrics[1] >= 0 && (!five || metrics[2] >= 0);
  if (!plainCosts) return;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x) {
      const float d = dst.row(y)[x];
      // Zero source pixels must get exactly 0 and all others a value in 0..4096; a NaN fails since
      // both comparisons are false.
      if (src.row(y)[x] == 0 ? d != 0.0f : !(d >= 0.0f && d <= 4096.0f)) fail(name, x, y);
    }
  }
}

void runMask(Input& in) {
  // Four of these types are accepted and the rest must report OutOfRange; one draw in four instead
  // takes any 32-bit value.
  static const int kTypes[] = {30, 31, 32, 52, 0, 33, 51, 53};
  const int type = in.pick(4) == 0 ? static_cast<int>(in.u32()) : kTypes[in.pick(8)];
  // Room for three floats for type 52 and two for every other type.
  GuardedBytes out(type == 52 ? 12 : 8, Flush::kEnd, 4);
  const bool null = in.pick(16) == 0;
  Expected e;
  e.when(null, ruxStatusNullPtr)
      .when(type != 30 && type != 31 && type != 32 && type != 52, ruxStatusOutOfRange);
  expectStatus("ruxiGetDistanceTransformMask",
               ruxiGetDistanceTransformMask(
                   type, null ? nullptr : reinterpret_cast<Rux32f*>(out.data())),
               e.status());
}

// The pixels a fill must reach from the seed: `joins(q, p)` says whether p
// joins the region next to region pixel q, on the values before the call.
template <typename T, typename Joins>
std::vector<bool> reachable(const std::vector<T>& image, int w, int h, RuxiPoint seed,
                            bool eight, Joins joins) {
  // Breadth-first search over the ROI copy taken before the call; `in` marks pixels already in the
  // region, so each is queued at most once.
  std::vector<bool> in(static_cast<size_t>(w) * h);
  std::deque<RuxiPoint> queue{seed};
  // The seed belongs to the region whatever `joins` says of it.
  in[static_cast<size_t>(seed.y) * w + seed.x] = true;
  while (!queue.empty()) {
    const RuxiPoint q = queue.front();
    queue.pop_front();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        // Without eight-connectivity the four diagonal neighbours are skipped.
        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
        const int x = q.x + dx, y = q.y + dy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const size_t i = static_cast<size_t>(y) * w + x;
        // `joins` compares with the neighbouring region pixel, not the seed, so a gradient fill
        // chains: with both deltas 1, a run 10, 11, 12 is reached from 10 although 12 differs from
        // it by 2.
        if (in[i] || !joins(image[static_cast<size_t>(q.y) * w + q.x], image[i])) continue;
        in[i] = true;
        queue.push_back({x, y});
      }
    }
  }
  return in;
}

template <typename T>
bool sameBits(T a, T b) {
  // Compares bytes, so a NaN fill value is matched only by a NaN with the same bits.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
void runFill(Input& in, bool gradient, bool eight) {
  constexpr bool k32f = sizeof(T) == 4;
  constexpr int kElem = sizeof(T);
  const RuxiSize roi{in.dimension(40), in.dimension(20)};
  int bufferSize = 0;
  const RuxStatus sizeStatus = gradient ? ruxiFloodFillGetSize_Grad(roi, &bufferSize)
                                        : ruxiFloodFillGetSize(roi, &bufferSize);
  // The size query must reject a width or height below 1 and accept every other ROI.
  expectStatus("flood fill size query", sizeStatus,
               roi.width < 1 || roi.height < 1 ? ruxStatusBadSize : ruxStatusOk);
  if (sizeStatus == ruxStatusOk && bufferSize < 1) fail("flood fill buffer size", bufferSize);
  const int step = in.step(rowBytesOf(roi.width, 1, kElem), kElem);
  FuzzImage<T> image(in, roi.width, roi.height, 1, step);
  // The work buffer has exactly the reported size, so any use beyond it lands outside the buffer.
  GuardedBytes buffer(static_cast<size_t>(bufferSize), in.flag() ? Flush::kStart : Flush::kEnd);
  // One draw in six lets a seed coordinate leave the ROI, reaching the OutOfRange check; otherwise
  // it lies inside.
  const RuxiPoint seed{in.pick(6) == 0 ? in.range(-2, 42) : in.range(0, roi.width - 1),
                       in.pick(6) == 0 ? in.range(-2, 22) : in.range(0, roi.height - 1)};
  const int newVal8u = in.around(0, 255);
  const float newVal32f = in.real();
  const int minDelta8u = in.around(0, 128), maxDelta8u = in.around(0, 128);
  const float minDelta32f = in.real(-2, 20), maxDelta32f = in.real(-2, 20);
  const bool nullImage = in.pick(32) == 0, nullRegion = in.pick(32) == 0,
             nullBuffer = in.pick(32) == 0;

  Expected e;
  // Null pointers, then step, size, 32f alignment, seed position and, for 8u, a fill value outside
  // 0..255.
  e.when(nullImage || nullRegion || nullBuffer, ruxStatusNullPtr)
      .when(step < 1, ruxStatusBadStep)
      .when(roi.width < 1 || roi.height < 1, ruxStatusBadSize)
      .when(k32f && step % 4 != 0, ruxStatusStepNotAligned)
      .when(seed.x < 0 || seed.x >= roi.width || seed.y < 0 || seed.y >= roi.height,
            ruxStatusOutOfRange)
      .when(!k32f && (newVal8u < 0 || newVal8u > 255), ruxStatusBadArg);
  if (gradient && !k32f) {
    // The sum is taken in 64 bits; 100 + 200 = 300 exceeds 255 and must report OutOfRange.
    e.when(minDelta8u < 0 || maxDelta8u < 0 || int64_t{minDelta8u} + maxDelta8u > 255,
           ruxStatusOutOfRange);
  }
  // The 32f deltas are drawn from -2..20, so negative ones reach this check.
  if (gradient && k32f) e.when(minDelta32f < 0 || maxDelta32f < 0, ruxStatusOutOfRange);
  // The fills trust a positive step to cover the row.
  if (e.status() == ruxStatusOk && shortStep(step, roi.width, 1, kElem)) return;

  // The ROI as it was, for the search after the call.
  std::vector<T> old;
  if (e.status() == ruxStatusOk) {
    // The copy is packed at width roi.width, so pixel (x, y) is old[y * width + x], the layout the
    // search and checks below use.
    for (int y = 0; y < roi.height; ++y) old.insert(old.end(), image.row(y), image.row(y) + roi.width);
  }
  image.snapshot();
  RuxiFillRegion region;
  // The record is set to a known byte pattern and copied, so the checks can tell whether the call
  // wrote it.
  std::memset(&region, 0x5A, sizeof region);
  const RuxiFillRegion untouched = region;
  T* p = nullImage ? nullptr : image.data();
  RuxiFillRegion* r = nullRegion ? nullptr : &region;
  void* b = nullBuffer ? nullptr : buffer.data();
  RuxStatus got;
  if constexpr (k32f) {
    got = gradient ? (eight ? ruxiFloodFill_Grad8Con_32f_C1IR : ruxiFloodFill_Grad4Con_32f_C1IR)(
                         p, step, roi, seed, newVal32f, minDelta32f, maxDelta32f, r, b)
                   : (eight ? ruxiFloodFill_8Con_32f_C1IR : ruxiFloodFill_4Con_32f_C1IR)(
                         p, step, roi, seed, newVal32f, r, b);
  } else {
    got = gradient ? (eight ? ruxiFloodFill_Grad8Con_8u_C1IR : ruxiFloodFill_Grad4Con_8u_C1IR)(
                         p, step, roi, seed, newVal8u, minDelta8u, maxDelta8u, r, b)
                   : (eight ? ruxiFloodFill_8Con_8u_C1IR : ruxiFloodFill_4Con_8u_C1IR)(
                         p, step, roi, seed, newVal8u, r, b);
  }
  const char* name = gradient ? "gradient flood fill" : "flood fill";
  expectStatus(name, got, e.status());
  if (got != ruxStatusOk) {
    image.checkUnchanged(name);
    return;
  }
  image.checkOutside(name);

  // The 8u fill value is in 0..255 whenever the call succeeds, so the cast keeps it exactly.
  const T fill = k32f ? static_cast<T>(newVal32f) : static_cast<T>(newVal8u);
  const T seedValue = old[static_cast<size_t>(seed.y) * roi.width + seed.x];
  // Unordered values count as equal, so a NaN seed or fill value matches every value here.
  const auto equal = [](T a, T b) { return !(a < b) && !(a > b); };
  // A plain fill whose seed already holds the fill value must succeed without changing any pixel
  // or writing the record.
  if (!gradient && equal(seedValue, fill)) {
    image.checkUnchanged("flood fill of a seed already at the fill value");
    if (std::memcmp(&region, &untouched, sizeof region) != 0) fail("record written");
    return;
  }
  // Exact regions where the joining rule is exact here: plain fills, and
  // the 8u gradient fill's integer range test.
  std::vector<bool> must;
  // The 32f gradient fill's joining rule is not modelled, so it is checked only for writing
  // nothing but the fill value and for a record that covers what it changed.
  const bool exact = !(gradient && k32f);
  if (!gradient) {
    must = reachable(old, roi.width, roi.height, seed, eight,
                     [&](T, T pv) { return equal(pv, seedValue); });
  } else if (!k32f) {
    must = reachable(old, roi.width, roi.height, seed, eight, [&](T q, T pv) {
      const int qi = static_cast<int>(q), pi = static_cast<int>(pv);
      // With q = 100, minDelta 5 and maxDelta 10, neighbours from 95 to 110 join.
      return qi - minDelta8u <= pi && pi <= qi + maxDelta8u;
    });
  }
  long count = 0;
  int x0 = roi.width, y0 = roi.height, x1 = -1, y1 = -1;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x) {
      const size_t i = static_cast<size_t>(y) * roi.width + x;
      const T now = image.row(y)[x];
      const bool changed = !sameBits(now, old[i]);
      // Any pixel that changed must now hold exactly the fill value.
      if (changed && !sameBits(now, fill)) fail("fill wrote another value", x, y);
      if (exact) {
        // A region pixel must hold the fill value; outside the region a pixel may hold it only if
        // it held it before the call.
        if (must[i] != sameBits(now, fill) && (must[i] || changed)) fail("fill region", x, y);
      }
      // Area and bounds count the whole modelled region, or for the 32f gradient fill only the
      // pixels that changed.
      if (exact ? must[i] : changed) {
        ++count;
        x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1;
        y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
      }
    }
  }
  // The seed holds the fill value after every successful call that reaches this point.
  if (!sameBits(image.row(seed.y)[seed.x], fill)) fail("seed not filled");
  const RuxiRect& rect = region.rect;
  // The record's rectangle must be nonempty and lie inside the ROI in every case.
  if (rect.x < 0 || rect.y < 0 || rect.width < 1 || rect.height < 1 ||
      rect.x + rect.width > roi.width || rect.y + rect.height > roi.height) {
    fail("record rectangle outside the ROI", rect.x, rect.y);
  }
  if (exact) {
    // Exact fills must report the region's pixel count and its tight bounding box.
    if (region.area != static_cast<double>(count)) fail("record area", static_cast<long>(region.area), count);
    if (rect.x != x0 || rect.y != y0 || rect.x + rect.width - 1 != x1 ||
        rect.y + rect.height - 1 != y1) {
      fail("record rectangle", rect.x, rect.y);
    }
  } else if (region.area < static_cast<double>(count) ||
             (count > 0 && (x0 < rect.x || y0 < rect.y || x1 >= rect.x + rect.width ||
                            y1 >= rect.y + rect.height))) {
    fail("record does not cover the changed pixels", static_cast<long>(region.area), count);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // Eleven cases: two distance transforms, the mask query, then eight fills over 8u and 32f, plain
  // and gradient, 4- and 8-connected.
  switch (in.pick(11)) {
    case 0: runDistance(in, false); break;
    case 1: runDistance(in, true); break;
    case 2: runMask(in); break;
    case 3: runFill<Rux8u>(in, false, false); break;
    case 4: runFill<Rux8u>(in, false, true); break;
    case 5: runFill<Rux8u>(in, true, false); break;
    case 6: runFill<Rux8u>(in, true, true); break;
    case 7: runFill<Rux32f>(in, false, false); break;
    case 8: runFill<Rux32f>(in, false, true); break;
    case 9: runFill<Rux32f>(in, true, false); break;
    default: runFill<Rux32f>(in, true, true); break;
  }
  return 0;
}
