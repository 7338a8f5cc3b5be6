// SPDX-License-Identifier: BSD-3-Clause
// The statistics folder: mean, and mean with standard deviation, plain,
// masked and of a channel of interest. statistics.cpp holds the checked
// wrappers, statistics_hwy.cpp the family's per-target reductions and their
// dispatch, statistics_unchecked.cpp the exported kernels that check
// nothing. The loop itself and its scalar twin are shared with the norms
// (simd/reduce-inl.h, simd/reduce_scalar.h); reduceCall is the way in.
//
// Sums for the mean and standard deviation: the sum of the selected pixels
// and, where asked, their sum of squares and count. 8-bit totals are exact
// integers for any ROI; 32f totals are accumulated in double. The kernels
// check nothing: the caller guarantees valid pointers, positive sizes and
// steps that reach the pixels it describes.
#ifndef DERIVI6_STATISTICS_STATISTICS_KERNELS_H_
#define DERIVI6_STATISTICS_STATISTICS_KERNELS_H_

#include <cstdint>

#include "derivi6.h"
#include "simd/reduce_scalar.h"

namespace derivi6 {
namespace kernels {

// The totals of a reduction made by reduceCall of one image: kReduceSum,
// optionally with kReduceSumSq and kReduceCount. A null mask selects every
// pixel.
IntTotals statistics(const ReduceCall<uint8_t>& call);
IntTotals statistics(const ReduceCall<int8_t>& call);
FloatTotals statistics(const ReduceCall<float>& call);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_STATISTICS_STATISTICS_KERNELS_H_
