// SPDX-License-Identifier: BSD-3-Clause
// The morphology folder: erosion and dilation strips over a morphology
// state. state.cpp and state_layout.h build the state, morphology.cpp holds
// the checked strip wrappers, morphology_hwy.cpp the per-target workers,
// their strip engine and dispatch, morphology_scalar.h their scalar twin.
// The family exports no unchecked kernels.
//
// The morphology state and the erosion/dilation strip workers.
//
// A state is one aligned block: the fields below, then (after a left margin
// of anchor-x pixels) mask-height ring rows and one or two scratch rows of
// rowStride bytes each, then the element mask and its complement, then the
// row table. The ring keeps the source rows that output rows not yet written
// still need, so an image can arrive in strips.
#ifndef DERIVI6_MORPHOLOGY_MORPHOLOGY_KERNELS_H_
#define DERIVI6_MORPHOLOGY_MORPHOLOGY_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "derivi6.h"

// Field order is the documented one; on 32-bit x86 every field is 4 bytes and
// the whole header is 64 bytes, which always fits in front of the row area.
struct RuxiMorphState {
  int32_t maskWidth;
  int32_t maskHeight;
  int32_t anchorX;
  int32_t anchorY;
  int32_t shape;        // ruxMorphShape...; an ellipse is stored as a mask
  uint8_t* complement;  // complement of the mask (shape 100 only)
  uint8_t* mask;        // 0xFF per member (8u: widened to 8 bytes per entry)
  int32_t maxRoiWidth;
  int32_t dataType;
  int32_t channels;
  uint8_t* rowArea;     // pixel 0 of ring row 0; margins sit in front
  int32_t rowStride;
  int32_t rowsHeld;     // ring rows holding valid data
  uint8_t** rowTable;   // ring order, entry 0 the top row of the window;
                        // each entry is the left-margin start of its row
  uint8_t* scratch;     // first scratch row (left-margin start)
  // -1 outside an image. From a whole or first strip until the image's
  // whole or last strip: the rows added to the ring since the image began,
  // modulo mask height. Continuation strips are refused outside an image and
  // accepted inside one even when the ring is empty (element height 1); tall
  // rectangles fold their rows in blocks of mask height by this count.
  int32_t ringPhase;
};

namespace derivi6 {
namespace kernels {

enum class MorphOp { kErode, kDilate };

// One strip call as the workers see it, after the checks.
struct MorphStrip {
  const void* src;
  int srcStep;
  void* dst;
  int dstStep;
  int width;
  int height;  // source rows in this call
  int mode;
};

// Runs one strip through the state's worker and returns the number of
// destination rows written.
int morphologyStrip(RuxiMorphState& state, const MorphStrip& strip,
                    MorphOp op);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_MORPHOLOGY_MORPHOLOGY_KERNELS_H_
