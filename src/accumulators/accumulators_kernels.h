// SPDX-License-Identifier: BSD-3-Clause
// The accumulators folder: Add, AddSquare, AddProduct and AddWeighted into a
// 32f accumulator, plain and masked. accumulators.cpp holds the checked
// wrappers, accumulators_hwy.cpp the per-target kernels and their dispatch,
// accumulators_scalar.h their scalar twin. The family exports no unchecked
// kernels.
//
// Accumulator kernels: in-place sums, sums of squares, sums of products and
// running averages of 8u, 8s or 32f images in a 32f accumulator. They check
// nothing: the caller guarantees valid pointers, non-negative sizes and steps
// that cover the rows of each image.
#ifndef DERIVI6_ACCUMULATORS_ACCUMULATORS_KERNELS_H_
#define DERIVI6_ACCUMULATORS_ACCUMULATORS_KERNELS_H_

#include <cstdint>

#include "derivi6.h"
#include "accumulators/accumulators_scalar.h"

namespace derivi6 {

// The images of one accumulation. src2 is read by kAddProduct only; a null
// mask means every pixel is updated.
template <typename T>
struct AccumulateImages {
  const T* src1;
  int src1Step;
  const T* src2;
  int src2Step;
  const uint8_t* mask;
  int maskStep;
  float* acc;
  int accStep;
};

namespace kernels {

// alpha is read by kAddWeighted only.
void accumulate(AccumulateOp op, const AccumulateImages<uint8_t>& images,
                RuxiSize roi, float alpha);
void accumulate(AccumulateOp op, const AccumulateImages<int8_t>& images,
                RuxiSize roi, float alpha);
void accumulate(AccumulateOp op, const AccumulateImages<float>& images,
                RuxiSize roi, float alpha);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_ACCUMULATORS_ACCUMULATORS_KERNELS_H_
