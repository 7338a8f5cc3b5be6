// SPDX-License-Identifier: BSD-3-Clause
// Grey morphology: a state from fuzzed constructor arguments, then a run of
// strip calls against it. Every status is checked against the constructor's
// and the strip's check order, and the strips are tracked as the image they
// belong to: a strip never writes more rows than the image owes, a finishing
// strip writes exactly those, rows past the reported count and bytes around
// every ROI stay untouched, and a finished image equals what one whole call
// on a fresh state makes of the same rows.
#include <vector>

#include "harness.h"
#include "support/strips.h"

using namespace derivi6_fuzz;

namespace {

template <typename T>
using StripFn = derivi6_test::MorphStripFn<T>;

// Keeps the constructor arguments so an identical state can be rebuilt when a finished image is
// compared.
struct StateArgs {
  int maxRoiWidth, dataType, channels;
  RuxiSize maskSize;
  RuxiPoint anchor;
  int shape;
  std::vector<Rux32s> maskValues;
  // When set, a null pointer is passed in place of maskValues.
  bool maskNull;
};

RuxStatus expectedInit(const StateArgs& a, bool stateNull) {
  const bool knownShape = a.shape == ruxMorphShapeRect || a.shape == ruxMorphShapeCross ||
                          a.shape == ruxMorphShapeEllipse || a.shape == ruxMorphShapeMask;
  Expected e;
  e.when(stateNull, ruxStatusNullPtr)
      .when(a.maxRoiWidth < 1 || a.maskSize.width < 1 || a.maskSize.height < 1,
            ruxStatusBadSize)
      .when(a.dataType != ruxType8u && a.dataType != ruxType32f, ruxStatusUnsupported)
      .when(a.channels != 1 && a.channels != 3 && a.channels != 4, ruxStatusUnsupported)
      .when(a.anchor.x < 0 || a.anchor.x >= a.maskSize.width || a.anchor.y < 0 ||
                a.anchor.y >= a.maskSize.height,
            ruxStatusOutOfRange)
      .when(!knownShape, ruxStatusOutOfRange)
      .when(a.shape == ruxMorphShapeMask && a.maskNull, ruxStatusNullPtr);
  return e.status();
}

// The status is ignored. The result is whatever the init call left in a pointer that starts as
// nullptr.
RuxiMorphState* makeState(const StateArgs& a) {
  RuxiMorphState* state = nullptr;
  ruxiMorphologyInitAlloc(a.maxRoiWidth, a.dataType, a.channels, a.maskSize, a.anchor,
                          a.shape, a.maskNull ? nullptr : a.maskValues.data(), &state);
  return state;
}

int familyOf(int shape) { return derivi6_test::morphElementOf(shape); }
// Maps 1 channel to 0 and 3 to 1; every other count maps to 2. runStrips reverses the mapping to
// 1, 3 or 4.
int channelIndex(int channels) { return channels == 1 ? 0 : channels == 3 ? 1 : 2; }

// The image that a run of strips is building.
template <typename T>
struct Image {
  // True from a First strip until a finishing strip of the same image.
  bool inProgress = false;
  // Counted in elements, meaning pixels times channels, not pixels.
  int width = 0;
  // Chooses the strip function through morphStripFn's first argument, which is true when op is 1.
  int op = 0;
  std::vector<T> srcRows, dstRows;  // rows fed and rows written so far
  // Whole rows held so far, derived from the element count. The result is 0 before any image
  // starts.
  int rowsIn() const { return width ? static_cast<int>(srcRows.size()) / width : 0; }
  int rowsOut() const { return width ? static_cast<int>(dstRows.size()) / width : 0; }
};

template <typename T>
void compareWithWhole(const StateArgs& args, const Image<T>& image, int elems) {
  RuxiMorphState* fresh = makeState(args);
  if (fresh == nullptr) fail("state rebuild");
  const int rows = image.rowsIn();
  // Both images use the packed row width as their step, which lines them up with the contiguous
  // rows gathered from the strips.
  const int row = image.width * static_cast<int>(sizeof(T));
  // The pixel width is the element width divided by the channel count. For example, 12 elements
  // with 3 channels give 4 pixels.
  PagedImage<T> src(image.width / elems, rows, elems, row, Flush::kEnd);
  PagedImage<T> dst(image.width / elems, rows, elems, row, Flush::kEnd);
  std::memcpy(src.bytes(), image.srcRows.data(), src.size());
  RuxiSize roi{image.width / elems, rows};
  const StripFn<T> fn =
      derivi6_test::morphStripFn<T>(image.op == 1, familyOf(args.shape), elems);
  // The whole call must succeed and report every input row as written.
  if (fn(src.data(), row, dst.data(), row, &roi, fresh, ruxStripWhole) != ruxStatusOk ||
      roi.height != rows) {
    fail("whole call on the strips' rows", roi.height, rows);
  }
  if (std::memcmp(dst.bytes(), image.dstRows.data(), dst.size()) != 0) {
    fail("strips differ from one whole call", image.width, rows);
  }
  ruxiMorphologyFree(&fresh);
}

template <typename T>
void runStrips(Input& in, const StateArgs& args, RuxiMorphState* state) {
  constexpr bool k32f = sizeof(T) == 4;
  constexpr int kElem = sizeof(T);
  const int channels = args.channels;
  Image<T> image;
  // From one to ten strip calls, all against the same state.
  const int calls = 1 + in.pick(10);
  for (int call = 0; call < calls; ++call) {
    // Mostly the state's own function; now and then another shape or
    // channel count, which must be refused.
    int family = familyOf(args.shape);
    int cIndex = channelIndex(channels);
    if (in.pick(12) == 0) family = in.pick(3);
    if (in.pick(12) == 0) cIndex = in.pick(3);
    const int callChannels = cIndex == 0 ? 1 : cIndex == 1 ? 3 : 4;
    // While an image is in progress, the operation stays fixed so all its strips use one function.
    const int op = image.inProgress ? image.op : in.pick(2);
    // The middle and last modes appear twice to favour continuing an image. The two bare numbers
    // are checked against the four named modes like any other value.
    static const int kModes[] = {ruxStripFirst, ruxStripMiddle, ruxStripLast, ruxStripWhole,
                                 ruxStripMiddle, ruxStripLast, 3, -1};
    const int mode = kModes[in.pick(8)];
    const bool continuation = mode == ruxStripMiddle || mode == ruxStripLast;
    // A continuation reuses the image's pixel width. Otherwise a width from 1 to the state maximum
    // is chosen.
    int width = image.inProgress && continuation ? image.width / channels
                                                 : in.range(1, args.maxRoiWidth);
    // Three draws in sixteen force a width that is zero, one over the maximum, or negative.
    switch (in.pick(16)) {
      case 0: width = 0; break;
      case 1: width = args.maxRoiWidth + 1; break;
      case 2: width = -1; break;
      default: break;
    }
    int height = in.range(0, 5);
    if (in.pick(16) == 0) height = -1;
    const int row = rowBytesOf(width, callChannels, kElem);
    const int srcStep = in.step(row, kElem);
    const int dstStep = in.step(row, kElem);

    Expected e;
    // Step alignment for 32f is the first check, ahead of null pointers.
    e.when(k32f && (srcStep % 4 != 0 || dstStep % 4 != 0), ruxStatusStepNotAligned);
    const bool nullSrc = in.pick(32) == 0, nullDst = in.pick(32) == 0;
    const bool nullState = in.pick(32) == 0, nullSize = in.pick(32) == 0;
    e.when(nullSrc || nullDst || nullState || nullSize, ruxStatusNullPtr)
        .when(width < 1 || width > args.maxRoiWidth || height < 0, ruxStatusBadSize)
        .when(family != familyOf(args.shape) || callChannels != channels,
              ruxStatusStateMismatch)
        .when(shortStep(srcStep, width, callChannels, kElem) ||
                  shortStep(dstStep, width, callChannels, kElem),
              ruxStatusBadStep)
        .when(mode != ruxStripWhole && mode != ruxStripFirst && mode != ruxStripMiddle &&
                  mode != ruxStripLast,
              ruxStatusOutOfRange)
        .when((continuation && !image.inProgress) || (height == 0 && mode != ruxStripLast),
              ruxStatusNoOperation);

    // Rows this call may write: the ones its image owes once its rows are in.
    const int elems = width * callChannels;
    int owed = height;
    if (continuation && image.inProgress && height >= 0) {
      // Owed rows are all rows fed so far minus rows already written. For example, after a First
      // strip fed 3 rows and wrote 1, a Middle strip of 2 rows owes 3 + 2 - 1 = 4.
      owed = image.rowsIn() + height - image.rowsOut();
    }
    const int srcRows = height > 0 ? height : 0;
    // Calls expected to fail get an empty destination, so any write by them shows.
    const int dstRows = e.status() == ruxStatusOk ? owed : 0;
    FuzzImage<T> src(in, width, srcRows, callChannels, srcStep);
    FuzzImage<T> dst(in, width, dstRows, callChannels, dstStep);
    src.snapshot();
    dst.snapshot();
    RuxiSize roi{width, height};
    const StripFn<T> fn = derivi6_test::morphStripFn<T>(op == 1, family, callChannels);
    const RuxStatus got = fn(nullSrc ? nullptr : src.data(), srcStep,
                             nullDst ? nullptr : dst.data(), dstStep,
                             nullSize ? nullptr : &roi, nullState ? nullptr : state, mode);
    expectStatus("morphology strip", got, e.status());
    src.checkUnchanged("morphology strip source");
    if (got != ruxStatusOk) {
      dst.checkUnchanged("failed morphology strip");
      // A call that does nothing must report zero rows.
      if (got == ruxStatusNoOperation && roi.height != 0) fail("no-op height", roi.height);
      continue;
    }
    dst.checkOutside("morphology strip");
    const bool finishing = mode == ruxStripWhole || mode == ruxStripLast;
    // A strip may write anywhere from 0 to owed rows, but Whole and Last must write exactly owed.
    if (roi.height < 0 || roi.height > owed || (finishing && roi.height != owed)) {
      fail("strip wrote the wrong number of rows", roi.height, owed);
    }
    // Rows past the reported count belong to the call's ROI here but must
    // not be written.
    if (!dst.unchangedFrom(static_cast<size_t>(dstStep) * roi.height)) {
      fail("strip wrote rows past its count", roi.height, owed);
    }
    // First and Whole discard any unfinished image and start a new record. After Whole, inProgress
    // stays false.
    if (mode == ruxStripFirst || mode == ruxStripWhole) {
      image = Image<T>();
      image.inProgress = mode == ruxStripFirst;
      image.width = elems;
      image.op = op;
    }
    // Appends the rows fed and then only the rows reported written, so rowsIn and rowsOut keep the
    // running totals that owed depends on.
    for (int y = 0; y < height; ++y) {
      image.srcRows.insert(image.srcRows.end(), src.row(y), src.row(y) + elems);
    }
    for (int y = 0; y < roi.height; ++y) {
      image.dstRows.insert(image.dstRows.end(), dst.row(y), dst.row(y) + elems);
    }
    if (finishing) {
      // Only an image built from several strips is checked against a whole call. A Whole strip is
      // already one call.
      if (mode == ruxStripLast) compareWithWhole(args, image, callChannels);
      image.inProgress = false;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  StateArgs a;
  // The width limit is usually 1 to 40. One time in eight it comes from dimension, which may be
  // zero or negative.
  a.maxRoiWidth = in.pick(8) == 0 ? in.dimension(40) : in.range(1, 40);
  // 8u and 32f appear twice. 8s and the bare 0 are there to be refused wherever they differ from
  // both accepted types.
  static const int kTypes[] = {ruxType8u, ruxType32f, ruxType8u, ruxType32f, ruxType8s, 0};
  a.dataType = kTypes[in.pick(6)];
  static const int kChannels[] = {1, 3, 4, 1, 3, 4, 2, 0};
  a.channels = kChannels[in.pick(8)];
  a.maskSize = {in.pick(8) == 0 ? in.dimension(7) : in.range(1, 7),
                in.pick(8) == 0 ? in.dimension(7) : in.range(1, 7)};
  // Anchors from -1 to 7 reach both below zero and past every mask size of up to 7.
  a.anchor = {in.range(-1, 7), in.range(-1, 7)};
  static const int kShapes[] = {ruxMorphShapeRect, ruxMorphShapeCross, ruxMorphShapeEllipse,
                                ruxMorphShapeMask, ruxMorphShapeMask, 3};
  a.shape = kShapes[in.pick(6)];
  a.maskNull = in.pick(16) == 0;
  if (a.maskSize.width > 0 && a.maskSize.height > 0) {
    a.maskValues.resize(static_cast<size_t>(a.maskSize.width) * a.maskSize.height);
    // About one mask value in three is zero; the rest are single bytes.
    for (Rux32s& v : a.maskValues) v = in.pick(3) == 0 ? 0 : static_cast<Rux32s>(in.byte());
  }
  const bool stateNull = in.pick(32) == 0;
  RuxiMorphState* state = nullptr;
  const RuxStatus got = ruxiMorphologyInitAlloc(
      a.maxRoiWidth, a.dataType, a.channels, a.maskSize, a.anchor, a.shape,
      a.maskNull ? nullptr : a.maskValues.data(), stateNull ? nullptr : &state);
  expectStatus("ruxiMorphologyInitAlloc", got, expectedInit(a, stateNull));
  if (got != ruxStatusOk) return 0;
  // This is reached only after a successful init, so the type here is 8u or 32f.
  if (a.dataType == ruxType8u) {
    runStrips<Rux8u>(in, a, state);
  } else {
    runStrips<Rux32f>(in, a, state);
  }
  // Free must succeed and must set the caller's pointer to null.
  if (ruxiMorphologyFree(&state) != ruxStatusOk || state != nullptr) fail("free");
  return 0;
}
