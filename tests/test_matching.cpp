// SPDX-License-Identifier: BSD-3-Clause
// Template matching and its block kernels: every SIMD target against the
// plain kernels and a per-placement reference, the buffer plan and its size
// queries, the normalised measures at their extremes, and the check order.
#include "simd/targets_vnni.h"  // IWYU pragma: keep

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "derivi6.h"
#include "matching/matching_scalar.h"
#include "matching/match_template.h"
#include "support/guarded_buffer.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6::matching::Measure;
using derivi6_test::GuardedBuffer;
using derivi6_test::GuardedImage;

namespace {

namespace scalar = derivi6::scalar;
namespace matching = derivi6::matching;

// ---------------------------------------------------------------- kernels

// Lengths around every vector width (8 to 64 lanes of 8 or 16 bits), the
// 16 float partial sums and the chunk at which 32-bit lane sums are flushed.
const int kLengths[] = {0,  1,  7,   8,   15,  16,   17,    31,    32,    33,   63,
                        64, 65, 127, 128, 129, 1000, 16383, 16384, 16385, 40000};

template <typename T>
std::vector<T> randomVector(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<T> v(n);
  for (T& x : v) {
    if constexpr (std::is_floating_point<T>::value) {
      x = static_cast<T>(std::uniform_real_distribution<double>(-1000, 1000)(rng));
    } else {
      x = static_cast<T>(rng());
    }
  }
  return v;
}

class BlockKernelTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(BlockKernelTest);

// Each vector is its own allocation of exactly len elements, offset by one
// element in a second pass, so a read past either end or a missed tail shows.
TEST_P(BlockKernelTest, MatchPlainLoopsAtEveryLength) {
  for (int len : kLengths) {
    for (int offset : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "len " << len << " offset " << offset);
      const auto u1 = randomVector<uint8_t>(len + offset, len + 1);
      const auto u2 = randomVector<uint8_t>(len + offset, len + 2);
      const auto s1 = randomVector<int8_t>(len + offset, len + 3);
      const auto s2 = randomVector<int8_t>(len + offset, len + 4);
      const auto f1 = randomVector<float>(len + offset, len + 5);
      const auto f2 = randomVector<float>(len + offset, len + 6);
      const Rux8u *ua = u1.data() + offset, *ub = u2.data() + offset;
      const Rux8s *sa = s1.data() + offset, *sb = s2.data() + offset;
      const Rux32f *fa = f1.data() + offset, *fb = f2.data() + offset;

      EXPECT_EQ(static_cast<uint32_t>(scalar::sumPixels(ua, len)), m6_rxcvSumPixels_8u_C1(ua, len));
      EXPECT_EQ(scalar::sumPixels(sa, len), m6_rxcvSumPixels_8s_C1(sa, len));
      EXPECT_EQ(static_cast<uint64_t>(scalar::cmpBlocksL2(ua, ub, len)),
                m6_rxcvCmpBlocksL2_8u_C1(ua, ub, len));
      EXPECT_EQ(static_cast<uint64_t>(scalar::cmpBlocksL2(sa, sb, len)),
                m6_rxcvCmpBlocksL2_8s_C1(sa, sb, len));
      EXPECT_EQ(static_cast<uint64_t>(scalar::crossCorr(ua, ub, len)),
                m6_rxcvCrossCorr_8u_C1(ua, ub, len));
      EXPECT_EQ(scalar::crossCorr(sa, sb, len), m6_rxcvCrossCorr_8s_C1(sa, sb, len));
      // 32f: the same partial sums on every target, so equal to the bit.
      EXPECT_EQ(scalar::sumPixels(fa, len), rxcvSumPixels_32f_C1(fa, len));
      EXPECT_EQ(scalar::cmpBlocksL2(fa, fb, len), rxcvCmpBlocksL2_32f_C1(fa, fb, len));
      EXPECT_EQ(scalar::crossCorr(fa, fb, len), rxcvCrossCorr_32f_C1(fa, fb, len));
    }
  }
}

// Extreme values, where a lane overflow or a lost sign would show.
TEST_P(BlockKernelTest, ExtremesAreExact) {
  auto filled = [](size_t n, auto v) { return std::vector<decltype(v)>(n, v); };
  const auto zeros40 = filled(40, uint8_t{0}), full40 = filled(40, uint8_t{255});
  EXPECT_EQ(2601000u, m6_rxcvCmpBlocksL2_8u_C1(zeros40.data(), full40.data(), 40));
  EXPECT_EQ(2601000u, m6_rxcvCmpBlocksL2_8u_C1(full40.data(), zeros40.data(), 40));

  const auto min7 = filled(7, int8_t{-128});
  EXPECT_EQ(-896, m6_rxcvSumPixels_8s_C1(min7.data(), 7));

  const auto min33 = filled(33, int8_t{-128}), max33 = filled(33, int8_t{127});
  EXPECT_EQ(-536448, m6_rxcvCrossCorr_8s_C1(min33.data(), max33.data(), 33));
  EXPECT_EQ(33u * 65025u, m6_rxcvCmpBlocksL2_8s_C1(min33.data(), max33.data(), 33));

  // Totals beyond 32 bits stay exact in 64 bits.
  const int n = 70001;
  const auto fullN = filled(n, uint8_t{255});
  const auto minN = filled(n, int8_t{-128}), maxN = filled(n, int8_t{127});
  EXPECT_EQ(uint64_t{65025} * n, m6_rxcvCrossCorr_8u_C1(fullN.data(), fullN.data(), n));
  EXPECT_EQ(int64_t{16384} * n, m6_rxcvCrossCorr_8s_C1(minN.data(), minN.data(), n));
  EXPECT_EQ(int64_t{-16256} * n, m6_rxcvCrossCorr_8s_C1(minN.data(), maxN.data(), n));
  EXPECT_EQ(uint64_t{65025} * n, m6_rxcvCmpBlocksL2_8s_C1(minN.data(), maxN.data(), n));
  EXPECT_EQ(uint32_t{255} * n, m6_rxcvSumPixels_8u_C1(fullN.data(), n));
  EXPECT_EQ(-128 * n, m6_rxcvSumPixels_8s_C1(minN.data(), n));

  // Empty and negative lengths read nothing and give 0.
  EXPECT_EQ(0u, m6_rxcvCrossCorr_8u_C1(nullptr, nullptr, 0));
  EXPECT_EQ(0, m6_rxcvSumPixels_8s_C1(nullptr, -5));
  EXPECT_EQ(0.0, rxcvCrossCorr_32f_C1(nullptr, nullptr, 0));
  EXPECT_EQ(0.0, rxcvSumPixels_32f_C1(nullptr, -1));

  // A 32f difference is squared in double: 16777218 - 0.5 would round to
  // 16777218 in single precision.
  const float a[] = {16777218.0f}, b[] = {0.5f};
  EXPECT_EQ(16777217.5 * 16777217.5, rxcvCmpBlocksL2_32f_C1(a, b, 1));
  // Whole numbers sum exactly in double whatever the order.
  std::vector<float> ramp(1001);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) - 500.0f;
  EXPECT_EQ(0.0, rxcvSumPixels_32f_C1(ramp.data(), 1001));
  EXPECT_EQ(2.0 * 500 * 501 * 1001 / 6, rxcvCrossCorr_32f_C1(ramp.data(), ramp.data(), 1001));
}

// --------------------------------------------------------------- matching

template <typename T>
using MatchFn = RuxStatus (*)(const T*, int, RuxiSize, const T*, int, RuxiSize, Rux32f*, int,
                              Rux8u*);
using SizeFn = RuxStatus (*)(RuxiSize, RuxiSize, int, int*);

const Measure kMeasures[] = {Measure::SqDiff,     Measure::SqDiffNormed, Measure::Corr,
                             Measure::CorrNormed, Measure::Coeff,        Measure::CoeffNormed};
const char* const kMeasureNames[] = {"SqDiff",     "SqDiffNormed", "Corr",
                                     "CorrNormed", "Coeff",        "CoeffNormed"};
const SizeFn kSizeFns[] = {
    ruxiMatchTemplateGetBufSize_SqDiff, ruxiMatchTemplateGetBufSize_SqDiffNormed,
    ruxiMatchTemplateGetBufSize_Corr,   ruxiMatchTemplateGetBufSize_CorrNormed,
    ruxiMatchTemplateGetBufSize_Coeff,  ruxiMatchTemplateGetBufSize_CoeffNormed};

template <typename T>
struct Matcher;
template <>
struct Matcher<uint8_t> {
  static constexpr int kType = ruxType8u;
  static constexpr MatchFn<uint8_t> kFns[6] = {
      ruxiMatchTemplate_SqDiff_8u32f_C1R, ruxiMatchTemplate_SqDiffNormed_8u32f_C1R,
      ruxiMatchTemplate_Corr_8u32f_C1R,   ruxiMatchTemplate_CorrNormed_8u32f_C1R,
      ruxiMatchTemplate_Coeff_8u32f_C1R,  ruxiMatchTemplate_CoeffNormed_8u32f_C1R};
};
template <>
struct Matcher<int8_t> {
  static constexpr int kType = ruxType8s;
  static constexpr MatchFn<int8_t> kFns[6] = {
      ruxiMatchTemplate_SqDiff_8s32f_C1R, ruxiMatchTemplate_SqDiffNormed_8s32f_C1R,
      ruxiMatchTemplate_Corr_8s32f_C1R,   ruxiMatchTemplate_CorrNormed_8s32f_C1R,
      ruxiMatchTemplate_Coeff_8s32f_C1R,  ruxiMatchTemplate_CoeffNormed_8s32f_C1R};
};
template <>
struct Matcher<float> {
  static constexpr int kType = ruxType32f;
  static constexpr MatchFn<float> kFns[6] = {
      ruxiMatchTemplate_SqDiff_32f_C1R, ruxiMatchTemplate_SqDiffNormed_32f_C1R,
      ruxiMatchTemplate_Corr_32f_C1R,   ruxiMatchTemplate_CorrNormed_32f_C1R,
      ruxiMatchTemplate_Coeff_32f_C1R,  ruxiMatchTemplate_CoeffNormed_32f_C1R};
};

template <typename T>
using Sum = decltype(scalar::sumPixels(static_cast<const T*>(nullptr), 0));

// The measure of every placement computed directly: each window packed and
// summed on its own with the plain kernels.
template <typename T>
std::vector<float> referenceScores(Measure m, const GuardedImage<T>& src,
                                   const GuardedImage<T>& tpl) {
  const int w = tpl.width(), h = tpl.height(), n = w * h;
  std::vector<T> packedTpl, window(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) packedTpl.push_back(tpl.at(x, y));
  const double t1 = double(scalar::sumPixels(packedTpl.data(), n));
  const double t2 = double(scalar::crossCorr(packedTpl.data(), packedTpl.data(), n));
  const matching::TemplateTerms terms = matching::templateTerms(m, n, t1, t2);
  std::vector<float> out;
  for (int y0 = 0; y0 + h <= src.height(); ++y0) {
    for (int x0 = 0; x0 + w <= src.width(); ++x0) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) window[y * w + x] = src.at(x0 + x, y0 + y);
      const double k = double(matching::usesSquaredDifference(m)
                                  ? scalar::cmpBlocksL2(window.data(), packedTpl.data(), n)
                                  : scalar::crossCorr(window.data(), packedTpl.data(), n));
      const double s1 = double(scalar::sumPixels(window.data(), n));
      const double s2 = double(scalar::crossCorr(window.data(), window.data(), n));
      float r = 0;
      switch (m) {
        case Measure::SqDiff:
          r = matching::score<Measure::SqDiff>(k, s1, s2, terms);
          break;
        case Measure::SqDiffNormed:
          r = matching::score<Measure::SqDiffNormed>(k, s1, s2, terms);
          break;
        case Measure::Corr:
          r = matching::score<Measure::Corr>(k, s1, s2, terms);
          break;
        case Measure::CorrNormed:
          r = matching::score<Measure::CorrNormed>(k, s1, s2, terms);
          break;
        case Measure::Coeff:
          r = matching::score<Measure::Coeff>(k, s1, s2, terms);
          break;
        case Measure::CoeffNormed:
          r = matching::score<Measure::CoeffNormed>(k, s1, s2, terms);
          break;
      }
      out.push_back(r);
    }
  }
  return out;
}

// Runs one measure through its size query and matching function with a
// guarded buffer; returns the result image.
template <typename T>
GuardedImage<float> runMatch(int measure, const GuardedImage<T>& src, const GuardedImage<T>& tpl,
                             int bufferOffset = 0, int dstPad = 12) {
  const RuxiSize srcSize{src.width(), src.height()}, tplSize{tpl.width(), tpl.height()};
  GuardedImage<float> dst(src.width() - tpl.width() + 1, src.height() - tpl.height() + 1, 1,
                          dstPad);
  int size = -1;
  EXPECT_EQ(ruxStatusOk, kSizeFns[measure](srcSize, tplSize, Matcher<T>::kType, &size));
  GuardedBuffer buffer(static_cast<size_t>(std::max(size, 0)),
                       static_cast<size_t>(bufferOffset));
  EXPECT_EQ(ruxStatusOk,
            Matcher<T>::kFns[measure](src.data(), src.step(), srcSize, tpl.data(), tpl.step(),
                                      tplSize, dst.data(), dst.step(), buffer.data()));
  EXPECT_TRUE(buffer.guardsIntact());
  EXPECT_TRUE(dst.guardsIntact());
  return dst;
}

struct Shape {
  int srcW, srcH, tplW, tplH;
};
// Wide and tall templates, a 1 x 1 template and result, single rows and
// columns, widths across the vector lengths of the kernels, and a template
// whose sums pass 2^24, where single-precision accumulation would round.
// The kernels compute adjacent placements of a column in groups of four, so
// the column heights include 1, 3, 4, 5, 8 and 9 placements, with window
// sizes on both sides of the 16 float partial sums and of whole vectors.
// 8-bit columns are widened in bands of windows that fit a 12288-element
// copy together with the template: 120 x 40 gives bands of 20 windows (two
// bands and one single window), 100 x 60 is too large for one group. 32f
// columns are converted through 4096 doubles: 40 x 30 gives bands of 40
// windows (40, 40, 16 and one single window), 64 x 32 too large for one group.
// 8-bit results are matched in bands of 256 result rows: 14 x 263 with a
// 4 x 6 template has 258, a whole band and two rows. Templates 2 to 64
// wide (widths that divide 64) with 65 to 1024 elements, whole vectors
// and a last part (16 x 9, 8 x 20), each with enough rows for groups of
// four windows per residue and some left over.
const Shape kShapes[] = {{37, 23, 5, 4},   {9, 7, 9, 7},     {20, 6, 1, 1},    {70, 5, 33, 1},
                         {6, 40, 1, 13},   {48, 9, 17, 3},   {12, 12, 4, 11},  {80, 40, 64, 32},
                         {11, 6, 3, 3},    {20, 7, 4, 4},    {20, 8, 17, 1},   {21, 5, 5, 3},
                         {40, 10, 33, 3},  {9, 13, 5, 5},    {70, 12, 65, 4},  {7, 70, 3, 67},
                         {125, 80, 120, 40}, {100, 70, 100, 60}, {45, 126, 40, 30},
                         {14, 263, 4, 6},
                         {40, 60, 16, 16}, {50, 70, 32, 32}, {30, 50, 16, 9},  {20, 60, 8, 20},
                         {70, 30, 64, 3},  {12, 100, 4, 40}, {5, 200, 2, 64}};

class MatchTemplateTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(MatchTemplateTest);

// 8-bit sums are exact, so every measure equals the reference to the bit.
template <typename T>
void expectExactMatches() {
  for (const Shape& s : kShapes) {
    GuardedImage<T> src(s.srcW, s.srcH, 1, 5), tpl(s.tplW, s.tplH, 1, 3);
    src.fillRandom(s.srcW * 100 + s.srcH);
    tpl.fillRandom(s.tplW * 100 + s.tplH);
    src.snapshot();
    tpl.snapshot();
    for (int m = 0; m < 6; ++m) {
      SCOPED_TRACE(::testing::Message() << kMeasureNames[m] << " source " << s.srcW << "x" << s.srcH
                                        << " template " << s.tplW << "x" << s.tplH);
      const GuardedImage<float> dst = runMatch(m, src, tpl, (m * 7) % 32);
      const std::vector<float> want = referenceScores(kMeasures[m], src, tpl);
      for (int y = 0, i = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x, ++i) {
          ASSERT_EQ(want[i], dst.at(x, y)) << "at (" << x << ", " << y << ")";
        }
      }
      EXPECT_TRUE(src.unchanged());
      EXPECT_TRUE(tpl.unchanged());
    }
  }
}

TEST_P(MatchTemplateTest, EightBitMeasuresEqualExactReference) {
  expectExactMatches<uint8_t>();
  expectExactMatches<int8_t>();
}

// Templates past 33025 elements, where a 32-bit sum of 8-bit products can
// wrap: the grouped placements of a column (four here) must flush their
// partial sums as the single-window kernel does. Every product is 255^2.
TEST_P(MatchTemplateTest, LargeEightBitTemplatesStayExact) {
  const int side = 182;  // 33124 elements
  const float want = static_cast<float>(33124.0 * 65025.0);
  const auto check = [&](int measure, const auto& src, const auto& tpl, float expected) {
    const GuardedImage<float> dst = runMatch(measure, src, tpl);
    ASSERT_EQ(4, dst.height());
    for (int y = 0; y < dst.height(); ++y) EXPECT_EQ(expected, dst.at(0, y)) << "row " << y;
  };
  GuardedImage<uint8_t> src8u(side, side + 3), tpl8u(side, side);
  tpl8u.forEachElement([](uint8_t& p) { p = 255; });
  SCOPED_TRACE("8u SqDiff, 0 against 255");
  check(0, src8u, tpl8u, want);
  // The byte dot products see a window byte 0 as -128 and add 128 T1 back.
  SCOPED_TRACE("8u Corr, 0 against 255");
  check(2, src8u, tpl8u, 0.0f);
  src8u.forEachElement([](uint8_t& p) { p = 255; });
  SCOPED_TRACE("8u Corr, 255 against 255");
  check(2, src8u, tpl8u, want);
  GuardedImage<int8_t> src8s(side, side + 3), tpl8s(side, side);
  src8s.forEachElement([](int8_t& p) { p = -128; });
  tpl8s.forEachElement([](int8_t& p) { p = 127; });
  SCOPED_TRACE("8s SqDiff, -128 against 127");
  check(0, src8s, tpl8s, want);
}

// CoeffNormed carries an 8-bit window's S1 and S2 as one integer up to
// 33025 elements, where S2 of a window of 255s reaches 2^31 - 33023, and as
// two beyond. A template of 33025 elements, and one of 40000 whose 8u
// windows here have S2 above 2^31, over windows of mostly extreme bytes
// (and of maxima alone), against the reference. Columns of 12 placements
// take the vector path of the measures as well as the single-lane tail.
template <typename T>
void expectCoeffNormedAroundPackingLimit() {
  const T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  const Shape shapes[] = {{1324, 36, 1321, 25}, {203, 211, 200, 200}};
  for (const Shape& s : shapes) {
    GuardedImage<T> src(s.srcW, s.srcH, 1, 3), tpl(s.tplW, s.tplH, 1, 5);
    std::mt19937 rng(s.tplW);
    const auto extreme = [&](T& p) {
      const uint32_t r = rng() % 16;
      p = r < 13 ? hi : r < 14 ? lo : static_cast<T>(rng());
    };
    tpl.forEachElement(extreme);
    for (const bool allHigh : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "template " << s.tplW << "x" << s.tplH
                                        << (allHigh ? ", source of maxima" : ""));
      if (allHigh) {
        src.forEachElement([&](T& p) { p = hi; });
      } else {
        src.forEachElement(extreme);
      }
      const GuardedImage<float> dst = runMatch(5, src, tpl);
      const std::vector<float> want = referenceScores(Measure::CoeffNormed, src, tpl);
      for (int y = 0, i = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x, ++i) {
          ASSERT_EQ(want[i], dst.at(x, y)) << "at (" << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST_P(MatchTemplateTest, CoeffNormedAroundPackingLimit) {
  expectCoeffNormedAroundPackingLimit<uint8_t>();
  expectCoeffNormedAroundPackingLimit<int8_t>();
}

// 32f K is one kernel call on the packed window, equal to the reference to
// the bit; the other sums are updated incrementally in double and agree to
// double rounding.
TEST_P(MatchTemplateTest, FloatMeasuresFollowReference) {
  for (const Shape& s : kShapes) {
    GuardedImage<float> src(s.srcW, s.srcH, 1, 8), tpl(s.tplW, s.tplH, 1, 4);
    src.fillRandom(s.srcW + s.srcH, -100.0, 100.0);
    tpl.fillRandom(s.tplW + s.tplH, -100.0, 100.0);
    for (int m = 0; m < 6; ++m) {
      SCOPED_TRACE(::testing::Message() << kMeasureNames[m] << " source " << s.srcW << "x" << s.srcH
                                        << " template " << s.tplW << "x" << s.tplH);
      const GuardedImage<float> dst = runMatch(m, src, tpl, 3);
      const std::vector<float> want = referenceScores(kMeasures[m], src, tpl);
      const bool exact = kMeasures[m] == Measure::SqDiff || kMeasures[m] == Measure::Corr;
      // Coeff subtracts S1 T1 / N, whose magnitude bounds the rounding.
      const double scale = kMeasures[m] == Measure::Coeff ? 100.0 * 100.0 * s.tplW * s.tplH : 1.0;
      for (int y = 0, i = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x, ++i) {
          if (exact) {
            ASSERT_EQ(want[i], dst.at(x, y)) << "at (" << x << ", " << y << ")";
          } else {
            ASSERT_NEAR(want[i], dst.at(x, y), 1e-5 * scale) << "at (" << x << ", " << y << ")";
          }
        }
      }
    }
  }
}

// The template cut from the source is found where it was cut: zero squared
// difference, and normalised measures of 1 at the best placement.
TEST_P(MatchTemplateTest, FindsTemplateCutFromSource) {
  GuardedImage<uint8_t> src(40, 30), tpl(7, 5);
  src.fillRandom(11);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) tpl.at(x, y) = src.at(21 + x, 13 + y);
  const GuardedImage<float> sq = runMatch(0, src, tpl);
  const GuardedImage<float> corrN = runMatch(3, src, tpl);
  const GuardedImage<float> coeffN = runMatch(5, src, tpl);
  EXPECT_EQ(0.0f, sq.at(21, 13));
  EXPECT_NEAR(1.0f, corrN.at(21, 13), 1e-6);
  EXPECT_NEAR(1.0f, coeffN.at(21, 13), 1e-6);
  for (int y = 0; y < sq.height(); ++y) {
    for (int x = 0; x < sq.width(); ++x) {
      if (x == 21 && y == 13) continue;
      EXPECT_GT(sq.at(x, y), 0.0f);
      EXPECT_LT(coeffN.at(x, y), coeffN.at(21, 13));
    }
  }
}

// Constant templates and all-zero windows put ε under the square roots to
// work: results stay finite.
TEST(MatchTemplateDegenerate, ConstantTemplateAndZeroWindows) {
  GuardedImage<uint8_t> src(30, 20), tpl(6, 4);
  src.fillRandom(5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) src.at(x, y) = 0;  // windows at (0..6, 0..4) are all zero
  tpl.forEachElement([](uint8_t& v) { v = 77; });
  const GuardedImage<float> coeff = runMatch(4, src, tpl);
  const GuardedImage<float> coeffN = runMatch(5, src, tpl);
  const GuardedImage<float> corrN = runMatch(3, src, tpl);
  for (int y = 0; y < coeff.height(); ++y) {
    for (int x = 0; x < coeff.width(); ++x) {
      EXPECT_NEAR(0.0f, coeff.at(x, y), 1e-3) << x << "," << y;
      EXPECT_TRUE(std::isfinite(coeffN.at(x, y)));
      EXPECT_TRUE(std::isfinite(corrN.at(x, y)));
    }
  }
  GuardedImage<uint8_t> varied(6, 4);
  varied.fillRandom(9);
  const GuardedImage<float> zeroCorrN = runMatch(3, src, varied);
  const GuardedImage<float> zeroCoeff = runMatch(4, src, varied);
  const GuardedImage<float> zeroCoeffN = runMatch(5, src, varied);
  for (int y = 0; y <= 4; ++y) {
    for (int x = 0; x <= 6; ++x) {
      EXPECT_EQ(0.0f, zeroCorrN.at(x, y));
      EXPECT_EQ(0.0f, zeroCoeff.at(x, y));
      EXPECT_EQ(0.0f, zeroCoeffN.at(x, y));
    }
  }
}

// Results do not depend on the steps, down to a result step of exactly one
// row of the result.
TEST(MatchTemplateLayout, ResultsIndependentOfSteps) {
  GuardedImage<float> a(25, 14, 1, 0), tplA(5, 3, 1, 0);
  GuardedImage<float> b(25, 14, 1, 36), tplB(5, 3, 1, 20);
  a.fillRandom(3);
  tplA.fillRandom(4);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 25; ++x) b.at(x, y) = a.at(x, y);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) tplB.at(x, y) = tplA.at(x, y);
  for (int m = 0; m < 6; ++m) {
    const GuardedImage<float> tight = runMatch(m, a, tplA, 0, 0);
    const GuardedImage<float> padded = runMatch(m, b, tplB, 5, 44);
    EXPECT_TRUE(derivi6_test::sameImage(padded, tight)) << kMeasureNames[m];
  }
}

// ------------------------------------------------- normalisation at extremes

TEST(ReciprocalSqrt, AccurateOverTheWholeRange) {
  for (double v : {1.1920928955078125e-07, 1e-30, 0.25, 1.0, 2.0, 3.0, 12345.678, 6.5e4 * 1e9, 1e30,
                   3.0e38, double{FLT_MAX}}) {
    const double want = 1.0 / std::sqrt(v);
    EXPECT_NEAR(want, matching::reciprocalSqrt(v), 1e-15 * want) << v;
  }
  // Beyond the float range the bit-pattern start value is meaningless; the
  // result must still be right.
  for (double v : {3.5e38, 1e39, 1e100, 1e300, std::numeric_limits<double>::max()}) {
    const double want = 1.0 / std::sqrt(v);
    EXPECT_NEAR(want, matching::reciprocalSqrt(v), 1e-15 * want) << v;
  }
  EXPECT_EQ(0.0, matching::reciprocalSqrt(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(std::isnan(matching::reciprocalSqrt(std::nan(""))));
}

// 32f windows whose energy exceeds the float range still normalise to 1
// where window and template are equal.
TEST(MatchTemplateNormalised, HugeFloatEnergies) {
  GuardedImage<float> src(8, 6), tpl(3, 2);
  src.fillRandom(21, 1e19, 3e19);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tpl.at(x, y) = src.at(2 + x, 3 + y);
  const GuardedImage<float> corrN = runMatch(3, src, tpl);
  const GuardedImage<float> sqN = runMatch(1, src, tpl);
  EXPECT_NEAR(1.0f, corrN.at(2, 3), 1e-6);
  EXPECT_EQ(0.0f, sqN.at(2, 3));
  for (int y = 0; y < corrN.height(); ++y) {
    for (int x = 0; x < corrN.width(); ++x) {
      EXPECT_GT(corrN.at(x, y), 0.5f);
      EXPECT_LE(corrN.at(x, y), 1.0f + 1e-6f);
    }
  }
}

// Columns of 39 placements whose window energies are ordinary in the upper
// rows and beyond the float range in the lower ones, so that vectors of
// scores hold both kinds of lanes on every target. The small rows come first:
// the 32f window sums slide downwards, and subtracting huge rows from them
// would leave only rounding.
TEST_P(MatchTemplateTest, FloatScoresAcrossTheFloatRange) {
  GuardedImage<float> src(8, 40), tpl(3, 2);
  src.fillRandom(23, 1.0, 3.0);
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 8; ++x) src.at(x, y) *= 1e19f;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tpl.at(x, y) = src.at(2 + x, 30 + y);
  for (int m : {1, 3, 5}) {
    SCOPED_TRACE(kMeasureNames[m]);
    const GuardedImage<float> dst = runMatch(m, src, tpl);
    const std::vector<float> want = referenceScores(kMeasures[m], src, tpl);
    for (int y = 0, i = 0; y < dst.height(); ++y) {
      for (int x = 0; x < dst.width(); ++x, ++i) {
        ASSERT_NEAR(want[i], dst.at(x, y), 1e-5) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

// ---------------------------------------------------------- buffer sizes

TEST(MatchTemplateBufferSize, AreasPerMeasure) {
  const RuxiSize src{100, 50}, tpl{10, 5};
  int sizes[6];
  for (int m = 0; m < 6; ++m) {
    ASSERT_EQ(ruxStatusOk, kSizeFns[m](src, tpl, ruxType8u, &sizes[m]));
  }
  // Template 96, strip 640, column results 384, no sum areas.
  EXPECT_EQ(1152, sizes[0]);
  EXPECT_EQ(sizes[0], sizes[2]);
  // Plus row sums and sums of squares (416 each) and one or two blocks of
  // window sums (384 or 768).
  EXPECT_EQ(1152 + 416 + 416 + 384, sizes[1]);
  EXPECT_EQ(sizes[1], sizes[3]);
  EXPECT_EQ(1152 + 416 + 416 + 384, sizes[4]);
  EXPECT_EQ(1152 + 416 + 416 + 768, sizes[5]);

  int s8s = 0, s32f = 0;
  ASSERT_EQ(ruxStatusOk, ruxiMatchTemplateGetBufSize_SqDiff(src, tpl, ruxType8s, &s8s));
  ASSERT_EQ(ruxStatusOk, ruxiMatchTemplateGetBufSize_SqDiff(src, tpl, ruxType32f, &s32f));
  EXPECT_EQ(1152, s8s);
  EXPECT_EQ(32 + 224 + 2432 + 384, s32f);  // A32(200), A32(2400), A32(368)
}

TEST(MatchTemplateBufferSize, FailuresClearTheResult) {
  struct Case {
    const char* what;
    RuxiSize src, tpl;
    int type;
    RuxStatus want;
  };
  const Case cases[] = {
      {"zero template width", {10, 10}, {0, 3}, ruxType8u, ruxStatusBadSize},
      {"negative template height", {10, 10}, {3, -1}, ruxType8u, ruxStatusBadSize},
      {"template wider than source", {10, 10}, {11, 3}, ruxType8u, ruxStatusBadSize},
      {"template higher than source", {10, 10}, {3, 11}, ruxType32f, ruxStatusBadSize},
      {"size beats type", {10, 10}, {11, 3}, 3, ruxStatusBadSize},
      {"type 3", {10, 10}, {3, 3}, 3, ruxStatusUnsupported},
      {"type 0", {10, 10}, {3, 3}, 0, ruxStatusUnsupported},
      // The size would not fit an int: no buffer can be asked for.
      {"template copy beyond 2^31", {70000, 70000}, {50000, 50000}, ruxType8u, ruxStatusBadSize},
      {"strip beyond 2^31", {1 << 12, 1 << 20}, {1 << 11, 1}, ruxType8u, ruxStatusBadSize},
      {"32f strip beyond 2^31", {1 << 12, 1 << 20}, {1 << 9, 1}, ruxType32f, ruxStatusBadSize},
  };
  for (const Case& c : cases) {
    for (int m = 0; m < 6; ++m) {
      int size = 12345;
      EXPECT_EQ(c.want, kSizeFns[m](c.src, c.tpl, c.type, &size)) << c.what;
      EXPECT_EQ(0, size) << c.what;
    }
  }
  for (int m = 0; m < 6; ++m) {
    EXPECT_EQ(ruxStatusNullPtr, kSizeFns[m]({0, 0}, {0, 0}, 3, nullptr));
  }
  // Below the limit still fits: an 8u strip of 2^20 rows of 2^10 bytes.
  int size = 0;
  EXPECT_EQ(ruxStatusOk,
            ruxiMatchTemplateGetBufSize_Corr({1 << 10, 1 << 20}, {1 << 10, 1}, ruxType8u, &size));
  EXPECT_GT(size, (1 << 30) + (1 << 10));
}

// ---------------------------------------------------------------- checks

TEST(MatchTemplateChecks, OrderOfChecks) {
  GuardedImage<uint8_t> src(10, 8), tpl(3, 2);
  GuardedImage<float> fsrc(10, 8), ftpl(3, 2), dst(8, 7);
  dst.snapshot();
  std::vector<Rux8u> buffer(4096);
  Rux8u* buf = buffer.data();
  const RuxiSize S{10, 8}, T{3, 2};
  const int ss = src.step(), ts = tpl.step(), ds = dst.step();
  const int fss = fsrc.step(), fts = ftpl.step();
  auto sq8u = [&](const Rux8u* s, int sStep, RuxiSize sSize, const Rux8u* t, int tStep,
                  RuxiSize tSize, Rux32f* d, int dStep, Rux8u* b) {
    return ruxiMatchTemplate_SqDiff_8u32f_C1R(s, sStep, sSize, t, tStep, tSize, d, dStep, b);
  };
  auto cn32f = [&](int sStep, RuxiSize sSize, int tStep, RuxiSize tSize, int dStep) {
    return ruxiMatchTemplate_CoeffNormed_32f_C1R(fsrc.data(), sStep, sSize, ftpl.data(), tStep,
                                                 tSize, dst.data(), dStep, buf);
  };
  struct Case {
    const char* what;
    RuxStatus want, got;
  };
  const Case cases[] = {
      {"null source beats bad size", ruxStatusNullPtr,
       sq8u(nullptr, ss, {0, 0}, tpl.data(), ts, T, dst.data(), ds, buf)},
      {"null template", ruxStatusNullPtr,
       sq8u(src.data(), ss, S, nullptr, ts, T, dst.data(), ds, buf)},
      {"null result", ruxStatusNullPtr,
       sq8u(src.data(), ss, S, tpl.data(), ts, T, nullptr, ds, buf)},
      {"null buffer", ruxStatusNullPtr,
       sq8u(src.data(), ss, S, tpl.data(), ts, T, dst.data(), ds, nullptr)},
      {"template width 0 beats zero steps", ruxStatusBadSize, cn32f(0, S, 0, {0, 2}, 0)},
      {"template height 0", ruxStatusBadSize, cn32f(fss, S, fts, {3, 0}, ds)},
      {"template wider than source", ruxStatusBadSize, cn32f(fss, {2, 8}, fts, T, ds)},
      {"template higher than source", ruxStatusBadSize, cn32f(fss, {10, 1}, fts, T, ds)},
      {"template step below its row", ruxStatusBadStep, cn32f(fss, S, 11, T, ds)},
      {"source step below its row", ruxStatusBadStep, cn32f(39, S, fts, T, ds)},
      {"result step one byte short", ruxStatusBadStep, cn32f(fss, S, fts, T, 8 * 4 - 1)},
      {"negative result step", ruxStatusBadStep, cn32f(fss, S, fts, T, -ds)},
      {"32f source step not a multiple of 4", ruxStatusBadStep, cn32f(42, S, fts, T, ds)},
      {"32f template step not a multiple of 4", ruxStatusBadStep, cn32f(fss, S, 13, T, ds)},
      {"result step not a multiple of 4", ruxStatusBadStep,
       sq8u(src.data(), ss, S, tpl.data(), ts, T, dst.data(), 8 * 4 + 2, buf)},
      // The sizes pass every other check but no buffer can be described: the
      // call fails before touching memory.
      {"buffer size beyond 2^31", ruxStatusBadSize,
       sq8u(src.data(), 1 << 12, {1 << 12, 1 << 20}, tpl.data(), 1 << 11, {1 << 11, 1}, dst.data(),
            1 << 14, buf)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_TRUE(dst.unchanged());

  // Odd 8-bit steps are fine, and a result step of exactly one row is enough.
  GuardedImage<uint8_t> oddSrc(10, 8, 1, 3), oddTpl(3, 2, 1, 0);
  GuardedImage<float> tightDst(8, 7, 1, 0);
  EXPECT_EQ(ruxStatusOk, ruxiMatchTemplate_SqDiff_8u32f_C1R(oddSrc.data(), 13, S, oddTpl.data(), 3,
                                                            T, tightDst.data(), 32, buf));
  EXPECT_TRUE(tightDst.guardsIntact());
}

}  // namespace
