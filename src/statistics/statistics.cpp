// SPDX-License-Identifier: BSD-3-Clause
// Mean, and mean with standard deviation, of the pixels of an ROI: all of
// them, those whose mask byte is nonzero (M), and for 3-channel images one
// channel of interest coi = 1..3 (C3C).
//
//   mean    = sum / count                  (Mean: 0.0 when nothing is selected)
//   scale   = 1 / n, or 0 when n = 0        (n = width x height, or the count
//   mean    = sum x scale                    of selected pixels under a mask)
//   std dev = sqrt(|sum of squares x scale - mean x mean|)
//
// The standard deviation is the population one (division by n). 8-bit sums
// are exact integers whatever the size of the ROI; 32f pixels are summed in
// double, and an unselected 32f pixel counts as +0.0 whatever its bits.
//
// Checks (statistics profile): a null pointer -8; width or height below 1
// -6; a step below 1 -14; then coi outside 1..3 -52 and a 32f source step
// not a multiple of 4 -108, the coi first for the Mean functions and second
// for the Mean_StdDev ones. Steps are not compared with the row length.
#include <cmath>
#include <cstdint>

#include "core/check.h"
#include "statistics/statistics_kernels.h"

using namespace derivi6;

namespace {

enum class CoiCheck { kBeforeAlignment, kAfterAlignment };

RuxStatus checkStats(Pointers ptrs, Steps steps, RuxiSize roi, Channels ch,
                     CoiCheck order) {
  DERIVI6_RETURN_IF_FAILED(checkStatistics(ptrs, steps, roi));
  if (order == CoiCheck::kBeforeAlignment) {
    DERIVI6_RETURN_IF_FAILED(checkChannels(ch));
    return checkStepsAligned(steps);
  }
  DERIVI6_RETURN_IF_FAILED(checkStepsAligned(steps));
  return checkChannels(ch);
}

double toDouble(const Wide& v) { return v.toDouble(); }
double toDouble(double v) { return v; }

template <typename T>
RuxStatus mean(const T* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
               RuxiSize roi, Channels ch, Rux64f* pMean) {
  DERIVI6_RETURN_IF_FAILED(checkStats({pSrc, pMask, pMean},
                                      {stepOf(pSrc, srcStep), step8u(maskStep)},
                                      roi, ch, CoiCheck::kBeforeAlignment));
  const auto t = kernels::statistics(reduceCall(
      kReduceSum | kReduceCount, pSrc, srcStep, pMask, maskStep, roi, ch.element()));
  *pMean = t.count != 0 ? toDouble(t.sum) / static_cast<double>(t.count) : 0.0;
  return ruxStatusOk;
}

void finish(double sum, double sumSq, double n, Rux64f* pMean,
            Rux64f* pStdDev) {
  const double scale = n != 0.0 ? 1.0 / n : 0.0;
  const double m = sum * scale;
  *pMean = m;
  // Rounding can leave the variance slightly below zero; never a NaN.
  *pStdDev = std::sqrt(std::fabs(sumSq * scale - m * m));
}

template <typename T>
RuxStatus meanStdDev(const T* pSrc, int srcStep, RuxiSize roi, Channels ch,
                     Rux64f* pMean, Rux64f* pStdDev) {
  DERIVI6_RETURN_IF_FAILED(checkStats({pSrc, pMean, pStdDev},
                                      {stepOf(pSrc, srcStep)}, roi, ch,
                                      CoiCheck::kAfterAlignment));
  const auto t = kernels::statistics(reduceCall(
      kReduceSum | kReduceSumSq, pSrc, srcStep, nullptr, 0, roi, ch.element()));
  const double n = static_cast<double>(int64_t{roi.width} * int64_t{roi.height});
  finish(toDouble(t.sum), toDouble(t.sumSq), n, pMean, pStdDev);
  return ruxStatusOk;
}

template <typename T>
RuxStatus meanStdDevMasked(const T* pSrc, int srcStep, const Rux8u* pMask,
                           int maskStep, RuxiSize roi, Channels ch,
                           Rux64f* pMean, Rux64f* pStdDev) {
  DERIVI6_RETURN_IF_FAILED(checkStats({pSrc, pMask, pMean, pStdDev},
                                      {stepOf(pSrc, srcStep), step8u(maskStep)},
                                      roi, ch, CoiCheck::kAfterAlignment));
  const auto t = kernels::statistics(
      reduceCall(kReduceSum | kReduceSumSq | kReduceCount, pSrc, srcStep, pMask,
                 maskStep, roi, ch.element()));
  finish(toDouble(t.sum), toDouble(t.sumSq), static_cast<double>(t.count),
         pMean, pStdDev);
  return ruxStatusOk;
}

}  // namespace

extern "C" {

// Mean under a mask.
RuxStatus ruxiMean_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                           int maskStep, RuxiSize roiSize, Rux64f* pMean) {
  return mean(pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pMean);
}
RuxStatus ruxiMean_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                           int maskStep, RuxiSize roiSize, Rux64f* pMean) {
  return mean(pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pMean);
}
RuxStatus ruxiMean_32f_C1MR(const Rux32f* pSrc, int srcStep,
                            const Rux8u* pMask, int maskStep,
                            RuxiSize roiSize, Rux64f* pMean) {
  return mean(pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pMean);
}
RuxStatus ruxiMean_8u_C3CMR(const Rux8u* pSrc, int srcStep,
                            const Rux8u* pMask, int maskStep,
                            RuxiSize roiSize, int coi, Rux64f* pMean) {
  return mean(pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi),
              pMean);
}
RuxStatus ruxiMean_8s_C3CMR(const Rux8s* pSrc, int srcStep,
                            const Rux8u* pMask, int maskStep,
                            RuxiSize roiSize, int coi, Rux64f* pMean) {
  return mean(pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi),
              pMean);
}
RuxStatus ruxiMean_32f_C3CMR(const Rux32f* pSrc, int srcStep,
                             const Rux8u* pMask, int maskStep,
                             RuxiSize roiSize, int coi, Rux64f* pMean) {
  return mean(pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi),
              pMean);
}

// Mean and standard deviation of every pixel.
RuxStatus ruxiMean_StdDev_8u_C1R(const Rux8u* pSrc, int srcStep,
                                 RuxiSize roiSize, Rux64f* pMean,
                                 Rux64f* pStdDev) {
  return meanStdDev(pSrc, srcStep, roiSize, kOneChannel, pMean, pStdDev);
}
RuxStatus ruxiMean_StdDev_8s_C1R(const Rux8s* pSrc, int srcStep,
                                 RuxiSize roiSize, Rux64f* pMean,
                                 Rux64f* pStdDev) {
  return meanStdDev(pSrc, srcStep, roiSize, kOneChannel, pMean, pStdDev);
}
RuxStatus ruxiMean_StdDev_32f_C1R(const Rux32f* pSrc, int srcStep,
                                  RuxiSize roiSize, Rux64f* pMean,
                                  Rux64f* pStdDev) {
  return meanStdDev(pSrc, srcStep, roiSize, kOneChannel, pMean, pStdDev);
}
RuxStatus ruxiMean_StdDev_8u_C3CR(const Rux8u* pSrc, int srcStep,
                                  RuxiSize roiSize, int coi, Rux64f* pMean,
                                  Rux64f* pStdDev) {
  return meanStdDev(pSrc, srcStep, roiSize, channelOfInterest(coi), pMean,
                    pStdDev);
}
RuxStatus ruxiMean_StdDev_8s_C3CR(const Rux8s* pSrc, int srcStep,
                                  RuxiSize roiSize, int coi, Rux64f* pMean,
                                  Rux64f* pStdDev) {
  return meanStdDev(pSrc, srcStep, roiSize, channelOfInterest(coi), pMean,
                    pStdDev);
}
RuxStatus ruxiMean_StdDev_32f_C3CR(const Rux32f* pSrc, int srcStep,
                                   RuxiSize roiSize, int coi, Rux64f* pMean,
                                   Rux64f* pStdDev) {
  return meanStdDev(pSrc, srcStep, roiSize, channelOfInterest(coi), pMean,
                    pStdDev);
}

// Mean and standard deviation under a mask.
RuxStatus ruxiMean_StdDev_8u_C1MR(const Rux8u* pSrc, int srcStep,
                                  const Rux8u* pMask, int maskStep,
                                  RuxiSize roiSize, Rux64f* pMean,
                                  Rux64f* pStdDev) {
  return meanStdDevMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                          kOneChannel, pMean, pStdDev);
}
RuxStatus ruxiMean_StdDev_8s_C1MR(const Rux8s* pSrc, int srcStep,
                                  const Rux8u* pMask, int maskStep,
                                  RuxiSize roiSize, Rux64f* pMean,
                                  Rux64f* pStdDev) {
  return meanStdDevMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                          kOneChannel, pMean, pStdDev);
}
RuxStatus ruxiMean_StdDev_32f_C1MR(const Rux32f* pSrc, int srcStep,
                                   const Rux8u* pMask, int maskStep,
                                   RuxiSize roiSize, Rux64f* pMean,
                                   Rux64f* pStdDev) {
  return meanStdDevMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                          kOneChannel, pMean, pStdDev);
}
RuxStatus ruxiMean_StdDev_8u_C3CMR(const Rux8u* pSrc, int srcStep,
                                   const Rux8u* pMask, int maskStep,
                                   RuxiSize roiSize, int coi, Rux64f* pMean,
                                   Rux64f* pStdDev) {
  return meanStdDevMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                          channelOfInterest(coi), pMean, pStdDev);
}
RuxStatus ruxiMean_StdDev_8s_C3CMR(const Rux8s* pSrc, int srcStep,
                                   const Rux8u* pMask, int maskStep,
                                   RuxiSize roiSize, int coi, Rux64f* pMean,
                                   Rux64f* pStdDev) {
  return meanStdDevMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                          channelOfInterest(coi), pMean, pStdDev);
}
RuxStatus ruxiMean_StdDev_32f_C3CMR(const Rux32f* pSrc, int srcStep,
                                    const Rux8u* pMask, int maskStep,
                                    RuxiSize roiSize, int coi, Rux64f* pMean,
                                    Rux64f* pStdDev) {
  return meanStdDevMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                          channelOfInterest(coi), pMean, pStdDev);
}

}  // extern "C"
