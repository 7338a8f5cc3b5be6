// SPDX-License-Identifier: BSD-3-Clause
// The shared masked-reduction loop: every SIMD target against the
// pixel-by-pixel path, for each source type, layout and quantity, at the
// widths where the vector stages change; and the exact 128-bit totals across
// span flushes. The loop is compiled into this test once per target, as a
// kernel file would.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "test_simd_reduce.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/reduce-inl.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {

// Every quantity at once, for one image and for a difference with its
// reference, with and without a mask, one channel or a channel of three.
#define DERIVI6_TEST_LAYOUTS(what)                                          \
  kReduceMasked | (what), kReduceMasked | kReduceC3 | (what), (what),       \
      kReduceC3 | (what)
constexpr unsigned kOne = kReduceSum | kReduceSumAbs | kReduceSumSq |
                          kReduceMaxAbs | kReduceCount;
constexpr unsigned kTwo = kReduceDiff | kReduceRef | kReduceSumAbs |
                          kReduceSumSq | kReduceMaxAbs | kReduceCount;

template <typename T>
bool ReduceForTest(unsigned flags, const ReduceImages<T>& im,
                   ReduceTotals<T>& t) {
  return ReduceOneOf<DERIVI6_TEST_LAYOUTS(kOne), DERIVI6_TEST_LAYOUTS(kTwo),
                     kReduceMasked | kReduceSumSq>(flags, im, t);
}
bool ReduceForTest8u(unsigned f, const ReduceImages<uint8_t>& im, IntTotals& t) {
  return ReduceForTest(f, im, t);
}
bool ReduceForTest8s(unsigned f, const ReduceImages<int8_t>& im, IntTotals& t) {
  return ReduceForTest(f, im, t);
}
bool ReduceForTest32f(unsigned f, const ReduceImages<float>& im, FloatTotals& t) {
  return ReduceForTest(f, im, t);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "support/guarded_image.h"
#include "support/targets.h"

namespace derivi6 {
HWY_EXPORT(ReduceForTest8u);
HWY_EXPORT(ReduceForTest8s);
HWY_EXPORT(ReduceForTest32f);

// Unqualified names: with a single compiled target the dispatch is a direct
// call into N_<target>, where a qualified name would not resolve.
bool dispatch(unsigned f, const ReduceImages<uint8_t>& im, IntTotals& t) {
  return HWY_DYNAMIC_DISPATCH(ReduceForTest8u)(f, im, t);
}
bool dispatch(unsigned f, const ReduceImages<int8_t>& im, IntTotals& t) {
  return HWY_DYNAMIC_DISPATCH(ReduceForTest8s)(f, im, t);
}
bool dispatch(unsigned f, const ReduceImages<float>& im, FloatTotals& t) {
  return HWY_DYNAMIC_DISPATCH(ReduceForTest32f)(f, im, t);
}
}  // namespace derivi6

namespace {

using derivi6::FloatTotals;
using derivi6::IntTotals;
using derivi6::ReduceImages;
using derivi6::Wide;
using derivi6::dispatch;
using derivi6_test::GuardedImage;

// The pixel-by-pixel reference for the flag sets the test instantiates.
template <unsigned kWhat, typename T>
void referenceLayouts(unsigned f, const ReduceImages<T>& im,
                      derivi6::ReduceTotals<T>& t) {
  using namespace derivi6;
  if (f == (kReduceMasked | kWhat)) scalar::reduce<kReduceMasked | kWhat>(im, t);
  if (f == (kReduceMasked | kReduceC3 | kWhat)) {
    scalar::reduce<kReduceMasked | kReduceC3 | kWhat>(im, t);
  }
  if (f == kWhat) scalar::reduce<kWhat>(im, t);
  if (f == (kReduceC3 | kWhat)) scalar::reduce<kReduceC3 | kWhat>(im, t);
}

template <typename T>
void reference(unsigned f, const ReduceImages<T>& im,
               derivi6::ReduceTotals<T>& t) {
  referenceLayouts<derivi6::HWY_NAMESPACE::kOne>(f, im, t);
  referenceLayouts<derivi6::HWY_NAMESPACE::kTwo>(f, im, t);
}

::testing::AssertionResult same(const IntTotals& a, const IntTotals& e) {
  const auto eq = [](const Wide& x, const Wide& y) {
    return x.lo == y.lo && x.hi == y.hi;
  };
  if (eq(a.sum, e.sum) && eq(a.sumAbs, e.sumAbs) && eq(a.sumSq, e.sumSq) &&
      a.maxAbs == e.maxAbs && eq(a.refSumAbs, e.refSumAbs) &&
      eq(a.refSumSq, e.refSumSq) && a.refMaxAbs == e.refMaxAbs &&
      a.count == e.count) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "sum " << a.sum.toDouble() << "/" << e.sum.toDouble() << " abs "
         << a.sumAbs.toDouble() << "/" << e.sumAbs.toDouble() << " sq "
         << a.sumSq.toDouble() << "/" << e.sumSq.toDouble() << " max "
         << a.maxAbs << "/" << e.maxAbs << " ref " << a.refSumAbs.toDouble()
         << "/" << e.refSumAbs.toDouble() << " " << a.refSumSq.toDouble()
         << "/" << e.refSumSq.toDouble() << " " << a.refMaxAbs << "/"
         << e.refMaxAbs << " count " << a.count << "/" << e.count;
}

// Float sums may differ from the sequential order in the last bits.
::testing::AssertionResult same(const FloatTotals& a, const FloatTotals& e) {
  const auto near = [](double x, double y) {
    return std::abs(x - y) <= 1e-12 * (std::abs(y) + 1.0);
  };
  if (near(a.sum, e.sum) && near(a.sumAbs, e.sumAbs) &&
      near(a.sumSq, e.sumSq) && a.maxAbs == e.maxAbs &&
      near(a.refSumAbs, e.refSumAbs) && near(a.refSumSq, e.refSumSq) &&
      a.refMaxAbs == e.refMaxAbs && a.count == e.count) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "sum " << a.sum << "/" << e.sum << " abs " << a.sumAbs << "/"
         << e.sumAbs << " sq " << a.sumSq << "/" << e.sumSq << " max "
         << a.maxAbs << "/" << e.maxAbs << " count " << a.count << "/"
         << e.count;
}

const int kWidths[] = {1, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 200};

class ReduceTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(ReduceTest);

template <typename T>
void checkAgainstReference() {
  using namespace derivi6;
  using namespace derivi6::HWY_NAMESPACE;
  const unsigned layouts[] = {kReduceMasked, kReduceMasked | kReduceC3, 0,
                              kReduceC3};
  for (int w : kWidths) {
    for (int channels : {1, 3}) {
      GuardedImage<T> a(w, 3, channels), b(w, 3, channels);
      GuardedImage<uint8_t> mask(w, 3);
      a.fillRandom(w * 7 + channels, -100.0, 100.0);
      b.fillRandom(w * 11 + channels, -100.0, 100.0);
      mask.fillRandom(w * 13);
      // About a third of the pixels unselected; 1 and 255 select alike.
      mask.forEachElement([](uint8_t& m) { m = m % 3 == 0 ? 0 : (m % 2 ? 1 : 255); });
      const ReduceImages<T> im{a.data(), a.step(), b.data(), b.step(),
                               mask.data(), mask.step(), {w, 3}, 2};
      for (unsigned layout : layouts) {
        if (((layout & kReduceC3) != 0) != (channels == 3)) continue;
        for (unsigned what : {kOne, kTwo}) {
          SCOPED_TRACE(::testing::Message() << "width " << w << " flags 0x"
                                            << std::hex << (layout | what));
          ReduceTotals<T> got, want;
          ASSERT_TRUE(dispatch(layout | what, im, got));
          reference(layout | what, im, want);
          EXPECT_TRUE(same(got, want));
        }
      }
    }
  }
}

TEST_P(ReduceTest, MatchesPixelLoop8u) { checkAgainstReference<uint8_t>(); }
TEST_P(ReduceTest, MatchesPixelLoop8s) { checkAgainstReference<int8_t>(); }
TEST_P(ReduceTest, MatchesPixelLoop32f) { checkAgainstReference<float>(); }

// Rows longer than a span and rows merged into one long row flush their
// narrow lanes in time: 70000 x 255^2 overflows 32 bits.
TEST_P(ReduceTest, LongRowsStayExact) {
  using namespace derivi6;
  const int w = 70001;
  std::vector<uint8_t> src(2 * w, 255), mask(2 * w, 9);
  const ReduceImages<uint8_t> im{src.data(), w, nullptr, 0, mask.data(), w,
                                 {w, 2}, 0};
  IntTotals t;
  ASSERT_TRUE(dispatch(kReduceMasked | kReduceSumSq, im, t));
  EXPECT_EQ(2ull * w * 65025, t.sumSq.lo);
  EXPECT_EQ(0u, t.sumSq.hi);
}

TEST(Wide, AddsWithCarryAndSign) {
  Wide w;
  w.add(std::numeric_limits<uint64_t>::max());
  w.add(2);
  EXPECT_EQ(1u, w.lo);
  EXPECT_EQ(1u, w.hi);
  EXPECT_EQ(18446744073709551617.0, w.toDouble());
  Wide n;
  n.addSigned(-5);
  n.addSigned(3);
  EXPECT_EQ(-2.0, n.toDouble());
  EXPECT_EQ(-2, n.low32());
  Wide wrap;
  wrap.add(uint64_t{1} << 31);  // a 32-bit sum would read this as negative
  EXPECT_EQ(std::numeric_limits<int32_t>::min(), wrap.low32());
  EXPECT_EQ(2147483648.0, wrap.toDouble());
}

// Totals past 2^64 round once to the nearest double: 2^117 + 2^64 + 1 lies
// just above the midpoint of two doubles (a detour through x86's 64-bit
// long double mantissa lands on the midpoint and rounds to even, down).
TEST(Wide, RoundsLargeTotalsOnceToNearest) {
  Wide above;
  above.hi = (uint64_t{1} << 53) + 1;
  above.lo = 1;
  EXPECT_EQ(std::ldexp(1.0, 117) + std::ldexp(1.0, 65), above.toDouble());
  Wide tie = above;
  tie.lo = 0;
  EXPECT_EQ(std::ldexp(1.0, 117), tie.toDouble());
  Wide top;
  top.hi = ~uint64_t{0} >> 1;
  top.lo = ~uint64_t{0};
  EXPECT_EQ(std::ldexp(1.0, 127), top.toDouble());
  Wide negative;  // -(2^117 + 2^64 + 1) = ~above + 1
  negative.hi = ~above.hi;
  negative.lo = ~above.lo + 1;
  EXPECT_EQ(-(std::ldexp(1.0, 117) + std::ldexp(1.0, 65)), negative.toDouble());
}

}  // namespace
#endif  // HWY_ONCE
