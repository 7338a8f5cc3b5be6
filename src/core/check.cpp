// SPDX-License-Identifier: BSD-3-Clause
// The argument-check profiles. See check.h for the order each one runs.
#include "core/check.h"

#include <cstdint>

namespace derivi6 {

// Returns -8 at the first null pointer in list order; an empty list passes.
RuxStatus checkPointers(Pointers ptrs) {
  for (const void* p : ptrs) {
    if (p == nullptr) return ruxStatusNullPtr;
  }
  return ruxStatusOk;
}

// A zero step fails as well as a negative one; an empty list passes.
RuxStatus checkStepsPositive(Steps steps) {
  for (const ImageStep& s : steps) {
    if (s.step < 1) return ruxStatusBadStep;
  }
  return ruxStatusOk;
}

RuxStatus checkSizePositive(RuxiSize roi) {
  return (roi.width < 1 || roi.height < 1) ? ruxStatusBadSize : ruxStatusOk;
}

RuxStatus checkSizeNotNegative(RuxiSize roi) {
  return (roi.width < 0 || roi.height < 0) ? ruxStatusBadSize : ruxStatusOk;
}

// coi is tested only when a channel of interest is set, so kOneChannel passes whatever its coi
// holds.
RuxStatus checkChannels(Channels ch) {
  if (!ch.interest) return ruxStatusOk;
  return (ch.coi < 1 || ch.coi > 3) ? ruxStatusBadCoi : ruxStatusOk;
}

// Only 16s and 32f images set aligned: a 32f step of 10 gives 10 % 4 = 2 and fails with -108.
RuxStatus checkStepsAligned(Steps steps) {
  for (const ImageStep& s : steps) {
    if (s.aligned && s.step % s.elemSize != 0) return ruxStatusStepNotAligned;
  }
  return ruxStatusOk;
}

// With a width of 600000000 and 4-byte elements a row needs 2400000000 bytes, more than any int
// step, so this returns false.
bool stepFitsRow(const ImageStep& image, int width) {
  // 64-bit product: width x channels x element size overflows 32 bits for
  // wide 32f images.
  const int64_t rowBytes =
      int64_t{width} * int64_t{image.channels} * int64_t{image.elemSize};
  return int64_t{image.step} >= rowBytes;
}

RuxStatus checkStepsFitRow(Steps steps, RuxiSize roi) {
  for (const ImageStep& s : steps) {
    if (!stepFitsRow(s, roi.width)) return ruxStatusBadStep;
  }
  return ruxStatusOk;
}

RuxStatus checkStandard(Pointers ptrs, Steps steps, RuxiSize roi,
                        Channels ch) {
  DERIVI6_RETURN_IF_FAILED(checkPointers(ptrs));
  DERIVI6_RETURN_IF_FAILED(checkStepsPositive(steps));
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(roi));
  DERIVI6_RETURN_IF_FAILED(checkChannels(ch));
  return checkStepsAligned(steps);
}

RuxStatus checkStatistics(Pointers ptrs, Steps steps, RuxiSize roi) {
  DERIVI6_RETURN_IF_FAILED(checkPointers(ptrs));
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(roi));
  return checkStepsPositive(steps);
}

// A zero width or height passes here: each row then needs 0 bytes, so any non-negative step fits,
// and the caller returns early later.
RuxStatus checkCombined(Pointers ptrs, Steps steps, RuxiSize roi) {
  DERIVI6_RETURN_IF_FAILED(checkPointers(ptrs));
  if (roi.width < 0 || roi.height < 0) return ruxStatusBadSize;
  for (const ImageStep& s : steps) {
    if (!stepFitsRow(s, roi.width)) return ruxStatusBadSize;
    if (s.aligned && s.step % s.elemSize != 0) return ruxStatusBadSize;
  }
  return ruxStatusOk;
}

RuxStatus checkStepsHoldRows(Steps steps, RuxiSize roi) {
  for (const ImageStep& s : steps) {
    if (!stepFitsRow(s, roi.width)) return ruxStatusBadSize;
    if (s.aligned && s.step % s.elemSize != 0) return ruxStatusBadSize;
  }
  return ruxStatusOk;
}

// Example: {{6, 100, 50}} gives 30000; {{6, 0, h}} gives 0 for any h.
int64_t bufferBytes(std::initializer_list<std::initializer_list<int64_t>> terms) {
  int64_t total = 0;
  for (const auto& factors : terms) {
    int64_t product = 1;
    for (const int64_t f : factors) {
      if (f < 0) return -1;
      if (f == 0) {
        product = 0;
        break;
      }
      // Saturates to kMaxBufferBytes + 1 instead of multiplying, so the int64 product never
      // overflows.
      if (product > kMaxBufferBytes / f) product = kMaxBufferBytes + 1;
      else product *= f;
    }
    // A later zero factor still makes the term zero, so an oversized partial
    // product only fails once the term is complete.
    if (product > kMaxBufferBytes) return -1;
    // Both addends are at most kMaxBufferBytes here, so the sum cannot overflow int64.
    total += product;
    if (total > kMaxBufferBytes) return -1;
  }
  return total;
}

}  // namespace derivi6
