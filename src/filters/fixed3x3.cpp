// SPDX-License-Identifier: BSD-3-Clause
// Fixed 3x3 derivatives in one call, without a state or a buffer: a
// horizontal 3-tap kernel, then a vertical one, borders replicated on all
// four sides, so the destination has the size of the ROI and nothing outside
// the ROI is read or written (a one-column ROI included: its horizontal
// differences are 0 and its 1 2 1 sums 4 x the pixel).
//
//   Sobel Dx    -1 0 1 across, 1 2 1 down
//   Sobel Dy    1 2 1 across, -1 0 1 down (flag 1: 1 0 -1)
//   Sobel D2x   1 -2 1 across, 1 2 1 down
//   Sobel D2y   1 2 1 across, 1 -2 1 down
//   Sobel DxDy  -1 0 1 across, -1 0 1 down (flag 1: 1 0 -1)
//   Scharr Dx   -1 0 1 across, 3 10 3 down, scaled by shift
//   Scharr Dy   3 10 3 across, -1 0 1 down (flag 1: 1 0 -1), scaled by shift
//
// 8-bit sources give exact 16-bit results (at most 16 x 255 in magnitude);
// Scharr shifts them right arithmetically by shift & 31. 32f results are
// multiplied by 2^-shift.
//
// Checks, in order: null pSrc or pDst -8; a step < 1 -14; width < 1 or
// height < 2 -6; odd 16-bit step, 32f step not a multiple of 4 -108; flag not
// 0 or 1 -5; shift < 0 -5. The D2x 8u member then also gives -6 when srcStep
// < width or dstStep < srcStep.
#include <cstdint>
#include <type_traits>

#include "core/check.h"
#include "core/image.h"
#include "filters/filters_kernels.h"

using namespace derivi6;

namespace {

// A 3-tap kernel: centre weight and outer weight (applied after the centre;
// before it with the same sign, or the opposite sign when odd).
struct Taps3 {
  bool odd;
  int centre;
  int outer;
};

constexpr Taps3 kDiff{true, 0, 1};       // -1 0 1
constexpr Taps3 kDiffFlipped{true, 0, -1};  //  1 0 -1
constexpr Taps3 kSmooth{false, 2, 1};    //  1 2 1
constexpr Taps3 kSecond{false, -2, 1};   //  1 -2 1
constexpr Taps3 kScharr{false, 10, 3};   //  3 10 3

Taps3 verticalDiff(int flag) { return flag == 1 ? kDiffFlipped : kDiff; }

template <typename T>
kernels::HalfKernel<T> halfKernel(Taps3 t) {
  return {1, t.odd, {static_cast<T>(t.centre), static_cast<T>(t.outer), 0, 0}};
}


// What a member takes besides its images.
struct Options {
  bool hasFlag;
  int flag;
  bool hasShift;
  int shift;
};

template <typename Src, typename T>
RuxStatus checkFixed(const Src* pSrc, int srcStep, const T* pDst, int dstStep,
                     RuxiSize roi, const Options& o) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({pSrc, pDst}));
  const Steps steps = {stepOf<Src>(srcStep), stepOf<T>(dstStep)};
  DERIVI6_RETURN_IF_FAILED(checkStepsPositive(steps));
  // The vertical kernel needs two rows.
  if (roi.width < 1 || roi.height < 2) return ruxStatusBadSize;
  DERIVI6_RETURN_IF_FAILED(checkStepsAligned(steps));
  if (o.hasFlag && o.flag != 0 && o.flag != 1) return ruxStatusBadArg;
  if (o.hasShift && o.shift < 0) return ruxStatusBadArg;
  return ruxStatusOk;
}

template <typename Src, typename T>
RuxStatus runFixed(const Src* pSrc, int srcStep, T* pDst, int dstStep,
                   RuxiSize roi, Taps3 across, Taps3 down, const Options& o) {
  DERIVI6_RETURN_IF_FAILED(checkFixed(pSrc, srcStep, pDst, dstStep, roi, o));
  kernels::filter3x3(pSrc, srcStep, pDst, dstStep, shapeOf(roi),
                     halfKernel<T>(across), halfKernel<T>(down),
                     o.hasShift ? o.shift : 0);
  return ruxStatusOk;
}

constexpr Options kPlain{false, 0, false, 0};
Options withFlag(int flag) { return {true, flag, false, 0}; }
Options withShift(int shift) { return {false, 0, true, shift}; }
Options withFlagAndShift(int flag, int shift) { return {true, flag, true, shift}; }

}  // namespace

extern "C" {

RuxStatus ruxiSobel3x3_Dx_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                    Rux16s* pDst, int dstStep,
                                    RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kDiff, kSmooth, kPlain);
}
RuxStatus ruxiSobel3x3_Dx_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                    Rux16s* pDst, int dstStep,
                                    RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kDiff, kSmooth, kPlain);
}
RuxStatus ruxiSobel3x3_Dx_32f_C1R(const Rux32f* pSrc, int srcStep,
                                  Rux32f* pDst, int dstStep,
                                  RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kDiff, kSmooth, kPlain);
}

RuxStatus ruxiSobel3x3_Dy_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                    Rux16s* pDst, int dstStep, int flag,
                                    RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kSmooth,
                  verticalDiff(flag), withFlag(flag));
}
RuxStatus ruxiSobel3x3_Dy_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                    Rux16s* pDst, int dstStep, int flag,
                                    RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kSmooth,
                  verticalDiff(flag), withFlag(flag));
}
RuxStatus ruxiSobel3x3_Dy_32f_C1R(const Rux32f* pSrc, int srcStep,
                                  Rux32f* pDst, int dstStep, int flag,
                                  RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kSmooth,
                  verticalDiff(flag), withFlag(flag));
}

RuxStatus ruxiSobel3x3_D2x_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                     Rux16s* pDst, int dstStep,
                                     RuxiSize roiSize) {
  DERIVI6_RETURN_IF_FAILED(
      checkFixed(pSrc, srcStep, pDst, dstStep, roiSize, kPlain));
  // This member alone compares the steps with the row.
  if (srcStep < roiSize.width || dstStep < srcStep) return ruxStatusBadSize;
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kSecond, kSmooth,
                  kPlain);
}
RuxStatus ruxiSobel3x3_D2x_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                     Rux16s* pDst, int dstStep,
                                     RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kSecond, kSmooth,
                  kPlain);
}

RuxStatus ruxiSobel3x3_D2y_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                     Rux16s* pDst, int dstStep,
                                     RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kSmooth, kSecond,
                  kPlain);
}
RuxStatus ruxiSobel3x3_D2y_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                     Rux16s* pDst, int dstStep,
                                     RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kSmooth, kSecond,
                  kPlain);
}

RuxStatus ruxiSobel3x3_DxDy_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                      Rux16s* pDst, int dstStep, int flag,
                                      RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kDiff,
                  verticalDiff(flag), withFlag(flag));
}
RuxStatus ruxiSobel3x3_DxDy_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                      Rux16s* pDst, int dstStep, int flag,
                                      RuxiSize roiSize) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kDiff,
                  verticalDiff(flag), withFlag(flag));
}

RuxStatus ruxiScharr_Dx_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                  Rux16s* pDst, int dstStep, RuxiSize roiSize,
                                  int shift) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kDiff, kScharr,
                  withShift(shift));
}
RuxStatus ruxiScharr_Dx_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                  Rux16s* pDst, int dstStep, RuxiSize roiSize,
                                  int shift) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kDiff, kScharr,
                  withShift(shift));
}
RuxStatus ruxiScharr_Dx_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                                int dstStep, RuxiSize roiSize, int shift) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kDiff, kScharr,
                  withShift(shift));
}

RuxStatus ruxiScharr_Dy_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                  Rux16s* pDst, int dstStep, int flag,
                                  RuxiSize roiSize, int shift) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kScharr,
                  verticalDiff(flag), withFlagAndShift(flag, shift));
}
RuxStatus ruxiScharr_Dy_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                  Rux16s* pDst, int dstStep, int flag,
                                  RuxiSize roiSize, int shift) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kScharr,
                  verticalDiff(flag), withFlagAndShift(flag, shift));
}
RuxStatus ruxiScharr_Dy_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                                int dstStep, int flag, RuxiSize roiSize,
                                int shift) {
  return runFixed(pSrc, srcStep, pDst, dstStep, roiSize, kScharr,
                  verticalDiff(flag), withFlagAndShift(flag, shift));
}

}  // extern "C"
