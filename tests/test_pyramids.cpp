// SPDX-License-Identifier: BSD-3-Clause
// Gaussian pyramid levels: every function on every SIMD target against the
// definition (8-bit, exact) or the scalar rows (32f, bit for bit), with the
// work buffer exactly as large as reported and guarded behind; the border
// and rounding cases worth naming; the check order of the levels and of the
// buffer-size queries.
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "derivi6.h"
#include "pyramids/pyramids_scalar.h"
#include "support/guarded_buffer.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedBuffer;
using derivi6_test::GuardedImage;
using derivi6_test::sameImage;

namespace {

// Checks the 5 x 5 Gaussian pyramid level functions for 8u, 8s and 32f images with one or three
// channels. Each function sits in a table together with its direction and channel count. For 8-bit
// types it is compared with a direct evaluation of the weighted sum; for 32f it is compared with a
// level built from the scalar row and column helpers. Guarded images and buffers catch writes
// outside the image or buffer, and packed exact allocations let AddressSanitizer catch stray
// reads. Separate value, argument-check, buffer-query and death tests pin the rounding, the order
// in which errors are reported, and the reported sizes.
template <typename T>
using LevelFn = RuxStatus (*)(const T*, int, T*, int, RuxiSize, Rux8u*);

// One table row: each test walks a table of these and uses only these four fields to pick sizes,
// the reference, the buffer query and the call.
template <typename T>
struct Level {
  // Printed in SCOPED_TRACE so that a failure names the function.
  const char* name;
  // True selects the half-size direction, the down size lists, the down buffer query and the down
  // reference.
  bool down;
  int channels;
  // Arguments in order: source, source step in bytes, destination, destination step, source ROI
  // size, and a work buffer of the size reported by the query.
  LevelFn<T> fn;
};

// The m6_ kernel takes the channel count as an extra argument, so captureless lambdas bind it and
// still convert to LevelFn.
const Level<uint8_t> kLevels8u[] = {
    {"ruxiPyrDown_Gauss5x5_8u_C1R", true, 1, ruxiPyrDown_Gauss5x5_8u_C1R},
    {"ruxiPyrDown_Gauss5x5_8u_C3R", true, 3, ruxiPyrDown_Gauss5x5_8u_C3R},
    {"ruxiPyrUp_Gauss5x5_8u_C1R", false, 1, ruxiPyrUp_Gauss5x5_8u_C1R},
    {"ruxiPyrUp_Gauss5x5_8u_C3R", false, 3, ruxiPyrUp_Gauss5x5_8u_C3R},
    {"m6_rxcvPyrDownG5x5_8u C1", true, 1,
     [](const Rux8u* s, int ss, Rux8u* d, int ds, RuxiSize r, Rux8u* b) {
       return m6_rxcvPyrDownG5x5_8u(s, ss, d, ds, r, b, 1);
     }},
    {"m6_rxcvPyrDownG5x5_8u C3", true, 3,
     [](const Rux8u* s, int ss, Rux8u* d, int ds, RuxiSize r, Rux8u* b) {
       return m6_rxcvPyrDownG5x5_8u(s, ss, d, ds, r, b, 3);
     }},
};
// For 8s, only the C3 variant of the kernel is listed.
const Level<int8_t> kLevels8s[] = {
    {"ruxiPyrDown_Gauss5x5_8s_C1R", true, 1, ruxiPyrDown_Gauss5x5_8s_C1R},
    {"ruxiPyrDown_Gauss5x5_8s_C3R", true, 3, ruxiPyrDown_Gauss5x5_8s_C3R},
    {"ruxiPyrUp_Gauss5x5_8s_C1R", false, 1, ruxiPyrUp_Gauss5x5_8s_C1R},
    {"ruxiPyrUp_Gauss5x5_8s_C3R", false, 3, ruxiPyrUp_Gauss5x5_8s_C3R},
    {"m6_rxcvPyrDownG5x5_8s C3", true, 3,
     [](const Rux8s* s, int ss, Rux8s* d, int ds, RuxiSize r, Rux8u* b) {
       return m6_rxcvPyrDownG5x5_8s(s, ss, d, ds, r, b, 3);
     }},
};
// The 32f table holds only the public functions.
const Level<float> kLevels32f[] = {
    {"ruxiPyrDown_Gauss5x5_32f_C1R", true, 1, ruxiPyrDown_Gauss5x5_32f_C1R},
    {"ruxiPyrDown_Gauss5x5_32f_C3R", true, 3, ruxiPyrDown_Gauss5x5_32f_C3R},
    {"ruxiPyrUp_Gauss5x5_32f_C1R", false, 1, ruxiPyrUp_Gauss5x5_32f_C1R},
    {"ruxiPyrUp_Gauss5x5_32f_C3R", false, 3, ruxiPyrUp_Gauss5x5_32f_C3R},
};

// Maps the element type to the type code that the buffer queries take; any type other than float
// or int8_t maps to 8u.
template <typename T>
int typeCode() {
  return std::is_same<T, float>::value ? ruxType32f
         : std::is_same<T, int8_t>::value ? ruxType8s
                                          : ruxType8u;
}

template <typename T>
int bufferSize(bool down, int width, int channels) {
  // Starts at -1 so that a query which never writes the size is easy to spot; a failing status is
  // only a nonfatal expectation, and the size is returned anyway.
  int size = -1;
  const RuxStatus status =
      down ? ruxiPyrDownGetBufSize_Gauss5x5(width, typeCode<T>(), channels, &size)
           : ruxiPyrUpGetBufSize_Gauss5x5(width, typeCode<T>(), channels, &size);
  EXPECT_EQ(ruxStatusOk, status);
  return size;
}

// ---------------------------------------------------------------- references

constexpr int kTaps[5] = {1, 4, 6, 4, 1};

// The level as defined: a 5 x 5 weighted sum over the reflected source (down)
// or the reflected zero-inserted grid (up), rounded with a floor shift.
template <typename T>
GuardedImage<T> definedLevel(const GuardedImage<T>& src, bool down) {
  const int w = src.width(), h = src.height(), C = src.channels();
  // Down halves each dimension and up doubles it, e.g. 8 x 4 gives 4 x 2 down and 16 x 8 up.
  const int ow = down ? w / 2 : 2 * w, oh = down ? h / 2 : 2 * h;
  GuardedImage<T> out(ow, oh, C);
  for (int y = 0; y < oh; ++y) {
    for (int x = 0; x < ow; ++x) {
      for (int c = 0; c < C; ++c) {
        // An int holds every sum here; the largest 8u down sum is 255 x 256 = 65280.
        int sum = 0;
        for (int i = -2; i <= 2; ++i) {
          for (int j = -2; j <= 2; ++j) {
            int v;
            if (down) {
              // Output (x, y) of a level down is centred on source pixel (2x, 2y), and every tap
              // is reflected back into the image.
              v = src.at(derivi6::scalar::reflect101(2 * x + j, w),
                         derivi6::scalar::reflect101(2 * y + i, h), c);
            } else {
              // Up works on a 2w x 2h grid where source pixels sit only at even coordinates, and
              // the grid coordinate is reflected before its parity is tested.
              const ptrdiff_t gx = derivi6::scalar::reflect101(x + j, 2 * w);
              const ptrdiff_t gy = derivi6::scalar::reflect101(y + i, 2 * h);
              v = (gx % 2 || gy % 2) ? 0 : src.at(gx / 2, gy / 2, c);
            }
            sum += kTaps[i + 2] * kTaps[j + 2] * v;
          }
        }
        // Down taps sum to 256, so +128 and >> 8 round. Up reaches only a quarter of the taps with
        // nonzero values, so the weights total 64, and +32 with >> 6 rounds. A shift of a negative
        // sum floors, so halves go up: e.g. (-384 + 128) >> 8 = -1.
        out.at(x, y, c) = static_cast<T>(down ? (sum + 128) >> 8 : (sum + 32) >> 6);
      }
    }
  }
  return out;
}

// The 32f level from the scalar rows: every horizontal row first, then the
// vertical sums, without a ring.
GuardedImage<float> scalarLevel32f(const GuardedImage<float>& src, bool down) {
  using derivi6::scalar::Pyr32f;
  const int w = src.width(), h = src.height(), C = src.channels();
  const int ow = down ? w / 2 : 2 * w;
  const Pyr32f k;
  // Keeps every horizontal row for the whole image at once, so the column pass can index any
  // source row directly.
  std::vector<std::vector<float>> sums(h, std::vector<float>(ow * C));
  for (int y = 0; y < h; ++y) {
    if (down) {
      // Down writes ow output columns starting at 0, and up reads source pixels 0 to w, each into
      // ow * C floats per row.
      derivi6::scalar::pyrDownRow(src.rowPtr(y), w, C, 0, ow, sums[y].data(), k);
    } else {
      derivi6::scalar::pyrUpRow(src.rowPtr(y), w, C, 0, w, sums[y].data(), k);
    }
  }
  GuardedImage<float> out(ow, down ? h / 2 : 2 * h, C);
  for (int y = 0; y < out.height(); ++y) {
    if (down) {
      const float* rows[5];
      for (int i = 0; i < 5; ++i) {
        // The five rows for output row y are centred on source row 2y and reflected at the top and
        // bottom edges.
        rows[i] = sums[derivi6::scalar::reflect101(2 * y - 2 + i, h)].data();
      }
      derivi6::scalar::pyrDownColumns(rows, 0, ow * C, out.rowPtr(y), k);
    } else if (y % 2 == 0) {
      const int sy = y / 2;
      derivi6::scalar::pyrUpColumns(sums[derivi6::scalar::upLeft(sy, h)].data(),
                                    sums[sy].data(),
                                    sums[derivi6::scalar::upRight(sy, h)].data(), 0,
                                    ow * C, out.rowPtr(y), out.rowPtr(y + 1), k);
    }
  }
  return out;
}

template <typename T>
GuardedImage<T> referenceLevel(const GuardedImage<T>& src, bool down) {
  // Chosen at compile time, because the float reference uses the scalar helpers and would not
  // compile for the integer types.
  if constexpr (std::is_same<T, float>::value) {
    return scalarLevel32f(src, down);
  } else {
    return definedLevel(src, down);
  }
}

// Widths and heights around the vector stages of every target: a level down
// runs vectors from output 1 to width/2 - 1 - lanes, a level up from source
// pixel 1 to width - 1 - lanes, with up to 32 lanes.
const std::vector<int> kDownWidths = {2,  4,  6,  8,  10,  34,  36,  38, 66,
                                      68, 70, 72, 100, 134, 136, 140, 262};
// Every down height is even, since a level down refuses odd sizes (see LevelCheckOrder).
const std::vector<int> kDownHeights = {2, 4, 6, 10};
const std::vector<int> kUpWidths = {1,  2,  3,  4,  5,  9,  17, 18,
                                    19, 33, 34, 35, 36, 66, 67, 131};
// A height of 1 makes both output rows of a level up come from a single source row.
const std::vector<int> kUpHeights = {1, 2, 3, 5};

template <typename T>
void checkAgainstReference(const Level<T>& level) {
  const auto& widths = level.down ? kDownWidths : kUpWidths;
  const auto& heights = level.down ? kDownHeights : kUpHeights;
  for (int h : heights) {
    for (int w : widths) {
      SCOPED_TRACE(::testing::Message() << level.name << " " << w << "x" << h);
      GuardedImage<T> src(w, h, level.channels);
      // The seed depends only on the size, so each size gets different data that repeats from run
      // to run.
      src.fillRandom(static_cast<uint32_t>(w * 31 + h));
      // Records the source so that unchanged() can later prove the function never wrote to it.
      src.snapshot();
      const GuardedImage<T> want = referenceLevel(src, level.down);
      GuardedImage<T> dst(want.width(), want.height(), level.channels);
      const int size = bufferSize<T>(level.down, w, level.channels);
      // A misaligned buffer start moves the ring inside the same size.
      for (size_t misalign : {size_t{0}, size_t{7}}) {
        // Exactly the reported size with guard bytes around it; offset 7 moves the start off any
        // alignment.
        GuardedBuffer buffer(static_cast<size_t>(size), misalign);
        // A failed ASSERT returns from this helper, which skips all remaining sizes of this level.
        ASSERT_EQ(ruxStatusOk, level.fn(src.data(), src.step(), dst.data(), dst.step(),
                                        RuxiSize{w, h}, buffer.data()));
        ASSERT_TRUE(sameImage(dst, want));
        EXPECT_TRUE(dst.guardsIntact());
        EXPECT_TRUE(src.unchanged());
        EXPECT_TRUE(buffer.guardsIntact());
      }
    }
  }
}

// The source, destination and buffer as allocations of exactly their size,
// so that AddressSanitizer reports any access past the last source row or
// the reported buffer size, which guard bytes cannot see for reads.
template <typename T>
void checkExactAllocations(const Level<T>& level) {
  // A few widths on each side of the lane boundaries, kept small because every case packs its own
  // copies.
  const std::vector<int> widths = level.down ? std::vector<int>{2, 4, 36, 68, 70, 134}
                                             : std::vector<int>{1, 2, 3, 34, 35, 67};
  const int h = level.down ? 4 : 3;
  for (int w : widths) {
    SCOPED_TRACE(::testing::Message() << level.name << " width " << w);
    GuardedImage<T> image(w, h, level.channels);
    image.fillRandom(static_cast<uint32_t>(w));
    const GuardedImage<T> want = referenceLevel(image, level.down);
    // Rows are packed with no padding, so the step is exactly sizeof(T) x row elements and the
    // last row ends at the end of the vector.
    const int rowElements = w * level.channels;
    std::vector<T> src(static_cast<size_t>(rowElements) * h);
    for (int y = 0; y < h; ++y) {
      std::memcpy(&src[static_cast<size_t>(y) * rowElements], image.rowPtr(y),
                  sizeof(T) * rowElements);
    }
    const int outRow = want.width() * level.channels;
    std::vector<T> dst(static_cast<size_t>(outRow) * want.height());
    // A plain vector of the reported size has no slack, so any access past it reaches
    // AddressSanitizer's redzone.
    std::vector<uint8_t> buffer(bufferSize<T>(level.down, w, level.channels));
    ASSERT_EQ(ruxStatusOk,
              level.fn(src.data(), static_cast<int>(sizeof(T)) * rowElements, dst.data(),
                       static_cast<int>(sizeof(T)) * outRow, RuxiSize{w, h},
                       buffer.data()));
    // memcmp compares bytes, so float rows must match bit for bit here too.
    for (int y = 0; y < want.height(); ++y) {
      ASSERT_EQ(0, std::memcmp(&dst[static_cast<size_t>(y) * outRow], want.rowPtr(y),
                               sizeof(T) * outRow))
          << "row " << y;
    }
  }
}

class PyramidTest : public derivi6_test::PerTarget {};
// Registers the TEST_P cases below once per parameter supplied by DERIVI6_PER_TARGET, which makes
// each run on that target.
DERIVI6_PER_TARGET(PyramidTest);

TEST_P(PyramidTest, EightBitLevelsMatchTheDefinition) {
  for (const auto& level : kLevels8u) checkAgainstReference(level);
  for (const auto& level : kLevels8s) checkAgainstReference(level);
}

TEST_P(PyramidTest, FloatLevelsMatchTheScalarRows) {
  for (const auto& level : kLevels32f) checkAgainstReference(level);
}

TEST_P(PyramidTest, AccessesStayInsideExactAllocations) {
  for (const auto& level : kLevels8u) checkExactAllocations(level);
  for (const auto& level : kLevels8s) checkExactAllocations(level);
  for (const auto& level : kLevels32f) checkExactAllocations(level);
}

// Extreme 8-bit values reach the largest sums (255 x 256 + 128 down) and the
// most negative 8s sums without wrapping.
TEST_P(PyramidTest, ExtremeValuesDoNotWrap) {
  for (const auto& level : kLevels8u) {
    SCOPED_TRACE(level.name);
    // 70 is one of the down widths around a vector boundary, and 6 is even, as down requires.
    GuardedImage<uint8_t> src(70, 6, level.channels);
    int i = 0;
    // The counter runs across all elements in forEachElement order, so five of every seven values
    // are 255.
    src.forEachElement([&](uint8_t& v) { v = (i++ % 7) < 5 ? 255 : 0; });
    GuardedImage<uint8_t> want = definedLevel(src, level.down);
    GuardedImage<uint8_t> dst(want.width(), want.height(), level.channels);
    // A plain vector is enough here, since only the output values are checked.
    std::vector<uint8_t> buffer(bufferSize<uint8_t>(level.down, 70, level.channels));
    ASSERT_EQ(ruxStatusOk, level.fn(src.data(), src.step(), dst.data(), dst.step(),
                                    RuxiSize{70, 6}, buffer.data()));
    EXPECT_TRUE(sameImage(dst, want));
  }
  for (const auto& level : kLevels8s) {
    SCOPED_TRACE(level.name);
    GuardedImage<int8_t> src(70, 6, level.channels);
    int i = 0;
    // Three of every five values are -128, to drive the negative sums as low as this pattern
    // allows.
    src.forEachElement([&](int8_t& v) { v = (i++ % 5) < 3 ? -128 : 127; });
    GuardedImage<int8_t> want = definedLevel(src, level.down);
    GuardedImage<int8_t> dst(want.width(), want.height(), level.channels);
    std::vector<uint8_t> buffer(bufferSize<int8_t>(level.down, 70, level.channels));
    ASSERT_EQ(ruxStatusOk, level.fn(src.data(), src.step(), dst.data(), dst.step(),
                                    RuxiSize{70, 6}, buffer.data()));
    EXPECT_TRUE(sameImage(dst, want));
  }
}

// Constant images stay constant in both directions and every type.
TEST_P(PyramidTest, ConstantImagesStayConstant) {
  // A generic lambda: T comes from the value's type, so one body serves all three tables.
  const auto run = [](auto value, const auto& levels) {
    using T = decltype(value);
    for (const auto& level : levels) {
      SCOPED_TRACE(level.name);
      GuardedImage<T> src(44, 6, level.channels);
      src.forEachElement([&](T& v) { v = value; });
      // Sized directly from 44 x 6: 22 x 3 down and 88 x 12 up.
      GuardedImage<T> dst(level.down ? 22 : 88, level.down ? 3 : 12, level.channels);
      std::vector<uint8_t> buffer(bufferSize<T>(level.down, 44, level.channels));
      ASSERT_EQ(ruxStatusOk, level.fn(src.data(), src.step(), dst.data(), dst.step(),
                                      RuxiSize{44, 6}, buffer.data()));
      // EXPECT_EQ demands exact equality, for 3.25f as well.
      dst.forEachElement([&](T& v) { EXPECT_EQ(value, v); });
    }
  };
  run(uint8_t{201}, kLevels8u);
  run(int8_t{-77}, kLevels8s);
  run(3.25f, kLevels32f);
}

// The named border and rounding cases, as small images.
TEST(PyramidValues, BordersAndRounding) {
  // One shared buffer, large enough for every tiny image below; it is never reset between the
  // cases.
  std::vector<uint8_t> buffer(4096);
  {
    // 2 x 2 down: S = 64 x (0 + 255 + 255 + 255) = 48960 -> 191.
    const uint8_t src[4] = {0, 255, 255, 255};
    uint8_t dst = 0;
    ASSERT_EQ(ruxStatusOk, ruxiPyrDown_Gauss5x5_8u_C1R(src, 2, &dst, 1, {2, 2}, buffer.data()));
    EXPECT_EQ(191, dst);
  }
  struct Signed {
    int8_t a, b;  // a 2 x 2 image of rows {a, b}, {a, b}: S = 128 (a + b)
    int8_t want;
  };
  // S = -128 rounds to 0, S = -256 to -1: halves go up.
  for (const Signed& c : {Signed{-1, 0, 0}, Signed{-1, -1, -1}, Signed{1, 0, 1}}) {
    const int8_t src[4] = {c.a, c.b, c.a, c.b};
    // Preset to 99 so that a call which writes nothing cannot pass by chance.
    int8_t dst = 99;
    ASSERT_EQ(ruxStatusOk, ruxiPyrDown_Gauss5x5_8s_C1R(src, 2, &dst, 1, {2, 2}, buffer.data()));
    EXPECT_EQ(c.want, dst) << int{c.a} << ", " << int{c.b};
  }
  {
    // 2 x 1 up of {-1, 0}: horizontal sums 6 s0 + 2 s1, 4 (s0 + s1),
    // s0 + 7 s1, 8 s1 = {-6, -4, -1, 0}; one source row makes both output
    // rows 8 x those: S = {-48, -32, -8, 0} -> {-1, 0, 0, 0} (-32 is a half
    // and goes up to 0).
    const int8_t src[2] = {-1, 0};
    int8_t dst[8];
    // A destination step of 4 bytes is the doubled width; two rows are written.
    ASSERT_EQ(ruxStatusOk, ruxiPyrUp_Gauss5x5_8s_C1R(src, 2, dst, 4, {2, 1}, buffer.data()));
    const int8_t want[8] = {-1, 0, 0, 0, -1, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(want[i], dst[i]) << "element " << i;
  }
  {
    // 32f down, one output of a 2 x 2 image: 8 (s0 + s1) per row, x 1/256.
    const float src[4] = {1.0f, 3.0f, 5.0f, 7.0f};
    float dst = 0;
    // Traced: the rows give 8 x (1 + 3) = 32 and 8 x (5 + 7) = 96, vertically 8 x 32 + 8 x 96 =
    // 1024, and 1024 / 256 = 4, the mean.
    ASSERT_EQ(ruxStatusOk,
              ruxiPyrDown_Gauss5x5_32f_C1R(src, 8, &dst, 4, {2, 2}, buffer.data()));
    EXPECT_EQ(4.0f, dst);
  }
}

// ------------------------------------------------------------------ checks

TEST(PyramidChecks, LevelCheckOrder) {
  // The 8u C3 source is also passed as C1 and, through the cast, as 8s. It is 24 bytes wide, which
  // makes the step thresholds below exact.
  GuardedImage<uint8_t> src(8, 4, 3), dst(16, 8, 3);
  GuardedImage<float> fsrc(8, 4), fdst(16, 8);
  // Filled with a known byte so that the buffer is never read uninitialised.
  std::vector<uint8_t> buffer(8192, 0xCD);
  uint8_t* b = buffer.data();
  const int s = src.step(), d = dst.step(), fs = fsrc.step(), fd = fdst.step();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  // Every call runs while the array is built, in the listed order, and its status is compared only
  // afterwards. Cases with two faults show which check wins. Thresholds: a C3 row of 8 pixels
  // needs 24 bytes; down needs 4 x 3 = 12 and up 16 x 3 = 48; 34 is refused for 32f because it is
  // not a multiple of 4.
  const Case cases[] = {
      {"null source beats a negative size", ruxStatusNullPtr,
       ruxiPyrDown_Gauss5x5_8u_C1R(nullptr, s, dst.data(), d, {-1, 4}, b)},
      {"null buffer", ruxStatusNullPtr,
       ruxiPyrUp_Gauss5x5_32f_C1R(fsrc.data(), fs, fdst.data(), fd, {8, 4}, nullptr)},
      {"null destination", ruxStatusNullPtr,
       ruxiPyrUp_Gauss5x5_8s_C3R(reinterpret_cast<Rux8s*>(src.data()), s, nullptr, d,
                                 {8, 4}, b)},
      {"negative height", ruxStatusBadSize,
       ruxiPyrUp_Gauss5x5_8u_C1R(src.data(), s, dst.data(), d, {8, -2}, b)},
      {"odd width down", ruxStatusBadSize,
       ruxiPyrDown_Gauss5x5_8u_C1R(src.data(), s, dst.data(), d, {5, 4}, b)},
      {"odd height down", ruxStatusBadSize,
       ruxiPyrDown_Gauss5x5_32f_C1R(fsrc.data(), fs, fdst.data(), fd, {8, 3}, b)},
      {"odd sizes are fine up", ruxStatusOk,
       ruxiPyrUp_Gauss5x5_8u_C1R(src.data(), s, dst.data(), d, {5, 3}, b)},
      {"zero step is a size error, not -14", ruxStatusBadSize,
       ruxiPyrDown_Gauss5x5_8u_C1R(src.data(), 0, dst.data(), d, {8, 4}, b)},
      {"source step one byte short of a C3 row", ruxStatusBadSize,
       ruxiPyrDown_Gauss5x5_8u_C3R(src.data(), 23, dst.data(), d, {8, 4}, b)},
      {"destination step short of W/2 pixels", ruxStatusBadSize,
       ruxiPyrDown_Gauss5x5_8u_C3R(src.data(), s, dst.data(), 11, {8, 4}, b)},
      {"destination step of exactly W/2 pixels", ruxStatusOk,
       ruxiPyrDown_Gauss5x5_8u_C3R(src.data(), s, dst.data(), 12, {8, 4}, b)},
      {"destination step short of 2W pixels", ruxStatusBadSize,
       ruxiPyrUp_Gauss5x5_8u_C3R(src.data(), s, dst.data(), 47, {8, 4}, b)},
      {"32f source step 4W + 2", ruxStatusBadSize,
       ruxiPyrDown_Gauss5x5_32f_C1R(fsrc.data(), 34, fdst.data(), fd, {8, 4}, b)},
      {"32f destination step not a multiple of 4", ruxStatusBadSize,
       ruxiPyrUp_Gauss5x5_32f_C1R(fsrc.data(), fs, fdst.data(), 4 * 16 + 2, {8, 4}, b)},
      {"steps are checked on an empty ROI too", ruxStatusBadSize,
       ruxiPyrUp_Gauss5x5_32f_C1R(fsrc.data(), 2, fdst.data(), fd, {0, 4}, b)},
  };
  // Each case is labelled, so one failure does not hide the others.
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
}

// A width whose buffer the size queries cannot report is refused before any
// memory is touched (the ring offsets would not fit 32-bit arithmetic).
TEST(PyramidChecks, WidthBeyondAnyReportableBuffer) {
  // Single-byte objects: the call can pass only if it refuses before any row access.
  uint8_t pixel = 0, out = 0, buffer = 0;
  const int wide = 300000000;  // up 8u C1: 3 x (8 x 3e8 + 96) bytes
  EXPECT_EQ(ruxStatusBadSize, ruxiPyrUp_Gauss5x5_8u_C1R(&pixel, wide, &out, 2 * wide,
                                                        {wide, 1}, &buffer));
  // Preset to 7 so that the expected 0 proves the query writes 0 on failure.
  int size = 7;
  EXPECT_EQ(ruxStatusBadSize, ruxiPyrUpGetBufSize_Gauss5x5(wide, ruxType8u, 1, &size));
  EXPECT_EQ(0, size);
}

// Empty ROIs that pass the checks return 0 and write nothing: not the
// destination and not the buffer, for every level function.
TEST(PyramidChecks, EmptyRoisWriteNothing) {
  const auto run = [](auto zero, const auto& levels) {
    using T = decltype(zero);
    for (const auto& level : levels) {
      // Zero width, zero height and both at once.
      for (const RuxiSize roi : {RuxiSize{0, 4}, RuxiSize{4, 0}, RuxiSize{0, 0}}) {
        SCOPED_TRACE(::testing::Message() << level.name << " " << roi.width << "x"
                                          << roi.height);
        GuardedImage<T> src(4, 4, level.channels), dst(8, 8, level.channels);
        src.fillRandom(3);
        dst.fillRandom(4);
        // A snapshot of the prefilled destination shows whether an empty call wrote anything.
        dst.snapshot();
        // A zero-sized guarded buffer, so that any write lands on its guards.
        GuardedBuffer buffer(0, 0);
        EXPECT_EQ(ruxStatusOk, level.fn(src.data(), src.step(), dst.data(), dst.step(),
                                        roi, buffer.data()));
        EXPECT_TRUE(dst.unchanged());
        EXPECT_TRUE(buffer.guardsIntact());
      }
    }
  };
  run(uint8_t{0}, kLevels8u);
  run(int8_t{0}, kLevels8s);
  run(0.0f, kLevels32f);
}

TEST(PyramidChecks, BufferSizeQueries) {
  using Query = RuxStatus (*)(int, int, int, int*);
  const Query down = ruxiPyrDownGetBufSize_Gauss5x5, up = ruxiPyrUpGetBufSize_Gauss5x5;
  struct Case {
    const char* what;
    Query query;
    int width, type, channels;
    RuxStatus want;
    int size;
  };
  // The up 8u C1 figures match 3 x (8w + 96) rounded up to a multiple of 16: 641 gives 5224,
  // rounded to 5232. Width 89478472 gives exactly 715827872 and 3 x that = 2147483616; one pixel
  // more gives 715827888 x 3 = 2147483664, which is past INT32_MAX. The pairs of faults show the
  // order: width before channels, then channels before type.
  const Case cases[] = {
      {"down 640 8u C1", down, 640, ruxType8u, 1, ruxStatusOk, 4128},
      {"down 640 8s C3", down, 640, ruxType8s, 3, ruxStatusOk, 2064 * 6},
      {"down 640 32f C1", down, 640, ruxType32f, 1, ruxStatusOk, 1376 * 6},
      {"down 2 32f C3", down, 2, ruxType32f, 3, ruxStatusOk, 304 * 6},
      {"down width 0", down, 0, ruxType8u, 1, ruxStatusOk, 48 * 6},
      {"up 640 8u C1", up, 640, ruxType8u, 1, ruxStatusOk, 5216 * 3},
      {"up 5 32f C3", up, 5, ruxType32f, 3, ruxStatusOk, 416 * 3},
      {"up 1 8s C1", up, 1, ruxType8s, 1, ruxStatusOk, 112 * 3},
      {"down odd width", down, 641, ruxType8u, 1, ruxStatusBadSize, 0},
      {"down negative width before channels", down, -2, ruxType8u, 2, ruxStatusBadSize, 0},
      {"up odd width is fine", up, 641, ruxType8u, 1, ruxStatusOk, 5232 * 3},
      {"up channels 2", up, 640, ruxType8u, 2, ruxStatusBadChannels, 0},
      {"channels before type", down, 640, 3, 4, ruxStatusBadChannels, 0},
      {"type 3", up, 640, 3, 1, ruxStatusUnsupported, 0},
      {"type 16s-like code", down, 640, 4, 3, ruxStatusUnsupported, 0},
      {"up result beyond int32", up, 100000000, ruxType8u, 3, ruxStatusBadSize, 0},
      {"down result beyond int32", down, 2147483646, ruxType32f, 3, ruxStatusBadSize, 0},
      {"largest width that fits, up 8u C1", up, 89478472, ruxType8u, 1, ruxStatusOk,
       2147483616},
      {"one pixel wider", up, 89478473, ruxType8u, 1, ruxStatusBadSize, 0},
  };
  // size starts at -1 each time, so every case shows what its query wrote.
  for (const Case& c : cases) {
    int size = -1;
    EXPECT_EQ(c.want, c.query(c.width, c.type, c.channels, &size)) << c.what;
    EXPECT_EQ(c.size, size) << c.what;
  }
  // A null output pointer is reported even when every other argument is invalid.
  EXPECT_EQ(ruxStatusNullPtr, down(-1, 0, 0, nullptr));
  EXPECT_EQ(ruxStatusNullPtr, up(-1, 0, 0, nullptr));
}

// The workers stop the process on a channel count other than 1 or 3, which
// only a direct caller of the unchecked kernel can pass.
TEST(PyramidChecksDeathTest, KernelChannelAssertion) {
  uint8_t src[16] = {}, dst[4] = {}, buffer[1024];
  // The regex matches the assertion text, a source path followed by the failed condition; the
  // escaped bars match a literal ||.
  EXPECT_DEATH(m6_rxcvPyrDownG5x5_8u(src, 4, dst, 2, {4, 4}, buffer, 2),
               "src/rxcvpyr.*Cs == 1 \\|\\| Cs == 3");
}

}  // namespace
