// SPDX-License-Identifier: BSD-3-Clause
// Argument-check profiles shared by every wrapper.
//
// A wrapper names its profile and lists its pointers and images; the profile
// runs the checks in their fixed order and returns the first failing status.
// The order of checks is part of the API.
//
//   standard:   null -8, step < 1 -14, size < 1 -6, coi -52, misaligned -108
//   statistics: null -8, size < 1 -6, step < 1 -14 (coi and alignment are
//               placed by the family, see below)
//   combined:   null -8, then one -6 for negative sizes, steps shorter than
//               a row and misaligned 32f steps; empty ROIs succeed later
//
// Families whose published order is none of these compose it from the
// building blocks below, in one checking function of their own that reads
// top to bottom like the order it keeps:
//   statistics  (statistics.cpp) the statistics profile, then coi and
//               alignment: coi first for Mean, alignment first for
//               Mean_StdDev;
//   minmax      (minmax.cpp) negative sizes -6 (an empty ROI succeeds), a
//               step shorter than its row -14, a misaligned 32f step also
//               -14, coi last;
//   filters     (separable.cpp, fixed3x3.cpp, conv_state.cpp) the strips
//               add the strip mode and their state (-5, -17) after the
//               images, the Sobel and Laplace strips report every step
//               problem as -6 (checkStepsHoldRows), the fixed 3x3 filters
//               need two rows and check their flag and shift last;
//   morphology  (morphology.cpp) a misaligned 32f step first (-108), then
//               null -8, the ROI against the state's width -6, the state's
//               pixel type and shape -17, a step shorter than its row -14,
//               the mode -11, and +1 for a call with nothing to do;
//   pyramids    (level_checks.h) the combined profile, then the other -6
//               conditions of a level: the destination row, an odd size
//               down and a buffer size the queries cannot report;
//   distance_fill (flood_fill.cpp) and features (canny.cpp) the standard
//               profile with one more -6 between the size and the
//               alignment: a ROI whose work buffer size cannot be reported;
//   matching    (match_template.cpp) the template must fit the source, each
//               image's step is measured against its own ROI, and a
//               misaligned step is -14.
// Their orders are published as they are, so each family keeps its own;
// what they share are the building blocks.
#ifndef DERIVI6_CORE_CHECK_H_
#define DERIVI6_CORE_CHECK_H_

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "core/image.h"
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

// The ImageStep of an image whose elements are of type T (8u, 8s, 16s or
// 32f), given as a template argument or by an image pointer.
template <typename T>
constexpr ImageStep stepOf(int step, int channels = 1) {
  static_assert(sizeof(T) == 1 || std::is_same<T, int16_t>::value ||
                    std::is_same<T, float>::value,
                "8u, 8s, 16s or 32f elements");
  if constexpr (std::is_same<T, float>::value) {
    return step32f(step, channels);
  } else if constexpr (std::is_same<T, int16_t>::value) {
    return step16s(step, channels);
  } else {
    return step8u(step, channels);
  }
}
template <typename T>
constexpr ImageStep stepOf(const T*, int step, int channels = 1) {
  return stepOf<T>(step, channels);
}

using Pointers = std::initializer_list<const void*>;
using Steps = std::initializer_list<ImageStep>;

// The channels a call measures: all of a one-channel image, or the channel
// of interest `coi` (1..3, as callers number it) of a 3-channel image.
struct Channels {
  bool interest;
  int coi;

  int count() const { return interest ? 3 : 1; }
  // The element the kernels read: kNoChannel, or coi - 1 once checked.
  int element() const { return interest ? coi - 1 : kNoChannel; }
};

constexpr Channels kOneChannel{false, 0};
constexpr Channels channelOfInterest(int coi) { return {true, coi}; }

// Building blocks, each returning ruxStatusOk or its one failure code.
RuxStatus checkPointers(Pointers ptrs);                  // -8
RuxStatus checkStepsPositive(Steps steps);               // -14
RuxStatus checkSizePositive(RuxiSize roi);               // -6 (width/height < 1)
RuxStatus checkSizeNotNegative(RuxiSize roi);            // -6 (width/height < 0)
RuxStatus checkChannels(Channels ch);                    // -52 (coi not 1..3)
RuxStatus checkStepsAligned(Steps steps);                // -108
// -14 when a step is shorter than one ROI row of its image (width x channels
// x element size, computed without overflow).
RuxStatus checkStepsFitRow(Steps steps, RuxiSize roi);

RuxStatus checkStandard(Pointers ptrs, Steps steps, RuxiSize roi,
                        Channels ch = kOneChannel);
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
