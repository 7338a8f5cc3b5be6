// SPDX-License-Identifier: BSD-3-Clause
// Images beyond 2^31 bytes on 64-bit builds, and size queries at sizes whose
// byte counts overflow 32 bits.
//
// The 65536 x 40000 8u image is reserved without backing store; the line
// sampler reads one pixel per row, so only a few pages are ever touched,
// but its last rows lie more than 2^31 bytes past the first. The streaming
// functions of every family read a narrow ROI of the same height through
// the same 65536-byte step, so their last source rows also lie beyond
// 2^31 bytes, while their outputs are compact and untouched rows of the
// source stay unbacked zero pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <cstdint>
#include <cstring>
#include <vector>

#include "derivi6.h"
#include "support/guard_pages.h"

namespace {

using derivi6_test::Flush;
using derivi6_test::GuardedBytes;

TEST(LargeImage, LineSamplingReachesRowsPastTwoGigabytes) {
  if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  constexpr int kW = 65536, kH = 40000;
  GuardedBytes image(size_t{kW} * kH, Flush::kEnd);
  uint8_t* p = image.data();
  const auto at = [&](int x, int y) -> uint8_t& { return p[size_t{kW} * y + x]; };
  at(0, 0) = 11;
  at(kW - 1, kH - 1) = 22;
  at(kW - 1, 0) = 33;
  at(kW - 101, kH - 1) = 44;
  std::vector<Rux8u> line(kW);
  ASSERT_EQ(ruxStatusOk, ruxiSampleLine_8u_C1R(p, kW, {kW, kH}, line.data(), {0, 0},
                                               {kW - 1, kH - 1}));
  EXPECT_EQ(11, line.front());
  EXPECT_EQ(22, line.back());
  // Steep: one sample per row, the last one 2.6e9 bytes into the image.
  std::vector<Rux8u> column(kH);
  ASSERT_EQ(ruxStatusOk, ruxiSampleLine_8u_C1R(p, kW, {kW, kH}, column.data(), {kW - 1, 0},
                                               {kW - 101, kH - 1}));
  EXPECT_EQ(33, column.front());
  EXPECT_EQ(44, column.back());
}

// A 64 x 40000 ROI at a step of 65536 bytes: zero except its last row, which
// holds 100 + x. Outputs of the same size are compact.
class FarRows : public ::testing::Test {
 protected:
  static constexpr int kW = 64, kH = 40000, kStep = 65536;

  void SetUp() override {
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    image_ = std::make_unique<GuardedBytes>(size_t{kStep} * (kH - 1) + kW, Flush::kEnd);
    for (int x = 0; x < kW; ++x) lastRow()[x] = static_cast<Rux8u>(100 + x);
  }

  Rux8u* src() { return image_->data(); }
  Rux8u* lastRow() { return src() + ptrdiff_t{kStep} * (kH - 1); }
  static int value(int x) { return 100 + x; }
  static RuxiSize roi() { return {kW, kH}; }

  // Row y of a compact output of T with `per` elements per pixel.
  template <typename T>
  static const T* row(const std::vector<T>& out, int y, int per = 1) {
    return out.data() + static_cast<size_t>(y) * kW * per;
  }
  // True when rows 0 .. rows - 1 of a compact output are all zero.
  template <typename T>
  static bool zeroRows(const std::vector<T>& out, int rows, int per = 1) {
    for (size_t i = 0; i < static_cast<size_t>(rows) * kW * per; ++i) {
      if (out[i] != T{0}) return false;
    }
    return true;
  }

 private:
  std::unique_ptr<GuardedBytes> image_;
};

TEST_F(FarRows, ArithmeticAccumulatorsStatisticsAndNorms) {
  std::vector<Rux8u> diff(size_t{kW} * kH, 1);
  ASSERT_EQ(ruxStatusOk, ruxiAbsDiffC_8u_C1R(src(), kStep, diff.data(), kW, roi(), 0));
  EXPECT_TRUE(zeroRows(diff, kH - 1));
  EXPECT_EQ(0, std::memcmp(row(diff, kH - 1), lastRow(), kW));

  std::vector<Rux32f> acc(size_t{kW} * kH, 0.0f);
  ASSERT_EQ(ruxStatusOk, ruxiAdd_8u32f_C1IR(src(), kStep, acc.data(), kW * 4, roi()));
  EXPECT_TRUE(zeroRows(acc, kH - 1));
  EXPECT_EQ(163.0f, row(acc, kH - 1)[kW - 1]);

  double sum = 0, sumSq = 0;
  for (int x = 0; x < kW; ++x) {
    sum += value(x);
    sumSq += value(x) * value(x);
  }
  const double n = double{kW} * kH;
  Rux64f mean = 0, stdDev = 0;
  ASSERT_EQ(ruxStatusOk, ruxiMean_StdDev_8u_C1R(src(), kStep, roi(), &mean, &stdDev));
  EXPECT_DOUBLE_EQ(sum / n, mean);
  EXPECT_NEAR(std::sqrt(sumSq / n - (sum / n) * (sum / n)), stdDev, 1e-9);

  Rux32f lo = -1, hi = -1;
  RuxiPoint loAt{-1, -1}, hiAt{-1, -1};
  ASSERT_EQ(ruxStatusOk, ruxiMinMaxIndx_8u_C1R(src(), kStep, roi(), &lo, &hi, &loAt, &hiAt));
  EXPECT_EQ(0.0f, lo);
  EXPECT_EQ(163.0f, hi);
  EXPECT_EQ(0, loAt.x);
  EXPECT_EQ(0, loAt.y);
  EXPECT_EQ(kW - 1, hiAt.x);
  EXPECT_EQ(kH - 1, hiAt.y);

  const std::vector<Rux8u> mask(size_t{kW} * kH, 1);
  Rux64f norm = 0;
  ASSERT_EQ(ruxStatusOk,
            ruxiNorm_L1_8u_C1MR(src(), kStep, mask.data(), kW, roi(), &norm));
  EXPECT_EQ(sum, norm);
}

// Sobel dy (-1 0 1 down, 1 2 1 across) of the last row against zeros above:
// 4 x the value in the last two rows, away from the side columns.
TEST_F(FarRows, FiltersAndFeatures) {
  std::vector<Rux16s> dy(size_t{kW} * kH, 1);
  RuxiConvState* state = nullptr;
  ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(kW, ruxType8u, 3, 0, 0, 1, &state));
  RuxiSize strip = roi();
  ASSERT_EQ(ruxStatusOk, ruxiSobel_8u16s_C1R(src(), kStep, dy.data(), kW * 2, &strip, state,
                                             ruxStripWhole));
  ruxiConvolFree(&state);
  EXPECT_EQ(kH, strip.height);
  EXPECT_TRUE(zeroRows(dy, kH - 2));
  for (int y : {kH - 2, kH - 1}) EXPECT_EQ(4 * value(30), row(dy, y)[30]);

  std::fill(dy.begin(), dy.end(), Rux16s{1});
  ASSERT_EQ(ruxStatusOk,
            ruxiSobel3x3_Dy_8u16s_C1R(src(), kStep, dy.data(), kW * 2, 0, roi()));
  EXPECT_TRUE(zeroRows(dy, kH - 2));
  for (int y : {kH - 2, kH - 1}) EXPECT_EQ(4 * value(30), row(dy, y)[30]);

  int bytes = 0;
  ASSERT_EQ(ruxStatusOk, ruxiMinEigenValGetSize(kW, 3, 3, &bytes));
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  std::vector<Rux32f> eigen(size_t{kW} * kH, -1.0f);
  ASSERT_EQ(ruxStatusOk, ruxiMinEigenVal_8u32f_C1R(src(), kStep, eigen.data(), kW * 4, roi(),
                                                   3, 3, buffer.data()));
  EXPECT_TRUE(zeroRows(eigen, kH - 4));
  EXPECT_NE(0.0f, row(eigen, kH - 2)[30]);
}

TEST_F(FarRows, MorphologyDistancePyramidAndMotion) {
  RuxiMorphState* state = nullptr;
  ASSERT_EQ(ruxStatusOk, ruxiMorphologyInitAlloc(kW, ruxType8u, 1, {3, 3}, {1, 1},
                                                 ruxMorphShapeRect, nullptr, &state));
  std::vector<Rux8u> dilated(size_t{kW} * kH, 1);
  RuxiSize strip = roi();
  ASSERT_EQ(ruxStatusOk, ruxiDilateStrip_Rect_8u_C1R(src(), kStep, dilated.data(), kW, &strip,
                                                     state, ruxStripWhole));
  ruxiMorphologyFree(&state);
  EXPECT_EQ(kH, strip.height);
  EXPECT_TRUE(zeroRows(dilated, kH - 2));
  EXPECT_EQ(value(31), row(dilated, kH - 2)[30]);

  Rux32f metrics[2];
  ASSERT_EQ(ruxStatusOk, ruxiGetDistanceTransformMask(31, metrics));
  std::vector<Rux32f> distance(size_t{kW} * kH, -1.0f);
  ASSERT_EQ(ruxStatusOk, ruxiDistanceTransform_3x3_8u32f_C1R(src(), kStep, distance.data(),
                                                             kW * 4, roi(), metrics));
  EXPECT_TRUE(zeroRows(distance, kH - 1));
  EXPECT_EQ(1.0f, row(distance, kH - 1)[17]);

  int bytes = 0;
  ASSERT_EQ(ruxStatusOk, ruxiPyrDownGetBufSize_Gauss5x5(kW, ruxType8u, 1, &bytes));
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  std::vector<Rux8u> half(size_t{kW / 2} * (kH / 2), 1);
  ASSERT_EQ(ruxStatusOk, ruxiPyrDown_Gauss5x5_8u_C1R(src(), kStep, half.data(), kW / 2, roi(),
                                                     buffer.data()));
  // Output row H/2 - 1 weighs source row H - 1 by 4 of 16; a ramp keeps its
  // value under the horizontal kernel.
  const Rux8u* last = half.data() + size_t{kW / 2} * (kH / 2 - 1);
  for (int i = 1; i < kW / 2 - 1; ++i) {
    EXPECT_EQ((64 * value(2 * i) + 128) >> 8, last[i]) << i;
  }
  EXPECT_EQ(0, half[size_t{kW / 2} * (kH / 2 - 2)]);

  std::vector<Rux32f> history(size_t{kW} * kH, 0.0f);
  ASSERT_EQ(ruxStatusOk, ruxiUpdateMotionHistory_8u32f_C1IR(src(), kStep, history.data(),
                                                            kW * 4, roi(), 5.0f, 2.0f));
  EXPECT_TRUE(zeroRows(history, kH - 1));
  EXPECT_EQ(5.0f, row(history, kH - 1)[kW - 1]);
}

// Every query whose byte count leaves int32 says -6 rather than a wrapped
// size.
TEST(LargeImage, SizeQueriesRefuseCountsBeyondInt32) {
  int size = 1;
  EXPECT_EQ(ruxStatusBadSize, ruxiFloodFillGetSize({65536, 65536}, &size));
  EXPECT_EQ(ruxStatusBadSize, ruxiFloodFillGetSize_Grad({INT_MAX, INT_MAX}, &size));
  EXPECT_EQ(ruxStatusBadSize, ruxiPyrUpGetBufSize_Gauss5x5(INT_MAX, ruxType32f, 3, &size));
  EXPECT_EQ(0, size);
  size = 1;
  EXPECT_EQ(ruxStatusBadSize,
            ruxiPyrDownGetBufSize_Gauss5x5(INT_MAX - 1, ruxType32f, 3, &size));
  EXPECT_EQ(0, size);
  using Query = RuxStatus (*)(RuxiSize, RuxiSize, int, int*);
  for (Query q : {ruxiMatchTemplateGetBufSize_SqDiff, ruxiMatchTemplateGetBufSize_SqDiffNormed,
                  ruxiMatchTemplateGetBufSize_Corr, ruxiMatchTemplateGetBufSize_CorrNormed,
                  ruxiMatchTemplateGetBufSize_Coeff, ruxiMatchTemplateGetBufSize_CoeffNormed}) {
    size = 1;
    EXPECT_EQ(ruxStatusBadSize, q({INT_MAX, INT_MAX}, {65536, 65536}, ruxType32f, &size));
    EXPECT_EQ(0, size);
    size = 1;
    EXPECT_EQ(ruxStatusBadSize, q({INT_MAX, 3}, {1, 1}, ruxType8u, &size));
    EXPECT_EQ(0, size);
  }
  size = 1;
  EXPECT_EQ(ruxStatusBadSize, ruxiCannyGetSize({65536, 65536}, &size));
  EXPECT_EQ(ruxStatusBadSize, ruxiCannyGetSize({INT_MAX, 1}, &size));
  EXPECT_EQ(ruxStatusBadSize, ruxiEigenValsVecsGetSize(INT_MAX / 12, 3, 3, &size));
  EXPECT_EQ(ruxStatusBadSize, ruxiMinEigenValGetSize(INT_MAX / 96 + 1, 7, 7, &size));
  EXPECT_EQ(1, size);
  RuxiMorphState* state = nullptr;
  EXPECT_EQ(ruxStatusBadSize, ruxiMorphologyInitAlloc(INT_MAX, ruxType32f, 4, {3, 3}, {1, 1},
                                                      ruxMorphShapeRect, nullptr, &state));
  EXPECT_EQ(nullptr, state);
}

// ROIs near INT_MAX, and pairs whose products pass 2^63 and 2^64 (the
// Canny size 12 (W + 2)(H + 2) is exactly 3 x 2^64 for W = H = 2^31 - 2):
// every two-dimensional size query says -6 and leaves the size alone, and
// Canny refuses such a ROI before it touches a byte.
TEST(LargeImage, SizeQueriesNearIntMax) {
  const RuxiSize rois[] = {{INT_MAX - 1, INT_MAX - 1}, {INT_MAX, INT_MAX},
                           {INT_MAX - 1, 1},           {1, INT_MAX - 1},
                           {357913941, INT_MAX - 1},   {INT_MAX, 1431655766},
                           {1073741824, INT_MAX}};
  using Query = RuxStatus (*)(RuxiSize, int*);
  const struct {
    const char* name;
    Query query;
  } queries[] = {{"ruxiCannyGetSize", ruxiCannyGetSize},
                 {"ruxiFloodFillGetSize", ruxiFloodFillGetSize},
                 {"ruxiFloodFillGetSize_Grad", ruxiFloodFillGetSize_Grad}};
  for (const RuxiSize roi : rois) {
    for (const auto& q : queries) {
      SCOPED_TRACE(::testing::Message() << q.name << " " << roi.width << "x" << roi.height);
      int size = 7;
      EXPECT_EQ(ruxStatusBadSize, q.query(roi, &size));
      EXPECT_EQ(7, size);
    }
    // The matching and pyramid queries report 0 with their -6.
    for (int type : {ruxType8u, ruxType32f}) {
      int size = 7;
      EXPECT_EQ(ruxStatusBadSize, ruxiMatchTemplateGetBufSize_CoeffNormed(roi, roi, type, &size));
      EXPECT_EQ(ruxStatusBadSize, ruxiMatchTemplateGetBufSize_SqDiff(roi, {1, 1}, type, &size));
      EXPECT_EQ(0, size);
    }
  }
  for (int width : {INT_MAX - 1, INT_MAX}) {
    int size = 7;
    EXPECT_EQ(ruxStatusBadSize, ruxiEigenValsVecsGetSize(width, 7, 7, &size));
    EXPECT_EQ(ruxStatusBadSize, ruxiMinEigenValGetSize(width, 3, 3, &size));
    EXPECT_EQ(7, size);
    EXPECT_EQ(ruxStatusBadSize, ruxiPyrDownGetBufSize_Gauss5x5(width & ~1, ruxType8u, 1, &size));
    EXPECT_EQ(ruxStatusBadSize, ruxiPyrUpGetBufSize_Gauss5x5(width, ruxType8u, 1, &size));
    EXPECT_EQ(0, size);
  }

  std::vector<Rux16s> derivative(64, 0);
  std::vector<Rux8u> edges(64, 0x5A), buffer(64, 0xA5);
  for (const RuxiSize roi : rois) {
    SCOPED_TRACE(::testing::Message() << "ruxiCanny_16s8u_C1R " << roi.width << "x" << roi.height);
    EXPECT_EQ(ruxStatusBadSize,
              ruxiCanny_16s8u_C1R(derivative.data(), 16, derivative.data(), 16, edges.data(), 8,
                                  roi, 1.0f, 2.0f, buffer.data()));
  }
  EXPECT_TRUE(std::all_of(edges.begin(), edges.end(), [](Rux8u b) { return b == 0x5A; }));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](Rux8u b) { return b == 0xA5; }));
}

}  // namespace
