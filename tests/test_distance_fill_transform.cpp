// SPDX-License-Identifier: BSD-3-Clause
// Chamfer distance transforms: every SIMD target against a literal
// two-pass reference (each pixel against its neighbour list, with bounds
// tests, in 64-bit sums) at the widths where the loop stages change, the
// standard cost tables, fixed-point rounding, costs that would overflow
// 32-bit sums, and the check order.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "derivi6.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

namespace {

constexpr int64_t kFar = 0x3FFFFFFF;
constexpr int64_t kFloor = -0x40000000;
constexpr float kUnit = 1.0f / 262144.0f;

int64_t referenceCost(float cost) {
  if (std::isnan(cost)) return kFar;
  const double v = std::nearbyint(static_cast<double>(cost) * 262144.0);
  return v > kFar ? kFar : (v < kFloor ? kFloor : static_cast<int64_t>(v));
}

struct Step {
  int dx, dy, cost;  // cost: 0 a, 1 b, 2 k
};
// Forward neighbours; the backward pass uses them mirrored.
const Step kForward3x3[] = {{-1, 0, 0}, {0, -1, 0}, {-1, -1, 1}, {1, -1, 1}};
const Step kForward5x5[] = {{-1, 0, 0},  {0, -1, 0},  {-1, -1, 1}, {1, -1, 1},
                            {-2, -1, 2}, {2, -1, 2},  {-1, -2, 2}, {1, -2, 2}};

// The transform as written down: raster-order forward pass, reverse-order
// backward pass, neighbours outside the image left out, sums saturated to
// the fixed-point range, then d x 2^-18 as a float.
GuardedImage<float> referenceTransform(const GuardedImage<uint8_t>& src,
                                       bool five, const float* metrics) {
  const int w = src.width(), h = src.height();
  const int64_t cost[3] = {referenceCost(metrics[0]), referenceCost(metrics[1]),
                           five ? referenceCost(metrics[2]) : 0};
  std::vector<int64_t> d(static_cast<size_t>(w) * h);
  auto at = [&](int x, int y) -> int64_t& { return d[static_cast<size_t>(y) * w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) at(x, y) = src.at(x, y) == 0 ? 0 : kFar;
  const Step* steps = five ? kForward5x5 : kForward3x3;
  const int count = five ? 8 : 4;
  auto relax = [&](int x, int y, int sign) {
    for (int i = 0; i < count; ++i) {
      const int nx = x + sign * steps[i].dx, ny = y + sign * steps[i].dy;
      if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
      int64_t sum = at(nx, ny) + cost[steps[i].cost];
      sum = sum > kFar ? kFar : (sum < kFloor ? kFloor : sum);
      if (sum < at(x, y)) at(x, y) = sum;
    }
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) relax(x, y, 1);
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) relax(x, y, -1);
  GuardedImage<float> out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.at(x, y) = static_cast<float>(at(x, y)) * kUnit;
  return out;
}

using Transform = RuxStatus (*)(const Rux8u*, int, Rux32f*, int, RuxiSize, const Rux32f*);

struct Variant {
  const char* name;
  Transform call;
  bool five;
};
const Variant kVariants[] = {{"3x3", ruxiDistanceTransform_3x3_8u32f_C1R, false},
                             {"5x5", ruxiDistanceTransform_5x5_8u32f_C1R, true}};

// Runs one transform and compares it bit for bit with the reference.
::testing::AssertionResult matchesReference(const Variant& v, const GuardedImage<uint8_t>& src,
                                            const float* metrics, int dstPad = 12) {
  GuardedImage<float> dst(src.width(), src.height(), 1, dstPad);
  dst.forEachElement([](float& f) { f = -7.0f; });
  const RuxStatus status = v.call(src.data(), src.step(), dst.data(), dst.step(),
                                  RuxiSize{src.width(), src.height()}, metrics);
  if (status != ruxStatusOk) return ::testing::AssertionFailure() << "status " << status;
  if (!dst.guardsIntact()) return dst.guardsIntact();
  return sameImage(dst, referenceTransform(src, v.five, metrics));
}

// Sparse zeros on a nonzero background, the density set by `oneIn`.
GuardedImage<uint8_t> sparseZeros(int w, int h, uint32_t seed, int oneIn) {
  GuardedImage<uint8_t> src(w, h);
  src.fillRandom(seed);
  src.forEachElement([&](uint8_t& p) { p = (p % oneIn == 0) ? 0 : static_cast<uint8_t>(p | 1); });
  return src;
}

class DistanceTransformTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(DistanceTransformTest);

// Widths around the edge columns (1 or 2 each side) and the vector sizes of
// every target: rows with no whole vector, exactly one or two between the
// edge columns, and a last vector moved back; heights around the two rows
// the 5x5 mask reaches.
TEST_P(DistanceTransformTest, MatchesReferenceAtEverySize) {
  const int widths[] = {1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 17,
                        18, 19, 20, 21, 33, 34, 35, 36, 37, 69, 70};
  const int heights[] = {1, 2, 3, 4, 6};
  const float metricSets[][3] = {{1.0f, 1.0f, 0.0f},     {1.0f, 2.0f, 0.0f},
                                 {0.955f, 1.3693f, 0.0f}, {1.0f, 1.4f, 2.1969f},
                                 {0.3f, 5.0f, 0.25f},    {2.0f, 0.5f, 7.0f}};
  for (const Variant& v : kVariants) {
    for (int w : widths) {
      for (int h : heights) {
        for (int m = 0; m < 6; ++m) {
          SCOPED_TRACE(::testing::Message() << v.name << " " << w << "x" << h << " metrics " << m);
          const GuardedImage<uint8_t> src = sparseZeros(w, h, 1000 * w + 10 * h + m, 9);
          ASSERT_TRUE(matchesReference(v, src, metricSets[m]));
        }
      }
    }
  }
}

TEST_P(DistanceTransformTest, LargerImagesAndContiguousRows) {
  const float metrics[3] = {0.955f, 1.3693f, 2.1969f};
  for (const Variant& v : kVariants) {
    for (int oneIn : {3, 40, 1000}) {
      SCOPED_TRACE(::testing::Message() << v.name << " one zero in " << oneIn);
      const GuardedImage<uint8_t> src = sparseZeros(131, 47, oneIn, oneIn);
      EXPECT_TRUE(matchesReference(v, src, metrics));
      EXPECT_TRUE(matchesReference(v, src, metrics, 0));
    }
  }
}

// Costs whose fixed-point sums would leave 32 bits (up to and beyond the
// far value, infinite, NaN or negative) saturate instead of overflowing; the
// sanitizer build turns any signed overflow into a failure.
TEST_P(DistanceTransformTest, OverflowingCostsSaturate) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float metricSets[][3] = {{4095.0f, 4095.5f, 4000.0f}, {5000.0f, 1e30f, 3e9f},
                                 {inf, inf, inf},             {nan, 1.0f, nan},
                                 {-1000.0f, -3000.0f, -1e30f}, {-inf, 1.0f, 2.0f},
                                 {4095.999f, 0.5f, 4095.999f},
                                 // Near the top of the vector scan's range:
                                 // every target up to 16 lanes, then 4 lanes.
                                 {240.0f, 339.0f, 536.0f},    {800.0f, 1100.0f, 1800.0f},
                                 // One negative diagonal or knight cost: the
                                 // scalar steps, clamped at -4096.
                                 {1.0f, -1000.0f, 1.0f},      {1.0f, 2.0f, -1000.0f}};
  for (const Variant& v : kVariants) {
    for (const auto& metrics : metricSets) {
      SCOPED_TRACE(::testing::Message() << v.name << " a=" << metrics[0] << " b=" << metrics[1]);
      const GuardedImage<uint8_t> src = sparseZeros(40, 9, 5, 25);
      EXPECT_TRUE(matchesReference(v, src, metrics));
    }
  }
  // A step costing 4096 or more is never shorter than "unreachable".
  GuardedImage<uint8_t> src(3, 1);
  src.at(1, 0) = 1;
  src.at(2, 0) = 1;
  GuardedImage<float> dst(3, 1);
  const float huge[2] = {5000.0f, 5000.0f};
  ASSERT_EQ(ruxStatusOk, ruxiDistanceTransform_3x3_8u32f_C1R(src.data(), src.step(), dst.data(),
                                                             dst.step(), {3, 1}, huge));
  EXPECT_EQ(0.0f, dst.at(0, 0));
  EXPECT_EQ(4096.0f, dst.at(1, 0));
  EXPECT_EQ(4096.0f, dst.at(2, 0));
}

// Known distances from the standard tables, one case per row.
TEST(DistanceTransformValues, StandardCases) {
  auto transform = [](const Variant& v, const GuardedImage<uint8_t>& src, int code) {
    float metrics[3] = {0, 0, 0};
    EXPECT_EQ(ruxStatusOk, ruxiGetDistanceTransformMask(code, metrics));
    GuardedImage<float> dst(src.width(), src.height());
    EXPECT_EQ(ruxStatusOk, v.call(src.data(), src.step(), dst.data(), dst.step(),
                                  {src.width(), src.height()}, metrics));
    EXPECT_TRUE(dst.guardsIntact());
    return dst;
  };
  const Variant& v3 = kVariants[0];
  const Variant& v5 = kVariants[1];

  // An all-zero image is all 0.0, an image without zeros all 4096.0.
  GuardedImage<uint8_t> zeros(9, 4), ones(9, 4);
  ones.forEachElement([](uint8_t& p) { p = 200; });
  for (const Variant* v : {&v3, &v5}) {
    GuardedImage<float> d0 = transform(*v, zeros, v->five ? 52 : 31);
    d0.forEachElement([](float& f) { EXPECT_EQ(0.0f, f); });
    GuardedImage<float> d1 = transform(*v, ones, v->five ? 52 : 31);
    d1.forEachElement([](float& f) { EXPECT_EQ(4096.0f, f); });
  }

  // One zero in the middle of 5x5: city block reaches the corner at 4.0,
  // chessboard at 2.0; the Euclidean costs give the fixed-point A and B.
  GuardedImage<uint8_t> centre(5, 5);
  centre.forEachElement([](uint8_t& p) { p = 1; });
  centre.at(2, 2) = 0;
  EXPECT_EQ(4.0f, transform(v3, centre, 31).at(0, 0));
  EXPECT_EQ(2.0f, transform(v3, centre, 30).at(0, 0));
  const GuardedImage<float> euclid = transform(v3, centre, 32);
  EXPECT_EQ(1.3693008422851562f, euclid.at(3, 3));
  EXPECT_EQ(358954.0f * kUnit, euclid.at(1, 1));
  EXPECT_EQ(250348.0f * kUnit, euclid.at(3, 2));
  EXPECT_EQ(250348.0f * kUnit, euclid.at(2, 1));
  // 5x5: the knight's move costs K = 575904 units directly.
  const GuardedImage<float> knight = transform(v5, centre, 52);
  EXPECT_EQ(575904.0f * kUnit, knight.at(4, 3));
  EXPECT_EQ(575904.0f * kUnit, knight.at(1, 0));
  EXPECT_EQ(1.0f, knight.at(2, 3));

  // A column grows by a per row away from its nearest zero.
  GuardedImage<uint8_t> column(1, 7);
  column.forEachElement([](uint8_t& p) { p = 9; });
  column.at(0, 2) = 0;
  const GuardedImage<float> col = transform(v3, column, 32);
  for (int y = 0; y < 7; ++y) {
    EXPECT_EQ(static_cast<float>(std::abs(y - 2) * 250348) * kUnit, col.at(0, y)) << "row " << y;
  }
}

// Costs become integers of 2^-18 rounded to nearest, ties to even, whatever
// rounding mode the caller has set.
TEST(DistanceTransformValues, CostsRoundHalfToEven) {
  struct Case {
    double units;  // cost in units of 2^-18
    int64_t want;
  };
  const Case cases[] = {{1.5, 2}, {2.5, 2}, {3.5, 4}, {2.25, 2}, {2.75, 3}, {0.5, 0}};
  const int savedMode = std::fegetround();
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
    std::fesetround(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "cost " << c.units << " units, mode " << mode);
      GuardedImage<uint8_t> src(2, 1);
      src.at(1, 0) = 1;
      GuardedImage<float> dst(2, 1);
      const float metrics[2] = {static_cast<float>(c.units / 262144.0), 100.0f};
      ASSERT_EQ(ruxStatusOk, ruxiDistanceTransform_3x3_8u32f_C1R(
                                 src.data(), src.step(), dst.data(), dst.step(), {2, 1}, metrics));
      EXPECT_EQ(static_cast<float>(c.want) * kUnit, dst.at(1, 0));
    }
  }
  std::fesetround(savedMode);
}

TEST(DistanceTransformMask, Tables) {
  struct Case {
    int code;
    int count;
    uint32_t bits[3];
  };
  const Case cases[] = {{30, 2, {0x3F800000, 0x3F800000}},
                        {31, 2, {0x3F800000, 0x40000000}},
                        {32, 2, {0x3F747AE1, 0x3FAF4539}},
                        {52, 3, {0x3F800000, 0x3FB33333, 0x400C9A02}}};
  for (const Case& c : cases) {
    float metrics[4] = {-1, -1, -1, -1};
    ASSERT_EQ(ruxStatusOk, ruxiGetDistanceTransformMask(c.code, metrics)) << c.code;
    for (int i = 0; i < c.count; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &metrics[i], 4);
      EXPECT_EQ(c.bits[i], bits) << "code " << c.code << " value " << i;
    }
    for (int i = c.count; i < 4; ++i) EXPECT_EQ(-1.0f, metrics[i]) << "code " << c.code;
  }
  float metrics[3] = {-1, -1, -1};
  for (int code : {50, 51, 0, 33, 53, -30}) {
    EXPECT_EQ(ruxStatusOutOfRange, ruxiGetDistanceTransformMask(code, metrics)) << code;
  }
  EXPECT_EQ(-1.0f, metrics[0]);
  EXPECT_EQ(ruxStatusNullPtr, ruxiGetDistanceTransformMask(50, nullptr));
}

// Combined profile: pointers, then one -6 for sizes and steps; an empty ROI
// succeeds without touching anything.
TEST(DistanceTransformChecks, OrderOfChecksAndEmptyRoi) {
  GuardedImage<uint8_t> src(8, 3);
  GuardedImage<float> dst(8, 3);
  dst.snapshot();
  const float m[3] = {1, 1, 1};
  const int s = src.step(), ds = dst.step();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  for (const Variant& v : kVariants) {
    const Case cases[] = {
        {"null source with empty ROI", ruxStatusNullPtr, v.call(nullptr, s, dst.data(), ds, {0, 0}, m)},
        {"null metrics", ruxStatusNullPtr, v.call(src.data(), s, dst.data(), ds, {8, 3}, nullptr)},
        {"null destination beats bad step", ruxStatusNullPtr, v.call(src.data(), 0, nullptr, 0, {8, 3}, m)},
        {"negative width", ruxStatusBadSize, v.call(src.data(), s, dst.data(), ds, {-1, 3}, m)},
        {"negative height", ruxStatusBadSize, v.call(src.data(), s, dst.data(), ds, {8, -3}, m)},
        {"source step below the row", ruxStatusBadSize, v.call(src.data(), 7, dst.data(), ds, {8, 3}, m)},
        {"destination step one pixel short", ruxStatusBadSize, v.call(src.data(), s, dst.data(), 28, {8, 3}, m)},
        {"destination step not a multiple of 4", ruxStatusBadSize, v.call(src.data(), s, dst.data(), 34, {8, 3}, m)},
        {"zero width", ruxStatusOk, v.call(src.data(), s, dst.data(), ds, {0, 3}, m)},
        {"zero height", ruxStatusOk, v.call(src.data(), s, dst.data(), ds, {8, 0}, m)},
        {"empty ROI with zero steps", ruxStatusOk, v.call(src.data(), 0, dst.data(), 0, {0, 0}, m)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << v.name << ": " << c.what;
  }
  EXPECT_TRUE(dst.unchanged());
}

}  // namespace
