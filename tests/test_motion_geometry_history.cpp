// SPDX-License-Identifier: BSD-3-Clause
// Motion history: every SIMD target against the per-pixel reference at the
// widths where the loop stages change, for both threshold forms; the worked
// values with -0.0, NaN patterns and thr = 0 written out by hand; layouts;
// and the check order.
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "derivi6.h"
#include "motion_geometry/motion_history_scalar.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

namespace {

// Each power of two from 4 to 128 appears with its neighbours, so every loop stage is entered
// exactly, one short and one over; 1, 3 and 200 cover the narrowest widths and a wide one.
const int kWidths[] = {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33,
                       63, 64, 65, 127, 128, 129, 200};

// silPad and mhiPad are passed as the last GuardedImage argument for the silhouette and the
// history; when both are 0, the two images can be walked as one long row.
struct Layout {
  const char* name;
  int height;
  int silPad;  // 0 for both: rows back to back, walked as one long row
  int mhiPad;
};
// The last layout pads only the history, so the two images never both qualify as one long row.
const Layout kLayouts[] = {{"one row", 1, 5, 12},
                           {"padded", 3, 7, 4},
                           {"contiguous", 4, 0, 0},
                           {"only the silhouette contiguous", 3, 0, 8}};

// memcpy reinterprets the bits without breaking aliasing rules, so -0.0 and NaN sign bits survive
// exactly.
float fromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}
uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Two quiet NaNs that differ only in the sign bit; the worked cases below keep the positive one
// and clear the negative one.
const uint32_t kPosNaN = 0x7FC00001u, kNegNaN = 0xFFC00001u;

// History values that sit on every boundary of the comparison for the given
// threshold, plus the special patterns.
std::vector<uint32_t> interestingValues(float thr) {
  // t + 1 and t - 1 are the neighbouring bit patterns on either side of thr; for thr = +0 the
  // unsigned t - 1 wraps to all ones, which is a negative NaN pattern.
  const uint32_t t = bitsOf(thr);
  return {t, t + 1, t - 1, bitsOf(0.0f), bitsOf(-0.0f), kPosNaN, kNegNaN,
          bitsOf(std::numeric_limits<float>::infinity()),
          bitsOf(-std::numeric_limits<float>::infinity()), bitsOf(-1.0f),
          bitsOf(1e-40f), bitsOf(-1e-40f), bitsOf(thr * 0.5f), bitsOf(thr * 2.0f)};
}

class MotionHistoryTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(MotionHistoryTest);

// Each result is compared with two references: the per-pixel scalar rule, and a second entry point
// that takes raw bit patterns.
TEST_P(MotionHistoryTest, MatchesReferenceAtEveryWidthAndThresholdForm) {
  struct Stamp {
    float timestamp, duration;
  };
  // Positive thr (signed-pattern form), thr = +0, thr = -0 is impossible
  // from a subtraction, negative thr, NaN thr from a NaN duration.
  const Stamp stamps[] = {{10.0f, 3.0f}, {5.0f, 5.0f}, {2.0f, 7.5f},
                          {-1.0f, 0.0f}, {1.0f, std::numeric_limits<float>::quiet_NaN()}};
  for (const Stamp& st : stamps) {
    // thr is the float subtraction timestamp - duration: the stamps give 7, +0, -5.5, -1 and NaN.
    const float thr = st.timestamp - st.duration;
    const std::vector<uint32_t> special = interestingValues(thr);
    for (const Layout& layout : kLayouts) {
      for (int w : kWidths) {
        SCOPED_TRACE(::testing::Message() << layout.name << " width " << w << " thr " << thr);
        GuardedImage<uint8_t> sil(w, layout.height, 1, layout.silPad);
        GuardedImage<float> mhi(w, layout.height, 1, layout.mhiPad);
        GuardedImage<float> want(w, layout.height, 1, layout.mhiPad);
        // The seed comes from the width and the height, so each configuration gets its own data
        // and every failure can be reproduced.
        std::mt19937 rng(w * 31 + layout.height);
        // About a third of the silhouette pixels are forced to zero, so the clearing branch and
        // the stamping branch both occur often.
        sil.forEachElement(
            [&](uint8_t& v) { v = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng()); });
        int i = 0;
        // Pixels alternate between boundary or special patterns and ordinary values, so each
        // vector group mixes the two.
        mhi.forEachElement([&](float& v) {
          v = (i++ % 2 == 0) ? fromBits(special[rng() % special.size()])
                             : std::uniform_real_distribution<float>(-20.0f, 20.0f)(rng);
        });
        for (int y = 0; y < layout.height; ++y) {
          for (int x = 0; x < w; ++x) {
            // Expected values are computed from the untouched history before the in-place call
            // overwrites mhi.
            want.at(x, y) = fromBits(derivi6::scalar::updateHistory(
                sil.at(x, y), bitsOf(mhi.at(x, y)), bitsOf(st.timestamp), bitsOf(thr)));
          }
        }
        // A copy made element by element: the guard layout depends on where
        // each buffer lands.
        GuardedImage<float> viaKernel(w, layout.height, 1, layout.mhiPad);
        // This copy is taken before the first call rewrites mhi, so the second entry point starts
        // from the same history.
        for (int y = 0; y < layout.height; ++y) {
          for (int x = 0; x < w; ++x) viaKernel.at(x, y) = mhi.at(x, y);
        }
        // The snapshot lets unchanged() confirm that the in-place call only reads the silhouette.
        sil.snapshot();
        const RuxiSize roi{w, layout.height};
        ASSERT_EQ(ruxStatusOk,
                  ruxiUpdateMotionHistory_8u32f_C1IR(sil.data(), sil.step(), mhi.data(),
                                                     mhi.step(), roi, st.timestamp,
                                                     st.duration));
        EXPECT_TRUE(sameImage(mhi, want));
        EXPECT_TRUE(mhi.guardsIntact());
        EXPECT_TRUE(sil.unchanged());

        // This entry point takes width and height separately, and timestamp and thr as float bit
        // patterns cast to Rux32s; it reports success as 0.
        EXPECT_EQ(0, m6_rxcvUpdateMotionHistory_8u32f_C1IR(
                         sil.data(), sil.step(), viaKernel.data(), viaKernel.step(), w,
                         layout.height, static_cast<Rux32s>(bitsOf(st.timestamp)),
                         static_cast<Rux32s>(bitsOf(thr))));
        EXPECT_TRUE(sameImage(viaKernel, want));
        EXPECT_TRUE(viaKernel.guardsIntact());
      }
    }
  }
}

// The rule written out value by value, independent of the reference. Each
// case fills a whole 70-pixel row, so the vector body and the tail both see
// it on every target.
TEST_P(MotionHistoryTest, WorkedValues) {
  struct Case {
    const char* what;
    float timestamp, duration;
    uint8_t silhouette;
    // Inputs and results are stored as bit patterns, so the sign of zero and of NaN is compared
    // exactly.
    uint32_t before, after;  // bit patterns
  };
  // negZero is the sign bit alone.
  const uint32_t ten = bitsOf(10.0f), zero = 0u, negZero = 0x80000000u;
  const Case cases[] = {
      {"moving pixel takes the timestamp", 10, 3, 1, bitsOf(6.5f), ten},
      {"silhouette 255 stamps alike", 10, 3, 255, bitsOf(9.0f), ten},
      {"older than thr = 7 is cleared", 10, 3, 0, bitsOf(6.5f), zero},
      {"equal to thr survives", 10, 3, 0, bitsOf(7.0f), bitsOf(7.0f)},
      {"newer survives", 10, 3, 0, bitsOf(9.0f), bitsOf(9.0f)},
      {"negative below positive thr", 10, 3, 0, bitsOf(-1.0f), zero},
      {"-0.0 below positive thr", 10, 3, 0, negZero, zero},
      {"positive NaN above thr is kept", 10, 3, 0, kPosNaN, kPosNaN},
      {"negative NaN below thr is cleared", 10, 3, 0, kNegNaN, zero},
      {"duration 0: older than now cleared", 4, 0, 0, bitsOf(3.5f), zero},
      {"duration 0: equal to now stays", 4, 0, 0, bitsOf(4.0f), bitsOf(4.0f)},
      {"thr 0: negative cleared", 5, 5, 0, bitsOf(-2.0f), zero},
      {"thr 0: -0.0 becomes +0.0", 5, 5, 0, negZero, zero},
      {"thr 0: +0.0 stays", 5, 5, 0, zero, zero},
      {"thr 0: positive stays", 5, 5, 0, bitsOf(1e-30f), bitsOf(1e-30f)},
      {"thr 0: negative NaN cleared", 5, 5, 0, kNegNaN, zero},
      {"thr 0: positive NaN kept", 5, 5, 0, kPosNaN, kPosNaN},
      {"negative thr: -0.0 stays", -1, 1, 0, negZero, negZero},
      {"negative thr: -2.5 below -2", -1, 1, 0, bitsOf(-2.5f), zero},
      {"negative thr: -2 stays", -1, 1, 0, bitsOf(-2.0f), bitsOf(-2.0f)},
      {"negative thr: -1.5 stays", -1, 1, 0, bitsOf(-1.5f), bitsOf(-1.5f)},
      {"negative timestamp stamped bit for bit", -0.0f, 0, 9, zero, negZero},
  };
  const int w = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two rows confirm that the row step is applied between rows.
    GuardedImage<uint8_t> sil(w, 2);
    GuardedImage<float> mhi(w, 2);
    sil.forEachElement([&](uint8_t& v) { v = c.silhouette; });
    mhi.forEachElement([&](float& v) { v = fromBits(c.before); });
    ASSERT_EQ(ruxStatusOk, ruxiUpdateMotionHistory_8u32f_C1IR(
                               sil.data(), sil.step(), mhi.data(), mhi.step(), {w, 2},
                               c.timestamp, c.duration));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < w; ++x) {
        // Bit comparison tells +0.0 from -0.0, which a float equality check would treat as equal.
        ASSERT_EQ(c.after, bitsOf(mhi.at(x, y))) << "pixel (" << x << ", " << y << ")";
      }
    }
    EXPECT_TRUE(mhi.guardsIntact());
  }
}

TEST_P(MotionHistoryTest, ContiguousAndPaddedLayoutsAgree) {
  const int w = 45, h = 6;
  GuardedImage<uint8_t> silTight(w, h, 1, 0), silPadded(w, h, 1, 13);
  GuardedImage<float> tight(w, h, 1, 0), padded(w, h, 1, 20);
  std::mt19937 rng(5);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Silhouette and history values are identical in both layouts, so any difference can only
      // come from the row stepping.
      silTight.at(x, y) = silPadded.at(x, y) = rng() % 2 ? 0 : 7;
      // History values are multiples of 0.25 from 0 to 24.75; with timestamp 30 and duration 12,
      // thr is 18. An unmoving pixel at 17.75 is cleared, one at 18 stays, and a moving pixel
      // becomes 30.
      tight.at(x, y) = padded.at(x, y) = static_cast<float>(rng() % 100) * 0.25f;
    }
  }
  ASSERT_EQ(ruxStatusOk, ruxiUpdateMotionHistory_8u32f_C1IR(silTight.data(), silTight.step(),
                                                            tight.data(), tight.step(),
                                                            {w, h}, 30.0f, 12.0f));
  ASSERT_EQ(ruxStatusOk, ruxiUpdateMotionHistory_8u32f_C1IR(
                             silPadded.data(), silPadded.step(), padded.data(),
                             padded.step(), {w, h}, 30.0f, 12.0f));
  EXPECT_TRUE(sameImage(padded, tight));
  EXPECT_TRUE(padded.guardsIntact());
  EXPECT_TRUE(tight.guardsIntact());
}

// Combined profile: null pointers, one -6 for sizes and steps, the negative
// duration, then an empty ROI succeeds. Nothing is written on any of them.
TEST(MotionHistoryChecks, OrderOfChecks) {
  GuardedImage<uint8_t> sil(8, 2);
  GuardedImage<float> mhi(8, 2);
  // A known fill plus a snapshot makes any write by a rejected call visible through unchanged().
  mhi.forEachElement([](float& v) { v = 1.0f; });
  mhi.snapshot();
  const uint8_t* s = sil.data();
  float* m = mhi.data();
  const int ss = sil.step(), ms = mhi.step();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  // All calls run in the array initializer, in order, before any status is compared.
  const Case cases[] = {
      {"null silhouette beats negative size", ruxStatusNullPtr,
       ruxiUpdateMotionHistory_8u32f_C1IR(nullptr, ss, m, ms, {-1, 2}, 5, 1)},
      {"null history", ruxStatusNullPtr,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, nullptr, ms, {8, 2}, 5, 1)},
      {"negative width", ruxStatusBadSize,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, ms, {-1, 2}, 5, 1)},
      {"negative height", ruxStatusBadSize,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, ms, {8, -3}, 5, 1)},
      {"silhouette step shorter than a row", ruxStatusBadSize,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, 7, m, ms, {8, 2}, 5, 1)},
      {"history step shorter than a row", ruxStatusBadSize,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, 28, {8, 2}, 5, 1)},
      {"history step not a multiple of 4", ruxStatusBadSize,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, 4 * 8 + 2, {8, 2}, 5, 1)},
      {"zero steps are fine for an empty ROI", ruxStatusOk,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, 0, m, 0, {0, 2}, 5, 1)},
      {"size before duration", ruxStatusBadSize,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, ms, {-1, 2}, 5, -1)},
      {"negative duration", ruxStatusOutOfRange,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, ms, {8, 2}, 5, -1)},
      {"negative duration beats empty ROI", ruxStatusOutOfRange,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, ms, {0, 2}, 5, -1)},
      {"-0.0 duration passes (empty ROI)", ruxStatusOk,
       ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, ms, {8, 0}, 5, -0.0f)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_TRUE(mhi.unchanged());

  // A NaN duration passes the check (0 > NaN is false); thr is NaN then.
  EXPECT_EQ(ruxStatusOk, ruxiUpdateMotionHistory_8u32f_C1IR(s, ss, m, ms, {8, 2}, 5, nan));
  // The NaN call may rewrite history pixels, so only the guards are checked here, not unchanged().
  EXPECT_TRUE(mhi.guardsIntact());
}

}  // namespace
