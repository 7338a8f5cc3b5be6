// SPDX-License-Identifier: BSD-3-Clause
// Fast arctangent, one group of four elements at a time: the tail of the
// vector kernel and the reference the tests compare it with.
//
// angle = offset[octant] + t (A + B |t|) with t = +-min(|x|,|y|)/max(|x|,|y|),
// evaluated in double and rounded once to float. The four denominators of a
// group share one division: the reciprocal of their product times the other
// three. Octants and magnitudes come from the float bit patterns, so -0.0 is
// a negative sign and NaN patterns compare above infinity.
#ifndef DERIVI6_MOTION_GEOMETRY_ARCTANGENT_SCALAR_H_
#define DERIVI6_MOTION_GEOMETRY_ARCTANGENT_SCALAR_H_

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace derivi6 {
namespace arctan {

// The quadratic A r + B r^2 - 0.1405 against atan(r) in degrees on [0, 1].
constexpr double kA = 61.09419631958008;
constexpr double kB = -15.813189506530762;

// Indexed by 4 (y sign) + 2 (x sign) + (|y| > |x|). The offsets carry the
// +-0.1405 degree bias that balances the error of the quadratic.
constexpr float kOffset[8] = {-0.14050041139125824f, 90.1405029296875f,
                              180.1405029296875f,    89.8594970703125f,
                              360.1405029296875f,    269.8594970703125f,
                              179.8594970703125f,    270.1405029296875f};
// True where t is negated.
constexpr bool kNegate[8] = {false, true, true, false, true, false, false, true};

constexpr uint32_t kSign = 0x80000000u;
constexpr uint32_t kMagnitude = 0x7FFFFFFFu;
constexpr uint32_t kOneBits = 0x3F800000u;  // 1.0f

inline uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
inline float floatOf(uint32_t b) {
  float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// The octant's offset, the signed numerator and the denominator of t.
struct Terms {
  float offset;
  float num;
  float den;
};

inline Terms terms(float y, float x) {
  const uint32_t yb = bitsOf(y), xb = bitsOf(x);
  const uint32_t ay = yb & kMagnitude, ax = xb & kMagnitude;
  const bool yMajor = ay > ax;
  unsigned octant = 4 * (yb >> 31) + 2 * (xb >> 31) + (yMajor ? 1 : 0);
  if ((ax | ay) == 0) octant = 0;
  const uint32_t num = yMajor ? ax : ay;
  uint32_t den = yMajor ? ay : ax;
  if (den == 0) den = kOneBits;
  return {kOffset[octant], floatOf(kNegate[octant] ? num | kSign : num),
          floatOf(den)};
}

// The reciprocal an element uses for an infinite or NaN denominator: exact
// (0 or NaN), so such an element never spoils the shared division of the
// other three, which take 1.0 in its place.
inline double nonFiniteReciprocal(double den) {
  return den == std::numeric_limits<double>::infinity() ? 0.0 : den;
}

inline float angle(double offset, double t) {
  return static_cast<float>(offset + t * (kA + kB * std::fabs(t)));
}

// Angles of four (x, y) pairs.
inline void group(const float* y, const float* x, float* out) {
  Terms e[4];
  double d[4];
  bool finite[4];
  for (int i = 0; i < 4; ++i) {
    e[i] = terms(y[i], x[i]);
    finite[i] = std::isfinite(e[i].den);
    d[i] = finite[i] ? double{e[i].den} : 1.0;
  }
  const double p01 = d[0] * d[1];
  const double p23 = d[2] * d[3];
  const double inv = 1.0 / (p01 * p23);
  const double r[4] = {inv * (d[1] * p23), inv * (d[0] * p23), inv * (p01 * d[3]),
                       inv * (p01 * d[2])};
  for (int i = 0; i < 4; ++i) {
    const double recip = finite[i] ? r[i] : nonFiniteReciprocal(e[i].den);
    out[i] = angle(e[i].offset, double{e[i].num} * recip);
  }
}

// A final group of n < 4 elements, padded with (1, 1) pairs whose results
// are dropped.
inline void partialGroup(const float* y, const float* x, float* out, int n) {
  float py[4] = {1.0f, 1.0f, 1.0f, 1.0f}, px[4] = {1.0f, 1.0f, 1.0f, 1.0f}, po[4];
  for (int i = 0; i < n; ++i) {
    py[i] = y[i];
    px[i] = x[i];
  }
  group(py, px, po);
  for (int i = 0; i < n; ++i) out[i] = po[i];
}

}  // namespace arctan
}  // namespace derivi6

#endif  // DERIVI6_MOTION_GEOMETRY_ARCTANGENT_SCALAR_H_
