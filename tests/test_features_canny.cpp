// SPDX-License-Identifier: BSD-3-Clause
// Canny edges: every SIMD target against a literal per-pixel reference (its
// unbounded stack included), the direction sectors and their boundaries,
// the small cases whose answer is known, the work buffer never overrun on
// adversarial derivatives, and the check order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "derivi6.h"
#include "features/features_scalar.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

namespace {

using Derivatives = GuardedImage<int16_t>;

// The literal algorithm: gradient pass, suppression in scan order with the
// negative marks, then hysteresis popping (row, column) pairs that may be
// pushed several times. Returns the map and reports its deepest stack.
GuardedImage<uint8_t> referenceCanny(const Derivatives& dx,
                                     const Derivatives& dy, float low,
                                     float high, size_t* deepest = nullptr) {
  const int w = dx.width(), h = dx.height(), stride = w + 2;
  std::vector<float> mag(static_cast<size_t>(stride) * (h + 2), 0.0f);
  std::vector<uint8_t> dir(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      derivi6::scalar::cannyGradient(dx.at(x, y), dy.at(x, y), low,
                                     &mag[(y + 1) * stride + x + 1],
                                     &dir[y * w + x]);
    }
  }
  GuardedImage<uint8_t> out(w, h);
  std::vector<std::pair<int, int>> stack;
  const int along[5] = {0, 1, stride + 1, stride, stride - 1};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = (y + 1) * stride + x + 1;
      const float m = mag[i];
      if (m == 0.0f) continue;
      const int off = along[dir[y * w + x]];
      if (mag[i + off] >= m || std::fabs(mag[i - off]) >= m) {
        mag[i] = -m;
      } else if (m > high) {
        stack.push_back({y, x});
      }
    }
    for (int x = 0; x < w; ++x) out.at(x, y) = 0;
  }
  size_t most = stack.size();
  while (!stack.empty()) {
    const auto [r, c] = stack.back();
    stack.pop_back();
    if (out.at(c, r) != 0) continue;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        if (dr == 0 && dc == 0) continue;
        if (mag[(r + 1 + dr) * stride + c + 1 + dc] > low &&
            out.at(c + dc, r + dr) == 0) {
          stack.push_back({r + dr, c + dc});
        }
      }
    }
    most = std::max(most, stack.size());
    out.at(c, r) = 255;
  }
  if (deepest != nullptr) *deepest = most;
  return out;
}

// A work buffer of exactly the reported size at an address with the given
// misalignment, followed by guard bytes. The buffer starts with every bit
// set, so a bit the passes read before they write shows up as a pixel.
class CannyBuffer {
 public:
  CannyBuffer(RuxiSize roi, size_t misalign = 0) : misalign_(misalign) {
    EXPECT_EQ(ruxStatusOk, ruxiCannyGetSize(roi, &size_));
    bytes_.assign(static_cast<size_t>(size_) + misalign + kGuard, 0x5A);
    std::fill_n(bytes_.begin() + static_cast<ptrdiff_t>(misalign), size_, uint8_t{0xFF});
  }
  Rux8u* data() { return bytes_.data() + misalign_; }
  int size() const { return size_; }
  ::testing::AssertionResult guardsIntact() const {
    for (size_t i = misalign_ + static_cast<size_t>(size_); i < bytes_.size(); ++i) {
      if (bytes_[i] != 0x5A) {
        return ::testing::AssertionFailure()
               << "work buffer overrun at byte " << i - misalign_
               << " of " << size_;
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static constexpr size_t kGuard = 256;
  size_t misalign_;
  int size_ = 0;
  std::vector<uint8_t> bytes_;
};

GuardedImage<uint8_t> runCanny(const Derivatives& dx, const Derivatives& dy,
                               float low, float high, size_t misalign = 0) {
  const RuxiSize roi{dx.width(), dx.height()};
  GuardedImage<uint8_t> out(roi.width, roi.height);
  CannyBuffer buffer(roi, misalign);
  EXPECT_EQ(ruxStatusOk,
            ruxiCanny_16s8u_C1R(dx.data(), dx.step(), dy.data(), dy.step(),
                                out.data(), out.step(), roi, low, high,
                                buffer.data()));
  EXPECT_TRUE(buffer.guardsIntact());
  EXPECT_TRUE(out.guardsIntact());
  return out;
}

// Random derivatives in -range..range.
void fillDerivatives(Derivatives& image, uint32_t seed, int range) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(-range, range);
  image.forEachElement([&](int16_t& v) { v = static_cast<int16_t>(value(rng)); });
}

// In each 2x2 cell: 200 across at (0, 0), 150 down at (1, 0), 100 across
// at (0, 1) and no gradient at (1, 1). Each candidate's compared neighbours
// are weaker, so three pixels in four are maxima, all 8-connected.
int denseMaximaDx(int x, int y) {
  if (x % 2 == 0) return y % 2 == 0 ? 200 : 100;
  return 0;
}
int denseMaximaDy(int x, int y) { return x % 2 == 1 && y % 2 == 0 ? 150 : 0; }

class CannyTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(CannyTest);

TEST_P(CannyTest, MatchesLiteralReferenceOnNoise) {
  struct Case {
    int width, height, range;
    float low, high;
  };
  // Widths around the vector stages (4 to 16 float lanes, 8 to 32 16-bit
  // lanes, 16 to 64 byte lanes), thresholds from everything-a-candidate to
  // sparse seeds, derivatives up to the full 16-bit range. Each case also
  // runs with a low threshold below 1, where the magnitudes stay floats
  // (from 1 on they are 16-bit integers).
  const Case cases[] = {{1, 1, 100, 0, 0},        {7, 5, 100, 10, 60},
                        {16, 9, 100, 20, 120},    {17, 17, 300, 0, 400},
                        {33, 12, 1000, 200, 900}, {65, 20, 32768, 1000, 30000},
                        {100, 31, 50, 30, 70},    {131, 7, 255, 1.5f, 2.5f},
                        {15, 40, 200, 40, 160},   {31, 33, 200, 40, 160},
                        {63, 18, 200, 40, 160},   {64, 25, 200, 40, 160},
                        {128, 19, 200, 40, 160},  {2, 30, 200, 40, 160},
                        {32, 10, 200, 40, 160},   {127, 6, 200, 40, 160},
                        {129, 11, 200, 40, 160},  {1090, 6, 200, 40, 160},
                        {2200, 5, 200, 150, 190}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " range "
                                      << c.range << " thresholds " << c.low
                                      << ".." << c.high);
    Derivatives dx(c.width, c.height), dy(c.width, c.height, 1, 6);
    fillDerivatives(dx, c.width * 7 + c.height, c.range);
    fillDerivatives(dy, c.width * 11 + c.height, c.range);
    dx.snapshot();
    dy.snapshot();
    for (float low : {c.low, std::min(c.low, 0.5f)}) {
      SCOPED_TRACE(::testing::Message() << "low " << low);
      const auto want = referenceCanny(dx, dy, low, c.high);
      for (size_t misalign : {0, 1, 3}) {
        EXPECT_TRUE(sameImage(runCanny(dx, dy, low, c.high, misalign), want));
      }
    }
    EXPECT_TRUE(dx.unchanged());
    EXPECT_TRUE(dy.unchanged());
  }
}

// Smooth pictures whose edges form long closed or winding chains, with
// thresholds that leave few seeds: hysteresis has to follow weak chains up,
// down, left and right across rows and vectors.
TEST_P(CannyTest, LongWeakChainsMatchLiteralReference) {
  struct Picture {
    const char* name;
    double (*value)(int x, int y);
  };
  const Picture pictures[] = {
      {"discs", [](int x, int y) {
         const double a = std::hypot(x - 40.5, y - 30.5), b = std::hypot(x - 100.2, y - 20.7);
         return (a < 25 ? 180.0 : 40.0) + (b < 13 ? 60.0 : 0.0) + 0.3 * x;
       }},
      {"waves", [](int x, int y) { return 128 + 100 * std::sin(x / 7.0 + 3 * std::sin(y / 11.0)); }},
      {"spiral", [](int x, int y) {
         const double dx = x - 70.0, dy = y - 35.0;
         return 128 + 90 * std::sin(std::hypot(dx, dy) / 3.0 + std::atan2(dy, dx));
       }},
  };
  for (const Picture& p : pictures) {
    for (RuxiSize roi : {RuxiSize{130, 70}, RuxiSize{67, 90}}) {
      Derivatives dx(roi.width, roi.height), dy(roi.width, roi.height);
      const auto at = [&](int x, int y) {
        return p.value(std::clamp(x, 0, roi.width - 1), std::clamp(y, 0, roi.height - 1));
      };
      float strongest = 0;
      for (int y = 0; y < roi.height; ++y) {
        for (int x = 0; x < roi.width; ++x) {
          dx.at(x, y) = static_cast<int16_t>(std::lround(4 * (at(x + 1, y) - at(x - 1, y))));
          dy.at(x, y) = static_cast<int16_t>(std::lround(4 * (at(x, y + 1) - at(x, y - 1))));
          strongest = std::max(strongest, std::fabs(float(dx.at(x, y))) + std::fabs(float(dy.at(x, y))));
        }
      }
      for (float highShare : {0.99f, 0.9f, 0.6f}) {
        SCOPED_TRACE(::testing::Message() << p.name << " " << roi.width << "x" << roi.height
                                          << " high " << highShare);
        const float low = 0.05f * strongest, high = highShare * strongest;
        EXPECT_TRUE(sameImage(runCanny(dx, dy, low, high), referenceCanny(dx, dy, low, high)));
      }
    }
  }
}

// One-pixel chains of weak pixels, one per column (vertical gradients, so
// each is a maximum), with one strong pixel, at widths around the 64-bit
// words of the bit planes and the vectors of 2 to 32 words in which their
// hysteresis step starts (rows of 9, 17 and 33 words end in a vector that
// overlaps the one before). From the strong pixel the chain runs across word
// and vector boundaries to the right, to the left or both; where it climbs
// or descends a row, the part in the earlier rows reaches its edge only
// through later ones.
TEST_P(CannyTest, ChainsAcrossPlaneWordsMatchLiteralReference) {
  struct Chain {
    const char* name;
    int (*row)(int x, int width);
  };
  const Chain chains[] = {
      {"flat", [](int, int) { return 3; }},
      {"descending", [](int x, int width) { return 1 + 4 * x / width; }},
      {"ascending", [](int x, int width) { return 5 - 4 * x / width; }},
      {"valley", [](int x, int width) { return 1 + 8 * std::min(x, width - 1 - x) / width; }},
  };
  for (int width : {63, 64, 65, 127, 128, 129, 255, 257, 511, 575, 1025, 2111}) {
    for (const Chain& chain : chains) {
      for (int seed : {0, 63, 64, 65, 127, 128, 511, 512, 1023, 1024, 2047, 2048, width - 1}) {
        if (seed >= width) continue;
        Derivatives dx(width, 7), dy(width, 7);
        for (int x = 0; x < width; ++x) dy.at(x, chain.row(x, width)) = x == seed ? 90 : 30;
        for (float low : {20.0f, 0.5f}) {
          SCOPED_TRACE(::testing::Message() << chain.name << " width " << width << " seed "
                                            << seed << " low " << low);
          const auto out = runCanny(dx, dy, low, 60);
          EXPECT_TRUE(sameImage(out, referenceCanny(dx, dy, low, 60)));
          int marked = 0;
          for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < width; ++x) marked += out.at(x, y) == 255;
          }
          EXPECT_EQ(width, marked);
        }
      }
    }
  }
}

// Weak pixels alone at both ends of every row, the corners included, and
// one strong pixel in the middle, out of their reach: only the strong one
// is an edge, however the work buffer was filled before (the frame bits
// around the first and last plane rows are among those the passes must
// write before they read them).
TEST_P(CannyTest, LoneWeakPixelsAtTheBordersStayOff) {
  for (RuxiSize roi : {RuxiSize{31, 24}, RuxiSize{64, 5}, RuxiSize{65, 6}, RuxiSize{130, 4},
                       RuxiSize{1030, 3}}) {
    SCOPED_TRACE(::testing::Message() << roi.width << "x" << roi.height);
    Derivatives dx(roi.width, roi.height), dy(roi.width, roi.height);
    for (int y = 0; y < roi.height; y += 2) {
      dx.at(0, y) = 30;
      dx.at(roi.width - 1, y) = 30;
    }
    dx.at(0, roi.height - 1) = 30;
    dx.at(roi.width - 1, roi.height - 1) = 30;
    dx.at(roi.width / 2, roi.height / 2) = 90;
    for (float low : {20.0f, 0.5f}) {
      const auto out = runCanny(dx, dy, low, 60);
      EXPECT_TRUE(sameImage(out, referenceCanny(dx, dy, low, 60)));
      int marked = 0;
      for (int y = 0; y < roi.height; ++y) {
        for (int x = 0; x < roi.width; ++x) marked += out.at(x, y) == 255;
      }
      EXPECT_EQ(1, marked) << "low " << low;
    }
  }
}

// Magnitudes at the top of the range (65536 for dx = dy = -32768, one more
// than 16 bits hold) against thresholds just around them, in both forms.
TEST_P(CannyTest, ExtremeMagnitudesAndThresholds) {
  const int16_t values[] = {-32768, -32767, 32767, 32766, -1, 0, 1, 5000, -5000, 2071};
  struct Thresholds {
    float low, high;
  };
  const Thresholds thresholds[] = {{0, 0},         {1, 65534.5f},     {1, 65535},
                                   {65534, 65535}, {65534.9f, 1e9f},  {65535, 65536},
                                   {2, std::numeric_limits<float>::infinity()}};
  Derivatives dx(45, 13), dy(45, 13);
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
  dx.forEachElement([&](int16_t& v) { v = values[pick(rng)]; });
  dy.forEachElement([&](int16_t& v) { v = values[pick(rng)]; });
  for (const Thresholds& t : thresholds) {
    SCOPED_TRACE(::testing::Message() << "thresholds " << t.low << ".." << t.high);
    EXPECT_TRUE(sameImage(runCanny(dx, dy, t.low, t.high), referenceCanny(dx, dy, t.low, t.high)));
  }
}

// Every |dx| from 0 to 32768 with |dy| on both sides of both sector limits
// (the single-precision products decide them), random signs. Each pixel
// sits in the middle of its own 3x3 block whose other pixels are at the top
// magnitude except the two along the direction that the definition gives:
// the middle is kept, and marked, exactly when its direction was found.
TEST_P(CannyTest, EverySectorLimit) {
  struct Probe {
    int16_t dx, dy;
  };
  std::vector<Probe> probes;
  std::mt19937 rng(3);
  const auto signed16 = [&](int magnitude) {
    const bool negative = magnitude == 32768 || (rng() & 1) != 0;
    return static_cast<int16_t>(negative ? -magnitude : magnitude);
  };
  for (int a = 0; a <= 32768; ++a) {
    const float slope = derivi6::scalar::kTan22 * static_cast<float>(a);
    const int horizontalLimit = static_cast<int>(std::ceil(slope));
    const int verticalLimit = static_cast<int>(std::floor(2.0f * a + slope)) + 1;
    for (int b : {horizontalLimit - 1, horizontalLimit, verticalLimit - 1, verticalLimit}) {
      if (b < 0 || b > 32768 || a + b < 2 || a + b == 65536) continue;
      probes.push_back({signed16(a), signed16(b)});
    }
  }
  const int blocksPerRow = 256;
  const int rows = static_cast<int>((probes.size() + blocksPerRow - 1) / blocksPerRow);
  Derivatives dx(3 * blocksPerRow, 3 * rows), dy(3 * blocksPerRow, 3 * rows);
  dx.forEachElement([](int16_t& v) { v = -32768; });
  dy.forEachElement([](int16_t& v) { v = -32768; });
  // Offsets of the neighbours compared for direction codes 1..4.
  const int along[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  for (size_t i = 0; i < probes.size(); ++i) {
    const int x = 3 * static_cast<int>(i % blocksPerRow) + 1;
    const int y = 3 * static_cast<int>(i / blocksPerRow) + 1;
    float magnitude;
    uint8_t direction;
    derivi6::scalar::cannyGradient(probes[i].dx, probes[i].dy, 0.0f, &magnitude, &direction);
    ASSERT_NE(0, direction);
    dx.at(x, y) = probes[i].dx;
    dy.at(x, y) = probes[i].dy;
    for (int side : {-1, 1}) {
      const int nx = x + side * along[direction][0], ny = y + side * along[direction][1];
      dx.at(nx, ny) = 0;
      dy.at(nx, ny) = 0;
    }
  }
  for (float low : {0.0f, 1.0f}) {
    const auto out = runCanny(dx, dy, low, 1.0f);
    int failures = 0;
    for (size_t i = 0; i < probes.size() && failures < 5; ++i) {
      const int x = 3 * static_cast<int>(i % blocksPerRow) + 1;
      const int y = 3 * static_cast<int>(i / blocksPerRow) + 1;
      if (out.at(x, y) != 255) {
        ++failures;
        ADD_FAILURE() << "low " << low << ": dx " << probes[i].dx << " dy " << probes[i].dy
                      << " not kept";
      }
    }
  }
}

// A 5x5 field with one pixel of the given derivatives in the middle and a
// stronger copy at one neighbour: the middle pixel is suppressed exactly
// when that neighbour lies along its gradient direction.
TEST_P(CannyTest, DirectionSectorsAndTheirBoundaries) {
  struct Case {
    int dx, dy, code;
  };
  const Case cases[] = {
      {10, 4, 1},  {10, 5, 2},  {-10, 5, 4}, {2, 5, 3},  {-10, -5, 2},
      {10, -5, 4}, {10, 0, 1},  {-3, 0, 1},  {0, -5, 3}, {1, 3, 3},
      // 0.4142f x 5000 rounds to exactly 2071 in single precision (the
      // exact product is above it): on the lower boundary, so diagonal.
      {5000, 2071, 2}, {-5000, 2071, 4},
      // 2 x 5000 + 0.4142f x 5000 rounds to 12071: the upper boundary,
      // diagonal too.
      {5000, 12071, 2}, {5000, 12072, 3}};
  // Neighbour compared for direction codes 1..4, offsets from the middle.
  const int neighbour[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  for (const Case& c : cases) {
    for (int code = 1; code <= 4; ++code) {
      SCOPED_TRACE(::testing::Message() << "dx " << c.dx << " dy " << c.dy
                                        << " stronger neighbour for code " << code);
      Derivatives dx(5, 5), dy(5, 5);
      dx.at(2, 2) = static_cast<int16_t>(c.dx);
      dy.at(2, 2) = static_cast<int16_t>(c.dy);
      const int nx = 2 + neighbour[code][0], ny = 2 + neighbour[code][1];
      dx.at(nx, ny) = static_cast<int16_t>(c.dx + (c.dx >= 0 ? 1 : -1));
      dy.at(nx, ny) = static_cast<int16_t>(c.dy + (c.dy >= 0 ? 1 : -1));
      for (float low : {0.0f, 1.0f}) {
        EXPECT_EQ(code == c.code ? 0 : 255, runCanny(dx, dy, low, 1.0f).at(2, 2)) << "low " << low;
      }
    }
  }
}

TEST_P(CannyTest, KnownSmallCases) {
  // A vertical step edge: one column of dx = 100 is marked in every row.
  {
    Derivatives dx(9, 6), dy(9, 6);
    for (int y = 0; y < 6; ++y) dx.at(4, y) = 100;
    const auto out = runCanny(dx, dy, 10, 50);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) EXPECT_EQ(x == 4 ? 255 : 0, out.at(x, y));
    }
  }
  // Two equal adjacent columns suppress each other.
  {
    Derivatives dx(9, 6), dy(9, 6);
    for (int y = 0; y < 6; ++y) dx.at(4, y) = dx.at(5, y) = 100;
    const auto out = runCanny(dx, dy, 10, 50);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) EXPECT_EQ(0, out.at(x, y));
    }
  }
  // A horizontal run of vertical gradients is traced from its strong end;
  // without a seed above the high threshold nothing is marked.
  for (int first : {60, 40}) {
    Derivatives dx(8, 3), dy(8, 3);
    const int run[4] = {first, 30, 30, 30};
    for (int i = 0; i < 4; ++i) dy.at(2 + i, 1) = static_cast<int16_t>(run[i]);
    const auto out = runCanny(dx, dy, 20, 50);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool onRun = y == 1 && x >= 2 && x < 6 && first > 50;
        EXPECT_EQ(onRun ? 255 : 0, out.at(x, y)) << "first " << first;
      }
    }
  }
  // A single pixel is a maximum against the zero frame.
  for (int value : {51, 50}) {
    Derivatives dx(1, 1), dy(1, 1);
    dx.at(0, 0) = static_cast<int16_t>(-value);
    EXPECT_EQ(value > 50 ? 255 : 0, runCanny(dx, dy, 10, 50).at(0, 0));
  }
  // Equal thresholds are valid; m = low is no candidate.
  {
    Derivatives dx(3, 1), dy(3, 1);
    dx.at(1, 0) = 20;
    EXPECT_EQ(0, runCanny(dx, dy, 20, 20).at(1, 0));
    EXPECT_EQ(255, runCanny(dx, dy, 19.5f, 19.5f).at(1, 0));
  }
}

// Derivatives built to make the edge stack deep. With dense maxima the
// literal algorithm pushes pixels once per unmarked neighbour, more entries
// than its share of the buffer holds; the library must stay inside the
// buffer and still mark the same edges.
TEST_P(CannyTest, StackStaysInsideTheBufferOnAdversarialDerivatives) {
  struct Pattern {
    const char* name;
    int (*dx)(int x, int y);
    int (*dy)(int x, int y);
  };
  const Pattern patterns[] = {
      // Every other column a horizontal maximum, all above the thresholds.
      {"column stripes", [](int x, int) { return x % 2 ? 90 : 100; },
       [](int, int) { return 0; }},
      // Diagonal gradients whose maxima touch in every direction.
      {"checkerboard", [](int x, int y) { return (x + y) % 2 ? 100 : -120; },
       [](int x, int y) { return (x + y) % 2 ? -100 : 120; }},
      // Every candidate a maximum: three of each 2x2 cell, see denseMaxima.
      {"dense maxima", denseMaximaDx, denseMaximaDy},
      {"ones", [](int, int) { return 1; }, [](int, int) { return 0; }},
  };
  for (const Pattern& p : patterns) {
    for (RuxiSize roi : {RuxiSize{64, 48}, RuxiSize{3, 70}, RuxiSize{129, 2}}) {
      SCOPED_TRACE(::testing::Message() << p.name << " " << roi.width << "x"
                                        << roi.height);
      Derivatives dx(roi.width, roi.height), dy(roi.width, roi.height);
      for (int y = 0; y < roi.height; ++y) {
        for (int x = 0; x < roi.width; ++x) {
          dx.at(x, y) = static_cast<int16_t>(p.dx(x, y));
          dy.at(x, y) = static_cast<int16_t>(p.dy(x, y));
        }
      }
      const auto want = referenceCanny(dx, dy, 0.0f, 0.0f);
      EXPECT_TRUE(sameImage(runCanny(dx, dy, 0.0f, 0.0f), want));
      EXPECT_TRUE(sameImage(runCanny(dx, dy, 0.0f, 0.0f, 2), want));
    }
  }
  // Noise with every pixel a candidate, at several seeds.
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    Derivatives dx(57, 41), dy(57, 41);
    fillDerivatives(dx, seed, 32767);
    fillDerivatives(dy, seed + 100, 32767);
    EXPECT_TRUE(sameImage(runCanny(dx, dy, 0, 0, seed % 4),
                          referenceCanny(dx, dy, 0, 0)));
  }
}

TEST(CannyStack, DenseMaximaOverrunTheLiteralStackShare) {
  // The literal stack needs more entries of two ints than the buffer has
  // left after the direction map and the magnitudes.
  const RuxiSize roi{64, 48};
  Derivatives dx(roi.width, roi.height), dy(roi.width, roi.height);
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x) {
      dx.at(x, y) = static_cast<int16_t>(denseMaximaDx(x, y));
      dy.at(x, y) = static_cast<int16_t>(denseMaximaDy(x, y));
    }
  }
  size_t deepest = 0;
  const auto want = referenceCanny(dx, dy, 0.0f, 0.0f, &deepest);
  int bytes = 0;
  ASSERT_EQ(ruxStatusOk, ruxiCannyGetSize(roi, &bytes));
  const size_t framed = static_cast<size_t>(roi.width + 2) * (roi.height + 2);
  const size_t literalShare =
      (static_cast<size_t>(bytes) - 4 * framed - roi.width * roi.height) / 8;
  EXPECT_GT(deepest, literalShare);
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x) {
      ASSERT_EQ(x % 2 && y % 2 ? 0 : 255, want.at(x, y)) << x << "," << y;
    }
  }
  EXPECT_TRUE(sameImage(runCanny(dx, dy, 0.0f, 0.0f), want));
}

TEST(CannyChecks, StatusOrder) {
  Derivatives dx(4, 3), dy(4, 3);
  GuardedImage<uint8_t> out(4, 3);
  CannyBuffer buffer(RuxiSize{4, 3});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* intent;
    bool nullDx, nullBuffer;
    int dxStep, dstStep;
    RuxiSize roi;
    float low, high;
    RuxStatus want;
  };
  const int s = dx.step();
  const Case cases[] = {
      {"null beats every other fault", true, false, 0, 0, {0, 0}, -1, -2, ruxStatusNullPtr},
      {"null buffer", false, true, s, 4, {4, 3}, 0, 1, ruxStatusNullPtr},
      {"step < 1 before size", false, false, 0, 4, {0, 0}, 0, 1, ruxStatusBadStep},
      {"destination step 0", false, false, s, 0, {4, 3}, 0, 1, ruxStatusBadStep},
      {"size before alignment", false, false, s + 1, 4, {4, 0}, 0, 1, ruxStatusBadSize},
      {"buffer size beyond an int", false, false, s, 4, {100000, 100000}, 0, 1, ruxStatusBadSize},
      {"odd derivative step", false, false, s + 1, 4, {4, 3}, -1, 1, ruxStatusStepNotAligned},
      {"low < 0", false, false, s, 4, {4, 3}, -1, 1, ruxStatusBadArg},
      {"high < low", false, false, s, 4, {4, 3}, 5, 4, ruxStatusBadArg},
      {"NaN high", false, false, s, 4, {4, 3}, 0, nan, ruxStatusBadArg},
      {"NaN low", false, false, s, 4, {4, 3}, nan, 1, ruxStatusBadArg},
      {"odd destination step is fine", false, false, s, 5, {4, 3}, 0, 1, ruxStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    out.snapshot();
    const RuxStatus got = ruxiCanny_16s8u_C1R(
        c.nullDx ? nullptr : dx.data(), c.dxStep, dy.data(), dy.step(),
        out.data(), c.dstStep, c.roi, c.low, c.high,
        c.nullBuffer ? nullptr : buffer.data());
    EXPECT_EQ(c.want, got);
    if (got != ruxStatusOk) {
      EXPECT_TRUE(out.unchanged());
    }
  }
}

TEST(CannyChecks, BufferSize) {
  struct Case {
    RuxiSize roi;
    bool nullResult;
    RuxStatus want;
    int bytes;
  };
  const Case cases[] = {
      {{10, 5}, false, ruxStatusOk, 1008},  // 12 x 12 x 7
      {{1, 1}, false, ruxStatusOk, 108},
      {{0, 5}, true, ruxStatusBadSize, 0},  // size before the pointer
      {{5, -1}, false, ruxStatusBadSize, 0},
      {{10, 5}, true, ruxStatusNullPtr, 0},
      // 12 x 13377 x 13377 = 2147329548 still fits, one more column not.
      {{13375, 13375}, false, ruxStatusOk, 2147329548},
      {{13376, 13375}, false, ruxStatusBadSize, 0},
      {{std::numeric_limits<int>::max(), 1}, false, ruxStatusBadSize, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.roi.width << "x" << c.roi.height);
    int bytes = -7;
    EXPECT_EQ(c.want, ruxiCannyGetSize(c.roi, c.nullResult ? nullptr : &bytes));
    EXPECT_EQ(c.want == ruxStatusOk ? c.bytes : -7, bytes);
  }
}

}  // namespace
