// SPDX-License-Identifier: BSD-3-Clause
// The exported motion-history kernel. It checks nothing; timestamp and thr
// are the bit patterns of their floats.
#include <cstdint>

#include "derivi6.h"
#include "motion_geometry/motion_geometry_kernels.h"

extern "C" {

int m6_rxcvUpdateMotionHistory_8u32f_C1IR(const Rux8u* pSilhouette, int silStep,
                                          Rux32f* pMHI, int mhiStep, int width,
                                          int height, Rux32s timestamp, Rux32s thr) {
  derivi6::kernels::updateMotionHistory(pSilhouette, silStep, pMHI, mhiStep,
                                        RuxiSize{width, height},
                                        static_cast<uint32_t>(timestamp),
                                        static_cast<uint32_t>(thr));
  return 0;
}

}  // extern "C"
