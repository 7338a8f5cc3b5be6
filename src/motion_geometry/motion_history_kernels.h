// Motion-history kernel. It checks nothing: the caller guarantees valid
// pointers, non-negative sizes and steps that cover the rows it passes.
#ifndef DERIVI6_KERNELS_MOTION_HISTORY_H_
#define DERIVI6_KERNELS_MOTION_HISTORY_H_

#include <cstdint>

#include "derivi6.h"

namespace derivi6 {
namespace kernels {

// timestamp and thr are the bit patterns of their floats.
void updateMotionHistory(const uint8_t* sil, int silStep, float* mhi, int mhiStep,
                         RuxiSize roi, uint32_t timestamp, uint32_t thr);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_KERNELS_MOTION_HISTORY_H_
