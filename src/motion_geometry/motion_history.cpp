// SPDX-License-Identifier: BSD-3-Clause
// Motion-history update.
//
// The history image holds, per pixel, the time motion was last seen there or
// 0 once that is older than mhiDuration. Each call stamps `timestamp` into the
// pixels whose silhouette byte is nonzero and clears still pixels whose value
// is below thr = timestamp - mhiDuration (rounded once to single precision);
// a value equal to thr survives. Values are compared as float bit patterns,
// so -0.0 is cleared when thr is +0.0. Combined check profile, then a
// negative duration is -11 (a NaN duration passes), then an empty ROI
// succeeds without touching memory.
#include <cstdint>
#include <cstring>

#include "core/check.h"
#include "motion_geometry/motion_geometry_kernels.h"

using namespace derivi6;

namespace {

uint32_t bitsOf(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

}  // namespace

extern "C" {

RuxStatus ruxiUpdateMotionHistory_8u32f_C1IR(const Rux8u* pSilhouette, int silStep,
                                             Rux32f* pMHI, int mhiStep,
                                             RuxiSize roiSize, Rux32f timestamp,
                                             Rux32f mhiDuration) {
  DERIVI6_RETURN_IF_FAILED(checkCombined(
      {pSilhouette, pMHI}, {step8u(silStep), step32f(mhiStep)}, roiSize));
  if (0.0f > mhiDuration) return ruxStatusOutOfRange;
  if (isEmpty(roiSize)) return ruxStatusOk;
  const float thr = timestamp - mhiDuration;
  return m6_rxcvUpdateMotionHistory_8u32f_C1IR(
      pSilhouette, silStep, pMHI, mhiStep, roiSize.width, roiSize.height,
      static_cast<Rux32s>(bitsOf(timestamp)), static_cast<Rux32s>(bitsOf(thr)));
}

}  // extern "C"
