// SPDX-License-Identifier: BSD-3-Clause
// The exported statistics kernels. They check nothing, and their outputs
// keep their defined widths: the sum and the count in 32 bits (they wrap for
// very large selections), the sum of squares in 64 bits. The wrappers use
// the exact totals instead.
#include <cstdint>

#include "derivi6.h"
#include "statistics/statistics_kernels.h"

namespace derivi6 {
namespace {

// The exported kernels' outputs: the low 32 bits of the sum and the count,
// the low 64 bits of the sum of squares.
int32_t low32(const Wide& v) { return v.low32(); }
// Keeps only the low 32 bits of an exact integer total, so a count of 2^32 + 5 is returned as 5.
int32_t low32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// The sum of squares is returned as the Wide total's lo word, read as a signed 64-bit value.
int64_t low64(const Wide& v) { return static_cast<int64_t>(v.lo); }

// Computes sum and count in one reduction, for the masked ownSum entries. The count is the number
// of pixels whose mask byte is nonzero.
template <typename T>
void sumKernel(const T* src, int srcStep, const uint8_t* mask, int maskStep,
               int width, int height, int channel, int* pSum, int* pCount) {
  // The reduction itself keeps exact totals; the outputs are cut to 32 bits only when they are
  // stored.
  const IntTotals t = kernels::statistics(reduceCall(
      kReduceSum | kReduceCount, src, srcStep, mask, maskStep, {width, height}, channel));
  *pSum = low32(t.sum);
  *pCount = low32(t.count);
}

// pCount may be null, and is null exactly when mask is null in every caller in this file.
template <typename T>
void sumSqKernel(const T* src, int srcStep, const uint8_t* mask, int maskStep,
                 int width, int height, int channel, int* pSum,
                 int64_t* pSumSq, int* pCount) {
  // The count is asked for only under a mask. Without one it would be width x height, and the
  // unmasked entries have no place to store it.
  const unsigned what = kReduceSum | kReduceSumSq | (mask != nullptr ? kReduceCount : 0u);
  const IntTotals t = kernels::statistics(
      reduceCall(what, src, srcStep, mask, maskStep, {width, height}, channel));
  *pSum = low32(t.sum);
  *pSumSq = low64(t.sumSq);
  // Unmasked callers pass null here, so the count is neither computed nor written.
  if (pCount != nullptr) *pCount = low32(t.count);
}

}  // namespace
}  // namespace derivi6

using derivi6::kNoChannel;
using derivi6::sumKernel;
using derivi6::sumSqKernel;

extern "C" {

// Nothing is checked: pointers, sizes and steps must already be valid.
int ownSum_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                   int maskStep, int width, int height, int* pSum,
                   int* pCount) {
  // The C1 entries pass kNoChannel for the whole pixel. The C3C entries pass `channel` in the slot
  // where the checked wrappers pass coi - 1.
  sumKernel(pSrc, srcStep, pMask, maskStep, width, height, kNoChannel, pSum, pCount);
  // Always returns 0; there is no failure path.
  return 0;
}
int ownSum_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                   int maskStep, int width, int height, int* pSum,
                   int* pCount) {
  sumKernel(pSrc, srcStep, pMask, maskStep, width, height, kNoChannel, pSum, pCount);
  return 0;
}
int ownSum_8u_C3CMR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                    int maskStep, int width, int height, int channel,
                    int* pSum, int* pCount) {
  sumKernel(pSrc, srcStep, pMask, maskStep, width, height, channel, pSum, pCount);
  return 0;
}
int ownSum_8s_C3CMR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                    int maskStep, int width, int height, int channel,
                    int* pSum, int* pCount) {
  sumKernel(pSrc, srcStep, pMask, maskStep, width, height, channel, pSum, pCount);
  return 0;
}

// Unmasked: a null mask with step 0 selects every pixel, and no count is requested or written.
int m6_rxcvSumSq_8u_C1R(const Rux8u* pSrc, int srcStep, int width, int height,
                        int* pSum, int64_t* pSumSq) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, kNoChannel, pSum, pSumSq, nullptr);
  return 0;
}
int m6_rxcvSumSq_8s_C1R(const Rux8s* pSrc, int srcStep, int width, int height,
                        int* pSum, int64_t* pSumSq) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, kNoChannel, pSum, pSumSq, nullptr);
  return 0;
}
// Same work as m6_rxcvSumSq_8s_C1R, under a second exported name.
int ownSumSq_8s_C1R(const Rux8s* pSrc, int srcStep, int width, int height,
                    int* pSum, int64_t* pSumSq) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, kNoChannel, pSum, pSumSq, nullptr);
  return 0;
}
// The channel comes from `channel`; pCoiMask, the channel's byte mask, is
// part of the signature and not read.
int m6_rxcvSumSq_8u_C3CR(const Rux8u* pSrc, int srcStep, int width, int height,
                         int channel, int* pSum, int64_t* pSumSq,
                         const Rux8u* pCoiMask) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, channel, pSum, pSumSq, nullptr);
  return 0;
}
int m6_rxcvSumSq_8s_C3CR(const Rux8s* pSrc, int srcStep, int width, int height,
                         int channel, int* pSum, int64_t* pSumSq,
                         const Rux8u* pCoiMask) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, channel, pSum, pSumSq, nullptr);
  return 0;
}
// Masked: the count of selected pixels is requested and written alongside the sum and the sum of
// squares.
int m6_rxcvSumSq_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                         int maskStep, int width, int height, int* pSum,
                         int64_t* pSumSq, int* pCount) {
  sumSqKernel(pSrc, srcStep, pMask, maskStep, width, height, kNoChannel, pSum, pSumSq, pCount);
  return 0;
}
int m6_rxcvSumSq_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                         int maskStep, int width, int height, int* pSum,
                         int64_t* pSumSq, int* pCount) {
  sumSqKernel(pSrc, srcStep, pMask, maskStep, width, height, kNoChannel, pSum, pSumSq, pCount);
  return 0;
}

}  // extern "C"
