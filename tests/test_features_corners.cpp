// SPDX-License-Identifier: BSD-3-Clause
// Corner eigenvalues: the strip-driven functions against the same filters
// run over the whole image at once (bit for bit, every SIMD target, heights
// on both sides of every strip-plan boundary and images shorter than the
// plan), against plain double-precision sums with replicated borders, the
// per-pixel steps on known matrices, the buffer never overrun, and the
// checks.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "data/camera_crop.h"
#include "derivi6.h"
#include "features/features_scalar.h"
#include "support/guarded_image.h"
#include "support/memory_limit.h"
#include "support/sanitizers.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

namespace {

template <typename Src>
struct Family;

template <>
struct Family<Rux8u> {
  using Derivative = Rux16s;
  static constexpr int kType = ruxType8u;
  static constexpr auto sobel = ruxiSobel_8u16s_C1R;
  static constexpr auto vecs = ruxiEigenValsVecs_8u32f_C1R;
  static constexpr auto min = ruxiMinEigenVal_8u32f_C1R;
};
template <>
struct Family<Rux8s> {
  using Derivative = Rux16s;
  static constexpr int kType = ruxType8s;
  static constexpr auto sobel = ruxiSobel_8s16s_C1R;
  static constexpr auto vecs = ruxiEigenValsVecs_8s32f_C1R;
  static constexpr auto min = ruxiMinEigenVal_8s32f_C1R;
};
template <>
struct Family<Rux32f> {
  using Derivative = Rux32f;
  static constexpr int kType = ruxType32f;
  static constexpr auto sobel = ruxiSobel_32f_C1R;
  static constexpr auto vecs = ruxiEigenValsVecs_32f_C1R;
  static constexpr auto min = ruxiMinEigenVal_32f_C1R;
};

float scaleFor(int aperture, int block) {
  const double side = std::ldexp(1.0, aperture - 1) * block;
  return 1.0f / static_cast<float>(255.0 * side * side);
}

GuardedImage<float> boxSum(const GuardedImage<float>& in, int block) {
  RuxiConvState* state = nullptr;
  EXPECT_EQ(ruxStatusOk, ruxiBlurInitAlloc(in.width(), ruxType32f, block, &state));
  GuardedImage<float> out(in.width(), in.height());
  RuxiSize size{in.width(), in.height()};
  EXPECT_EQ(ruxStatusOk, ruxiBlur_32f_C1R(in.data(), in.step(), out.data(),
                                          out.step(), &size, state, ruxStripWhole));
  ruxiConvolFree(&state);
  return out;
}

template <typename Src>
GuardedImage<float> asFloat(const GuardedImage<Src>& src) {
  GuardedImage<float> out(src.width(), src.height());
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) out.at(x, y) = src.at(x, y);
  }
  return out;
}

// The same filters over the whole image in one call each, the products
// formed here, and the scalar per-pixel steps. 8-bit derivatives of
// aperture 7 do not fit the 16-bit Sobel output, so those take the 32f
// filters on the same values.
template <typename Src>
GuardedImage<float> wholeImageReference(const GuardedImage<Src>& src,
                                        int aperture, int block, bool vectors) {
  if constexpr (!std::is_same<Src, Rux32f>::value) {
    if (aperture == 7) return wholeImageReference(asFloat(src), aperture, block, vectors);
  }
  using D = typename Family<Src>::Derivative;
  const int w = src.width(), h = src.height();
  GuardedImage<D> dx(w, h), dy(w, h);
  for (int axis = 0; axis < 2; ++axis) {
    RuxiConvState* state = nullptr;
    EXPECT_EQ(ruxStatusOk, ruxiSobelInitAlloc(w, Family<Src>::kType, aperture, 0,
                                              axis == 0, axis == 1, &state));
    GuardedImage<D>& out = axis == 0 ? dx : dy;
    RuxiSize size{w, h};
    EXPECT_EQ(ruxStatusOk, Family<Src>::sobel(src.data(), src.step(), out.data(),
                                              out.step(), &size, state,
                                              ruxStripWhole));
    ruxiConvolFree(&state);
  }
  GuardedImage<float> xx(w, h), xy(w, h), yy(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float a = dx.at(x, y), b = dy.at(x, y);
      xx.at(x, y) = a * a;
      xy.at(x, y) = a * b;
      yy.at(x, y) = b * b;
    }
  }
  const auto sxx = boxSum(xx, block), sxy = boxSum(xy, block),
             syy = boxSum(yy, block);
  const float s = scaleFor(aperture, block);
  GuardedImage<float> out(w, h, vectors ? 6 : 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (vectors) {
        derivi6::scalar::eigenValsVecs(sxx.at(x, y) * s, sxy.at(x, y) * s,
                                       syy.at(x, y) * s, &out.at(x, y));
      } else {
        out.at(x, y) = derivi6::scalar::minEigenVal(sxx.at(x, y), sxy.at(x, y),
                                                    syy.at(x, y), s);
      }
    }
  }
  return out;
}

// A work buffer of exactly the reported size followed by guard bytes.
struct CornerBuffer {
  CornerBuffer(int width, int aperture, int block) {
    EXPECT_EQ(ruxStatusOk, ruxiMinEigenValGetSize(width, aperture, block, &size));
    int other = 0;
    EXPECT_EQ(ruxStatusOk, ruxiEigenValsVecsGetSize(width, aperture, block, &other));
    EXPECT_EQ(size, other);
    bytes.assign(static_cast<size_t>(size) + kGuard, 0xC3);
  }
  Rux8u* data() { return bytes.data(); }
  bool guardsIntact() const {
    return std::all_of(bytes.begin() + size, bytes.end(),
                       [](uint8_t b) { return b == 0xC3; });
  }
  static constexpr size_t kGuard = 128;
  int size = 0;
  std::vector<uint8_t> bytes;
};

template <typename Src>
GuardedImage<float> runCorners(const GuardedImage<Src>& src, int aperture,
                               int block, bool vectors) {
  GuardedImage<float> out(src.width(), src.height(), vectors ? 6 : 1);
  CornerBuffer buffer(src.width(), aperture, block);
  const auto fn = vectors ? Family<Src>::vecs : Family<Src>::min;
  EXPECT_EQ(ruxStatusOk, fn(src.data(), src.step(), out.data(), out.step(),
                            RuxiSize{src.width(), src.height()}, aperture, block,
                            buffer.data()));
  EXPECT_TRUE(buffer.guardsIntact());
  EXPECT_TRUE(out.guardsIntact());
  return out;
}

template <typename Src>
void fillSource(GuardedImage<Src>& image, uint32_t seed) {
  image.fillRandom(seed, -100.0, 100.0);
  // Smooth regions too, so that every branch of the per-pixel step occurs.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width() / 3; ++x) image.at(x, y) = static_cast<Src>(y % 8);
  }
}

class CornersTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(CornersTest);

template <typename Src>
void expectStripsMatchWholeImage() {
  struct Sizes {
    int aperture, block;
  };
  const Sizes sizes[] = {{3, 3}, {5, 3}, {3, 7}, {7, 5}};
  for (const Sizes& k : sizes) {
    const int ra = k.aperture / 2, rb = k.block / 2;
    const int strip = std::max({k.aperture, k.block, 7});
    // Shorter than the plan, its first-strip limit, and several strips.
    std::vector<int> heights = {1, 2, ra + rb, ra + rb + 1, strip + ra,
                                strip + ra + 1, 2 * strip + 3, 40};
    for (int h : heights) {
      for (int w : {1, 9, 21}) {
        for (bool vectors : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << "aperture " << k.aperture << " block " << k.block << " "
                       << w << "x" << h << (vectors ? " vectors" : " minimum"));
          GuardedImage<Src> src(w, h);
          fillSource(src, static_cast<uint32_t>(w * 1000 + h));
          src.snapshot();
          EXPECT_TRUE(sameImage(runCorners(src, k.aperture, k.block, vectors),
                                wholeImageReference(src, k.aperture, k.block, vectors)));
          EXPECT_TRUE(src.unchanged());
        }
      }
    }
  }
}

// 8-bit sources at aperture 3, block 3 form their sums per output row over
// bands of derivative rows whose height follows the width: every height up
// to several bands, at widths around the vector sizes.
template <typename Src>
void expectBandsMatchWholeImage() {
  for (int w : {1, 2, 15, 16, 17, 33, 64, 70}) {
    for (int h = 1; h <= 45; ++h) {
      for (bool vectors : {false, true}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h << (vectors ? " vectors" : " minimum"));
        GuardedImage<Src> src(w, h);
        fillSource(src, static_cast<uint32_t>(w * 100 + h));
        EXPECT_TRUE(sameImage(runCorners(src, 3, 3, vectors),
                              wholeImageReference(src, 3, 3, vectors)));
      }
    }
  }
}

TEST_P(CornersTest, BandsMatchWholeImage8u) { expectBandsMatchWholeImage<Rux8u>(); }
TEST_P(CornersTest, BandsMatchWholeImage8s) { expectBandsMatchWholeImage<Rux8s>(); }

TEST_P(CornersTest, StripsMatchWholeImage8u) { expectStripsMatchWholeImage<Rux8u>(); }
TEST_P(CornersTest, StripsMatchWholeImage8s) { expectStripsMatchWholeImage<Rux8s>(); }
TEST_P(CornersTest, StripsMatchWholeImage32f) { expectStripsMatchWholeImage<Rux32f>(); }

// Sources for which 8-bit and float inputs must agree: a corner and stripes
// of full contrast, and a crop of the sample photograph.
template <typename Src>
std::vector<GuardedImage<Src>> contrastSources() {
  const int lo = std::is_signed<Src>::value ? -128 : 0;
  const int hi = std::is_signed<Src>::value ? 127 : 255;
  std::vector<GuardedImage<Src>> sources;
  GuardedImage<Src> corner(12, 12), stripes(23, 17),
      photo(derivi6_test::kCameraCropWidth, derivi6_test::kCameraCropHeight);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) corner.at(x, y) = static_cast<Src>(x >= 6 && y >= 6 ? hi : lo);
  }
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 23; ++x) stripes.at(x, y) = static_cast<Src>((x / 2 + y / 3) % 2 ? hi : lo);
  }
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) {
      photo.at(x, y) = static_cast<Src>(derivi6_test::kCameraCrop[y * photo.width() + x] + lo);
    }
  }
  sources.push_back(std::move(corner));
  sources.push_back(std::move(stripes));
  sources.push_back(std::move(photo));
  return sources;
}

// 8u and 8s sources give the 32f function's results on the same values for
// every aperture and block. With aperture 7 their derivatives reach
// 255 x 640, past 16 bits; a saturated derivative would differ here by
// thousands on the corner.
template <typename Src>
void expectEqualToFloatFunction() {
  for (const GuardedImage<Src>& src : contrastSources<Src>()) {
    const GuardedImage<float> values = asFloat(src);
    for (int aperture : {3, 5, 7}) {
      for (int block : {3, 5, 7}) {
        for (bool vectors : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << "aperture " << aperture << " block " << block << " "
                       << src.width() << "x" << src.height()
                       << (vectors ? " vectors" : " minimum"));
          EXPECT_TRUE(sameImage(runCorners(src, aperture, block, vectors),
                                runCorners(values, aperture, block, vectors)));
        }
      }
    }
  }
}

TEST_P(CornersTest, EightBitSourcesEqualTheFloatFunction8u) {
  expectEqualToFloatFunction<Rux8u>();
}
TEST_P(CornersTest, EightBitSourcesEqualTheFloatFunction8s) {
  expectEqualToFloatFunction<Rux8s>();
}

// The minimum eigenvalue from plain double sums with every coordinate
// clamped into the image: the border rule, the kernels and the scale,
// independently of the filters underneath.
TEST_P(CornersTest, MinimumEigenvalueOfPlainSums) {
  auto coefficients = [](int size, int order) {
    std::vector<double> c(size + 1, 0.0);
    c[0] = 1;
    for (int p = 0; p < size - order - 1; ++p)
      for (int j = size - 1; j >= 1; --j) c[j] += c[j - 1];
    for (int p = 0; p < order; ++p) {
      for (int j = size - 1; j >= 1; --j) c[j] = c[j - 1] - c[j];
      c[0] = -c[0];
    }
    return c;
  };
  for (int aperture : {3, 5}) {
    for (int block : {3, 7}) {
      for (RuxiSize roi : {RuxiSize{13, 1}, RuxiSize{6, 3}, RuxiSize{17, 30}}) {
        SCOPED_TRACE(::testing::Message() << "aperture " << aperture << " block "
                                          << block << " " << roi.width << "x"
                                          << roi.height);
        GuardedImage<Rux8u> src(roi.width, roi.height);
        src.fillRandom(static_cast<uint32_t>(aperture * 100 + roi.height));
        const auto d1 = coefficients(aperture, 1), d0 = coefficients(aperture, 0);
        const int ra = aperture / 2, rb = block / 2;
        auto at = [&](int x, int y) {
          return static_cast<double>(src.at(std::clamp(x, 0, roi.width - 1),
                                            std::clamp(y, 0, roi.height - 1)));
        };
        std::vector<double> gx(roi.width * roi.height), gy(gx.size());
        for (int y = 0; y < roi.height; ++y) {
          for (int x = 0; x < roi.width; ++x) {
            double sx = 0, sy = 0;
            for (int j = 0; j < aperture; ++j) {
              for (int i = 0; i < aperture; ++i) {
                const double v = at(x + i - ra, y + j - ra);
                sx += d1[i] * d0[j] * v;
                sy += d0[i] * d1[j] * v;
              }
            }
            gx[y * roi.width + x] = sx;
            gy[y * roi.width + x] = sy;
          }
        }
        const auto out = runCorners(src, aperture, block, false);
        const double s = 1.0 / (255.0 * std::pow(std::ldexp(1.0, aperture - 1) * block, 2));
        for (int y = 0; y < roi.height; ++y) {
          for (int x = 0; x < roi.width; ++x) {
            double a = 0, b = 0, c = 0;
            for (int j = -rb; j <= rb; ++j) {
              for (int i = -rb; i <= rb; ++i) {
                const int k = std::clamp(y + j, 0, roi.height - 1) * roi.width +
                              std::clamp(x + i, 0, roi.width - 1);
                a += gx[k] * gx[k];
                b += gx[k] * gy[k];
                c += gy[k] * gy[k];
              }
            }
            const double want =
                s * (0.5 * (a + c) - std::sqrt(b * b + 0.25 * (a - c) * (a - c)));
            // Single-precision sums of up to 49 products and a difference
            // of two near values: relative to the largest term.
            const double tolerance = 2e-5 * s * (a + c) + 1e-6;
            EXPECT_NEAR(want, out.at(x, y), tolerance) << "pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(CornerSteps, KnownMatrices) {
  struct Case {
    const char* intent;
    float a, b, c;
    float want[6];
  };
  const Case cases[] = {
      {"general", 2, 0.5f, 1,
       {2.2071068f, 0.7928932f, 0.9238795f, 0.3826834f, 0.3826834f, -0.9238795f}},
      {"vertical edge only", 1, 0, 0, {0, 0, 0, 0, 0, 0}},
      {"nearly diagonal, taken as it is", 1, 0.001f, 0.5f, {1, 0.5f, 1, 0, 0, 1}},
      {"diagonal with the smaller term first", 0.5f, 0, 1, {0.5f, 1, 1, 0, 0, 1}},
      {"flat", 0, 0, 0, {0, 0, 0, 0, 0, 0}},
      {"determinant small against the diagonal", 1, 0.999f, 1, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    float out[6];
    derivi6::scalar::eigenValsVecs(c.a, c.b, c.c, out);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(c.want[i], out[i], 2e-7f) << "output " << i;
  }
  EXPECT_NEAR(0.7928932f, derivi6::scalar::minEigenVal(2, 0.5f, 1, 1.0f), 1e-7f);
  EXPECT_NEAR(0.7928932f * 0.25f, derivi6::scalar::minEigenVal(8, 2, 4, 1.0f / 16), 1e-7f);
}

// Images built so the sums hit each branch: a vertical edge (C = 0), a
// corner, flat areas; every target writes the scalar step's values.
TEST_P(CornersTest, EigenvectorBranchesOnEveryTarget) {
  GuardedImage<Rux8u> src(37, 19);
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 37; ++x) {
      src.at(x, y) = static_cast<Rux8u>((x > 8 ? 200 : 10) + (x > 20 && y > 9 ? 40 : 0));
    }
  }
  const auto out = runCorners(src, 3, 3, true);
  EXPECT_TRUE(sameImage(out, wholeImageReference(src, 3, 3, true)));
  // Flat left part: all zero; straight vertical edge: all zero too.
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(0.0f, out.at(2, 2, k));
    EXPECT_EQ(0.0f, out.at(9, 3, k));
  }
  // The corner of the raised block has two clear eigenvalues.
  EXPECT_GT(out.at(21, 10, 1), 0.0f);
  EXPECT_GE(out.at(21, 10, 0), out.at(21, 10, 1));
}

TEST(CornerChecks, StatusOrder) {
  GuardedImage<Rux8u> src8(8, 4);
  // 24 W - 4 bytes: too short for eigenvectors, enough for the minimum.
  GuardedImage<Rux32f> src32(8, 4), vecs(8, 4, 6);
  auto min = GuardedImage<Rux32f>::withStep(8, 4, 1, 24 * 8 - 4);
  std::vector<uint8_t> buffer(12 * 8 * 8);
  struct Case {
    const char* intent;
    bool vectors, isFloat, nullBuffer;
    int srcStep, dstStep;
    RuxiSize roi;
    int aperture, block;
    RuxStatus want;
  };
  const int s8 = src8.step(), s32 = src32.step();
  const Case cases[] = {
      {"null before sizes", false, false, true, 0, 0, {-1, 0}, 4, 4, ruxStatusNullPtr},
      {"zero width", false, false, false, s8, min.step(), {0, 4}, 3, 3, ruxStatusBadSize},
      {"zero height", true, false, false, s8, vecs.step(), {8, 0}, 3, 3, ruxStatusBadSize},
      {"8-bit source step below the row", false, false, false, 7, min.step(), {8, 4}, 3, 3, ruxStatusBadSize},
      {"32f source step below the row", false, true, false, 31, min.step(), {8, 4}, 3, 3, ruxStatusBadSize},
      {"32f source step not a multiple of 4", false, true, false, s32 + 2, min.step(), {8, 4}, 3, 3, ruxStatusBadSize},
      {"eigenvector row needs 24 W bytes", true, false, false, s8, 24 * 8 - 4, {8, 4}, 3, 3, ruxStatusBadSize},
      {"destination step not a multiple of 4", false, false, false, s8, 34, {8, 4}, 3, 3, ruxStatusBadSize},
      {"aperture 4", false, false, false, s8, min.step(), {8, 4}, 4, 3, ruxStatusBadSize},
      {"block 9", true, false, false, s8, vecs.step(), {8, 4}, 3, 9, ruxStatusBadSize},
      {"minimum needs only 4 W bytes", false, false, false, s8, 24 * 8 - 4, {8, 4}, 3, 3, ruxStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    Rux32f* dst = c.vectors ? vecs.data() : min.data();
    Rux8u* buf = c.nullBuffer ? nullptr : buffer.data();
    RuxStatus got;
    if (c.isFloat) {
      got = (c.vectors ? ruxiEigenValsVecs_32f_C1R : ruxiMinEigenVal_32f_C1R)(
          src32.data(), c.srcStep, dst, c.dstStep, c.roi, c.aperture, c.block, buf);
    } else {
      got = (c.vectors ? ruxiEigenValsVecs_8u32f_C1R : ruxiMinEigenVal_8u32f_C1R)(
          src8.data(), c.srcStep, dst, c.dstStep, c.roi, c.aperture, c.block, buf);
    }
    EXPECT_EQ(c.want, got);
  }
  EXPECT_TRUE(min.guardsIntact());
  EXPECT_TRUE(vecs.guardsIntact());
  EXPECT_TRUE(vecs.unchanged());
}

TEST(CornerChecks, BufferSize) {
  struct Case {
    int width, aperture, block;
    bool nullResult;
    RuxStatus want;
    int bytes;
  };
  const Case cases[] = {
      {100, 3, 3, false, ruxStatusOk, 9600},
      {100, 3, 9, false, ruxStatusBadSize, 0},
      {100, 5, 7, false, ruxStatusOk, 9600},
      {1, 7, 7, false, ruxStatusOk, 96},
      {0, 3, 3, true, ruxStatusBadSize, 0},  // size before the pointer
      {100, 3, 3, true, ruxStatusNullPtr, 0},
      // 12 x W x 8 fits an int up to W = 22369621.
      {22369621, 3, 3, false, ruxStatusOk, 2147483616},
      {22369622, 3, 3, false, ruxStatusBadSize, 0},
      {std::numeric_limits<int>::max(), 3, 3, false, ruxStatusBadSize, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " " << c.aperture << " " << c.block);
    for (auto query : {ruxiMinEigenValGetSize, ruxiEigenValsVecsGetSize}) {
      int bytes = -7;
      EXPECT_EQ(c.want, query(c.width, c.aperture, c.block,
                              c.nullResult ? nullptr : &bytes));
      EXPECT_EQ(c.want == ruxStatusOk ? c.bytes : -7, bytes);
    }
  }
}

#if !DERIVI6_TEST_SANITIZED
// When the filter states cannot be allocated the call reports -9 and
// touches nothing. The child process runs with its data limit just above
// what the images and buffer take, so the states do not fit.
TEST(CornerChecks, NoMemoryForTheStates) {
  if (!derivi6_test::memoryLimitTakesEffect(RLIMIT_DATA)) {
    GTEST_SKIP() << "a lowered RLIMIT_DATA is not enforced here (user-mode "
                    "emulation accepts and ignores it)";
  }
  const int width = 1 << 18;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<Rux8u> src(width, 7);
    std::vector<float> dst(width, -1.0f);
    std::vector<uint8_t> buffer(static_cast<size_t>(12) * width * 8);
    std::memset(buffer.data(), 1, buffer.size());
    rlimit limit{};
    getrlimit(RLIMIT_DATA, &limit);
    // The five states need about 18 MB; leave 4 MB of room above what is
    // in use, enough for the first one only.
    FILE* status = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    if (status == nullptr ||
        std::fscanf(status, "%ld %ld %ld %ld %ld %ld", &pages, &resident, &shared,
                    &text, &lib, &data) != 6) {
      _exit(3);
    }
    std::fclose(status);
    limit.rlim_cur = static_cast<rlim_t>(data) * sysconf(_SC_PAGESIZE) + (4 << 20);
    if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(4);
    const RuxStatus got = ruxiMinEigenVal_8u32f_C1R(
        src.data(), width, dst.data(), 4 * width, RuxiSize{width, 1}, 3, 3,
        buffer.data());
    const bool untouched = dst[0] == -1.0f && dst[width - 1] == -1.0f;
    _exit(got == ruxStatusNoMemory && untouched ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}
#endif

}  // namespace
