// SPDX-License-Identifier: BSD-3-Clause
// Template matching, every measure and type, with work buffers of exactly
// the size the queries report. Statuses are checked against the queries'
// and the matches' check orders; on success sources are unchanged, nothing
// around the result ROI is written, and the 8-bit SqDiff and Corr results,
// which are exact sums, equal a direct computation.
#include <vector>

#include "harness.h"

using namespace derivi6_fuzz;

namespace {

using Query = RuxStatus (*)(RuxiSize, RuxiSize, int, int*);
// Arguments in order: source, source step, source size, template, template step, template size,
// 32f result, result step, and the work buffer.
template <typename T>
using MatchFn = RuxStatus (*)(const T*, int, RuxiSize, const T*, int, RuxiSize, Rux32f*, int,
                              Rux8u*);

// Measure indices. Each of the four tables below must list its functions in this same order.
enum { kSqDiff, kSqDiffNormed, kCorr, kCorrNormed, kCoeff, kCoeffNormed };

const Query kQueries[6] = {
    ruxiMatchTemplateGetBufSize_SqDiff, ruxiMatchTemplateGetBufSize_SqDiffNormed,
    ruxiMatchTemplateGetBufSize_Corr,   ruxiMatchTemplateGetBufSize_CorrNormed,
    ruxiMatchTemplateGetBufSize_Coeff,  ruxiMatchTemplateGetBufSize_CoeffNormed};
const MatchFn<Rux8u> kMatch8u[6] = {
    ruxiMatchTemplate_SqDiff_8u32f_C1R, ruxiMatchTemplate_SqDiffNormed_8u32f_C1R,
    ruxiMatchTemplate_Corr_8u32f_C1R,   ruxiMatchTemplate_CorrNormed_8u32f_C1R,
    ruxiMatchTemplate_Coeff_8u32f_C1R,  ruxiMatchTemplate_CoeffNormed_8u32f_C1R};
const MatchFn<Rux8s> kMatch8s[6] = {
    ruxiMatchTemplate_SqDiff_8s32f_C1R, ruxiMatchTemplate_SqDiffNormed_8s32f_C1R,
    ruxiMatchTemplate_Corr_8s32f_C1R,   ruxiMatchTemplate_CorrNormed_8s32f_C1R,
    ruxiMatchTemplate_Coeff_8s32f_C1R,  ruxiMatchTemplate_CoeffNormed_8s32f_C1R};
const MatchFn<Rux32f> kMatch32f[6] = {
    ruxiMatchTemplate_SqDiff_32f_C1R, ruxiMatchTemplate_SqDiffNormed_32f_C1R,
    ruxiMatchTemplate_Corr_32f_C1R,   ruxiMatchTemplate_CorrNormed_32f_C1R,
    ruxiMatchTemplate_Coeff_32f_C1R,  ruxiMatchTemplate_CoeffNormed_32f_C1R};

// The pointer argument only selects the overload for a pixel type; its value is never read. The
// caller passes a null pointer of type T*.
MatchFn<Rux8u> match(Rux8u*, int m) { return kMatch8u[m]; }
MatchFn<Rux8s> match(Rux8s*, int m) { return kMatch8s[m]; }
MatchFn<Rux32f> match(Rux32f*, int m) { return kMatch32f[m]; }

template <typename T>
int typeCode() {
  // A 4-byte T is taken as 32f. Among the 1-byte types, signedness separates 8s from 8u.
  return sizeof(T) == 4 ? ruxType32f : std::is_signed<T>::value ? ruxType8s : ruxType8u;
}

bool templateFits(RuxiSize src, RuxiSize tpl) {
  // The template must be non-empty and no larger than the source in either dimension. A 1×1
  // template in a 1×1 source still fits.
  return tpl.width >= 1 && tpl.height >= 1 && src.width >= tpl.width &&
         src.height >= tpl.height;
}

void runQuery(Input& in) {
  const int m = in.pick(6);
  // One query in four takes raw 32-bit sizes, cast to int. These can be negative or large enough
  // to overflow a buffer size computed from them.
  const bool big = in.pick(4) == 0;
  const RuxiSize src{big ? static_cast<int>(in.u32()) : in.dimension(40),
                     big ? static_cast<int>(in.u32()) : in.dimension(40)};
  const RuxiSize tpl{big ? static_cast<int>(in.u32()) : in.dimension(12),
                     big ? static_cast<int>(in.u32()) : in.dimension(12)};
  // Any entry other than the three accepted type codes falls under the Unsupported rule.
  static const int kTypes[] = {ruxType8u, ruxType8s, ruxType32f, 0, 3};
  const int type = kTypes[in.pick(5)];
  const bool null = in.pick(16) == 0;
  // The size starts as a nonzero junk value, so a failed query that does not write it is caught:
  // every failure must report 0.
  int size = -7;
  const RuxStatus got = kQueries[m](src, tpl, type, null ? nullptr : &size);
  Expected e;
  // The rules are listed in the library's check order, so the expected status is the earliest one
  // that applies.
  e.when(null, ruxStatusNullPtr)
      .when(!templateFits(src, tpl), ruxStatusBadSize)
      .when(type != ruxType8u && type != ruxType8s && type != ruxType32f, ruxStatusUnsupported);
  if (e.status() != ruxStatusOk) {
    expectStatus("matching buffer query", got, e.status());
    if (!null && size != 0) fail("failed query left a size", size);
    return;
  }
  // With valid arguments, success must report at least one byte. The only failure allowed is
  // BadSize with size 0, for example when huge sizes overflow the computation.
  if (got == ruxStatusOk ? size < 1 : (got != ruxStatusBadSize || size != 0)) {
    fail("matching buffer query", got, size);
  }
}

template <typename T>
void runMatch(Input& in) {
  constexpr bool k32f = sizeof(T) == 4;
  constexpr int kElem = sizeof(T);
  const int m = in.pick(6);
  const RuxiSize src{in.dimension(30), in.dimension(16)};
  // In each dimension, one time in eight the template comes from dimension(8), so it may be empty
  // or wider or taller than the source.
  const RuxiSize tpl{in.pick(8) == 0 ? in.dimension(8) : in.range(1, src.width),
                     in.pick(8) == 0 ? in.dimension(8) : in.range(1, src.height)};
  const bool fits = templateFits(src, tpl);
  // Each result dimension is the source minus the template plus one. For example, a 30×16 source
  // and a 5×4 template give 26×13. The result is empty when the template does not fit.
  const RuxiSize res{fits ? src.width - tpl.width + 1 : 0, fits ? src.height - tpl.height + 1 : 0};
  const int srcStep = in.step(rowBytesOf(src.width, 1, kElem), kElem);
  const int tplStep = in.step(rowBytesOf(tpl.width, 1, kElem), kElem);
  const int dstStep = in.step(rowBytesOf(res.width, 1, 4), 4);
  int bufferSize = 0;
  // The buffer gets exactly the reported size, or zero bytes when the query fails.
  if (kQueries[m](src, tpl, typeCode<T>(), &bufferSize) != ruxStatusOk) bufferSize = 0;
  FuzzImage<T> srcImage(in, src.width, src.height, 1, srcStep);
  FuzzImage<T> tplImage(in, tpl.width, tpl.height, 1, tplStep);
  FuzzImage<Rux32f> dst(in, res.width, res.height, 1, dstStep);
  // The guard sits flush against the start or the end, so an access just before or just past the
  // reported size lands on it.
  GuardedBytes buffer(static_cast<size_t>(bufferSize), in.flag() ? Flush::kStart : Flush::kEnd);
  const bool nullSrc = in.pick(32) == 0, nullTpl = in.pick(32) == 0,
             nullDst = in.pick(32) == 0, nullBuffer = in.pick(32) == 0;
  Expected e;
  e.when(nullSrc || nullTpl || nullDst || nullBuffer, ruxStatusNullPtr)
      .when(!fits, ruxStatusBadSize)
      .when(shortStep(tplStep, tpl.width, 1, kElem), ruxStatusBadStep)
      .when(shortStep(srcStep, src.width, 1, kElem), ruxStatusBadStep)
      .when(shortStep(dstStep, res.width, 1, 4), ruxStatusBadStep)
      .when((k32f && (srcStep % 4 != 0 || tplStep % 4 != 0)) || dstStep % 4 != 0,
            ruxStatusBadStep);
  srcImage.snapshot();
  tplImage.snapshot();
  dst.snapshot();
  const RuxStatus got = match(static_cast<T*>(nullptr), m)(
      nullSrc ? nullptr : srcImage.data(), srcStep, src, nullTpl ? nullptr : tplImage.data(),
      tplStep, tpl, nullDst ? nullptr : dst.data(), dstStep,
      nullBuffer ? nullptr : buffer.data());
  expectStatus("template match", got, e.status());
  srcImage.checkUnchanged("template match source");
  tplImage.checkUnchanged("template match template");
  if (got != ruxStatusOk) {
    dst.checkUnchanged("failed template match");
    return;
  }
  dst.checkOutside("template match");
  // Only the 8-bit SqDiff and Corr results are recomputed. The normalised and Coeff measures, and
  // all 32f input, are checked only for status and untouched memory.
  if (k32f || (m != kSqDiff && m != kCorr)) return;
  for (int y = 0; y < res.height; ++y) {
    for (int x = 0; x < res.width; ++x) {
      int64_t k = 0;
      for (int v = 0; v < tpl.height; ++v) {
        for (int u = 0; u < tpl.width; ++u) {
          const int64_t a = srcImage.row(y + v)[x + u], b = tplImage.row(v)[u];
          // For example, a source value of 10 against a template value of 7 adds 9 for SqDiff and
          // 70 for Corr.
          k += m == kSqDiff ? (a - b) * (a - b) : a * b;
        }
      }
      // The exact 64-bit integer sum is rounded to float once and compared for equality.
      if (dst.row(y)[x] != static_cast<float>(k)) fail("template match value", x, y);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // One input in four tests the buffer query. The rest run one match each, and 32f takes the
  // default case.
  switch (in.pick(4)) {
    case 0: runQuery(in); break;
    case 1: runMatch<Rux8u>(in); break;
    case 2: runMatch<Rux8s>(in); break;
    default: runMatch<Rux32f>(in); break;
  }
  return 0;
}
