// SPDX-License-Identifier: BSD-3-Clause
// Absolute difference of two images or of an image and a constant, 8u and
// 32f, in place or not. Checks the status against the standard profile and,
// on success, every result pixel and the bytes around every ROI.
#include "harness.h"

using namespace derivi6_fuzz;

namespace {

// Reference for the 32f case: the difference is rounded to float before its sign is dropped, so
// 1.0e30 and 3.0 give 1.0e30, and the difference of two equal infinities gives NaN.
float absDiff(float a, float b) { return std::fabs(a - b); }

// Any NaN matches any other NaN whatever its bits; every other value must match bit for bit, so a
// result of -0.0 where the reference gives +0.0 fails.
bool sameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
void run(Input& in, bool constant) {
  constexpr bool k32f = sizeof(T) == 4;
  constexpr int kElem = sizeof(T);
  const RuxiSize roi{in.dimension(70), in.dimension(12)};
  const int row = rowBytesOf(roi.width, 1, kElem);
  const int s1Step = in.step(row, kElem);
  // The constant form has no second image, so its step just mirrors the first source's and adds no
  // condition of its own.
  const int s2Step = constant ? s1Step : in.step(row, kElem);
  const bool inPlace = in.pick(4) == 0;
  const int dStep = inPlace ? s1Step : in.step(row, kElem);
  FuzzImage<T> src1(in, roi.width, roi.height, 1, s1Step);
  FuzzImage<T> src2(in, constant ? 0 : roi.width, roi.height, 1, s2Step);
  FuzzImage<T> dstImage(in, inPlace ? 0 : roi.width, roi.height, 1, dStep);
  FuzzImage<T>& dst = inPlace ? src1 : dstImage;
  const T* p1 = maybeNull(in, src1.data());
  const T* p2 = maybeNull(in, src2.data());
  // In place the destination is the first source's own pointer, so a null destination then comes
  // only from a null first source.
  T* pd = inPlace ? src1.data() : maybeNull(in, dstImage.data());
  const int value8u = in.around(0, 255);
  const float value32f = in.real();

  const bool valid = roi.width > 0 && roi.height > 0 && s1Step >= row &&
                     s2Step >= row && dStep >= row;
  Expected e;
  // Null pointers first, then steps below 1, then sizes below 1, then 32f steps that are no
  // multiple of 4.
  e.when(!p1 || (!constant && !p2) || !pd, ruxStatusNullPtr)
      .when(s1Step < 1 || s2Step < 1 || dStep < 1, ruxStatusBadStep)
      .when(roi.width < 1 || roi.height < 1, ruxStatusBadSize)
      .when(k32f && (s1Step % 4 || s2Step % 4 || dStep % 4), ruxStatusStepNotAligned);
  // A step shorter than the row is the caller's promise broken, not a
  // checked condition: such calls are not made.
  if (e.status() == ruxStatusOk && !valid) return;

  // The expected result, computed before an in-place call overwrites it.
  std::vector<T> want;
  // The reference is filled only for calls expected to succeed, so the comparison loop later has
  // exactly width times height entries to index.
  if (e.status() == ruxStatusOk) {
    for (int y = 0; y < roi.height; ++y) {
      for (int x = 0; x < roi.width; ++x) {
        const T a = src1.row(y)[x];
        if constexpr (k32f) {
          want.push_back(absDiff(a, constant ? value32f : src2.row(y)[x]));
        } else {
          // The drawn constant may fall outside 0..255 and the reference saturates it instead of
          // expecting an error: 300 counts as 255, -5 as 0.
          const int b = constant ? (value8u < 0 ? 0 : value8u > 255 ? 255 : value8u)
                                 : src2.row(y)[x];
          // Computed on the values promoted to int, so 10 and 200 give 190 rather than a wrapped
          // byte.
          want.push_back(static_cast<T>(a > b ? a - b : b - a));
        }
      }
    }
  }
  // Snapshots are taken after the reference is read and before the call, so each check below
  // compares with the state the function was given.
  src1.snapshot();
  src2.snapshot();
  dst.snapshot();

  RuxStatus got;
  const char* name;
  if constexpr (k32f) {
    name = constant ? "ruxiAbsDiffC_32f_C1R" : "ruxiAbsDiff_32f_C1R";
    got = constant ? ruxiAbsDiffC_32f_C1R(p1, s1Step, pd, dStep, roi, value32f)
                   : ruxiAbsDiff_32f_C1R(p1, s1Step, p2, s2Step, pd, dStep, roi);
  } else {
    name = constant ? "ruxiAbsDiffC_8u_C1R" : "ruxiAbsDiff_8u_C1R";
    got = constant ? ruxiAbsDiffC_8u_C1R(p1, s1Step, pd, dStep, roi, value8u)
                   : ruxiAbsDiff_8u_C1R(p1, s1Step, p2, s2Step, pd, dStep, roi);
  }
  expectStatus(name, got, e.status());
  // A failing call must leave the first source and the destination as they were.
  if (got != ruxStatusOk) {
    src1.checkUnchanged(name);
    dst.checkUnchanged(name);
    return;
  }
  // In place the first source is the destination, so its ROI is checked only through the result
  // values.
  if (!inPlace) src1.checkUnchanged(name);
  src2.checkUnchanged(name);
  dst.checkOutside(name);
  size_t i = 0;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x, ++i) {
      const T v = dst.row(y)[x];
      bool same;
      if constexpr (k32f) {
        same = sameFloat(v, want[i]);
      } else {
        same = v == want[i];
      }
      if (!same) fail(name, x, y);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // One draw picks both the element type and whether the second operand is an image or a constant.
  switch (in.pick(4)) {
    case 0: run<Rux8u>(in, false); break;
    case 1: run<Rux8u>(in, true); break;
    case 2: run<Rux32f>(in, false); break;
    default: run<Rux32f>(in, true); break;
  }
  return 0;
}
