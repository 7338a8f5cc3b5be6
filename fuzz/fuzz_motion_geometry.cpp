// SPDX-License-Identifier: BSD-3-Clause
// Motion-history update, fast arctangent and line sampling. Statuses are
// checked against each function's check order; on success every history
// pixel follows the update rule, arctangents of finite inputs stay in their
// documented range, and a sampled line starts and ends on its end points
// and fills exactly its pixel count in a destination of that size.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "harness.h"

using namespace derivi6_fuzz;

namespace {

// History values are compared by bit pattern, so NaN and the sign of zero are checked exactly.
uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Sign-magnitude order of float patterns: -0.0 below +0.0, NaNs beyond the
// infinity of their sign.
int64_t orderKey(uint32_t bits) {
  // Negative patterns map to -magnitude - 1. So -0.0 gets -1, below +0.0 at 0, and larger negative
  // magnitudes sort lower.
  const int64_t magnitude = bits & 0x7FFFFFFFu;
  return (bits >> 31) ? -magnitude - 1 : magnitude;
}

void runMotion(Input& in) {
  const RuxiSize roi{in.dimension(40), in.dimension(12)};
  const int silStep = in.step(rowBytesOf(roi.width, 1, 1), 1);
  const int mhiStep = in.step(rowBytesOf(roi.width, 1, 4), 4);
  FuzzImage<Rux8u> sil(in, roi.width, roi.height, 1, silStep);
  FuzzImage<Rux32f> mhi(in, roi.width, roi.height, 1, mhiStep);
  // The duration range includes negative values, which must be refused as OutOfRange.
  const float timestamp = in.real(0, 100), duration = in.real(-5, 50);
  const bool nullSil = in.pick(32) == 0, nullMhi = in.pick(32) == 0;
  Expected e;
  e.when(nullSil || nullMhi, ruxStatusNullPtr)
      .when(roi.width < 0 || roi.height < 0, ruxStatusBadSize)
      .when(shortStep(silStep, roi.width, 1, 1), ruxStatusBadSize)
      .when(shortStep(mhiStep, roi.width, 1, 4) || mhiStep % 4 != 0, ruxStatusBadSize)
      .when(duration < 0, ruxStatusOutOfRange);
  // Old history values are recorded only when the call is expected to succeed, since only then are
  // they checked.
  std::vector<uint32_t> old;
  if (e.status() == ruxStatusOk) {
    for (int y = 0; y < roi.height; ++y) {
      for (int x = 0; x < roi.width; ++x) old.push_back(bitsOf(mhi.row(y)[x]));
    }
  }
  sil.snapshot();
  mhi.snapshot();
  const RuxStatus got = ruxiUpdateMotionHistory_8u32f_C1IR(
      nullSil ? nullptr : sil.data(), silStep, nullMhi ? nullptr : mhi.data(), mhiStep, roi,
      timestamp, duration);
  const char* name = "ruxiUpdateMotionHistory_8u32f_C1IR";
  expectStatus(name, got, e.status());
  sil.checkUnchanged(name);
  if (got != ruxStatusOk) {
    mhi.checkUnchanged(name);
    return;
  }
  mhi.checkOutside(name);
  // Pixels whose history orders below timestamp - duration are cleared.
  const uint32_t thr = bitsOf(timestamp - duration);
  size_t i = 0;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x, ++i) {
      // A pixel inside the silhouette takes the timestamp. Outside it, a stale value becomes 0 and
      // any other value is kept. For example, with timestamp 10 and duration 3, an old 6.5 becomes
      // 0 and an old 8 stays.
      const uint32_t want = sil.row(y)[x] != 0 ? bitsOf(timestamp)
                            : orderKey(old[i]) < orderKey(thr) ? 0u
                                                               : old[i];
      if (bitsOf(mhi.row(y)[x]) != want) fail(name, x, y);
    }
  }
}

void runArctan(Input& in) {
  // One length in eight is negative, from -1 to -5. Those get empty buffers and must fail as
  // BadSize.
  const int len = in.pick(8) == 0 ? -in.range(1, 5) : in.range(0, 80);
  const size_t n = len > 0 ? static_cast<size_t>(len) : 0;
  GuardedBytes ys(n * 4, in.flag() ? Flush::kStart : Flush::kEnd, 4);
  GuardedBytes xs(n * 4, in.flag() ? Flush::kStart : Flush::kEnd, 4);
  GuardedBytes out(n * 4, in.flag() ? Flush::kStart : Flush::kEnd, 4);
  float* y = reinterpret_cast<float*>(ys.data());
  float* x = reinterpret_cast<float*>(xs.data());
  float* d = reinterpret_cast<float*>(out.data());
  in.fill(y, n);
  in.fill(x, n);
  const bool nullY = in.pick(32) == 0, nullX = in.pick(32) == 0, nullD = in.pick(32) == 0;
  Expected e;
  e.when(nullY || nullX || nullD, ruxStatusNullPtr).when(len < 0, ruxStatusBadSize);
  const RuxStatus got = ruxibFastArctan_32f(nullY ? nullptr : y, nullX ? nullptr : x,
                                            nullD ? nullptr : d, len);
  expectStatus("ruxibFastArctan_32f", got, e.status());
  if (got != ruxStatusOk) return;
  for (size_t i = 0; i < n; ++i) {
    // Checks only results from finite inputs, which must fall in the range 0 to 360 within a small
    // margin. The negated test also catches a NaN result.
    if (std::isfinite(x[i]) && std::isfinite(y[i]) && !(d[i] >= -0.1406f && d[i] <= 360.1406f)) {
      fail("arctangent out of range", static_cast<long>(i));
    }
  }
}

template <typename T, int kChannels>
void runLine(Input& in, RuxStatus (*fn)(const T*, int, RuxiSize, T*, RuxiPoint, RuxiPoint)) {
  constexpr int kElem = sizeof(T);
  const RuxiSize roi{in.dimension(30), in.dimension(30)};
  const int step = in.step(rowBytesOf(roi.width, kChannels, kElem), kElem);
  // Usually a coordinate inside the ROI. One time in twelve it is near the edges from -3 to 33,
  // and one in twelve a raw 32-bit value.
  const auto coordinate = [&](int size) {
    switch (in.pick(12)) {
      case 0: return in.range(-3, 33);
      case 1: return static_cast<int>(in.u32());
      default: return in.range(0, size - 1);
    }
  };
  const RuxiPoint pt1{coordinate(roi.width), coordinate(roi.height)};
  const RuxiPoint pt2{coordinate(roi.width), coordinate(roi.height)};
  const bool inside = pt1.x >= 0 && pt1.x < roi.width && pt1.y >= 0 && pt1.y < roi.height &&
                      pt2.x >= 0 && pt2.x < roi.width && pt2.y >= 0 && pt2.y < roi.height;
  // A line with a point outside must fail before writing: give it no room.
  const size_t samples =
      inside ? static_cast<size_t>(std::max(std::abs(pt2.x - pt1.x), std::abs(pt2.y - pt1.y))) + 1
             : 0;
  FuzzImage<T> src(in, roi.width, roi.height, kChannels, step);
  // The destination is flush against its end guard, so writing one sample past the count is
  // caught.
  GuardedBytes out(samples * kChannels * kElem, Flush::kEnd, kElem);
  const bool nullSrc = in.pick(32) == 0, nullDst = in.pick(32) == 0;
  Expected e;
  e.when(nullSrc || nullDst, ruxStatusNullPtr)
      .when(step < 1, ruxStatusBadStep)
      .when(roi.width < 1 || roi.height < 1, ruxStatusBadSize)
      .when(kElem == 4 && step % 4 != 0, ruxStatusStepNotAligned)
      .when(!inside || shortStep(step, roi.width, kChannels, kElem), ruxStatusError);
  src.snapshot();
  T* d = reinterpret_cast<T*>(out.data());
  const RuxStatus got =
      fn(nullSrc ? nullptr : src.data(), step, roi, nullDst ? nullptr : d, pt1, pt2);
  expectStatus("line sampling", got, e.status());
  src.checkUnchanged("line sampling");
  if (got != ruxStatusOk) return;
  // The first sample must equal the pixel at the first point, and the last sample the pixel at the
  // second point.
  const T* first = src.row(pt1.y) + pt1.x * kChannels;
  const T* last = src.row(pt2.y) + pt2.x * kChannels;
  if (std::memcmp(d, first, kChannels * kElem) != 0 ||
      std::memcmp(d + (samples - 1) * kChannels, last, kChannels * kElem) != 0) {
    fail("line end points", pt1.x, pt2.x);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  switch (in.pick(6)) {
    case 0: runMotion(in); break;
    case 1: runArctan(in); break;
    case 2: runLine<Rux8u, 1>(in, ruxiSampleLine_8u_C1R); break;
    case 3: runLine<Rux8u, 3>(in, ruxiSampleLine_8u_C3R); break;
    case 4: runLine<Rux32f, 1>(in, ruxiSampleLine_32f_C1R); break;
    default: runLine<Rux32f, 3>(in, ruxiSampleLine_32f_C3R); break;
  }
  return 0;
}
