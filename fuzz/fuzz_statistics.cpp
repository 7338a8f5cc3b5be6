// SPDX-License-Identifier: BSD-3-Clause
// Statistics and accumulators: mean, mean with standard deviation, minimum
// and maximum with their first locations, plain and masked, one channel or
// the channel of interest of three; and the in-place accumulators. Each
// status is checked against its family's check order; on success the
// sources are untouched, an accumulator changes inside its ROI only, and
// the results equal a plain per-pixel evaluation (8-bit sums exactly, 32f
// sums within the rounding of a different summation order).
#include <algorithm>
#include <vector>

#include "harness.h"

using namespace derivi6_fuzz;

namespace {

// Every function of the families over one pixel type, behind one signature
// per kind (c3: the channel-of-interest form, masked: the M form).
#define DERIVI6_STAT_FNS(T, S)                                                        \
  struct Fns##S {                                                                     \
    static RuxStatus mean(const T* s, int ss, const Rux8u* m, int ms, RuxiSize r,     \
                          bool c3, int coi, Rux64f* o) {                              \
      return c3 ? ruxiMean_##S##_C3CMR(s, ss, m, ms, r, coi, o)                       \
                : ruxiMean_##S##_C1MR(s, ss, m, ms, r, o);                            \
    }                                                                                 \
    static RuxStatus meanStdDev(const T* s, int ss, const Rux8u* m, int ms,           \
                                RuxiSize r, bool c3, bool masked, int coi, Rux64f* o, \
                                Rux64f* d) {                                          \
      if (masked) {                                                                   \
        return c3 ? ruxiMean_StdDev_##S##_C3CMR(s, ss, m, ms, r, coi, o, d)           \
                  : ruxiMean_StdDev_##S##_C1MR(s, ss, m, ms, r, o, d);                \
      }                                                                               \
      return c3 ? ruxiMean_StdDev_##S##_C3CR(s, ss, r, coi, o, d)                     \
                : ruxiMean_StdDev_##S##_C1R(s, ss, r, o, d);                          \
    }                                                                                 \
    static RuxStatus minMax(const T* s, int ss, const Rux8u* m, int ms, RuxiSize r,   \
                            bool c3, bool masked, int coi, Rux32f* lo, Rux32f* hi,    \
                            RuxiPoint* loAt, RuxiPoint* hiAt) {                       \
      if (masked) {                                                                   \
        return c3 ? ruxiMinMaxIndx_##S##_C3CMR(s, ss, m, ms, r, coi, lo, hi, loAt,    \
                                               hiAt)                                  \
                  : ruxiMinMaxIndx_##S##_C1MR(s, ss, m, ms, r, lo, hi, loAt, hiAt);   \
      }                                                                               \
      return c3 ? ruxiMinMaxIndx_##S##_C3CR(s, ss, r, coi, lo, hi, loAt, hiAt)        \
                : ruxiMinMaxIndx_##S##_C1R(s, ss, r, lo, hi, loAt, hiAt);             \
    }                                                                                 \
  };

// Builds Fns8u, Fns8s and Fns32f. mean calls the masked forms for both channel layouts, which is
// why runStatistic always masks kind 0.
DERIVI6_STAT_FNS(Rux8u, 8u)
DERIVI6_STAT_FNS(Rux8s, 8s)
DERIVI6_STAT_FNS(Rux32f, 32f)
#undef DERIVI6_STAT_FNS

template <typename T>
struct FnsOf;
// Maps a pixel type to its function set so that runStatistic<T> can write F::mean and so on.
template <>
struct FnsOf<Rux8u> : Fns8u {};
template <>
struct FnsOf<Rux8s> : Fns8s {};
template <>
struct FnsOf<Rux32f> : Fns32f {};

// An expected NaN is matched only by a NaN, and an expected infinity only by the same infinity.
// Anything else passes within an absolute tolerance.
bool close(double got, double want, double tolerance) {
  if (std::isnan(want)) return std::isnan(got);
  if (std::isinf(want)) return got == want;
  return std::fabs(got - want) <= tolerance;
}

// Orders floats as the min/max search does: -0.0 below +0.0.
int64_t orderKey(float v) {
  int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Positive floats keep their bit pattern. A negative float with magnitude bits m maps to -m - 1,
  // so -0.0 becomes -1, just below +0.0 at 0, and larger magnitudes sort lower.
  return bits < 0 ? -int64_t{bits & 0x7fffffff} - 1 : int64_t{bits};
}
int64_t orderKey(int v) { return v; }

// The call's images and the selection they describe.
template <typename T>
struct Call {
  RuxiSize roi;
  bool c3, masked;
  int coi, srcStep, maskStep;
  FuzzImage<T>* src;
  FuzzImage<Rux8u>* mask;

  int channels() const { return c3 ? 3 : 1; }
  // Without a mask every ROI pixel is selected; with one, only pixels whose mask byte is nonzero.
  bool selected(int x, int y) const {
    return !masked || mask->row(y)[x] != 0;
  }
  T value(int x, int y) const {
    // coi is 1-based. For a three-channel source with coi 2 at x = 4, this reads element 4 * 3 + 1
    // = 13 of the row.
    return src->row(y)[x * channels() + (c3 ? coi - 1 : 0)];
  }
};

// Mean and mean with standard deviation.
template <typename T>
void checkMoments(const Call<T>& c, bool withStdDev, Rux64f mean, Rux64f stdDev) {
  constexpr bool k32f = sizeof(T) == 4;
  double sum = 0, sumSq = 0, sumAbs = 0;
  int64_t count = 0;
  bool finite = true;
  for (int y = 0; y < c.roi.height; ++y) {
    for (int x = 0; x < c.roi.width; ++x) {
      if (!c.selected(x, y)) continue;
      const double v = static_cast<double>(c.value(x, y));
      // One infinite or NaN pixel makes the whole expected mean meaningless, so the check is
      // dropped below.
      if (!std::isfinite(v)) finite = false;
      sum += v;
      sumSq += v * v;
      sumAbs += std::fabs(v);
      ++count;
    }
  }
  if (!finite) return;
  // The unmasked standard deviation divides by the ROI area, and every other case divides by the
  // selected count. Without a mask the two are equal. The 64-bit product keeps the area from
  // overflowing.
  const double n = withStdDev && !c.masked
                       ? static_cast<double>(int64_t{c.roi.width} * c.roi.height)
                       : static_cast<double>(count);
  // With nothing selected the scale is 0, so the expected mean and variance are both 0.
  const double scale = n != 0 ? 1.0 / n : 0.0;
  const double wantMean = withStdDev ? sum * scale : (count ? sum / count : 0.0);
  // 8-bit sums are exact; a 32f sum in another order differs by a few ulps
  // of the sum of magnitudes.
  const double meanTolerance = k32f ? 1e-12 * sumAbs * scale + 1e-300 : 0.0;
  if (!close(mean, wantMean, meanTolerance)) fail("mean", count, 0);
  if (!withStdDev) return;
  // The variance is computed as mean of squares minus square of mean. fabs absorbs rounding that
  // can push it just below zero, e.g. all pixels 3 give 9 - 9 = 0.
  const double variance = std::fabs(sumSq * scale - wantMean * wantMean);
  const double varianceTolerance = (k32f ? 1e-10 : 1e-13) * sumSq * scale + 1e-300;
  // Squares of large 32f values can overflow to infinity, and then no variance comparison is
  // meaningful.
  if (!std::isfinite(sumSq)) return;
  // Squaring the returned deviation means its sign is never checked, only its magnitude.
  if (!close(stdDev * stdDev, variance, varianceTolerance)) fail("std dev", count, 0);
}

template <typename T>
void checkMinMax(const Call<T>& c, Rux32f lo, Rux32f hi, RuxiPoint loAt, RuxiPoint hiAt) {
  bool any = false, nan = false;
  T minV{}, maxV{};
  RuxiPoint minAt{0, 0}, maxAt{0, 0};
  for (int y = 0; y < c.roi.height; ++y) {
    for (int x = 0; x < c.roi.width; ++x) {
      if (!c.selected(x, y)) continue;
      const T v = c.value(x, y);
      // Only 32f pixels can be NaN, and any NaN disables the check, since its place in the
      // ordering is not defined here.
      if constexpr (sizeof(T) == 4) nan = nan || std::isnan(v);
      if (!any || orderKey(v) < orderKey(minV)) {
        minV = v;
        minAt = {x, y};
      }
      if (!any || orderKey(v) > orderKey(maxV)) {
        maxV = v;
        maxAt = {x, y};
      }
      any = true;
    }
  }
  if (nan) return;
  const float wantLo = any ? static_cast<float>(minV) : 0.0f;
  const float wantHi = any ? static_cast<float>(maxV) : 0.0f;
  // Values are compared by orderKey, not with ==, so a -0.0 minimum reported as +0.0 fails.
  if (orderKey(lo) != orderKey(wantLo) || orderKey(hi) != orderKey(wantHi)) {
    fail("min/max value", static_cast<long>(lo), static_cast<long>(hi));
  }
  if (loAt.x != minAt.x || loAt.y != minAt.y) fail("min index", loAt.x, loAt.y);
  if (hiAt.x != maxAt.x || hiAt.y != maxAt.y) fail("max index", hiAt.x, hiAt.y);
}

template <typename T>
void runStatistic(Input& in, int kind) {
  constexpr bool k32f = sizeof(T) == 4;
  constexpr int kElem = sizeof(T);
  Call<T> c;
  c.c3 = in.flag();
  // kind 0 is always masked because mean has only masked forms.
  c.masked = kind == 0 || in.flag();
  // One time in three coi comes from around(), which yields 0, 4 or a raw 32-bit value as well as
  // 1..3.
  c.coi = in.pick(3) == 0 ? in.around(1, 3) : in.range(1, 3);
  c.roi = {in.dimension(40), in.dimension(10)};
  const int row = rowBytesOf(c.roi.width, c.channels(), kElem);
  c.srcStep = in.step(row, kElem);
  c.maskStep = in.step(rowBytesOf(c.roi.width, 1, 1), 1);

  FuzzImage<T> src(in, c.roi.width, c.roi.height, c.channels(), c.srcStep);
  // An unmasked call gets a zero-width mask, so no input bytes are spent filling it.
  FuzzImage<Rux8u> mask(in, c.masked ? c.roi.width : 0, c.roi.height, 1, c.maskStep);
  c.src = &src;
  c.mask = &mask;
  const bool nullSrc = in.pick(24) == 0, nullMask = c.masked && in.pick(24) == 0;
  const bool nullOut = in.pick(24) == 0;
  // Every check that reads this value for an unmasked call is guarded by c.masked, and the
  // unmasked forms take no mask step.
  const int maskStep = c.masked ? c.maskStep : 1;

  Expected e;
  if (kind == 2) {
    // Min/max: empty ROIs are fine, steps are compared with the row.
    const bool badStep = shortStep(c.srcStep, c.roi.width, c.channels(), kElem) ||
                         (c.masked && shortStep(maskStep, c.roi.width, 1, 1));
    // Min/max reports step problems as BadStep and does not count null outputs. A short step and
    // an odd 32f step share that one code.
    e.when(nullSrc || nullMask, ruxStatusNullPtr)
        .when(c.roi.width < 0 || c.roi.height < 0, ruxStatusBadSize)
        .when(badStep || (k32f && c.srcStep % 4 != 0), ruxStatusBadStep)
        .when(c.c3 && (c.coi < 1 || c.coi > 3), ruxStatusBadCoi);
  } else {
    const bool badCoi = c.c3 && (c.coi < 1 || c.coi > 3);
    const bool misaligned = k32f && c.srcStep % 4 != 0;
    // These families reject empty ROIs and steps below 1. Steps that are positive but short are
    // not statuses here.
    e.when(nullSrc || nullMask || nullOut, ruxStatusNullPtr)
        .when(c.roi.width < 1 || c.roi.height < 1, ruxStatusBadSize)
        .when(c.srcStep < 1 || (c.masked && maskStep < 1), ruxStatusBadStep);
    if (kind == 0) {
      // The two families order their last checks differently. A three-channel 32f call with coi 0
      // and step 6 must return BadCoi from mean but StepNotAligned from meanStdDev.
      e.when(badCoi, ruxStatusBadCoi).when(misaligned, ruxStatusStepNotAligned);
    } else {
      e.when(misaligned, ruxStatusStepNotAligned).when(badCoi, ruxStatusBadCoi);
    }
    // These functions trust steps to cover a row once there is a second row.
    if (e.status() == ruxStatusOk && c.roi.height > 1 &&
        (shortStep(c.srcStep, c.roi.width, c.channels(), kElem) ||
         (c.masked && shortStep(maskStep, c.roi.width, 1, 1)))) {
      return;
    }
  }
  src.snapshot();
  mask.snapshot();
  const T* pSrc = nullSrc ? nullptr : src.data();
  const Rux8u* pMask = c.masked ? (nullMask ? nullptr : mask.data()) : nullptr;
  using F = FnsOf<T>;
  RuxStatus got;
  if (kind == 0) {
    // The outputs start at -1 and are read only after an ok status.
    Rux64f mean = -1;
    got = F::mean(pSrc, c.srcStep, pMask, maskStep, c.roi, c.c3, c.coi,
                  nullOut ? nullptr : &mean);
    expectStatus("mean", got, e.status());
    if (got == ruxStatusOk) checkMoments(c, false, mean, 0);
  } else if (kind == 1) {
    Rux64f mean = -1, stdDev = -1;
    // nullMean needs nullOut, so exactly one output is null when nullOut is set. The flag chooses
    // whether it is the mean or the deviation.
    const bool nullMean = nullOut && in.flag();
    got = F::meanStdDev(pSrc, c.srcStep, pMask, maskStep, c.roi, c.c3, c.masked, c.coi,
                        nullMean ? nullptr : &mean,
                        nullOut && !nullMean ? nullptr : &stdDev);
    expectStatus("mean and std dev", got, e.status());
    if (got == ruxStatusOk) checkMoments(c, true, mean, stdDev);
  } else {
    Rux32f lo = -1, hi = -1;
    RuxiPoint loAt{-1, -1}, hiAt{-1, -1};
    // nullOut nulls only lo and hiAt, while hi and loAt always point to storage. The expected
    // status ignores nullOut, and results are checked only when nothing was nulled.
    got = F::minMax(pSrc, c.srcStep, pMask, maskStep, c.roi, c.c3, c.masked, c.coi,
                    nullOut ? nullptr : &lo, &hi, &loAt, nullOut ? nullptr : &hiAt);
    expectStatus("min/max", got, e.status());
    if (got == ruxStatusOk && !nullOut) checkMinMax(c, lo, hi, loAt, hiAt);
  }
  // Sources and mask must be unchanged whatever the status.
  src.checkUnchanged("statistics source");
  mask.checkUnchanged("statistics mask");
}

// Accumulators: [op][masked] over one source type.
enum Op { kAdd, kSquare, kProduct, kWeighted };

template <typename T>
float toFloat(T v) {
  // Gives the reference the same float operands for 8u, 8s and 32f sources.
  return static_cast<float>(v);
}

// Defines one accumulate overload per source type. S names only the unmasked Add form and X every
// other form; both are the same for the 8-bit types.
#define DERIVI6_ACC_FNS(T, S, X)                                                       \
  RuxStatus accumulate(Op op, bool masked, const T* s1, int s1Step, const T* s2,       \
                       int s2Step, const Rux8u* m, int mStep, Rux32f* d, int dStep,   \
                       RuxiSize r, float alpha) {                                     \
    switch (op) {                                                                     \
      case kAdd:                                                                      \
        return masked ? ruxiAdd_##X##_C1IMR(s1, s1Step, m, mStep, d, dStep, r)        \
                      : ruxiAdd_##S##_C1IR(s1, s1Step, d, dStep, r);                  \
      case kSquare:                                                                   \
        return masked ? ruxiAddSquare_##X##_C1IMR(s1, s1Step, m, mStep, d, dStep, r)  \
                      : ruxiAddSquare_##X##_C1IR(s1, s1Step, d, dStep, r);            \
      case kProduct:                                                                  \
        return masked ? ruxiAddProduct_##X##_C1IMR(s1, s1Step, s2, s2Step, m, mStep,  \
                                                   d, dStep, r)                       \
                      : ruxiAddProduct_##X##_C1IR(s1, s1Step, s2, s2Step, d, dStep,   \
                                                  r);                                 \
      default:                                                                        \
        return masked ? ruxiAddWeighted_##X##_C1IMR(s1, s1Step, m, mStep, d, dStep,   \
                                                    r, alpha)                         \
                      : ruxiAddWeighted_##X##_C1IR(s1, s1Step, d, dStep, r, alpha);   \
    }                                                                                 \
  }

DERIVI6_ACC_FNS(Rux8u, 8u32f, 8u32f)
DERIVI6_ACC_FNS(Rux8s, 8s32f, 8s32f)
// There is no unmasked 32f Add: the caller never asks for it.
#define ruxiAdd_32f_C1IR(s, ss, d, ds, r) ruxStatusError
DERIVI6_ACC_FNS(Rux32f, 32f, 32f)
#undef ruxiAdd_32f_C1IR
#undef DERIVI6_ACC_FNS

bool sameFloat(float a, float b) {
  // Any NaN matches any NaN, payload aside. Other values must match bit for bit, so +0.0 and -0.0
  // differ.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
void runAccumulate(Input& in) {
  constexpr int kElem = sizeof(T);
  // pick(4) maps onto Op in declaration order, so kWeighted is 3.
  const Op op = static_cast<Op>(in.pick(4));
  bool masked = in.flag();
  // Forcing 32f Add to be masked keeps the unmasked 32f Add, which the macro turns into a plain
  // error status, from ever being called.
  if (sizeof(T) == 4 && op == kAdd) masked = true;
  const RuxiSize roi{in.dimension(40), in.dimension(10)};
  const int row = rowBytesOf(roi.width, 1, kElem);
  const int s1Step = in.step(row, kElem);
  const int s2Step = in.step(row, kElem);
  const int mStep = in.step(rowBytesOf(roi.width, 1, 1), 1);
  // The destination is always 32f, so its step is built from 4-byte elements whatever T is.
  const int dStep = in.step(rowBytesOf(roi.width, 1, 4), 4);
  const float alpha = in.real(-2.0f, 2.0f);
  const bool product = op == kProduct;
  FuzzImage<T> src1(in, roi.width, roi.height, 1, s1Step);
  // The second source and the mask get zero width unless the op or the mask needs them.
  FuzzImage<T> src2(in, product ? roi.width : 0, roi.height, 1, s2Step);
  FuzzImage<Rux8u> mask(in, masked ? roi.width : 0, roi.height, 1, mStep);
  FuzzImage<Rux32f> dst(in, roi.width, roi.height, 1, dStep);
  const bool n1 = in.pick(24) == 0, n2 = product && in.pick(24) == 0;
  const bool nm = masked && in.pick(24) == 0, nd = in.pick(24) == 0;

  // Every step problem in this family is BadSize. The destination step must be a multiple of 4 for
  // all source types, and the sources only for 32f.
  bool badStep = shortStep(s1Step, roi.width, 1, kElem) ||
                 shortStep(dStep, roi.width, 1, 4) || dStep % 4 != 0 ||
                 (sizeof(T) == 4 && s1Step % 4 != 0);
  if (product) {
    badStep = badStep || shortStep(s2Step, roi.width, 1, kElem) ||
              (sizeof(T) == 4 && s2Step % 4 != 0);
  }
  if (masked) badStep = badStep || shortStep(mStep, roi.width, 1, 1);
  Expected e;
  e.when(n1 || n2 || nm || nd, ruxStatusNullPtr)
      .when(roi.width < 0 || roi.height < 0 || badStep, ruxStatusBadSize);

  // The expected values come from the destination's contents before the call, one per ROI pixel in
  // row-major order, matching index i below. They are computed only when the call is expected to
  // succeed.
  std::vector<float> want;
  if (e.status() == ruxStatusOk) {
    for (int y = 0; y < roi.height; ++y) {
      for (int x = 0; x < roi.width; ++x) {
        float d = dst.row(y)[x];
        const float a = toFloat(src1.row(y)[x]);
        if (!masked || mask.row(y)[x] != 0) {
          switch (op) {
            case kAdd: d = d + a; break;
            case kSquare: d = d + a * a; break;
            case kProduct: d = d + a * toFloat(src2.row(y)[x]); break;
            // This is the exact float expression the result is compared against bit for bit. For
            // example, d = 1, a = 3, alpha = 0.5 gives 1 + 2 * 0.5 = 2.
            case kWeighted: d = d + (a - d) * alpha; break;
          }
        }
        want.push_back(d);
      }
    }
  }
  // Snapshots come after the reference pass, which only reads these images.
  src1.snapshot();
  src2.snapshot();
  mask.snapshot();
  dst.snapshot();
  const RuxStatus got = accumulate(
      op, masked, n1 ? nullptr : src1.data(), s1Step, n2 ? nullptr : src2.data(), s2Step,
      masked ? (nm ? nullptr : mask.data()) : nullptr, mStep, nd ? nullptr : dst.data(),
      dStep, roi, alpha);
  expectStatus("accumulator", got, e.status());
  src1.checkUnchanged("accumulator source");
  src2.checkUnchanged("accumulator second source");
  mask.checkUnchanged("accumulator mask");
  if (got != ruxStatusOk) {
    dst.checkUnchanged("failed accumulator");
    return;
  }
  dst.checkOutside("accumulator");
  size_t i = 0;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x, ++i) {
      float v;
      std::memcpy(&v, dst.row(y) + x, sizeof v);
      // An unselected pixel keeps its bits, NaN payloads included.
      if (masked && mask.row(y)[x] == 0) {
        if (std::memcmp(&v, &want[i], sizeof v) != 0) fail("masked-out pixel", x, y);
      } else if (!sameFloat(v, want[i])) {
        fail("accumulator value", x, y);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // kind 3 runs the accumulators and kinds 0..2 the statistics. type selects 8u, 8s or 32f in both
  // cases.
  const int kind = in.pick(4);
  const int type = in.pick(3);
  if (kind == 3) {
    if (type == 0) runAccumulate<Rux8u>(in);
    if (type == 1) runAccumulate<Rux8s>(in);
    if (type == 2) runAccumulate<Rux32f>(in);
    return 0;
  }
  if (type == 0) runStatistic<Rux8u>(in, kind);
  if (type == 1) runStatistic<Rux8s>(in, kind);
  if (type == 2) runStatistic<Rux32f>(in, kind);
  return 0;
}
