// SPDX-License-Identifier: BSD-3-Clause
// Argument checks of one pyramid level, shared by the 8-bit and 32f
// wrappers. The order is the combined profile's: null pointers -8, then one
// -6 for every size or step problem, then success. The destination row is
// W/2 pixels (down) or 2W pixels (up) of the source's channel count.
#ifndef DERIVI6_PYRAMIDS_LEVEL_CHECKS_H_
#define DERIVI6_PYRAMIDS_LEVEL_CHECKS_H_

#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/check.h"
#include "pyramids/pyramids_kernels.h"

namespace derivi6 {

enum class PyrDirection { kDown, kUp };

// -6 beyond the combined profile: a level down of an odd width or height,
// and a width whose work buffer exceeds what the size queries can report
// (their result is a signed 32-bit count, so no caller holds such a buffer).
template <typename T>
RuxStatus checkPyrLevel(PyrDirection direction, const T* src, int srcStep,
                        const T* dst, int dstStep, RuxiSize roi,
                        const void* buffer, int channels) {
  constexpr bool isFloat = std::is_same<T, float>::value;
  const bool down = direction == PyrDirection::kDown;
  DERIVI6_RETURN_IF_FAILED(
      checkCombined({src, dst, buffer}, {stepOf<T>(srcStep, channels)}, roi));
  // An up row of 2W pixels is W pixels of twice the elements, which keeps
  // the row length out of int arithmetic.
  const ImageStep dstImage = stepOf<T>(dstStep, down ? channels : 2 * channels);
  if (!stepFitsRow(dstImage, down ? roi.width / 2 : roi.width) ||
      checkStepsAligned({dstImage}) != ruxStatusOk) {
    return ruxStatusBadSize;
  }
  if (down && (roi.width % 2 != 0 || roi.height % 2 != 0)) {
    return ruxStatusBadSize;
  }
  const int64_t bufferBytes =
      down ? kernels::pyrDownBufferBytes(roi.width, isFloat, channels)
           : kernels::pyrUpBufferBytes(roi.width, channels);
  if (bufferBytes > std::numeric_limits<int32_t>::max()) {
    return ruxStatusBadSize;
  }
  return ruxStatusOk;
}

}  // namespace derivi6

#endif  // DERIVI6_PYRAMIDS_LEVEL_CHECKS_H_
