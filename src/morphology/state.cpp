// The morphology state: a structuring element (rectangle, cross, ellipse or
// arbitrary mask) with its anchor, the pixel type and widest ROI it serves,
// and the ring of rows that carries an image from one strip call to the next.
//
// The state is one block from the aligned allocator. Its size follows
//   row stride S = (P x (maxRoiWidth + maskWidth + 17) - 1) rounded down to A
//   block = ((S + 4) x (maskHeight + E) + M + maskWidth x P + 79) rounded
//           down to 8
// (P bytes per pixel, A = 8 for 8u and 32 for 32f, E scratch rows: 1 for 8u,
// 2 for 32f, M = 16 x element area for masks). Where the header and the row
// table of real pointers need more than that, the state asks for more; the
// arithmetic is checked, and a request that does not fit fails with -6
// rather than making a block too small for the widths it promises.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/check.h"
#include "kernels/morphology.h"

using namespace derivi6;

namespace {

// Checked size_t arithmetic; the flag stays set once anything overflowed.
class SizeCalc {
 public:
  size_t mul(size_t a, size_t b) {
    size_t r;
    overflow_ |= __builtin_mul_overflow(a, b, &r);
    return r;
  }
  size_t add(size_t a, size_t b) {
    size_t r;
    overflow_ |= __builtin_add_overflow(a, b, &r);
    return r;
  }
  size_t roundUp(size_t v, size_t to) { return add(v, to - 1) / to * to; }
  bool overflowed() const { return overflow_; }

 private:
  bool overflow_ = false;
};

bool isMaskShape(int shape) {
  return shape == kMorphShapeEllipse || shape == kMorphShapeMask;
}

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

namespace derivi6 {
namespace kernels {

bool morphLayout(int maxRoiWidth, int dataType, int channels, int maskWidth,
                 int maskHeight, int anchorX, int shape, MorphLayout* layout) {
  const size_t elem = dataType == ruxType32f ? 4 : 1;
  const size_t pixel = elem * static_cast<size_t>(channels);
  const size_t align = 8 * elem;
  const size_t scratchRows = dataType == ruxType32f ? 2 : 1;

  // 64-bit products are exact for any int arguments.
  const int64_t strideRaw =
      static_cast<int64_t>(pixel) * (int64_t{maxRoiWidth} + maskWidth + 17) - 1;
  const int64_t stride = strideRaw / static_cast<int64_t>(align) * static_cast<int64_t>(align);
  if (stride > std::numeric_limits<int32_t>::max()) return false;

  SizeCalc c;
  const size_t s = static_cast<size_t>(stride);
  const size_t area = c.mul(static_cast<size_t>(maskWidth), static_cast<size_t>(maskHeight));
  const size_t maskBytes = isMaskShape(shape) ? c.mul(16, area) : 0;
  const size_t rows = c.add(static_cast<size_t>(maskHeight), scratchRows);
  const size_t margin = c.mul(static_cast<size_t>(anchorX), pixel);

  // The documented place of the row area, pushed back where the header (with
  // pointer-sized fields) and the left margin would not fit in front of it.
  const size_t documented = c.add(margin, align + 63) / align * align;
  const size_t afterHeader = c.roundUp(c.add(sizeof(RuxiMorphState), margin), align);
  const size_t rowArea = documented > afterHeader ? documented : afterHeader;
  const size_t maskOffset = c.add(rowArea, c.mul(s, rows));
  const size_t tableOffset = c.roundUp(c.add(maskOffset, maskBytes), alignof(uint8_t*));
  const size_t needed =
      c.add(tableOffset, c.mul(static_cast<size_t>(maskHeight), sizeof(uint8_t*)));
  const size_t formula =
      c.add(c.add(c.mul(s + 4, rows), maskBytes),
            c.add(c.mul(static_cast<size_t>(maskWidth), pixel), 79)) &
      ~size_t{7};
  const size_t block = formula > needed ? formula : needed;
  if (c.overflowed() ||
      block > static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max())) {
    return false;
  }
  *layout = {static_cast<int32_t>(stride), rowArea, maskOffset, maskBytes,
             tableOffset, needed, block};
  return true;
}

}  // namespace kernels
}  // namespace derivi6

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
  if (shape != kMorphShapeRect && shape != kMorphShapeCross &&
      shape != kMorphShapeEllipse && shape != kMorphShapeMask) {
    return ruxStatusOutOfRange;
  }
  if (shape == kMorphShapeMask) DERIVI6_RETURN_IF_FAILED(checkPointers({pMaskValues}));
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
  s->shape = shape == kMorphShapeEllipse ? kMorphShapeMask : shape;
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
  s->imageInProgress = 0;

  if (shape == kMorphShapeEllipse || shape == kMorphShapeMask) {
    const size_t area = static_cast<size_t>(maskSize.width) * maskSize.height;
    if (shape == kMorphShapeMask) {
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
