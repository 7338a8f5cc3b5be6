// SPDX-License-Identifier: BSD-3-Clause
// Fast arctangent: the worked values exactly on every target, every target
// against the group-by-group reference at lengths around the vector and
// group boundaries, the accuracy against a true arctangent, isolation of
// infinite and NaN inputs, exact output extent, and the checks.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "derivi6.h"
#include "motion_geometry/arctangent_scalar.h"
#include "support/targets.h"

namespace {

namespace arctan = derivi6::arctan;

constexpr double kPi = 3.14159265358979323846;

uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Reference: whole groups of four, then the padded final group.
std::vector<float> reference(const float* y, const float* x, size_t len) {
  std::vector<float> out(len);
  size_t i = 0;
  for (; i + 4 <= len; i += 4) arctan::group(y + i, x + i, &out[i]);
  if (i < len) arctan::partialGroup(y + i, x + i, &out[i], static_cast<int>(len - i));
  return out;
}

// Output with a guard zone after the last element.
struct Output {
  explicit Output(size_t n) : n(n), buf(n + 16, kSentinel) {}
  static constexpr float kSentinel = -12345.0f;
  bool guardIntact() const {
    for (size_t i = n; i < buf.size(); ++i)
      if (bitsOf(buf[i]) != bitsOf(kSentinel)) return false;
    return true;
  }
  size_t n;
  std::vector<float> buf;
};

class FastArctanTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(FastArctanTest);

// Each worked pair repeated over 300 elements, so the vector body and the
// tails all produce it.
TEST_P(FastArctanTest, WorkedValuesAreExact) {
  struct Case {
    float x, y;
    float want;
  };
  const Case cases[] = {
      {1, 1, 45.140506744384766f},      {0, 1, 90.1405029296875f},
      {-0.0f, 1, 89.8594970703125f},    {-1, 0, 180.1405029296875f},
      {-1, -0.0f, 179.8594970703125f},  {0, -1, 269.8594970703125f},
      {0, 0, -0.14050041139125824f},    {-0.0f, -0.0f, -0.14050041139125824f},
      {1, 0, -0.14050041139125824f},    {1, -0.0f, 360.1405029296875f},
      {-1, -1, 225.1405029296875f},     {5, -5, 314.8594970703125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y);
    const size_t n = 300;
    std::vector<float> y(n, c.y), x(n, c.x);
    Output out(n);
    ASSERT_EQ(ruxStatusOk, ruxibFastArctan_32f(y.data(), x.data(), out.buf.data(), 300));
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(bitsOf(c.want), bitsOf(out.buf[i])) << "element " << i << " is " << out.buf[i];
    }
    EXPECT_TRUE(out.guardIntact());
  }
}

TEST_P(FastArctanTest, MatchesGroupReferenceAtEveryLength) {
  std::mt19937 rng(11);
  const float specials[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 3e38f, -3e38f, 1.0f, -1.0f};
  for (size_t len = 0; len <= 300; len += (len < 140 ? 1 : 37)) {
    SCOPED_TRACE(::testing::Message() << "len " << len);
    // One spare element keeps data() non-null at length 0.
    std::vector<float> y(len + 1), x(len + 1);
    for (size_t i = 0; i < len; ++i) {
      std::uniform_real_distribution<float> u(-100.0f, 100.0f);
      y[i] = rng() % 7 == 0 ? specials[rng() % 8] : u(rng);
      x[i] = rng() % 7 == 0 ? specials[rng() % 8] : u(rng);
      if (rng() % 11 == 0) x[i] = y[i];  // equal magnitudes
      if (rng() % 13 == 0) x[i] = -y[i];
    }
    const std::vector<float> want = reference(y.data(), x.data(), len);
    Output out(len);
    ASSERT_EQ(ruxStatusOk, ruxibFastArctan_32f(y.data(), x.data(), out.buf.data(),
                                               static_cast<int>(len)));
    for (size_t i = 0; i < len; ++i) {
      ASSERT_EQ(bitsOf(want[i]), bitsOf(out.buf[i]))
          << "element " << i << ": got " << out.buf[i] << ", want " << want[i];
    }
    EXPECT_TRUE(out.guardIntact());
  }
}

// Within 0.15 degrees of the true direction, measured on the circle.
TEST_P(FastArctanTest, CloseToTrueArctangent) {
  const int n = 3600;
  std::vector<float> y(n), x(n);
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.37) * 0.1 * kPi / 180.0;
    const double r = 0.001 + (i % 17) * 37.0;
    y[i] = static_cast<float>(r * std::sin(a));
    x[i] = static_cast<float>(r * std::cos(a));
  }
  std::vector<float> out(n);
  ASSERT_EQ(ruxStatusOk, ruxibFastArctan_32f(y.data(), x.data(), out.data(), n));
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    double truth = std::atan2(double{y[i]}, double{x[i]}) * 180.0 / kPi;
    double err = std::fabs(out[i] - truth);
    err = std::fmin(std::fmin(err, std::fabs(err - 360.0)), std::fabs(err + 360.0));
    worst = std::fmax(worst, err);
    EXPECT_GE(out[i], -0.1406f);
    EXPECT_LE(out[i], 360.1406f);
  }
  EXPECT_LT(worst, 0.15);
  EXPECT_GT(worst, 0.13);  // the bias is really there
}

// An infinite or NaN input spoils only its own result, not the three others
// that share its division.
TEST_P(FastArctanTest, NonFiniteInputsStayInTheirElement) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const size_t n = 67;
  std::vector<float> y(n), x(n);
  std::mt19937 rng(3);
  for (size_t i = 0; i < n; ++i) {
    y[i] = std::uniform_real_distribution<float>(-5.0f, 5.0f)(rng);
    x[i] = std::uniform_real_distribution<float>(-5.0f, 5.0f)(rng);
  }
  std::vector<float> clean(n);
  ASSERT_EQ(ruxStatusOk, ruxibFastArctan_32f(y.data(), x.data(), clean.data(), n));
  struct Poison {
    size_t at;
    float y, x;
    bool nanResult;
    float want;  // when not NaN
  };
  const Poison poisons[] = {{1, 2.0f, inf, false, -0.14050041139125824f},
                            {6, -inf, 3.0f, false, 269.8594970703125f},
                            {17, inf, inf, true, 0},
                            {40, nan, 1.0f, true, 0},
                            {65, 1.0f, -nan, true, 0}};
  std::vector<float> py = y, px = x;
  for (const Poison& p : poisons) {
    py[p.at] = p.y;
    px[p.at] = p.x;
  }
  std::vector<float> out(n);
  ASSERT_EQ(ruxStatusOk, ruxibFastArctan_32f(py.data(), px.data(), out.data(), n));
  for (size_t i = 0; i < n; ++i) {
    const Poison* poison = nullptr;
    for (const Poison& p : poisons)
      if (p.at == i) poison = &p;
    if (poison == nullptr) {
      EXPECT_EQ(bitsOf(clean[i]), bitsOf(out[i])) << "element " << i;
    } else if (poison->nanResult) {
      EXPECT_TRUE(std::isnan(out[i])) << "element " << i;
    } else {
      EXPECT_EQ(poison->want, out[i]) << "element " << i;
    }
  }
}

TEST(FastArctanChecks, OrderOfChecksAndExtent) {
  float y[8] = {1, 2, 3, 4, 5, 6, 7, 8}, x[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  Output out(0);
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  const Case cases[] = {
      {"null y beats negative length", ruxStatusNullPtr,
       ruxibFastArctan_32f(nullptr, x, out.buf.data(), -1)},
      {"null x", ruxStatusNullPtr, ruxibFastArctan_32f(y, nullptr, out.buf.data(), 4)},
      {"null destination with length 0", ruxStatusNullPtr,
       ruxibFastArctan_32f(y, x, nullptr, 0)},
      {"negative length", ruxStatusBadSize, ruxibFastArctan_32f(y, x, out.buf.data(), -1)},
      {"length 0 writes nothing", ruxStatusOk, ruxibFastArctan_32f(y, x, out.buf.data(), 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_TRUE(out.guardIntact());

  // Five elements: one whole group and one padded; nothing past the fifth.
  Output five(5);
  ASSERT_EQ(ruxStatusOk, ruxibFastArctan_32f(y, x, five.buf.data(), 5));
  EXPECT_TRUE(five.guardIntact());
  float want[5];
  arctan::group(y, x, want);
  arctan::partialGroup(y + 4, x + 4, want + 4, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(want[i], five.buf[i]) << i;
}

}  // namespace
