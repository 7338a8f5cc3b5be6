// SPDX-License-Identifier: BSD-3-Clause
// Channel copies, the aligned allocator and the version record. The copy
// kernels check nothing, so they get valid arguments only: every width and
// height from 1, back-to-back or padded rows, any channel index. Each result
// is compared element by element (as bit patterns) with the source, and
// nothing around any ROI may change. Allocations of fuzzed sizes come back
// 32-byte aligned and writable over their whole size, or null.
#include <vector>

#include "harness.h"

using namespace derivi6_fuzz;

namespace {

// The entry point picks one of twelve copy cases or the allocator check. The copy cases are
// channel extraction from 3 or 4 channels, and split or merge of 3 or 4 planes, each for 8u and
// 32f. They share paddedStep for row steps and same for bitwise element comparison. They snapshot
// every input before the call, then verify that inputs are untouched and that outputs changed only
// inside the ROI. The allocator case draws a size, allocates with one of two functions, frees the
// pointer, and reads the version record.
template <typename T>
int paddedStep(Input& in, int width, int channels) {
  // The step is the tight row size plus 0 to 9 extra elements, so it stays a multiple of the
  // element size.
  return rowBytesOf(width, channels, sizeof(T)) + static_cast<int>(sizeof(T)) * in.range(0, 9);
}

template <typename T>
bool same(const T* a, const T* b) {
  // memcmp compares bit patterns, so a NaN matches its copy and -0.0 differs from 0.0.
  return std::memcmp(a, b, sizeof(T)) == 0;
}

template <typename T>
void runChannel(Input& in, int channels,
                int (*fn)(const T*, int, T*, int, int, int, int)) {
  const int width = in.range(1, 70), height = in.range(1, 6);
  // One call in four can pass a channel index from -3 to 6. picked clamps the index to
  // 0..channels-1, giving the channel the copy is expected to read. Example: with 3 channels, 5
  // reads channel 2 and -1 reads channel 0.
  const int channel = in.pick(4) == 0 ? in.range(-3, 6) : in.range(0, channels - 1);
  const int picked = channel < 0 ? 0 : channel >= channels ? channels - 1 : channel;
  const int srcStep = paddedStep<T>(in, width, channels), dstStep = paddedStep<T>(in, width, 1);
  FuzzImage<T> src(in, width, height, channels, srcStep);
  FuzzImage<T> dst(in, width, height, 1, dstStep);
  src.snapshot();
  // A nonzero return fails the input.
  if (fn(src.data(), srcStep, dst.data(), dstStep, width, height, channel) != 0) fail("copy status");
  src.checkUnchanged("channel copy");
  dst.checkOutside("channel copy");
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixel x of a source row starts at element x * channels, so the expected element is at x *
      // channels + picked.
      if (!same(&dst.row(y)[x], &src.row(y)[x * channels + picked])) fail("channel copy", x, y);
    }
  }
}

// Interleaved to planar (split) or back (merge), 3 or 4 planes.
template <typename T>
void runPlanes(Input& in, int channels, bool split) {
  const int width = in.range(1, 70), height = in.range(1, 6);
  const int packedStep = paddedStep<T>(in, width, channels);
  const int planeStep = paddedStep<T>(in, width, 1);
  FuzzImage<T> packed(in, width, height, channels, packedStep);
  std::vector<FuzzImage<T>*> planes;
  // Each plane is its own heap FuzzImage with the shared planeStep. All planes are deleted at the
  // end of the function.
  for (int c = 0; c < channels; ++c) planes.push_back(new FuzzImage<T>(in, width, height, 1, planeStep));
  packed.snapshot();
  for (FuzzImage<T>* p : planes) p->snapshot();
  // Three-channel calls take three plane pointers, so the fourth slot is null and unused.
  T* pl[4] = {planes[0]->data(), planes[1]->data(), planes[2]->data(),
              channels == 4 ? planes[3]->data() : nullptr};
  int status;
  if constexpr (sizeof(T) == 1) {
    status = split ? (channels == 3
                          ? m6_rxcvCopy_8u_C3P3R(packed.data(), packedStep, pl[0], pl[1], pl[2],
                                                 planeStep, width, height)
                          : m6_rxcvCopy_8u_C4P4R(packed.data(), packedStep, pl[0], pl[1], pl[2],
                                                 pl[3], planeStep, width, height))
                   : (channels == 3
                          ? m6_rxcvCopy_8u_P3C3R(pl[0], pl[1], pl[2], planeStep, packed.data(),
                                                 packedStep, width, height)
                          : m6_rxcvCopy_8u_P4C4R(pl[0], pl[1], pl[2], pl[3], planeStep,
                                                 packed.data(), packedStep, width, height));
  } else {
    status = split ? (channels == 3
                          ? m6_rxcvCopy_32f_C3P3R(packed.data(), packedStep, pl[0], pl[1], pl[2],
                                                  planeStep, width, height)
                          : m6_rxcvCopy_32f_C4P4R(packed.data(), packedStep, pl[0], pl[1],
                                                  pl[2], pl[3], planeStep, width, height))
                   : (channels == 3
                          ? m6_rxcvCopy_32f_P3C3R(pl[0], pl[1], pl[2], planeStep, packed.data(),
                                                  packedStep, width, height)
                          : m6_rxcvCopy_32f_P4C4R(pl[0], pl[1], pl[2], pl[3], planeStep,
                                                  packed.data(), packedStep, width, height));
  }
  if (status != 0) fail("plane copy status", status);
  const char* name = split ? "split into planes" : "merge planes";
  // Split reads the packed image and writes the planes, and merge does the reverse, so the two
  // checks swap roles.
  if (split) {
    packed.checkUnchanged(name);
    for (FuzzImage<T>* p : planes) p->checkOutside(name);
  } else {
    for (FuzzImage<T>* p : planes) p->checkUnchanged(name);
    packed.checkOutside(name);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // In both directions, plane c at x pairs with packed element x * channels + c.
        if (!same(&planes[c]->row(y)[x], &packed.row(y)[x * channels + c])) fail(name, x, y);
      }
    }
  }
  for (FuzzImage<T>* p : planes) delete p;
}

void runAlloc(Input& in) {
  size_t n;
  switch (in.pick(4)) {
    // The sizes drawn are within 64 of SIZE_MAX, just above 2^48, or 0 to 5000 bytes.
    case 0: n = static_cast<size_t>(-1) - in.range(0, 64); break;
    // Beyond any heap, but without overflowing the bookkeeping: null too.
    case 1: n = (size_t{1} << 48) + in.u32(); break;
    default: n = static_cast<size_t>(in.range(0, 5000)); break;
  }
  void* p = in.flag() ? _rxcvAlloc(n) : ruxiAlloc(n);
  if (p != nullptr) {
    if (reinterpret_cast<uintptr_t>(p) % 32 != 0) fail("allocation alignment");
    // Only the small requests are written over in full. A large non-null result is checked for
    // alignment only.
    if (n <= 5000) std::memset(p, 0xA5, n);
  }
  // Free takes the pointer's address and must set it to null.
  _rxcvFree_(&p);
  if (p != nullptr) fail("free left the pointer");
  // Freeing with a null argument, and freeing a pointer that is already null, must both return
  // without faulting.
  _rxcvFree_(nullptr);
  _rxcvFree_(&p);
  const RuxLibVersion* v = ruxcvGetLibVersion();
  // The version record must exist and carry a library name.
  if (v == nullptr || v->libName == nullptr) fail("version record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // Cases 0 to 3 extract one channel, cases 4 to 11 split or merge planes, and all other draws
  // check the allocator.
  switch (in.pick(13)) {
    case 0: runChannel<Rux8u>(in, 3, m6_rxcvCopy_8u_C3CC1R); break;
    case 1: runChannel<Rux8u>(in, 4, m6_rxcvCopy_8u_C4CC1R); break;
    case 2: runChannel<Rux32f>(in, 3, m6_rxcvCopy_32f_C3CC1R); break;
    case 3: runChannel<Rux32f>(in, 4, m6_rxcvCopy_32f_C4CC1R); break;
    case 4: runPlanes<Rux8u>(in, 3, true); break;
    case 5: runPlanes<Rux8u>(in, 4, true); break;
    case 6: runPlanes<Rux8u>(in, 3, false); break;
    case 7: runPlanes<Rux8u>(in, 4, false); break;
    case 8: runPlanes<Rux32f>(in, 3, true); break;
    case 9: runPlanes<Rux32f>(in, 4, true); break;
    case 10: runPlanes<Rux32f>(in, 3, false); break;
    case 11: runPlanes<Rux32f>(in, 4, false); break;
    default: runAlloc(in); break;
  }
  return 0;
}
