// SPDX-License-Identifier: BSD-3-Clause
// Chamfer distance transforms and their standard cost tables.
//
// For every pixel of an 8u image, the cost of the cheapest path of 3x3 (or
// 5x5) steps to a zero pixel, as 32f. Costs are converted to fixed point
// with 18 fractional bits, rounded half to even, and the whole computation
// is exact in that arithmetic before the final conversion to float. Pixels
// outside the ROI are not part of any path; a pixel with no zero pixel
// reachable reads 4096.0.
//
// Costs are limited to -4096.0..4096.0 minus one unit (a NaN cost counts as
// 4096.0, a step never taken) and sums saturate at the same ends, so any
// cost is safe: for costs below 4096.0 the saturation changes no result.
//
// Checks: null pointer -8; negative size, a step shorter than its row or a
// 32f step not a multiple of 4 -6 (combined profile; costs are not checked).
// An empty ROI returns 0 and writes nothing.
#include <cmath>
#include <cstdint>

#include "core/check.h"
#include "core/image.h"
#include "distance_fill/distance_fill_kernels.h"

using namespace derivi6;

namespace {

constexpr double kFixedOne = 262144.0;  // 2^18

// cost x 2^18 to the nearest integer, ties to even, limited to the range in
// which no sum of a distance and a cost overflows. The product is exact in
// double, so the rounding is decided on the true value.
int32_t fixedCost(float cost) {
  const double v = static_cast<double>(cost) * kFixedOne;
  if (std::isnan(v) || v >= scalar::kDistFar) return scalar::kDistFar;
  if (v <= scalar::kDistFloor) return scalar::kDistFloor;
  double whole = std::floor(v);
  const double frac = v - whole;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int32_t>(whole);
}

template <bool kFive>
RuxStatus distanceTransform(const Rux8u* pSrc, int srcStep, Rux32f* pDst,
                            int dstStep, RuxiSize roiSize,
                            const Rux32f* pMetrics) {
  DERIVI6_RETURN_IF_FAILED(checkCombined(
      {pSrc, pDst, pMetrics}, {step8u(srcStep), step32f(dstStep)}, roiSize));
  if (isEmpty(roiSize)) return ruxStatusOk;
  const scalar::ChamferCosts costs{fixedCost(pMetrics[0]),
                                   fixedCost(pMetrics[1]),
                                   kFive ? fixedCost(pMetrics[2]) : 0};
  if (kFive) {
    kernels::distanceTransform5x5(pSrc, srcStep, pDst, dstStep, roiSize, costs);
  } else {
    kernels::distanceTransform3x3(pSrc, srcStep, pDst, dstStep, roiSize, costs);
  }
  return ruxStatusOk;
}

}  // namespace

extern "C" {

RuxStatus ruxiDistanceTransform_3x3_8u32f_C1R(const Rux8u* pSrc, int srcStep,
                                              Rux32f* pDst, int dstStep,
                                              RuxiSize roiSize,
                                              const Rux32f* pMetrics) {
  return distanceTransform<false>(pSrc, srcStep, pDst, dstStep, roiSize,
                                  pMetrics);
}

RuxStatus ruxiDistanceTransform_5x5_8u32f_C1R(const Rux8u* pSrc, int srcStep,
                                              Rux32f* pDst, int dstStep,
                                              RuxiSize roiSize,
                                              const Rux32f* pMetrics) {
  return distanceTransform<true>(pSrc, srcStep, pDst, dstStep, roiSize,
                                 pMetrics);
}

RuxStatus ruxiGetDistanceTransformMask(int maskType, Rux32f* pMetrics) {
  struct Mask {
    int type;
    int count;
    float costs[3];
  };
  // Chessboard and city block are exact; the Euclidean entries make chamfer
  // paths approximate straight-line distance.
  static const Mask kMasks[] = {
      {30, 2, {1.0f, 1.0f, 0.0f}},
      {31, 2, {1.0f, 2.0f, 0.0f}},
      {32, 2, {0.955f, 1.3693f, 0.0f}},
      {52, 3, {1.0f, 1.4f, 2.1969f}},
  };
  DERIVI6_RETURN_IF_FAILED(checkPointers({pMetrics}));
  for (const Mask& m : kMasks) {
    if (m.type != maskType) continue;
    for (int i = 0; i < m.count; ++i) pMetrics[i] = m.costs[i];
    return ruxStatusOk;
  }
  return ruxStatusOutOfRange;
}

}  // extern "C"
