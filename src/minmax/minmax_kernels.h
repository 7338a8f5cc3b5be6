// SPDX-License-Identifier: BSD-3-Clause
// The minmax folder: minimum and maximum with their first locations, plain,
// masked and of a channel of interest. minmax.cpp holds the checked
// wrappers, minmax_hwy.cpp the per-target search and its dispatch,
// minmax_scalar.h its scalar twin and minmax_unchecked.cpp the exported
// block kernels that check nothing.
//
// Minimum and maximum search kernels. They check nothing: the caller
// guarantees valid pointers, a non-negative shape and steps that cover the
// rows. Locations are exact: the first selected pixel in row-major order
// that holds each extreme (see minmax_scalar.h for the search rule).
#ifndef DERIVI6_MINMAX_MINMAX_KERNELS_H_
#define DERIVI6_MINMAX_MINMAX_KERNELS_H_

#include <cstdint>

#include "minmax/minmax_scalar.h"

namespace derivi6 {
namespace kernels {

Extremes<uint8_t> minMaxIndex(const MinMaxImage<uint8_t>& image);
Extremes<int8_t> minMaxIndex(const MinMaxImage<int8_t>& image);
// 32f extremes come back as order keys.
Extremes<int32_t> minMaxIndex(const MinMaxImage<float>& image);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_MINMAX_MINMAX_KERNELS_H_
