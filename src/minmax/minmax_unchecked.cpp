// SPDX-License-Identifier: BSD-3-Clause
// The exported min/max block kernels. They check nothing.
#include <cstdint>
#include <type_traits>

#include "derivi6.h"
#include "minmax/minmax_kernels.h"

namespace derivi6 {
namespace {

// The exported block kernels: the extremes as integers (256 and -256 before
// the 128 bias of 8s data is removed, when nothing was selected) and, for
// each, the row-major index of the first pixel of the block that holds its
// first occurrence, or -1. Indices are 32-bit, as the kernels define them.
template <typename T>
void blockSearch(const T* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
                 int width, int height, int channel, int* pMin, int* pMax,
                 int* pMinIndex, int* pMaxIndex) {
  // The search shape is built from the int width and height; channel -1 reads one-channel rows,
  // and a null mask selects every pixel, in which case maskStep is never read.
  const MinMaxImage<T> im{pSrc, srcStep, pMask, maskStep, channel, {width, height}};
  // For 8-bit data each key is the pixel value itself, so e.min and e.max convert to int unchanged
  // below.
  const auto e = kernels::minMaxIndex(im);
  // The sentinels for an empty selection shift by this bias: 8u data reports 256 and -256, 8s data
  // reports 128 and -384.
  const int bias = std::is_signed<T>::value ? 128 : 0;
  const auto blockIndex = [&](const PixelAt& at) {
    // The row-major index of the block's first pixel is formed in 64 bits so y * width cannot
    // overflow int; for a one-channel row of width 70, pixel (y 2, x 40) lies in the 32-block
    // starting at 32, giving 2 * 70 + 32 = 172, while x 67 is past the last whole 8-block and
    // stays 67, giving 207.
    const int64_t i = int64_t{at.y} * width + blockStart(at.x, width, channel >= 0);
    // Only the low 32 bits are kept, so an index beyond the int range wraps rather than being
    // clamped.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(i)));
  };
  *pMin = e.minAt.found() ? int{e.min} : 256 - bias;
  *pMax = e.maxAt.found() ? int{e.max} : -256 - bias;
  *pMinIndex = e.minAt.found() ? blockIndex(e.minAt) : -1;
  *pMaxIndex = e.maxAt.found() ? blockIndex(e.maxAt) : -1;
}

}  // namespace
}  // namespace derivi6

using derivi6::blockSearch;

extern "C" {

// Each export passes its arguments straight to blockSearch and returns 0; nothing is checked, so
// the caller must keep pointers valid, width and height non-negative and steps covering the rows.
int m6_rxcvMinMaxIndx_8u_C1R(const Rux8u* pSrc, int srcStep, int width,
                             int height, int* pMin, int* pMax, int* pMinIndex,
                             int* pMaxIndex) {
  blockSearch(pSrc, srcStep, nullptr, 0, width, height, -1, pMin, pMax,
              pMinIndex, pMaxIndex);
  return 0;
}
// The 8s variants differ only in T, which makes blockSearch apply the 128 bias to the
// empty-selection sentinels.
int m6_rxcvMinMaxIndx_8s_C1R(const Rux8s* pSrc, int srcStep, int width,
                             int height, int* pMin, int* pMax, int* pMinIndex,
                             int* pMaxIndex) {
  blockSearch(pSrc, srcStep, nullptr, 0, width, height, -1, pMin, pMax,
              pMinIndex, pMaxIndex);
  return 0;
}
// The channel comes from `channel`; pCoiMask, the channel's byte mask, is
// part of the signature and not read.
int m6_rxcvMinMaxIndx_8u_C3CR(const Rux8u* pSrc, int srcStep, int width,
                              int height, int channel, int* pMin, int* pMax,
                              int* pMinIndex, int* pMaxIndex,
                              const Rux8u* pCoiMask) {
  // A null mask is passed here, so every pixel of the chosen channel counts.
  blockSearch(pSrc, srcStep, nullptr, 0, width, height, channel, pMin, pMax,
              pMinIndex, pMaxIndex);
  return 0;
}
int m6_rxcvMinMaxIndx_8s_C3CR(const Rux8s* pSrc, int srcStep, int width,
                              int height, int channel, int* pMin, int* pMax,
                              int* pMinIndex, int* pMaxIndex,
                              const Rux8u* pCoiMask) {
  blockSearch(pSrc, srcStep, nullptr, 0, width, height, channel, pMin, pMax,
              pMinIndex, pMaxIndex);
  return 0;
}
int m6_rxcvMinMaxIndx_8u_C1MR(const Rux8u* pSrc, int srcStep,
                              const Rux8u* pMask, int maskStep, int width,
                              int height, int* pMin, int* pMax, int* pMinIndex,
                              int* pMaxIndex) {
  // A pixel counts only where its mask byte is nonzero.
  blockSearch(pSrc, srcStep, pMask, maskStep, width, height, -1, pMin, pMax,
              pMinIndex, pMaxIndex);
  return 0;
}
int m6_rxcvMinMaxIndx_8s_C1MR(const Rux8s* pSrc, int srcStep,
                              const Rux8u* pMask, int maskStep, int width,
                              int height, int* pMin, int* pMax, int* pMinIndex,
                              int* pMaxIndex) {
  blockSearch(pSrc, srcStep, pMask, maskStep, width, height, -1, pMin, pMax,
              pMinIndex, pMaxIndex);
  return 0;
}
int m6_rxcvMinMaxIndx_8u_C3CMR(const Rux8u* pSrc, int srcStep,
                               const Rux8u* pMask, int maskStep, int width,
                               int height, int channel, int* pMin, int* pMax,
                               int* pMinIndex, int* pMaxIndex) {
  // Mask and channel both apply: the search keys on element `channel` of the pixels whose mask
  // byte is nonzero.
  blockSearch(pSrc, srcStep, pMask, maskStep, width, height, channel, pMin,
              pMax, pMinIndex, pMaxIndex);
  return 0;
}
int m6_rxcvMinMaxIndx_8s_C3CMR(const Rux8s* pSrc, int srcStep,
                               const Rux8u* pMask, int maskStep, int width,
                               int height, int channel, int* pMin, int* pMax,
                               int* pMinIndex, int* pMaxIndex) {
  blockSearch(pSrc, srcStep, pMask, maskStep, width, height, channel, pMin,
              pMax, pMinIndex, pMaxIndex);
  return 0;
}

}  // extern "C"
