// SPDX-License-Identifier: BSD-3-Clause
// Minimum and maximum with locations: every function on every SIMD target
// against the pixel-by-pixel reference (many ties, so first locations
// matter), chunk and block boundaries, float order and infinities, the
// exported block kernels, empty selections and the check order.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "derivi6.h"
#include "minmax/minmax_scalar.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;

namespace {

// Checks every ruxiMinMaxIndx variant (8u, 8s and 32f; one- and three-channel; with and without
// mask) on every target against derivi6::scalar::minMaxIndex. The D6_ macros wrap each variant
// into a Function<T> with one shared signature. call() runs a variant with its outputs preset to
// impossible values, expected() turns the reference's keys and locations into a Result, and same()
// compares the two bit for bit. Further tests cover the first location across long rows, float
// order with NaN and infinities, the m6_ block kernels' block-start indices, empty selections and
// which status wins when several arguments are bad. The widths sit one below, at and one above 8,
// 16, 32 and 64, plus 1, 100 and 300.
const int kWidths[] = {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 300};

struct Layout {
  const char* name;
  int height;
  int pad;  // elements after each row; 0: back to back
};
// Heights 1, 3 and 4. With pad 0 the last element of one row is directly followed by the first
// element of the next, so a search that overruns a row end reads real data instead of padding.
const Layout kLayouts[] = {{"one row", 1, 5}, {"padded", 3, 6}, {"contiguous", 4, 0}};

// Everything one call reports, compared as a whole by same(), with the two floats compared by bit
// pattern.
struct Result {
  RuxStatus status;
  float minVal, maxVal;
  RuxiPoint minAt, maxAt;
};

// Every function through one signature; coi and the mask are ignored where
// the function has none.
template <typename T>
struct Function {
  const char* name;
  // True when the function takes a coi (three-channel input), so the test loops coi over 1..3.
  bool c3;
  // True when the function takes a mask, so expected() passes the mask to the reference.
  bool masked;
  // Shared argument order: source, step, mask, mask step, ROI, coi, then min value, max value, min
  // location and max location.
  RuxStatus (*call)(const T*, int, const Rux8u*, int, RuxiSize, int, Rux32f*, Rux32f*,
                    RuxiPoint*, RuxiPoint*);
};

// Each macro builds a captureless lambda, which converts to the function pointer, and drops the
// arguments its function lacks; #fn supplies the name shown in traces.
#define D6_C1(fn)                                                                      \
  Function<T>{#fn, false, false,                                                       \
              [](const T* s, int ss, const Rux8u*, int, RuxiSize r, int, Rux32f* a,    \
                 Rux32f* b, RuxiPoint* c, RuxiPoint* d) { return fn(s, ss, r, a, b, c, d); }}
#define D6_C3(fn)                                                                      \
  Function<T>{#fn, true, false,                                                        \
              [](const T* s, int ss, const Rux8u*, int, RuxiSize r, int coi, Rux32f* a, \
                 Rux32f* b, RuxiPoint* c, RuxiPoint* d) {                               \
                return fn(s, ss, r, coi, a, b, c, d);                                  \
              }}
#define D6_C1M(fn)                                                                     \
  Function<T>{#fn, false, true,                                                        \
              [](const T* s, int ss, const Rux8u* m, int ms, RuxiSize r, int,          \
                 Rux32f* a, Rux32f* b, RuxiPoint* c, RuxiPoint* d) {                    \
                return fn(s, ss, m, ms, r, a, b, c, d);                                \
              }}
#define D6_C3M(fn)                                                                     \
  Function<T>{#fn, true, true,                                                         \
              [](const T* s, int ss, const Rux8u* m, int ms, RuxiSize r, int coi,      \
                 Rux32f* a, Rux32f* b, RuxiPoint* c, RuxiPoint* d) {                    \
                return fn(s, ss, m, ms, r, coi, a, b, c, d);                           \
              }}

template <typename T>
std::vector<Function<T>> functions();
template <>
std::vector<Function<Rux8u>> functions() {
  using T = Rux8u;
  // The order matters: tests use index [0] as the plain C1 function and [2] as the masked C1
  // function.
  return {D6_C1(ruxiMinMaxIndx_8u_C1R), D6_C3(ruxiMinMaxIndx_8u_C3CR),
          D6_C1M(ruxiMinMaxIndx_8u_C1MR), D6_C3M(ruxiMinMaxIndx_8u_C3CMR)};
}
template <>
std::vector<Function<Rux8s>> functions() {
  using T = Rux8s;
  return {D6_C1(ruxiMinMaxIndx_8s_C1R), D6_C3(ruxiMinMaxIndx_8s_C3CR),
          D6_C1M(ruxiMinMaxIndx_8s_C1MR), D6_C3M(ruxiMinMaxIndx_8s_C3CMR)};
}
template <>
std::vector<Function<Rux32f>> functions() {
  using T = Rux32f;
  return {D6_C1(ruxiMinMaxIndx_32f_C1R), D6_C3(ruxiMinMaxIndx_32f_C3CR),
          D6_C1M(ruxiMinMaxIndx_32f_C1MR), D6_C3M(ruxiMinMaxIndx_32f_C3CMR)};
}

template <typename T>
Result call(const Function<T>& f, const GuardedImage<T>& src, const GuardedImage<Rux8u>& mask,
            RuxiSize roi, int coi) {
  // The outputs are preset to values no search reports, so an output the function leaves
  // unwritten, or writes only partly, makes same() fail.
  Result r{};
  r.minVal = r.maxVal = -12345.0f;
  r.minAt = r.maxAt = {-7, -7};
  r.status = f.call(src.data(), src.step(), mask.data(), mask.step(), roi, coi, &r.minVal,
                    &r.maxVal, &r.minAt, &r.maxAt);
  return r;
}

float valueOf(uint8_t k) { return k; }
float valueOf(int8_t k) { return k; }
// The reference reports 8-bit extremes as their own values and 32f extremes as int32_t order keys,
// which floatOfOrderKey turns back into the float; overload resolution picks the conversion from
// the key type.
float valueOf(int32_t k) { return derivi6::floatOfOrderKey(k); }

// What the search must report, from the pixel-by-pixel reference.
template <typename T>
Result expected(const GuardedImage<T>& src, const GuardedImage<Rux8u>* mask, int width,
                int height, int channel) {
  // Unmasked functions get a null mask with step 0; channel is -1 for one-channel functions and
  // the zero-based coi otherwise.
  const derivi6::MinMaxImage<T> im{src.data(), src.step(),
                                    mask != nullptr ? mask->data() : nullptr,
                                    mask != nullptr ? mask->step() : 0, channel,
                                    {width, height}};
  const auto e = derivi6::scalar::minMaxIndex(im);
  Result r{ruxStatusOk, 0.0f, 0.0f, {0, 0}, {0, 0}};
  // If the reference lacks either extreme (no selected pixel, or only +NaN values so nothing lies
  // below them), the expectation stays at OK with zero values and (0, 0).
  if (e.minAt.found() && e.maxAt.found()) {
    r.minVal = valueOf(e.min);
    r.maxVal = valueOf(e.max);
    r.minAt = {static_cast<int>(e.minAt.x), static_cast<int>(e.minAt.y)};
    r.maxAt = {static_cast<int>(e.maxAt.x), static_cast<int>(e.maxAt.y)};
  }
  return r;
}

// Bit comparison tells -0.0 from +0.0 and lets a NaN equal the identical NaN; operator== does
// neither.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult same(const Result& got, const Result& want) {
  if (got.status == want.status && sameBits(got.minVal, want.minVal) &&
      sameBits(got.maxVal, want.maxVal) && got.minAt.x == want.minAt.x &&
      got.minAt.y == want.minAt.y && got.maxAt.x == want.maxAt.x &&
      got.maxAt.y == want.maxAt.y) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got status " << got.status << " min " << got.minVal << " at (" << got.minAt.x
         << ", " << got.minAt.y << ") max " << got.maxVal << " at (" << got.maxAt.x << ", "
         << got.maxAt.y << "); want min " << want.minVal << " at (" << want.minAt.x << ", "
         << want.minAt.y << ") max " << want.maxVal << " at (" << want.maxAt.x << ", "
         << want.maxAt.y << ")";
}

// Values from a narrow range, so each extreme occurs many times.
template <typename T>
void fillWithTies(GuardedImage<T>& image, uint32_t seed) {
  std::mt19937 rng(seed);
  image.forEachElement([&](T& v) {
    // 23 outcomes. Float maps them to multiples of 0.5 in [-5.5, 5.5]. 8s maps the ends r=0 and
    // r=22 to -128 and 127 and the rest to -10..10. 8u maps the ends to 0 and 255 and the rest to
    // 101..121. Each value has probability 1/23, so a 300-wide row holds each extreme about 13
    // times.
    const int r = static_cast<int>(rng() % 23);
    if constexpr (std::is_floating_point<T>::value) {
      v = static_cast<float>(r - 11) * 0.5f;
    } else if constexpr (std::is_signed<T>::value) {
      v = static_cast<T>(r == 0 ? -128 : (r == 22 ? 127 : r - 11));
    } else {
      v = static_cast<T>(r == 0 ? 0 : (r == 22 ? 255 : r + 100));
    }
  });
}

template <typename T>
void checkEveryFunction() {
  for (const Function<T>& f : functions<T>()) {
    for (const Layout& layout : kLayouts) {
      for (int w : kWidths) {
        const int h = layout.height, channels = f.c3 ? 3 : 1;
        // Layout pads are counted in elements and multiplied by sizeof(T) for the source; the
        // mask's elements are single bytes, so its pad passes unchanged.
        GuardedImage<T> src(w, h, channels, layout.pad * int(sizeof(T)));
        GuardedImage<Rux8u> mask(w, h, 1, layout.pad);
        fillWithTies(src, 31 * w + h);
        mask.fillRandom(7 * w + h);
        // Mask bytes divisible by 3 become 0, about a third of them; the remaining selected
        // entries keep assorted nonzero values, not only 1.
        mask.forEachElement([](Rux8u& m) { m = (m % 3 == 0) ? 0 : m; });
        src.snapshot();
        // Three-channel functions are tried with coi 1, 2 and 3; the others run once with coi 1,
        // which their wrapper ignores.
        for (int coi = 1; coi <= (f.c3 ? 3 : 1); ++coi) {
          SCOPED_TRACE(::testing::Message() << f.name << ", " << layout.name << ", width "
                                            << w << ", coi " << coi);
          const Result want =
              expected(src, f.masked ? &mask : nullptr, w, h, f.c3 ? coi - 1 : -1);
          EXPECT_TRUE(same(call(f, src, mask, {w, h}, coi), want));
        }
        EXPECT_TRUE(src.unchanged());
      }
    }
  }
}

class MinMaxTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(MinMaxTest);

TEST_P(MinMaxTest, Every8uFunctionMatchesReference) { checkEveryFunction<Rux8u>(); }
TEST_P(MinMaxTest, Every8sFunctionMatchesReference) { checkEveryFunction<Rux8s>(); }
TEST_P(MinMaxTest, Every32fFunctionMatchesReference) { checkEveryFunction<Rux32f>(); }

TEST_P(MinMaxTest, FirstLocationAcrossLongRows) {
  // Rows longer than the search's internal runs: equal extremes on either
  // side of run boundaries, and in the last row's tail.
  const int w = 20011, h = 3;
  // Pad 0 places the rows back to back; pad 9 leaves a gap after each row.
  for (int pad : {0, 9}) {
    SCOPED_TRACE(::testing::Message() << "pad " << pad);
    GuardedImage<Rux8u> src(w, h, 1, pad), mask(w, h, 1, pad);
    src.forEachElement([](Rux8u& v) { v = 100; });
    mask.forEachElement([](Rux8u& m) { m = 1; });
    // Minima of 5 sit at (9000, 0) and (30, 2). The first in scan order, row 0, must win even
    // though its x is larger.
    src.at(9000, 0) = 5;
    src.at(30, 2) = 5;
    // Adjacent maxima at x 8191 and 8192 in row 1 and one more at the last pixel; (8191, 1) must
    // win as the first.
    src.at(8191, 1) = 200;
    src.at(8192, 1) = 200;
    src.at(w - 1, 2) = 200;
    // Without the mask this 1 would be the minimum; its exclusion shows masked-out pixels take no
    // part.
    src.at(3, 0) = 1;  // smaller, but masked out
    mask.at(3, 0) = 0;
    // Index 2 is ruxiMinMaxIndx_8u_C1MR.
    const Function<Rux8u> f = functions<Rux8u>()[2];
    const Result want{ruxStatusOk, 5.0f, 200.0f, {9000, 0}, {8191, 1}};
    EXPECT_TRUE(same(call(f, src, mask, {w, h}, 1), want));
    // Masking out the first minimum moves the result to the next 5 in scan order, in the last row;
    // the maximum is unaffected.
    mask.at(9000, 0) = 0;
    const Result moved{ruxStatusOk, 5.0f, 200.0f, {30, 2}, {8191, 1}};
    EXPECT_TRUE(same(call(f, src, mask, {w, h}, 1), moved));
  }
}

TEST_P(MinMaxTest, FloatOrderAndInfinities) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<float> pixels;
    Result want;
  };
  // Each case is one row, so the expected x is the pixel index and y is always 0. Ties go to the
  // first pixel, as in the all-infinity cases.
  const Case cases[] = {
      {"-0.0 is below +0.0", {0.0f, -0.0f}, {ruxStatusOk, -0.0f, 0.0f, {1, 0}, {0, 0}}},
      {"all +inf: the infinity at its first pixel", {inf, inf, inf},
       {ruxStatusOk, inf, inf, {0, 0}, {0, 0}}},
      {"all -inf: the infinity at its first pixel", {-inf, -inf},
       {ruxStatusOk, -inf, -inf, {0, 0}, {0, 0}}},
      {"+NaN above +inf", {inf, nan, inf}, {ruxStatusOk, inf, nan, {0, 0}, {1, 0}}},
      {"nothing below +NaN: no minimum, so nothing at all", {nan, nan},
       {ruxStatusOk, 0.0f, 0.0f, {0, 0}, {0, 0}}},
      {"-NaN below -inf", {-inf, -nan, 2.0f}, {ruxStatusOk, -nan, 2.0f, {1, 0}, {2, 0}}},
  };
  const Function<Rux32f> c1 = functions<Rux32f>()[0];
  // The unmasked wrapper ignores the mask, but call() still needs an image to take data() and
  // step() from.
  GuardedImage<Rux8u> noMask(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = static_cast<int>(c.pixels.size());
    GuardedImage<Rux32f> src(w, 1);
    for (int x = 0; x < w; ++x) src.at(x, 0) = c.pixels[x];
    EXPECT_TRUE(same(call(c1, src, noMask, {w, 1}, 1), c.want));
  }
  // Unselected NaN and infinities take no part; wide enough for vectors.
  const int w = 70;
  GuardedImage<Rux32f> src(w, 2);
  GuardedImage<Rux8u> mask(w, 2);
  // Every pixel is NaN except -inf at (40, 1) and inf at (41, 1) and (69, 1). Only the two inf
  // pixels are set in the mask, so the expected result needs the NaNs and the -inf to be
  // unselected. Both extremes are then inf, and the tie goes to the first, (41, 1).
  src.forEachElement([&](float& v) { v = nan; });
  src.at(40, 1) = -inf;
  src.at(41, 1) = inf;
  src.at(69, 1) = inf;
  mask.at(41, 1) = 1;
  mask.at(69, 1) = 1;
  const Result want{ruxStatusOk, inf, inf, {41, 1}, {41, 1}};
  EXPECT_TRUE(same(call(functions<Rux32f>()[2], src, mask, {w, 2}, 1), want));
}

TEST_P(MinMaxTest, EmptySelectionsAndNullResults) {
  GuardedImage<Rux8s> src3(40, 3, 3), src(40, 3);
  GuardedImage<Rux8u> zeroMask(40, 3);
  src3.fillRandom(3);
  const Result nothing{ruxStatusOk, 0.0f, 0.0f, {0, 0}, {0, 0}};
  for (const auto& f : functions<Rux8s>()) {
    SCOPED_TRACE(f.name);
    // A zero width or a zero height gives the empty result from every function, masked or not.
    EXPECT_TRUE(same(call(f, src3, zeroMask, {0, 3}, 2), nothing));
    EXPECT_TRUE(same(call(f, src3, zeroMask, {40, 0}, 2), nothing));
    // The mask is never set, so the full ROI selects nothing for the masked functions; the
    // unmasked ones would find extremes here.
    if (f.masked) {
      EXPECT_TRUE(same(call(f, src3, zeroMask, {40, 3}, 2), nothing));
    }
    // All four outputs may be null, even for the unmasked functions, which have extremes to report
    // on this ROI.
    EXPECT_EQ(ruxStatusOk, f.call(src3.data(), src3.step(), zeroMask.data(), zeroMask.step(),
                                  {40, 3}, 2, nullptr, nullptr, nullptr, nullptr));
  }
  // The 8s extremes.
  src.at(17, 1) = -128;
  src.at(3, 2) = 127;
  src.at(39, 2) = -128;
  src.at(39, 1) = 127;
  const Result want{ruxStatusOk, -128.0f, 127.0f, {17, 1}, {39, 1}};
  EXPECT_TRUE(same(call(functions<Rux8s>()[0], src, zeroMask, {40, 3}, 1), want));
}

TEST_P(MinMaxTest, BlockKernelsReportBlockStarts) {
  // Width 45 cuts one-channel rows into 32 + 8 + 1 x 5 pixels, three-channel
  // rows into 8 x 5 + 1 x 5.
  struct Case {
    int x, y;
    int c1Block, c3Block;
  };
  // c1Block is the image-wide index of the first pixel of the block that holds the 7, with rows of
  // 45. For example, (35, 0) lies in the 8-pixel block starting at 32, and (33, 1) lies in row 1's
  // block at 45 + 32. With three channels, 8-pixel blocks cover x 0..39, so (10, 0) reports 8; x
  // 40..44 are single-pixel blocks in both cases.
  const Case cases[] = {{10, 0, 0, 8},   {35, 0, 32, 32}, {39, 0, 32, 32},
                        {40, 0, 40, 40}, {44, 0, 44, 44}, {0, 1, 45, 45},
                        {43, 1, 45 + 43, 45 + 43}, {33, 1, 45 + 32, 45 + 32}};
  const int w = 45, h = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pixel (" << c.x << ", " << c.y << ")");
    GuardedImage<Rux8u> c1(w, h), c3(w, h, 3), mask(w, h);
    c1.forEachElement([](Rux8u& v) { v = 50; });
    c3.forEachElement([](Rux8u& v) { v = 50; });
    mask.forEachElement([](Rux8u& m) { m = 255; });
    c1.at(c.x, c.y) = 7;
    c3.at(c.x, c.y, 1) = 7;
    // mi and xi receive the min and max indices; mn and mx receive the values as ints.
    int mn = 0, mx = 0, mi = 0, xi = 0;
    m6_rxcvMinMaxIndx_8u_C1R(c1.data(), c1.step(), w, h, &mn, &mx, &mi, &xi);
    EXPECT_EQ(7, mn);
    EXPECT_EQ(50, mx);
    EXPECT_EQ(c.c1Block, mi);
    // Every other pixel is 50, so the maximum's first block is the image's first, index 0.
    EXPECT_EQ(0, xi);
    m6_rxcvMinMaxIndx_8u_C1MR(c1.data(), c1.step(), mask.data(), mask.step(), w, h, &mn, &mx,
                              &mi, &xi);
    EXPECT_EQ(c.c1Block, mi);
    m6_rxcvMinMaxIndx_8u_C3CR(c3.data(), c3.step(), w, h, 1, &mn, &mx, &mi, &xi,
                              m6_rxcvCoiMaskA + 48);
    EXPECT_EQ(7, mn);
    EXPECT_EQ(c.c3Block, mi);
    m6_rxcvMinMaxIndx_8u_C3CMR(c3.data(), c3.step(), mask.data(), mask.step(), w, h, 1, &mn,
                               &mx, &mi, &xi);
    EXPECT_EQ(c.c3Block, mi);
  }
  // Nothing selected: the search's starting values and no index.
  GuardedImage<Rux8u> mask(w, h);
  GuardedImage<Rux8s> s(w, h);
  int mn = 0, mx = 0, mi = 0, xi = 0;
  m6_rxcvMinMaxIndx_8s_C1MR(s.data(), s.step(), mask.data(), mask.step(), w, h, &mn, &mx, &mi,
                            &xi);
  EXPECT_EQ(128, mn);
  EXPECT_EQ(-384, mx);
  EXPECT_EQ(-1, mi);
  EXPECT_EQ(-1, xi);
  // The 8s image is reread as 8u with width 15, so 15 three-channel pixels exactly fill each
  // 45-byte row.
  m6_rxcvMinMaxIndx_8u_C3CMR(reinterpret_cast<const Rux8u*>(s.data()), s.step(), mask.data(),
                             mask.step(), 15, h, 2, &mn, &mx, &mi, &xi);
  // The 8u three-channel starting values differ from the 8s ones; an index of -1 again means that
  // nothing was found.
  EXPECT_EQ(256, mn);
  EXPECT_EQ(-256, mx);
  EXPECT_EQ(-1, mi);
}

TEST(MinMaxChecks, OrderOfChecks) {
  GuardedImage<Rux8u> u(8, 2), m(8, 2), u3(8, 2, 3);
  GuardedImage<float> f(8, 2), f3(8, 2, 3);
  float mn = 1.5f;
  RuxiPoint at{3, 4};
  const int us = u.step(), ms = m.step(), fs = f.step();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  // Each case breaks two or more rules, and its label names the one whose status must win.
  // Examples: a step of 23 is one byte short of 8 three-channel 8u pixels; 34 is 4 x 8 + 2 bytes
  // for 32f; a mask step of 7 is one short of the width 8.
  const Case cases[] = {
      {"null source beats a negative size", ruxStatusNullPtr,
       ruxiMinMaxIndx_8u_C1R(nullptr, us, {-1, 2}, &mn, nullptr, &at, nullptr)},
      {"null mask", ruxStatusNullPtr,
       ruxiMinMaxIndx_32f_C3CMR(f3.data(), f3.step(), nullptr, ms, {8, 2}, 1, &mn, nullptr,
                                nullptr, nullptr)},
      {"negative size beats a short step", ruxStatusBadSize,
       ruxiMinMaxIndx_8u_C1MR(u.data(), 0, m.data(), 0, {8, -2}, &mn, &mn, &at, &at)},
      {"short step beats a bad coi", ruxStatusBadStep,
       ruxiMinMaxIndx_8u_C3CR(u3.data(), 23, {8, 2}, 0, &mn, &mn, &at, &at)},
      {"short mask step", ruxStatusBadStep,
       ruxiMinMaxIndx_8u_C1MR(u.data(), us, m.data(), 7, {8, 2}, &mn, &mn, &at, &at)},
      {"32f step of 4 x width + 2", ruxStatusBadStep,
       ruxiMinMaxIndx_32f_C1R(f.data(), 34, {8, 2}, &mn, &mn, &at, &at)},
      {"32f C3 step not a multiple of 4 beats a bad coi", ruxStatusBadStep,
       ruxiMinMaxIndx_32f_C3CR(f3.data(), f3.step() + 2, {8, 2}, 9, &mn, &mn, &at, &at)},
      {"coi 0", ruxStatusBadCoi,
       ruxiMinMaxIndx_8u_C3CR(u3.data(), u3.step(), {8, 2}, 0, &mn, &mn, &at, &at)},
      {"coi 4", ruxStatusBadCoi,
       ruxiMinMaxIndx_32f_C3CMR(f3.data(), f3.step(), m.data(), ms, {8, 2}, 4, &mn, &mn, &at,
                                &at)},
      {"zero steps with an empty ROI are accepted", ruxStatusOk,
       ruxiMinMaxIndx_32f_C1MR(f.data(), 0, m.data(), 0, {0, 2}, nullptr, nullptr, nullptr,
                               nullptr)},
      {"negative step with an empty ROI", ruxStatusBadStep,
       ruxiMinMaxIndx_8u_C1R(u.data(), -1, {0, 2}, nullptr, nullptr, nullptr, nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_EQ(1.5f, mn);
  EXPECT_EQ(3, at.x);
  EXPECT_EQ(4, at.y);
  (void)fs;
}

}  // namespace
