// Sums for the mean and standard deviation: the sum of the selected pixels
// and, where asked, their sum of squares and count. 8-bit totals are exact
// integers for any ROI; 32f totals are accumulated in double. The kernels
// check nothing: the caller guarantees valid pointers, positive sizes and
// steps that reach the pixels it describes.
#ifndef DERIVI6_KERNELS_STATISTICS_H_
#define DERIVI6_KERNELS_STATISTICS_H_

#include <cstdint>

#include "derivi6.h"
#include "simd/reduce_scalar.h"

namespace derivi6 {
namespace kernels {

// `what` is kReduceSum, optionally with kReduceSumSq and kReduceCount. A
// null mask selects every pixel; channel is -1 for one-channel images and
// 0..2 for the element measured in 3-channel pixels.
IntTotals statistics(unsigned what, const uint8_t* src, int srcStep,
                     const uint8_t* mask, int maskStep, RuxiSize roi,
                     int channel);
IntTotals statistics(unsigned what, const int8_t* src, int srcStep,
                     const uint8_t* mask, int maskStep, RuxiSize roi,
                     int channel);
FloatTotals statistics(unsigned what, const float* src, int srcStep,
                       const uint8_t* mask, int maskStep, RuxiSize roi,
                       int channel);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_KERNELS_STATISTICS_H_
