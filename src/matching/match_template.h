// SPDX-License-Identifier: BSD-3-Clause
// Pieces of template matching shared by the wrappers and the tests: the six
// measures, the work-buffer plan and the reciprocal square root.
#ifndef DERIVI6_MATCHING_MATCH_TEMPLATE_H_
#define DERIVI6_MATCHING_MATCH_TEMPLATE_H_

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "derivi6.h"

namespace derivi6 {
namespace matching {

enum class Measure {
  SqDiff,
  SqDiffNormed,
  Corr,
  CorrNormed,
  Coeff,
  CoeffNormed
};

// Which window and template terms a measure needs besides K: the sums S1, T1
// (Coeff measures) and the sums of squares S2, T2 (normalised measures).
struct MeasureTerms {
  bool sums;
  bool squares;
};

constexpr MeasureTerms termsOf(Measure m) {
  return {m == Measure::Coeff || m == Measure::CoeffNormed,
          m == Measure::SqDiffNormed || m == Measure::CorrNormed ||
              m == Measure::CoeffNormed};
}

// K is the sum of squared differences for the SqDiff measures and the dot
// product of window and template for the others.
constexpr bool usesSquaredDifference(Measure m) {
  return m == Measure::SqDiff || m == Measure::SqDiffNormed;
}

// Added under every square root, so an all-zero window or template still
// gives a finite result (2^-23, the single-precision epsilon).
constexpr double kEpsilon = 1.1920928955078125e-07;

// 1 / sqrt(v). Within the normal float range: a start value from the
// single-precision bit pattern of v, then four Newton steps in double with
// the unrounded v. Outside it (window or template energies of 32f data
// beyond about 3.4e38, and NaN or infinity from such data) the bit-pattern
// start is meaningless and the Newton steps would diverge, so the square
// root is taken directly.
inline double reciprocalSqrt(double v) {
  if (!(v >= double{FLT_MIN} && v <= double{FLT_MAX}))
    return 1.0 / std::sqrt(v);
  const float f = static_cast<float>(v);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  const uint32_t startBits = (0xBE6F0000u - bits) >> 1;
  float start;
  std::memcpy(&start, &startBits, sizeof start);
  double y = start;
  for (int step = 0; step < 4; ++step) y = y * (1.5 - 0.5 * v * y * y);
  return y;
}

// What one call knows about its template once: 1/N, T1 and the template's
// normalising factor F.
struct TemplateTerms {
  double invN;
  double t1;
  double factor;
};

inline TemplateTerms templateTerms(Measure m, double n, double t1, double t2) {
  TemplateTerms t{1.0 / (n + 2.220446049250313e-16), t1, 0.0};
  if (m == Measure::CoeffNormed) {
    t.factor = reciprocalSqrt(std::fabs(t2 - t1 * t1 * t.invN) + kEpsilon);
  } else if (termsOf(m).squares) {
    t.factor = reciprocalSqrt(std::fabs(t2) + kEpsilon);
  }
  return t;
}

// The measure of one placement from K, the window sum S1 and the window sum
// of squares S2 (each only where the measure needs it).
template <Measure M>
inline float score(double k, double s1, double s2, const TemplateTerms& t) {
  double r;
  if constexpr (M == Measure::SqDiff || M == Measure::Corr) {
    r = k;
  } else if constexpr (M == Measure::SqDiffNormed || M == Measure::CorrNormed) {
    r = k * reciprocalSqrt(std::fabs(s2) + kEpsilon) * t.factor;
  } else if constexpr (M == Measure::Coeff) {
    r = k - s1 * t.t1 * t.invN;
  } else {
    r = (k - s1 * t.t1 * t.invN) *
        reciprocalSqrt(std::fabs(s2 - s1 * s1 * t.invN) + kEpsilon) * t.factor;
  }
  return static_cast<float>(r);
}

// For 8-bit data a window's sum S1 and sum of squares S2 (and a row's) can
// travel as one 64-bit integer, S2 * 2^32 + S1, while N is at most
// kMaxPackedElements: then |S1| <= 255 N and S2 <= 65025 N lie below 2^31.
// Adding packed values adds both halves exactly: in two's complement the
// borrow or carry of the low half lands in the high half and is taken back
// when the halves are separated.
constexpr int64_t kMaxPackedElements = 33025;
constexpr int64_t kPackedHigh = int64_t{1} << 32;

inline int64_t packSums(int64_t s1, int64_t s2) { return s2 * kPackedHigh + s1; }
inline int64_t packedS1(int64_t packed) {
  return static_cast<int32_t>(static_cast<uint32_t>(packed));
}
inline int64_t packedS2(int64_t packed) {
  return (packed - packedS1(packed)) / kPackedHigh;
}

// Byte sizes of the work-buffer areas, in their order in the buffer. Each
// area is a multiple of 32 bytes, so every area after the first 32-byte
// aligned address of the buffer is aligned too.
struct BufferPlan {
  size_t templateCopy;  // the template, w elements per row
  size_t strip;         // H rows of w source elements, plus W elements to slide
  size_t columnK;       // K of every placement of one result column
  size_t rowSums;       // per strip row: sum (absent unless S1 or S2 is needed)
  size_t rowSquares;    // per strip row: sum of squares (likewise)
  size_t windowSums;    // per placement of a column: S1 block, then S2 block
  size_t total;         // all areas plus 32 bytes of alignment slack
};

// Plans the buffer of one call. False when its size would not fit a signed
// 32-bit byte count: no buffer can then be asked for. Sizes must already be
// checked (template at least 1 x 1 and no larger than the source).
bool planBuffer(RuxiSize src, RuxiSize tpl, size_t elemSize, Measure m,
                BufferPlan* plan);

}  // namespace matching
}  // namespace derivi6

#endif  // DERIVI6_MATCHING_MATCH_TEMPLATE_H_
