// SPDX-License-Identifier: BSD-3-Clause
// Fixed 3x3 Sobel and Scharr derivatives: all eighteen members on every SIMD
// target against a direct evaluation of their kernels (one-column ROIs
// included, which must stay inside the ROI), random floats bit for bit
// against the scalar twin, known values, and the checks in their order.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "derivi6.h"
#include "filters/filters_scalar.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

namespace {

// One three-tap integer kernel. windowSum weights columns x-1, x, x+1 by `across` and rows y-1, y,
// y+1 by `down`, so each 3x3 weight is the product of one tap from each.
struct Kernel3 {
  int c[3];
};
// Odd kernel: c[0] == -c[2], which is what the half builder in FloatsMatchScalarTwinBitForBit
// tests for.
constexpr Kernel3 kDiff{{-1, 0, 1}};
constexpr Kernel3 kSmooth{{1, 2, 1}};
constexpr Kernel3 kSecond{{1, -2, 1}};
constexpr Kernel3 kScharr{{3, 10, 3}};

// Negates every tap. For an odd kernel such as kDiff this is the same as mirroring it, so {-1, 0,
// 1} becomes {1, 0, -1}.
Kernel3 flipped(Kernel3 k) { return {{-k.c[0], -k.c[1], -k.c[2]}}; }

// One member with a uniform call shape; flag and shift are ignored by the
// members without them.
template <typename Src, typename Dst>
struct Member {
  // Shown in SCOPED_TRACE so a failure names the member.
  std::string name;
  Kernel3 across, down;
  // These decide which flag and shift values the loops try. A member without them is only run with
  // flag 0 and shift 0.
  bool hasFlag, hasShift;
  // Uniform signature (src, srcStep, dst, dstStep, flag, roi, shift). It is built from the
  // capture-free lambdas below.
  std::function<RuxStatus(const Src*, int, Dst*, int, int, RuxiSize, int)> call;
};

// Flag 1 flips an odd vertical kernel.
Kernel3 downFor(const Kernel3& down, bool hasFlag, int flag) {
  // Flag 1 on Sobel3x3_Dy turns its down kernel {-1, 0, 1} into {1, 0, -1}, which is why
  // KnownValues expects -4 and -8 for flag 1. A member without a flag keeps its kernel even when
  // flag 1 is passed.
  return hasFlag && flag == 1 ? flipped(down) : down;
}

// Each macro drops the uniform parameters its function does not take. The `auto` parameters let
// one macro serve 8u, 8s and 32f pointers.
#define PLAIN(fn) [](auto s, int ss, auto d, int ds, int, RuxiSize roi, int) { return fn(s, ss, d, ds, roi); }
#define FLAG(fn) [](auto s, int ss, auto d, int ds, int f, RuxiSize roi, int) { return fn(s, ss, d, ds, f, roi); }
#define SHIFT(fn) [](auto s, int ss, auto d, int ds, int, RuxiSize roi, int sh) { return fn(s, ss, d, ds, roi, sh); }
#define FLAG_SHIFT(fn) [](auto s, int ss, auto d, int ds, int f, RuxiSize roi, int sh) { return fn(s, ss, d, ds, f, roi, sh); }

// Only the two specialisations below are defined, so integerMembers exists for uint8_t and int8_t
// alone.
template <typename Src>
std::vector<Member<Src, int16_t>> integerMembers();

template <>
std::vector<Member<uint8_t, int16_t>> integerMembers() {
  // The flag-taking members are Dy, DxDy and Scharr_Dy. Only the two Scharr members take a shift.
  return {{"Sobel3x3_Dx_8u16s", kDiff, kSmooth, false, false, PLAIN(ruxiSobel3x3_Dx_8u16s_C1R)},
          {"Sobel3x3_Dy_8u16s", kSmooth, kDiff, true, false, FLAG(ruxiSobel3x3_Dy_8u16s_C1R)},
          {"Sobel3x3_D2x_8u16s", kSecond, kSmooth, false, false, PLAIN(ruxiSobel3x3_D2x_8u16s_C1R)},
          {"Sobel3x3_D2y_8u16s", kSmooth, kSecond, false, false, PLAIN(ruxiSobel3x3_D2y_8u16s_C1R)},
          {"Sobel3x3_DxDy_8u16s", kDiff, kDiff, true, false, FLAG(ruxiSobel3x3_DxDy_8u16s_C1R)},
          {"Scharr_Dx_8u16s", kDiff, kScharr, false, true, SHIFT(ruxiScharr_Dx_8u16s_C1R)},
          {"Scharr_Dy_8u16s", kScharr, kDiff, true, true, FLAG_SHIFT(ruxiScharr_Dy_8u16s_C1R)}};
}

template <>
std::vector<Member<int8_t, int16_t>> integerMembers() {
  return {{"Sobel3x3_Dx_8s16s", kDiff, kSmooth, false, false, PLAIN(ruxiSobel3x3_Dx_8s16s_C1R)},
          {"Sobel3x3_Dy_8s16s", kSmooth, kDiff, true, false, FLAG(ruxiSobel3x3_Dy_8s16s_C1R)},
          {"Sobel3x3_D2x_8s16s", kSecond, kSmooth, false, false, PLAIN(ruxiSobel3x3_D2x_8s16s_C1R)},
          {"Sobel3x3_D2y_8s16s", kSmooth, kSecond, false, false, PLAIN(ruxiSobel3x3_D2y_8s16s_C1R)},
          {"Sobel3x3_DxDy_8s16s", kDiff, kDiff, true, false, FLAG(ruxiSobel3x3_DxDy_8s16s_C1R)},
          {"Scharr_Dx_8s16s", kDiff, kScharr, false, true, SHIFT(ruxiScharr_Dx_8s16s_C1R)},
          {"Scharr_Dy_8s16s", kScharr, kDiff, true, true, FLAG_SHIFT(ruxiScharr_Dy_8s16s_C1R)}};
}

// The 32f family has no D2x, D2y or DxDy members.
std::vector<Member<float, float>> floatMembers() {
  return {{"Sobel3x3_Dx_32f", kDiff, kSmooth, false, false, PLAIN(ruxiSobel3x3_Dx_32f_C1R)},
          {"Sobel3x3_Dy_32f", kSmooth, kDiff, true, false, FLAG(ruxiSobel3x3_Dy_32f_C1R)},
          {"Scharr_Dx_32f", kDiff, kScharr, false, true, SHIFT(ruxiScharr_Dx_32f_C1R)},
          {"Scharr_Dy_32f", kScharr, kDiff, true, true, FLAG_SHIFT(ruxiScharr_Dy_32f_C1R)}};
}

// The clamp gives the replicated border. A coordinate of -1 reads column or row 0, and width reads
// width - 1.
int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The exact sum of the 3x3 window, borders replicated.
template <typename Src>
int64_t windowSum(const GuardedImage<Src>& src, int x, int y, const Kernel3& across,
                  const Kernel3& down) {
  // The exact sum is formed in 64 bits before any shift. With 8-bit inputs its magnitude stays at
  // most 4080 (Scharr: taps 3 + 10 + 3 = 16 times a difference of at most 255).
  int64_t sum = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // i picks the row through down.c, and j picks the column through across.c.
      sum += int64_t{down.c[i]} * across.c[j] *
             static_cast<int64_t>(src.at(clampInt(x + j - 1, 0, src.width() - 1),
                                         clampInt(y + i - 1, 0, src.height() - 1)));
    }
  }
  return sum;
}

// Widths 1 to 4 make the left and right borders meet or nearly meet, and the larger widths come in
// adjacent pairs.
const int kWidths[] = {1, 2, 3, 4, 17, 18, 33, 34, 66, 67, 100};
// Heights start at 2 because a single row is rejected with ruxStatusBadSize.
const int kHeights[] = {2, 3, 7};

class Fixed3x3Test : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(Fixed3x3Test);

template <typename Src>
void checkIntegerMembers() {
  for (const auto& m : integerMembers<Src>()) {
    for (int flag : {0, 1}) {
      if (flag == 1 && !m.hasFlag) continue;
      // The expected value shifts by shift & 31, so 37 is checked as 5. At 15 and 16 every sum (at
      // most 4080 in magnitude) collapses to 0 or -1.
      for (int shift : {0, 1, 3, 15, 16, 37}) {
        if (shift != 0 && !m.hasShift) continue;
        for (int w : kWidths) {
          for (int h : kHeights) {
            SCOPED_TRACE(::testing::Message() << m.name << " flag " << flag << " shift "
                                              << shift << " " << w << "x" << h);
            GuardedImage<Src> src(w, h);
            src.fillRandom(w * 31 + h + shift);
            // The snapshot lets unchanged() confirm the source was only read.
            src.snapshot();
            GuardedImage<int16_t> out(w, h), want(w, h);
            const Kernel3 down = downFor(m.down, m.hasFlag, flag);
            for (int y = 0; y < h; ++y) {
              for (int x = 0; x < w; ++x) {
                // The narrowing cast is exact because the sums above fit int16 before the shift.
                want.at(x, y) = static_cast<int16_t>(windowSum(src, x, y, m.across, down) >>
                                                     (shift & 31));
              }
            }
            // Flag and shift are passed to every member. The wrappers drop whichever ones a member
            // does not take.
            ASSERT_EQ(ruxStatusOk, m.call(src.data(), src.step(), out.data(), out.step(), flag,
                                          RuxiSize{w, h}, shift));
            EXPECT_TRUE(sameImage(out, want));
            EXPECT_TRUE(out.guardsIntact());
            EXPECT_TRUE(src.unchanged());
          }
        }
      }
    }
  }
}

TEST_P(Fixed3x3Test, IntegerMembersMatchDefinition) {
  checkIntegerMembers<uint8_t>();
  checkIntegerMembers<int8_t>();
}

// Integer-valued floats: every sum is exact, and 2^-shift scales exactly.
TEST_P(Fixed3x3Test, FloatMembersMatchDefinition) {
  // Shift 140 is tried for floats although integer shifts are checked modulo 32. 4080 x 2^-140 is
  // about 2^-128, a subnormal, yet even a sum of 1 lands at 2^-140, above 2^-149, so ldexp stays
  // exact.
  for (const auto& m : floatMembers()) {
    for (int flag : {0, 1}) {
      if (flag == 1 && !m.hasFlag) continue;
      for (int shift : {0, 3, 140}) {
        if (shift != 0 && !m.hasShift) continue;
        for (int w : kWidths) {
          SCOPED_TRACE(::testing::Message() << m.name << " flag " << flag << " shift " << shift
                                            << " width " << w);
          GuardedImage<float> src(w, 5), out(w, 5), want(w, 5);
          std::mt19937 rng(w);
          // The values are integers from -255 to 255, so every window sum is an integer of
          // magnitude at most 4080 and is exact in float.
          src.forEachElement([&](float& v) { v = static_cast<float>(static_cast<int>(rng() % 511) - 255); });
          const Kernel3 down = downFor(m.down, m.hasFlag, flag);
          for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < w; ++x) {
              want.at(x, y) = std::ldexp(static_cast<float>(windowSum(src, x, y, m.across, down)),
                                         -shift);
            }
          }
          ASSERT_EQ(ruxStatusOk, m.call(src.data(), src.step(), out.data(), out.step(), flag,
                                        RuxiSize{w, 5}, shift));
          for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < w; ++x) {
              // == rather than bits: the pair form may give -0 for an exact 0.
              ASSERT_TRUE(out.at(x, y) == want.at(x, y))
                  << "at " << x << "," << y << ": " << out.at(x, y) << " want " << want.at(x, y);
            }
          }
          EXPECT_TRUE(out.guardsIntact());
        }
      }
    }
  }
}

// Random floats: every target gives the scalar twin's bits.
TEST_P(Fixed3x3Test, FloatsMatchScalarTwinBitForBit) {
  using derivi6::kernels::HalfKernel32f;
  // Builds the half kernel from the centre and right taps, marking it odd when the outer taps are
  // opposite. kDiff gives odd with {0, 1}, and kScharr gives even with {10, 3}.
  const auto half = [](const Kernel3& k) {
    const bool odd = k.c[0] == -k.c[2];
    return HalfKernel32f{1, odd, {static_cast<float>(k.c[1]), static_cast<float>(k.c[2]), 0, 0}};
  };
  for (const auto& m : floatMembers()) {
    for (int shift : {0, 5, 127, 200}) {
      if (shift != 0 && !m.hasShift) continue;
      for (int w : {1, 5, 40, 67}) {
        SCOPED_TRACE(::testing::Message() << m.name << " shift " << shift << " width " << w);
        GuardedImage<float> src(w, 6), out(w, 6), want(w, 6);
        // Non-integer values in plus or minus 1e3 make rounding depend on the order of additions,
        // so the comparison is with the scalar twin's bits, not exact sums.
        src.fillRandom(w + shift, -1e3, 1e3);
        // Flag 1 is used for every member. downFor flips only those that have a flag, matching
        // what the call below does with flag 1.
        const Kernel3 down = downFor(m.down, m.hasFlag, 1);
        for (int y = 0; y < 6; ++y) {
          // Rows y-1 and y+1 are clamped into 0..5 by hand, giving the same replicated border as
          // windowSum.
          const float* rows[3] = {src.rowPtr(y == 0 ? 0 : y - 1), src.rowPtr(y),
                                  src.rowPtr(y == 5 ? 5 : y + 1)};
          for (int x = 0; x < w; ++x) {
            want.at(x, y) =
                derivi6::scalar::filter3x3At(rows, w, x, half(m.across), half(down), shift);
          }
        }
        ASSERT_EQ(ruxStatusOk, m.call(src.data(), src.step(), out.data(), out.step(), 1,
                                      RuxiSize{w, 6}, shift));
        EXPECT_TRUE(sameImage(out, want));
      }
    }
  }
}

TEST_P(Fixed3x3Test, KnownValues) {
  // The ramp holds the column index, the rows image holds the row index, and the dot image has one
  // pixel set.
  const int w = 40, h = 5;
  GuardedImage<uint8_t> ramp(w, h), rows(w, h), dot(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      ramp.at(x, y) = static_cast<uint8_t>(x);
      rows.at(x, y) = static_cast<uint8_t>(y);
    }
  }
  dot.at(20, 2) = 100;
  GuardedImage<int16_t> out(w, h);
  const RuxiSize roi{w, h};
  const auto at = [&](int x, int y) { return out.at(x, y); };

  // d/dx of the column index: 8 inside, 4 at the replicated borders.
  ASSERT_EQ(ruxStatusOk, ruxiSobel3x3_Dx_8u16s_C1R(ramp.data(), ramp.step(), out.data(), out.step(), roi));
  for (int y = 0; y < h; ++y) {
    // At column 0 the left neighbour clamps to column 0, so the difference is 1 - 0 = 1, times 1 +
    // 2 + 1 = 4. Inside, 21 - 19 = 2 gives 8.
    EXPECT_EQ(4, at(0, y));
    EXPECT_EQ(8, at(20, y));
    EXPECT_EQ(4, at(w - 1, y));
  }
  // d/dy of the row index, sign by flag.
  for (int flag : {0, 1}) {
    const int sign = flag == 0 ? 1 : -1;
    ASSERT_EQ(ruxStatusOk,
              ruxiSobel3x3_Dy_8u16s_C1R(rows.data(), rows.step(), out.data(), out.step(), flag, roi));
    // The same shape down the rows: 4 at the clamped top and bottom rows, 8 at row 2, negated with
    // flag 1.
    EXPECT_EQ(4 * sign, at(7, 0));
    EXPECT_EQ(8 * sign, at(7, 2));
    EXPECT_EQ(4 * sign, at(7, h - 1));
  }
  // Second derivative along x of one pixel.
  ASSERT_EQ(ruxStatusOk, ruxiSobel3x3_D2x_8u16s_C1R(dot.data(), dot.step(), out.data(), out.step(), roi));
  // The products of kSecond across and kSmooth down times 100: centre -2 x 2 x 100, sides 1 x 2 x
  // 100, above and below -2 x 1 x 100, diagonals 1 x 1 x 100.
  EXPECT_EQ(-400, at(20, 2));
  EXPECT_EQ(200, at(19, 2));
  EXPECT_EQ(200, at(21, 2));
  EXPECT_EQ(-200, at(20, 1));
  EXPECT_EQ(-200, at(20, 3));
  EXPECT_EQ(100, at(19, 1));
  EXPECT_EQ(100, at(21, 3));
  // Scharr of the column index: 32 inside, 8 after a shift of 2.
  ASSERT_EQ(ruxStatusOk, ruxiScharr_Dx_8u16s_C1R(ramp.data(), ramp.step(), out.data(), out.step(), roi, 0));
  // The difference is 11 - 9 = 2 in each row, times Scharr's 3 + 10 + 3 = 16. A shift of 2 then
  // gives 32 >> 2 = 8.
  EXPECT_EQ(32, at(10, 2));
  ASSERT_EQ(ruxStatusOk, ruxiScharr_Dx_8u16s_C1R(ramp.data(), ramp.step(), out.data(), out.step(), roi, 2));
  EXPECT_EQ(8, at(10, 2));
  // A finished sum of -1 shifted by 5 stays -1 (rounds towards minus
  // infinity): across differences 3 and -1 in rows 1 and 2 give
  // 3 x 3 + 10 x -1 at (20, 2).
  GuardedImage<int8_t> minusOne(w, h);
  minusOne.at(21, 1) = 3;
  minusOne.at(21, 2) = -1;
  ASSERT_EQ(ruxStatusOk, ruxiScharr_Dx_8s16s_C1R(minusOne.data(), minusOne.step(), out.data(),
                                                 out.step(), roi, 5));
  EXPECT_EQ(-1, at(20, 2));
  EXPECT_EQ(0, at(22, 2));  // 3 x -3 + 10 x 1 = 1
}

// A one-column ROI stays inside the ROI: horizontal differences are 0 and
// the 1 2 1 and 3 10 3 sums are 4 and 16 times the pixel.
TEST_P(Fixed3x3Test, OneColumnStaysInsideTheRoi) {
  GuardedImage<uint8_t> src(1, 4, 1, 0);  // back-to-back rows: any column 1 is row y + 1
  // The column holds 10, 20, 30, 40.
  for (int y = 0; y < 4; ++y) src.at(0, y) = static_cast<uint8_t>(10 * (y + 1));
  GuardedImage<int16_t> out(1, 4, 1, 0);
  const RuxiSize roi{1, 4};
  ASSERT_EQ(ruxStatusOk, ruxiSobel3x3_Dx_8u16s_C1R(src.data(), src.step(), out.data(), out.step(), roi));
  // A read outside the column would see the next row's pixel through the back-to-back rows and
  // give a non-zero difference.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(0, out.at(0, y));
  ASSERT_EQ(ruxStatusOk,
            ruxiSobel3x3_Dy_8u16s_C1R(src.data(), src.step(), out.data(), out.step(), 0, roi));
  // Column values 10 20 30 40: rows 0..3 get 4 x (20 - 10), 4 x 20, 4 x 20, 4 x 10.
  EXPECT_EQ(40, out.at(0, 0));
  EXPECT_EQ(80, out.at(0, 1));
  EXPECT_EQ(80, out.at(0, 2));
  EXPECT_EQ(40, out.at(0, 3));
  ASSERT_EQ(ruxStatusOk,
            ruxiScharr_Dy_8u16s_C1R(src.data(), src.step(), out.data(), out.step(), 1, roi, 0));
  // Flag 1 makes the down kernel {1, 0, -1}. At row 0 the row above clamps to 10 and the row below
  // is 20, so the result is 16 x (10 - 20) = -160.
  EXPECT_EQ(-160, out.at(0, 0));
  EXPECT_TRUE(out.guardsIntact());
}

// Checks, first failure wins, nothing written.
TEST(Fixed3x3Checks, OrderOfChecks) {
  GuardedImage<uint8_t> s(32, 4);
  GuardedImage<int16_t> d(32, 4);
  GuardedImage<float> fs(8, 4), fd(8, 4);
  const int ss = s.step(), ds = d.step();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  // Every call runs while the array is initialised. Each case carries two faults, and the expected
  // status names the check that comes first.
  const Case cases[] = {
      {"null source beats everything", ruxStatusNullPtr,
       ruxiSobel3x3_Dx_8u16s_C1R(nullptr, 0, d.data(), 0, {0, 0})},
      {"null destination", ruxStatusNullPtr,
       ruxiScharr_Dy_8s16s_C1R(reinterpret_cast<const int8_t*>(s.data()), ss, nullptr, ds, 2, {32, 4}, -1)},
      {"zero step beats size", ruxStatusBadStep, ruxiSobel3x3_Dx_8u16s_C1R(s.data(), ss, d.data(), 0, {0, 0})},
      {"one row", ruxStatusBadSize, ruxiSobel3x3_D2y_8u16s_C1R(s.data(), ss, d.data(), ds, {32, 1})},
      {"zero width", ruxStatusBadSize, ruxiSobel3x3_Dx_8u16s_C1R(s.data(), ss, d.data(), ds, {0, 4})},
      {"odd 16-bit step before the flag", ruxStatusStepNotAligned,
       ruxiSobel3x3_Dy_8u16s_C1R(s.data(), ss, d.data(), ds + 1, 2, {32, 4})},
      {"32f step not a multiple of 4", ruxStatusStepNotAligned,
       ruxiSobel3x3_Dx_32f_C1R(fs.data(), fs.step() + 2, fd.data(), fd.step(), {8, 4})},
      {"flag 2", ruxStatusBadArg, ruxiSobel3x3_DxDy_8u16s_C1R(s.data(), ss, d.data(), ds, 2, {32, 4})},
      {"flag before shift", ruxStatusBadArg,
       ruxiScharr_Dy_32f_C1R(fs.data(), fs.step(), fd.data(), fd.step(), -1, {8, 4}, -1)},
      {"shift -1", ruxStatusBadArg, ruxiScharr_Dx_8u16s_C1R(s.data(), ss, d.data(), ds, {32, 4}, -1)},
      {"D2x 8u: destination step below source step", ruxStatusBadSize,
       ruxiSobel3x3_D2x_8u16s_C1R(s.data(), 100, d.data(), 64, {32, 2})},
      {"D2x 8u: source step below the width", ruxStatusBadSize,
       ruxiSobel3x3_D2x_8u16s_C1R(s.data(), 31, d.data(), 64, {32, 2})},
  };
  // The statuses were already produced above, so this only compares them.
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_TRUE(d.unchanged());
  EXPECT_TRUE(fd.unchanged());

  // The 8s twin of D2x does not compare steps with the width.
  GuardedImage<int8_t> wide(32, 2, 1, 100 - 32);
  GuardedImage<int16_t> narrowStep = GuardedImage<int16_t>::withStep(32, 2, 1, 64);
  // The same step pair that the 8u D2x rejects (source 100, destination 64) is accepted here, and
  // the guards must still hold.
  EXPECT_EQ(ruxStatusOk, ruxiSobel3x3_D2x_8s16s_C1R(wide.data(), 100, narrowStep.data(), 64, {32, 2}));
  EXPECT_TRUE(narrowStep.guardsIntact());
}

}  // namespace
