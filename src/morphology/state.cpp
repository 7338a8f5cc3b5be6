// SPDX-License-Identifier: BSD-3-Clause
// The morphology state: a structuring element (rectangle, cross, ellipse or
// arbitrary mask) with its anchor, the pixel type and widest ROI it serves,
// and the ring of rows that carries an image from one strip call to the next.
//
// The state is one block from the aligned allocator (see state_layout.h for
// its size and regions). Requests whose sizes do not fit the address range
// fail with -6 rather than making a block too small for the widths they
// promise.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/check.h"
#include "morphology/morphology_kernels.h"
#include "morphology/state_layout.h"

using namespace derivi6;

namespace {

// Nearest integer, ties to even, independent of the caller's rounding mode.
double roundHalfEven(double v) {
  const double low = std::floor(v);
  const double frac = v - low;
  if (frac > 0.5) return low + 1;
  if (frac < 0.5) return low;
  return std::fmod(low, 2.0) == 0.0 ? low : low + 1;
}

// Marks the ellipse inscribed in the element: row i (and its mirror row)
// spans hw +- r columns, r = hw x sqrt(1 - (dy / hh)^2) for dy = hh - i.
// The middle row of an odd height uses dy = 0 and spans the full width.
void buildEllipse(uint8_t* mask, int mw, int mh) {
  std::memset(mask, 0, static_cast<size_t>(mw) * mh);
  const int64_t hh = mh / 2, hw = mw / 2;
  for (int64_t i = 0; i < (mh + 1) / 2; ++i) {
    const int64_t dy = hh - i;
    const double share =
        dy == 0 ? 1.0
                : static_cast<double>(hh * hh - dy * dy) / static_cast<double>(hh * hh);
    const int64_t r = static_cast<int64_t>(roundHalfEven(hw * std::sqrt(share)));
    const int64_t x0 = hw - r < 0 ? 0 : hw - r;
    const int64_t x1 = hw + r > mw - 1 ? mw - 1 : hw + r;
    for (const int64_t y : {i, mh - 1 - i}) {
      std::memset(mask + y * mw + x0, 0xFF, static_cast<size_t>(x1 - x0 + 1));
    }
  }
}

}  // namespace

// On 32-bit x86 the header keeps the documented sixteen 4-byte fields.
static_assert(sizeof(void*) != 4 || sizeof(RuxiMorphState) == 64,
              "32-bit state header must stay 64 bytes");

extern "C" {

RuxStatus ruxiMorphologyInitAlloc(int maxRoiWidth, int dataType, int channels,
                                  RuxiSize maskSize, RuxiPoint anchor, int shape,
                                  const Rux32s* pMaskValues,
                                  RuxiMorphState** ppState) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({ppState}));
  if (maxRoiWidth < 1 || maskSize.width < 1 || maskSize.height < 1) {
    return ruxStatusBadSize;
  }
  if (dataType != ruxType8u && dataType != ruxType32f) return ruxStatusUnsupported;
  if (channels != 1 && channels != 3 && channels != 4) return ruxStatusUnsupported;
  // Unsigned comparison: a negative anchor fails the same way.
  if (static_cast<uint32_t>(anchor.x) >= static_cast<uint32_t>(maskSize.width) ||
      static_cast<uint32_t>(anchor.y) >= static_cast<uint32_t>(maskSize.height)) {
    return ruxStatusOutOfRange;
  }
  if (shape != ruxMorphShapeRect && shape != ruxMorphShapeCross &&
      shape != ruxMorphShapeEllipse && shape != ruxMorphShapeMask) {
    return ruxStatusOutOfRange;
  }
  if (shape == ruxMorphShapeMask) DERIVI6_RETURN_IF_FAILED(checkPointers({pMaskValues}));
  kernels::MorphLayout layout;
  if (!kernels::morphLayout(maxRoiWidth, dataType, channels, maskSize.width,
                            maskSize.height, anchor.x, shape, &layout)) {
    return ruxStatusBadSize;
  }

  *ppState = nullptr;
  uint8_t* block = static_cast<uint8_t*>(_rxcvAlloc(layout.blockSize));
  if (block == nullptr) return ruxStatusNoMemory;

  RuxiMorphState* s = reinterpret_cast<RuxiMorphState*>(block);
  std::memset(s, 0, sizeof *s);
  s->maskWidth = maskSize.width;
  s->maskHeight = maskSize.height;
  s->anchorX = anchor.x;
  s->anchorY = anchor.y;
  s->shape = shape == ruxMorphShapeEllipse ? ruxMorphShapeMask : shape;
  s->mask = block + layout.maskOffset;
  s->complement = s->mask + layout.maskBytes / 2;
  s->maxRoiWidth = maxRoiWidth;
  s->dataType = dataType;
  s->channels = channels;
  s->rowArea = block + layout.rowAreaOffset;
  s->rowStride = layout.rowStride;
  s->rowsHeld = 0;
  s->rowTable = reinterpret_cast<uint8_t**>(block + layout.tableOffset);
  // Scratch rows follow the ring rows and, like them, start with the margin.
  const size_t pixelBytes =
      static_cast<size_t>(channels) * (dataType == ruxType32f ? 4 : 1);
  s->scratch = s->rowArea + static_cast<size_t>(maskSize.height) * layout.rowStride -
               static_cast<size_t>(anchor.x) * pixelBytes;
  s->ringPhase = -1;

  if (kernels::isMaskShape(shape)) {
    const size_t area = static_cast<size_t>(maskSize.width) * maskSize.height;
    if (shape == ruxMorphShapeMask) {
      for (size_t k = 0; k < area; ++k) s->mask[k] = pMaskValues[k] != 0 ? 0xFF : 0x00;
    } else {
      buildEllipse(s->mask, maskSize.width, maskSize.height);
    }
    for (size_t k = 0; k < area; ++k) s->complement[k] = static_cast<uint8_t>(~s->mask[k]);
    if (dataType == ruxType8u) {
      // Widen every entry to 8 equal bytes, last entry first so that it can
      // run in place.
      for (size_t k = area; k-- > 0;) {
        std::memset(s->mask + 8 * k, s->mask[k], 8);
        std::memset(s->complement + 8 * k, s->complement[k], 8);
      }
    }
  }
  *ppState = s;
  return ruxStatusOk;
}

RuxStatus ruxiMorphologyFree(RuxiMorphState** ppState) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({ppState}));
  _rxcvFree_(reinterpret_cast<void**>(ppState));
  return ruxStatusOk;
}

}  // extern "C"
