// SPDX-License-Identifier: BSD-3-Clause
// Norms: Inf, L1 and L2 of one image, of a difference and relative, masked,
// one channel or the channel of interest of three, 8u, 8s and 32f. Checks
// the status against the standard profile and, on success, that nothing was
// written and the norm equals a plain per-pixel evaluation (exactly for
// 8-bit data, within summation rounding for 32f).
#include "harness.h"

using namespace derivi6_fuzz;

namespace {

enum Kind { kInf, kL1, kL2 };
// Together with Kind, this selects one of nine functions through the index of * 3 + kind. For
// example, a difference with L2 gives 5.
enum Of { kImage, kDiff, kRel };

// One signature for every norm function of a pixel type.
#define DERIVI6_NORM_FNS(T, S)                                                      \
  RuxStatus normCall(Of of, Kind kind, bool c3, const T* a, int aStep, const T* b, \
                     int bStep, const Rux8u* m, int mStep, RuxiSize r, int coi,    \
                     Rux64f* out) {                                                \
    switch (of * 3 + kind) {                                                       \
      case 0: return c3 ? ruxiNorm_Inf_##S##_C3CMR(a, aStep, m, mStep, r, coi, out) \
                        : ruxiNorm_Inf_##S##_C1MR(a, aStep, m, mStep, r, out);     \
      case 1: return c3 ? ruxiNorm_L1_##S##_C3CMR(a, aStep, m, mStep, r, coi, out)  \
                        : ruxiNorm_L1_##S##_C1MR(a, aStep, m, mStep, r, out);      \
      case 2: return c3 ? ruxiNorm_L2_##S##_C3CMR(a, aStep, m, mStep, r, coi, out)  \
                        : ruxiNorm_L2_##S##_C1MR(a, aStep, m, mStep, r, out);      \
      case 3: return c3 ? ruxiNormDiff_Inf_##S##_C3CMR(a, aStep, b, bStep, m, mStep, r, coi, out) \
                        : ruxiNormDiff_Inf_##S##_C1MR(a, aStep, b, bStep, m, mStep, r, out);      \
      case 4: return c3 ? ruxiNormDiff_L1_##S##_C3CMR(a, aStep, b, bStep, m, mStep, r, coi, out)  \
                        : ruxiNormDiff_L1_##S##_C1MR(a, aStep, b, bStep, m, mStep, r, out);       \
      case 5: return c3 ? ruxiNormDiff_L2_##S##_C3CMR(a, aStep, b, bStep, m, mStep, r, coi, out)  \
                        : ruxiNormDiff_L2_##S##_C1MR(a, aStep, b, bStep, m, mStep, r, out);       \
      case 6: return c3 ? ruxiNormRel_Inf_##S##_C3CMR(a, aStep, b, bStep, m, mStep, r, coi, out)  \
                        : ruxiNormRel_Inf_##S##_C1MR(a, aStep, b, bStep, m, mStep, r, out);       \
      case 7: return c3 ? ruxiNormRel_L1_##S##_C3CMR(a, aStep, b, bStep, m, mStep, r, coi, out)   \
                        : ruxiNormRel_L1_##S##_C1MR(a, aStep, b, bStep, m, mStep, r, out);        \
      default: return c3 ? ruxiNormRel_L2_##S##_C3CMR(a, aStep, b, bStep, m, mStep, r, coi, out)  \
                         : ruxiNormRel_L2_##S##_C1MR(a, aStep, b, bStep, m, mStep, r, out);       \
    }                                                                              \
  }

// Each expansion defines one normCall overload. It dispatches the nine index values to the
// one-channel or channel-of-interest form, giving 18 functions per pixel type.
DERIVI6_NORM_FNS(Rux8u, 8u)
DERIVI6_NORM_FNS(Rux8s, 8s)
DERIVI6_NORM_FNS(Rux32f, 32f)
#undef DERIVI6_NORM_FNS

struct Totals {
  // The running norm of the terms, and the same norm of the second image for the relative case.
  double value = 0, reference = 0;  // max |v|, sum |v| or sum v^2
  double magnitude = 0;             // sum of |terms|, for the tolerance
  bool finite = true;
};

// v is a minus b and ref is b. Inf keeps the larger absolute value, L1 adds it, and L2 adds its
// square. Any non-finite input marks the totals as unusable.
void add(Totals& t, Kind kind, double v, double ref) {
  if (!std::isfinite(v) || !std::isfinite(ref)) t.finite = false;
  v = std::fabs(v);
  ref = std::fabs(ref);
  switch (kind) {
    case kInf:
      t.value = std::max(t.value, v);
      t.reference = std::max(t.reference, ref);
      break;
    case kL1:
      t.value += v;
      t.reference += ref;
      break;
    case kL2:
      t.value += v * v;
      t.reference += ref * ref;
      break;
  }
  t.magnitude = std::max(t.magnitude, std::max(t.value, t.reference));
}

template <typename T>
void run(Input& in) {
  constexpr bool k32f = sizeof(T) == 4;
  constexpr int kElem = sizeof(T);
  const Of of = static_cast<Of>(in.pick(3));
  const Kind kind = static_cast<Kind>(in.pick(3));
  const bool c3 = in.flag();
  const int channels = c3 ? 3 : 1;
  // The channel of interest is usually 1 to 3. One time in three it comes from in.around(1, 3).
  const int coi = in.pick(3) == 0 ? in.around(1, 3) : in.range(1, 3);
  const RuxiSize roi{in.dimension(40), in.dimension(10)};
  const int row = rowBytesOf(roi.width, channels, kElem);
  const int aStep = in.step(row, kElem);
  // The single-image norms reuse the first step for the unused second image, so its step cannot
  // trigger a status of its own.
  const int bStep = of == kImage ? aStep : in.step(row, kElem);
  const int mStep = in.step(rowBytesOf(roi.width, 1, 1), 1);
  FuzzImage<T> a(in, roi.width, roi.height, channels, aStep);
  // The single-image norms get a zero-width second image, as it is never read.
  FuzzImage<T> b(in, of == kImage ? 0 : roi.width, roi.height, channels, bStep);
  // The copy runs only when both steps cover a full row, so each copy stays within its image.
  if (of != kImage && in.pick(4) == 0 && roi.width > 0 && roi.height > 0 &&
      aStep >= row && bStep >= row) {
    // Equal images: the relative norms' zero references.
    for (int y = 0; y < roi.height; ++y) {
      std::memcpy(b.row(y), a.row(y), a.rowBytes());
    }
  }
  FuzzImage<Rux8u> mask(in, roi.width, roi.height, 1, mStep);
  const bool na = in.pick(24) == 0, nb = of != kImage && in.pick(24) == 0;
  const bool nm = in.pick(24) == 0, nOut = in.pick(24) == 0;

  Expected e;
  e.when(na || nb || nm || nOut, ruxStatusNullPtr)
      .when(aStep < 1 || bStep < 1 || mStep < 1, ruxStatusBadStep)
      .when(roi.width < 1 || roi.height < 1, ruxStatusBadSize)
      .when(c3 && (coi < 1 || coi > 3), ruxStatusBadCoi)
      .when(k32f && (aStep % 4 != 0 || bStep % 4 != 0), ruxStatusStepNotAligned);
  // Steps are trusted to cover a row once there is a second row.
  if (e.status() == ruxStatusOk && roi.height > 1 &&
      (shortStep(aStep, roi.width, channels, kElem) ||
       shortStep(bStep, roi.width, channels, kElem) || shortStep(mStep, roi.width, 1, 1))) {
    // The call is skipped altogether, because a short step is not expected to produce a status.
    return;
  }
  a.snapshot();
  b.snapshot();
  mask.snapshot();
  Rux64f norm = -1;
  const RuxStatus got =
      normCall(of, kind, c3, na ? nullptr : a.data(), aStep, nb ? nullptr : b.data(), bStep,
               nm ? nullptr : mask.data(), mStep, roi, coi, nOut ? nullptr : &norm);
  expectStatus("norm", got, e.status());
  a.checkUnchanged("norm source");
  b.checkUnchanged("norm second source");
  mask.checkUnchanged("norm mask");
  if (got != ruxStatusOk) return;

  Totals t;
  // The channel of interest counts from 1, so element index coi - 1 is read from each pixel.
  const int element = c3 ? coi - 1 : 0;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x) {
      if (mask.row(y)[x] == 0) continue;
      const double va = static_cast<double>(a.row(y)[x * channels + element]);
      const double vb = of == kImage ? 0.0 : static_cast<double>(b.row(y)[x * channels + element]);
      // For a single image, b is 0, so the term is a itself and the reference stays 0.
      add(t, kind, va - vb, vb);
    }
  }
  // Inputs with Inf or NaN are checked only for status and untouched memory.
  if (!t.finite) return;
  double want;
  if (of != kRel) {
    want = t.value;
  } else if (t.reference != 0) {
    // For example, a relative L1 with totals 6 and 3 expects 2.
    want = t.value / t.reference;
  } else {
    want = t.value * 4503599627370496.0;  // 2^52
  }
  // For L2, the square root comes after the division, so the relative L2 is the square root of the
  // sum of squared differences over the sum of squared references.
  if (kind == kL2) want = std::sqrt(want);
  // 8-bit totals are exact integers; 32f sums in another order may differ
  // in their last bits.
  double tolerance = 1e-12 * std::fabs(want);
  // Inf takes no sums, so only 32f L1 and L2 get the looser tolerance. The small absolute term
  // lets a zero result match.
  if (k32f && kind != kInf) tolerance = 1e-9 * std::fabs(want) + 1e-300;
  if (!std::isfinite(want)) return;
  // The negated test also fails when the returned norm is NaN.
  if (!(std::fabs(norm - want) <= tolerance)) fail("norm value", of * 3 + kind, c3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // Each input tests one pixel type: 8u, 8s, or 32f by default.
  switch (in.pick(3)) {
    case 0: run<Rux8u>(in); break;
    case 1: run<Rux8s>(in); break;
    default: run<Rux32f>(in); break;
  }
  return 0;
}
