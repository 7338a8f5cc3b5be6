// SPDX-License-Identifier: BSD-3-Clause
// Erosion and dilation strips of 8u and 32f images with 1, 3 or 4 channels.
//
// Each output pixel is the minimum (erosion) or maximum (dilation) of the
// same channel over the members of the state's structuring element, placed
// with its anchor on the pixel; rows and columns beyond the image repeat the
// nearest edge row or column. An image comes in one call (ruxStripWhole) or
// as a first strip, any number of middle strips and a last strip; the state
// keeps the rows that later output rows need. Each wrapper runs the strip
// check below and then its worker, and reports the rows it wrote through
// pRoiSize.
#include "core/check.h"
#include "core/strip.h"
#include "morphology/morphology_kernels.h"

using namespace derivi6;

namespace {

// The check every strip call runs against its state, in this order. Returns
// ruxStatusOk when the worker is to run and ruxStatusNoOperation (with the
// height set to 0) when the call has nothing to do.
RuxStatus checkStrip(const void* pSrc, int srcStep, const void* pDst, int dstStep,
                     RuxiSize* pRoiSize, const RuxiMorphState* pState, int mode,
                     int shape, int dataType, int channels) {
  // The pointer check runs first, so no later step dereferences pRoiSize or pState while either
  // may be null; a failing status is returned as it stands.
  DERIVI6_RETURN_IF_FAILED(checkPointers({pSrc, pDst, pState, pRoiSize}));
  // The size is copied once; the only write back to pRoiSize in this check is the zeroed height of
  // the no-operation case.
  const RuxiSize roi = *pRoiSize;
  // Width must lie in 1..maxRoiWidth of the state, so a state made for 640 pixels rejects 641;
  // height may be 0, because a last strip of 0 rows still has work to do.
  if (roi.width < 1 || roi.width > pState->maxRoiWidth || roi.height < 0) {
    return ruxStatusBadSize;
  }
  // A state fixes data type, channel count and shape; calling it through a wrapper of another kind
  // is refused here, before any step or mode is looked at.
  if (pState->dataType != dataType || pState->channels != channels ||
      pState->shape != shape) {
    return ruxStatusStateMismatch;
  }
  // Selects how each step is converted, since the same int step describes rows of 8u or 32f pixels
  // with the given channel count.
  const bool is32f = dataType == ruxType32f;
  // Source and destination steps are checked alike and in that order, each against a row of
  // roi.width pixels.
  for (int step : {srcStep, dstStep}) {
    const ImageStep image = is32f ? step32f(step, channels) : step8u(step, channels);
    if (!stepFitsRow(image, roi.width)) return ruxStatusBadStep;
  }
  // The mode is checked only after size, state and steps, so a call that fails both reports the
  // earlier failure.
  if (!isStripMode(mode)) return ruxStatusOutOfRange;
  // Only middle and last strips continue an image; any other valid mode starts one.
  const bool continuation = mode == ruxStripMiddle || mode == ruxStripLast;
  // Continuations belong to an image started by a first strip; a last strip
  // of 0 rows still flushes the rows that image owes.
  if ((continuation && pState->ringPhase < 0) ||
      (roi.height == 0 && mode != ruxStripLast)) {
    // Both no-op cases report 0 rows written: a continuation while the state's ringPhase is
    // negative, which this check takes as no image in progress, and an empty strip of any mode but
    // last.
    pRoiSize->height = 0;
    return ruxStatusNoOperation;
  }
  // Ok means the worker should run; pRoiSize is left untouched.
  return ruxStatusOk;
}

// There is one instantiation per exported function: type, shape, operation and channel count are
// compile-time values, and the shape and channel count are also what checkStrip compares with the
// state.
template <typename T, int kShape, kernels::MorphOp kOp, int kChannels>
RuxStatus morphStrip(const T* pSrc, int srcStep, T* pDst, int dstStep,
                     RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  // Only Rux8u and Rux32f are instantiated below, so a 4-byte T is taken as 32f data.
  constexpr bool k32f = sizeof(T) == 4;
  if (k32f) {
    // 32f steps must also pass the alignment check, and it runs before checkStrip, so a misaligned
    // step is reported even when a pointer is null.
    DERIVI6_RETURN_IF_FAILED(checkStepsAligned({step32f(srcStep), step32f(dstStep)}));
  }
  // Passes the kind the state must match: kShape, the data type chosen from the size of T, and
  // kChannels.
  DERIVI6_RETURN_IF_FAILED(checkStrip(pSrc, srcStep, pDst, dstStep, pRoiSize, pState,
                                      mode, kShape, k32f ? ruxType32f : ruxType8u,
                                      kChannels));
  // Width and height are read from pRoiSize only after the check has passed, and mode goes along
  // so the kernel knows where in the image this strip falls.
  const kernels::MorphStrip strip{pSrc,     srcStep,           pDst, dstStep,
                                  pRoiSize->width, pRoiSize->height, mode};
  // The height passed in is replaced by the row count the kernel returns, which is how the wrapper
  // reports the rows it wrote.
  pRoiSize->height = kernels::morphologyStrip(*pState, strip, kOp);
  // Once the checks pass, the status is ok; the kernel call returns no status.
  return ruxStatusOk;
}

// Short names for the operation template argument of the wrappers.
constexpr auto kErode = kernels::MorphOp::kErode;
constexpr auto kDilate = kernels::MorphOp::kDilate;

}  // namespace

extern "C" {

// Each wrapper takes the type, shape, operation and channel count from its name and forwards
// everything to morphStrip; the state passed in must have been made for the same data type,
// channels and shape, or the call returns ruxStatusStateMismatch.
RuxStatus ruxiErodeStrip_Rect_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeRect, kErode, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// The channel count of 3 enters both the state comparison and the step checks.
RuxStatus ruxiErodeStrip_Rect_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeRect, kErode, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// Four channels, checked the same way with a count of 4.
RuxStatus ruxiErodeStrip_Rect_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeRect, kErode, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// Cross shape: the state must have been made with ruxMorphShapeCross.
RuxStatus ruxiErodeStrip_Cross_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeCross, kErode, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_Cross_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeCross, kErode, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_Cross_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeCross, kErode, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// Names without a shape suffix use ruxMorphShapeMask, and the state must carry that shape.
RuxStatus ruxiErodeStrip_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeMask, kErode, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeMask, kErode, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeMask, kErode, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}

// The 32f wrappers add morphStrip's step alignment check ahead of checkStrip.
RuxStatus ruxiErodeStrip_Rect_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeRect, kErode, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_Rect_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeRect, kErode, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_Rect_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeRect, kErode, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// 32f cross shape, with the same state rule as the 8u cross wrappers.
RuxStatus ruxiErodeStrip_Cross_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeCross, kErode, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_Cross_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeCross, kErode, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_Cross_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeCross, kErode, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// 32f with the mask shape.
RuxStatus ruxiErodeStrip_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeMask, kErode, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeMask, kErode, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiErodeStrip_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeMask, kErode, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}

// The dilation wrappers mirror the erosion ones; only the operation passed to the kernel differs,
// so each output pixel takes the maximum instead of the minimum.
RuxStatus ruxiDilateStrip_Rect_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeRect, kDilate, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_Rect_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeRect, kDilate, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_Rect_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeRect, kDilate, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// 8u dilation with the cross shape.
RuxStatus ruxiDilateStrip_Cross_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeCross, kDilate, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_Cross_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeCross, kDilate, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_Cross_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeCross, kDilate, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// 8u dilation with the mask shape.
RuxStatus ruxiDilateStrip_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeMask, kDilate, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeMask, kDilate, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux8u, ruxMorphShapeMask, kDilate, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}

// 32f dilation, with the same alignment check as the 32f erosions.
RuxStatus ruxiDilateStrip_Rect_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeRect, kDilate, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_Rect_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeRect, kDilate, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_Rect_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeRect, kDilate, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// 32f dilation, cross shape.
RuxStatus ruxiDilateStrip_Cross_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeCross, kDilate, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_Cross_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeCross, kDilate, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_Cross_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeCross, kDilate, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
// 32f dilation, mask shape; this group of three ends the exports.
RuxStatus ruxiDilateStrip_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeMask, kDilate, 1>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeMask, kDilate, 3>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}
RuxStatus ruxiDilateStrip_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize* pRoiSize, RuxiMorphState* pState, int mode) {
  return morphStrip<Rux32f, ruxMorphShapeMask, kDilate, 4>(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode);
}

}  // extern "C"
