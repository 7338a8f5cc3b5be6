// SPDX-License-Identifier: BSD-3-Clause
// Feature-detection kernels.
//
// Canny: one vector pass per row forms the L1 gradient magnitudes of the
// next row and suppresses the current one (each pixel's verdict depends only
// on unsuppressed magnitudes, so lanes are independent) into two framed bit
// planes, weak and edge, on 16-bit integers when the low threshold is at
// least 1 and on floats otherwise; the row before it then takes the weak
// pixels next to edges, in 64-bit words of the planes, several words to a
// vector, the carry between words passed on one word after the other. The
// hysteresis continues from those through a queue, testing the three
// neighbours of a plane row at once, and a last vector pass expands the
// edge bits to 0/255.
// The planes take a quarter of the memory of a byte map, so the passes over
// them stay in the cache.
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

// Bit planes (see kernels::CannyLayout): words are kept as little-endian
// bytes, so bit x of a row is bit x % 8 of its byte x / 8 on every machine,
// the order of StoreMaskBits and LoadMaskBits.
HWY_INLINE uint64_t CannyWord(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

HWY_INLINE void CannySetWord(uint8_t* p, uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  std::memcpy(p, &word, sizeof word);
}

HWY_INLINE bool CannyBit(const uint8_t* row, size_t x) {
  return ((row[x / 8] >> (x % 8)) & 1) != 0;
}

HWY_INLINE void CannySetBit(uint8_t* row, size_t x) {
  row[x / 8] = static_cast<uint8_t>(row[x / 8] | 1u << (x % 8));
}

// One pixel's suppression verdict (0, kCannyWeak or kCannyEdge) into the
// planes, replacing what they held.
HWY_INLINE void CannyPutVerdict(uint8_t* weakRow, uint8_t* edgeRow, size_t x, uint8_t verdict) {
  const uint8_t bit = static_cast<uint8_t>(1u << (x % 8));
  weakRow[x / 8] = static_cast<uint8_t>(verdict == scalar::kCannyWeak ? weakRow[x / 8] | bit
                                                                       : weakRow[x / 8] & ~bit);
  edgeRow[x / 8] = static_cast<uint8_t>(verdict == scalar::kCannyEdge ? edgeRow[x / 8] | bit
                                                                       : edgeRow[x / 8] & ~bit);
}

// The verdicts of the vector of pixels from x on into the plane rows. With
// a multiple of 8 lanes the vector starts on a byte and covers whole bytes;
// otherwise (a single lane, or four floats) its bits are added one by one.
template <class D, class M>
HWY_INLINE void CannyStoreVerdicts(D d, M weak, M edge, uint8_t* weakRow, uint8_t* edgeRow,
                                   size_t x) {
  const size_t lanes = hn::Lanes(d);
  // StoreMaskBits may write up to 8 bytes whatever the lane count.
  uint8_t weakBits[HWY_MAX_BYTES / 8 + 8];
  uint8_t edgeBits[HWY_MAX_BYTES / 8 + 8];
  hn::StoreMaskBits(d, weak, weakBits);
  hn::StoreMaskBits(d, edge, edgeBits);
  if (lanes % 8 == 0) {
    std::memcpy(weakRow + x / 8, weakBits, lanes / 8);
    std::memcpy(edgeRow + x / 8, edgeBits, lanes / 8);
    return;
  }
  for (size_t i = 0; i < lanes; ++i) {
    if (CannyBit(weakBits, i)) CannySetBit(weakRow, x + i);
    if (CannyBit(edgeBits, i)) CannySetBit(edgeRow, x + i);
  }
}

// Before a row's suppression: zero words over the bits that its vectors do
// not store whole, from the tail on, or over all of them when the vectors
// add their bits one by one; the vectors then store 0 bits for pixels
// without a candidate.
template <class D>
HWY_INLINE void CannyClearRows(D d, uint8_t* weakRow, uint8_t* edgeRow, ptrdiff_t width,
                               ptrdiff_t rowBytes) {
  const size_t lanes = hn::Lanes(d);
  const size_t vectorBits = lanes % 8 == 0 ? static_cast<size_t>(width) / lanes * lanes : 0;
  for (ptrdiff_t k = static_cast<ptrdiff_t>(vectorBits / 64 * 8); k < rowBytes; k += 8) {
    CannySetWord(weakRow + k, 0);
    CannySetWord(edgeRow + k, 0);
  }
}

template <class D>
HWY_INLINE void CannyStoreNoVerdicts(D d, uint8_t* weakRow, uint8_t* edgeRow, size_t x) {
  const size_t lanes = hn::Lanes(d);
  if (lanes % 8 != 0) return;
  std::memset(weakRow + x / 8, 0, lanes / 8);
  std::memset(edgeRow + x / 8, 0, lanes / 8);
}

// Suppression of one row into its plane rows: the
// direction of each pixel from its derivatives and the larger of its two
// neighbours along it from the magnitude rows. Every pixel's result depends
// only on the unsuppressed magnitudes, so the lanes are independent.
void CannySuppressRow(const int16_t* dxRow, const int16_t* dyRow,
                      const float* above, const float* at, const float* below,
                      float high, uint8_t* weakRow, uint8_t* edgeRow, ptrdiff_t width,
                      ptrdiff_t rowBytes) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<int16_t, decltype(di)> d16;
  CannyClearRows(df, weakRow, edgeRow, width, rowBytes);
  const auto highV = hn::Set(df, high);
  const auto tan22 = hn::Set(df, scalar::kTan22);
  ForEachVector(
      df, static_cast<size_t>(width),
      [&](size_t x) __attribute__((always_inline)) {
        const auto m = hn::LoadU(df, at + x);
        // Stretches without a candidate are common (flat areas, and every
        // pixel at or below the low threshold): their bits stay 0 whatever
        // the directions.
        if (hn::AllTrue(df, hn::Eq(m, hn::Zero(df)))) {
          CannyStoreNoVerdicts(df, weakRow, edgeRow, x);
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
        CannyStoreVerdicts(df, hn::AndNot(strong, kept), strong, weakRow, edgeRow, x);
      },
      [&](size_t x) {
        float m;
        uint8_t direction;
        scalar::cannyGradient(dxRow[x], dyRow[x], 0.0f, &m, &direction);
        CannyPutVerdict(weakRow, edgeRow, x,
                        scalar::cannySuppress(above, at, below, static_cast<ptrdiff_t>(x),
                                              direction, high));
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
                                   const uint16_t* below, uint16_t high, uint8_t* weakRow,
                                   uint8_t* edgeRow, size_t x, size_t lanes) {
  for (size_t p = x; p < x + lanes; ++p) {
    if (at[p] != 0 && (dxRow[p] > kCannyExactDx || dxRow[p] < -kCannyExactDx)) {
      CannyPutVerdict(weakRow, edgeRow, p,
                      scalar::cannySuppress16(above, at, below, static_cast<ptrdiff_t>(p),
                                              dxRow[p], dyRow[p], high));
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
                        uint8_t* weakRow, uint8_t* edgeRow, ptrdiff_t width,
                        ptrdiff_t rowBytes) {
  const hn::ScalableTag<uint16_t> du;
  const hn::RebindToSigned<decltype(du)> di;
  CannyClearRows(du, weakRow, edgeRow, width, rowBytes);
  const size_t lanes = hn::Lanes(du);
  const auto zero = hn::Zero(du);
  const auto one = hn::Set(du, 1);
  const auto highV = hn::Set(du, high);
  const auto tanHigh = hn::Set(du, 27145);
  const auto tanLow = hn::Set(du, 768);  // 3a / 256 as the high half of a * 768
  const auto exactLimit = hn::Set(du, kCannyExactDx);
  ForEachVector(
      du, static_cast<size_t>(width),
      [&](size_t x) __attribute__((always_inline)) {
        const auto s = hn::LoadU(du, at + x);
        // Stretches without a candidate are common (flat areas): their bits
        // stay 0 whatever the directions.
        if (hn::AllTrue(du, hn::Eq(s, zero))) {
          CannyStoreNoVerdicts(du, weakRow, edgeRow, x);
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
        CannyStoreVerdicts(du, hn::AndNot(strong, kept), strong, weakRow, edgeRow, x);
        if (HWY_UNLIKELY(!hn::AllFalse(du, hn::And(hn::Gt(a, exactLimit), hn::Ne(s, zero))))) {
          CannyRedoLanes16(dxRow, dyRow, above, at, below, high, weakRow, edgeRow, x, lanes);
        }
      },
      [&](size_t x) {
        CannyPutVerdict(weakRow, edgeRow, x,
                        scalar::cannySuppress16(above, at, below, static_cast<ptrdiff_t>(x),
                                                dxRow[x], dyRow[x], high));
      });
}

// The first step of hysteresis on row y, once the rows around it are
// classified: weak pixels next to an edge become edges, a 64-bit word of
// the planes at a time. The row above has had this step already and the
// words go left to right, so chains of weak pixels running down or to the
// right are followed here; the pixels queued lead the queue to the rest.
// Words k - 1 and k + 1 of any row exist (the planes start and end with a
// zero word), and the bits they add to word k (bit 0 from bit 63 of word
// k - 1, bit 63 from bit 0 of word k + 1) only matter between pixels of the
// same row: bit 63 of a row's last word is never a pixel, weak or edge.
//
// The step has two parts. The first depends only on the words around word
// k: its seeds (weak pixels next to an edge in the rows above and below or
// in the same row) and the whole runs of weak pixels that hold one, found
// towards higher bits by a carry through each run and towards lower ones
// by shifts doubling in length. It runs on a vector of words at a time.
// The second goes left to right one word at a time: a run from bit 0
// continues one that the word before made edges up to its bit 63, the words
// are stored, and the converted pixels with a weak neighbour above, or to
// the left of the word, are queued (the neighbours to the right and below
// are reached by the next word and the next row).
// Word k - 1 of row y may already have had its second part when word k has
// its first (the previous vector of words): its bit 63 may then be an edge
// made by this step. As a seed of bit 0 of word k, such a bit converts the
// same run of weak pixels that the carry of the second part converts
// otherwise, so the words and the queue come out the same.

// The first part for one word, and what the second part needs of it.
struct FrontierWord {
  uint64_t runs;   // weak pixels
  uint64_t edges;  // edges before the step
  uint64_t made;   // the runs holding a seed in this word
  uint64_t above;  // pixels with a weak pixel above them (three neighbours)
};

// Bit i of the result: bit i - 1, i or i + 1 of the row set.
HWY_INLINE uint64_t CannySpread(const uint8_t* word) {
  const uint64_t w = CannyWord(word);
  return w | (w << 1) | (w >> 1) | (CannyWord(word - 8) >> 63) | (CannyWord(word + 8) << 63);
}

HWY_INLINE FrontierWord CannyFrontierWord(const uint8_t* weakAt, const uint8_t* edgeAt,
                                          ptrdiff_t rowBytes) {
  FrontierWord f;
  f.runs = CannyWord(weakAt);
  f.edges = CannyWord(edgeAt);
  const uint64_t nearSameRow =
      (f.edges << 1) | (f.edges >> 1) | (CannyWord(edgeAt - 8) >> 63) | (CannyWord(edgeAt + 8) << 63);
  const uint64_t seeds =
      f.runs & (CannySpread(edgeAt - rowBytes) | CannySpread(edgeAt + rowBytes) | nearSameRow);
  uint64_t lower = seeds;
  uint64_t through = f.runs;
  for (int shift = 1; shift < 64; shift *= 2) {
    lower |= through & (lower >> shift);
    through &= through >> shift;
  }
  const uint64_t higher = (((f.runs + seeds) ^ f.runs) | seeds) & f.runs;
  f.made = higher | lower;
  f.above = CannySpread(weakAt - rowBytes);
  return f;
}

// The first part for the Lanes(d) words from weakAt and edgeAt, the same
// operations as CannyFrontierWord on lanes of 64 bits, each field of
// FrontierWord into its own array. Returns false, storing nothing, when
// none of the words holds a weak pixel.
template <class D>
HWY_INLINE bool CannyFrontierWords(D d, const uint8_t* weakAt, const uint8_t* edgeAt,
                                   ptrdiff_t rowBytes, uint64_t* runsOut, uint64_t* edgesOut,
                                   uint64_t* madeOut, uint64_t* aboveOut) {
  // Bytes as little-endian words, as CannyWord reads them (every target
  // here is little-endian; the scalar target has no byte vector of a word).
#if HWY_TARGET == HWY_SCALAR
  const auto load = [&](const uint8_t* p) { return hn::Set(d, CannyWord(p)); };
#else
  const hn::Repartition<uint8_t, D> d8;
  const auto load = [&](const uint8_t* p) { return hn::BitCast(d, hn::LoadU(d8, p)); };
#endif
  const auto runs = load(weakAt);
  if (hn::AllTrue(d, hn::Eq(runs, hn::Zero(d)))) return false;
  const auto spread = [&](const uint8_t* p) {
    const auto w = load(p);
    return hn::Or(hn::Or(w, hn::ShiftLeft<1>(w)),
                  hn::Or(hn::ShiftRight<1>(w), hn::Or(hn::ShiftRight<63>(load(p - 8)),
                                                      hn::ShiftLeft<63>(load(p + 8)))));
  };
  const auto edges = load(edgeAt);
  const auto nearSameRow =
      hn::Or(hn::Or(hn::ShiftLeft<1>(edges), hn::ShiftRight<1>(edges)),
             hn::Or(hn::ShiftRight<63>(load(edgeAt - 8)), hn::ShiftLeft<63>(load(edgeAt + 8))));
  const auto seeds = hn::And(
      runs, hn::Or(hn::Or(spread(edgeAt - rowBytes), spread(edgeAt + rowBytes)), nearSameRow));
  auto lower = seeds;
  auto through = runs;
  for (int shift = 1; shift < 64; shift *= 2) {
    lower = hn::Or(lower, hn::And(through, hn::ShiftRightSame(lower, shift)));
    through = hn::And(through, hn::ShiftRightSame(through, shift));
  }
  const auto higher =
      hn::And(hn::Or(hn::Xor(hn::Add(runs, seeds), runs), seeds), runs);
  hn::StoreU(runs, d, runsOut);
  hn::StoreU(edges, d, edgesOut);
  hn::StoreU(hn::Or(higher, lower), d, madeOut);
  hn::StoreU(spread(weakAt - rowBytes), d, aboveOut);
  return true;
}

void CannyFrontierRow(const kernels::CannyLayout& layout, ptrdiff_t y, uint32_t* queue,
                      ptrdiff_t* tail) {
  const ptrdiff_t rowBytes = layout.rowBytes;
  uint8_t* weakAt = layout.weakRow(y);
  uint8_t* edgeAt = layout.edgeRow(y);
  // Below 2^32, see kernels::cannyLayout.
  const size_t firstBit = 8 * static_cast<size_t>(weakAt - layout.planes);
  ptrdiff_t queued = *tail;
  // Of word k - 1 after its step: what it still holds of weak pixels, and
  // whether its bit 63 was made an edge.
  uint64_t weakBefore = 0;
  uint64_t madeBefore = 0;
  // The second part for word k (byte offset).
  const auto finish = [&](ptrdiff_t k, const FrontierWord& f) {
    const uint64_t rest = f.runs & ~f.made;
    const uint64_t carried = ((rest + (madeBefore & rest & 1)) ^ rest) & rest;
    const uint64_t converted = f.made | carried;
    CannySetWord(weakAt + k, f.runs & ~converted);
    CannySetWord(edgeAt + k, f.edges | converted);
    for (uint64_t word = converted & (f.above | (weakBefore >> 63)); word != 0;
         word &= word - 1) {
      queue[queued++] = static_cast<uint32_t>(firstBit + 8 * static_cast<size_t>(k) +
                                              hwy::Num0BitsBelowLS1Bit_Nonzero64(word));
    }
    weakBefore = f.runs & ~converted;
    madeBefore = converted >> 63;
  };
  const hn::ScalableTag<uint64_t> d;
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(d));
  const ptrdiff_t words = rowBytes / 8;
  if (words < lanes) {
    for (ptrdiff_t k = 0; k < rowBytes; k += 8) {
      finish(k, CannyFrontierWord(weakAt + k, edgeAt + k, rowBytes));
    }
  } else {
    HWY_ALIGN uint64_t runs[HWY_MAX_BYTES / 8];
    HWY_ALIGN uint64_t edges[HWY_MAX_BYTES / 8];
    HWY_ALIGN uint64_t made[HWY_MAX_BYTES / 8];
    HWY_ALIGN uint64_t above[HWY_MAX_BYTES / 8];
    // Whole vectors of words, then one ending at the last word whose lanes
    // from `done` on are new. Its first part reads the words before them as
    // the previous vector left them, which only matters for the lanes not
    // used.
    for (ptrdiff_t first = 0; first < words; first += lanes) {
      const ptrdiff_t start = first + lanes <= words ? first : words - lanes;
      const ptrdiff_t done = first - start;
      if (!CannyFrontierWords(d, weakAt + 8 * start, edgeAt + 8 * start, rowBytes, runs,
                              edges, made, above)) {
        weakBefore = 0;
        madeBefore = 0;
        continue;
      }
      for (ptrdiff_t i = done; i < lanes; ++i) {
        finish(8 * (start + i), FrontierWord{runs[i], edges[i], made[i], above[i]});
      }
    }
  }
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
    uint8_t* weakRow = layout.weakRow(y);
    uint8_t* edgeRow = layout.edgeRow(y);
    suppress(row(dx, dxStep, y), row(dy, dyStep, y), rows[0] + 1, rows[1] + 1, rows[2] + 1,
             weakRow, edgeRow);
    if (y > 0) CannyFrontierRow(layout, y - 1, layout.queue, &queued);
    T* oldest = rows[0];
    rows[0] = rows[1];
    rows[1] = rows[2];
    rows[2] = oldest;
  }
  CannyFrontierRow(layout, height - 1, layout.queue, &queued);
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
            const uint16_t* at, const uint16_t* below, uint8_t* weakRow, uint8_t* edgeRow) {
          CannySuppressRow16(dxRow, dyRow, above, at, below, limits.high, weakRow, edgeRow,
                             width, layout.rowBytes);
        });
  }
  return CannyRows<float>(
      dx, dxStep, dy, dyStep, layout,
      [&](const int16_t* dxRow, const int16_t* dyRow, float* out) {
        CannyMagnitudes(dxRow, dyRow, low, out, width);
      },
      [&](const int16_t* dxRow, const int16_t* dyRow, const float* above, const float* at,
          const float* below, uint8_t* weakRow, uint8_t* edgeRow) {
        CannySuppressRow(dxRow, dyRow, above, at, below, high, weakRow, edgeRow, width,
                         layout.rowBytes);
      });
}

// The final map: 255 on edges, 0 on every other pixel. With a multiple of
// 8 lanes each vector starts on a byte of the edge plane.
void CannyEmit(const kernels::CannyLayout& layout, uint8_t* dst, ptrdiff_t dstStep) {
  const hn::ScalableTag<uint8_t> d8;
  const size_t lanes = hn::Lanes(d8);
  for (ptrdiff_t y = 0; y < layout.height; ++y) {
    const uint8_t* in = layout.edgeRow(y);
    uint8_t* out = row(dst, dstStep, y);
    const auto pixel = [&](size_t x) { out[x] = CannyBit(in, x) ? 255 : 0; };
    ForEachVector(
        d8, static_cast<size_t>(layout.width),
        [&](size_t x) __attribute__((always_inline)) {
          if (lanes % 8 != 0) {
            for (size_t i = x; i < x + lanes; ++i) pixel(i);
            return;
          }
          hn::StoreU(hn::VecFromMask(d8, hn::LoadMaskBits(d8, in + x / 8)), d8, out + x);
        },
        pixel);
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
  // R = ceil((W + 1) / 64) words per plane row: at least one bit after the
  // last pixel.
  const ptrdiff_t rowWords = layout.width / 64 + 1;
  layout.rowBytes = 8 * rowWords;
  const uintptr_t address = reinterpret_cast<uintptr_t>(start);
  layout.planes = start + (8 - address % 8) % 8;
  layout.edgeOffset = (layout.height + 1) * layout.rowBytes;
  const ptrdiff_t planeBytes = 8 + (2 * layout.height + 3) * layout.rowBytes + 8;
  float* rows = reinterpret_cast<float*>(layout.planes + planeBytes);
  const ptrdiff_t stride = layout.width + 2;
  for (int i = 0; i < 3; ++i) layout.magnitudes[i] = rows + i * stride;
  uint32_t* queue = reinterpret_cast<uint32_t*>(rows + 3 * stride);
  layout.queue = queue;
  // With 64 R <= W + 64 the planes take 8 (2H + 3) R + 16 <= (2H + 3)(W +
  // 64) / 8 + 16 bytes. After at most 7 bytes of alignment, the planes,
  // 12 (W + 2) bytes of magnitudes and 4 W H of queue, what is left of the
  // 12 (W + 2)(H + 2) bytes is at least 7.75 W H + 8 H + 11.625 W - 23,
  // 4.375 or more for all W, H >= 1: the queue holds W H + 1 entries.
  //
  // The queued bit indices fit 32 bits: a weak pixel's is below 64 + (H +
  // 1) 64 R <= 64 + (H + 1)(W + 64), and W + 64 <= 22 (W + 2) with 12 (W +
  // 2)(H + 2) < 2^31 makes that below 64 + 22 x 2^31 / 12 < 2^32.
  layout.queueCapacity = (end - reinterpret_cast<uint8_t*>(queue)) / 4;
  assert(layout.queueCapacity > layout.width * layout.height);
  return layout;
}

ptrdiff_t cannyClassify(const int16_t* dx, int dxStep, const int16_t* dy,
                        int dyStep, float low, float high,
                        const CannyLayout& layout) {
  // The zero words and rows around the plane rows; the suppression clears
  // each row before it fills it. The word before the edge plane's row -1
  // (the zero row between the planes) is the last word of the last weak
  // row, whose bit 63 the hysteresis of row 0 reads as the left neighbour
  // of its row above from the first row on: it is cleared here with the
  // zero row, long before that row's suppression.
  const size_t frame = static_cast<size_t>(layout.rowBytes);
  std::memset(layout.planes, 0, 8 + frame);
  std::memset(layout.weakRow(layout.height) - 8, 0, 8 + frame);
  std::memset(layout.edgeRow(layout.height), 0, frame + 8);
  return HWY_DYNAMIC_DISPATCH(CannyClassify)(dx, dxStep, dy, dyStep, low, high,
                                             layout);
}

void cannyTrace(const CannyLayout& layout, ptrdiff_t queued, uint8_t* dst,
                int dstStep) {
  uint8_t* planes = layout.planes;
  const ptrdiff_t edgeOffset = layout.edgeOffset;
  uint32_t* queue = layout.queue;
  // Hysteresis, continued from the queued pixels: every weak pixel that
  // touches an edge becomes one and is queued. Taken first in, first out,
  // consecutive entries seldom depend on each other, so their memory
  // accesses overlap.
  //
  // The three weak bits of a row of the 3 x 3 block around a pixel come
  // from one 16-bit read; bit c of `weak` stands for the neighbour in
  // column c of that row of the block. The centre is an edge already, and the
  // bits around every pixel lie inside the planes (see CannyLayout). Bit
  // indices are unsigned: they may exceed the range of a 32-bit ptrdiff_t.
  const size_t rowBits = 8 * static_cast<size_t>(layout.rowBytes);
  const auto weakBits = [planes](size_t first) {
    uint16_t pair;
    std::memcpy(&pair, planes + first / 8, sizeof pair);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    pair = __builtin_bswap16(pair);
#endif
    return static_cast<uint32_t>(pair >> (first % 8)) & 7u;
  };
  // A pixel is queued once, when it turns from weak to edge, so the tail
  // never passes W H, and the queue has room for W H + 1 entries (see
  // cannyLayout). The neighbours of an entry are therefore marked a block
  // row at a time and queued without a branch per pixel: the three
  // positions of a row are written at the tail, which moves past the weak
  // ones only.
  ptrdiff_t tail = queued;
  for (ptrdiff_t head = 0; head < tail; ++head) {
    const size_t at = queue[head];
    for (size_t first : {at - rowBits - 1, at - 1, at + rowBits - 1}) {
      const uint32_t weak = weakBits(first);
      if (weak == 0) continue;
      uint8_t* byte = planes + first / 8;
      uint16_t pair;
      uint16_t edges;
      std::memcpy(&pair, byte, sizeof pair);
      std::memcpy(&edges, byte + edgeOffset, sizeof edges);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      const uint16_t mask = __builtin_bswap16(static_cast<uint16_t>(weak << (first % 8)));
#else
      const uint16_t mask = static_cast<uint16_t>(weak << (first % 8));
#endif
      pair = static_cast<uint16_t>(pair & ~mask);
      edges = static_cast<uint16_t>(edges | mask);
      std::memcpy(byte, &pair, sizeof pair);
      std::memcpy(byte + edgeOffset, &edges, sizeof edges);
      assert(tail + (weak & 1) + ((weak >> 1) & 1) < layout.queueCapacity);
      queue[tail] = static_cast<uint32_t>(first);
      tail += weak & 1;
      queue[tail] = static_cast<uint32_t>(first + 1);
      tail += (weak >> 1) & 1;
      queue[tail] = static_cast<uint32_t>(first + 2);
      tail += weak >> 2;
    }
  }
  HWY_DYNAMIC_DISPATCH(CannyEmit)(layout, dst, dstStep);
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
