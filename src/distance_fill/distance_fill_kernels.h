// SPDX-License-Identifier: BSD-3-Clause
// The distance_fill folder: chamfer distance transforms and flood fills.
// distance_transform.cpp and flood_fill.cpp hold the checked wrappers,
// distance_fill_hwy.cpp the per-target distance kernels with their dispatch
// and, compiled once, the fills; distance_fill_scalar.h is the scalar twin.
// The family exports no unchecked kernels.
//
// Distance-transform and flood-fill kernels. They check nothing: the caller
// guarantees valid pointers, a non-empty ROI, steps that cover its rows and,
// for the fills, a seed inside the ROI and a buffer of the reported size.
#ifndef DERIVI6_DISTANCE_FILL_DISTANCE_FILL_KERNELS_H_
#define DERIVI6_DISTANCE_FILL_DISTANCE_FILL_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "derivi6.h"
#include "distance_fill/distance_fill_scalar.h"

namespace derivi6 {
namespace kernels {

// Chamfer distance transform of a non-empty ROI, computed in place in dst.
void distanceTransform3x3(const uint8_t* src, int srcStep, float* dst,
                          int dstStep, RuxiSize roi,
                          const scalar::ChamferCosts& costs);
void distanceTransform5x5(const uint8_t* src, int srcStep, float* dst,
                          int dstStep, RuxiSize roi,
                          const scalar::ChamferCosts& costs);

// Bytes of work buffer a fill of a width x height ROI needs; 0 when the size
// does not fit an int (the ROI is then rejected).
int32_t floodFillBufferSize(RuxiSize roi);
int32_t gradientFillBufferSize(RuxiSize roi);

// What a fill reports: nothing (plain fill whose seed already holds the fill
// value), or the region record.
struct FillResult {
  bool filled;
  RuxiFillRegion region;
};

FillResult floodFill8u(uint8_t* image, int step, RuxiSize roi, RuxiPoint seed,
                       uint8_t newVal, bool eightConnected, void* buffer);
FillResult floodFill32f(float* image, int step, RuxiSize roi, RuxiPoint seed,
                        float newVal, bool eightConnected, void* buffer);
RuxiFillRegion gradientFill8u(uint8_t* image, int step, RuxiSize roi,
                              RuxiPoint seed, uint8_t newVal, int minDelta,
                              int maxDelta, bool eightConnected, void* buffer);
RuxiFillRegion gradientFill32f(float* image, int step, RuxiSize roi,
                               RuxiPoint seed, float newVal, float minDelta,
                               float maxDelta, bool eightConnected,
                               void* buffer);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_DISTANCE_FILL_DISTANCE_FILL_KERNELS_H_
