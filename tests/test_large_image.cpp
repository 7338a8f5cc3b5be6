// Images beyond 2^31 bytes on 64-bit builds, and size queries at sizes whose
// byte counts overflow 32 bits.
//
// The 65536 x 40000 8u image is reserved without backing store; the line
// sampler reads one pixel per row, so only a few pages are ever touched,
// but its last rows lie more than 2^31 bytes past the first.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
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
  RuxiMorphState* state = nullptr;
  EXPECT_EQ(ruxStatusBadSize, ruxiMorphologyInitAlloc(INT_MAX, ruxType32f, 4, {3, 3}, {1, 1},
                                                      ruxMorphShapeRect, nullptr, &state));
  EXPECT_EQ(nullptr, state);
}

}  // namespace
