// SPDX-License-Identifier: BSD-3-Clause
// Gaussian pyramid levels, down and up, 8u, 8s and 32f with 1 or 3
// channels, each with a work buffer of exactly the size its query reports.
// Statuses are checked against the queries' and the levels' check orders;
// on success the source is unchanged and nothing around the destination
// ROI is written.
#include "harness.h"

using namespace derivi6_fuzz;

namespace {

// Level function shape: source, source step, destination, destination step, source ROI and work
// buffer. The buffer is Rux8u* for every pixel type, and steps are in bytes.
template <typename T>
using LevelFn = RuxStatus (*)(const T*, int, T*, int, RuxiSize, Rux8u*);

// [up][C3]
const LevelFn<Rux8u> kLevels8u[2][2] = {
    {ruxiPyrDown_Gauss5x5_8u_C1R, ruxiPyrDown_Gauss5x5_8u_C3R},
    {ruxiPyrUp_Gauss5x5_8u_C1R, ruxiPyrUp_Gauss5x5_8u_C3R}};
const LevelFn<Rux8s> kLevels8s[2][2] = {
    {ruxiPyrDown_Gauss5x5_8s_C1R, ruxiPyrDown_Gauss5x5_8s_C3R},
    {ruxiPyrUp_Gauss5x5_8s_C1R, ruxiPyrUp_Gauss5x5_8s_C3R}};
const LevelFn<Rux32f> kLevels32f[2][2] = {
    {ruxiPyrDown_Gauss5x5_32f_C1R, ruxiPyrDown_Gauss5x5_32f_C3R},
    {ruxiPyrUp_Gauss5x5_32f_C1R, ruxiPyrUp_Gauss5x5_32f_C3R}};

// These overloads are chosen by the pointer type of an unused first argument, so runLevel can pass
// a null T* to pick the table. The bools index it as 0 or 1, e.g. up with three channels reads
// [1][1].
LevelFn<Rux8u> level(Rux8u*, bool up, bool c3) { return kLevels8u[up][c3]; }
LevelFn<Rux8s> level(Rux8s*, bool up, bool c3) { return kLevels8s[up][c3]; }
LevelFn<Rux32f> level(Rux32f*, bool up, bool c3) { return kLevels32f[up][c3]; }

template <typename T>
int typeCode() {
  // A 4-byte element maps to 32f. Otherwise the signedness of T separates 8s from 8u.
  return sizeof(T) == 4 ? ruxType32f : std::is_signed<T>::value ? ruxType8s : ruxType8u;
}

// Fuzzes the buffer-size queries on their own, with widths, types and channel counts that runLevel
// never produces.
void runQuery(Input& in) {
  const bool up = in.flag();
  // In one case of eight the width is a raw 32-bit value reinterpreted as int, so it can be hugely
  // positive or negative.
  const int width = in.pick(8) == 0 ? static_cast<int>(in.u32()) : in.dimension(4000);
  // The codes 0 and 4 are not valid pixel types, so they reach the Unsupported check.
  static const int kTypes[] = {ruxType8u, ruxType8s, ruxType32f, 0, 4};
  const int type = kTypes[in.pick(5)];
  // In one case of four the channel count is drawn from -1..5 and is usually invalid; otherwise it
  // is 1 or 3.
  const int channels = in.pick(4) == 0 ? in.range(-1, 5) : (in.flag() ? 3 : 1);
  const bool null = in.pick(16) == 0;
  // Starts at -7 so that a failed query which leaves the size untouched is caught by the size != 0
  // test below.
  int size = -7;
  const RuxStatus got = up ? ruxiPyrUpGetBufSize_Gauss5x5(width, type, channels, null ? nullptr : &size)
                           : ruxiPyrDownGetBufSize_Gauss5x5(width, type, channels, null ? nullptr : &size);
  Expected e;
  // The first failing condition wins. For example, a null size pointer with width -3 must return
  // NullPtr, and an odd width passed downward returns BadSize before the channel count is looked
  // at.
  e.when(null, ruxStatusNullPtr)
      .when(width < 0 || (!up && width % 2 != 0), ruxStatusBadSize)
      .when(channels != 1 && channels != 3, ruxStatusBadChannels)
      .when(type != ruxType8u && type != ruxType8s && type != ruxType32f, ruxStatusUnsupported);
  if (e.status() != ruxStatusOk) {
    expectStatus("pyramid buffer query", got, e.status());
    if (!null && size != 0) fail("failed query left a size", size);
    return;
  }
  // Large widths may exceed int32: then -6 and 0, otherwise a positive size.
  if (got == ruxStatusOk ? size < 1 : (got != ruxStatusBadSize || size != 0)) {
    fail("pyramid buffer query", got, size);
  }
}

template <typename T>
void runLevel(Input& in) {
  constexpr bool k32f = sizeof(T) == 4;
  constexpr int kElem = sizeof(T);
  const bool up = in.flag(), c3 = in.flag();
  const int channels = c3 ? 3 : 1;
  // The height stays small (up to 16) to bound the work per input, and either dimension can be
  // negative or zero.
  const RuxiSize roi{in.dimension(40), in.dimension(16)};
  // Down halves and rounds toward zero, e.g. 7 gives 3, but odd sizes are expected to fail before
  // any writing.
  const int dstW = up ? 2 * roi.width : roi.width / 2;
  const int dstH = up ? 2 * roi.height : roi.height / 2;
  const int srcStep = in.step(rowBytesOf(roi.width, channels, kElem), kElem);
  const int dstStep = in.step(rowBytesOf(dstW, channels, kElem), kElem);
  int bufferSize = 0;
  const RuxStatus sized =
      up ? ruxiPyrUpGetBufSize_Gauss5x5(roi.width, typeCode<T>(), channels, &bufferSize)
         : ruxiPyrDownGetBufSize_Gauss5x5(roi.width, typeCode<T>(), channels, &bufferSize);
  // A rejected width leaves a zero-byte buffer, and the checks below expect every such call to
  // fail on size.
  if (sized != ruxStatusOk) bufferSize = 0;
  FuzzImage<T> src(in, roi.width, roi.height, channels, srcStep);
  FuzzImage<T> dst(in, dstW, dstH, channels, dstStep);
  // Putting the buffer against its start or end guard makes a read or write past either edge of
  // the reported size fault.
  GuardedBytes buffer(static_cast<size_t>(bufferSize), in.flag() ? Flush::kStart : Flush::kEnd);
  const bool nullSrc = in.pick(32) == 0, nullDst = in.pick(32) == 0,
             nullBuffer = in.pick(32) == 0;
  Expected e;
  // Every shape or step problem here is BadSize. An empty ROI is not rejected, and for 32f an odd
  // step is rejected even when it is long enough.
  e.when(nullSrc || nullDst || nullBuffer, ruxStatusNullPtr)
      .when(roi.width < 0 || roi.height < 0, ruxStatusBadSize)
      .when(shortStep(srcStep, roi.width, channels, kElem) || (k32f && srcStep % 4 != 0),
            ruxStatusBadSize)
      .when(shortStep(dstStep, dstW, channels, kElem) || (k32f && dstStep % 4 != 0),
            ruxStatusBadSize)
      .when(!up && (roi.width % 2 != 0 || roi.height % 2 != 0), ruxStatusBadSize);
  // Snapshots are taken after all filling, so every later difference comes from the call itself.
  src.snapshot();
  dst.snapshot();
  const RuxStatus got = level(static_cast<T*>(nullptr), up, c3)(
      nullSrc ? nullptr : src.data(), srcStep, nullDst ? nullptr : dst.data(), dstStep, roi,
      nullBuffer ? nullptr : buffer.data());
  const char* name = up ? "pyramid level up" : "pyramid level down";
  expectStatus(name, got, e.status());
  // The source must be untouched whatever status the call returns.
  src.checkUnchanged(name);
  if (got != ruxStatusOk) {
    // A failed call must write nothing at all to the destination, inside the ROI or outside it.
    dst.checkUnchanged(name);
    return;
  }
  // Destination values are not checked, only that nothing outside the destination ROI changed.
  dst.checkOutside(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // The default branch takes the fourth value, so each type gets a quarter of the inputs.
  switch (in.pick(4)) {
    case 0: runQuery(in); break;
    case 1: runLevel<Rux8u>(in); break;
    case 2: runLevel<Rux8s>(in); break;
    default: runLevel<Rux32f>(in); break;
  }
  return 0;
}
