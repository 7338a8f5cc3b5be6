// SPDX-License-Identifier: BSD-3-Clause
// Feature-detection kernels.
//
// Canny: one vector pass per row forms the L1 gradient magnitudes of the
// next row and suppresses the current one (each pixel's verdict depends only
// on unsuppressed magnitudes, so lanes are independent) into a framed edge
// map, on 16-bit integers when the low threshold is at least 1 and on floats
// otherwise; the row before it then takes the weak pixels next to edges. The
// hysteresis continues from those through a queue, testing the three
// neighbours of a map row at once, and a last vector pass writes 0/255.
// The vector bodies are forced inline: ForEachVector calls each from five
// places, and left to itself the compiler keeps them out of line, one call
// and a reload of every constant per vector.
//
// Corners: the in-place derivative products and the per-pixel eigenvalue
// steps run on whole vectors of pixels, and so does the fused row of the
// 8-bit, aperture 3, block 3 case (column sums, row sums and the per-pixel
// step of one output row), with the scalar twins of features_scalar.h for
// the tails.
#include "features/features_kernels.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "features/features_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/simd-inl.h"

#include "core/check.h"
#include "core/image.h"
#include "features/features_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The L1 magnitudes of one row, 0 where they do not exceed the low
// threshold.
void CannyMagnitudes(const int16_t* dxRow, const int16_t* dyRow, float low,
                     float* mag, ptrdiff_t width) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<int16_t, decltype(di)> d16;
  const auto lowV = hn::Set(df, low);
  ForEachVector(
      df, static_cast<size_t>(width),
      [&](size_t x) __attribute__((always_inline)) {
        const auto ax = hn::Abs(hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, dxRow + x))));
        const auto ay = hn::Abs(hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, dyRow + x))));
        const auto m = hn::Add(ax, ay);
        hn::StoreU(hn::IfThenElseZero(hn::Gt(m, lowV), m), df, mag + x);
      },
      [&](size_t x) {
        uint8_t direction;
        scalar::cannyGradient(dxRow[x], dyRow[x], low, mag + x, &direction);
      });
}

// Suppression of one row into its edge-map row: the direction of each pixel
// from its derivatives and the larger of its two neighbours along it from
// the magnitude rows. Every pixel's result depends only on the unsuppressed
// magnitudes, so the lanes are independent.
void CannySuppressRow(const int16_t* dxRow, const int16_t* dyRow,
                      const float* above, const float* at, const float* below,
                      float high, uint8_t* mapRow, ptrdiff_t width) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<int16_t, decltype(di)> d16;
  const hn::Rebind<uint8_t, decltype(di)> d8;
  const auto highV = hn::Set(df, high);
  const auto tan22 = hn::Set(df, scalar::kTan22);
  const auto weak = hn::Set(di, scalar::kCannyWeak);
  const auto edge = hn::Set(di, scalar::kCannyEdge);
  ForEachVector(
      df, static_cast<size_t>(width),
      [&](size_t x) __attribute__((always_inline)) {
        const auto m = hn::LoadU(df, at + x);
        // Stretches without a candidate are common (flat areas, and every
        // pixel at or below the low threshold): their map bytes are 0
        // whatever the directions.
        if (hn::AllTrue(df, hn::Eq(m, hn::Zero(df)))) {
          hn::StoreU(hn::Zero(d8), d8, mapRow + x);
          return;
        }
        const auto ix = hn::PromoteTo(di, hn::LoadU(d16, dxRow + x));
        const auto iy = hn::PromoteTo(di, hn::LoadU(d16, dyRow + x));
        const auto ax = hn::Abs(hn::ConvertTo(df, ix));
        const auto ay = hn::Abs(hn::ConvertTo(df, iy));
        const auto slope = hn::Mul(tan22, ax);
        const auto isVertical = hn::Lt(hn::Add(hn::Add(ax, ax), slope), ay);
        const auto isHorizontal = hn::Lt(ay, slope);
        // Signs differ exactly when dx xor dy is negative (0 counts as +).
        const auto opposite = hn::RebindMask(df, hn::Lt(hn::Xor(ix, iy), hn::Zero(di)));
        const auto diagonal = hn::IfThenElse(
            opposite,
            hn::Max(hn::LoadU(df, above + x + 1), hn::LoadU(df, below + x - 1)),
            hn::Max(hn::LoadU(df, above + x - 1), hn::LoadU(df, below + x + 1)));
        auto neighbour = hn::IfThenElse(
            isHorizontal, hn::Max(hn::LoadU(df, at + x - 1), hn::LoadU(df, at + x + 1)),
            diagonal);
        neighbour = hn::IfThenElse(
            isVertical, hn::Max(hn::LoadU(df, above + x), hn::LoadU(df, below + x)), neighbour);
        // Non-candidates have m = 0, never above a neighbour.
        const auto kept = hn::Gt(m, neighbour);
        const auto strong = hn::And(kept, hn::Gt(m, highV));
        const auto code = hn::IfThenElse(hn::RebindMask(di, strong), edge,
                                         hn::IfThenElseZero(hn::RebindMask(di, kept), weak));
        hn::StoreU(hn::DemoteTo(d8, code), d8, mapRow + x);
      },
      [&](size_t x) {
        float m;
        uint8_t direction;
        scalar::cannyGradient(dxRow[x], dyRow[x], 0.0f, &m, &direction);
        mapRow[x] = scalar::cannySuppress(above, at, below, static_cast<ptrdiff_t>(x), direction,
                                          high);
      });
}

// The 16-bit form of CannyMagnitudes (see scalar::CannyLimits16): twice the
// pixels per vector.
void CannyMagnitudes16(const int16_t* dxRow, const int16_t* dyRow, uint16_t low,
                       uint16_t* stored, ptrdiff_t width) {
  const hn::ScalableTag<uint16_t> du;
  const hn::RebindToSigned<decltype(du)> di;
  const auto lowV = hn::Set(du, low);
  const auto one = hn::Set(du, 1);
  ForEachVector(
      du, static_cast<size_t>(width),
      [&](size_t x) __attribute__((always_inline)) {
        // |-32768| is 32768 as an unsigned lane.
        const auto a = hn::BitCast(du, hn::Abs(hn::LoadU(di, dxRow + x)));
        const auto b = hn::BitCast(du, hn::Abs(hn::LoadU(di, dyRow + x)));
        // The saturated sum decides the threshold (low <= 65534); the
        // wrapped sum less one is m - 1 even for m = 65536.
        hn::StoreU(hn::IfThenElseZero(hn::Gt(hn::SaturatedAdd(a, b), lowV),
                                      hn::Sub(hn::Add(a, b), one)),
                   du, stored + x);
      },
      [&](size_t x) { stored[x] = scalar::cannyStored16(dxRow[x], dyRow[x], low); });
}

// The scalar step on the candidates of the vector at x whose |dx| exceeds
// kCannyExactDx; kept out of line, as derivatives of 8-bit pictures never
// get there.
constexpr int16_t kCannyExactDx = 4000;
HWY_NOINLINE void CannyRedoLanes16(const int16_t* dxRow, const int16_t* dyRow,
                                   const uint16_t* above, const uint16_t* at,
                                   const uint16_t* below, uint16_t high, uint8_t* mapRow,
                                   size_t x, size_t lanes) {
  for (size_t p = x; p < x + lanes; ++p) {
    if (at[p] != 0 && (dxRow[p] > kCannyExactDx || dxRow[p] < -kCannyExactDx)) {
      mapRow[p] = scalar::cannySuppress16(above, at, below, static_cast<ptrdiff_t>(p), dxRow[p],
                                          dyRow[p], high);
    }
  }
}

// The 16-bit form of CannySuppressRow. The sector limits come from integer
// arithmetic: with a = |dx|, 0.4142f is 6949123 / 2^24, so a * 0.4142f is
// P = (a * 27145 + 3a / 256) / 2^16 before rounding; its floor is the high
// half of a * 27145 plus the carry out of the low half and 3a / 256.
// Horizontal is then |dy| < floor(P) + 1 and vertical |dy| >= 2a + floor(P)
// + 1, exactly as in single precision except where P lies within half a
// unit in the last place of P or of 2a + P from an integer, and the rounding
// of the float products decides. Those values of a are all above 4000 (the
// first is 5000; the tests try every a at its sector limits), and lanes
// with such an a are redone by the scalar step.
void CannySuppressRow16(const int16_t* dxRow, const int16_t* dyRow, const uint16_t* above,
                        const uint16_t* at, const uint16_t* below, uint16_t high,
                        uint8_t* mapRow, ptrdiff_t width) {
  const hn::ScalableTag<uint16_t> du;
  const hn::RebindToSigned<decltype(du)> di;
  const hn::Rebind<uint8_t, decltype(du)> d8;
  const size_t lanes = hn::Lanes(du);
  const auto zero = hn::Zero(du);
  const auto one = hn::Set(du, 1);
  const auto highV = hn::Set(du, high);
  const auto tanHigh = hn::Set(du, 27145);
  const auto tanLow = hn::Set(du, 768);  // 3a / 256 as the high half of a * 768
  const auto exactLimit = hn::Set(du, kCannyExactDx);
  const auto weak = hn::Set(du, scalar::kCannyWeak);
  const auto edge = hn::Set(du, scalar::kCannyEdge);
  const auto step = [&](size_t x) {
    return scalar::cannySuppress16(above, at, below, static_cast<ptrdiff_t>(x), dxRow[x], dyRow[x],
                                   high);
  };
  ForEachVector(
      du, static_cast<size_t>(width),
      [&](size_t x) __attribute__((always_inline)) {
        const auto s = hn::LoadU(du, at + x);
        // Stretches without a candidate are common (flat areas): their map
        // bytes are 0 whatever the directions.
        if (hn::AllTrue(du, hn::Eq(s, zero))) {
          hn::StoreU(hn::Zero(d8), d8, mapRow + x);
          return;
        }
        const auto ix = hn::LoadU(di, dxRow + x);
        const auto iy = hn::LoadU(di, dyRow + x);
        const auto a = hn::BitCast(du, hn::Abs(ix));
        const auto b = hn::BitCast(du, hn::Abs(iy));
        const auto productLow = hn::Mul(a, tanHigh);
        const auto third = hn::MulHigh(a, tanLow);
        const auto carry = hn::VecFromMask(
            du, hn::Ne(hn::SaturatedAdd(productLow, third), hn::Add(productLow, third)));
        // floor(P) + 1: the carry lanes are all ones, so subtracting adds 1.
        const auto horizontalLimit = hn::Sub(hn::Add(hn::MulHigh(a, tanHigh), one), carry);
        const auto verticalLimit = hn::SaturatedAdd(hn::SaturatedAdd(a, a), horizontalLimit);
        const auto isHorizontal = hn::Gt(horizontalLimit, b);
        const auto isVertical = hn::Not(hn::Gt(verticalLimit, b));
        const auto opposite = hn::RebindMask(du, hn::Lt(hn::Xor(ix, iy), hn::Zero(di)));
        const auto diagonal = hn::IfThenElse(
            opposite, hn::Max(hn::LoadU(du, above + x + 1), hn::LoadU(du, below + x - 1)),
            hn::Max(hn::LoadU(du, above + x - 1), hn::LoadU(du, below + x + 1)));
        auto neighbour = hn::IfThenElse(
            isHorizontal, hn::Max(hn::LoadU(du, at + x - 1), hn::LoadU(du, at + x + 1)), diagonal);
        neighbour = hn::IfThenElse(
            isVertical, hn::Max(hn::LoadU(du, above + x), hn::LoadU(du, below + x)), neighbour);
        // Non-candidates are 0, never above a neighbour.
        const auto kept = hn::Gt(s, neighbour);
        const auto strong = hn::And(kept, hn::Gt(s, highV));
        const auto code = hn::IfThenElse(strong, edge, hn::IfThenElseZero(kept, weak));
        hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di, code)), d8, mapRow + x);
        if (HWY_UNLIKELY(!hn::AllFalse(du, hn::And(hn::Gt(a, exactLimit), hn::Ne(s, zero))))) {
          CannyRedoLanes16(dxRow, dyRow, above, at, below, high, mapRow, x, lanes);
        }
      },
      [&](size_t x) { mapRow[x] = step(x); });
}

// The first step of hysteresis on one edge-map row, once the rows around it
// are classified: weak pixels next to an edge become edges. The row above
// has had this step already and the vectors go left to right, so chains of
// weak pixels running down or to the right are followed here; the pixels
// queued lead the queue to the rest.
void CannyFrontierRow(uint8_t* map, ptrdiff_t stride, ptrdiff_t framedRow, ptrdiff_t width,
                      uint32_t* queue, ptrdiff_t* tail) {
  const hn::ScalableTag<uint8_t> d8;
  const hn::RebindToSigned<decltype(d8)> di8;
  const auto weak = hn::Set(d8, scalar::kCannyWeak);
  const ptrdiff_t first = framedRow * stride + 1;
  uint8_t* at = map + first;
  const uint8_t* up = at - stride;
  const uint8_t* down = at + stride;
  ptrdiff_t queued = *tail;
  const auto push = [&](size_t x) {
    at[x] = scalar::kCannyEdge;
    queue[queued++] = static_cast<uint32_t>(first + static_cast<ptrdiff_t>(x));
  };
  const auto edgeV = hn::Set(d8, scalar::kCannyEdge);
  const size_t lanes = hn::Lanes(d8);
  // Eight mask bytes as one word, lane 0 in bit 0, and back. Whole-word
  // copies let the mask loads and stores forward from each other.
  const auto wordAt = [](const uint8_t* b) {
    uint64_t word;
    std::memcpy(&word, b, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
  };
  const auto setWord = [](uint8_t* b, uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    std::memcpy(b, &word, sizeof word);
  };
  ForEachVector(
      d8, static_cast<size_t>(width),
      [&](size_t x) __attribute__((always_inline)) {
        const auto v = hn::LoadU(d8, at + x);
        const auto isWeak = hn::Eq(v, weak);
        if (hn::AllFalse(d8, isWeak)) return;
        // Of the map values only kCannyEdge has bit 7 set, so the OR of the
        // neighbours has it exactly when one of them is an edge.
        const auto at8 = [&](const uint8_t* p) { return hn::LoadU(d8, p); };
        const auto aboveAndBelow =
            hn::Or(hn::Or(hn::Or(at8(up + x - 1), at8(up + x)), at8(up + x + 1)),
                   hn::Or(hn::Or(at8(down + x - 1), at8(down + x)), at8(down + x + 1)));
        uint8_t bits[HWY_MAX_BYTES / 8 + 8] = {};
        if (lanes > 64) {
          // Each weak pixel next to an edge becomes one; the queue follows
          // its neighbours.
          const auto around = hn::Or(aboveAndBelow, hn::Or(at8(at + x - 1), at8(at + x + 1)));
          const auto near = hn::RebindMask(d8, hn::Lt(hn::BitCast(di8, around), hn::Zero(di8)));
          const auto hit = hn::And(isWeak, near);
          if (hn::AllFalse(d8, hit)) return;
          const size_t bytes = hn::StoreMaskBits(d8, hit, bits);
          for (size_t i = 0; i < bytes; i += 8) {
            for (uint64_t word = wordAt(bits + i); word != 0; word &= word - 1) {
              push(x + 8 * i + hwy::Num0BitsBelowLS1Bit_Nonzero64(word));
            }
          }
          return;
        }
        // Bit i stands for pixel x + i. The neighbours in the same row come
        // from the edge bits shifted and the single bytes on either side:
        // a vector load of the row one pixel to the left would overlap the
        // store of the vector before and wait for it to complete.
        hn::StoreMaskBits(d8, isWeak, bits);
        const uint64_t runs = wordAt(bits);
        hn::StoreMaskBits(d8, hn::RebindMask(d8, hn::Lt(hn::BitCast(di8, aboveAndBelow), hn::Zero(di8))),
                          bits);
        const uint64_t nearOtherRows = wordAt(bits);
        hn::StoreMaskBits(d8, hn::Eq(v, edgeV), bits);
        const uint64_t edges = wordAt(bits);
        const uint64_t leftEdge = at[static_cast<ptrdiff_t>(x) - 1] == scalar::kCannyEdge ? 1 : 0;
        const uint64_t rightEdge = at[x + lanes] == scalar::kCannyEdge ? 1 : 0;
        const uint64_t nearSameRow = (edges << 1) | (edges >> 1) | leftEdge | (rightEdge << (lanes - 1));
        const uint64_t seeds = runs & (nearOtherRows | nearSameRow);
        if (seeds == 0) return;
        // The whole runs of weak pixels that hold a seed become edges:
        // towards higher bits by a carry through each run, towards lower
        // ones by shifts doubling in length. Their neighbours to the right
        // and below are reached by the next vector and the next row; only
        // the pixels with a weak neighbour above, or to the left of the
        // vector, are queued.
        uint64_t lower = seeds;
        uint64_t through = runs;
        for (int shift = 1; shift < 64; shift *= 2) {
          lower |= through & (lower >> shift);
          through &= through >> shift;
        }
        const uint64_t higher = (((runs + seeds) ^ runs) | seeds) & runs;
        const uint64_t converted = higher | lower;
        setWord(bits, converted);
        hn::StoreU(hn::IfThenElse(hn::LoadMaskBits(d8, bits), edgeV, v), d8, at + x);
        const auto weakAbove = hn::Or(hn::Or(hn::Eq(hn::LoadU(d8, up + x - 1), weak),
                                             hn::Eq(hn::LoadU(d8, up + x), weak)),
                                      hn::Eq(hn::LoadU(d8, up + x + 1), weak));
        hn::StoreMaskBits(d8, weakAbove, bits);
        const uint64_t left = at[static_cast<ptrdiff_t>(x) - 1] == scalar::kCannyWeak ? 1 : 0;
        for (uint64_t word = converted & (wordAt(bits) | left); word != 0; word &= word - 1) {
          queue[queued++] = static_cast<uint32_t>(
              first + static_cast<ptrdiff_t>(x + hwy::Num0BitsBelowLS1Bit_Nonzero64(word)));
        }
      },
      [&](size_t x) {
        if (at[x] != scalar::kCannyWeak) return;
        const uint8_t* const around[] = {up + x - 1,   up + x,   up + x + 1,
                                         at + x - 1,   at + x + 1, down + x - 1,
                                         down + x,     down + x + 1};
        for (const uint8_t* p : around) {
          if (*p == scalar::kCannyEdge) {
            push(x);
            return;
          }
        }
      });
  *tail = queued;
}

// Magnitudes (of type T, three rows of the ring), suppression and the
// frontier, row by row.
template <typename T, class MagnitudesRow, class SuppressRow>
ptrdiff_t CannyRows(const int16_t* dx, ptrdiff_t dxStep, const int16_t* dy, ptrdiff_t dyStep,
                    const kernels::CannyLayout& layout, const MagnitudesRow& magnitudes,
                    const SuppressRow& suppress) {
  const ptrdiff_t width = layout.width;
  const ptrdiff_t height = layout.height;
  const ptrdiff_t stride = width + 2;
  T* rows[3];
  for (int i = 0; i < 3; ++i) {
    rows[i] = reinterpret_cast<T*>(layout.magnitudes[i]);
    std::memset(rows[i], 0, sizeof(T) * static_cast<size_t>(stride));
  }
  // rows[0..2]: magnitudes of image rows y - 1, y and y + 1, from column -1.
  magnitudes(dx, dy, rows[1] + 1);
  ptrdiff_t queued = 0;
  for (ptrdiff_t y = 0; y < height; ++y) {
    if (y + 1 < height) {
      magnitudes(row(dx, dxStep, y + 1), row(dy, dyStep, y + 1), rows[2] + 1);
    } else {
      std::memset(rows[2] + 1, 0, sizeof(T) * static_cast<size_t>(width));
    }
    uint8_t* mapRow = layout.map + (y + 1) * stride;
    mapRow[0] = 0;
    mapRow[width + 1] = 0;
    suppress(row(dx, dxStep, y), row(dy, dyStep, y), rows[0] + 1, rows[1] + 1, rows[2] + 1,
             mapRow + 1);
    if (y > 0) CannyFrontierRow(layout.map, stride, y, width, layout.queue, &queued);
    T* oldest = rows[0];
    rows[0] = rows[1];
    rows[1] = rows[2];
    rows[2] = oldest;
  }
  CannyFrontierRow(layout.map, stride, height, width, layout.queue, &queued);
  return queued;
}

ptrdiff_t CannyClassify(const int16_t* dx, ptrdiff_t dxStep, const int16_t* dy,
                        ptrdiff_t dyStep, float low, float high,
                        const kernels::CannyLayout& layout) {
  const ptrdiff_t width = layout.width;
  scalar::CannyLimits16 limits;
  if (scalar::cannyLimits16(low, high, &limits)) {
    return CannyRows<uint16_t>(
        dx, dxStep, dy, dyStep, layout,
        [&](const int16_t* dxRow, const int16_t* dyRow, uint16_t* out) {
          CannyMagnitudes16(dxRow, dyRow, limits.low, out, width);
        },
        [&](const int16_t* dxRow, const int16_t* dyRow, const uint16_t* above,
            const uint16_t* at, const uint16_t* below, uint8_t* mapRow) {
          CannySuppressRow16(dxRow, dyRow, above, at, below, limits.high, mapRow, width);
        });
  }
  return CannyRows<float>(
      dx, dxStep, dy, dyStep, layout,
      [&](const int16_t* dxRow, const int16_t* dyRow, float* out) {
        CannyMagnitudes(dxRow, dyRow, low, out, width);
      },
      [&](const int16_t* dxRow, const int16_t* dyRow, const float* above, const float* at,
          const float* below, uint8_t* mapRow) {
        CannySuppressRow(dxRow, dyRow, above, at, below, high, mapRow, width);
      });
}

// The final map: 255 on edges, 0 on every other pixel.
void CannyEmit(const uint8_t* map, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dstStep,
               ptrdiff_t width, ptrdiff_t height) {
  const hn::ScalableTag<uint8_t> d8;
  const auto edge = hn::Set(d8, scalar::kCannyEdge);
  for (ptrdiff_t y = 0; y < height; ++y) {
    const uint8_t* in = map + (y + 1) * stride + 1;
    uint8_t* out = row(dst, dstStep, y);
    ForEachVector(
        d8, static_cast<size_t>(width),
        [&](size_t x) __attribute__((always_inline)) {
          hn::StoreU(hn::VecFromMask(d8, hn::Eq(hn::LoadU(d8, in + x), edge)), d8, out + x);
        },
        [&](size_t x) { out[x] = in[x] == scalar::kCannyEdge ? 255 : 0; });
  }
}

void DerivativeProducts16(void* dxRow, void* dyRow, float* xyRow,
                          ptrdiff_t width) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<int16_t, decltype(di)> d16;
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(df));
  const ptrdiff_t full = width - width % lanes;
  // Right to left: the floats of block x cover the int16 values from 2x on,
  // all of which have been read by then.
  scalar::derivativeProducts16(dxRow, dyRow, xyRow, full, width);
  const int16_t* dx16 = static_cast<const int16_t*>(dxRow);
  const int16_t* dy16 = static_cast<const int16_t*>(dyRow);
  float* dxf = static_cast<float*>(dxRow);
  float* dyf = static_cast<float*>(dyRow);
  for (ptrdiff_t x = full - lanes; x >= 0; x -= lanes) {
    const auto vx = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, dx16 + x)));
    const auto vy = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, dy16 + x)));
    hn::StoreU(hn::Mul(vx, vx), df, dxf + x);
    hn::StoreU(hn::Mul(vy, vy), df, dyf + x);
    hn::StoreU(hn::Mul(vx, vy), df, xyRow + x);
  }
}

void DerivativeProducts32f(float* dxRow, float* dyRow, float* xyRow,
                           ptrdiff_t width) {
  const hn::ScalableTag<float> df;
  ForEachVector(
      df, static_cast<size_t>(width),
      [&](size_t x) {
        const auto vx = hn::LoadU(df, dxRow + x);
        const auto vy = hn::LoadU(df, dyRow + x);
        hn::StoreU(hn::Mul(vx, vx), df, dxRow + x);
        hn::StoreU(hn::Mul(vy, vy), df, dyRow + x);
        hn::StoreU(hn::Mul(vx, vy), df, xyRow + x);
      },
      [&](size_t x) { scalar::derivativeProducts32f(dxRow, dyRow, xyRow, x); });
}

// Eigenvalues and unit eigenvectors of Lanes(df) matrices [[a, b], [b, c]],
// the sums already scaled, as six interleaved floats per pixel at `out`;
// the vector form of scalar::eigenValsVecs.
template <class DF, class V = hn::Vec<DF>>
HWY_INLINE void StoreEigenValsVecs(DF df, V a, V b, V c, float* out) {
  constexpr size_t kMaxLanes = HWY_MAX_BYTES / sizeof(float);
  HWY_ALIGN float parts[6][kMaxLanes];
  const auto zero = hn::Zero(df);
  const auto one = hn::Set(df, 1.0f);
  const auto half = hn::Set(df, 0.5f);
  const auto limit = hn::Mul(hn::Set(df, scalar::kEigenEpsilon), hn::Max(a, c));
  const auto degenerate = hn::Lt(hn::Min(a, c), limit);
  const auto diagonal = hn::Lt(hn::Abs(b), limit);
  const auto det = hn::Sub(hn::Mul(a, c), hn::Mul(b, b));
  const auto flat = hn::Or(degenerate, hn::AndNot(diagonal, hn::Lt(det, limit)));
  const auto keepDiagonal = hn::AndNot(degenerate, diagonal);
  const auto trace = hn::Add(a, c);
  const auto root =
      hn::Sqrt(hn::Sub(hn::Mul(trace, trace), hn::Mul(hn::Set(df, 4.0f), det)));
  const auto l1 = hn::Mul(hn::Add(trace, root), half);
  const auto l2 = hn::Mul(hn::Sub(trace, root), half);
  const auto u1 = hn::Sub(l1, a);
  const auto u2 = hn::Sub(l2, a);
  const auto b2 = hn::Mul(b, b);
  const auto tiny = hn::Set(df, scalar::kTinyLength);
  auto len1 = hn::Sqrt(hn::Add(hn::Mul(u1, u1), b2));
  auto len2 = hn::Sqrt(hn::Add(hn::Mul(u2, u2), b2));
  len1 = hn::IfThenElse(hn::Eq(len1, zero), tiny, len1);
  len2 = hn::IfThenElse(hn::Eq(len2, zero), tiny, len2);
  const auto pick = [&](V general, V onDiagonal) {
    return hn::IfThenZeroElse(flat, hn::IfThenElse(keepDiagonal, onDiagonal, general));
  };
  hn::Store(pick(l1, a), df, parts[0]);
  hn::Store(pick(l2, c), df, parts[1]);
  hn::Store(pick(hn::Div(b, len1), one), df, parts[2]);
  hn::Store(pick(hn::Div(u1, len1), zero), df, parts[3]);
  hn::Store(pick(hn::Div(b, len2), zero), df, parts[4]);
  hn::Store(pick(hn::Div(u2, len2), one), df, parts[5]);
  const size_t lanes = hn::Lanes(df);
#if HWY_TARGET == HWY_SCALAR
  for (size_t i = 0; i < lanes; ++i) {
    for (size_t k = 0; k < 6; ++k) out[6 * i + k] = parts[k][i];
  }
#else
  // Four pixels at a time: pairs (l1, l2), (x1, y1), (x2, y2) zipped, then
  // halves of the zipped pairs concatenated into the 24 output floats.
  const hn::CappedTag<float, 4> d4;
  static_assert(HWY_MAX_BYTES >= 16, "four-float groups");
  for (size_t i = 0; i < lanes; i += 4) {
    const auto zip = [&](int k, bool upper) {
      const auto first = hn::Load(d4, parts[k] + i);
      const auto second = hn::Load(d4, parts[k + 1] + i);
      return upper ? hn::InterleaveUpper(d4, first, second) : hn::InterleaveLower(first, second);
    };
    float* o = out + 6 * i;
    for (int half = 0; half < 2; ++half) {
      const auto values = zip(0, half == 1);
      const auto first = zip(2, half == 1);
      const auto second = zip(4, half == 1);
      hn::StoreU(hn::ConcatLowerLower(d4, first, values), d4, o);
      hn::StoreU(hn::ConcatUpperLower(d4, values, second), d4, o + 4);
      hn::StoreU(hn::ConcatUpperUpper(d4, second, first), d4, o + 8);
      o += 12;
    }
  }
#endif
}

// The smaller eigenvalue of the unscaled sums, scaled at the end; the vector
// form of scalar::minEigenVal.
template <class DF, class V = hn::Vec<DF>>
HWY_INLINE V MinEigenValOf(DF df, V xx, V xy, V yy, V scale) {
  const auto half = hn::Set(df, 0.5f);
  const auto ha = hn::Mul(half, xx);
  const auto hc = hn::Mul(half, yy);
  const auto d = hn::Sub(ha, hc);
  const auto root = hn::Sqrt(hn::Add(hn::Mul(xy, xy), hn::Mul(d, d)));
  return hn::Mul(scale, hn::Sub(hn::Add(ha, hc), root));
}

void EigenValsVecs(const kernels::CovarianceRows& sums, float scale,
                   float* dst, ptrdiff_t dstStep, Shape shape) {
  const hn::ScalableTag<float> df;
  const auto s = hn::Set(df, scale);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const float* xx = row(sums.xx, sums.stride, y);
    const float* xy = row(sums.xy, sums.stride, y);
    const float* yy = row(sums.yy, sums.stride, y);
    float* out = row(dst, dstStep, y);
    ForEachVector(
        df, static_cast<size_t>(shape.width),
        [&](size_t x) {
          StoreEigenValsVecs(df, hn::Mul(hn::LoadU(df, xx + x), s), hn::Mul(hn::LoadU(df, xy + x), s),
                             hn::Mul(hn::LoadU(df, yy + x), s), out + 6 * x);
        },
        [&](size_t x) {
          scalar::eigenValsVecs(xx[x] * scale, xy[x] * scale, yy[x] * scale,
                                out + 6 * x);
        });
  }
}

void MinEigenVal(const kernels::CovarianceRows& sums, float scale, float* dst,
                 ptrdiff_t dstStep, Shape shape) {
  const hn::ScalableTag<float> df;
  const auto s = hn::Set(df, scale);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const float* xx = row(sums.xx, sums.stride, y);
    const float* xy = row(sums.xy, sums.stride, y);
    const float* yy = row(sums.yy, sums.stride, y);
    float* out = row(dst, dstStep, y);
    ForEachVector(
        df, static_cast<size_t>(shape.width),
        [&](size_t x) {
          hn::StoreU(MinEigenValOf(df, hn::LoadU(df, xx + x), hn::LoadU(df, xy + x),
                                   hn::LoadU(df, yy + x), s),
                     df, out + x);
        },
        [&](size_t x) { out[x] = scalar::minEigenVal(xx[x], xy[x], yy[x], scale); });
  }
}

// One output row of the corner functions at block 3 from three rows of exact
// integer derivatives (8-bit sources, aperture 3). Their products and the
// 3 x 3 sums of those stay integers below 2^24, so single precision holds
// every partial sum exactly and any order of additions gives what the
// running box sums give: the column sums of the three rows go to `columns`
// (three rows of W + 2 floats, the ends repeating the border columns), and
// their sums along the row feed the per-pixel step.
void CornerRow3x3(const kernels::DerivativeRows3& rows, float scale, bool vectors,
                  float* columns, float* out, ptrdiff_t width) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<int16_t, decltype(di)> d16;
  float* cxx = columns + 1;
  float* cxy = cxx + width + 2;
  float* cyy = cxy + width + 2;
  ForEachVector(
      df, static_cast<size_t>(width),
      [&](size_t x) {
        const auto load = [&](const int16_t* p) {
          return hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, p + x)));
        };
        const auto gx0 = load(rows.dx[0]), gx1 = load(rows.dx[1]), gx2 = load(rows.dx[2]);
        const auto gy0 = load(rows.dy[0]), gy1 = load(rows.dy[1]), gy2 = load(rows.dy[2]);
        const auto sum3 = [](hn::Vec<decltype(df)> p0, hn::Vec<decltype(df)> p1,
                             hn::Vec<decltype(df)> p2) { return hn::Add(hn::Add(p0, p1), p2); };
        hn::StoreU(sum3(hn::Mul(gx0, gx0), hn::Mul(gx1, gx1), hn::Mul(gx2, gx2)), df, cxx + x);
        hn::StoreU(sum3(hn::Mul(gx0, gy0), hn::Mul(gx1, gy1), hn::Mul(gx2, gy2)), df, cxy + x);
        hn::StoreU(sum3(hn::Mul(gy0, gy0), hn::Mul(gy1, gy1), hn::Mul(gy2, gy2)), df, cyy + x);
      },
      [&](size_t x) { scalar::cornerColumns3(rows, static_cast<ptrdiff_t>(x), cxx, cxy, cyy); });
  for (float* c : {cxx, cxy, cyy}) {
    c[-1] = c[0];
    c[width] = c[width - 1];
  }
  const auto s = hn::Set(df, scale);
  const auto across = [&](const float* c, size_t x) {
    return hn::Add(hn::Add(hn::LoadU(df, c + x - 1), hn::LoadU(df, c + x)), hn::LoadU(df, c + x + 1));
  };
  if (vectors) {
    ForEachVector(
        df, static_cast<size_t>(width),
        [&](size_t x) {
          StoreEigenValsVecs(df, hn::Mul(across(cxx, x), s), hn::Mul(across(cxy, x), s),
                             hn::Mul(across(cyy, x), s), out + 6 * x);
        },
        [&](size_t x) {
          const ptrdiff_t i = static_cast<ptrdiff_t>(x);
          scalar::eigenValsVecs(scalar::across3(cxx, i) * scale, scalar::across3(cxy, i) * scale,
                                scalar::across3(cyy, i) * scale, out + 6 * x);
        });
  } else {
    ForEachVector(
        df, static_cast<size_t>(width),
        [&](size_t x) {
          hn::StoreU(MinEigenValOf(df, across(cxx, x), across(cxy, x), across(cyy, x), s), df,
                     out + x);
        },
        [&](size_t x) {
          const ptrdiff_t i = static_cast<ptrdiff_t>(x);
          out[x] = scalar::minEigenVal(scalar::across3(cxx, i), scalar::across3(cxy, i),
                                       scalar::across3(cyy, i), scale);
        });
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(CannyClassify);
HWY_EXPORT(CannyEmit);
HWY_EXPORT(DerivativeProducts16);
HWY_EXPORT(DerivativeProducts32f);
HWY_EXPORT(EigenValsVecs);
HWY_EXPORT(MinEigenVal);
HWY_EXPORT(CornerRow3x3);

namespace kernels {

int64_t cannyBufferBytes(RuxiSize roi) {
  return bufferBytes({{12, int64_t{roi.width} + 2, int64_t{roi.height} + 2}});
}

CannyLayout cannyLayout(void* buffer, RuxiSize roi) {
  CannyLayout layout;
  layout.width = roi.width;
  layout.height = roi.height;
  uint8_t* start = static_cast<uint8_t*>(buffer);
  uint8_t* end = start + cannyBufferBytes(roi);
  const ptrdiff_t stride = layout.width + 2;
  // One byte of padding after the map at least: the trace reads map words
  // four bytes wide.
  const ptrdiff_t framed = stride * (layout.height + 2) + 1;
  layout.map = start;
  const uintptr_t afterMap = reinterpret_cast<uintptr_t>(start + framed);
  const ptrdiff_t pad = static_cast<ptrdiff_t>((4 - afterMap % 4) % 4);
  float* rows = reinterpret_cast<float*>(start + framed + pad);
  for (int i = 0; i < 3; ++i) layout.magnitudes[i] = rows + i * stride;
  uint32_t* queue = reinterpret_cast<uint32_t*>(rows + 3 * stride);
  layout.queue = queue;
  // (W + 2)(H + 2) + 4 + 12 (W + 2) + 4 W H <= 12 (W + 2)(H + 2) for all
  // W, H >= 1.
  layout.queueCapacity = (end - reinterpret_cast<uint8_t*>(queue)) / 4;
  assert(layout.queueCapacity >= layout.width * layout.height);
  return layout;
}

ptrdiff_t cannyClassify(const int16_t* dx, int dxStep, const int16_t* dy,
                        int dyStep, float low, float high,
                        const CannyLayout& layout) {
  const ptrdiff_t stride = layout.width + 2;
  std::memset(layout.map, 0, static_cast<size_t>(stride));
  std::memset(layout.map + (layout.height + 1) * stride, 0,
              static_cast<size_t>(stride));
  return HWY_DYNAMIC_DISPATCH(CannyClassify)(dx, dxStep, dy, dyStep, low, high,
                                             layout);
}

void cannyTrace(const CannyLayout& layout, ptrdiff_t queued, uint8_t* dst,
                int dstStep) {
  const ptrdiff_t stride = layout.width + 2;
  uint8_t* map = layout.map;
  uint32_t* queue = layout.queue;
  // Hysteresis, continued from the queued pixels: every weak pixel that
  // touches an edge becomes one and is queued. Taken first in, first out,
  // consecutive entries seldom depend on each other, so their memory
  // accesses overlap.
  //
  // The neighbours of a row are tested together: in a map word, whose bytes
  // hold 0, kCannyWeak = 1 or kCannyEdge = 255, a weak byte is one with bit
  // 0 set and bit 7 clear. Bit 8 c + r of `weak` stands for the neighbour in
  // column c, row r of the 3 x 3 block around the pixel. The frame is 0, and
  // the fourth byte of the bottom right word lies in the buffer's padding.
  static_assert(scalar::kCannyWeak == 1 && scalar::kCannyEdge == 255,
                "the weak test below relies on these values");
  ptrdiff_t offsets[19] = {};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) offsets[8 * c + r] = (r - 1) * stride + c - 1;
  }
  const auto weakBytes = [map](ptrdiff_t first) {
    uint32_t word;
    std::memcpy(&word, map + first, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap32(word);
#endif
    return word & ~(word >> 7) & 0x010101u;
  };
  ptrdiff_t tail = queued;
  for (ptrdiff_t head = 0; head < tail; ++head) {
    const ptrdiff_t at = queue[head];
    uint32_t weak = weakBytes(at - stride - 1) | weakBytes(at - 1) << 1 |
                    weakBytes(at + stride - 1) << 2;
    while (weak != 0) {
      const ptrdiff_t next = at + offsets[hwy::Num0BitsBelowLS1Bit_Nonzero32(weak)];
      weak &= weak - 1;
      map[next] = scalar::kCannyEdge;
      assert(tail < layout.queueCapacity);
      queue[tail++] = static_cast<uint32_t>(next);
    }
  }
  HWY_DYNAMIC_DISPATCH(CannyEmit)(map, stride, dst, dstStep, layout.width,
                                  layout.height);
}

void derivativeProducts16(void* dxRow, void* dyRow, float* xyRow,
                          ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(DerivativeProducts16)(dxRow, dyRow, xyRow, width);
}

void derivativeProducts32f(float* dxRow, float* dyRow, float* xyRow,
                           ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(DerivativeProducts32f)(dxRow, dyRow, xyRow, width);
}

void eigenValsVecs(const CovarianceRows& sums, float scale, float* dst,
                   ptrdiff_t dstStep, Shape shape) {
  HWY_DYNAMIC_DISPATCH(EigenValsVecs)(sums, scale, dst, dstStep, shape);
}

void minEigenVal(const CovarianceRows& sums, float scale, float* dst,
                 ptrdiff_t dstStep, Shape shape) {
  HWY_DYNAMIC_DISPATCH(MinEigenVal)(sums, scale, dst, dstStep, shape);
}

void cornerRow3x3(const DerivativeRows3& rows, float scale, bool vectors,
                  float* columns, float* out, ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(CornerRow3x3)(rows, scale, vectors, columns, out, width);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
