// SPDX-License-Identifier: BSD-3-Clause
// The absdiff folder: |src1 - src2| and |src - value| of 8u and 32f images.
// absdiff.cpp holds the checked wrappers, absdiff_hwy.cpp the per-target
// kernels and their dispatch, absdiff_scalar.h their scalar twin and
// absdiff_unchecked.cpp the exported kernels that check nothing.
//
// Absolute-difference kernels. They check nothing: the caller guarantees
// valid pointers, positive sizes and steps that cover the rows it passes.
#ifndef DERIVI6_ABSDIFF_ABSDIFF_KERNELS_H_
#define DERIVI6_ABSDIFF_ABSDIFF_KERNELS_H_

#include <cstdint>

#include "derivi6.h"

namespace derivi6 {
namespace kernels {

void absDiff8u(const uint8_t* src1, int src1Step, const uint8_t* src2,
               int src2Step, uint8_t* dst, int dstStep, RuxiSize roi);
// k is already clamped to 0..255.
void absDiffConst8u(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                    RuxiSize roi, uint8_t k);
void absDiff32f(const float* src1, int src1Step, const float* src2,
                int src2Step, float* dst, int dstStep, RuxiSize roi);
void absDiffConst32f(const float* src, int srcStep, float* dst, int dstStep,
                     RuxiSize roi, float k);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_ABSDIFF_ABSDIFF_KERNELS_H_
