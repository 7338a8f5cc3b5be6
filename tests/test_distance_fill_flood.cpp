// SPDX-License-Identifier: BSD-3-Clause
// Flood fills, plain and gradient, 4- and 8-connected, 8u and 32f.
//
// Every fill is compared with a breadth-first closure from the seed (the
// region the fill defines, computed pixel by pixel) on adversarial patterns
// (combs, bricks, tiles, checkerboards, spirals, mazes, noise) at sizes from
// 1x1 up, with guard bytes around the image ROI and right after the buffer
// size the query reports, so a fill that writes past either fails.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "derivi6.h"
#include "support/guarded_buffer.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedBuffer;
using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

// Found by argument-dependent lookup, so it lives beside RuxiFillRegion.
static std::ostream& operator<<(std::ostream& os, const RuxiFillRegion& r) {
  return os << "area " << r.area << " value " << r.value << " rect (" << r.rect.x << ", "
            << r.rect.y << ", " << r.rect.width << ", " << r.rect.height << ")";
}

namespace {

template <typename T>
GuardedImage<T> copyOf(const GuardedImage<T>& img) {
  GuardedImage<T> out = GuardedImage<T>::withStep(img.width(), img.height(), 1, img.step());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) out.at(x, y) = img.at(x, y);
  return out;
}

// The region a fill defines: the seed, and every 4- (8-) neighbour p of a
// region pixel q with joins(p, q), on the values before the fill.
template <typename T, class Joins>
std::vector<uint8_t> referenceRegion(const GuardedImage<T>& img, RuxiPoint seed, bool eight,
                                     Joins joins) {
  const int w = img.width(), h = img.height();
  std::vector<uint8_t> in(static_cast<size_t>(w) * h, 0);
  std::deque<RuxiPoint> queue{seed};
  in[static_cast<size_t>(seed.y) * w + seed.x] = 1;
  while (!queue.empty()) {
    const RuxiPoint q = queue.front();
    queue.pop_front();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
        const int x = q.x + dx, y = q.y + dy;
        if (x < 0 || x >= w || y < 0 || y >= h) continue;
        uint8_t& mark = in[static_cast<size_t>(y) * w + x];
        if (!mark && joins(img.at(x, y), img.at(q.x, q.y))) {
          mark = 1;
          queue.push_back({x, y});
        }
      }
    }
  }
  return in;
}

template <typename T>
using FillCall = std::function<RuxStatus(T*, int, RuxiSize, RuxiPoint, RuxiFillRegion*, void*)>;

bool sameRecord(const RuxiFillRegion& a, const RuxiFillRegion& b) {
  return a.area == b.area && a.value == b.value && a.rect.x == b.rect.x && a.rect.y == b.rect.y &&
         a.rect.width == b.rect.width && a.rect.height == b.rect.height;
}

// Runs `fill` on a copy of `img` with a buffer of the reported size and
// checks the image, the record and both sets of guards against the
// reference region.
template <typename T, class Joins>
::testing::AssertionResult fillsExactly(const GuardedImage<T>& img, RuxiPoint seed, bool eight,
                                        T newVal, const FillCall<T>& fill,
                                        RuxStatus (*query)(RuxiSize, int*), Joins joins,
                                        int bufferOffset = 1) {
  const int w = img.width(), h = img.height();
  const std::vector<uint8_t> in = referenceRegion(img, seed, eight, joins);
  GuardedImage<T> want = copyOf(img);
  RuxiFillRegion wantRecord{0, static_cast<double>(newVal), {w, h, 0, 0}};
  int right = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!in[static_cast<size_t>(y) * w + x]) continue;
      want.at(x, y) = newVal;
      wantRecord.area += 1;
      wantRecord.rect.x = std::min(wantRecord.rect.x, x);
      wantRecord.rect.y = std::min(wantRecord.rect.y, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  wantRecord.rect.width = right - wantRecord.rect.x + 1;
  wantRecord.rect.height = bottom - wantRecord.rect.y + 1;

  int size = 0;
  if (query({w, h}, &size) != ruxStatusOk) return ::testing::AssertionFailure() << "size query";
  GuardedBuffer buffer(static_cast<size_t>(size), static_cast<size_t>(bufferOffset));
  GuardedImage<T> got = copyOf(img);
  RuxiFillRegion record;
  const RuxStatus status = fill(got.data(), got.step(), {w, h}, seed, &record, buffer.data());
  if (status != ruxStatusOk) return ::testing::AssertionFailure() << "status " << status;
  if (!buffer.guardsIntact()) return buffer.guardsIntact();
  if (!got.guardsIntact()) return got.guardsIntact();
  if (!sameRecord(record, wantRecord)) {
    return ::testing::AssertionFailure() << "record " << record << ", want " << wantRecord;
  }
  return sameImage(got, want);
}

// ---------------------------------------------------------------------------
// Patterns of labels 0..2 that stack many runs at once or wind through the
// whole ROI.

using LabelImage = GuardedImage<uint8_t>;

LabelImage makePattern(int kind, int w, int h, uint32_t seed) {
  LabelImage img(w, h);
  std::mt19937 rng(seed);
  auto set = [&](auto label) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.at(x, y) = static_cast<uint8_t>(label(x, y));
  };
  switch (kind) {
    case 0:  // uniform
      set([](int, int) { return 0; });
      break;
    case 1:  // checkerboard: one pixel per run, 8-connected through corners
      set([](int x, int y) { return (x + y) % 2; });
      break;
    case 2:  // comb: a spine on top, one-pixel teeth in every other column
      set([](int x, int y) { return y == 0 ? 0 : x % 2; });
      break;
    case 3:  // two interleaved combs hanging from the top and standing on the bottom
      set([h](int x, int y) {
        if (y == 0 || y == h - 1) return 0;
        return (x % 4 == 0 || x % 4 == 2) ? 0 : 1;
      });
      break;
    case 4:  // bricks: full rows joined by every other pixel of the rows between
      set([](int x, int y) { return y % 2 == 0 ? 0 : x % 2; });
      break;
    case 5:  // horizontal comb: a spine on the left, teeth on every other row
      set([](int x, int y) { return x == 0 ? 0 : y % 2; });
      break;
    case 6:  // 2x2 tiles: 8-connected only through their corners
      set([](int x, int y) { return (x / 2 + y / 2) % 2; });
      break;
    case 7: {  // rectangular spiral of label 0 inside label 1
      set([](int, int) { return 1; });
      int x0 = 0, y0 = 0, x1 = w - 1, y1 = h - 1;
      while (x0 <= x1 && y0 <= y1) {
        for (int x = x0; x <= x1; ++x) img.at(x, y0) = 0;
        for (int y = y0; y <= y1; ++y) img.at(x1, y) = 0;
        if (y1 > y0 + 1) for (int x = x0; x <= x1; ++x) img.at(x, y1) = 0;
        if (x0 + 2 <= x1) for (int y = y0 + 2; y <= y1; ++y) img.at(x0, y) = 0;
        // Step from the end of this coil into the next one.
        if (x0 + 2 <= x1 - 2 && y0 + 2 <= y1 - 2) img.at(x0 + 1, y0 + 2) = 0;
        x0 += 2;
        y0 += 2;
        x1 -= 2;
        y1 -= 2;
      }
      break;
    }
    case 8: {  // maze: a random spanning tree of passages on the even cells
      set([](int, int) { return 1; });
      const int cw = (w + 1) / 2, ch = (h + 1) / 2;
      std::vector<uint8_t> seen(static_cast<size_t>(cw) * ch, 0);
      std::vector<std::pair<int, int>> path{{0, 0}};
      seen[0] = 1;
      img.at(0, 0) = 0;
      while (!path.empty()) {
        const auto [cx, cy] = path.back();
        std::pair<int, int> next[4];
        int n = 0;
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : d) {
          const int nx = cx + s[0], ny = cy + s[1];
          if (nx >= 0 && nx < cw && ny >= 0 && ny < ch && !seen[static_cast<size_t>(ny) * cw + nx])
            next[n++] = {nx, ny};
        }
        if (n == 0) {
          path.pop_back();
          continue;
        }
        const auto [nx, ny] = next[rng() % n];
        seen[static_cast<size_t>(ny) * cw + nx] = 1;
        img.at(cx + nx, cy + ny) = 0;  // the wall between the two cells
        img.at(2 * nx, 2 * ny) = 0;
        path.push_back({nx, ny});
      }
      break;
    }
    case 9:  // noise near the percolation threshold
      set([&](int, int) { return rng() % 100 < 58 ? 0 : 1; });
      break;
    default:  // noise of three labels
      set([&](int, int) { return static_cast<int>(rng() % 3); });
      break;
  }
  return img;
}
constexpr int kPatternCount = 11;
const char* const kPatternNames[kPatternCount] = {
    "uniform", "checkerboard", "comb", "double comb", "bricks", "side comb",
    "tiles",   "spiral",       "maze", "noise",       "three-label noise"};

const RuxiSize kSizes[] = {{1, 1},  {1, 2},  {2, 1}, {1, 3}, {3, 1},   {2, 2},
                           {3, 3},  {1, 17}, {17, 1}, {2, 9}, {5, 3},  {8, 8},
                           {13, 7}, {31, 29}, {64, 48}};

// Seeds: the corners, the centre and a random pixel.
std::vector<RuxiPoint> seedsFor(int w, int h, uint32_t salt) {
  std::mt19937 rng(salt);
  return {{0, 0},
          {w - 1, h - 1},
          {w / 2, h / 2},
          {static_cast<int>(rng() % w), static_cast<int>(rng() % h)}};
}

template <typename T>
GuardedImage<T> toPixels(const LabelImage& labels, T (*value)(uint8_t label, uint32_t i)) {
  GuardedImage<T> out(labels.width(), labels.height());
  uint32_t i = 0;
  for (int y = 0; y < labels.height(); ++y)
    for (int x = 0; x < labels.width(); ++x) out.at(x, y) = value(labels.at(x, y), i++);
  return out;
}

uint8_t label8u(uint8_t label, uint32_t) { return static_cast<uint8_t>(label * 40); }
// Label 0 alternates +0.0 and -0.0 (equal); a few pixels are NaN, which
// equals every value and so joins whatever region reaches it.
float label32f(uint8_t label, uint32_t i) {
  if (i % 23 == 5) return std::numeric_limits<float>::quiet_NaN();
  if (label == 0) return (i % 2) ? -0.0f : 0.0f;
  return static_cast<float>(label) * 1.5f;
}

struct PlainFills {
  const char* name;
  bool eight;
  RuxStatus (*fill8u)(Rux8u*, int, RuxiSize, RuxiPoint, int, RuxiFillRegion*, void*);
  RuxStatus (*fill32f)(Rux32f*, int, RuxiSize, RuxiPoint, Rux32f, RuxiFillRegion*, void*);
};
const PlainFills kPlain[] = {
    {"4Con", false, ruxiFloodFill_4Con_8u_C1IR, ruxiFloodFill_4Con_32f_C1IR},
    {"8Con", true, ruxiFloodFill_8Con_8u_C1IR, ruxiFloodFill_8Con_32f_C1IR}};

struct GradientFills {
  const char* name;
  bool eight;
  RuxStatus (*fill8u)(Rux8u*, int, RuxiSize, RuxiPoint, int, int, int, RuxiFillRegion*, void*);
  RuxStatus (*fill32f)(Rux32f*, int, RuxiSize, RuxiPoint, Rux32f, Rux32f, Rux32f,
                       RuxiFillRegion*, void*);
};
const GradientFills kGradient[] = {
    {"Grad4Con", false, ruxiFloodFill_Grad4Con_8u_C1IR, ruxiFloodFill_Grad4Con_32f_C1IR},
    {"Grad8Con", true, ruxiFloodFill_Grad8Con_8u_C1IR, ruxiFloodFill_Grad8Con_32f_C1IR}};

bool same32f(float p, float s) { return !(p < s) && !(p > s); }

FillCall<uint8_t> plain8u(const PlainFills& f, int newVal) {
  return [f, newVal](Rux8u* p, int s, RuxiSize r, RuxiPoint seed, RuxiFillRegion* rec, void* b) {
    return f.fill8u(p, s, r, seed, newVal, rec, b);
  };
}
FillCall<float> plain32f(const PlainFills& f, float newVal) {
  return [f, newVal](Rux32f* p, int s, RuxiSize r, RuxiPoint seed, RuxiFillRegion* rec, void* b) {
    return f.fill32f(p, s, r, seed, newVal, rec, b);
  };
}
FillCall<uint8_t> gradient8u(const GradientFills& f, int newVal, int lo, int hi) {
  return [=](Rux8u* p, int s, RuxiSize r, RuxiPoint seed, RuxiFillRegion* rec, void* b) {
    return f.fill8u(p, s, r, seed, newVal, lo, hi, rec, b);
  };
}
FillCall<float> gradient32f(const GradientFills& f, float newVal, float lo, float hi) {
  return [=](Rux32f* p, int s, RuxiSize r, RuxiPoint seed, RuxiFillRegion* rec, void* b) {
    return f.fill32f(p, s, r, seed, newVal, lo, hi, rec, b);
  };
}

// The range test as defined, written independently of the library.
auto range8u(int lo, int hi) {
  return [lo, hi](uint8_t p, uint8_t q) { return q - lo <= p && p <= q + hi; };
}
auto range32f(float lo, float hi) {
  return [lo, hi](float p, float q) {
    return !(std::fabs(p - q + (lo - hi) * 0.5f) > (lo + hi) * 0.5f);
  };
}

// ---------------------------------------------------------------------------

// The plain 8u fills search rows with vectors, so their tests run on every
// compiled target.
class FloodFillTargetTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(FloodFillTargetTest);

// Every plain fill on every pattern, size and seed fills exactly the
// connected set of equal pixels and stays inside its reported buffer.
TEST_P(FloodFillTargetTest, AdversarialPatternsStayInBufferAndFillTheRegion) {
  for (const RuxiSize& size : kSizes) {
    for (int kind = 0; kind < kPatternCount; ++kind) {
      const LabelImage labels = makePattern(kind, size.width, size.height, 77 + kind);
      const GuardedImage<uint8_t> img8 = toPixels<uint8_t>(labels, label8u);
      const GuardedImage<float> img32 = toPixels<float>(labels, label32f);
      for (const RuxiPoint& seed : seedsFor(size.width, size.height, kind)) {
        for (const PlainFills& f : kPlain) {
          SCOPED_TRACE(::testing::Message() << f.name << " " << kPatternNames[kind] << " "
                                            << size.width << "x" << size.height << " seed ("
                                            << seed.x << ", " << seed.y << ")");
          const uint8_t s8 = img8.at(seed.x, seed.y);
          ASSERT_TRUE(fillsExactly<uint8_t>(img8, seed, f.eight, 7, plain8u(f, 7),
                                            ruxiFloodFillGetSize,
                                            [s8](uint8_t p, uint8_t) { return p == s8; }));
          const float s32 = img32.at(seed.x, seed.y);
          if (std::isnan(s32)) continue;  // a NaN seed equals the fill value: no-op, below
          ASSERT_TRUE(fillsExactly<float>(img32, seed, f.eight, 7.5f, plain32f(f, 7.5f),
                                          ruxiFloodFillGetSize,
                                          [s32](float p, float) { return same32f(p, s32); }));
        }
      }
    }
  }
}

// Every gradient fill on the same patterns, as labels (deltas 0, the plain
// fill's region) and as slopes with noise and NaNs (real ranges).
TEST(GradientFill, AdversarialPatternsStayInBufferAndFillTheClosure) {
  struct Deltas8u {
    int lo, hi;
  };
  const Deltas8u deltas8u[] = {{0, 0}, {1, 1}, {0, 40}, {40, 0}};
  for (const RuxiSize& size : kSizes) {
    for (int kind = 0; kind < kPatternCount; ++kind) {
      const LabelImage labels = makePattern(kind, size.width, size.height, 91 + kind);
      // Labels spread 40 apart plus noise of 0..2, on a slope along x.
      GuardedImage<uint8_t> img8(size.width, size.height);
      GuardedImage<float> img32(size.width, size.height);
      std::mt19937 rng(kind * 131 + size.width);
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          img8.at(x, y) = static_cast<uint8_t>(labels.at(x, y) * 40 + rng() % 3 + x % 5);
          img32.at(x, y) = (rng() % 29 == 0) ? std::numeric_limits<float>::quiet_NaN()
                                             : labels.at(x, y) * 4.0f + (rng() % 8) * 0.25f;
        }
      }
      for (const RuxiPoint& seed : seedsFor(size.width, size.height, kind + 5)) {
        for (const GradientFills& f : kGradient) {
          SCOPED_TRACE(::testing::Message() << f.name << " " << kPatternNames[kind] << " "
                                            << size.width << "x" << size.height << " seed ("
                                            << seed.x << ", " << seed.y << ")");
          for (const Deltas8u& d : deltas8u) {
            SCOPED_TRACE(::testing::Message() << "deltas " << d.lo << ", " << d.hi);
            ASSERT_TRUE(fillsExactly<uint8_t>(img8, seed, f.eight, 250,
                                              gradient8u(f, 250, d.lo, d.hi),
                                              ruxiFloodFillGetSize_Grad, range8u(d.lo, d.hi)));
          }
          ASSERT_TRUE(fillsExactly<float>(img32, seed, f.eight, -1.0f,
                                          gradient32f(f, -1.0f, 0.5f, 0.75f),
                                          ruxiFloodFillGetSize_Grad, range32f(0.5f, 0.75f)));
        }
      }
      // Deltas 0 on the plain labels give the plain fill's region.
      const GuardedImage<uint8_t> plain = toPixels<uint8_t>(labels, label8u);
      const RuxiPoint seed{size.width / 2, size.height / 2};
      for (const GradientFills& f : kGradient) {
        SCOPED_TRACE(::testing::Message() << f.name << " deltas 0 on " << kPatternNames[kind]);
        const uint8_t s = plain.at(seed.x, seed.y);
        ASSERT_TRUE(fillsExactly<uint8_t>(plain, seed, f.eight, 9, gradient8u(f, 9, 0, 0),
                                          ruxiFloodFillGetSize_Grad,
                                          [s](uint8_t p, uint8_t) { return p == s; }));
      }
    }
  }
}

// Runs and gaps that begin and end at every position around the vector
// sizes (16 to 64 bytes), in rows of those widths: a row's search may end in
// a whole vector, a vector moved back to the row's end, a 16-byte vector or
// the scalar steps.
TEST_P(FloodFillTargetTest, RunsAcrossVectorBoundaries) {
  const int widths[] = {1, 2, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 96, 127, 128, 129, 200};
  for (int w : widths) {
    for (int h : {1, 3, 8}) {
      for (int kind = 0; kind < 3; ++kind) {
        std::mt19937 rng(1000 * w + 10 * h + kind);
        GuardedImage<uint8_t> img(w, h);
        for (int y = 0; y < h; ++y) {
          int x = 0;
          while (x < w) {
            // kind 0: long runs of 0 split by single walls; kind 1: runs of
            // both labels 1..80 long; kind 2: full rows of 0 between rows
            // with one wall, so long runs meet runs of every length.
            const int run = kind == 0 ? 1 + static_cast<int>(rng() % 90)
                                      : 1 + static_cast<int>(rng() % 80);
            for (int i = 0; i < run && x < w; ++i, ++x) {
              img.at(x, y) = kind == 2 ? 0 : static_cast<uint8_t>(kind == 1 ? y % 2 : 0);
            }
            if (x < w && (kind != 2 || y % 2 == 1)) {
              const int wall = kind == 1 ? 1 + static_cast<int>(rng() % 80) : 1;
              for (int i = 0; i < wall && x < w; ++i, ++x) img.at(x, y) = 200;
            }
          }
        }
        for (const RuxiPoint& seed : seedsFor(w, h, kind)) {
          const uint8_t s = img.at(seed.x, seed.y);
          for (const PlainFills& f : kPlain) {
            SCOPED_TRACE(::testing::Message() << f.name << " " << w << "x" << h << " kind " << kind
                                              << " seed (" << seed.x << ", " << seed.y << ")");
            ASSERT_TRUE(fillsExactly<uint8_t>(img, seed, f.eight, 9, plain8u(f, 9),
                                              ruxiFloodFillGetSize,
                                              [s](uint8_t p, uint8_t) { return p == s; }));
          }
        }
      }
    }
  }
}

// Larger ROIs of the patterns that stack the most runs, one seed each, with
// the buffer at several misalignments.
TEST_P(FloodFillTargetTest, LargePatternsStayInBuffer) {
  for (int kind : {1, 2, 3, 4, 6, 8, 9}) {
    const LabelImage labels = makePattern(kind, 241, 97, kind);
    const GuardedImage<uint8_t> img = toPixels<uint8_t>(labels, label8u);
    const RuxiPoint seed{0, 0};
    const uint8_t s = img.at(0, 0);
    const auto same = [s](uint8_t p, uint8_t) { return p == s; };
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(::testing::Message() << kPatternNames[kind] << (i ? " 8-connected" : " 4-connected"));
      EXPECT_TRUE(fillsExactly<uint8_t>(img, seed, kPlain[i].eight, 200, plain8u(kPlain[i], 200),
                                        ruxiFloodFillGetSize, same, 1 + kind % 3));
      EXPECT_TRUE(fillsExactly<uint8_t>(img, seed, kGradient[i].eight, 200,
                                        gradient8u(kGradient[i], 200, 0, 0),
                                        ruxiFloodFillGetSize_Grad, same, 3));
    }
  }
}

// ---------------------------------------------------------------------------

TEST(FloodFillSize, QueriesReportSixBytesPerPixel) {
  struct Case {
    RuxiSize roi;
    RuxStatus status;
    int plain, gradient;
  };
  const Case cases[] = {
      {{10, 10}, ruxStatusOk, 600, 744},
      {{1, 1}, ruxStatusOk, 6, 15},
      {{3, 1}, ruxStatusOk, 18, 33},
      {{1, 357913941}, ruxStatusOk, 2147483646, -1},  // just fits (plain)
      // Sizes whose 32-bit product wraps are rejected, not reported small.
      {{1, 357913942}, ruxStatusBadSize, 0, 0},
      {{20000, 20000}, ruxStatusBadSize, 0, 0},
      {{65536, 65536}, ruxStatusBadSize, 0, 0},
      {{0, 5}, ruxStatusBadSize, 0, 0},
      {{5, -1}, ruxStatusBadSize, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.roi.width << "x" << c.roi.height);
    int size = -77;
    EXPECT_EQ(c.status, ruxiFloodFillGetSize(c.roi, &size));
    EXPECT_EQ(c.status == ruxStatusOk ? c.plain : -77, size);
    if (c.gradient == -1) continue;
    size = -77;
    EXPECT_EQ(c.status, ruxiFloodFillGetSize_Grad(c.roi, &size));
    EXPECT_EQ(c.status == ruxStatusOk ? c.gradient : -77, size);
  }
  // (W + 2) x (H + 2) + 6 x W x H just past the int range.
  int size = 0;
  EXPECT_EQ(ruxStatusBadSize, ruxiFloodFillGetSize_Grad({1, 268435456}, &size));
  EXPECT_EQ(ruxStatusOk, ruxiFloodFillGetSize_Grad({1, 238609293}, &size));
  EXPECT_EQ(3 * 238609295 + 6 * 238609293, size);
  // The size is checked before the pointer.
  EXPECT_EQ(ruxStatusBadSize, ruxiFloodFillGetSize({0, 0}, nullptr));
  EXPECT_EQ(ruxStatusBadSize, ruxiFloodFillGetSize_Grad({20000, 20000}, nullptr));
  EXPECT_EQ(ruxStatusNullPtr, ruxiFloodFillGetSize({1, 1}, nullptr));
  EXPECT_EQ(ruxStatusNullPtr, ruxiFloodFillGetSize_Grad({1, 1}, nullptr));
}

// ---------------------------------------------------------------------------

// Small pictures, one behaviour each: rows are strings of digits.
struct Picture {
  const char* what;
  std::vector<const char*> rows;
  RuxiPoint seed;
  bool eight;
  int newVal;
  const char* wantRows[8];  // the image after the fill
  RuxiFillRegion want;
};

GuardedImage<uint8_t> fromRows(const std::vector<const char*>& rows) {
  const int w = static_cast<int>(std::strlen(rows[0])), h = static_cast<int>(rows.size());
  GuardedImage<uint8_t> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = static_cast<uint8_t>(rows[y][x] - '0');
  return img;
}

TEST(FloodFill, PlainPictures) {
  const Picture cases[] = {
      {"1x1 ROI", {"3"}, {0, 0}, false, 5, {"5"}, {1, 5, {0, 0, 1, 1}}},
      {"one row: the run through the seed", {"1101110"}, {3, 0}, false, 9, {"1109990"},
       {3, 9, {3, 0, 3, 1}}},
      {"4-connected stops at a corner", {"110", "110", "001"}, {0, 0}, false, 7,
       {"770", "770", "001"}, {4, 7, {0, 0, 2, 2}}},
      {"8-connected crosses it", {"110", "110", "001"}, {0, 0}, true, 7,
       {"770", "770", "007"}, {5, 7, {0, 0, 3, 3}}},
      {"a ring keeps its hole", {"11111", "00000", "05550", "00000"}, {2, 1}, false, 8,
       {"11111", "88888", "85558", "88888"}, {12, 8, {0, 1, 5, 3}}},
      {"U shape found through the parent row", {"0101", "0101", "0001"}, {0, 0}, false, 4,
       {"4141", "4141", "4441"}, {7, 4, {0, 0, 3, 3}}},
  };
  for (const Picture& c : cases) {
    SCOPED_TRACE(c.what);
    GuardedImage<uint8_t> img = fromRows(c.rows);
    std::vector<const char*> wantRows;
    for (size_t i = 0; i < c.rows.size(); ++i) wantRows.push_back(c.wantRows[i]);
    const GuardedImage<uint8_t> want = fromRows(wantRows);
    std::vector<uint8_t> buffer(static_cast<size_t>(img.width()) * img.height() * 6);
    RuxiFillRegion got;
    const PlainFills& f = kPlain[c.eight ? 1 : 0];
    ASSERT_EQ(ruxStatusOk, f.fill8u(img.data(), img.step(), {img.width(), img.height()}, c.seed,
                                    c.newVal, &got, buffer.data()));
    EXPECT_TRUE(sameImage(img, want));
    EXPECT_TRUE(sameRecord(got, c.want)) << got;
  }
}

// A seed that already holds the fill value leaves image and record alone,
// also for 32f values that only compare equal (-0.0, NaN).
TEST(FloodFill, SeedEqualToFillValueWritesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float seedValue, newVal;
  };
  const Case cases32f[] = {{-0.0f, 0.0f}, {0.0f, -0.0f}, {2.0f, 2.0f}, {nan, 1.0f}, {1.0f, nan}};
  for (const PlainFills& f : kPlain) {
    for (const Case& c : cases32f) {
      SCOPED_TRACE(::testing::Message() << f.name << " seed " << c.seedValue << " fill " << c.newVal);
      GuardedImage<float> img(4, 3);
      img.at(1, 1) = c.seedValue;
      img.snapshot();
      RuxiFillRegion record;
      std::memset(&record, 0xCD, sizeof record);
      const RuxiFillRegion before = record;
      std::vector<uint8_t> buffer(72, 0xEE);
      EXPECT_EQ(ruxStatusOk, f.fill32f(img.data(), img.step(), {4, 3}, {1, 1}, c.newVal, &record,
                                       buffer.data()));
      EXPECT_TRUE(img.unchanged());
      EXPECT_EQ(0, std::memcmp(&record, &before, sizeof record));
    }
    GuardedImage<uint8_t> img(4, 3);
    img.snapshot();
    RuxiFillRegion record;
    std::memset(&record, 0xCD, sizeof record);
    std::vector<uint8_t> buffer(72);
    EXPECT_EQ(ruxStatusOk, f.fill8u(img.data(), img.step(), {4, 3}, {3, 2}, 0, &record, buffer.data()));
    EXPECT_TRUE(img.unchanged());
    EXPECT_EQ(0xCDu, reinterpret_cast<const uint8_t*>(&record)[0]);
    EXPECT_EQ(0xCDu, reinterpret_cast<const uint8_t*>(&record)[sizeof record - 1]);
  }
}

// A NaN pixel equals the seed's value and is filled; -0.0 equals +0.0.
TEST(FloodFill, FloatEqualityFillsNaNAndSignedZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  GuardedImage<float> img(4, 2);
  const float values[2][4] = {{0.0f, nan, 3.0f, -0.0f}, {3.0f, -0.0f, 0.0f, 0.0f}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) img.at(x, y) = values[y][x];
  std::vector<uint8_t> buffer(48);
  RuxiFillRegion record;
  ASSERT_EQ(ruxStatusOk, ruxiFloodFill_4Con_32f_C1IR(img.data(), img.step(), {4, 2}, {0, 0}, 9.0f,
                                                     &record, buffer.data()));
  const float want[2][4] = {{9.0f, 9.0f, 3.0f, 9.0f}, {3.0f, 9.0f, 9.0f, 9.0f}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(want[y][x], img.at(x, y)) << x << ", " << y;
  EXPECT_EQ(6.0, record.area);
  EXPECT_TRUE(img.guardsIntact());
}

// In the 8-connected gradient fill a pixel one column past the end of the
// run being scanned may join diagonally from the run's last pixel even when
// it fails against its left neighbour: here (2, 1) = 5 fails against
// (1, 1) = 6 but passes against (1, 0) = 5.
TEST(GradientFill, EightConnectedJoinsPastTheRunEnd) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant ? "32f" : "8u");
    const std::vector<const char*> rows = {"5500", "0650", "0000"};
    GuardedImage<uint8_t> img = fromRows(rows);
    std::vector<uint8_t> buffer(16 * 1 + 12 * 6 + 20);
    RuxiFillRegion record;
    if (variant == 0) {
      ASSERT_EQ(ruxStatusOk, ruxiFloodFill_Grad8Con_8u_C1IR(img.data(), img.step(), {4, 3}, {0, 0},
                                                            9, 0, 1, &record, buffer.data()));
      EXPECT_TRUE(sameImage(img, fromRows({"9900", "0990", "0000"})));
    } else {
      GuardedImage<float> f(4, 3);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) f.at(x, y) = img.at(x, y);
      ASSERT_EQ(ruxStatusOk, ruxiFloodFill_Grad8Con_32f_C1IR(f.data(), f.step(), {4, 3}, {0, 0},
                                                             9.0f, 0.0f, 1.0f, &record,
                                                             buffer.data()));
      EXPECT_EQ(9.0f, f.at(2, 1));
      EXPECT_EQ(0.0f, f.at(3, 1));
    }
    EXPECT_TRUE(sameRecord(record, {4, 9, {0, 0, 3, 2}})) << record;
  }
}

TEST(GradientFill, RampsSeedValueAndOneRow) {
  // A ramp 0..255 with deltas (0, 1): from column 0 every step up joins;
  // from column 255 the values to its left are below the range.
  GuardedImage<uint8_t> ramp(256, 1);
  for (int x = 0; x < 256; ++x) ramp.at(x, 0) = static_cast<uint8_t>(x);
  std::vector<uint8_t> buffer(258 * 3 + 256 * 6);
  RuxiFillRegion record;
  for (const GradientFills& f : kGradient) {
    GuardedImage<uint8_t> img = copyOf(ramp);
    ASSERT_EQ(ruxStatusOk, f.fill8u(img.data(), img.step(), {256, 1}, {0, 0}, 255, 0, 1, &record,
                                    buffer.data()));
    EXPECT_TRUE(sameRecord(record, {256, 255, {0, 0, 256, 1}})) << f.name << ": " << record;
    GuardedImage<uint8_t> top = copyOf(ramp);
    ASSERT_EQ(ruxStatusOk, f.fill8u(top.data(), top.step(), {256, 1}, {255, 0}, 3, 0, 1, &record,
                                    buffer.data()));
    EXPECT_TRUE(sameRecord(record, {1, 3, {255, 0, 1, 1}})) << f.name << ": " << record;
    EXPECT_EQ(254, top.at(254, 0));
    EXPECT_EQ(3, top.at(255, 0));
    EXPECT_TRUE(top.guardsIntact());
  }
  // Unlike the plain fill, a seed that holds the fill value is still filled
  // and reported.
  GuardedImage<float> flat(3, 2);
  flat.forEachElement([](float& v) { v = 2.0f; });
  flat.at(2, 1) = 10.0f;
  std::vector<uint8_t> small(20 + 36);
  ASSERT_EQ(ruxStatusOk, ruxiFloodFill_Grad4Con_32f_C1IR(flat.data(), flat.step(), {3, 2}, {0, 0},
                                                         2.0f, 0.0f, 0.0f, &record, small.data()));
  EXPECT_TRUE(sameRecord(record, {5, 2, {0, 0, 3, 2}})) << record;
  EXPECT_EQ(10.0f, flat.at(2, 1));
}

// ---------------------------------------------------------------------------

TEST(FloodFillChecks, OrderOfChecks) {
  GuardedImage<uint8_t> img(6, 4);
  GuardedImage<float> fimg(6, 4);
  img.snapshot();
  fimg.snapshot();
  std::vector<uint8_t> buf(400);
  RuxiFillRegion r;
  std::memset(&r, 0xAB, sizeof r);
  const RuxiFillRegion untouched = r;
  void* b = buf.data();
  const int s = img.step(), fs = fimg.step();
  Rux8u* p = img.data();
  Rux32f* fp = fimg.data();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  const RuxiSize roi{6, 4};
  for (int i = 0; i < 2; ++i) {
    const PlainFills& f = kPlain[i];
    const GradientFills& g = kGradient[i];
    const Case cases[] = {
        {"null image with empty ROI", ruxStatusNullPtr, f.fill8u(nullptr, 0, {0, 0}, {0, 0}, 1, &r, b)},
        {"null record", ruxStatusNullPtr, f.fill32f(fp, fs, roi, {0, 0}, 1, nullptr, b)},
        {"null buffer", ruxStatusNullPtr, g.fill8u(p, s, roi, {0, 0}, 1, 0, 0, &r, nullptr)},
        {"null buffer 32f", ruxStatusNullPtr, g.fill32f(fp, fs, roi, {0, 0}, 1, 0, 0, &r, nullptr)},
        {"zero step with empty ROI", ruxStatusBadStep, f.fill8u(p, 0, {0, 0}, {0, 0}, 1, &r, b)},
        {"negative step", ruxStatusBadStep, g.fill32f(fp, -fs, roi, {0, 0}, 1, 0, 0, &r, b)},
        {"zero width", ruxStatusBadSize, f.fill8u(p, s, {0, 4}, {0, 0}, 1, &r, b)},
        {"negative height", ruxStatusBadSize, g.fill8u(p, s, {6, -4}, {0, 0}, 1, 0, 0, &r, b)},
        {"buffer size not reportable", ruxStatusBadSize, f.fill8u(p, s, {20000, 20000}, {0, 0}, 1, &r, b)},
        {"gradient buffer not reportable", ruxStatusBadSize, g.fill32f(fp, fs, {65536, 65536}, {0, 0}, 1, 0, 0, &r, b)},
        {"size before misaligned step", ruxStatusBadSize, f.fill32f(fp, fs + 2, {0, 4}, {0, 0}, 1, &r, b)},
        {"misaligned step before seed", ruxStatusStepNotAligned, f.fill32f(fp, fs + 2, roi, {-1, 0}, 1, &r, b)},
        {"misaligned gradient step", ruxStatusStepNotAligned, g.fill32f(fp, 26, roi, {0, 0}, 1, -1, 0, &r, b)},
        {"seed x negative", ruxStatusOutOfRange, f.fill8u(p, s, roi, {-1, 0}, 1, &r, b)},
        {"seed x past the row", ruxStatusOutOfRange, f.fill32f(fp, fs, roi, {6, 0}, 1, &r, b)},
        {"seed y past the ROI", ruxStatusOutOfRange, g.fill8u(p, s, roi, {0, 4}, 1, 0, 0, &r, b)},
        {"seed before fill value", ruxStatusOutOfRange, f.fill8u(p, s, roi, {0, -1}, 256, &r, b)},
        {"fill value 256", ruxStatusBadArg, f.fill8u(p, s, roi, {0, 0}, 256, &r, b)},
        {"fill value -1", ruxStatusBadArg, f.fill8u(p, s, roi, {0, 0}, -1, &r, b)},
        {"gradient fill value before deltas", ruxStatusBadArg, g.fill8u(p, s, roi, {0, 0}, 300, -1, 0, &r, b)},
        {"minDelta < 0", ruxStatusOutOfRange, g.fill8u(p, s, roi, {0, 0}, 1, -1, 0, &r, b)},
        {"maxDelta < 0", ruxStatusOutOfRange, g.fill8u(p, s, roi, {0, 0}, 1, 0, -1, &r, b)},
        {"deltas 128 + 128", ruxStatusOutOfRange, g.fill8u(p, s, roi, {0, 0}, 1, 128, 128, &r, b)},
        // Their int sum wraps negative, which once passed as a small range.
        {"deltas whose sum overflows", ruxStatusOutOfRange, g.fill8u(p, s, roi, {0, 0}, 1, INT32_MAX, 2, &r, b)},
        {"two huge deltas", ruxStatusOutOfRange, g.fill8u(p, s, roi, {0, 0}, 1, 1414812756, 1414812756, &r, b)},
        {"32f minDelta < 0", ruxStatusOutOfRange, g.fill32f(fp, fs, roi, {0, 0}, 1, -0.5f, 0, &r, b)},
        {"32f maxDelta < 0", ruxStatusOutOfRange, g.fill32f(fp, fs, roi, {0, 0}, 1, 0, -0.5f, &r, b)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << (i ? "8Con: " : "4Con: ") << c.what;
  }
  EXPECT_TRUE(img.unchanged());
  EXPECT_TRUE(fimg.unchanged());
  EXPECT_EQ(0, std::memcmp(&r, &untouched, sizeof r));

  // Accepted edge values: deltas 127 + 128, any 32f fill value, NaN deltas.
  EXPECT_EQ(ruxStatusOk, ruxiFloodFill_Grad4Con_8u_C1IR(p, s, roi, {0, 0}, 1, 127, 128, &r, b));
  EXPECT_EQ(ruxStatusOk, ruxiFloodFill_4Con_32f_C1IR(fp, fs, roi, {0, 0}, -1e30f, &r, b));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(ruxStatusOk, ruxiFloodFill_Grad8Con_32f_C1IR(fp, fs, roi, {0, 0}, 5, nan, nan, &r, b));
  EXPECT_EQ(24.0, r.area);
}

}  // namespace
