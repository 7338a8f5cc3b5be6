// Channel copy kernels: one channel out of an interleaved image, and
// interleaved <-> planar conversion, for 8u and 32f with 3 or 4 channels.
// 32f elements move as bit patterns, so NaN payloads and -0.0 survive.
// The kernels check nothing and return 0.
#include <cstddef>
#include <cstdint>

#include "derivi6.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h re-includes this file once per compiled target. Code inside HWY_NAMESPACE is
// therefore built once per target, while the HWY_ONCE section is built only once.
#define HWY_TARGET_INCLUDE "kernels/copy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "kernels/simd-inl.h"

#include "core/image.h"

// This pairs with HWY_AFTER_NAMESPACE further down, bracketing the code that is compiled for each
// target.
HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Loads kChannels interleaved vectors starting at p into v0, v1, ... (v3
// repeats v2 for 3 channels). Channels are separate variables rather than
// an array: scalable vectors cannot be array elements.
template <size_t kChannels, class D, class V, typename T>
HWY_INLINE void LoadPixels(D d, const T* p, V& v0, V& v1, V& v2, V& v3) {
  // In the three-channel case, v3 gets a copy of v2 so that every caller sees four initialised
  // vectors. With the channel clamped to 0..2, v3 is never the one selected.
  if constexpr (kChannels == 3) {
    hn::LoadInterleaved3(d, p, v0, v1, v2);
    v3 = v2;
  } else {
    hn::LoadInterleaved4(d, p, v0, v1, v2, v3);
  }
}

// This mirrors LoadPixels. For three channels, v3 is accepted only to keep the signature shared
// and is never stored.
template <size_t kChannels, class D, class V, typename T>
HWY_INLINE void StorePixels(D d, V v0, V v1, V v2, V v3, T* p) {
  if constexpr (kChannels == 3) {
    hn::StoreInterleaved3(v0, v1, v2, d, p);
    (void)v3;
  } else {
    hn::StoreInterleaved4(v0, v1, v2, v3, d, p);
  }
}

// dst[x] = src[kChannels * x + channel]; channel is already in range.
template <typename T, size_t kChannels>
HWY_INLINE void ExtractChannel(const T* src, ptrdiff_t srcStep, T* dst,
                               ptrdiff_t dstStep, Shape shape, int channel) {
  // The lane count depends on the target chosen at run time. For example, 16 bytes per vector on a
  // 128-bit target, or 4 uint32_t values.
  const hn::ScalableTag<T> d;
  using V = hn::Vec<decltype(d)>;
  // The cast assumes a non-negative width, which copyShape guarantees for the exported entry
  // points.
  const size_t n = static_cast<size_t>(shape.width);
  // Each row is found with its own image's step, so the source and destination may have different
  // row padding.
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const T* in = row(src, srcStep, y);
    T* out = row(dst, dstStep, y);
    // The first lambda handles a full vector of Lanes(d) pixels starting at x, and the second
    // handles a single pixel. Together they cover widths that are not a multiple of the lane
    // count.
    ForEachVector(
        d, n,
        [&](size_t x) {
          V v0, v1, v2, v3;
          // This reads kChannels times the lane count in elements. For example, 8u C3 with 16
          // lanes reads 48 bytes and returns 16 values per channel.
          LoadPixels<kChannels>(d, in + kChannels * x, v0, v1, v2, v3);
          // Vectors cannot be indexed, so the channel picks its vector through nested
          // conditionals. For example, channel 2 selects v2.
          hn::StoreU(channel == 0 ? v0 : (channel == 1 ? v1 : (channel == 2 ? v2 : v3)),
                     d, out + x);
        },
        [&](size_t x) { out[x] = in[kChannels * x + channel]; });
  }
}

// planes[k][x] = src[kChannels * x + k].
template <typename T, size_t kChannels>
HWY_INLINE void Deinterleave(const T* src, ptrdiff_t srcStep, T* const* planes,
                             ptrdiff_t planeStep, Shape shape) {
  const hn::ScalableTag<T> d;
  using V = hn::Vec<decltype(d)>;
  const size_t n = static_cast<size_t>(shape.width);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const T* in = row(src, srcStep, y);
    // There is one output row pointer per plane, recomputed for each row. All planes share
    // planeStep.
    T* out[kChannels];
    for (size_t k = 0; k < kChannels; ++k) out[k] = row(planes[k], planeStep, y);
    ForEachVector(
        d, n,
        [&](size_t x) {
          V v0, v1, v2, v3;
          LoadPixels<kChannels>(d, in + kChannels * x, v0, v1, v2, v3);
          // Plane k receives vector k in the same order the loader produced them, so channel order
          // is preserved.
          hn::StoreU(v0, d, out[0] + x);
          hn::StoreU(v1, d, out[1] + x);
          hn::StoreU(v2, d, out[2] + x);
          // Only the four-channel instantiation stores v3. For three channels, v3 holds a copy of
          // v2 that must not be written anywhere.
          if constexpr (kChannels == 4) hn::StoreU(v3, d, out[3] + x);
        },
        [&](size_t x) {
          // For example, with three channels at x = 2, the scalar tail copies in[6], in[7] and
          // in[8] to planes 0, 1 and 2.
          for (size_t k = 0; k < kChannels; ++k) out[k][x] = in[kChannels * x + k];
        });
  }
}

// dst[kChannels * x + k] = planes[k][x].
template <typename T, size_t kChannels>
HWY_INLINE void Interleave(const T* const* planes, ptrdiff_t planeStep, T* dst,
                           ptrdiff_t dstStep, Shape shape) {
  const hn::ScalableTag<T> d;
  using V = hn::Vec<decltype(d)>;
  const size_t n = static_cast<size_t>(shape.width);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const T* in[kChannels];
    for (size_t k = 0; k < kChannels; ++k) in[k] = row(planes[k], planeStep, y);
    T* out = row(dst, dstStep, y);
    ForEachVector(
        d, n,
        [&](size_t x) {
          // The first three planes are present for both channel counts, so they are loaded
          // unconditionally.
          const V v0 = hn::LoadU(d, in[0] + x), v1 = hn::LoadU(d, in[1] + x),
                  v2 = hn::LoadU(d, in[2] + x);
          // Indexing with kChannels - 1 keeps the index inside the three-element array in the
          // three-channel instantiation. In that case v3 just repeats v2 and is never stored.
          const V v3 = kChannels == 4 ? hn::LoadU(d, in[kChannels - 1] + x) : v2;
          // This writes kChannels times the lane count in interleaved elements, starting at pixel
          // x of the output row.
          StorePixels<kChannels>(d, v0, v1, v2, v3, out + kChannels * x);
        },
        [&](size_t x) {
          // For example, with four channels at x = 3, the scalar tail writes out[12] through
          // out[15] from the four planes.
          for (size_t k = 0; k < kChannels; ++k) out[kChannels * x + k] = in[k][x];
        });
  }
}

// 32f images move as 32-bit integers: a pure copy of bit patterns.
#define DERIVI6_COPY_KERNELS(Suffix, T, kChannels)                              \
  void Extract##Suffix(const T* src, ptrdiff_t srcStep, T* dst,                 \
                       ptrdiff_t dstStep, Shape shape, int channel) {           \
    ExtractChannel<T, kChannels>(src, srcStep, dst, dstStep, shape, channel);   \
  }                                                                             \
  void Deinterleave##Suffix(const T* src, ptrdiff_t srcStep, T* const* planes,  \
                            ptrdiff_t planeStep, Shape shape) {                 \
    Deinterleave<T, kChannels>(src, srcStep, planes, planeStep, shape);         \
  }                                                                             \
  void Interleave##Suffix(const T* const* planes, ptrdiff_t planeStep, T* dst,  \
                          ptrdiff_t dstStep, Shape shape) {                     \
    Interleave<T, kChannels>(planes, planeStep, dst, dstStep, shape);           \
  }

// This generates the three kernels per channel count and element size for each target. The
// uint32_t sets carry the 32f data.
DERIVI6_COPY_KERNELS(8uC3, uint8_t, 3)
DERIVI6_COPY_KERNELS(8uC4, uint8_t, 4)
DERIVI6_COPY_KERNELS(32uC3, uint32_t, 3)
DERIVI6_COPY_KERNELS(32uC4, uint32_t, 4)
#undef DERIVI6_COPY_KERNELS

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

// Each export builds a per-target table of one kernel. HWY_DYNAMIC_DISPATCH then picks an entry
// for the CPU at run time.
HWY_EXPORT(Extract8uC3);
HWY_EXPORT(Extract8uC4);
HWY_EXPORT(Extract32uC3);
HWY_EXPORT(Extract32uC4);
HWY_EXPORT(Deinterleave8uC3);
HWY_EXPORT(Deinterleave8uC4);
HWY_EXPORT(Deinterleave32uC3);
HWY_EXPORT(Deinterleave32uC4);
HWY_EXPORT(Interleave8uC3);
HWY_EXPORT(Interleave8uC4);
HWY_EXPORT(Interleave32uC3);
HWY_EXPORT(Interleave32uC4);

namespace {

// Shape of a copy call; a height of 0 or less copies nothing.
Shape copyShape(int width, int height) {
  // This applies the same clamping to 0 as for heights. For example, a width of -1 becomes 0, and
  // every row copies nothing.
  return {width < 0 ? 0 : width, height < 0 ? 0 : height};
}

// Out-of-range channels select the nearest valid channel: below 0 the first,
// above the last the last.
int clampChannel(int channel, int channels) {
  // The kernels index channel vectors without a range check. For example, clampChannel(9, 4) gives
  // 3.
  return clampTo(channel, 0, channels - 1);
}

// This reinterprets float storage as 32-bit integers so that the uint32_t kernels copy the exact
// bits.
const uint32_t* bits(const Rux32f* p) { return reinterpret_cast<const uint32_t*>(p); }
uint32_t* bits(Rux32f* p) { return reinterpret_cast<uint32_t*>(p); }

}  // namespace
}  // namespace derivi6

// Unqualified kernel names below: with a single compiled target,
// HWY_DYNAMIC_DISPATCH(f) becomes a call of N_<target>::f, which a name
// qualified with its namespace would turn into N_<target>::derivi6::f.
using namespace derivi6;

extern "C" {

// The call dispatches to the best compiled target for the running CPU and extracts one byte
// channel of three-byte pixels.
int m6_rxcvCopy_8u_C3CC1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
                          int dstStep, int width, int height, int channel) {
  HWY_DYNAMIC_DISPATCH(Extract8uC3)
  (pSrc, srcStep, pDst, dstStep, copyShape(width, height), clampChannel(channel, 3));
  return 0;
}

int m6_rxcvCopy_8u_C4CC1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
                          int dstStep, int width, int height, int channel) {
  HWY_DYNAMIC_DISPATCH(Extract8uC4)
  (pSrc, srcStep, pDst, dstStep, copyShape(width, height), clampChannel(channel, 4));
  return 0;
}

// Float data goes through the 32u kernel via bits(), so no value conversion occurs.
int m6_rxcvCopy_32f_C3CC1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                           int dstStep, int width, int height, int channel) {
  HWY_DYNAMIC_DISPATCH(Extract32uC3)
  (bits(pSrc), srcStep, bits(pDst), dstStep, copyShape(width, height),
   clampChannel(channel, 3));
  return 0;
}

int m6_rxcvCopy_32f_C4CC1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                           int dstStep, int width, int height, int channel) {
  HWY_DYNAMIC_DISPATCH(Extract32uC4)
  (bits(pSrc), srcStep, bits(pDst), dstStep, copyShape(width, height),
   clampChannel(channel, 4));
  return 0;
}

// Plane k receives channel k, and one dstStep serves all three destination planes.
int m6_rxcvCopy_8u_C3P3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst0,
                         Rux8u* pDst1, Rux8u* pDst2, int dstStep, int width,
                         int height) {
  Rux8u* const planes[3] = {pDst0, pDst1, pDst2};
  HWY_DYNAMIC_DISPATCH(Deinterleave8uC3)
  (pSrc, srcStep, planes, dstStep, copyShape(width, height));
  return 0;
}

int m6_rxcvCopy_8u_C4P4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst0,
                         Rux8u* pDst1, Rux8u* pDst2, Rux8u* pDst3, int dstStep,
                         int width, int height) {
  Rux8u* const planes[4] = {pDst0, pDst1, pDst2, pDst3};
  HWY_DYNAMIC_DISPATCH(Deinterleave8uC4)
  (pSrc, srcStep, planes, dstStep, copyShape(width, height));
  return 0;
}

// The plane pointer array is built from converted pointers because the kernel takes uint32_t
// pointers.
int m6_rxcvCopy_32f_C3P3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst0,
                          Rux32f* pDst1, Rux32f* pDst2, int dstStep, int width,
                          int height) {
  uint32_t* const planes[3] = {bits(pDst0), bits(pDst1), bits(pDst2)};
  HWY_DYNAMIC_DISPATCH(Deinterleave32uC3)
  (bits(pSrc), srcStep, planes, dstStep, copyShape(width, height));
  return 0;
}

int m6_rxcvCopy_32f_C4P4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst0,
                          Rux32f* pDst1, Rux32f* pDst2, Rux32f* pDst3,
                          int dstStep, int width, int height) {
  uint32_t* const planes[4] = {bits(pDst0), bits(pDst1), bits(pDst2), bits(pDst3)};
  HWY_DYNAMIC_DISPATCH(Deinterleave32uC4)
  (bits(pSrc), srcStep, planes, dstStep, copyShape(width, height));
  return 0;
}

// The three planes are read with the shared srcStep and written as interleaved pixels.
int m6_rxcvCopy_8u_P3C3R(const Rux8u* pSrc0, const Rux8u* pSrc1,
                         const Rux8u* pSrc2, int srcStep, Rux8u* pDst,
                         int dstStep, int width, int height) {
  const Rux8u* const planes[3] = {pSrc0, pSrc1, pSrc2};
  HWY_DYNAMIC_DISPATCH(Interleave8uC3)
  (planes, srcStep, pDst, dstStep, copyShape(width, height));
  return 0;
}

int m6_rxcvCopy_8u_P4C4R(const Rux8u* pSrc0, const Rux8u* pSrc1,
                         const Rux8u* pSrc2, const Rux8u* pSrc3, int srcStep,
                         Rux8u* pDst, int dstStep, int width, int height) {
  const Rux8u* const planes[4] = {pSrc0, pSrc1, pSrc2, pSrc3};
  HWY_DYNAMIC_DISPATCH(Interleave8uC4)
  (planes, srcStep, pDst, dstStep, copyShape(width, height));
  return 0;
}

int m6_rxcvCopy_32f_P3C3R(const Rux32f* pSrc0, const Rux32f* pSrc1,
                          const Rux32f* pSrc2, int srcStep, Rux32f* pDst,
                          int dstStep, int width, int height) {
  const uint32_t* const planes[3] = {bits(pSrc0), bits(pSrc1), bits(pSrc2)};
  HWY_DYNAMIC_DISPATCH(Interleave32uC3)
  (planes, srcStep, bits(pDst), dstStep, copyShape(width, height));
  return 0;
}

// Four float planes go through the 32u four-channel interleaver, so each output element is an
// unchanged bit pattern.
int m6_rxcvCopy_32f_P4C4R(const Rux32f* pSrc0, const Rux32f* pSrc1,
                          const Rux32f* pSrc2, const Rux32f* pSrc3, int srcStep,
                          Rux32f* pDst, int dstStep, int width, int height) {
  const uint32_t* const planes[4] = {bits(pSrc0), bits(pSrc1), bits(pSrc2),
                                     bits(pSrc3)};
  HWY_DYNAMIC_DISPATCH(Interleave32uC4)
  (planes, srcStep, bits(pDst), dstStep, copyShape(width, height));
  return 0;
}

}  // extern "C"
#endif  // HWY_ONCE
