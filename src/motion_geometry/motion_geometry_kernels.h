// SPDX-License-Identifier: BSD-3-Clause
// The motion_geometry folder: the motion-history update, the fast
// arctangent and line sampling. motion_history.cpp, arctangent.cpp and
// sample_line.cpp hold the checked wrappers, motion_history_hwy.cpp and
// arctangent_hwy.cpp the per-target kernels and their dispatch,
// motion_history_scalar.h and arctangent_scalar.h their scalar twins,
// line_walker.h the line sampler's set-up and walk (plain code) and
// motion_geometry_unchecked.cpp the exported kernel that checks nothing.
//
// Motion-history and fast-arctangent kernels. They check nothing: the
// caller guarantees valid pointers, non-negative sizes and steps that cover
// the rows it passes (len >= 0 for the arctangent).
#ifndef DERIVI6_MOTION_GEOMETRY_MOTION_GEOMETRY_KERNELS_H_
#define DERIVI6_MOTION_GEOMETRY_MOTION_GEOMETRY_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "derivi6.h"

namespace derivi6 {
namespace kernels {

// timestamp and thr are the bit patterns of their floats.
void updateMotionHistory(const uint8_t* sil, int silStep, float* mhi, int mhiStep,
                         RuxiSize roi, uint32_t timestamp, uint32_t thr);

void fastArctan(const float* y, const float* x, float* dst, size_t len);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_MOTION_GEOMETRY_MOTION_GEOMETRY_KERNELS_H_
