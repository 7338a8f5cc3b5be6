// SPDX-License-Identifier: BSD-3-Clause
// Grey morphology: state construction and its check order, the stored
// elements, the strip check, and erosion/dilation on every SIMD target
// against a direct per-pixel reference, whole and in every kind of strip
// split, including the splits that used to lose or invent rows.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "derivi6.h"
#include "morphology/morphology_kernels.h"
#include "morphology/morphology_scalar.h"
#include "morphology/state_layout.h"
#include "support/guarded_image.h"
#include "support/strips.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;
using derivi6_test::morphElementOf;
using derivi6_test::sameImage;
using derivi6_test::stripMode;

namespace {

// Tests the grey erosion and dilation strip functions on every target. Each state is built by
// ruxiMorphologyInitAlloc and released by StateHolder, and runStrips feeds an image through one
// strip function. Results are compared with derivi6::scalar::morphologyReference, applied to the
// element members that membersOf reads back from the state. A state keeps rows between strip
// calls, so an image's strips go in first, middle, last order (or as one whole call), and one
// state serves image after image. Further tests cover rows written per strip, float order by bit
// pattern, empty elements, the check orders of InitAlloc and the strip functions, the stored
// element bitmaps and the block layout.
template <typename T>
using StripFn = derivi6_test::MorphStripFn<T>;

template <typename T>
StripFn<T> stripFn(bool erode, int element, int channels) {
  // morphStripFn's first argument is true for dilation, hence the negated erode flag.
  return derivi6_test::morphStripFn<T>(!erode, element, channels);
}

template <typename T>
constexpr int typeCode() {
  // Only 8u and 32f are morphology types; any one-byte T maps to 8u.
  return sizeof(T) == 1 ? ruxType8u : ruxType32f;
}

// A state released when the test ends, whatever happens.
struct StateHolder {
  RuxiMorphState* state = nullptr;
  // Free takes the address of the pointer. It also accepts a null state, as
  // FreeTakesTheAddressAndClearsIt checks, so a failed makeState still cleans up without error.
  ~StateHolder() { ruxiMorphologyFree(&state); }
};

struct Element {
  const char* name;
  int shape;
  int width, height, anchorX, anchorY;
  // Member flags for a mask element; nonzero entries are members.
  std::vector<int> values;  // shape 100 only
};

// The members of a built state's element, row by row, from the definition of
// its shape (for masks and ellipses as stored in the state).
std::vector<uint8_t> membersOf(const RuxiMorphState& s) {
  std::vector<uint8_t> m(static_cast<size_t>(s.maskWidth) * s.maskHeight);
  for (int v = 0; v < s.maskHeight; ++v) {
    for (int u = 0; u < s.maskWidth; ++u) {
      const size_t k = static_cast<size_t>(v) * s.maskWidth + u;
      // Rectangles keep no bitmap here: every position is a member.
      if (s.shape == ruxMorphShapeRect) {
        m[k] = 1;
      } else if (s.shape == ruxMorphShapeCross) {
        // A cross is the anchor's row plus the anchor's column.
        m[k] = v == s.anchorY || u == s.anchorX;
      } else {
        // Masks and ellipses, which InitAlloc stores as masks, are read from the bitmap. An 8u
        // entry repeats its byte 8 times, so only the first byte is read.
        m[k] = s.mask[k * (s.dataType == ruxType8u ? 8 : 1)] != 0;
      }
    }
  }
  return m;
}

template <typename T>
void makeState(StateHolder& h, const Element& e, int channels, int maxWidth) {
  // A null values pointer is passed for every shape except the mask, since only masks carry
  // values.
  ASSERT_EQ(ruxStatusOk,
            ruxiMorphologyInitAlloc(maxWidth, typeCode<T>(), channels, {e.width, e.height},
                                    {e.anchorX, e.anchorY}, e.shape,
                                    e.values.empty() ? nullptr : e.values.data(), &h.state));
}

template <typename T>
void reference(const RuxiMorphState& s, bool erode, const GuardedImage<T>& src,
               GuardedImage<T>& dst) {
  using K = typename std::conditional<sizeof(T) == 1, uint8_t, int32_t>::type;
  const std::vector<uint8_t> members = membersOf(s);
  // A generic lambda, so one body serves both the Erode and the Dilate operation.
  auto run = [&](auto op) {
    derivi6::scalar::morphologyReference<decltype(op), K>(
        src.data(), src.step(), dst.data(), dst.step(), src.width(), src.height(),
        src.channels(), s.maskWidth, s.maskHeight, s.anchorX, s.anchorY, members.data());
  };
  if (erode) {
    run(derivi6::scalar::Erode());
  } else {
    run(derivi6::scalar::Dilate());
  }
}

// Feeds src through fn in strips of the given heights (one strip: a whole
// image call) and checks that the rows written add up to the image height.
template <typename T>
::testing::AssertionResult runStrips(StripFn<T> fn, RuxiMorphState* state,
                                     const GuardedImage<T>& src, GuardedImage<T>& dst,
                                     const std::vector<int>& heights,
                                     std::vector<int>* written = nullptr) {
  // srcRow advances by the rows each strip reads, and dstRow by the rows the call reports written,
  // which can differ per strip.
  int srcRow = 0, dstRow = 0;
  for (size_t i = 0; i < heights.size(); ++i) {
    // A single strip counts as both first and last.
    const int mode = stripMode(i == 0, i + 1 == heights.size());
    RuxiSize size{src.width(), heights[i]};
    const RuxStatus st = fn(src.rowPtr(srcRow), src.step(), dst.rowPtr(dstRow), dst.step(),
                            &size, state, mode);
    // An empty strip must report NoOperation unless it is the last; an empty last strip may still
    // flush rows it owes and so returns OK.
    const RuxStatus want =
        heights[i] == 0 && mode != ruxStripLast ? ruxStatusNoOperation : ruxStatusOk;
    if (st != want) {
      return ::testing::AssertionFailure() << "strip " << i << " returned " << st;
    }
    if (written) written->push_back(size.height);
    srcRow += heights[i];
    dstRow += size.height;
  }
  // Strip outputs must add up to the image height, so no split may drop or duplicate rows.
  if (dstRow != src.height()) {
    return ::testing::AssertionFailure()
           << dstRow << " rows written for an image of " << src.height();
  }
  return ::testing::AssertionSuccess();
}

template <typename T>
void fillImage(GuardedImage<T>& img, uint32_t seed) {
  if constexpr (sizeof(T) == 1) {
    img.fillRandom(seed);
  } else {
    // Few distinct values so that ties (and -0.0 against +0.0) occur.
    std::mt19937 rng(seed);
    const float values[] = {-0.0f, 0.0f, 1.5f, -1.5f, 7.0f, -7.0f, 1e30f, -1e-30f};
    // rng() % 8 picks evenly among the 8 values.
    img.forEachElement([&](float& v) { v = values[rng() % 8]; });
  }
}

// The labels name the case each element covers. The mask element's nonzero entries, 5 and -1
// included, are members.
const Element kElements[] = {
    {"1x1", ruxMorphShapeRect, 1, 1, 0, 0, {}},
    {"rect 3x3 centre", ruxMorphShapeRect, 3, 3, 1, 1, {}},
    {"rect 5x2 anchor right bottom", ruxMorphShapeRect, 5, 2, 4, 1, {}},
    {"rect 8x1 (doubling, height 1)", ruxMorphShapeRect, 8, 1, 2, 0, {}},
    {"rect 11x4 (doubling, uneven)", ruxMorphShapeRect, 11, 4, 0, 3, {}},
    {"rect 1x4", ruxMorphShapeRect, 1, 4, 0, 1, {}},
    {"rect 3x7 (blocks of rows)", ruxMorphShapeRect, 3, 7, 1, 5, {}},
    {"rect 2x6 anchor top (blocks)", ruxMorphShapeRect, 2, 6, 0, 0, {}},
    {"cross 3x3", ruxMorphShapeCross, 3, 3, 1, 1, {}},
    {"cross 7x2 off centre", ruxMorphShapeCross, 7, 2, 5, 0, {}},
    {"cross 1x3", ruxMorphShapeCross, 1, 3, 0, 2, {}},
    {"ellipse 5x5", ruxMorphShapeEllipse, 5, 5, 2, 2, {}},
    {"ellipse 6x3", ruxMorphShapeEllipse, 6, 3, 1, 2, {}},
    {"mask 3x2", ruxMorphShapeMask, 3, 2, 2, 1, {1, 0, 5, 0, -1, 1}},
};

class MorphologyTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(MorphologyTest);

template <typename T>
void checkAgainstReference() {
  for (const Element& e : kElements) {
    for (int channels : {1, 3, 4}) {
      for (int w : {1, 3, 17, 65, 300}) {
        // A fresh state for each channel count and width is reused for erosion and then dilation,
        // so a whole-image call must not depend on the previous image.
        StateHolder h;
        makeState<T>(h, e, channels, 300);
        for (bool erode : {true, false}) {
          SCOPED_TRACE(::testing::Message() << e.name << (erode ? " erode" : " dilate")
                                            << " C" << channels << " width " << w);
          // All images are 6 rows, enough for the 7-row element to reach past both image edges.
          GuardedImage<T> src(w, 6, channels), out(w, 6, channels), want(w, 6, channels);
          fillImage(src, static_cast<uint32_t>(w * 7 + channels));
          src.snapshot();
          reference(*h.state, erode, src, want);
          // The single strip {6} makes this a whole-image call.
          ASSERT_TRUE(runStrips(stripFn<T>(erode, morphElementOf(e.shape), channels), h.state, src,
                                out, {6}));
          EXPECT_TRUE(sameImage(out, want));
          // The destination guards show that no byte outside its rows was written.
          EXPECT_TRUE(out.guardsIntact());
          EXPECT_TRUE(src.unchanged());
        }
      }
    }
  }
}

TEST_P(MorphologyTest, Whole8uMatchesReference) { checkAgainstReference<Rux8u>(); }
TEST_P(MorphologyTest, Whole32fMatchesReference) { checkAgainstReference<Rux32f>(); }

// Splits of a 10-row image: short first strips (fewer rows than the element
// reaches below its anchor), empty middles, flushing last strips, one row
// at a time.
const std::vector<int> kSplits[] = {
    {4, 3, 3}, {1, 9},          {1, 0, 1, 8},    {9, 1},      {10, 0},
    {2, 2, 2, 2, 2},            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {3, 0, 0, 7},               {1, 1, 0, 8},    {5, 5}};

template <typename T>
void checkSplits() {
  // The anchors at top and bottom change how many rows a strip owes. The 1x12 element is taller
  // than the 10-row image.
  const Element elements[] = {
      {"rect 5x5 centre", ruxMorphShapeRect, 5, 5, 2, 2, {}},
      {"rect 3x1 (height 1)", ruxMorphShapeRect, 3, 1, 1, 0, {}},
      {"rect 2x4 anchor top", ruxMorphShapeRect, 2, 4, 1, 0, {}},
      {"rect 9x7 anchor bottom (blocks)", ruxMorphShapeRect, 9, 7, 4, 6, {}},
      {"rect 1x12 taller than the image", ruxMorphShapeRect, 1, 12, 0, 5, {}},
      {"cross 3x6 anchor bottom", ruxMorphShapeCross, 3, 6, 0, 5, {}},
      {"ellipse 7x7", ruxMorphShapeEllipse, 7, 7, 3, 3, {}},
      {"mask 2x3", ruxMorphShapeMask, 2, 3, 0, 1, {1, 0, 0, 1, 1, 1}},
  };
  for (const Element& e : elements) {
    for (int channels : {1, 3}) {
      StateHolder h;
      // maxWidth 40 covers the 37-pixel width used below.
      makeState<T>(h, e, channels, 40);
      for (bool erode : {true, false}) {
        const StripFn<T> fn = stripFn<T>(erode, morphElementOf(e.shape), channels);
        GuardedImage<T> src(37, 10, channels), whole(37, 10, channels);
        fillImage(src, static_cast<uint32_t>(channels + 31));
        // One whole-image call gives the result that every split must match exactly.
        ASSERT_TRUE(runStrips(fn, h.state, src, whole, {10}));
        // Random splits as well as the fixed ones.
        std::vector<std::vector<int>> splits(std::begin(kSplits), std::end(kSplits));
        // The seed depends on channels and the operation, so each loop draws different random
        // splits.
        std::mt19937 rng(channels * 2 + erode);
        for (int r = 0; r < 6; ++r) {
          std::vector<int> split;
          // Heights 0..3 are drawn and clipped to the rows left, so a split always sums to 10; for
          // example, draws 3, 3, 3, 3 give 3, 3, 3, 1.
          for (int left = 10; left > 0;) {
            const int hgt = static_cast<int>(rng() % 4);
            split.push_back(hgt < left ? hgt : left);
            left -= split.back();
          }
          // Only splits of two or more strips whose first strip has rows are kept.
          if (split.size() < 2 || split.front() == 0) continue;
          // The appended empty strip turns the last strip with rows into a middle strip, so the
          // final call only flushes owed rows.
          split.push_back(0);
          splits.push_back(split);
        }
        for (const std::vector<int>& split : splits) {
          SCOPED_TRACE(::testing::Message()
                       << e.name << (erode ? " erode" : " dilate") << " C" << channels
                       << " split of " << split.size() << " strips, first " << split[0]);
          GuardedImage<T> out(37, 10, channels);
          // The same state serves every split, so each image must be complete after its last strip
          // and leave nothing for the next.
          ASSERT_TRUE(runStrips(fn, h.state, src, out, split));
          EXPECT_TRUE(sameImage(out, whole));
          EXPECT_TRUE(out.guardsIntact());
        }
      }
    }
  }
}

TEST_P(MorphologyTest, Strips8uMatchWholeImage) { checkSplits<Rux8u>(); }
TEST_P(MorphologyTest, Strips32fMatchWholeImage) { checkSplits<Rux32f>(); }

// 10 rows, 5x5 element anchored in the centre, strips of 4, 3 and 3 rows:
// the first strip owes the two rows below it, the last one flushes them.
TEST_P(MorphologyTest, StripsReportTheRowsTheyWrite) {
  StateHolder h;
  makeState<Rux8u>(h, {"rect", ruxMorphShapeRect, 5, 5, 2, 2, {}}, 1, 16);
  GuardedImage<Rux8u> src(16, 10), out(16, 10);
  src.fillRandom(5);
  std::vector<int> written;
  ASSERT_TRUE(runStrips(ruxiErodeStrip_Rect_8u_C1R, h.state, src, out, {4, 3, 3}, &written));
  // The 4-row first strip writes 2 rows, its 4 minus the 2 the element reaches below its anchor.
  // The middle strip writes its 3, and the last writes its 3 plus the 2 owed: 2 + 3 + 5 = 10.
  EXPECT_EQ((std::vector<int>{2, 3, 5}), written);
  written.clear();
  // A last strip of no rows returns 0 and writes the two rows still owed.
  ASSERT_TRUE(runStrips(ruxiErodeStrip_Rect_8u_C1R, h.state, src, out, {10, 0}, &written));
  // The same state is reused: 8 rows from the 10-row first strip, then 2 flushed by the empty last
  // strip.
  EXPECT_EQ((std::vector<int>{8, 2}), written);
}

// A last strip after strips of fewer rows than the element reaches below its
// anchor writes only the rows the image has: a 2-row image through a 5x5
// element in strips of 1 and 1 gives 2 rows, and nothing lands in the
// destination's guard bytes below them.
TEST_P(MorphologyTest, ShortStripsNeverWritePastTheImage) {
  for (const std::vector<int>& split :
       {std::vector<int>{1, 1}, std::vector<int>{1, 0, 0}, std::vector<int>{2, 0},
        std::vector<int>{1, 1, 0}}) {
    // The image height is the sum of the split: 2, 1, 2 and 2 rows.
    const int rows = split[0] + split[1] + (split.size() > 2 ? split[2] : 0);
    StateHolder h;
    makeState<Rux32f>(h, {"rect", ruxMorphShapeRect, 5, 5, 2, 2, {}}, 1, 9);
    GuardedImage<Rux32f> src(9, rows), whole(9, rows), out(9, rows);
    fillImage(src, 3);
    // The whole-image result on the same short image is the expectation for the split run.
    ASSERT_TRUE(runStrips(ruxiDilateStrip_Rect_32f_C1R, h.state, src, whole, {rows}));
    ASSERT_TRUE(runStrips(ruxiDilateStrip_Rect_32f_C1R, h.state, src, out, split));
    EXPECT_TRUE(sameImage(out, whole));
    EXPECT_TRUE(out.guardsIntact());
  }
}

// With an element one row high the ring is empty after every output row;
// middle and last strips of a started image still run.
TEST_P(MorphologyTest, HeightOneElementKeepsEveryStrip) {
  StateHolder h;
  makeState<Rux8u>(h, {"rect", ruxMorphShapeRect, 3, 1, 1, 0, {}}, 4, 20);
  GuardedImage<Rux8u> src(20, 9, 4), whole(20, 9, 4), out(20, 9, 4);
  src.fillRandom(11);
  ASSERT_TRUE(runStrips(ruxiDilateStrip_Rect_8u_C4R, h.state, src, whole, {9}));
  std::vector<int> written;
  ASSERT_TRUE(runStrips(ruxiDilateStrip_Rect_8u_C4R, h.state, src, out, {2, 3, 4}, &written));
  // Each strip writes exactly the rows it reads, since a one-row element owes nothing; a middle or
  // last strip returning 0 rows would fail here.
  EXPECT_EQ((std::vector<int>{2, 3, 4}), written);
  EXPECT_TRUE(sameImage(out, whole));
}

// Continuations need an image in progress: on a fresh state, and after an
// image's whole or last strip, they do nothing and report 0 rows.
TEST_P(MorphologyTest, ContinuationOutsideAnImageDoesNothing) {
  StateHolder h;
  makeState<Rux8u>(h, {"rect", ruxMorphShapeRect, 3, 3, 1, 1, {}}, 1, 8);
  GuardedImage<Rux8u> src(8, 4), out(8, 4);
  src.fillRandom(2);
  out.snapshot();
  // Both continuation modes on a fresh state must do nothing: NoOperation, height 0 and an
  // untouched destination.
  for (int mode : {ruxStripMiddle, ruxStripLast}) {
    RuxiSize size{8, 4};
    EXPECT_EQ(ruxStatusNoOperation, ruxiErodeStrip_Rect_8u_C1R(src.data(), src.step(), out.data(),
                                                               out.step(), &size, h.state, mode));
    EXPECT_EQ(0, size.height);
  }
  EXPECT_TRUE(out.unchanged());
  // A whole-image call completes an image, after which an empty last strip finds nothing to flush.
  ASSERT_TRUE(runStrips(ruxiErodeStrip_Rect_8u_C1R, h.state, src, out, {4}));
  out.snapshot();
  RuxiSize size{8, 0};
  EXPECT_EQ(ruxStatusNoOperation, ruxiErodeStrip_Rect_8u_C1R(src.data(), src.step(), out.data(),
                                                             out.step(), &size, h.state,
                                                             ruxStripLast));
  EXPECT_EQ(0, size.height);
  EXPECT_TRUE(out.unchanged());
}

// Hand-checked results that do not depend on the reference.
TEST_P(MorphologyTest, KnownResults) {
  // A lone 0 in the top-left corner of a field of 200 erodes the 2x2 corner.
  StateHolder rect;
  makeState<Rux8u>(rect, {"rect", ruxMorphShapeRect, 3, 3, 1, 1, {}}, 1, 5);
  GuardedImage<Rux8u> field(5, 4), out(5, 4);
  field.forEachElement([](Rux8u& v) { v = 200; });
  field.at(0, 0) = 0;
  ASSERT_TRUE(runStrips(ruxiErodeStrip_Rect_8u_C1R, rect.state, field, out, {4}));
  // Erosion takes the minimum of the 3x3 window, so only pixels within one step of (0, 0) in each
  // direction, x < 2 and y < 2, see the 0.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(x < 2 && y < 2 ? 0 : 200, out.at(x, y)) << x << "," << y;
  }
  // A cross leaves out the window's corners: a low pixel at (2, 2) does not
  // reach (1, 1), but reaches (2, 1) and (1, 2).
  StateHolder cross;
  makeState<Rux8u>(cross, {"cross", ruxMorphShapeCross, 3, 3, 1, 1, {}}, 1, 5);
  // Restores the corner so that only the new low pixel at (2, 2) matters.
  field.at(0, 0) = 200;
  field.at(2, 2) = 9;
  ASSERT_TRUE(runStrips(ruxiErodeStrip_Cross_8u_C1R, cross.state, field, out, {4}));
  EXPECT_EQ(200, out.at(1, 1));
  EXPECT_EQ(9, out.at(2, 1));
  EXPECT_EQ(9, out.at(1, 2));
  // A 1x1 image through a 3x3 element is itself.
  GuardedImage<Rux8u> one(1, 1), oneOut(1, 1);
  one.at(0, 0) = 77;
  // The state built for maxWidth 5 also serves a 1-pixel-wide image.
  ASSERT_TRUE(runStrips(ruxiErodeStrip_Rect_8u_C1R, rect.state, one, oneOut, {1}));
  EXPECT_EQ(77, oneOut.at(0, 0));
}

uint32_t bitsOf(float f) {
  uint32_t b;
  // memcpy copies the bits between float and uint32_t without breaking aliasing rules.
  std::memcpy(&b, &f, sizeof b);
  return b;
}
float fromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// 32f values are ordered by bit pattern: -0.0 below +0.0, NaNs beyond the
// infinities on their sign's side, results are input patterns.
TEST_P(MorphologyTest, FloatOrderOnBitPatterns) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<uint32_t> window;
    uint32_t erode, dilate;
  };
  // One NaN pattern of each sign; since results are input patterns, the outputs must equal these
  // exactly.
  const uint32_t plusNan = 0x7FC00001u, minusNan = 0xFFC00002u;
  // The erode column is the lowest pattern in bit order and the dilate column the highest.
  const Case cases[] = {
      {"signed zeros", {bitsOf(0.0f), bitsOf(-0.0f)}, bitsOf(-0.0f), bitsOf(0.0f)},
      {"NaNs beyond infinities", {bitsOf(inf), plusNan, bitsOf(-inf), minusNan}, minusNan,
       plusNan},
      {"denormals and ones", {bitsOf(1e-45f), bitsOf(-1e-45f), bitsOf(1.0f)}, bitsOf(-1e-45f),
       bitsOf(1.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.window.size());
    // A one-pixel-wide image whose column is the window.
    GuardedImage<Rux32f> src(1, n), out(1, n);
    for (int y = 0; y < n; ++y) src.at(0, y) = fromBits(c.window[y]);
    StateHolder column;
    // A 1 x n column element anchored at the top makes output row 0's window the whole column, so
    // out.at(0, 0) is the extreme of all n values.
    makeState<Rux32f>(column, {"column", ruxMorphShapeRect, 1, n, 0, 0, {}}, 1, 1);
    ASSERT_TRUE(runStrips(ruxiErodeStrip_Rect_32f_C1R, column.state, src, out, {n}));
    EXPECT_EQ(c.erode, bitsOf(out.at(0, 0)));
    ASSERT_TRUE(runStrips(ruxiDilateStrip_Rect_32f_C1R, column.state, src, out, {n}));
    EXPECT_EQ(c.dilate, bitsOf(out.at(0, 0)));
  }
}

// An element without members writes the empty-element values.
TEST_P(MorphologyTest, EmptyMaskWritesEmptyValues) {
  // A 2x2 mask whose values are all zero has no members.
  const Element none{"none", ruxMorphShapeMask, 2, 2, 0, 0, {0, 0, 0, 0}};
  StateHolder h8, h32;
  makeState<Rux8u>(h8, none, 3, 13);
  makeState<Rux32f>(h32, none, 1, 13);
  GuardedImage<Rux8u> src8(13, 3, 3), out8(13, 3, 3);
  GuardedImage<Rux32f> src32(13, 3), out32(13, 3);
  src8.fillRandom(1);
  fillImage(src32, 1);
  // ruxiErodeStrip_8u_C3R is the function for mask states without Rect or Cross in its name.
  ASSERT_TRUE(runStrips(ruxiErodeStrip_8u_C3R, h8.state, src8, out8, {3}));
  out8.forEachElement([](Rux8u& v) { EXPECT_EQ(255, v); });
  ASSERT_TRUE(runStrips(ruxiDilateStrip_8u_C3R, h8.state, src8, out8, {3}));
  out8.forEachElement([](Rux8u& v) { EXPECT_EQ(0, v); });
  ASSERT_TRUE(runStrips(ruxiErodeStrip_32f_C1R, h32.state, src32, out32, {3}));
  out32.forEachElement([](float& v) { EXPECT_EQ(0x7FFFFFFFu, bitsOf(v)); });
  ASSERT_TRUE(runStrips(ruxiDilateStrip_32f_C1R, h32.state, src32, out32, {3}));
  out32.forEachElement([](float& v) { EXPECT_EQ(0xFFFFFFFFu, bitsOf(v)); });
  EXPECT_TRUE(out8.guardsIntact());
  EXPECT_TRUE(out32.guardsIntact());
}

// ---------------------------------------------------------------------------
// State construction.

TEST(MorphologyState, InitAllocCheckOrder) {
  const int values[4] = {1, 0, 0, 1};
  struct Case {
    const char* what;
    RuxStatus want;
    int maxWidth, type, channels;
    RuxiSize size;
    RuxiPoint anchor;
    int shape;
    const int* values;
    bool nullOut;
  };
  // Each row breaks two or more rules, and its label names the one whose status must win. The
  // arguments go in the order maxWidth, type, channels, size, anchor, shape, values.
  const Case cases[] = {
      {"null out-pointer beats bad size", ruxStatusNullPtr, 0, 5, 2, {0, 0}, {-1, 0}, 7, nullptr,
       true},
      {"zero maximum width", ruxStatusBadSize, 0, 5, 2, {3, 3}, {1, 1}, 0, nullptr, false},
      {"zero mask height beats type", ruxStatusBadSize, 8, 5, 1, {3, 0}, {1, 0}, 0, nullptr,
       false},
      {"8s is not a morphology type", ruxStatusUnsupported, 8, ruxType8s, 1, {3, 3}, {1, 1}, 0,
       nullptr, false},
      {"two channels", ruxStatusUnsupported, 8, ruxType8u, 2, {3, 3}, {9, 9}, 0, nullptr, false},
      {"negative anchor is out of range, not a size", ruxStatusOutOfRange, 8, ruxType8u, 1,
       {3, 3}, {-1, 0}, 0, nullptr, false},
      {"anchor y on the height", ruxStatusOutOfRange, 8, ruxType32f, 4, {3, 3}, {0, 3}, 77,
       nullptr, false},
      {"unknown shape", ruxStatusOutOfRange, 8, ruxType32f, 4, {3, 3}, {0, 2}, 3, nullptr, false},
      {"mask without values", ruxStatusNullPtr, 8, ruxType8u, 1, {2, 2}, {0, 0}, 100, nullptr,
       false},
      {"stride beyond 32 bits", ruxStatusBadSize, std::numeric_limits<int>::max(), ruxType8u, 1,
       {3, 3}, {1, 1}, 0, nullptr, false},
      {"32f C4 stride beyond 32 bits", ruxStatusBadSize, 1 << 27, ruxType32f, 4, {1, 1}, {0, 0},
       0, nullptr, false},
      {"element area overflows", ruxStatusBadSize, 8, ruxType8u, 1, {1 << 30, 1 << 30}, {0, 0},
       2, nullptr, false},
      {"mask element", ruxStatusOk, 8, ruxType8u, 1, {2, 2}, {1, 1}, 100, values, false},
  };
  for (const Case& c : cases) {
    // A non-null pointer that is never dereferenced; it shows whether the out-pointer was written.
    // On success it must change and the state is freed at once.
    RuxiMorphState* sentinel = reinterpret_cast<RuxiMorphState*>(uintptr_t{64});
    RuxiMorphState* state = sentinel;
    EXPECT_EQ(c.want, ruxiMorphologyInitAlloc(c.maxWidth, c.type, c.channels, c.size, c.anchor,
                                              c.shape, c.values, c.nullOut ? nullptr : &state))
        << c.what;
    if (c.want == ruxStatusOk) {
      EXPECT_NE(sentinel, state);
      EXPECT_EQ(ruxStatusOk, ruxiMorphologyFree(&state));
    } else {
      EXPECT_EQ(sentinel, state) << c.what << ": out-pointer written on failure";
    }
  }
}

TEST(MorphologyState, FreeTakesTheAddressAndClearsIt) {
  // A null address is an error, but the address of a null state is not.
  EXPECT_EQ(ruxStatusNullPtr, ruxiMorphologyFree(nullptr));
  RuxiMorphState* s = nullptr;
  EXPECT_EQ(ruxStatusOk, ruxiMorphologyFree(&s));
  ASSERT_EQ(ruxStatusOk, ruxiMorphologyInitAlloc(10, ruxType8u, 1, {1, 1}, {0, 0}, 0, nullptr, &s));
  // The block returned must be 32-byte aligned.
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(s) % 32);
  EXPECT_EQ(ruxStatusOk, ruxiMorphologyFree(&s));
  // Free clears the caller's pointer, so a second Free on it returns OK instead of releasing the
  // block twice.
  EXPECT_EQ(nullptr, s);
  EXPECT_EQ(ruxStatusOk, ruxiMorphologyFree(&s));
}

// Reads the element of a state back as rows of '#' (member) and '.'.
std::vector<std::string> elementRows(const RuxiMorphState& s) {
  const std::vector<uint8_t> m = membersOf(s);
  std::vector<std::string> rows;
  for (int v = 0; v < s.maskHeight; ++v) {
    std::string r;
    for (int u = 0; u < s.maskWidth; ++u) r += m[static_cast<size_t>(v) * s.maskWidth + u] ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

TEST(MorphologyState, StoredElements) {
  struct Case {
    const char* what;
    int type, shape, width, height;
    std::vector<int> values;
    std::vector<std::string> rows;
  };
  // Every case anchors at (0, 0) and uses one channel; the expected rows are written with '#' for
  // members.
  const Case cases[] = {
      {"5x5 ellipse: single columns at the ends", ruxType8u, 2, 5, 5, {},
       {"..#..", "#####", "#####", "#####", "..#.."}},
      {"even width stays inside the element", ruxType32f, 2, 4, 4, {},
       {"..#.", "####", "####", "..#."}},
      {"7x3 ellipse", ruxType8u, 2, 7, 3, {}, {"...#...", "#######", "...#..."}},
      {"one-row ellipse is its middle row", ruxType32f, 2, 3, 1, {}, {"###"}},
      {"mask: nonzero values are members", ruxType8u, 100, 2, 2, {0, 7, 0, -3},
       {".#", ".#"}},
  };
  for (const Case& c : cases) {
    StateHolder h;
    ASSERT_EQ(ruxStatusOk,
              ruxiMorphologyInitAlloc(16, c.type, 1, {c.width, c.height}, {0, 0}, c.shape,
                                      c.values.empty() ? nullptr : c.values.data(), &h.state))
        << c.what;
    // Both shape numbers used here come back stored as ruxMorphShapeMask.
    EXPECT_EQ(ruxMorphShapeMask, h.state->shape) << c.what;
    EXPECT_EQ(c.rows, elementRows(*h.state)) << c.what;
    // Complement entries invert the mask; 8u entries fill 8 bytes each.
    const size_t entry = c.type == ruxType8u ? 8 : 1;
    for (size_t k = 0; k < static_cast<size_t>(c.width) * c.height * entry; ++k) {
      EXPECT_EQ(static_cast<uint8_t>(~h.state->mask[k]), h.state->complement[k]) << c.what;
      EXPECT_EQ(h.state->mask[k / entry * entry], h.state->mask[k]) << c.what;
    }
  }
}

// The regions of the block lie inside what the state requests, including
// elements whose large anchor and tall ring need more than the documented
// block size; the documented size is the least ever requested.
TEST(MorphologyState, LayoutFitsTheBlock) {
  struct Case {
    int type, channels, width, height, anchorX, shape;
  };
  const Case cases[] = {{ruxType8u, 1, 1, 1, 0, 0},       {ruxType8u, 4, 3, 3, 2, 1},
                        {ruxType32f, 1, 40, 30, 39, 0},   {ruxType32f, 1, 64, 64, 63, 2},
                        {ruxType32f, 4, 9, 2, 8, 100},    {ruxType8u, 3, 15, 15, 14, 2},
                        {ruxType32f, 1, 2, 3, 1, 0}};
  // Counts the layouts whose block exceeds the documented size, which must happen at least once.
  int grown = 0;
  for (const Case& c : cases) {
    // One-pixel and 333-pixel maximum widths, both odd.
    for (int maxWidth : {1, 333}) {
      derivi6::kernels::MorphLayout l;
      ASSERT_TRUE(derivi6::kernels::morphLayout(maxWidth, c.type, c.channels, c.width, c.height,
                                                c.anchorX, c.shape, &l));
      const size_t elem = c.type == ruxType32f ? 4 : 1, pixel = elem * c.channels;
      // The ring keeps the element's height plus one row for 8u, or plus two for 32f.
      const size_t rows = c.height + (c.type == ruxType32f ? 2 : 1);
      // The widest ring row with its margins fits in one stride.
      EXPECT_GE(static_cast<size_t>(l.rowStride), (maxWidth + c.width - 1) * pixel);
      // The row area starts after the state header and a left margin of anchorX pixels, aligned to
      // 8 elements.
      EXPECT_GE(l.rowAreaOffset, sizeof(RuxiMorphState) + c.anchorX * pixel);
      EXPECT_EQ(0u, l.rowAreaOffset % (8 * elem));
      // The mask follows all ring rows, and the table of row pointers, one per element row,
      // follows the mask and ends the used bytes.
      EXPECT_GE(l.maskOffset, l.rowAreaOffset + rows * l.rowStride);
      EXPECT_GE(l.tableOffset, l.maskOffset + l.maskBytes);
      EXPECT_EQ(0u, l.tableOffset % alignof(void*));
      EXPECT_EQ(l.tableOffset + c.height * sizeof(void*), l.bytesNeeded);
      EXPECT_LE(l.bytesNeeded, l.blockSize);
      // Recomputes the documented size formula from the layout; the block must never be smaller
      // than it.
      const size_t documented =
          ((l.rowStride + 4) * rows + l.maskBytes + c.width * pixel + 79) & ~size_t{7};
      EXPECT_GE(l.blockSize, documented);
      grown += l.blockSize > documented;
    }
  }
  // Some of these need more than the documented size, on 32-bit x86 too.
  EXPECT_GT(grown, 0);
}

// ---------------------------------------------------------------------------
// The strip check.

TEST(MorphologyStrip, CheckOrder) {
  StateHolder rect8, rect32;
  // rect8 has 3 channels, rect32 has one channel, and both take widths up to 8.
  makeState<Rux8u>(rect8, {"rect", 0, 3, 3, 1, 1, {}}, 3, 8);
  makeState<Rux32f>(rect32, {"rect", 0, 3, 3, 1, 1, {}}, 1, 8);
  GuardedImage<Rux8u> a(8, 2, 3), out(8, 2, 3);
  GuardedImage<Rux32f> f(8, 2), fout(8, 2);
  const int s = a.step(), fs = f.step();
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
    int heightAfter;
  };
  // Writes into out, and returns the status along with the height left in the size after the call.
  auto call8 = [&](StripFn<Rux8u> fn, const Rux8u* src, int srcStep, int dstStep,
                   RuxiSize size, RuxiMorphState* st, int mode, int* heightAfter) {
    const RuxStatus r = fn(src, srcStep, out.data(), dstStep, &size, st, mode);
    *heightAfter = size.height;
    return r;
  };
  auto call32 = [&](StripFn<Rux32f> fn, int srcStep, int dstStep, RuxiSize* size,
                    RuxiMorphState* st, int mode) {
    return fn(f.data(), srcStep, fout.data(), dstStep, size, st, mode);
  };
  std::vector<Case> cases;
  int h = 0;
  auto add8 = [&](const char* what, RuxStatus want, StripFn<Rux8u> fn, const Rux8u* src,
                  int srcStep, int dstStep, RuxiSize size, RuxiMorphState* st, int mode) {
    const RuxStatus got = call8(fn, src, srcStep, dstStep, size, st, mode, &h);
    cases.push_back({what, want, got, h});
  };
  // Each row breaks two or more rules. For example, the null source also has a negative height and
  // mode 9, yet must report NullPtr.
  add8("null source", ruxStatusNullPtr, ruxiErodeStrip_Rect_8u_C3R, nullptr, 0, 0, {0, -1},
       rect8.state, 9);
  add8("null state", ruxStatusNullPtr, ruxiErodeStrip_Rect_8u_C3R, a.data(), s, s, {8, 2},
       nullptr, 0);
  add8("zero width", ruxStatusBadSize, ruxiErodeStrip_Rect_8u_C3R, a.data(), 0, 0, {0, 2},
       rect8.state, 9);
  add8("width above the maximum", ruxStatusBadSize, ruxiErodeStrip_Cross_8u_C1R, a.data(), s, s,
       {9, 2}, rect8.state, 0);
  add8("negative height", ruxStatusBadSize, ruxiErodeStrip_Rect_8u_C3R, a.data(), s, s, {8, -1},
       rect8.state, 0);
  add8("channel mismatch", ruxStatusStateMismatch, ruxiErodeStrip_Rect_8u_C1R, a.data(), 0, 0,
       {8, 2}, rect8.state, 9);
  add8("shape mismatch", ruxStatusStateMismatch, ruxiDilateStrip_Cross_8u_C3R, a.data(), 0, 0,
       {8, 2}, rect8.state, 9);
  add8("mask function on a rectangle", ruxStatusStateMismatch, ruxiDilateStrip_8u_C3R, a.data(),
       s, s, {8, 2}, rect8.state, 0);
  add8("source step shorter than the row", ruxStatusBadStep, ruxiErodeStrip_Rect_8u_C3R,
       a.data(), 23, s, {8, 2}, rect8.state, 9);
  add8("negative destination step", ruxStatusBadStep, ruxiErodeStrip_Rect_8u_C3R, a.data(), s,
       -s, {8, 2}, rect8.state, 9);
  add8("unknown mode", ruxStatusOutOfRange, ruxiErodeStrip_Rect_8u_C3R, a.data(), s, s, {8, 2},
       rect8.state, 3);
  add8("middle strip on a fresh state", ruxStatusNoOperation, ruxiErodeStrip_Rect_8u_C3R,
       a.data(), s, s, {8, 2}, rect8.state, ruxStripMiddle);
  add8("empty whole image", ruxStatusNoOperation, ruxiErodeStrip_Rect_8u_C3R, a.data(), s, s,
       {8, 0}, rect8.state, ruxStripWhole);
  // NoOperation must set the height to 0. Every other status must leave the height passed in,
  // which is nonzero in every case.
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, c.got) << c.what;
    if (c.want == ruxStatusNoOperation) {
      EXPECT_EQ(0, c.heightAfter) << c.what;
    } else {
      EXPECT_NE(0, c.heightAfter) << c.what << ": size written on failure";
    }
  }
  // 32f: a step that is not a multiple of 4 comes before every other check.
  RuxiSize size{8, 2};
  EXPECT_EQ(ruxStatusStepNotAligned,
            ruxiErodeStrip_Rect_32f_C1R(nullptr, 18, nullptr, fs, nullptr, nullptr, 9));
  // A misaligned destination step is caught just as a misaligned source step is.
  EXPECT_EQ(ruxStatusStepNotAligned, call32(ruxiErodeStrip_Rect_32f_C1R, fs, fs + 2, &size,
                                            rect32.state, 0));
  // A three-channel function on a one-channel state is a mismatch.
  EXPECT_EQ(ruxStatusStateMismatch, call32(ruxiErodeStrip_Rect_32f_C3R, fs, fs, &size,
                                           rect32.state, 0));
  // 28 bytes is short of 8 floats (32 bytes) but a multiple of 4, so it is a bad step rather than
  // a misaligned one.
  EXPECT_EQ(ruxStatusBadStep, call32(ruxiErodeStrip_Rect_32f_C1R, 28, fs, &size, rect32.state, 0));
  // An 8u function on a 32f state is a state mismatch.
  EXPECT_EQ(ruxStatusStateMismatch, call8(ruxiErodeStrip_Rect_8u_C1R, a.data(), s, s, {8, 2},
                                          rect32.state, 0, &h));
  // The shared size went through the failing 32f calls unchanged.
  EXPECT_EQ(2, size.height);
  // No call in this test wrote to either destination.
  EXPECT_TRUE(out.unchanged());
  EXPECT_TRUE(fout.unchanged());
}

}  // namespace
