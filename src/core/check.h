// Argument-check profiles shared by every wrapper.
//
// A wrapper names its profile and lists its pointers and images; the profile
// runs the checks in their fixed order and returns the first failing status.
// The order of checks is part of the API, so wrappers never re-implement it.
//
//   standard:   null -8, step < 1 -14, size < 1 -6, coi -52, misaligned -108
//   statistics: null -8, size < 1 -6, step < 1 -14 (coi and alignment are
//               placed by the family, see the building blocks below)
//   combined:   null -8, then one -6 for negative sizes, steps shorter than
//               a row and misaligned 32f steps; empty ROIs succeed later
#ifndef DERIVI6_CORE_CHECK_H_
#define DERIVI6_CORE_CHECK_H_

#include <cstdint>
#include <initializer_list>

#include "derivi6.h"

namespace derivi6 {

// One image of a call as the checks see it: its step and the layout of its
// pixels. elemSize is the size of one channel element (1, 2 or 4 bytes);
// alignment is demanded for 16s and 32f images only where `aligned` is set.
struct ImageStep {
  int step;
  int elemSize;
  int channels;
  bool aligned;
};

constexpr ImageStep step8u(int step, int channels = 1) {
  return {step, 1, channels, false};
}
constexpr ImageStep step8s(int step, int channels = 1) {
  return {step, 1, channels, false};
}
constexpr ImageStep step16s(int step, int channels = 1) {
  return {step, 2, channels, true};
}
constexpr ImageStep step32f(int step, int channels = 1) {
  return {step, 4, channels, true};
}

using Pointers = std::initializer_list<const void*>;
using Steps = std::initializer_list<ImageStep>;

// Marks a call that has no channel of interest.
constexpr int kNoCoi = 0;

// Building blocks, each returning ruxStatusOk or its one failure code.
RuxStatus checkPointers(Pointers ptrs);                  // -8
RuxStatus checkStepsPositive(Steps steps);               // -14
RuxStatus checkSizePositive(RuxiSize roi);               // -6 (width/height < 1)
RuxStatus checkSizeNotNegative(RuxiSize roi);            // -6 (width/height < 0)
RuxStatus checkCoi(int coi);                             // -52 (kNoCoi passes)
RuxStatus checkStepsAligned(Steps steps);                // -108
// -14 when a step is shorter than one ROI row of its image (width x channels
// x element size, computed without overflow).
RuxStatus checkStepsFitRow(Steps steps, RuxiSize roi);

RuxStatus checkStandard(Pointers ptrs, Steps steps, RuxiSize roi,
                        int coi = kNoCoi);
RuxStatus checkStatistics(Pointers ptrs, Steps steps, RuxiSize roi);
// Combined profile up to and including the -6 check. The caller runs its own
// parameter checks next and then returns early with isEmpty().
RuxStatus checkCombined(Pointers ptrs, Steps steps, RuxiSize roi);

inline bool isEmpty(RuxiSize roi) { return roi.width == 0 || roi.height == 0; }

// Largest work-buffer size a size query can report: it returns an int.
constexpr int64_t kMaxBufferBytes = INT32_MAX;

// Sum of products of non-negative factors, e.g. {{12, w + 2, h + 2}} or
// {{w + 2, h + 2}, {6, w, h}}, or -1 once any partial result passes
// kMaxBufferBytes. Every step is bounded before the next one, so no ROI size
// can make a buffer size wrap.
int64_t bufferBytes(std::initializer_list<std::initializer_list<int64_t>> terms);

// True when a step covers one ROI row of the image.
bool stepFitsRow(const ImageStep& image, int width);

// -6 when a step is shorter than one ROI row of its image or, for aligned
// images, not a multiple of the element size (the size-and-step check of the
// state-driven filters).
RuxStatus checkStepsHoldRows(Steps steps, RuxiSize roi);

}  // namespace derivi6

// Returns the status of a check when it is a failure.
#define DERIVI6_RETURN_IF_FAILED(expr)             \
  do {                                             \
    const RuxStatus derivi6_status_ = (expr);      \
    if (derivi6_status_ != ruxStatusOk) return derivi6_status_; \
  } while (0)

#endif  // DERIVI6_CORE_CHECK_H_
