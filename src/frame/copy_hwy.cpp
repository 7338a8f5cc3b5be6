// SPDX-License-Identifier: BSD-3-Clause
// Channel copy kernels: one channel out of an interleaved image, and
// interleaved <-> planar conversion, for 8u and 32f with 3 or 4 channels.
// 32f elements move as bit patterns, so NaN payloads and -0.0 survive.
#include "frame/frame_kernels.h"

#include <cstddef>
#include <cstdint>

#undef HWY_TARGET_INCLUDE
// Names this file so foreach_target.h includes it again once for each enabled SIMD target; the
// code between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE is compiled per target, and the
// HWY_ONCE block at the end only once.
#define HWY_TARGET_INCLUDE "frame/copy_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/simd-inl.h"

#include "core/image.h"

// Opens the per-target region that HWY_AFTER_NAMESPACE closes further down; every kernel defined
// before that point gets one copy per target namespace.
HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Loads kChannels interleaved vectors starting at p into v0, v1, ... (v3
// repeats v2 for 3 channels). Channels are separate variables rather than
// an array: scalable vectors cannot be array elements.
template <size_t kChannels, class D, class V, typename T>
HWY_INLINE void LoadPixels(D d, const T* p, V& v0, V& v1, V& v2, V& v3) {
  // With 3 channels, v3 repeats v2 so that callers can treat every image as four vectors. Channel
  // 2 of a 3-channel image therefore reads the same data through v2 or v3.
  if constexpr (kChannels == 3) {
    hn::LoadInterleaved3(d, p, v0, v1, v2);
    v3 = v2;
  } else {
    hn::LoadInterleaved4(d, p, v0, v1, v2, v3);
  }
}

// Mirror of LoadPixels. With 3 channels only v0..v2 are written back and v3 is dropped, so the
// repeated v2 never reaches memory twice.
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
  const hn::ScalableTag<T> d;
  using V = hn::Vec<decltype(d)>;
  // n counts pixels, not elements: an interleaved row holds kChannels * n elements, and the output
  // row holds n.
  const size_t n = static_cast<size_t>(shape.width);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const T* in = row(src, srcStep, y);
    T* out = row(dst, dstStep, y);
    // The vector body handles the pixels from x onward, one per lane. The scalar body handles one
    // pixel and gives the same value. For 8u with 3 channels and 16 lanes, the body at x = 16
    // reads bytes 48..95 of the row and writes out[16..31].
    ForEachVector(
        d, n,
        [&](size_t x) {
          V v0, v1, v2, v3;
          LoadPixels<kChannels>(d, in + kChannels * x, v0, v1, v2, v3);
          // Selects the loaded vector for the requested channel. The value 3 picks v3, which is a
          // real fourth channel only when kChannels is 4, so channel is expected to be below
          // kChannels.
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
    // One destination pointer per plane for row y. All planes share planeStep, so a caller must
    // give them identical row pitch.
    T* out[kChannels];
    for (size_t k = 0; k < kChannels; ++k) out[k] = row(planes[k], planeStep, y);
    ForEachVector(
        d, n,
        [&](size_t x) {
          V v0, v1, v2, v3;
          LoadPixels<kChannels>(d, in + kChannels * x, v0, v1, v2, v3);
          hn::StoreU(v0, d, out[0] + x);
          hn::StoreU(v1, d, out[1] + x);
          hn::StoreU(v2, d, out[2] + x);
          // With 3 channels there is no fourth plane, and the v3 copy of v2 is simply not stored.
          if constexpr (kChannels == 4) hn::StoreU(v3, d, out[3] + x);
        },
        [&](size_t x) {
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
          const V v0 = hn::LoadU(d, in[0] + x), v1 = hn::LoadU(d, in[1] + x),
                  v2 = hn::LoadU(d, in[2] + x);
          // Indexing in[kChannels - 1] instead of in[3] keeps the expression inside the 3-element
          // array when kChannels is 3. That branch is not taken then, v3 repeats v2, and
          // StorePixels ignores it.
          const V v3 = kChannels == 4 ? hn::LoadU(d, in[kChannels - 1] + x) : v2;
          StorePixels<kChannels>(d, v0, v1, v2, v3, out + kChannels * x);
        },
        [&](size_t x) {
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

// Each invocation defines Extract, Deinterleave and Interleave entry points under its suffix.
// Every one of them must have a matching HWY_EXPORT line below, or dispatch will not find it. The
// 32u variants are the ones the 32f wrappers use.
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

// Each HWY_EXPORT builds a table of the per-target versions of one function. HWY_DYNAMIC_DISPATCH
// then indexes this table to pick the best version for the running CPU.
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

namespace kernels {

// Any channel count other than 3 takes the 4-channel kernel. Neither channels nor channel is
// checked here, so both must already be valid.
void extractChannel(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst,
                    ptrdiff_t dstStep, Shape shape, int channels, int channel) {
  (channels == 3 ? HWY_DYNAMIC_DISPATCH(Extract8uC3) : HWY_DYNAMIC_DISPATCH(Extract8uC4))(
      src, srcStep, dst, dstStep, shape, channel);
}
// Same selection for 32-bit elements. Float images reach this function as uint32_t, so only bit
// patterns are moved.
void extractChannel(const uint32_t* src, ptrdiff_t srcStep, uint32_t* dst,
                    ptrdiff_t dstStep, Shape shape, int channels, int channel) {
  (channels == 3 ? HWY_DYNAMIC_DISPATCH(Extract32uC3) : HWY_DYNAMIC_DISPATCH(Extract32uC4))(
      src, srcStep, dst, dstStep, shape, channel);
}

// Writes one plane per channel. planes must hold at least channels row pointers, since the
// 4-channel kernel writes planes[3].
void deinterleave(const uint8_t* src, ptrdiff_t srcStep, uint8_t* const* planes,
                  ptrdiff_t planeStep, Shape shape, int channels) {
  (channels == 3 ? HWY_DYNAMIC_DISPATCH(Deinterleave8uC3)
                 : HWY_DYNAMIC_DISPATCH(Deinterleave8uC4))(src, srcStep, planes,
                                                            planeStep, shape);
}
// 32-bit variant of the split, with the same channel rule and the same plane-count requirement as
// the 8-bit one.
void deinterleave(const uint32_t* src, ptrdiff_t srcStep, uint32_t* const* planes,
                  ptrdiff_t planeStep, Shape shape, int channels) {
  (channels == 3 ? HWY_DYNAMIC_DISPATCH(Deinterleave32uC3)
                 : HWY_DYNAMIC_DISPATCH(Deinterleave32uC4))(src, srcStep, planes,
                                                             planeStep, shape);
}

// Reads channels planes and writes pixels of 3 or 4 elements into dst. The 3-channel kernel never
// touches planes[3].
void interleave(const uint8_t* const* planes, ptrdiff_t planeStep, uint8_t* dst,
                ptrdiff_t dstStep, Shape shape, int channels) {
  (channels == 3 ? HWY_DYNAMIC_DISPATCH(Interleave8uC3)
                 : HWY_DYNAMIC_DISPATCH(Interleave8uC4))(planes, planeStep, dst,
                                                          dstStep, shape);
}
// 32-bit variant of the merge; since values move as bit patterns, NaN payloads and -0.0 come back
// out unchanged.
void interleave(const uint32_t* const* planes, ptrdiff_t planeStep, uint32_t* dst,
                ptrdiff_t dstStep, Shape shape, int channels) {
  (channels == 3 ? HWY_DYNAMIC_DISPATCH(Interleave32uC3)
                 : HWY_DYNAMIC_DISPATCH(Interleave32uC4))(planes, planeStep, dst,
                                                           dstStep, shape);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
