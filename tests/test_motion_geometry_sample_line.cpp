// SPDX-License-Identifier: BSD-3-Clause
// Line sampling: the worked lines, every pair of end points of a small image
// against the closed form of the walk for all four functions, the statuses
// of the wrappers and of the set-up, and 64-bit error terms on huge widths.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "derivi6.h"
#include "motion_geometry/line_walker.h"
#include "support/guarded_image.h"

using derivi6_test::GuardedImage;

namespace {

// Pixel (x, y) channel c holds a value that names it.
template <typename T>
T code(int x, int y, int c) {
  // With y below 16, x * 16 + y differs for every pixel and 100 * c sets channels apart. For 8-bit
  // T the cast keeps the value modulo 256. The codes of one channel still stay distinct, because a
  // 9 x 6 image spans only 0..133 per channel. A sample read from the wrong pixel therefore shows
  // up as a mismatch in samplesAre.
  return static_cast<T>(x * 16 + y + 100 * c);
}

template <typename T>
GuardedImage<T> codedImage(int w, int h, int channels) {
  GuardedImage<T> img(w, h, channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) img.at(x, y, c) = code<T>(x, y, c);
  // Taken after the fill, so the state that unchanged() is later checked against is the coded
  // content.
  img.snapshot();
  return img;
}

// Sample j of the walk lies j steps along the major axis and
// floor((2 m j + M - 1) / 2M) steps along the minor one (M, m the major and
// minor deltas): the closed form of the error-term recurrence.
std::vector<RuxiPoint> expectedLine(RuxiPoint a, RuxiPoint b) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  // Ties go to the y axis. For (2, 2) to (0, 0) both deltas are 2 and y is stepped on every
  // sample, as the worked case named y major expects.
  const bool yMajor = std::abs(dx) <= std::abs(dy);
  // 64-bit, so 2 * minor * j cannot overflow for deltas near the int range.
  const int64_t major = yMajor ? std::abs(dy) : std::abs(dx);
  const int64_t minor = yMajor ? std::abs(dx) : std::abs(dy);
  std::vector<RuxiPoint> pts;
  // The line has major + 1 samples with both end points included, so a single point gives one
  // sample.
  for (int64_t j = 0; j <= major; ++j) {
    const int64_t along = j;
    // Example for (0, 0) to (4, 2): M = 4 and m = 2, and j = 0..4 gives (0+3)/8 = 0, (4+3)/8 = 0,
    // (8+3)/8 = 1, (12+3)/8 = 1, (16+3)/8 = 2. At j = 1 the exact half 4/8 rounds down. major == 0
    // is the single point and avoids a division by zero.
    const int64_t across = major == 0 ? 0 : (2 * minor * j + major - 1) / (2 * major);
    if (yMajor) {
      // For a y-major line the minor offset goes to x and the major one to y, each with the sign
      // of its own delta.
      pts.push_back({a.x + sx * static_cast<int>(across), a.y + sy * static_cast<int>(along)});
    } else {
      pts.push_back({a.x + sx * static_cast<int>(along), a.y + sy * static_cast<int>(across)});
    }
  }
  return pts;
}

// Arguments: source, row step in bytes, image size, destination, start point, end point.
template <typename T>
using SampleFn = RuxStatus (*)(const T*, int, RuxiSize, T*, RuxiPoint, RuxiPoint);

// Samples the line with fn into a guarded buffer and compares with points.
template <typename T>
::testing::AssertionResult samplesAre(SampleFn<T> fn, int channels, const GuardedImage<T>& img,
                                      RuxiPoint a, RuxiPoint b,
                                      const std::vector<RuxiPoint>& points) {
  // n elements are expected, pixel after pixel with the channels interleaved.
  const size_t n = points.size() * channels;
  const T sentinel = static_cast<T>(77);
  // Eight spare elements hold the sentinel. Any change there means the sampler wrote more than
  // points.size() samples.
  std::vector<T> dst(n + 8, sentinel);
  // The size passed is the whole image, so every point must lie inside it for the call to succeed.
  const RuxStatus st = fn(img.data(), img.step(), {img.width(), img.height()}, dst.data(), a, b);
  if (st != ruxStatusOk) return ::testing::AssertionFailure() << "status " << st;
  for (size_t i = 0; i < points.size(); ++i) {
    for (int c = 0; c < channels; ++c) {
      if (dst[i * channels + c] != code<T>(points[i].x, points[i].y, c)) {
        return ::testing::AssertionFailure()
               << "sample " << i << " channel " << c << " is not pixel (" << points[i].x
               << ", " << points[i].y << ")";
      }
    }
  }
  for (size_t i = n; i < dst.size(); ++i) {
    if (dst[i] != sentinel) return ::testing::AssertionFailure() << "wrote past sample " << n;
  }
  // A sampler may only read its source.
  if (!img.unchanged()) return ::testing::AssertionFailure() << "source written";
  return ::testing::AssertionSuccess();
}

// Each line is checked against its listed points and against expectedLine, so the table also ties
// the closed form to hand-worked walks.
TEST(SampleLine, WorkedLines) {
  struct Case {
    const char* what;
    RuxiPoint a, b;
    std::vector<RuxiPoint> points;
  };
  const Case cases[] = {
      {"x-major", {0, 0}, {2, 1}, {{0, 0}, {1, 0}, {2, 1}}},
      {"y-major", {0, 0}, {1, 2}, {{0, 0}, {0, 1}, {1, 2}}},
      {"diagonal backwards, y major", {2, 2}, {0, 0}, {{2, 2}, {1, 1}, {0, 0}}},
      {"single point", {3, 1}, {3, 1}, {{3, 1}}},
      {"horizontal leftwards", {4, 3}, {1, 3}, {{4, 3}, {3, 3}, {2, 3}, {1, 3}}},
      {"error exactly 0 takes no minor step", {0, 0}, {4, 2},
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
  };
  // 6 x 4 covers every end point in the table, the farthest being (4, 3).
  const auto img = codedImage<uint8_t>(6, 4, 1);
  for (const Case& c : cases) {
    EXPECT_TRUE(samplesAre<uint8_t>(ruxiSampleLine_8u_C1R, 1, img, c.a, c.b, c.points)) << c.what;
    EXPECT_TRUE(samplesAre<uint8_t>(ruxiSampleLine_8u_C1R, 1, img, c.a, c.b,
                                    expectedLine(c.a, c.b)))
        << c.what << " (closed form)";
  }
}

// Every ordered pair of points in a 9 x 6 image, all four functions.
TEST(SampleLine, EveryPairMatchesClosedForm) {
  // The 54 points give 2916 ordered pairs, including start equal to end. Each pair runs through
  // all four samplers against the same closed form.
  const int w = 9, h = 6;
  const auto img8 = codedImage<uint8_t>(w, h, 1);
  const auto img8c3 = codedImage<uint8_t>(w, h, 3);
  const auto img32 = codedImage<float>(w, h, 1);
  const auto img32c3 = codedImage<float>(w, h, 3);
  for (int a = 0; a < w * h; ++a) {
    for (int b = 0; b < w * h; ++b) {
      // Index a walks the image row by row, so a = 13 is (4, 1).
      const RuxiPoint pa{a % w, a / w}, pb{b % w, b / w};
      const std::vector<RuxiPoint> pts = expectedLine(pa, pb);
      SCOPED_TRACE(::testing::Message() << "(" << pa.x << ", " << pa.y << ") to (" << pb.x
                                        << ", " << pb.y << ")");
      // ASSERT stops at the first bad pair instead of reporting thousands.
      ASSERT_TRUE(samplesAre<uint8_t>(ruxiSampleLine_8u_C1R, 1, img8, pa, pb, pts));
      ASSERT_TRUE(samplesAre<uint8_t>(ruxiSampleLine_8u_C3R, 3, img8c3, pa, pb, pts));
      ASSERT_TRUE(samplesAre<float>(ruxiSampleLine_32f_C1R, 1, img32, pa, pb, pts));
      ASSERT_TRUE(samplesAre<float>(ruxiSampleLine_32f_C3R, 3, img32c3, pa, pb, pts));
    }
  }
}

TEST(SampleLine, StatusesAndNothingWritten) {
  GuardedImage<uint8_t> g(5, 4, 3);
  GuardedImage<float> f(5, 4, 3);
  const uint8_t* s = g.data();
  const float* fs = f.data();
  // Filled with 9, so any write by a failing call is caught at the end.
  std::vector<uint8_t> d(64, 9);
  std::vector<float> df(64, 9.0f);
  const RuxiSize roi{5, 4};
  const RuxiPoint o{0, 0}, p{4, 3};
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  // Read top to bottom, the table orders the checks: null pointers before step, zero step before
  // an empty size, size before 32f step alignment, and alignment before the points. Points outside
  // the image, and steps shorter than a row of width times channels elements, end as
  // ruxStatusError.
  const Case cases[] = {
      {"null source", ruxStatusNullPtr, ruxiSampleLine_8u_C1R(nullptr, 0, {0, 0}, d.data(), o, p)},
      {"null destination", ruxStatusNullPtr, ruxiSampleLine_32f_C3R(fs, 60, roi, nullptr, o, p)},
      {"zero step beats empty size", ruxStatusBadStep,
       ruxiSampleLine_8u_C1R(s, 0, {0, 0}, d.data(), o, p)},
      {"zero width", ruxStatusBadSize, ruxiSampleLine_8u_C3R(s, 15, {0, 4}, d.data(), o, o)},
      {"negative height", ruxStatusBadSize,
       ruxiSampleLine_32f_C1R(fs, 20, {5, -1}, df.data(), o, o)},
      {"32f step 4w + 2 before the points", ruxStatusStepNotAligned,
       ruxiSampleLine_32f_C1R(fs, 22, roi, df.data(), {-1, 0}, {9, 9})},
      {"x = width", ruxStatusError, ruxiSampleLine_8u_C1R(s, 15, roi, d.data(), o, {5, 0})},
      {"y = height", ruxStatusError, ruxiSampleLine_8u_C1R(s, 15, roi, d.data(), {0, 4}, o)},
      {"negative coordinate", ruxStatusError,
       ruxiSampleLine_32f_C3R(fs, 60, roi, df.data(), {-1, 2}, p)},
      {"C3 step 3w - 1", ruxStatusError, ruxiSampleLine_8u_C3R(s, 14, roi, d.data(), o, p)},
      {"32f step shorter than a row", ruxStatusError,
       ruxiSampleLine_32f_C1R(fs, 16, roi, df.data(), o, o)},
      {"32f C3 step shorter than a row", ruxStatusError,
       ruxiSampleLine_32f_C3R(fs, 56, roi, df.data(), o, o)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  // No case may have written a single element, whatever status it returned.
  for (uint8_t v : d) EXPECT_EQ(9, v);
  for (float v : df) EXPECT_EQ(9.0f, v);
}

// The set-up's own statuses, which the wrappers fold into -2.
TEST(LineSetup, Statuses) {
  // The arguments read as base, step, width, height, elements per pixel, start x and y, end x and
  // y, and the walker to fill. A successful call returns the number of samples.
  uint8_t buf[16] = {};
  derivi6::LineWalker walker;
  EXPECT_EQ(ruxStatusNullPtr, derivi6::rxcvLineSetup(nullptr, 4, 4, 4, 1, 0, 0, 1, 1, &walker));
  EXPECT_EQ(ruxStatusNullPtr, derivi6::rxcvLineSetup(buf, 4, 4, 4, 1, 0, 0, 1, 1, nullptr));
  EXPECT_EQ(ruxStatusBadSize, derivi6::rxcvLineSetup(buf, 4, 0, 4, 1, 0, 0, 0, 0, &walker));
  // A step of 11 is one byte short of a row of 4 pixels of 3 elements.
  EXPECT_EQ(ruxStatusBadStep, derivi6::rxcvLineSetup(buf, 11, 4, 1, 3, 0, 0, 1, 0, &walker));
  // x = 4 equals the width, one past the last column.
  EXPECT_EQ(ruxStatusOutOfRange, derivi6::rxcvLineSetup(buf, 4, 4, 4, 1, 0, 0, 4, 0, &walker));
  EXPECT_EQ(ruxStatusOutOfRange,
            derivi6::rxcvLineSetup(buf, 4, 4, 4, 1, 0, INT_MIN, 0, 0, &walker));
  // From (3, 0) to (1, 2) both deltas are 2, so y is major. That gives 3 samples starting at buf +
  // 3, each moving one row (step 4) and, when the error term calls for it, one element left.
  ASSERT_EQ(3, derivi6::rxcvLineSetup(buf, 4, 4, 4, 1, 3, 0, 1, 2, &walker));
  EXPECT_EQ(buf + 3, walker.current);
  EXPECT_EQ(2, walker.error);
  // Both terms are 2 * 2 = 4 here; the huge-width test tells them apart.
  EXPECT_EQ(4, walker.errorIncrement);
  EXPECT_EQ(4, walker.errorDecrement);
  EXPECT_EQ(4, walker.majorStep);
  EXPECT_EQ(-1, walker.minorStep);
}

// A line across an image almost 2^31 pixels wide: twice the major delta
// does not fit 32 bits. Only the first samples are walked, inside buf.
TEST(LineSetup, HugeWidthKeepsErrorTermsExact) {
  uint8_t buf[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  derivi6::LineWalker walker;
  // Returns INT_MAX: INT_MAX - 1 major steps plus the start.
  ASSERT_EQ(INT_MAX, derivi6::rxcvLineSetup(buf, INT_MAX, INT_MAX, 2, 1, 0, 0, INT_MAX - 1, 1,
                                        &walker));
  // 2 * (INT_MAX - 1) = 4294967292 exceeds the int range, so this holds only with 64-bit error
  // terms. The decrement is twice the minor delta of 1.
  EXPECT_EQ(2 * int64_t{INT_MAX - 1}, walker.errorIncrement);
  EXPECT_EQ(2, walker.errorDecrement);
  uint8_t out[5];
  derivi6::walkLine<uint8_t, 1>(walker, out, 5);
  // With one minor step spread over INT_MAX - 1 major ones, the first five samples stay on row 0,
  // which is buf[0..4].
  for (int i = 0; i < 5; ++i) EXPECT_EQ(10 + i, out[i]);
}

}  // namespace
