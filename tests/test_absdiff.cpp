// SPDX-License-Identifier: BSD-3-Clause
// Absolute difference: every SIMD target against the per-pixel reference at
// the widths where the loop stages change, the clamped constant, float
// special values and the check order.
#include <cmath>
#include <limits>
#include <vector>

#include "derivi6.h"
#include "absdiff/absdiff_scalar.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

namespace {

// Widths around every vector and unroll boundary from 16 to 64 lanes.
const int kWidths[] = {1, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65,
                       127, 128, 129, 255, 256, 257, 300};

struct Layout {
  const char* name;
  int height;
  int pad;  // 0: rows back to back, walked as one long row
};
const Layout kLayouts[] = {{"one row", 1, 5}, {"padded", 3, 7}, {"contiguous", 4, 0}};

class AbsDiffTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(AbsDiffTest);

// Each TEST_P of this fixture runs once for every compiled SIMD target the CPU supports, so the
// reference comparison below is repeated per target.
TEST_P(AbsDiffTest, Matches8uReferenceAtEveryWidth) {
  for (const Layout& layout : kLayouts) {
    for (int w : kWidths) {
      SCOPED_TRACE(::testing::Message() << layout.name << " width " << w);
      // All four images share one layout, so their steps are equal; the default padding here is
      // the layout's pad in bytes, so width 33 in the padded layout gives a step of 40.
      GuardedImage<uint8_t> a(w, layout.height, 1, layout.pad);
      GuardedImage<uint8_t> b(w, layout.height, 1, layout.pad);
      GuardedImage<uint8_t> out(w, layout.height, 1, layout.pad);
      GuardedImage<uint8_t> want(w, layout.height, 1, layout.pad);
      // Seeds come from the width, so each width gets its own data and a and b never share a seed.
      a.fillRandom(w);
      b.fillRandom(w + 1000);
      // The snapshots are taken after filling, so unchanged() below checks that the call did not
      // write its sources.
      a.snapshot();
      b.snapshot();
      for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < w; ++x) {
          // The expected image is built pixel by pixel from the scalar reference before any
          // library call runs.
          want.at(x, y) = derivi6::scalar::absDiff8u(a.at(x, y), b.at(x, y));
        }
      }
      const RuxiSize roi{w, layout.height};
      // ASSERT ends this target's run on a failing status, so the comparisons below only ever see
      // a completed call.
      ASSERT_EQ(ruxStatusOk, ruxiAbsDiff_8u_C1R(a.data(), a.step(), b.data(),
                                                b.step(), out.data(),
                                                out.step(), roi));
      EXPECT_TRUE(sameImage(out, want));
      EXPECT_TRUE(out.guardsIntact());
      EXPECT_TRUE(a.unchanged());
      EXPECT_TRUE(b.unchanged());

      // The exported kernel computes the same without checks.
      GuardedImage<uint8_t> viaKernel(w, layout.height, 1, layout.pad);
      // The kernel reports success as 0 and writes into a fresh zero-filled image, which must then
      // match the same reference and leave its guards alone.
      EXPECT_EQ(0, ownAbsDiff_8u_C1R(a.data(), a.step(), b.data(), b.step(),
                                     viaKernel.data(), viaKernel.step(), roi));
      EXPECT_TRUE(sameImage(viaKernel, want));
      EXPECT_TRUE(viaKernel.guardsIntact());
    }
  }
}

// Each case pairs the int constant passed in with the 8-bit value the result must show, so both
// ends of the int range and values just outside 0..255 are covered.
TEST_P(AbsDiffTest, ConstantIsClampedTo8Bits) {
  struct Case {
    int value;
    int used;
  };
  const Case cases[] = {{-5, 0}, {0, 0}, {100, 100}, {255, 255}, {300, 255},
                        {std::numeric_limits<int>::min(), 0},
                        {std::numeric_limits<int>::max(), 255}};
  for (const Case& c : cases) {
    // Widths 1, 33 and 129 each lie just past a boundary listed in kWidths.
    for (int w : {1, 33, 129}) {
      SCOPED_TRACE(::testing::Message() << "value " << c.value << " width " << w);
      GuardedImage<uint8_t> src(w, 2), out(w, 2), want(w, 2);
      src.fillRandom(7 * w);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < w; ++x) {
          // The subtraction runs in int after promotion, so std::abs sees a signed difference; a
          // pixel of 10 with used 255 expects 245.
          want.at(x, y) = static_cast<uint8_t>(std::abs(src.at(x, y) - c.used));
        }
      }
      ASSERT_EQ(ruxStatusOk, ruxiAbsDiffC_8u_C1R(src.data(), src.step(),
                                                 out.data(), out.step(),
                                                 RuxiSize{w, 2}, c.value));
      EXPECT_TRUE(sameImage(out, want));
      EXPECT_TRUE(out.guardsIntact());
    }
  }
}

TEST_P(AbsDiffTest, ExtremesAndInPlace) {
  // 0 against 255 either way round is 255.
  GuardedImage<uint8_t> a(70, 2), b(70, 2), out(70, 2);
  a.forEachElement([](uint8_t& v) { v = 0; });
  b.forEachElement([](uint8_t& v) { v = 255; });
  ASSERT_EQ(ruxStatusOk, ruxiAbsDiff_8u_C1R(a.data(), a.step(), b.data(), b.step(),
                                            out.data(), out.step(), {70, 2}));
  // EXPECT inside the lambda reports each wrong element on its own.
  out.forEachElement([](uint8_t& v) { EXPECT_EQ(255, v); });
  ASSERT_EQ(ruxStatusOk, ruxiAbsDiff_8u_C1R(b.data(), b.step(), a.data(), a.step(),
                                            out.data(), out.step(), {70, 2}));
  out.forEachElement([](uint8_t& v) { EXPECT_EQ(255, v); });

  // The destination may be the first source.
  GuardedImage<uint8_t> c(70, 3), d(70, 3), want(70, 3);
  c.fillRandom(1);
  d.fillRandom(2);
  ASSERT_EQ(ruxStatusOk, ruxiAbsDiff_8u_C1R(c.data(), c.step(), d.data(), d.step(),
                                            want.data(), want.step(), {70, 3}));
  // The in-place call must produce the same bytes as the out-of-place call above, so the kernel
  // must read each element before it overwrites it.
  ASSERT_EQ(ruxStatusOk, ruxiAbsDiff_8u_C1R(c.data(), c.step(), d.data(), d.step(),
                                            c.data(), c.step(), {70, 3}));
  EXPECT_TRUE(sameImage(c, want));
  EXPECT_TRUE(c.guardsIntact());
}

TEST_P(AbsDiffTest, Matches32fReferenceWithSpecialValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float specials[] = {0.0f, -0.0f, inf, -inf, nan, 1e-40f, -3.5f, 3e38f};
  for (const Layout& layout : kLayouts) {
    for (int w : kWidths) {
      SCOPED_TRACE(::testing::Message() << layout.name << " width " << w);
      // Float padding is the layout's pad times 4, so padded rows end on whole elements; 7 gives
      // 28 bytes, and 0 stays contiguous.
      const int pad = layout.pad == 0 ? 0 : 4 * layout.pad;
      GuardedImage<float> a(w, layout.height, 1, pad), b(w, layout.height, 1, pad);
      GuardedImage<float> out(w, layout.height, 1, pad), want(w, layout.height, 1, pad);
      GuardedImage<float> outC(w, layout.height, 1, pad), wantC(w, layout.height, 1, pad);
      a.fillRandom(w);
      b.fillRandom(w + 99);
      // Every fifth element of a, counted across rows in forEachElement order, is replaced by the
      // next of the eight specials; elements 0, 5 and 10 get 0, -0 and infinity.
      int i = 0;
      a.forEachElement([&](float& v) {
        if (i % 5 == 0) v = specials[(i / 5) % 8];
        ++i;
      });
      // One negative constant serves the AbsDiffC call; its reference goes through the same scalar
      // function as the two-image case.
      const float k = -2.25f;
      for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < w; ++x) {
          want.at(x, y) = derivi6::scalar::absDiff32f(a.at(x, y), b.at(x, y));
          wantC.at(x, y) = derivi6::scalar::absDiff32f(a.at(x, y), k);
        }
      }
      const RuxiSize roi{w, layout.height};
      // Both functions read a; the results go to separate images so each is compared with its own
      // reference.
      ASSERT_EQ(ruxStatusOk, ruxiAbsDiff_32f_C1R(a.data(), a.step(), b.data(),
                                                 b.step(), out.data(),
                                                 out.step(), roi));
      ASSERT_EQ(ruxStatusOk, ruxiAbsDiffC_32f_C1R(a.data(), a.step(), outC.data(),
                                                  outC.step(), roi, k));
      EXPECT_TRUE(sameImage(out, want));
      EXPECT_TRUE(sameImage(outC, wantC));
      EXPECT_TRUE(out.guardsIntact());
      EXPECT_TRUE(outC.guardsIntact());
    }
  }
  // Infinite differences are +infinity; NaN stays NaN.
  EXPECT_EQ(inf, derivi6::scalar::absDiff32f(-inf, 1.0f));
  EXPECT_TRUE(std::isnan(derivi6::scalar::absDiff32f(nan, 1.0f)));
}

// Argument checks run in a fixed order and write nothing on failure.
TEST(AbsDiffChecks, OrderOfChecks) {
  // Fixed 8x2 images; several cases pass a zero-width or zero-size ROI to show that a check still
  // fires before the ROI is found empty.
  GuardedImage<uint8_t> a(8, 2), out(8, 2);
  GuardedImage<float> f(8, 2), fout(8, 2);
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  const int s = a.step(), fs = f.step();
  // Each call runs while the array is built, before any EXPECT. The expected order is pointers,
  // then non-positive steps, then size, then the 4-byte multiple of 32f steps: the last case has a
  // misaligned step and zero width and gets the size error.
  const Case cases[] = {
      {"null source beats empty ROI", ruxStatusNullPtr,
       ruxiAbsDiff_8u_C1R(nullptr, s, a.data(), s, out.data(), s, {0, 0})},
      {"null destination", ruxStatusNullPtr,
       ruxiAbsDiffC_8u_C1R(a.data(), s, nullptr, s, {8, 2}, 3)},
      {"zero step beats empty ROI", ruxStatusBadStep,
       ruxiAbsDiff_8u_C1R(a.data(), 0, a.data(), s, out.data(), s, {0, 0})},
      {"negative step", ruxStatusBadStep,
       ruxiAbsDiffC_8u_C1R(a.data(), s, out.data(), -s, {8, 2}, 3)},
      {"zero width", ruxStatusBadSize,
       ruxiAbsDiff_8u_C1R(a.data(), s, a.data(), s, out.data(), s, {0, 2})},
      {"negative height", ruxStatusBadSize,
       ruxiAbsDiffC_8u_C1R(a.data(), s, out.data(), s, {8, -1}, 3)},
      {"32f step not a multiple of 4", ruxStatusStepNotAligned,
       ruxiAbsDiff_32f_C1R(f.data(), fs, f.data(), fs, fout.data(), 4 * 8 + 2, {8, 2})},
      {"32f zero step with empty ROI", ruxStatusBadStep,
       ruxiAbsDiffC_32f_C1R(f.data(), 0, fout.data(), fs, {0, 0}, 1.0f)},
      {"32f size before alignment", ruxStatusBadSize,
       ruxiAbsDiffC_32f_C1R(f.data(), fs + 1, fout.data(), fs, {0, 2}, 1.0f)},
  };
  // The text of each case names which expectation failed.
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  // out and fout were snapshotted by their constructors, so unchanged() shows that no failing call
  // wrote even the ROI.
  EXPECT_TRUE(out.guardsIntact());
  EXPECT_TRUE(out.unchanged());
  EXPECT_TRUE(fout.unchanged());
}

}  // namespace
