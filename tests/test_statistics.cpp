// SPDX-License-Identifier: BSD-3-Clause
// Mean and standard deviation: every function on every SIMD target against
// sums taken pixel by pixel here, at the widths where the vector stages
// change; exact 8-bit results beyond the range of 32-bit sums; the exported
// packed kernels; degenerate selections and the check orders.
#include <cmath>
#include <cstdint>
#include <vector>

#include "derivi6.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;

namespace {

// The widths sit just below, at and just above 8, 16, 32 and 64 elements, so each vector stage and
// its leftover tail is reached; 100 and 300 add several full blocks plus a remainder.
const int kWidths[] = {1, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 300};

struct Layout {
  const char* name;
  int height;
  // The padding is counted in elements of the image's own type: checkEveryFunction passes pad *
  // sizeof(T) bytes for the source and pad bytes for the 8-bit mask, so both keep the same row
  // layout.
  int pad;  // elements after each row; 0: back to back
};
// A single padded row, several rows with a gap after each, and rows whose step equals their width
// with nothing between them.
const Layout kLayouts[] = {{"one row", 1, 5}, {"padded", 3, 6}, {"contiguous", 4, 0}};

// The function's status and both results, so one comparison in close covers everything a call
// reports.
struct Stats {
  RuxStatus status;
  double mean;
  double stdDev;
};

// Every function through one signature: Mean functions leave stdDev alone,
// unmasked ones ignore the mask, one-channel ones the coi.
template <typename T>
struct Function {
  const char* name;
  bool c3;
  bool masked;
  bool stdDev;
  // One signature for every wrapped function: source and step, mask and mask step, roi, coi, then
  // the mean and standard deviation outputs.
  RuxStatus (*call)(const T*, int, const Rux8u*, int, RuxiSize, int, Rux64f*, Rux64f*);
};

// Each macro wraps a library function in a captureless lambda, which converts to the call pointer;
// the flags set here drive how expected() selects and counts pixels. Every Mean function listed is
// masked, so D6_MEAN sets masked to true.
#define D6_MEAN(fn)                                                                    \
  Function<T>{#fn, false, true, false,                                                 \
              [](const T* s, int ss, const Rux8u* m, int ms, RuxiSize r, int, Rux64f* a, \
                 Rux64f*) { return fn(s, ss, m, ms, r, a); }}
#define D6_MEAN_C3(fn)                                                                 \
  Function<T>{#fn, true, true, false,                                                  \
              [](const T* s, int ss, const Rux8u* m, int ms, RuxiSize r, int c,        \
                 Rux64f* a, Rux64f*) { return fn(s, ss, m, ms, r, c, a); }}
#define D6_SD(fn)                                                                      \
  Function<T>{#fn, false, false, true,                                                 \
              [](const T* s, int ss, const Rux8u*, int, RuxiSize r, int, Rux64f* a,    \
                 Rux64f* b) { return fn(s, ss, r, a, b); }}
#define D6_SD_C3(fn)                                                                   \
  Function<T>{#fn, true, false, true,                                                  \
              [](const T* s, int ss, const Rux8u*, int, RuxiSize r, int c, Rux64f* a,  \
                 Rux64f* b) { return fn(s, ss, r, c, a, b); }}
#define D6_SD_M(fn)                                                                    \
  Function<T>{#fn, false, true, true,                                                  \
              [](const T* s, int ss, const Rux8u* m, int ms, RuxiSize r, int, Rux64f* a, \
                 Rux64f* b) { return fn(s, ss, m, ms, r, a, b); }}
#define D6_SD_C3M(fn)                                                                  \
  Function<T>{#fn, true, true, true,                                                   \
              [](const T* s, int ss, const Rux8u* m, int ms, RuxiSize r, int c,        \
                 Rux64f* a, Rux64f* b) { return fn(s, ss, m, ms, r, c, a, b); }}

// The primary template is only declared; each of the three specialisations below lists six
// functions, one through each wrapper macro.
template <typename T>
std::vector<Function<T>> functions();
template <>
std::vector<Function<Rux8u>> functions() {
  using T = Rux8u;
  return {D6_MEAN(ruxiMean_8u_C1MR),          D6_MEAN_C3(ruxiMean_8u_C3CMR),
          D6_SD(ruxiMean_StdDev_8u_C1R),      D6_SD_C3(ruxiMean_StdDev_8u_C3CR),
          D6_SD_M(ruxiMean_StdDev_8u_C1MR),   D6_SD_C3M(ruxiMean_StdDev_8u_C3CMR)};
}
template <>
std::vector<Function<Rux8s>> functions() {
  using T = Rux8s;
  return {D6_MEAN(ruxiMean_8s_C1MR),          D6_MEAN_C3(ruxiMean_8s_C3CMR),
          D6_SD(ruxiMean_StdDev_8s_C1R),      D6_SD_C3(ruxiMean_StdDev_8s_C3CR),
          D6_SD_M(ruxiMean_StdDev_8s_C1MR),   D6_SD_C3M(ruxiMean_StdDev_8s_C3CMR)};
}
template <>
std::vector<Function<Rux32f>> functions() {
  using T = Rux32f;
  return {D6_MEAN(ruxiMean_32f_C1MR),         D6_MEAN_C3(ruxiMean_32f_C3CMR),
          D6_SD(ruxiMean_StdDev_32f_C1R),     D6_SD_C3(ruxiMean_StdDev_32f_C3CR),
          D6_SD_M(ruxiMean_StdDev_32f_C1MR),  D6_SD_C3M(ruxiMean_StdDev_32f_C3CMR)};
}

template <typename T>
Stats call(const Function<T>& f, const GuardedImage<T>& src, const GuardedImage<Rux8u>& mask,
           RuxiSize roi, int coi) {
  // The -1 results stay in place when a function does not write them. Mean functions never take
  // the stdDev pointer, so their stdDev stays -1 and matches the -1 in expected().
  Stats s{0, -1.0, -1.0};
  s.status = f.call(src.data(), src.step(), mask.data(), mask.step(), roi, coi, &s.mean,
                    &s.stdDev);
  return s;
}

// The results by their definition, from sums taken here: exact integers
// for 8-bit data (long double holds them), long double for 32f.
template <typename T>
Stats expected(const Function<T>& f, const GuardedImage<T>& src,
               const GuardedImage<Rux8u>& mask, int w, int h, int coi) {
  // For 8-bit data every v and v * v is a small integer, and these sums stay within long double's
  // exact range at the sizes used here.
  long double sum = 0, sumSq = 0;
  int64_t count = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Any nonzero mask byte selects the pixel, so 1 and 255 count alike.
      if (f.masked && mask.at(x, y) == 0) continue;
      // coi counts channels from 1, so coi 2 reads channel index 1.
      const long double v = src.at(x, y, f.c3 ? coi - 1 : 0);
      sum += v;
      sumSq += v * v;
      ++count;
    }
  }
  // -1 is the sentinel that call leaves in stdDev for Mean functions.
  Stats s{ruxStatusOk, 0.0, -1.0};
  if (!f.stdDev) {
    // An empty selection gives a mean of 0 rather than 0 / 0.
    s.mean = count != 0 ? static_cast<double>(sum) / static_cast<double>(count) : 0.0;
    return s;
  }
  // Unmasked functions divide by the full roi area. With n at 0, scale becomes 0, so both the mean
  // and the standard deviation come out 0.
  const double n = f.masked ? static_cast<double>(count) : double(w) * h;
  const double scale = n != 0 ? 1.0 / n : 0.0;
  s.mean = static_cast<double>(sum) * scale;
  // The variance is taken as E[v^2] - mean^2. Rounding can push it a few ulps below zero, and fabs
  // keeps sqrt from returning NaN.
  s.stdDev = std::sqrt(std::fabs(static_cast<double>(sumSq) * scale - s.mean * s.mean));
  return s;
}

template <typename T>
::testing::AssertionResult close(const Stats& got, const Stats& want) {
  // 8-bit sums are exact, so the results are the defined ones to the bit;
  // 32f sums depend on the order of additions.
  const double tol = std::is_floating_point<T>::value ? 1e-9 : 0.0;
  const auto near = [&](double a, double b) {
    return std::fabs(a - b) <= tol * (1.0 + std::fabs(b));
  };
  if (got.status == want.status && near(got.mean, want.mean) && near(got.stdDev, want.stdDev)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got status " << got.status << " mean " << got.mean << " std dev " << got.stdDev
         << "; want mean " << want.mean << " std dev " << want.stdDev;
}

template <typename T>
void checkEveryFunction() {
  for (const Function<T>& f : functions<T>()) {
    for (const Layout& layout : kLayouts) {
      for (int w : kWidths) {
        const int h = layout.height;
        // C3 functions get a three-channel source. The pad is turned into bytes, so the padding
        // holds the same number of elements for every type.
        GuardedImage<T> src(w, h, f.c3 ? 3 : 1, layout.pad * int(sizeof(T)));
        GuardedImage<Rux8u> mask(w, h, 1, layout.pad);
        // The seeds depend on w and h, so each size gets different but repeatable data.
        src.fillRandom(5 * w + h, -1000.0, 1000.0);
        mask.fillRandom(3 * w + h);
        // Byte m becomes 0 when m % 3 == 0, and otherwise 1 when odd or 255 when even: 6 gives 0,
        // 7 gives 1, 4 gives 255. About a third of the pixels end up unselected.
        mask.forEachElement([](Rux8u& m) { m = (m % 3 == 0) ? 0 : (m % 2 ? 1 : 255); });
        // The snapshot taken here is compared after every coi has run, so a function that writes
        // into its source fails.
        src.snapshot();
        // C3 functions are checked on each of their three channels; one-channel functions run
        // once, with coi 1, which they ignore.
        for (int coi = 1; coi <= (f.c3 ? 3 : 1); ++coi) {
          SCOPED_TRACE(::testing::Message() << f.name << ", " << layout.name << ", width "
                                            << w << ", coi " << coi);
          const Stats want = expected(f, src, mask, w, h, coi);
          EXPECT_TRUE(close<T>(call(f, src, mask, {w, h}, coi), want));
        }
        EXPECT_TRUE(src.unchanged());
      }
    }
  }
}

class StatisticsTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(StatisticsTest);

TEST_P(StatisticsTest, Every8uFunctionMatchesItsDefinition) { checkEveryFunction<Rux8u>(); }
TEST_P(StatisticsTest, Every8sFunctionMatchesItsDefinition) { checkEveryFunction<Rux8s>(); }
TEST_P(StatisticsTest, Every32fFunctionMatchesItsDefinition) { checkEveryFunction<Rux32f>(); }

TEST_P(StatisticsTest, DegenerateSelections) {
  // -128 is the lowest 8s value, so its square, 16384, is the largest the sums meet.
  GuardedImage<Rux8s> s8(4, 4, 3);  // every element -128, for C1 and C3C alike
  GuardedImage<Rux8u> none(4, 4), all(4, 4);
  all.forEachElement([](Rux8u& m) { m = 1; });
  s8.forEachElement([](Rux8s& v) { v = -128; });
  // An all -128 8s image: mean -128, no spread.
  for (const auto& f : functions<Rux8s>()) {
    SCOPED_TRACE(f.name);
    // coi 1 picks channel 0, which one-channel functions read anyway.
    const Stats s = call(f, s8, all, {4, 4}, 1);
    EXPECT_EQ(-128.0, s.mean);
    if (f.stdDev) {
      EXPECT_EQ(0.0, s.stdDev);
    }
    // Nothing selected: zeros, and success.
    if (f.masked) {
      const Stats z = call(f, s8, none, {4, 4}, 1);
      EXPECT_EQ(ruxStatusOk, z.status);
      EXPECT_EQ(0.0, z.mean);
      if (f.stdDev) {
        EXPECT_EQ(0.0, z.stdDev);
      }
    }
  }
  // One selected pixel: its value, no spread; masked-out NaN takes no part.
  GuardedImage<float> f32(37, 2);
  GuardedImage<Rux8u> one(37, 2);
  // Every element is NaN except the one selected pixel, so any masked-out pixel that leaked into
  // the sums would make the result NaN.
  f32.forEachElement([](float& v) { v = std::nanf(""); });
  f32.at(30, 1) = 2.5f;
  one.at(30, 1) = 255;
  for (const auto& f : functions<Rux32f>()) {
    // f32 has one channel and an unmasked function would read the NaNs, so only one-channel masked
    // functions apply.
    if (!f.masked || f.c3) continue;
    SCOPED_TRACE(f.name);
    const Stats s = call(f, f32, one, {37, 2}, 1);
    EXPECT_EQ(2.5, s.mean);
    if (f.stdDev) {
      EXPECT_EQ(0.0, s.stdDev);
    }
  }
  // A constant image whose count is not a power of two: never NaN.
  GuardedImage<float> c(33, 3);
  c.forEachElement([](float& v) { v = 0.1f; });
  Rux64f mean = 0, sd = -1;
  ASSERT_EQ(ruxStatusOk, ruxiMean_StdDev_32f_C1R(c.data(), c.step(), {33, 3}, &mean, &sd));
  EXPECT_FALSE(std::isnan(sd));
  EXPECT_LT(sd, 1e-7);
  // A NaN in a selected pixel propagates.
  c.at(5, 1) = std::nanf("");
  ASSERT_EQ(ruxStatusOk, ruxiMean_StdDev_32f_C1R(c.data(), c.step(), {33, 3}, &mean, &sd));
  EXPECT_TRUE(std::isnan(mean));
}

TEST_P(StatisticsTest, EightBitSumsStayExactBeyond32Bits) {
  // 8,601,600 pixels of 255 sum to 2,193,408,000, past 2^31 - 1: the
  // functions still give 255 exactly, while the exported kernel's 32-bit sum
  // wraps as it is defined to.
  const int w = 4096, h = 2100;
  // A pad of 0 makes the rows back to back.
  GuardedImage<Rux8u> src(w, h, 1, 0), mask(w, h, 1, 0);
  src.forEachElement([](Rux8u& v) { v = 255; });
  mask.forEachElement([](Rux8u& m) { m = 1; });
  Rux64f mean = 0, sd = -1;
  ASSERT_EQ(ruxStatusOk, ruxiMean_StdDev_8u_C1R(src.data(), src.step(), {w, h}, &mean, &sd));
  EXPECT_EQ(255.0, mean);
  EXPECT_EQ(0.0, sd);
  ASSERT_EQ(ruxStatusOk,
            ruxiMean_8u_C1MR(src.data(), src.step(), mask.data(), mask.step(), {w, h}, &mean));
  EXPECT_EQ(255.0, mean);
  int sum = 0;
  int64_t sumSq = 0;
  m6_rxcvSumSq_8u_C1R(src.data(), src.step(), w, h, &sum, &sumSq);
  // 2,193,408,000 - 2^32 = -2,101,559,296, the wrapped value a 32-bit int sum holds.
  EXPECT_EQ(static_cast<int>(2193408000u), sum);
  // 8,601,600 x 65025 = 559,329,040,000, which fits easily in 64 bits.
  EXPECT_EQ(int64_t{8601600} * 65025, sumSq);
}

TEST_P(StatisticsTest, ExportedKernelsReturnExactSums) {
  // An odd width of 45 leaves a remainder after any power-of-two vector block.
  const int w = 45, h = 3;
  GuardedImage<Rux8s> s1(w, h), s3(w, h, 3);
  GuardedImage<Rux8u> mask(w, h);
  s1.fillRandom(1);
  s3.fillRandom(2);
  mask.fillRandom(3);
  // The mask holds only 0 and 1, about half the pixels each.
  mask.forEachElement([](Rux8u& m) { m = m & 1; });
  // Recomputes the sum, the sum of squares and the count from scratch on each call; v * v is at
  // most 16384, so the int product cannot overflow.
  const auto exact = [&](const GuardedImage<Rux8s>& img, bool masked, int channel,
                         int64_t& sum, int64_t& sq, int& count) {
    sum = sq = count = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (masked && mask.at(x, y) == 0) continue;
        const int v = img.at(x, y, channel);
        sum += v;
        sq += v * v;
        ++count;
      }
    }
  };
  int64_t sum, sq;
  int count, gotSum = 0, gotCount = 0;
  int64_t gotSq = 0;
  exact(s1, true, 0, sum, sq, count);
  ownSum_8s_C1MR(s1.data(), s1.step(), mask.data(), mask.step(), w, h, &gotSum, &gotCount);
  EXPECT_EQ(sum, gotSum);
  EXPECT_EQ(count, gotCount);
  m6_rxcvSumSq_8s_C1MR(s1.data(), s1.step(), mask.data(), mask.step(), w, h, &gotSum, &gotSq,
                       &gotCount);
  EXPECT_EQ(sum, gotSum);
  EXPECT_EQ(sq, gotSq);
  EXPECT_EQ(count, gotCount);
  exact(s1, false, 0, sum, sq, count);
  ownSumSq_8s_C1R(s1.data(), s1.step(), w, h, &gotSum, &gotSq);
  EXPECT_EQ(sum, gotSum);
  EXPECT_EQ(sq, gotSq);
  m6_rxcvSumSq_8s_C1R(s1.data(), s1.step(), w, h, &gotSum, &gotSq);
  EXPECT_EQ(sum, gotSum);
  EXPECT_EQ(sq, gotSq);
  for (int channel = 0; channel < 3; ++channel) {
    SCOPED_TRACE(::testing::Message() << "channel " << channel);
    exact(s3, false, channel, sum, sq, count);
    // These kernels take a zero-based channel, unlike the public functions, which take coi from 1.
    m6_rxcvSumSq_8s_C3CR(s3.data(), s3.step(), w, h, channel, &gotSum, &gotSq,
                         m6_rxcvCoiMaskA + 48 * channel);
    EXPECT_EQ(sum, gotSum);
    EXPECT_EQ(sq, gotSq);
    exact(s3, true, channel, sum, sq, count);
    ownSum_8s_C3CMR(s3.data(), s3.step(), mask.data(), mask.step(), w, h, channel, &gotSum,
                    &gotCount);
    EXPECT_EQ(sum, gotSum);
    EXPECT_EQ(count, gotCount);
  }
}

TEST(StatisticsChecks, OrderOfChecks) {
  GuardedImage<Rux8u> u(100, 2), m(100, 2), u3(100, 2, 3);
  GuardedImage<float> f(100, 2), f3(100, 2, 3);
  Rux64f mean = 7.0, sd = 7.0;
  const int us = u.step(), ms = m.step(), fs = f.step(), f3s = f3.step();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  // Every call runs while the array is built, before any expectation. Each case passes several bad
  // arguments at once and records which status wins. The 32f step of 6 is not a multiple of
  // sizeof(float). The two 32f C3CMR functions report coi 4 and the step of 6 in opposite orders.
  const Case cases[] = {
      {"null result beats a zero size", ruxStatusNullPtr,
       ruxiMean_StdDev_8u_C1R(u.data(), us, {0, 0}, &mean, nullptr)},
      {"null mask", ruxStatusNullPtr,
       ruxiMean_8u_C1MR(u.data(), us, nullptr, ms, {100, 2}, &mean)},
      {"zero size beats a zero step", ruxStatusBadSize,
       ruxiMean_StdDev_8s_C1MR(reinterpret_cast<const Rux8s*>(u.data()), 0, m.data(), 0,
                               {0, 2}, &mean, &sd)},
      {"zero mask step", ruxStatusBadStep,
       ruxiMean_8u_C3CMR(u3.data(), u3.step(), m.data(), 0, {100, 2}, 9, &mean)},
      {"8-bit coi 0", ruxStatusBadCoi,
       ruxiMean_StdDev_8u_C3CR(u3.data(), u3.step(), {100, 2}, 0, &mean, &sd)},
      {"32f step of 6", ruxStatusStepNotAligned,
       ruxiMean_StdDev_32f_C1R(f.data(), 6, {1, 1}, &mean, &sd)},
      {"Mean 32f C3CMR: coi before alignment", ruxStatusBadCoi,
       ruxiMean_32f_C3CMR(f3.data(), 6, m.data(), ms, {1, 2}, 4, &mean)},
      {"Mean_StdDev 32f C3CMR: alignment before coi", ruxStatusStepNotAligned,
       ruxiMean_StdDev_32f_C3CMR(f3.data(), 6, m.data(), ms, {1, 2}, 4, &mean, &sd)},
      {"Mean_StdDev 32f C3CR: alignment before coi", ruxStatusStepNotAligned,
       ruxiMean_StdDev_32f_C3CR(f3.data(), 6, {1, 2}, 4, &mean, &sd)},
      {"mask step needs no alignment", ruxStatusOk,
       ruxiMean_32f_C1MR(f.data(), fs, m.data(), ms + 1, {99, 2}, &mean)},
      {"steps are not compared with the row", ruxStatusOk,
       ruxiMean_StdDev_8u_C1R(u.data(), 1, {100, 2}, &mean, &sd)},
      {"32f C3CMR with a good coi", ruxStatusOk,
       ruxiMean_StdDev_32f_C3CMR(f3.data(), f3s, m.data(), ms, {100, 2}, 3, &mean, &sd)},
  };
  // c.what names the failing case in the message.
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
}

}  // namespace
