// SPDX-License-Identifier: BSD-3-Clause
// Fast arctangent of float vectors.
//
// pDst[i] is the direction of (pSrcX[i], pSrcY[i]) in degrees from a fixed
// quadratic approximation with an error of about 0.14 degrees. The result
// lies in about [-0.1405, 360.1405]: the octant offsets carry a 0.1405 degree
// bias, so direction (1, 0) gives -0.1405 and (1, -0.0) gives 360.1405.
// Checks: each pointer -8 in argument order, len < 0 -6; len 0 writes
// nothing.
#include "core/check.h"
#include "motion_geometry/motion_geometry_kernels.h"

using namespace derivi6;

extern "C" {

RuxStatus ruxibFastArctan_32f(const Rux32f* pSrcY, const Rux32f* pSrcX,
                              Rux32f* pDst, int len) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({pSrcY, pSrcX, pDst}));
  if (len < 0) return ruxStatusBadSize;
  kernels::fastArctan(pSrcY, pSrcX, pDst, static_cast<size_t>(len));
  return ruxStatusOk;
}

}  // extern "C"
