// SPDX-License-Identifier: BSD-3-Clause
// Filter states and the state-driven Sobel, Laplace and box-sum filters:
// the constructors' kernels, layout and checks; every member on every SIMD
// target against a direct 2-D evaluation of its definition; bit-identical
// results for any split of an image into strips; the strip protocol's row
// counts and refusals; and the checks of each filter in their order.
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "derivi6.h"
#include "filters/conv_state.h"
#include "filters/filters_kernels.h"
#include "filters/filters_scalar.h"
#include "support/guarded_image.h"
#include "support/memory_limit.h"
#include "support/sanitizers.h"
#include "support/strips.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

namespace {

// ---------------------------------------------------------------- kernels

struct KernelRow {
  int size;
  int order;
  int c[7];
};
// The Sobel kernels with flag 0, written out.
const KernelRow kKernelTable[] = {
    {3, 0, {1, 2, 1}},
    {3, 1, {-1, 0, 1}},
    {3, 2, {1, -2, 1}},
    {5, 0, {1, 4, 6, 4, 1}},
    {5, 1, {-1, -2, 0, 2, 1}},
    {5, 2, {1, 0, -2, 0, 1}},
    {5, 3, {-1, 2, 0, -2, 1}},
    {5, 4, {1, -4, 6, -4, 1}},
    {7, 0, {1, 6, 15, 20, 15, 6, 1}},
    {7, 1, {-1, -4, -5, 0, 5, 4, 1}},
    {7, 2, {1, 2, -1, -4, -1, 2, 1}},
    {7, 3, {-1, 0, 3, 0, -3, 0, 1}},
    {7, 4, {1, -2, -1, 4, -1, -2, 1}},
    {7, 5, {-1, 4, -5, 0, 5, -4, 1}},
    {7, 6, {1, -6, 15, -20, 15, -6, 1}},
};

std::vector<int> kernelOf(int size, int order, bool flip = false) {
  for (const KernelRow& row : kKernelTable) {
    if (row.size != size || row.order != order) continue;
    std::vector<int> c(row.c, row.c + size);
    if (flip && order % 2 == 1) {
      for (int& v : c) v = -v;
    }
    return c;
  }
  ADD_FAILURE() << "no kernel " << size << "/" << order;
  return {};
}

std::vector<int> onesOf(int size) { return std::vector<int>(size, 1); }

template <typename T>
derivi6::kernels::HalfKernel<T> halfOf(const std::vector<int>& c) {
  derivi6::kernels::HalfKernel<T> k{};
  k.radius = static_cast<int>(c.size()) / 2;
  k.odd = c.front() == -c.back();
  for (int i = 0; i <= k.radius; ++i) k.tap[i] = static_cast<T>(c[k.radius + i]);
  return k;
}

// ------------------------------------------------------------ references

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Sum over the kernel window of kx[j] ky[i] src, borders replicated, exact.
template <typename Src>
int64_t correlateAt(const GuardedImage<Src>& src, int x, int y,
                    const std::vector<int>& kx, const std::vector<int>& ky) {
  const int r = static_cast<int>(kx.size()) / 2;
  int64_t sum = 0;
  for (int i = 0; i < static_cast<int>(ky.size()); ++i) {
    const int sy = clampInt(y + i - r, 0, src.height() - 1);
    for (int j = 0; j < static_cast<int>(kx.size()); ++j) {
      const int sx = clampInt(x + j - r, 0, src.width() - 1);
      sum += int64_t{ky[i]} * kx[j] * static_cast<int64_t>(src.at(sx, sy));
    }
  }
  return sum;
}

// One pass: kx across, ky down; the Laplace adds the transposed pair.
struct KernelPair {
  std::vector<int> kx, ky;
};

// The exact result as the destination type: saturated 16 bits, or a float
// (exact for the integer-valued float images these tests use).
template <typename Src, typename Dst>
GuardedImage<Dst> expectedImage(const GuardedImage<Src>& src,
                                const std::vector<KernelPair>& passes) {
  GuardedImage<Dst> want(src.width(), src.height());
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      int64_t sum = 0;
      for (const KernelPair& p : passes) sum += correlateAt(src, x, y, p.kx, p.ky);
      if constexpr (std::is_same<Dst, float>::value) {
        want.at(x, y) = static_cast<float>(sum);
      } else {
        want.at(x, y) = static_cast<int16_t>(clampInt(
            static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, sum))),
            -32768, 32767));
      }
    }
  }
  return want;
}

// Equal values pixel by pixel. The pair form of antisymmetric kernels may
// give -0 where the plain sum gives +0; both are the exact zero.
template <typename T>
::testing::AssertionResult sameValues(const GuardedImage<T>& actual,
                                      const GuardedImage<T>& expected) {
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if (!(actual.at(x, y) == expected.at(x, y))) {
        return ::testing::AssertionFailure()
               << "first difference at (" << x << ", " << y << "): got " << +actual.at(x, y)
               << ", want " << +expected.at(x, y) << " (" << actual.describe() << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The scalar twin's evaluation of a whole image of random floats: rows
// filtered across, then the down kernel over replicated rows. `passes` holds
// one (Sobel) or two (Laplace) kernel pairs, summed in that order.
GuardedImage<float> twinSeparable(const GuardedImage<float>& src,
                                  const std::vector<KernelPair>& passes) {
  using derivi6::kernels::RowStack;
  const int w = src.width(), h = src.height();
  const int r = static_cast<int>(passes[0].kx.size()) / 2;
  std::vector<std::vector<std::vector<float>>> across(passes.size());
  for (size_t q = 0; q < passes.size(); ++q) {
    const auto kx = halfOf<float>(passes[q].kx);
    for (int y = 0; y < h; ++y) {
      std::vector<float> line(w);
      for (int x = 0; x < w; ++x) {
        line[x] = derivi6::scalar::filterAt(src.rowPtr(y), w, x, kx);
      }
      across[q].push_back(line);
    }
  }
  GuardedImage<float> want(w, h);
  for (int y = 0; y < h; ++y) {
    std::vector<const float*> rows[2];
    for (size_t q = 0; q < passes.size(); ++q) {
      for (int i = -r; i <= r; ++i) {
        rows[q].push_back(across[q][clampInt(y + i, 0, h - 1)].data());
      }
    }
    const RowStack<float> a{rows[0].data(), halfOf<float>(passes[0].ky)};
    const RowStack<float> b{passes.size() > 1 ? rows[1].data() : nullptr,
                            halfOf<float>(passes.back().ky)};
    for (int x = 0; x < w; ++x) {
      want.at(x, y) = derivi6::scalar::combineAt(a, passes.size() > 1 ? &b : nullptr, x);
    }
  }
  return want;
}

// The box sum's 32f recurrence written out: row sums along each row, then
// column sums that slide from row to row starting from (r + 1) x the first.
GuardedImage<float> twinBoxSum(const GuardedImage<float>& src, int size) {
  const int w = src.width(), h = src.height(), r = size / 2;
  std::vector<std::vector<float>> hb(h, std::vector<float>(w));
  for (int y = 0; y < h; ++y) derivi6::scalar::boxRow(src.rowPtr(y), hb[y].data(), w, r);
  std::vector<float> c(w);
  for (int x = 0; x < w; ++x) c[x] = static_cast<float>(r + 1) * hb[0][x];
  for (int i = 1; i <= r - 1; ++i) {
    for (int x = 0; x < w; ++x) c[x] = c[x] + hb[std::min(i, h - 1)][x];
  }
  GuardedImage<float> want(w, h);
  for (int y = 0; y < h; ++y) {
    const std::vector<float>& entering = hb[std::min(y + r, h - 1)];
    for (int x = 0; x < w; ++x) {
      const float leaving = y == 0 ? 0.0f : hb[std::max(y - r - 1, 0)][x];
      c[x] = (c[x] + entering[x]) - leaving;
      want.at(x, y) = c[x];
    }
  }
  return want;
}

// --------------------------------------------------------------- members

template <typename Src, typename Dst>
using StripFn = RuxStatus (*)(const Src*, int, Dst*, int, RuxiSize*,
                              RuxiConvState*, int);

enum class Filter { Sobel, Laplace, Box };

template <typename Src>
struct Members;
template <>
struct Members<uint8_t> {
  using Dst = int16_t;
  static constexpr int type = ruxType8u;
  static StripFn<uint8_t, int16_t> of(Filter f) {
    return f == Filter::Sobel ? ruxiSobel_8u16s_C1R
           : f == Filter::Laplace ? ruxiLaplace_8u16s_C1R
                                  : ruxiBlur_8u16s_C1R;
  }
};
template <>
struct Members<int8_t> {
  using Dst = int16_t;
  static constexpr int type = ruxType8s;
  static StripFn<int8_t, int16_t> of(Filter f) {
    return f == Filter::Sobel ? ruxiSobel_8s16s_C1R
           : f == Filter::Laplace ? ruxiLaplace_8s16s_C1R
                                  : ruxiBlur_8s16s_C1R;
  }
};
template <>
struct Members<float> {
  using Dst = float;
  static constexpr int type = ruxType32f;
  static StripFn<float, float> of(Filter f) {
    return f == Filter::Sobel ? ruxiSobel_32f_C1R
           : f == Filter::Laplace ? ruxiLaplace_32f_C1R
                                  : ruxiBlur_32f_C1R;
  }
};

// A state released at scope end.
struct State {
  RuxiConvState* p = nullptr;
  ~State() { ruxiConvolFree(&p); }
};

RuxStatus makeState(Filter f, int width, int type, int size, State* s,
                    int xOrder = 0, int yOrder = 0, int yFlip = 0) {
  switch (f) {
    case Filter::Sobel:
      return ruxiSobelInitAlloc(width, type, size, yFlip, xOrder, yOrder, &s->p);
    case Filter::Laplace:
      return ruxiLaplaceInitAlloc(width, type, size, &s->p);
    default:
      return ruxiBlurInitAlloc(width, type, size, &s->p);
  }
}

// Runs an image through `fn` as the given strips (one strip: a whole-image
// call) and checks the rows each call reports: a first strip r fewer than
// it was given, a last strip r more.
template <typename Src, typename Dst>
void runStrips(StripFn<Src, Dst> fn, RuxiConvState* state,
               const GuardedImage<Src>& src, GuardedImage<Dst>* dst,
               const std::vector<int>& strips, int r) {
  int in = 0, out = 0;
  for (size_t i = 0; i < strips.size(); ++i) {
    const int mode = derivi6_test::stripMode(i == 0, i + 1 == strips.size());
    RuxiSize roi{src.width(), strips[i]};
    ASSERT_EQ(ruxStatusOk, fn(src.rowPtr(in), src.step(), dst->rowPtr(out),
                              dst->step(), &roi, state, mode))
        << "strip " << i << " of " << strips.size();
    const int want = strips[i] + (mode == ruxStripFirst ? -r : 0) +
                     (mode == ruxStripLast ? r : 0);
    ASSERT_EQ(want, roi.height) << "rows written by strip " << i;
    in += strips[i];
    out += roi.height;
  }
  ASSERT_EQ(src.height(), out);
}

// A random valid split: the first strip holds at least r rows.
std::vector<int> randomSplit(int height, int r, std::mt19937& rng) {
  if (height <= r) return {height};
  std::vector<int> strips{r + static_cast<int>(rng() % (height - r))};
  for (int left = height - strips[0]; left > 0;) {
    const int n = 1 + static_cast<int>(rng() % std::min(left, 6));
    strips.push_back(n);
    left -= n;
  }
  return strips;
}

template <typename T>
void fillPixels(GuardedImage<T>* image, uint32_t seed) {
  if constexpr (std::is_same<T, float>::value) {
    // Integer values in the 8-bit ranges keep every float sum exact.
    std::mt19937 rng(seed);
    image->forEachElement([&](float& v) { v = static_cast<float>(static_cast<int>(rng() % 384) - 128); });
  } else {
    image->fillRandom(seed);
  }
}

std::vector<KernelPair> passesOf(Filter f, int size, int xOrder, int yOrder,
                                 int yFlip) {
  if (f == Filter::Sobel) {
    return {{kernelOf(size, xOrder), kernelOf(size, yOrder, yFlip == 1)}};
  }
  if (f == Filter::Laplace) {
    return {{kernelOf(size, 2), kernelOf(size, 0)},
            {kernelOf(size, 0), kernelOf(size, 2)}};
  }
  return {{onesOf(size), onesOf(size)}};
}

// Widths below, at and around the vector boundaries of 16-, 32- and 64-byte
// vectors with the border columns of each radius.
const int kWidths[] = {1, 2, 5, 9, 21, 40, 71};
const int kHeights[] = {1, 2, 3, 6, 13};

class SeparableTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(SeparableTest);

template <typename Src>
void checkAgainstDefinition(Filter f) {
  using Dst = typename Members<Src>::Dst;
  int round = 0;
  for (int size : {3, 5, 7}) {
    const int maxOrder = f == Filter::Sobel ? size - 1 : 0;
    for (int xo = 0; xo <= maxOrder; ++xo) {
      for (int yo = 0; yo <= maxOrder; ++yo) {
        for (int flip = 0; flip <= (f == Filter::Sobel ? 1 : 0); ++flip) {
          State state;
          ASSERT_EQ(ruxStatusOk, makeState(f, 80, Members<Src>::type, size, &state, xo, yo, flip));
          for (int w : kWidths) {
            const int h = kHeights[round++ % 5];
            SCOPED_TRACE(::testing::Message() << "size " << size << " orders " << xo
                                              << "," << yo << " flip " << flip
                                              << " " << w << "x" << h);
            GuardedImage<Src> src(w, h);
            fillPixels(&src, 1000 * size + 100 * xo + 10 * yo + w);
            src.snapshot();
            GuardedImage<Dst> out(w, h);
            runStrips(Members<Src>::of(f), state.p, src, &out, {h}, size / 2);
            EXPECT_TRUE(sameValues(out, expectedImage<Src, Dst>(
                                            src, passesOf(f, size, xo, yo, flip))));
            EXPECT_TRUE(out.guardsIntact());
            EXPECT_TRUE(src.unchanged());
          }
        }
      }
    }
  }
}

TEST_P(SeparableTest, SobelMatchesDefinition) {
  checkAgainstDefinition<uint8_t>(Filter::Sobel);
  checkAgainstDefinition<int8_t>(Filter::Sobel);
  checkAgainstDefinition<float>(Filter::Sobel);
}

TEST_P(SeparableTest, LaplaceAndBoxSumMatchDefinition) {
  checkAgainstDefinition<uint8_t>(Filter::Laplace);
  checkAgainstDefinition<int8_t>(Filter::Laplace);
  checkAgainstDefinition<float>(Filter::Laplace);
  checkAgainstDefinition<uint8_t>(Filter::Box);
  checkAgainstDefinition<int8_t>(Filter::Box);
  checkAgainstDefinition<float>(Filter::Box);
}

// Random floats: the vector paths follow the scalar twin's order of
// operations, so the bits agree, box-sum rounding included.
TEST_P(SeparableTest, FloatsMatchScalarTwinBitForBit) {
  for (Filter f : {Filter::Sobel, Filter::Laplace, Filter::Box}) {
    for (int size : {3, 5, 7}) {
      for (int xo = 0; xo < (f == Filter::Sobel ? size : 1); ++xo) {
        const int yo = (xo + 1) % size;
        for (int w : {3, 40, 71}) {
          SCOPED_TRACE(::testing::Message() << "filter " << int(f) << " size " << size
                                            << " xOrder " << xo << " width " << w);
          State state;
          ASSERT_EQ(ruxStatusOk, makeState(f, w, ruxType32f, size, &state, xo, yo, 1));
          GuardedImage<float> src(w, 11), out(w, 11);
          src.fillRandom(size * 77 + xo + w, -100.0, 100.0);
          runStrips(Members<float>::of(f), state.p, src, &out, {11}, size / 2);
          const GuardedImage<float> want =
              f == Filter::Box ? twinBoxSum(src, size)
                               : twinSeparable(src, passesOf(f, size, xo, yo, 1));
          EXPECT_TRUE(sameImage(out, want));
        }
      }
    }
  }
}

// The 32f box row sums run eight or four rows at once, one row per lane, in
// chunks of four columns between the twin's first and last columns. Widths
// around one chunk (2r + 6) and its tails, heights around the row groups,
// whole images and random strips (groups then start anywhere in the image)
// all give the twin's bits.
TEST_P(SeparableTest, FloatBoxSumAcrossRowsMatchesTwin) {
  std::mt19937 rng(22);
  for (int size : {3, 5, 7}) {
    const int r = size / 2, chunk = 2 * r + 6;
    for (int w : {chunk - 1, chunk, chunk + 1, chunk + 2, chunk + 3, chunk + 4, chunk + 7, 67}) {
      for (int h : {1, 3, 4, 5, 7, 8, 9, 12, 13, 17, 29}) {
        SCOPED_TRACE(::testing::Message() << "size " << size << " " << w << "x" << h);
        State state;
        ASSERT_EQ(ruxStatusOk, makeState(Filter::Box, w, ruxType32f, size, &state));
        GuardedImage<float> src(w, h);
        src.fillRandom(1000 * size + 10 * w + h, -100.0, 100.0);
        src.snapshot();
        const GuardedImage<float> want = twinBoxSum(src, size);
        GuardedImage<float> whole(w, h);
        runStrips(ruxiBlur_32f_C1R, state.p, src, &whole, {h}, r);
        EXPECT_TRUE(sameImage(whole, want));
        EXPECT_TRUE(whole.guardsIntact());
        if (h > r) {
          const std::vector<int> strips = randomSplit(h, r, rng);
          GuardedImage<float> split(w, h);
          runStrips(ruxiBlur_32f_C1R, state.p, src, &split, strips, r);
          EXPECT_TRUE(sameImage(split, want)) << strips.size() << " strips";
          EXPECT_TRUE(split.guardsIntact());
        }
        EXPECT_TRUE(src.unchanged());
        // The output trailing its input by one row of one buffer, as the
        // corner functions run it: each output row lies on a source row
        // already consumed.
        GuardedImage<float> shared(w, h + 1);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) shared.at(x, y + 1) = src.at(x, y);
        }
        RuxiSize size{w, h};
        ASSERT_EQ(ruxStatusOk,
                  ruxiBlur_32f_C1R(shared.rowPtr(1), shared.step(), shared.data(), shared.step(),
                                   &size, state.p, ruxStripWhole));
        ASSERT_EQ(h, size.height);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            ASSERT_EQ(want.at(x, y), shared.at(x, y)) << "trailing output at (" << x << ", " << y << ")";
          }
        }
        EXPECT_TRUE(shared.guardsIntact());
      }
    }
  }
}

// Rows wide enough for more than one column tile (1 KB of ring row: 256
// floats, 512 16-bit sums) run tile by tile in blocks of 32 rows, the last
// tile taking what is left (one to two tiles). Widths on either side of two
// and three tiles, one to three rows and rows across a block, as a whole
// image and as random strips (blocks then start anywhere in the image), give
// the exact sums, and random floats the twin's bits.
template <typename Src>
void checkTiles(Filter f, int size, const std::vector<int>& widths, std::mt19937& rng) {
  using Dst = typename Members<Src>::Dst;
  const int r = size / 2;
  const int xo = f == Filter::Sobel ? 1 : 0, yo = f == Filter::Sobel ? 2 : 0;
  const std::vector<KernelPair> passes = passesOf(f, size, xo, yo, 0);
  for (int w : widths) {
    State state;
    ASSERT_EQ(ruxStatusOk, makeState(f, w, Members<Src>::type, size, &state, xo, yo));
    for (int h : {1, 2, 3, 37}) {
      SCOPED_TRACE(::testing::Message() << "filter " << int(f) << " size " << size << " "
                                        << w << "x" << h);
      GuardedImage<Src> src(w, h);
      fillPixels(&src, 100 * w + h);
      src.snapshot();
      const GuardedImage<Dst> want = expectedImage<Src, Dst>(src, passes);
      GuardedImage<Dst> whole(w, h);
      runStrips(Members<Src>::of(f), state.p, src, &whole, {h}, r);
      EXPECT_TRUE(sameValues(whole, want));
      EXPECT_TRUE(whole.guardsIntact());
      if (h > r) {
        const std::vector<int> strips = randomSplit(h, r, rng);
        GuardedImage<Dst> split(w, h);
        runStrips(Members<Src>::of(f), state.p, src, &split, strips, r);
        EXPECT_TRUE(sameValues(split, want)) << strips.size() << " strips";
        EXPECT_TRUE(split.guardsIntact());
      }
      EXPECT_TRUE(src.unchanged());
      if constexpr (std::is_same<Src, float>::value) {
        GuardedImage<float> noisy(w, h), out(w, h);
        noisy.fillRandom(w + 7 * h, -100.0, 100.0);
        runStrips(Members<float>::of(f), state.p, noisy, &out, {h}, r);
        EXPECT_TRUE(sameImage(out, twinSeparable(noisy, passes)));
      }
    }
  }
}

TEST_P(SeparableTest, ColumnTilesMatchDefinition) {
  std::mt19937 rng(41);
  const std::vector<int> floatWidths = {511, 512, 513, 767, 768, 769};
  const std::vector<int> shortWidths = {1023, 1024, 1025, 1537};
  for (Filter f : {Filter::Laplace, Filter::Sobel}) {
    for (int size : {3, 7}) {
      checkTiles<float>(f, size, floatWidths, rng);
      checkTiles<uint8_t>(f, size, shortWidths, rng);
    }
  }
}

// A call that reads and writes at least kNarrowRingBytes runs its 32f ring
// rows with vectors of at most 32 bytes on wider targets. Such a whole image
// gives the exact sums of the definition, and over random floats the same
// bits as strips of 64 rows (calls that keep the full vectors).
TEST_P(SeparableTest, StreamingCallsMatchDefinitionAndStrips) {
  const int w = 769;
  const int h = static_cast<int>(derivi6::kernels::kNarrowRingBytes / (2 * sizeof(float) * w)) + 2;
  std::vector<int> strips(h / 64, 64);
  strips.back() += h % 64;
  for (Filter f : {Filter::Laplace, Filter::Sobel}) {
    SCOPED_TRACE(::testing::Message() << "filter " << int(f));
    const int xo = f == Filter::Sobel ? 1 : 0, yo = f == Filter::Sobel ? 1 : 0;
    State state;
    ASSERT_EQ(ruxStatusOk, makeState(f, w, ruxType32f, 3, &state, xo, yo));
    GuardedImage<float> src(w, h);
    fillPixels(&src, 5);
    GuardedImage<float> whole(w, h);
    runStrips(Members<float>::of(f), state.p, src, &whole, {h}, 1);
    EXPECT_TRUE(sameValues(whole, expectedImage<float, float>(src, passesOf(f, 3, xo, yo, 0))));
    EXPECT_TRUE(whole.guardsIntact());

    src.fillRandom(11, -100.0, 100.0);
    runStrips(Members<float>::of(f), state.p, src, &whole, {h}, 1);
    GuardedImage<float> split(w, h);
    runStrips(Members<float>::of(f), state.p, src, &split, strips, 1);
    EXPECT_TRUE(sameImage(whole, split));
    EXPECT_TRUE(split.guardsIntact());
  }
}

template <typename Src>
void checkSplits(Filter f, std::mt19937& rng) {
  using Dst = typename Members<Src>::Dst;
  for (int size : {3, 5, 7}) {
    const int xo = f == Filter::Sobel ? 1 : 0, yo = f == Filter::Sobel ? size - 2 : 0;
    State state;
    ASSERT_EQ(ruxStatusOk, makeState(f, 64, Members<Src>::type, size, &state, xo, yo));
    GuardedImage<Src> src(53, 31);
    if constexpr (std::is_same<Src, float>::value) {
      src.fillRandom(size, -50.0, 50.0);
    } else {
      src.fillRandom(size);
    }
    GuardedImage<Dst> whole(53, 31);
    runStrips(Members<Src>::of(f), state.p, src, &whole, {31}, size / 2);
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<int> strips = randomSplit(31, size / 2, rng);
      if (trial == 0) strips = {size / 2, 31 - size / 2};  // a first strip yielding nothing
      if (trial == 1) {  // one row at a time after the first strip
        strips.assign(31 - size / 2 + 1, 1);
        strips[0] = size / 2;
      }
      SCOPED_TRACE(::testing::Message() << "size " << size << ", " << strips.size() << " strips, first "
                                        << strips[0]);
      GuardedImage<Dst> split(53, 31);
      runStrips(Members<Src>::of(f), state.p, src, &split, strips, size / 2);
      EXPECT_TRUE(sameImage(split, whole));
      EXPECT_TRUE(split.guardsIntact());
    }
  }
}

// Any valid split of an image into strips gives the whole-image result, and
// one state serves image after image.
TEST_P(SeparableTest, AnySplitIntoStripsIsBitIdentical) {
  std::mt19937 rng(5);
  for (Filter f : {Filter::Sobel, Filter::Laplace, Filter::Box}) {
    SCOPED_TRACE(::testing::Message() << "filter " << int(f));
    checkSplits<uint8_t>(f, rng);
    checkSplits<int8_t>(f, rng);
    checkSplits<float>(f, rng);
  }
}

// Fixed points that do not depend on the reference above.
TEST_P(SeparableTest, KnownValues) {
  // Sobel 3, dx: a step from 0 to 255 between columns 3 and 4 gives 1020 in
  // both columns of every row, 0 elsewhere.
  {
    State s;
    ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(10, ruxType8u, 3, 0, 1, 0, &s.p));
    GuardedImage<uint8_t> src(10, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 4; x < 10; ++x) src.at(x, y) = 255;
    GuardedImage<int16_t> out(10, 5);
    runStrips(ruxiSobel_8u16s_C1R, s.p, src, &out, {5}, 1);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 10; ++x)
        EXPECT_EQ((x == 3 || x == 4) ? 1020 : 0, out.at(x, y)) << x << "," << y;
  }
  // Saturation: 255 with size 5 smoothing both ways is 65280, kept as 32767;
  // 8s -128 with size 7 is -524288, kept as -32768.
  {
    State s5, s7;
    ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(20, ruxType8u, 5, 0, 0, 0, &s5.p));
    ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(20, ruxType8s, 7, 0, 0, 0, &s7.p));
    GuardedImage<uint8_t> u(20, 4);
    GuardedImage<int8_t> sgn(20, 4);
    u.forEachElement([](uint8_t& v) { v = 255; });
    sgn.forEachElement([](int8_t& v) { v = -128; });
    GuardedImage<int16_t> ou(20, 4), os(20, 4);
    runStrips(ruxiSobel_8u16s_C1R, s5.p, u, &ou, {4}, 2);
    runStrips(ruxiSobel_8s16s_C1R, s7.p, sgn, &os, {4}, 3);
    ou.forEachElement([](int16_t& v) { EXPECT_EQ(32767, v); });
    os.forEachElement([](int16_t& v) { EXPECT_EQ(-32768, v); });
  }
  // Laplace of one pixel: size 3 gives -8 x 100 there, 2 x 100 on the
  // diagonals, 0 beside it; size 7 of 255 saturates at the pixel and gives
  // 16 x 255 three columns to either side.
  {
    State l3, l7;
    ASSERT_EQ(ruxStatusOk, ruxiLaplaceInitAlloc(16, ruxType8u, 3, &l3.p));
    ASSERT_EQ(ruxStatusOk, ruxiLaplaceInitAlloc(16, ruxType8u, 7, &l7.p));
    GuardedImage<uint8_t> a(16, 9), b(16, 9);
    a.at(5, 4) = 100;
    b.at(8, 4) = 255;
    GuardedImage<int16_t> oa(16, 9), ob(16, 9);
    runStrips(ruxiLaplace_8u16s_C1R, l3.p, a, &oa, {9}, 1);
    runStrips(ruxiLaplace_8u16s_C1R, l7.p, b, &ob, {9}, 3);
    EXPECT_EQ(-800, oa.at(5, 4));
    for (int d : {-1, 1}) {
      EXPECT_EQ(200, oa.at(5 + d, 4 + d));
      EXPECT_EQ(200, oa.at(5 + d, 4 - d));
      EXPECT_EQ(0, oa.at(5 + d, 4));
      EXPECT_EQ(0, oa.at(5, 4 + d));
    }
    EXPECT_EQ(-32768, ob.at(8, 4));
    EXPECT_EQ(4080, ob.at(5, 4));
    EXPECT_EQ(4080, ob.at(11, 4));
  }
  // Box sums: 9 x 10 and 49 x 255 everywhere, corners included; a one-row
  // image with size 5 counts its row five times.
  {
    State b3, b7, b5;
    ASSERT_EQ(ruxStatusOk, ruxiBlurInitAlloc(12, ruxType8u, 3, &b3.p));
    ASSERT_EQ(ruxStatusOk, ruxiBlurInitAlloc(12, ruxType8u, 7, &b7.p));
    ASSERT_EQ(ruxStatusOk, ruxiBlurInitAlloc(12, ruxType32f, 5, &b5.p));
    GuardedImage<uint8_t> tens(12, 6), full(12, 6);
    tens.forEachElement([](uint8_t& v) { v = 10; });
    full.forEachElement([](uint8_t& v) { v = 255; });
    GuardedImage<int16_t> o3(12, 6), o7(12, 6);
    runStrips(ruxiBlur_8u16s_C1R, b3.p, tens, &o3, {6}, 1);
    runStrips(ruxiBlur_8u16s_C1R, b7.p, full, &o7, {6}, 3);
    o3.forEachElement([](int16_t& v) { EXPECT_EQ(90, v); });
    o7.forEachElement([](int16_t& v) { EXPECT_EQ(12495, v); });
    GuardedImage<float> line(12, 1), summed(12, 1);
    for (int x = 0; x < 12; ++x) line.at(x, 0) = static_cast<float>(x * x);
    runStrips(ruxiBlur_32f_C1R, b5.p, line, &summed, {1}, 2);
    for (int x = 0; x < 12; ++x) {
      float hb = 0;
      for (int i = -2; i <= 2; ++i) hb += line.at(clampInt(x + i, 0, 11), 0);
      EXPECT_EQ(5 * hb, summed.at(x, 0)) << x;
    }
  }
}

// ------------------------------------------------------ protocol, checks

TEST(FilterStrips, RowCountsAndRefusedContinuations) {
  State s5;
  ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(8, ruxType8u, 5, 0, 1, 1, &s5.p));
  GuardedImage<uint8_t> src(8, 18);
  src.fillRandom(3);
  GuardedImage<int16_t> out(8, 18);
  // 10 + 5 + 3 rows give 8 + 5 + 5.
  runStrips(ruxiSobel_8u16s_C1R, s5.p, src, &out, {10, 5, 3}, 2);

  // Size 7: a first strip of 2 rows yields nothing and leaves a row pending,
  // so the image cannot be continued, only restarted.
  State s7;
  ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(8, ruxType8u, 7, 0, 1, 0, &s7.p));
  RuxiSize roi{8, 2};
  ASSERT_EQ(ruxStatusOk, ruxiSobel_8u16s_C1R(src.data(), src.step(), out.data(), out.step(), &roi,
                                             s7.p, ruxStripFirst));
  EXPECT_EQ(0, roi.height);
  EXPECT_EQ(1, s7.p->pendingRows);
  out.snapshot();
  roi = {8, 4};
  EXPECT_EQ(ruxStatusBadArg, ruxiSobel_8u16s_C1R(src.data(), src.step(), out.data(), out.step(),
                                                 &roi, s7.p, ruxStripLast));
  EXPECT_EQ(4, roi.height);
  EXPECT_TRUE(out.unchanged());
  roi = {8, 18};
  EXPECT_EQ(ruxStatusOk, ruxiSobel_8u16s_C1R(src.data(), src.step(), out.data(), out.step(), &roi,
                                             s7.p, ruxStripWhole));
  EXPECT_EQ(18, roi.height);
}

TEST(FilterStates, ConstructorsBuildTheKernels) {
  for (int type : {ruxType8u, ruxType8s, ruxType32f}) {
    for (const KernelRow& row : kKernelTable) {
      for (int flip : {0, 1}) {
        State s;
        ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(33, type, row.size, flip, row.order,
                                                  row.size - 1 - row.order, &s.p));
        const std::vector<int> kx = kernelOf(row.size, row.order);
        const std::vector<int> ky = kernelOf(row.size, row.size - 1 - row.order, flip == 1);
        for (int j = 0; j < row.size; ++j) {
          for (int lane = 0; lane < (type == ruxType32f ? 1 : 4); ++lane) {
            const auto coefficient = [&](const uint8_t* area) {
              if (type == ruxType32f) {
                float v;
                std::memcpy(&v, area + 4 * j, 4);
                return static_cast<int>(v);
              }
              int16_t v;
              std::memcpy(&v, area + 8 * j + 2 * lane, 2);
              return static_cast<int>(v);
            };
            EXPECT_EQ(kx[j], coefficient(s.p->xKernel)) << row.size << "/" << row.order << " j " << j;
            EXPECT_EQ(ky[j], coefficient(s.p->yKernel)) << row.size << "/" << row.order << " j " << j;
          }
        }
        EXPECT_EQ(row.size * 8 + 4 * flip + row.order % 2 + 2 * ((row.size - 1 - row.order) % 2),
                  s.p->kind);
        EXPECT_EQ(row.size, s.p->pendingRows);
      }
    }
  }
  // Laplace: order 2 across, order 0 down; box sum: size only.
  State l, b;
  ASSERT_EQ(ruxStatusOk, ruxiLaplaceInitAlloc(5, ruxType8u, 5, &l.p));
  ASSERT_EQ(ruxStatusOk, ruxiBlurInitAlloc(5, ruxType32f, 7, &b.p));
  EXPECT_EQ(40, l.p->kind);
  EXPECT_EQ(56, b.p->kind);
  int16_t c;
  std::memcpy(&c, l.p->xKernel + 16, 2);
  EXPECT_EQ(-2, c);
  std::memcpy(&c, l.p->yKernel + 16, 2);
  EXPECT_EQ(6, c);
}

// Ring rows start 32-byte aligned whatever the header size, hold 4 x the
// width rounded up to 32 bytes, and stay inside the block.
TEST(FilterStates, RingRowsAreAlignedAndSized) {
  struct Case {
    Filter f;
    int size, rows;
  };
  for (const Case& c : {Case{Filter::Sobel, 7, 7}, Case{Filter::Laplace, 7, 14},
                        Case{Filter::Box, 5, 6}, Case{Filter::Sobel, 3, 3}}) {
    for (int width : {1, 8, 9, 100}) {
      State s;
      ASSERT_EQ(ruxStatusOk, makeState(c.f, width, ruxType8u, c.size, &s));
      const uintptr_t base = reinterpret_cast<uintptr_t>(s.p);
      const uintptr_t area = reinterpret_cast<uintptr_t>(s.p->rowArea);
      const uintptr_t rowBytes = (4 * static_cast<uintptr_t>(width) + 31) / 32 * 32;
      EXPECT_EQ(0u, base % 32);
      EXPECT_EQ(0u, area % 32);
      EXPECT_GE(area, base + sizeof(RuxiConvState));
      for (int i = 0; i < c.rows; ++i) {
        EXPECT_EQ(area + i * rowBytes, reinterpret_cast<uintptr_t>(s.p->rowTable[i]));
      }
      if (width == 1) {
        EXPECT_EQ(32u, rowBytes);
      }
    }
  }
}

TEST(FilterStates, ChecksInOrder) {
  RuxiConvState* p = nullptr;
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  const Case cases[] = {
      {"null out-pointer beats everything", ruxStatusNullPtr,
       ruxiSobelInitAlloc(0, 3, 9, 2, -1, -1, nullptr)},
      {"width 0", ruxStatusBadSize, ruxiSobelInitAlloc(0, ruxType8u, 3, 2, 0, 0, &p)},
      {"flag before kernel size", ruxStatusBadArg, ruxiSobelInitAlloc(5, ruxType8u, 9, 2, 0, 0, &p)},
      {"size 9", ruxStatusBadSize, ruxiSobelInitAlloc(5, ruxType8u, 9, 0, 0, 0, &p)},
      {"size 4", ruxStatusBadSize, ruxiSobelInitAlloc(5, ruxType8u, 4, 0, 0, 0, &p)},
      {"x order = size", ruxStatusBadSize, ruxiSobelInitAlloc(5, ruxType8u, 3, 0, 3, 0, &p)},
      {"negative y order", ruxStatusBadSize, ruxiSobelInitAlloc(5, ruxType8u, 3, 0, 0, -1, &p)},
      {"size before type", ruxStatusBadSize, ruxiSobelInitAlloc(5, 3, 1, 0, 0, 0, &p)},
      {"type 3", ruxStatusBadArg, ruxiSobelInitAlloc(5, 3, 3, 0, 0, 0, &p)},
      {"Laplace null", ruxStatusNullPtr, ruxiLaplaceInitAlloc(0, 0, 0, nullptr)},
      {"Laplace width", ruxStatusBadSize, ruxiLaplaceInitAlloc(-1, 0, 3, &p)},
      {"Laplace size before type", ruxStatusBadSize, ruxiLaplaceInitAlloc(5, 0, 8, &p)},
      {"Laplace type", ruxStatusBadArg, ruxiLaplaceInitAlloc(5, 0, 7, &p)},
      {"box null", ruxStatusNullPtr, ruxiBlurInitAlloc(1, 1, 3, nullptr)},
      {"box size", ruxStatusBadSize, ruxiBlurInitAlloc(1, 1, 2, &p)},
      {"box type", ruxStatusBadArg, ruxiBlurInitAlloc(1, 10, 3, &p)},
      {"free null", ruxStatusNullPtr, ruxiConvolFree(nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_EQ(nullptr, p);
  // Orders 0 and 0 make a smoothing pair; width 1 is served.
  State s;
  EXPECT_EQ(ruxStatusOk, ruxiSobelInitAlloc(1, ruxType8s, 7, 1, 0, 0, &s.p));
}

TEST(FilterStates, FreeReleasesOnceAndIgnoresForeignPointers) {
  RuxiConvState* p = nullptr;
  ASSERT_EQ(ruxStatusOk, ruxiBlurInitAlloc(10, ruxType8u, 3, &p));
  EXPECT_EQ(ruxStatusOk, ruxiConvolFree(&p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(ruxStatusOk, ruxiConvolFree(&p));
  EXPECT_EQ(nullptr, p);
  alignas(32) static char notAState[64];
  RuxiConvState* misaligned = reinterpret_cast<RuxiConvState*>(notAState + 4);
  EXPECT_EQ(ruxStatusOk, ruxiConvolFree(&misaligned));
  EXPECT_EQ(reinterpret_cast<RuxiConvState*>(notAState + 4), misaligned);
}

// The block size is formed without overflow: a width whose block cannot be
// addressed is refused before anything is allocated.
TEST(FilterStates, HugeWidthsNeverGetASmallBlock) {
  RuxiConvState* p = nullptr;
  if (sizeof(void*) == 4) {
    EXPECT_EQ(ruxStatusBadSize, ruxiLaplaceInitAlloc(INT_MAX, ruxType32f, 7, &p));
    EXPECT_EQ(ruxStatusBadSize, ruxiSobelInitAlloc(1 << 30, ruxType8u, 3, 0, 1, 0, &p));
    EXPECT_EQ(nullptr, p);
    return;
  }
#if !DERIVI6_TEST_SANITIZED  // sanitizer heaps abort on 120 GB
  const RuxStatus st = ruxiLaplaceInitAlloc(INT_MAX, ruxType32f, 7, &p);
  if (st == ruxStatusOk) {
    // A 64-bit heap may grant the 120 GB; the ring rows are then apart by
    // the full row size.
    EXPECT_EQ(uintptr_t{4} * INT_MAX + 4,
              reinterpret_cast<uintptr_t>(p->rowTable[1]) -
                  reinterpret_cast<uintptr_t>(p->rowTable[0]));
    ruxiConvolFree(&p);
  } else {
    EXPECT_EQ(ruxStatusNoMemory, st);
    EXPECT_EQ(nullptr, p);
  }
#endif
}

// Sanitizer runtimes need address space beyond any cap.
#if !DERIVI6_TEST_SANITIZED
// With the address space capped, the allocator refuses: the constructor
// reports -9 and nulls the caller's pointer instead of writing into a null
// block. 32-bit builds refuse the size itself, cap or not.
TEST(FilterStatesDeathTest, RefusedMemoryIsReportedAndPointerNulled) {
  if (sizeof(void*) == 8 && !derivi6_test::memoryLimitTakesEffect(RLIMIT_AS)) {
    GTEST_SKIP() << "a lowered RLIMIT_AS is not enforced here (user-mode "
                    "emulation accepts and ignores it)";
  }
  EXPECT_EXIT(
      {
        rlimit cap{};
        getrlimit(RLIMIT_AS, &cap);
        cap.rlim_cur = rlim_t{1} << 30;  // 1 GB, far below 3 rows of 1 GB
        setrlimit(RLIMIT_AS, &cap);
        RuxiConvState* p = reinterpret_cast<RuxiConvState*>(uintptr_t{64});
        const RuxStatus st = ruxiSobelInitAlloc(1 << 28, ruxType8u, 3, 0, 1, 0, &p);
        const RuxStatus want = sizeof(void*) == 8 ? ruxStatusNoMemory : ruxStatusBadSize;
        const bool pointerOk = sizeof(void*) == 8 ? p == nullptr
                                                  : p == reinterpret_cast<RuxiConvState*>(uintptr_t{64});
        std::_Exit(st == want && pointerOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

// Checks of the strip filters, first failure wins, nothing written.
TEST(FilterStripChecks, OrderOfChecks) {
  const int w = 8;
  GuardedImage<uint8_t> src(w, 4);
  GuardedImage<int16_t> dst(w, 4);
  GuardedImage<float> fsrc(w, 4), fdst(w, 4);
  State sobel, laplace, box, fsobel, fbox, narrow;
  ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(w, ruxType8u, 3, 0, 1, 0, &sobel.p));
  ASSERT_EQ(ruxStatusOk, ruxiLaplaceInitAlloc(w, ruxType8u, 3, &laplace.p));
  ASSERT_EQ(ruxStatusOk, ruxiBlurInitAlloc(w, ruxType8u, 3, &box.p));
  ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(w, ruxType32f, 3, 0, 1, 0, &fsobel.p));
  ASSERT_EQ(ruxStatusOk, ruxiBlurInitAlloc(w, ruxType32f, 3, &fbox.p));
  ASSERT_EQ(ruxStatusOk, ruxiSobelInitAlloc(w - 1, ruxType8u, 3, 0, 1, 0, &narrow.p));
  const uint8_t* s = src.data();
  int16_t* d = dst.data();
  const int ss = src.step(), ds = dst.step(), fs = fsrc.step();
  const auto sobelCall = [&](const uint8_t* ps, int sst, int16_t* pd, int dst_, RuxiSize roi,
                             RuxiConvState* st, int mode, bool nullRoi = false) {
    return ruxiSobel_8u16s_C1R(ps, sst, pd, dst_, nullRoi ? nullptr : &roi, st, mode);
  };
  const auto laplaceCall = [&](int sst, int dst_, RuxiSize roi, RuxiConvState* st, int mode) {
    return ruxiLaplace_8u16s_C1R(s, sst, d, dst_, &roi, st, mode);
  };
  const auto boxCall = [&](int sst, int dst_, RuxiSize roi, RuxiConvState* st, int mode) {
    return ruxiBlur_8u16s_C1R(s, sst, d, dst_, &roi, st, mode);
  };
  const auto fboxCall = [&](int sst, int dst_, RuxiSize roi, int mode) {
    return ruxiBlur_32f_C1R(fsrc.data(), sst, fdst.data(), dst_, &roi, fbox.p, mode);
  };
  const auto fsobelCall = [&](int sst, int dst_, RuxiSize roi, RuxiConvState* st) {
    return ruxiSobel_32f_C1R(fsrc.data(), sst, fdst.data(), dst_, &roi, st, 0);
  };
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  const Case cases[] = {
      {"null source beats empty ROI", ruxStatusNullPtr,
       sobelCall(nullptr, ss, d, ds, {0, 0}, sobel.p, 9)},
      {"null destination", ruxStatusNullPtr, sobelCall(s, ss, nullptr, ds, {w, 4}, sobel.p, 0)},
      {"null state", ruxStatusNullPtr, sobelCall(s, ss, d, ds, {w, 4}, nullptr, 0)},
      {"null size", ruxStatusNullPtr, sobelCall(s, ss, d, ds, {w, 4}, sobel.p, 0, true)},
      {"zero width beats a bad mode", ruxStatusBadSize, sobelCall(s, ss, d, ds, {0, 4}, sobel.p, 3)},
      {"zero height", ruxStatusBadSize, sobelCall(s, ss, d, ds, {w, 0}, sobel.p, 0)},
      {"source step shorter than the row", ruxStatusBadSize,
       sobelCall(s, w - 1, d, ds, {w, 4}, sobel.p, 0)},
      {"destination step shorter than the row", ruxStatusBadSize,
       sobelCall(s, ss, d, 2 * w - 2, {w, 4}, sobel.p, 0)},
      {"odd destination step", ruxStatusBadSize, sobelCall(s, ss, d, ds + 1, {w, 4}, sobel.p, 0)},
      {"32f step 4w + 2", ruxStatusBadSize, fsobelCall(4 * w + 2, fs, {w, 4}, fsobel.p)},
      {"32f destination step short", ruxStatusBadSize, fsobelCall(fs, 4 * w - 4, {w, 4}, fsobel.p)},
      {"mode 3", ruxStatusBadArg, sobelCall(s, ss, d, ds, {w, 4}, sobel.p, 3)},
      {"mode -1", ruxStatusBadArg, sobelCall(s, ss, d, ds, {w, 4}, sobel.p, -1)},
      {"new state continued", ruxStatusBadArg, sobelCall(s, ss, d, ds, {w, 4}, sobel.p, ruxStripMiddle)},
      {"new state ended", ruxStatusBadArg, sobelCall(s, ss, d, ds, {w, 4}, sobel.p, ruxStripLast)},
      {"Laplace mode 3", ruxStatusBadArg, laplaceCall(ss, ds, {w, 4}, laplace.p, 3)},
      {"Laplace short step", ruxStatusBadSize, laplaceCall(w - 1, ds, {w, 4}, laplace.p, 0)},
      {"Laplace new state continued", ruxStatusBadArg, laplaceCall(ss, ds, {w, 4}, laplace.p, 4)},
      {"box zero step beats empty ROI", ruxStatusBadStep, boxCall(0, ds, {0, 0}, box.p, 0)},
      {"box size", ruxStatusBadSize, boxCall(ss, ds, {w, 0}, box.p, 0)},
      {"box odd destination step", ruxStatusStepNotAligned, boxCall(ss, ds + 1, {w, 4}, box.p, 0)},
      {"32f box step 4w + 2", ruxStatusStepNotAligned, fboxCall(fs, 4 * w + 2, {w, 4}, 0)},
      {"box mode 5", ruxStatusBadArg, boxCall(ss, ds, {w, 4}, box.p, 5)},
      {"box mode 3 on a new state", ruxStatusBadArg, boxCall(ss, ds, {w, 4}, box.p, 3)},
      {"another family's state", ruxStatusStateMismatch, sobelCall(s, ss, d, ds, {w, 4}, box.p, 0)},
      {"Laplace with a Sobel state", ruxStatusStateMismatch, laplaceCall(ss, ds, {w, 4}, sobel.p, 0)},
      {"8-bit filter, 32f state", ruxStatusStateMismatch, sobelCall(s, ss, d, ds, {w, 4}, fsobel.p, 0)},
      {"32f filter, 8-bit state", ruxStatusStateMismatch, fsobelCall(fs, fs, {w, 4}, sobel.p)},
      {"wider than the state", ruxStatusBadSize, sobelCall(s, ss, d, ds, {w, 4}, narrow.p, 0)},
      {"a last strip whose rows cannot be counted", ruxStatusBadSize,
       sobelCall(s, ss, d, ds, {w, INT_MAX}, sobel.p, ruxStripWhole)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_TRUE(dst.unchanged());
  EXPECT_TRUE(fdst.unchanged());

  // After a completed image the box sum takes mode 3 as a whole image.
  GuardedImage<int16_t> whole(w, 4), three(w, 4);
  src.fillRandom(9);
  RuxiSize roi{w, 4};
  ASSERT_EQ(ruxStatusOk, ruxiBlur_8u16s_C1R(s, ss, whole.data(), whole.step(), &roi, box.p, 0));
  roi = {w, 4};
  ASSERT_EQ(ruxStatusOk, ruxiBlur_8u16s_C1R(s, ss, three.data(), three.step(), &roi, box.p, 3));
  EXPECT_EQ(4, roi.height);
  EXPECT_TRUE(sameImage(three, whole));
}

}  // namespace
