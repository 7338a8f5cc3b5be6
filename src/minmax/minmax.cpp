// SPDX-License-Identifier: BSD-3-Clause
// Minimum and maximum of an ROI with the location of the first pixel (in
// row-major order) holding each, optionally only where a mask is nonzero and,
// for 3-channel images, only in one channel of interest (coi 1..3).
//
// Values come back as floats (8-bit values exactly, 32f values bit for bit)
// and locations as {x, y} relative to the ROI origin. When nothing is
// selected, or the ROI is empty, both values are 0.0 and both locations
// (0, 0). Any result pointer may be null; it is then left alone.
//
// Checks, in order: pSrc or pMask null -8; width or height below 0 -6; a
// step shorter than its image's row, or a 32f step not a multiple of 4, -14;
// coi outside 1..3 -52. Empty ROIs and zero steps with them are accepted.
#include <cstdint>

#include "core/check.h"
#include "core/image.h"
#include "minmax/minmax_kernels.h"

using namespace derivi6;

namespace {

// Each DERIVI6_RETURN_IF_FAILED returns at the first failing check, so when several arguments are
// bad the earliest check wins; for example, a null pointer together with an invalid coi yields -8,
// not -52.
RuxStatus checkMinMax(Pointers ptrs, Steps steps, RuxiSize roi, Channels ch) {
  DERIVI6_RETURN_IF_FAILED(checkPointers(ptrs));
  DERIVI6_RETURN_IF_FAILED(checkSizeNotNegative(roi));
  DERIVI6_RETURN_IF_FAILED(checkStepsFitRow(steps, roi));
  // A misaligned 32f step is a bad step here, not an alignment failure.
  if (checkStepsAligned(steps) != ruxStatusOk) return ruxStatusBadStep;
  return checkChannels(ch);
}

// The 8-bit overloads convert exactly to float; the int32_t overload turns an order key back into
// its float with floatOfOrderKey, so search stays the same for every element type.
inline float valueOf(uint8_t key) { return key; }
inline float valueOf(int8_t key) { return key; }
inline float valueOf(int32_t key) { return floatOfOrderKey(key); }

// Searches after the checks have passed.
template <typename T>
RuxStatus search(const T* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
                 RuxiSize roi, Channels ch, Rux32f* pMinVal, Rux32f* pMaxVal,
                 RuxiPoint* pMinIndex, RuxiPoint* pMaxIndex) {
  // The ROI width is in pixels, so a pixel spans every channel; for example, 32f with three
  // channels gives 3 * 4 = 12 bytes per pixel.
  const int channels = ch.count();
  const ptrdiff_t pixelBytes = ptrdiff_t{channels} * ptrdiff_t{sizeof(T)};
  // The mask always has one byte per pixel, whatever the source's channel count. The shape may
  // differ from roi in width and height, so kernel locations are given in the shape's terms and
  // are mapped back below.
  const Shape shape =
      pMask != nullptr
          ? mergeContiguous(roi, {{srcStep, pixelBytes}, {maskStep, 1}})
          : mergeContiguous(roi, {{srcStep, pixelBytes}});
  // These defaults are what the caller receives when the ROI is empty or the mask selects nothing.
  Rux32f minVal = 0.0f, maxVal = 0.0f;
  RuxiPoint minAt{0, 0}, maxAt{0, 0};
  // An empty shape skips the kernel entirely, so neither image is read for an empty ROI.
  if (shape.width > 0 && shape.height > 0) {
    // ch.element() picks which element of each pixel is compared. The kernel walks the image
    // through shape, not roi.
    const MinMaxImage<T> im{pSrc, srcStep, pMask, maskStep, ch.element(),
                             shape};
    const auto e = kernels::minMaxIndex(im);
    // Both locations must be found before anything is written; otherwise values and locations all
    // stay at their zero defaults, not a mix of kernel output and defaults.
    if (e.minAt.found() && e.maxAt.found()) {
      // Locations in the merged shape become points of the caller's ROI.
      const auto point = [&](const PixelAt& at) {
        // A location is first turned into a row-major pixel index over the whole shape, in 64 bits
        // so that y * width cannot overflow int. For example, if a 4 x 3 ROI came back as a shape
        // 12 wide and 1 high, x = 6 gives i = 6, which is point (2, 1) of the ROI.
        const int64_t i = int64_t{at.y} * int64_t{shape.width} + at.x;
        // The modulo and division by roi.width recover the column and row of the caller's ROI from
        // that index.
        return RuxiPoint{static_cast<int>(i % roi.width),
                         static_cast<int>(i / roi.width)};
      };
      // The overload of valueOf is chosen by the type the kernel returns for its extremes.
      minVal = valueOf(e.min);
      maxVal = valueOf(e.max);
      minAt = point(e.minAt);
      maxAt = point(e.maxAt);
    }
  }
  // Each output is written independently and only if its pointer is non-null. A valid call with an
  // empty ROI still writes the zero results.
  if (pMinVal != nullptr) *pMinVal = minVal;
  if (pMaxVal != nullptr) *pMaxVal = maxVal;
  if (pMinIndex != nullptr) *pMinIndex = minAt;
  if (pMaxIndex != nullptr) *pMaxIndex = maxAt;
  // The status is ok even when no pixel was selected; only the zero results show that case.
  return ruxStatusOk;
}

// This is the unmasked path: the checks run before any pixel is read.
template <typename T>
RuxStatus minMax(const T* pSrc, int srcStep, RuxiSize roi, Channels ch,
                 Rux32f* pMinVal, Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                 RuxiPoint* pMaxIndex) {
  // The step check is given the channel count, so a row must hold width times channels elements of
  // T.
  DERIVI6_RETURN_IF_FAILED(checkMinMax(
      {pSrc}, {stepOf(pSrc, srcStep, ch.count())}, roi, ch));
  // A typed null mask with step 0 makes search merge only the source step and lets the template
  // deduce T from pSrc alone.
  return search(pSrc, srcStep, static_cast<const Rux8u*>(nullptr), 0, roi, ch,
                pMinVal, pMaxVal, pMinIndex, pMaxIndex);
}

// This is the masked path: both pointers are checked for null, and both steps must fit the ROI.
template <typename T>
RuxStatus minMaxMasked(const T* pSrc, int srcStep, const Rux8u* pMask,
                       int maskStep, RuxiSize roi, Channels ch, Rux32f* pMinVal,
                       Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                       RuxiPoint* pMaxIndex) {
  // The mask's step is checked as an 8u image of one byte per pixel, independently of the source's
  // channel count.
  DERIVI6_RETURN_IF_FAILED(checkMinMax(
      {pSrc, pMask},
      {stepOf(pSrc, srcStep, ch.count()), step8u(maskStep)}, roi,
      ch));
  return search(pSrc, srcStep, pMask, maskStep, roi, ch, pMinVal, pMaxVal,
                pMinIndex, pMaxIndex);
}

}  // namespace

extern "C" {

// The single-channel entry points pass kOneChannel, so the only possible check failures are
// pointer, size and step errors.
RuxStatus ruxiMinMaxIndx_8u_C1R(const Rux8u* pSrc, int srcStep,
                                RuxiSize roiSize, Rux32f* pMinVal,
                                Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                RuxiPoint* pMaxIndex) {
  return minMax(pSrc, srcStep, roiSize, kOneChannel, pMinVal, pMaxVal, pMinIndex,
                pMaxIndex);
}
RuxStatus ruxiMinMaxIndx_8s_C1R(const Rux8s* pSrc, int srcStep,
                                RuxiSize roiSize, Rux32f* pMinVal,
                                Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                RuxiPoint* pMaxIndex) {
  return minMax(pSrc, srcStep, roiSize, kOneChannel, pMinVal, pMaxVal, pMinIndex,
                pMaxIndex);
}
RuxStatus ruxiMinMaxIndx_32f_C1R(const Rux32f* pSrc, int srcStep,
                                 RuxiSize roiSize, Rux32f* pMinVal,
                                 Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                 RuxiPoint* pMaxIndex) {
  return minMax(pSrc, srcStep, roiSize, kOneChannel, pMinVal, pMaxVal, pMinIndex,
                pMaxIndex);
}

// The coi is checked only after pointers, size and steps, through checkChannels in checkMinMax.
// channelOfInterest merely wraps it, so an out-of-range coi surfaces there as -52.
RuxStatus ruxiMinMaxIndx_8u_C3CR(const Rux8u* pSrc, int srcStep,
                                 RuxiSize roiSize, int coi, Rux32f* pMinVal,
                                 Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                 RuxiPoint* pMaxIndex) {
  return minMax(pSrc, srcStep, roiSize, channelOfInterest(coi), pMinVal,
                pMaxVal, pMinIndex,
                pMaxIndex);
}
RuxStatus ruxiMinMaxIndx_8s_C3CR(const Rux8s* pSrc, int srcStep,
                                 RuxiSize roiSize, int coi, Rux32f* pMinVal,
                                 Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                 RuxiPoint* pMaxIndex) {
  return minMax(pSrc, srcStep, roiSize, channelOfInterest(coi), pMinVal,
                pMaxVal, pMinIndex,
                pMaxIndex);
}
RuxStatus ruxiMinMaxIndx_32f_C3CR(const Rux32f* pSrc, int srcStep,
                                  RuxiSize roiSize, int coi, Rux32f* pMinVal,
                                  Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                  RuxiPoint* pMaxIndex) {
  return minMax(pSrc, srcStep, roiSize, channelOfInterest(coi), pMinVal,
                pMaxVal, pMinIndex,
                pMaxIndex);
}

// The masked single-channel forms share minMaxMasked with the three-channel ones and differ only
// in passing kOneChannel.
RuxStatus ruxiMinMaxIndx_8u_C1MR(const Rux8u* pSrc, int srcStep,
                                 const Rux8u* pMask, int maskStep,
                                 RuxiSize roiSize, Rux32f* pMinVal,
                                 Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                 RuxiPoint* pMaxIndex) {
  return minMaxMasked(pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pMinVal,
                      pMaxVal, pMinIndex, pMaxIndex);
}
RuxStatus ruxiMinMaxIndx_8s_C1MR(const Rux8s* pSrc, int srcStep,
                                 const Rux8u* pMask, int maskStep,
                                 RuxiSize roiSize, Rux32f* pMinVal,
                                 Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                 RuxiPoint* pMaxIndex) {
  return minMaxMasked(pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pMinVal,
                      pMaxVal, pMinIndex, pMaxIndex);
}
RuxStatus ruxiMinMaxIndx_32f_C1MR(const Rux32f* pSrc, int srcStep,
                                  const Rux8u* pMask, int maskStep,
                                  RuxiSize roiSize, Rux32f* pMinVal,
                                  Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                  RuxiPoint* pMaxIndex) {
  return minMaxMasked(pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pMinVal,
                      pMaxVal, pMinIndex, pMaxIndex);
}

// Here the mask selects pixels while coi selects which element of each selected pixel is compared.
RuxStatus ruxiMinMaxIndx_8u_C3CMR(const Rux8u* pSrc, int srcStep,
                                  const Rux8u* pMask, int maskStep,
                                  RuxiSize roiSize, int coi, Rux32f* pMinVal,
                                  Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                  RuxiPoint* pMaxIndex) {
  return minMaxMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                      channelOfInterest(coi), pMinVal,
                      pMaxVal, pMinIndex, pMaxIndex);
}
RuxStatus ruxiMinMaxIndx_8s_C3CMR(const Rux8s* pSrc, int srcStep,
                                  const Rux8u* pMask, int maskStep,
                                  RuxiSize roiSize, int coi, Rux32f* pMinVal,
                                  Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                  RuxiPoint* pMaxIndex) {
  return minMaxMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                      channelOfInterest(coi), pMinVal,
                      pMaxVal, pMinIndex, pMaxIndex);
}
RuxStatus ruxiMinMaxIndx_32f_C3CMR(const Rux32f* pSrc, int srcStep,
                                   const Rux8u* pMask, int maskStep,
                                   RuxiSize roiSize, int coi, Rux32f* pMinVal,
                                   Rux32f* pMaxVal, RuxiPoint* pMinIndex,
                                   RuxiPoint* pMaxIndex) {
  // This is the 32f masked three-channel form; its source step must also be a multiple of 4, or
  // the call fails with -14.
  return minMaxMasked(pSrc, srcStep, pMask, maskStep, roiSize,
                      channelOfInterest(coi), pMinVal,
                      pMaxVal, pMinIndex, pMaxIndex);
}

}  // extern "C"
