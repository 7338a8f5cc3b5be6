// SPDX-License-Identifier: BSD-3-Clause
// Accumulators: every function on every SIMD target against the per-pixel
// reference at the widths where the loop stages change, padded and
// contiguous, masked and not; the conversion of 8-bit values, the running
// average's formula, what a mask leaves alone, and the check order.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "derivi6.h"
#include "accumulators/accumulators_scalar.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6::AccumulateOp;
using derivi6_test::GuardedImage;

namespace {

// Widths on both sides of each power of two from 4 to 64, with 1, 3 and 100 as extra cases.
const int kWidths[] = {1, 3, 4, 5, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100};

// The pad is scaled per image in checkEveryFunction: used as is for the mask, times the element
// size for sources and times 4 for the accumulator.
struct Layout {
  const char* name;
  int height;
  int pad;  // bytes after each row of every image; 0: back to back
};
const Layout kLayouts[] = {{"one row", 1, 8}, {"padded", 3, 12}, {"contiguous", 4, 0}};

// Every accumulator through one signature; unused arguments are ignored.
template <typename T>
struct Function {
  const char* name;
  AccumulateOp op;
  bool masked;
  RuxStatus (*call)(const T* s1, int s1Step, const T* s2, int s2Step,
                    const Rux8u* m, int mStep, Rux32f* acc, int accStep,
                    RuxiSize roi, float alpha);
};

// The macros expand to captureless lambdas, which convert to the function pointer in Function;
// they use a type T that each specialization of functions() defines, and #fn gives the name shown
// in the trace.
#define D6_PLAIN(fn, op)                                                     \
  Function<T>{#fn, AccumulateOp::op, false,                                  \
              [](const T* s, int ss, const T*, int, const Rux8u*, int,       \
                 Rux32f* a, int as, RuxiSize r, float) { return fn(s, ss, a, as, r); }}
// Masked forms take the mask and its step right after the source.
#define D6_MASKED(fn, op)                                                    \
  Function<T>{#fn, AccumulateOp::op, true,                                   \
              [](const T* s, int ss, const T*, int, const Rux8u* m, int ms,  \
                 Rux32f* a, int as, RuxiSize r, float) {                     \
                return fn(s, ss, m, ms, a, as, r);                           \
              }}
// Product forms read both sources; only these use s2.
#define D6_PRODUCT(fn)                                                       \
  Function<T>{#fn, AccumulateOp::kAddProduct, false,                         \
              [](const T* s, int ss, const T* t, int ts, const Rux8u*, int,  \
                 Rux32f* a, int as, RuxiSize r, float) {                     \
                return fn(s, ss, t, ts, a, as, r);                           \
              }}
#define D6_PRODUCT_MASKED(fn)                                                \
  Function<T>{#fn, AccumulateOp::kAddProduct, true,                          \
              [](const T* s, int ss, const T* t, int ts, const Rux8u* m,     \
                 int ms, Rux32f* a, int as, RuxiSize r, float) {             \
                return fn(s, ss, t, ts, m, ms, a, as, r);                    \
              }}
// Weighted forms take alpha as their last argument; every other form drops it.
#define D6_WEIGHTED(fn)                                                      \
  Function<T>{#fn, AccumulateOp::kAddWeighted, false,                        \
              [](const T* s, int ss, const T*, int, const Rux8u*, int,       \
                 Rux32f* a, int as, RuxiSize r, float al) {                  \
                return fn(s, ss, a, as, r, al);                              \
              }}
#define D6_WEIGHTED_MASKED(fn)                                               \
  Function<T>{#fn, AccumulateOp::kAddWeighted, true,                         \
              [](const T* s, int ss, const T*, int, const Rux8u* m, int ms,  \
                 Rux32f* a, int as, RuxiSize r, float al) {                  \
                return fn(s, ss, m, ms, a, as, r, al);                       \
              }}

// Only the three specializations below are defined, so another element type fails to link.
template <typename T>
std::vector<Function<T>> functions();

// Each of the four operations appears plain and masked, eight entries in all.
template <>
std::vector<Function<Rux8u>> functions() {
  using T = Rux8u;
  return {D6_PLAIN(ruxiAdd_8u32f_C1IR, kAdd),
          D6_MASKED(ruxiAdd_8u32f_C1IMR, kAdd),
          D6_PLAIN(ruxiAddSquare_8u32f_C1IR, kAddSquare),
          D6_MASKED(ruxiAddSquare_8u32f_C1IMR, kAddSquare),
          D6_PRODUCT(ruxiAddProduct_8u32f_C1IR),
          D6_PRODUCT_MASKED(ruxiAddProduct_8u32f_C1IMR),
          D6_WEIGHTED(ruxiAddWeighted_8u32f_C1IR),
          D6_WEIGHTED_MASKED(ruxiAddWeighted_8u32f_C1IMR)};
}

template <>
std::vector<Function<Rux8s>> functions() {
  using T = Rux8s;
  return {D6_PLAIN(ruxiAdd_8s32f_C1IR, kAdd),
          D6_MASKED(ruxiAdd_8s32f_C1IMR, kAdd),
          D6_PLAIN(ruxiAddSquare_8s32f_C1IR, kAddSquare),
          D6_MASKED(ruxiAddSquare_8s32f_C1IMR, kAddSquare),
          D6_PRODUCT(ruxiAddProduct_8s32f_C1IR),
          D6_PRODUCT_MASKED(ruxiAddProduct_8s32f_C1IMR),
          D6_WEIGHTED(ruxiAddWeighted_8s32f_C1IR),
          D6_WEIGHTED_MASKED(ruxiAddWeighted_8s32f_C1IMR)};
}

template <>
std::vector<Function<Rux32f>> functions() {
  using T = Rux32f;
  return {D6_MASKED(ruxiAdd_32f_C1IMR, kAdd),
          D6_PLAIN(ruxiAddSquare_32f_C1IR, kAddSquare),
          D6_MASKED(ruxiAddSquare_32f_C1IMR, kAddSquare),
          D6_PRODUCT(ruxiAddProduct_32f_C1IR),
          D6_PRODUCT_MASKED(ruxiAddProduct_32f_C1IMR),
          D6_WEIGHTED(ruxiAddWeighted_32f_C1IR),
          D6_WEIGHTED_MASKED(ruxiAddWeighted_32f_C1IMR)};
}

// Computes one accumulator element: a masked form with a zero mask byte returns d untouched and
// any nonzero byte applies the operation; the switch turns the run-time op into the template
// argument of the scalar accumulate.
template <typename T>
float reference(AccumulateOp op, bool masked, float d, T s1, T s2, uint8_t m,
                float alpha) {
  using namespace derivi6::scalar;
  if (masked && m == 0) return d;
  switch (op) {
    case AccumulateOp::kAdd: return accumulate<AccumulateOp::kAdd>(d, s1, s2, alpha);
    case AccumulateOp::kAddSquare: return accumulate<AccumulateOp::kAddSquare>(d, s1, s2, alpha);
    case AccumulateOp::kAddProduct: return accumulate<AccumulateOp::kAddProduct>(d, s1, s2, alpha);
    case AccumulateOp::kAddWeighted: return accumulate<AccumulateOp::kAddWeighted>(d, s1, s2, alpha);
  }
  // Reached only for an op value outside the four enumerators.
  return d;
}

// Bit-exact comparison of accumulators, any NaN matching any NaN.
::testing::AssertionResult sameFloats(const GuardedImage<float>& actual,
                                      const GuardedImage<float>& expected) {
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const float a = actual.at(x, y), e = expected.at(x, y);
      // Any two NaNs match whatever their sign or payload; all other values must agree bit for
      // bit, so -0.0 and +0.0 differ.
      if (std::isnan(a) && std::isnan(e)) continue;
      if (std::memcmp(&a, &e, sizeof a) != 0) {
        return ::testing::AssertionFailure()
               << "first difference at (" << x << ", " << y << "): got " << a
               << ", want " << e << " (" << actual.describe() << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

template <typename T>
void fillSource(GuardedImage<T>& image, uint32_t seed) {
  // For the 8-bit types fillRandom ignores the range and draws over the whole type; only floats
  // fall in -300..300.
  image.fillRandom(seed, -300.0, 300.0);
  if constexpr (std::is_floating_point<T>::value) {
    // A few special values among the ordinary ones.
    const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), 1e-40f, 3e38f};
    int i = 0;
    image.forEachElement([&](float& v) {
      // Elements 3, 10, 17 and so on, in row order, get the six specials in turn.
      if (i % 7 == 3) v = specials[(i / 7) % 6];
      ++i;
    });
  }
}

template <typename T>
void checkEveryFunction() {
  for (const Function<T>& f : functions<T>()) {
    for (const Layout& layout : kLayouts) {
      for (int w : kWidths) {
        SCOPED_TRACE(::testing::Message() << f.name << ", " << layout.name
                                          << ", width " << w);
        const int h = layout.height;
        // Padded (12) gives 12 bytes after each row of an 8u or 8s source, 48 after a float source
        // and 48 after the accumulator; pad 0 keeps every image contiguous.
        const int srcPad = layout.pad == 0 ? 0 : layout.pad * int(sizeof(T));
        const int accPad = layout.pad == 0 ? 0 : 4 * layout.pad;
        GuardedImage<T> s1(w, h, 1, srcPad), s2(w, h, 1, srcPad);
        GuardedImage<uint8_t> mask(w, h, 1, layout.pad);
        GuardedImage<float> acc(w, h, 1, accPad), want(w, h, 1, accPad);
        // Seeds mix width and height, so s1, s2, mask and acc differ from one another and from
        // case to case.
        fillSource(s1, 11 * w + h);
        fillSource(s2, 13 * w + h);
        mask.fillRandom(17 * w);
        int i = 0;
        // An odd random byte becomes 0; even ones become 1, 255 or the byte with bit 1 set, by
        // position, so nonzero masks include both extremes and m | 2 is never 0. Byte 0x40 at i %
        // 3 == 2 gives 0x42.
        mask.forEachElement([&](uint8_t& m) {
          // Zero for about half the pixels; 1 and 255 among the others.
          m = (m & 1) ? 0 : (i % 3 == 0 ? 1 : (i % 3 == 1 ? 255 : m | 2));
          ++i;
        });
        acc.fillRandom(19 * w, -1e4, 1e4);
        // A -0.0 in the first element follows the sign of zero through each operation.
        acc.at(0, 0) = -0.0f;
        // Only the weighted forms use alpha; the others receive it and drop it.
        const float alpha = 0.375f;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            // The expectation is computed from acc before the call, since the call updates acc in
            // place.
            want.at(x, y) = reference(f.op, f.masked, acc.at(x, y), s1.at(x, y),
                                      s2.at(x, y), mask.at(x, y), alpha);
          }
        }
        // Snapshots after filling, so unchanged() checks that only the accumulator was written.
        s1.snapshot();
        s2.snapshot();
        mask.snapshot();
        // Every argument is passed; the wrapper lambda forwards only those its function takes.
        ASSERT_EQ(ruxStatusOk,
                  f.call(s1.data(), s1.step(), s2.data(), s2.step(), mask.data(),
                         mask.step(), acc.data(), acc.step(), RuxiSize{w, h}, alpha));
        EXPECT_TRUE(sameFloats(acc, want));
        EXPECT_TRUE(acc.guardsIntact());
        EXPECT_TRUE(s1.unchanged());
        EXPECT_TRUE(s2.unchanged());
        EXPECT_TRUE(mask.unchanged());
      }
    }
  }
}

class AccumulatorTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(AccumulatorTest);

// One test per source type, each running every function of that type through all layouts and
// widths.
TEST_P(AccumulatorTest, Every8uFunctionMatchesReference) { checkEveryFunction<Rux8u>(); }
TEST_P(AccumulatorTest, Every8sFunctionMatchesReference) { checkEveryFunction<Rux8s>(); }
TEST_P(AccumulatorTest, Every32fFunctionMatchesReference) { checkEveryFunction<Rux32f>(); }

TEST_P(AccumulatorTest, ByteConversionFollowsTheSourceType) {
  // The byte 0x80 is -128 as 8s and 128 as 8u; squares and products of the
  // extremes are exact.
  GuardedImage<Rux8u> u(9, 1);
  GuardedImage<Rux8s> s(9, 1);
  u.forEachElement([](Rux8u& v) { v = 0x80; });
  s.forEachElement([](Rux8s& v) { v = -128; });
  GuardedImage<float> au(9, 1), as(9, 1);
  // Accumulators start at zero because the image constructor zero-fills the ROI, so the first adds
  // give 128 and -128.
  ASSERT_EQ(ruxStatusOk, ruxiAdd_8u32f_C1IR(u.data(), u.step(), au.data(), au.step(), {9, 1}));
  ASSERT_EQ(ruxStatusOk, ruxiAdd_8s32f_C1IR(s.data(), s.step(), as.data(), as.step(), {9, 1}));
  au.forEachElement([](float& v) { EXPECT_EQ(128.0f, v); });
  as.forEachElement([](float& v) { EXPECT_EQ(-128.0f, v); });
  // (-128)^2 = 16384 is added to the -128 already in as.
  ASSERT_EQ(ruxStatusOk, ruxiAddSquare_8s32f_C1IR(s.data(), s.step(), as.data(), as.step(), {9, 1}));
  as.forEachElement([](float& v) { EXPECT_EQ(-128.0f + 16384.0f, v); });
  u.forEachElement([](Rux8u& v) { v = 255; });
  // 255 x 255 = 65025 lands on the 128 left from the first add.
  ASSERT_EQ(ruxStatusOk, ruxiAddProduct_8u32f_C1IR(u.data(), u.step(), u.data(), u.step(),
                                                   au.data(), au.step(), {9, 1}));
  au.forEachElement([](float& v) { EXPECT_EQ(128.0f + 65025.0f, v); });
  // Also checks the ends of the conversion table: entry 0 holds -128 and entry 383 holds 255.
  EXPECT_EQ(-128.0f, m6__rxcv8to32f[0]);
  EXPECT_EQ(255.0f, m6__rxcv8to32f[383]);
}

TEST_P(AccumulatorTest, RunningAverageWeighsTheNewSample) {
  struct Case {
    float alpha, d, s, want;
  };
  // Each result is exactly representable, so EXPECT_EQ can compare floats: for alpha 0.25, 8 + (0
  // - 8) x 0.25 = 6; for alpha 2, 8 + (5 - 8) x 2 = 2.
  const Case cases[] = {
      {0.25f, 8.0f, 0.0f, 6.0f},    // d + (s - d) x alpha
      {1.0f, 8.0f, -3.5f, -3.5f},   // alpha 1 replaces the accumulator
      {0.0f, 8.0f, 100.0f, 8.0f},   // alpha 0 keeps it
      {2.0f, 8.0f, 5.0f, 2.0f},     // alpha outside 0..1: 2s - d
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alpha " << c.alpha);
    // Width 37 and two rows with default padding; every element of an image holds the same value.
    GuardedImage<float> src(37, 2), acc(37, 2);
    src.forEachElement([&](float& v) { v = c.s; });
    acc.forEachElement([&](float& v) { v = c.d; });
    ASSERT_EQ(ruxStatusOk, ruxiAddWeighted_32f_C1IR(src.data(), src.step(), acc.data(),
                                                    acc.step(), {37, 2}, c.alpha));
    acc.forEachElement([&](float& v) { EXPECT_EQ(c.want, v); });
  }
}

TEST_P(AccumulatorTest, MaskedOutPixelsKeepTheirBits) {
  // An all-zero mask leaves the accumulator as it was, even where the
  // source is infinite or NaN and where the accumulator is -0.0 or NaN.
  const int w = 41, h = 3;
  // mask is never filled, so it keeps the zeros its constructor wrote into the ROI.
  GuardedImage<float> src(w, h), acc(w, h), before(w, h);
  GuardedImage<uint8_t> mask(w, h);
  const float inf = std::numeric_limits<float>::infinity();
  int i = 0;
  // i is read before the increment, so even elements are NaN and odd ones infinity.
  src.forEachElement([&](float& v) { v = (i++ % 2) ? inf : std::nanf(""); });
  acc.fillRandom(5);
  acc.at(3, 1) = -0.0f;
  acc.at(4, 1) = std::nanf("");
  // before copies acc element by element as the expectation.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) before.at(x, y) = acc.at(x, y);
  }
  // Three masked functions run in turn on the same accumulator; with a zero mask none of them may
  // change it.
  ASSERT_EQ(ruxStatusOk, ruxiAdd_32f_C1IMR(src.data(), src.step(), mask.data(), mask.step(),
                                           acc.data(), acc.step(), {w, h}));
  ASSERT_EQ(ruxStatusOk,
            ruxiAddWeighted_32f_C1IMR(src.data(), src.step(), mask.data(), mask.step(),
                                      acc.data(), acc.step(), {w, h}, 0.5f));
  ASSERT_EQ(ruxStatusOk,
            ruxiAddProduct_32f_C1IMR(src.data(), src.step(), src.data(), src.step(),
                                     mask.data(), mask.step(), acc.data(), acc.step(), {w, h}));
  // sameFloats lets the NaN at (4, 1) match itself and compares every other element bit for bit.
  EXPECT_TRUE(sameFloats(acc, before));
  // The -0.0 at (3, 1) must keep its sign bit.
  EXPECT_TRUE(std::signbit(acc.at(3, 1)));
}

// Combined check profile: pointers, then one -6 for sizes and steps, then
// an empty ROI succeeds untouched.
TEST(AccumulatorChecks, OrderOfChecks) {
  GuardedImage<Rux8u> u(8, 2), m(8, 2);
  GuardedImage<float> f(8, 2), acc(8, 2);
  // Every case below either fails a check or has an empty ROI, so the final unchanged() requires
  // acc to be untouched, ROI included.
  acc.snapshot();
  const int us = u.step(), ms = m.step(), fs = f.step(), as = acc.step();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  // Each call runs while the array is built. A null pointer wins over a negative size or an empty
  // ROI. Size and step faults share ruxStatusBadSize, an accumulator step that is not a multiple
  // of 4 included. An empty ROI succeeds even with zero steps, so emptiness is settled before the
  // steps are checked.
  const Case cases[] = {
      {"null source beats a negative size", ruxStatusNullPtr,
       ruxiAdd_8u32f_C1IR(nullptr, us, acc.data(), as, {-1, 2})},
      {"null mask of a masked form", ruxStatusNullPtr,
       ruxiAdd_8u32f_C1IMR(u.data(), us, nullptr, ms, acc.data(), as, {8, 2})},
      {"null second source with an empty ROI", ruxStatusNullPtr,
       ruxiAddProduct_32f_C1IR(f.data(), fs, nullptr, fs, acc.data(), as, {0, 0})},
      {"null accumulator", ruxStatusNullPtr,
       ruxiAddWeighted_8s32f_C1IMR(reinterpret_cast<const Rux8s*>(u.data()), us, m.data(), ms,
                                   nullptr, as, {8, 2}, 0.5f)},
      {"negative width", ruxStatusBadSize,
       ruxiAddSquare_32f_C1IR(f.data(), fs, acc.data(), as, {-1, 2})},
      {"negative height", ruxStatusBadSize,
       ruxiAddSquare_8u32f_C1IMR(u.data(), us, m.data(), ms, acc.data(), as, {8, -2})},
      {"accumulator step not a multiple of 4", ruxStatusBadSize,
       ruxiAdd_8u32f_C1IR(u.data(), us, acc.data(), 4 * 8 + 2, {8, 2})},
      {"8u source step shorter than the row", ruxStatusBadSize,
       ruxiAdd_8u32f_C1IR(u.data(), 7, acc.data(), as, {8, 2})},
      {"mask step shorter than the row", ruxStatusBadSize,
       ruxiAdd_32f_C1IMR(f.data(), fs, m.data(), 7, acc.data(), as, {8, 2})},
      {"accumulator step shorter than the row", ruxStatusBadSize,
       ruxiAddSquare_32f_C1IR(f.data(), fs, acc.data(), 28, {8, 2})},
      {"32f source step not a multiple of 4", ruxStatusBadSize,
       ruxiAddProduct_32f_C1IMR(f.data(), fs, f.data(), fs + 1, m.data(), ms, acc.data(), as,
                                {8, 2})},
      {"second 8u source step shorter than the row", ruxStatusBadSize,
       ruxiAddProduct_8u32f_C1IR(u.data(), us, u.data(), 0, acc.data(), as, {8, 2})},
      {"empty ROI succeeds", ruxStatusOk,
       ruxiAddWeighted_32f_C1IR(f.data(), fs, acc.data(), as, {0, 2}, 1.0f)},
      {"empty ROI with zero steps succeeds", ruxStatusOk,
       ruxiAdd_8s32f_C1IMR(reinterpret_cast<const Rux8s*>(u.data()), 0, m.data(), 0, acc.data(),
                           0, {0, 8})},
  };
  // The text of each case names which expectation failed.
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_TRUE(acc.unchanged());
}

}  // namespace
