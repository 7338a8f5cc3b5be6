// SPDX-License-Identifier: BSD-3-Clause
// Template matching: slides a w x h template over a W x H source and writes,
// for every placement, one of six measures into a (W - w + 1) x (H - h + 1)
// 32f result image. Result (x, y) belongs to the placement whose top-left
// template pixel lies on source pixel (x, y).
//
// The caller supplies a work buffer of the size the matching GetBufSize query
// reports. A band of w source columns is packed into it ("the strip"), so the
// window of every placement in one result column is a run of N = w x h
// consecutive elements and each K is one block-kernel call. Moving to the
// next column slides the strip by one element: per source row one value
// enters and one leaves. Row sums and window sums are updated incrementally;
// for 8-bit data they are exact 64-bit integers and never drift, for 32f
// data they are doubles. 8-bit results are formed in bands of result rows,
// each with its own strip, so that a column's rows stay in cache.
//
// Checks, in order: null pointer -8; template smaller than 1 x 1 or larger
// than the source -6; template, source, result step shorter than a row -14;
// 32f source or template step, or any result step, not a multiple of 4 -14;
// sizes whose work buffer would not fit a 32-bit byte count -6.
#include "matching/match_template.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/check.h"
#include "core/image.h"
#include "matching/matching_kernels.h"

namespace derivi6 {
namespace matching {
namespace {

constexpr uint64_t kMaxBufferBytes = std::numeric_limits<int32_t>::max();

// (n + 47) rounded down to a multiple of 32: n bytes plus at least 16 spare.
constexpr uint64_t area32(uint64_t n) { return (n + 47) & ~uint64_t{31}; }

}  // namespace

bool planBuffer(RuxiSize src, RuxiSize tpl, size_t elemSize, Measure m,
                BufferPlan* plan) {
  // Each count below is at most about 2^62 and is bounded by the 32-bit limit
  // before it is multiplied again, so none of this arithmetic overflows.
  const uint64_t e = elemSize;
  const uint64_t n = uint64_t(tpl.width) * uint64_t(tpl.height);
  const uint64_t stripElems =
      uint64_t(src.height) * uint64_t(tpl.width) + uint64_t(src.width);
  if (n > kMaxBufferBytes || stripElems > kMaxBufferBytes) return false;
  const uint64_t placements = uint64_t(src.height) - uint64_t(tpl.height) + 1;
  const MeasureTerms terms = termsOf(m);
  const uint64_t blocks = uint64_t{terms.sums} + uint64_t{terms.squares};
  const bool rowTerms = blocks > 0;

  const uint64_t templateCopy = area32(n * e);
  const uint64_t strip = area32(stripElems * e);
  const uint64_t columnK = area32(placements * 8);
  const uint64_t rowSums = rowTerms ? area32(uint64_t(src.height) * 8) : 0;
  const uint64_t windowSums = rowTerms ? area32(blocks * placements * 8) : 0;
  const uint64_t total =
      templateCopy + strip + columnK + 2 * rowSums + windowSums + 32;
  if (total > kMaxBufferBytes) return false;
  *plan = {size_t(templateCopy), size_t(strip),   size_t(columnK),
           size_t(rowSums),      size_t(rowSums), size_t(windowSums),
           size_t(total)};
  return true;
}

namespace {

// 8-bit sums are exact in 64-bit integers; 32f sums are doubles.
template <typename T>
using Sum = typename std::conditional<std::is_same<T, float>::value, double,
                                      int64_t>::type;

// The template must be at least 1 x 1 and fit inside the source.
RuxStatus checkTemplateFits(RuxiSize src, RuxiSize tpl) {
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(tpl));
  if (src.width < tpl.width || src.height < tpl.height) return ruxStatusBadSize;
  return ruxStatusOk;
}

RuxiSize resultSize(RuxiSize src, RuxiSize tpl) {
  return {src.width - tpl.width + 1, src.height - tpl.height + 1};
}

// The areas of a planned buffer, starting at the first 32-byte aligned
// address at or after the buffer's start.
template <typename T>
struct Areas {
  T* templateCopy;
  T* strip;
  Sum<T>* columnK;
  Sum<T>* rowSums;
  Sum<T>* rowSquares;
  Sum<T>* windowS1;
  Sum<T>* windowS2;
};

template <typename T>
Areas<T> carve(uint8_t* buffer, const BufferPlan& plan, MeasureTerms terms,
               size_t placements) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
  uint8_t* at = buffer + ((32 - address % 32) % 32);
  auto take = [&](size_t bytes) {
    uint8_t* area = at;
    at += bytes;
    return area;
  };
  Areas<T> areas;
  areas.templateCopy = reinterpret_cast<T*>(take(plan.templateCopy));
  areas.strip = reinterpret_cast<T*>(take(plan.strip));
  areas.columnK = reinterpret_cast<Sum<T>*>(take(plan.columnK));
  areas.rowSums = reinterpret_cast<Sum<T>*>(take(plan.rowSums));
  areas.rowSquares = reinterpret_cast<Sum<T>*>(take(plan.rowSquares));
  Sum<T>* window = reinterpret_cast<Sum<T>*>(take(plan.windowSums));
  areas.windowS1 = terms.sums ? window : nullptr;
  areas.windowS2 =
      terms.squares ? window + (terms.sums ? placements : 0) : nullptr;
  return areas;
}

// Result rows are matched in bands of at most this many rows for 8-bit data:
// the source rows, strip and result rows a column touches then stay in the
// first-level cache while the band's columns slide over them. 8-bit sums are
// exact, so the bands change no result; 32f data is matched in one band,
// as its row sums are updated incrementally along the whole column.
constexpr ptrdiff_t kBandRows = 256;

// The result rows [y0, y0 + placements) of every column: the strip of
// placements + h - 1 source rows from y0 is packed, its row terms formed,
// and each column's K, window sums and measures computed in turn.
// kPacked (CoeffNormed on 8-bit data with N <= kMaxPackedElements): each
// row's and window's sum and sum of squares are one packed integer kept in
// the row-sum and window-sum areas, which halves the stores of the slide.
template <typename T, Measure M, bool kPacked>
void matchBand(const T* src, ptrdiff_t srcStep, ptrdiff_t srcW, ptrdiff_t y0,
               ptrdiff_t placements, ptrdiff_t w, ptrdiff_t h,
               const Areas<T>& area, const TemplateTerms& terms, float* dst,
               ptrdiff_t dstStep) {
  static_assert(!kPacked || (M == Measure::CoeffNormed && sizeof(T) == 1),
                "only the 8-bit sums of CoeffNormed are packed");
  // With kPacked, the packed terms take the place of the sums alone.
  constexpr bool kSums = termsOf(M).sums;
  constexpr bool kSquares = termsOf(M).squares && !kPacked;
  constexpr bool kRowTerms = kSums || kSquares;
  const ptrdiff_t n = w * h;
  const ptrdiff_t srcH = placements + h - 1;
  src = row(src, srcStep, y0);
  dst = row(dst, dstStep, y0);
  for (ptrdiff_t r = 0; r < srcH; ++r) {
    std::memcpy(area.strip + r * w, row(src, srcStep, r),
                size_t(w) * sizeof(T));
  }

  // Only the row terms the measure uses are computed and slid; the plan
  // reserves both areas whenever either is needed.
  for (ptrdiff_t r = 0; r < srcH && kRowTerms; ++r) {
    const T* stripRow = area.strip + r * w;
    if (kPacked) {
      area.rowSums[r] = packSums(kernels::sumPixels(stripRow, w),
                                 kernels::crossCorr(stripRow, stripRow, w));
    } else {
      if (kSums) area.rowSums[r] = kernels::sumPixels(stripRow, w);
      if (kSquares)
        area.rowSquares[r] = kernels::crossCorr(stripRow, stripRow, w);
    }
  }

  for (ptrdiff_t x = 0; x + w <= srcW; ++x) {
    // Strip row r of column x starts at base + r * w.
    T* const base = area.strip + x;
    // Window y ends on row y + h - 1: once that row's terms are final, the
    // window's sums are the last window's plus that row minus the row that
    // left, the same additions in the same order in every column.
    Sum<T> s1 = 0, s2 = 0;
    const auto windowsThrough = [&](ptrdiff_t r) {
      if (r < h) {
        if (kSums) s1 += area.rowSums[r];
        if (kSquares) s2 += area.rowSquares[r];
      } else {
        if (kSums) s1 += area.rowSums[r] - area.rowSums[r - h];
        if (kSquares) s2 += area.rowSquares[r] - area.rowSquares[r - h];
      }
      if (r + 1 >= h) {
        if (kSums) area.windowS1[r + 1 - h] = s1;
        if (kSquares) area.windowS2[r + 1 - h] = s2;
      }
    };
    if (x == 0) {
      for (ptrdiff_t r = 0; r < srcH && kRowTerms; ++r) windowsThrough(r);
    } else {
      // The last element of new row r is the first element of old row r + 1,
      // so that leaving value is read before the entering one overwrites it.
      // The window sums follow the slide, row by row.
      T leaving = base[-1];
      for (ptrdiff_t r = 0; r < srcH; ++r) {
        T* const last = base + r * w + w - 1;
        const T nextLeaving = r + 1 < srcH ? *last : T{};
        const T entering = row(src, srcStep, r)[x + w - 1];
        *last = entering;
        const Sum<T> a = entering, b = leaving;
        leaving = nextLeaving;
        if (!kRowTerms) continue;
        if (kPacked) {
          area.rowSums[r] += packSums(a - b, (a + b) * (a - b));
        } else {
          if (kSums) area.rowSums[r] += a - b;
          if (kSquares) area.rowSquares[r] += (a + b) * (a - b);
        }
        windowsThrough(r);
      }
    }

    // The window of placement y starts w elements after that of y - 1, so
    // the kernel runs over all of them with stride w.
    if (usesSquaredDifference(M)) {
      kernels::cmpBlocksL2Many(base, w, area.templateCopy, n, placements,
                               area.columnK);
    } else {
      kernels::crossCorrMany(base, w, area.templateCopy, n, placements,
                             area.columnK);
    }
    const ptrdiff_t dstStride = dstStep / ptrdiff_t{sizeof(float)};
    if constexpr (kPacked) {
      kernels::scoreCoeffNormedPacked(area.columnK, area.windowS1, placements,
                                      terms, dst + x, dstStride);
    } else {
      kernels::scoreColumn(M, area.columnK, area.windowS1, area.windowS2,
                           placements, terms, dst + x, dstStride);
    }
  }
}

template <typename T, Measure M>
void matchColumns(const T* src, ptrdiff_t srcStep, RuxiSize srcRoi,
                  const T* tpl, ptrdiff_t tplStep, RuxiSize tplRoi, float* dst,
                  ptrdiff_t dstStep, uint8_t* buffer, const BufferPlan& plan) {
  constexpr MeasureTerms kTerms = termsOf(M);
  const ptrdiff_t w = tplRoi.width, h = tplRoi.height;
  const ptrdiff_t n = w * h;  // at most 2^31 - 1, see planBuffer
  const ptrdiff_t placements = srcRoi.height - h + 1;
  const Areas<T> area = carve<T>(buffer, plan, kTerms, size_t(placements));

  for (ptrdiff_t r = 0; r < h; ++r) {
    std::memcpy(area.templateCopy + r * w, row(tpl, tplStep, r),
                size_t(w) * sizeof(T));
  }
  const double t1 =
      kTerms.sums ? double(kernels::sumPixels(area.templateCopy, n)) : 0.0;
  const double t2 =
      kTerms.squares
          ? double(kernels::crossCorr(area.templateCopy, area.templateCopy, n))
          : 0.0;
  const TemplateTerms terms = templateTerms(M, double(n), t1, t2);

  const ptrdiff_t band =
      std::is_same<T, float>::value ? placements : kBandRows;
  constexpr bool kPackable = M == Measure::CoeffNormed && sizeof(T) == 1;
  const bool packed = kPackable && n <= kMaxPackedElements;
  for (ptrdiff_t y0 = 0; y0 < placements; y0 += band) {
    const ptrdiff_t rows = placements - y0 < band ? placements - y0 : band;
    if (packed) {
      matchBand<T, M, kPackable>(src, srcStep, srcRoi.width, y0, rows, w, h,
                                 area, terms, dst, dstStep);
    } else {
      matchBand<T, M, false>(src, srcStep, srcRoi.width, y0, rows, w, h, area,
                             terms, dst, dstStep);
    }
  }
}

template <Measure M, typename T>
RuxStatus matchTemplate(const T* pSrc, int srcStep, RuxiSize srcRoiSize,
                        const T* pTpl, int tplStep, RuxiSize tplRoiSize,
                        Rux32f* pDst, int dstStep, Rux8u* pBuffer) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({pSrc, pTpl, pDst, pBuffer}));
  DERIVI6_RETURN_IF_FAILED(checkTemplateFits(srcRoiSize, tplRoiSize));
  const ImageStep tpl = stepOf<T>(tplStep);
  const ImageStep src = stepOf<T>(srcStep);
  const ImageStep dst = step32f(dstStep);
  DERIVI6_RETURN_IF_FAILED(checkStepsFitRow({tpl}, tplRoiSize));
  DERIVI6_RETURN_IF_FAILED(checkStepsFitRow({src}, srcRoiSize));
  DERIVI6_RETURN_IF_FAILED(
      checkStepsFitRow({dst}, resultSize(srcRoiSize, tplRoiSize)));
  // Misaligned steps are reported as bad steps by this family.
  if (checkStepsAligned({tpl, src, dst}) != ruxStatusOk)
    return ruxStatusBadStep;
  BufferPlan plan;
  if (!planBuffer(srcRoiSize, tplRoiSize, sizeof(T), M, &plan)) {
    return ruxStatusBadSize;
  }
  matchColumns<T, M>(pSrc, srcStep, srcRoiSize, pTpl, tplStep, tplRoiSize, pDst,
                     dstStep, pBuffer, plan);
  return ruxStatusOk;
}

// Writes 0 as soon as the result pointer is known, then checks the sizes and
// the type code.
RuxStatus getBufSize(Measure m, RuxiSize srcRoiSize, RuxiSize tplRoiSize,
                     int dataType, int* pBufferSize) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({pBufferSize}));
  *pBufferSize = 0;
  DERIVI6_RETURN_IF_FAILED(checkTemplateFits(srcRoiSize, tplRoiSize));
  size_t elemSize;
  switch (dataType) {
    case ruxType8u:
    case ruxType8s:
      elemSize = 1;
      break;
    case ruxType32f:
      elemSize = 4;
      break;
    default:
      return ruxStatusUnsupported;
  }
  BufferPlan plan;
  if (!planBuffer(srcRoiSize, tplRoiSize, elemSize, m, &plan)) {
    return ruxStatusBadSize;
  }
  *pBufferSize = static_cast<int>(plan.total);
  return ruxStatusOk;
}

}  // namespace
}  // namespace matching
}  // namespace derivi6

using derivi6::matching::getBufSize;
using derivi6::matching::matchTemplate;
using derivi6::matching::Measure;

extern "C" {

RuxStatus ruxiMatchTemplateGetBufSize_SqDiff(RuxiSize srcRoiSize,
                                             RuxiSize tplRoiSize, int dataType,
                                             int* pBufferSize) {
  return getBufSize(Measure::SqDiff, srcRoiSize, tplRoiSize, dataType,
                    pBufferSize);
}
RuxStatus ruxiMatchTemplateGetBufSize_SqDiffNormed(RuxiSize srcRoiSize,
                                                   RuxiSize tplRoiSize,
                                                   int dataType,
                                                   int* pBufferSize) {
  return getBufSize(Measure::SqDiffNormed, srcRoiSize, tplRoiSize, dataType,
                    pBufferSize);
}
RuxStatus ruxiMatchTemplateGetBufSize_Corr(RuxiSize srcRoiSize,
                                           RuxiSize tplRoiSize, int dataType,
                                           int* pBufferSize) {
  return getBufSize(Measure::Corr, srcRoiSize, tplRoiSize, dataType,
                    pBufferSize);
}
RuxStatus ruxiMatchTemplateGetBufSize_CorrNormed(RuxiSize srcRoiSize,
                                                 RuxiSize tplRoiSize,
                                                 int dataType,
                                                 int* pBufferSize) {
  return getBufSize(Measure::CorrNormed, srcRoiSize, tplRoiSize, dataType,
                    pBufferSize);
}
RuxStatus ruxiMatchTemplateGetBufSize_Coeff(RuxiSize srcRoiSize,
                                            RuxiSize tplRoiSize, int dataType,
                                            int* pBufferSize) {
  return getBufSize(Measure::Coeff, srcRoiSize, tplRoiSize, dataType,
                    pBufferSize);
}
RuxStatus ruxiMatchTemplateGetBufSize_CoeffNormed(RuxiSize srcRoiSize,
                                                  RuxiSize tplRoiSize,
                                                  int dataType,
                                                  int* pBufferSize) {
  return getBufSize(Measure::CoeffNormed, srcRoiSize, tplRoiSize, dataType,
                    pBufferSize);
}

RuxStatus ruxiMatchTemplate_SqDiff_8u32f_C1R(const Rux8u* pSrc, int srcStep,
                                             RuxiSize srcRoiSize,
                                             const Rux8u* pTpl, int tplStep,
                                             RuxiSize tplRoiSize, Rux32f* pDst,
                                             int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::SqDiff>(pSrc, srcStep, srcRoiSize, pTpl,
                                        tplStep, tplRoiSize, pDst, dstStep,
                                        pBuffer);
}
RuxStatus ruxiMatchTemplate_SqDiff_8s32f_C1R(const Rux8s* pSrc, int srcStep,
                                             RuxiSize srcRoiSize,
                                             const Rux8s* pTpl, int tplStep,
                                             RuxiSize tplRoiSize, Rux32f* pDst,
                                             int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::SqDiff>(pSrc, srcStep, srcRoiSize, pTpl,
                                        tplStep, tplRoiSize, pDst, dstStep,
                                        pBuffer);
}
RuxStatus ruxiMatchTemplate_SqDiff_32f_C1R(const Rux32f* pSrc, int srcStep,
                                           RuxiSize srcRoiSize,
                                           const Rux32f* pTpl, int tplStep,
                                           RuxiSize tplRoiSize, Rux32f* pDst,
                                           int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::SqDiff>(pSrc, srcStep, srcRoiSize, pTpl,
                                        tplStep, tplRoiSize, pDst, dstStep,
                                        pBuffer);
}
RuxStatus ruxiMatchTemplate_SqDiffNormed_8u32f_C1R(
    const Rux8u* pSrc, int srcStep, RuxiSize srcRoiSize, const Rux8u* pTpl,
    int tplStep, RuxiSize tplRoiSize, Rux32f* pDst, int dstStep,
    Rux8u* pBuffer) {
  return matchTemplate<Measure::SqDiffNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                              tplStep, tplRoiSize, pDst,
                                              dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_SqDiffNormed_8s32f_C1R(
    const Rux8s* pSrc, int srcStep, RuxiSize srcRoiSize, const Rux8s* pTpl,
    int tplStep, RuxiSize tplRoiSize, Rux32f* pDst, int dstStep,
    Rux8u* pBuffer) {
  return matchTemplate<Measure::SqDiffNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                              tplStep, tplRoiSize, pDst,
                                              dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_SqDiffNormed_32f_C1R(
    const Rux32f* pSrc, int srcStep, RuxiSize srcRoiSize, const Rux32f* pTpl,
    int tplStep, RuxiSize tplRoiSize, Rux32f* pDst, int dstStep,
    Rux8u* pBuffer) {
  return matchTemplate<Measure::SqDiffNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                              tplStep, tplRoiSize, pDst,
                                              dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_Corr_8u32f_C1R(const Rux8u* pSrc, int srcStep,
                                           RuxiSize srcRoiSize,
                                           const Rux8u* pTpl, int tplStep,
                                           RuxiSize tplRoiSize, Rux32f* pDst,
                                           int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::Corr>(pSrc, srcStep, srcRoiSize, pTpl, tplStep,
                                      tplRoiSize, pDst, dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_Corr_8s32f_C1R(const Rux8s* pSrc, int srcStep,
                                           RuxiSize srcRoiSize,
                                           const Rux8s* pTpl, int tplStep,
                                           RuxiSize tplRoiSize, Rux32f* pDst,
                                           int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::Corr>(pSrc, srcStep, srcRoiSize, pTpl, tplStep,
                                      tplRoiSize, pDst, dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_Corr_32f_C1R(const Rux32f* pSrc, int srcStep,
                                         RuxiSize srcRoiSize,
                                         const Rux32f* pTpl, int tplStep,
                                         RuxiSize tplRoiSize, Rux32f* pDst,
                                         int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::Corr>(pSrc, srcStep, srcRoiSize, pTpl, tplStep,
                                      tplRoiSize, pDst, dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_CorrNormed_8u32f_C1R(const Rux8u* pSrc, int srcStep,
                                                 RuxiSize srcRoiSize,
                                                 const Rux8u* pTpl, int tplStep,
                                                 RuxiSize tplRoiSize,
                                                 Rux32f* pDst, int dstStep,
                                                 Rux8u* pBuffer) {
  return matchTemplate<Measure::CorrNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                            tplStep, tplRoiSize, pDst, dstStep,
                                            pBuffer);
}
RuxStatus ruxiMatchTemplate_CorrNormed_8s32f_C1R(const Rux8s* pSrc, int srcStep,
                                                 RuxiSize srcRoiSize,
                                                 const Rux8s* pTpl, int tplStep,
                                                 RuxiSize tplRoiSize,
                                                 Rux32f* pDst, int dstStep,
                                                 Rux8u* pBuffer) {
  return matchTemplate<Measure::CorrNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                            tplStep, tplRoiSize, pDst, dstStep,
                                            pBuffer);
}
RuxStatus ruxiMatchTemplate_CorrNormed_32f_C1R(const Rux32f* pSrc, int srcStep,
                                               RuxiSize srcRoiSize,
                                               const Rux32f* pTpl, int tplStep,
                                               RuxiSize tplRoiSize,
                                               Rux32f* pDst, int dstStep,
                                               Rux8u* pBuffer) {
  return matchTemplate<Measure::CorrNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                            tplStep, tplRoiSize, pDst, dstStep,
                                            pBuffer);
}
RuxStatus ruxiMatchTemplate_Coeff_8u32f_C1R(const Rux8u* pSrc, int srcStep,
                                            RuxiSize srcRoiSize,
                                            const Rux8u* pTpl, int tplStep,
                                            RuxiSize tplRoiSize, Rux32f* pDst,
                                            int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::Coeff>(pSrc, srcStep, srcRoiSize, pTpl, tplStep,
                                       tplRoiSize, pDst, dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_Coeff_8s32f_C1R(const Rux8s* pSrc, int srcStep,
                                            RuxiSize srcRoiSize,
                                            const Rux8s* pTpl, int tplStep,
                                            RuxiSize tplRoiSize, Rux32f* pDst,
                                            int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::Coeff>(pSrc, srcStep, srcRoiSize, pTpl, tplStep,
                                       tplRoiSize, pDst, dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_Coeff_32f_C1R(const Rux32f* pSrc, int srcStep,
                                          RuxiSize srcRoiSize,
                                          const Rux32f* pTpl, int tplStep,
                                          RuxiSize tplRoiSize, Rux32f* pDst,
                                          int dstStep, Rux8u* pBuffer) {
  return matchTemplate<Measure::Coeff>(pSrc, srcStep, srcRoiSize, pTpl, tplStep,
                                       tplRoiSize, pDst, dstStep, pBuffer);
}
RuxStatus ruxiMatchTemplate_CoeffNormed_8u32f_C1R(
    const Rux8u* pSrc, int srcStep, RuxiSize srcRoiSize, const Rux8u* pTpl,
    int tplStep, RuxiSize tplRoiSize, Rux32f* pDst, int dstStep,
    Rux8u* pBuffer) {
  return matchTemplate<Measure::CoeffNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                             tplStep, tplRoiSize, pDst, dstStep,
                                             pBuffer);
}
RuxStatus ruxiMatchTemplate_CoeffNormed_8s32f_C1R(
    const Rux8s* pSrc, int srcStep, RuxiSize srcRoiSize, const Rux8s* pTpl,
    int tplStep, RuxiSize tplRoiSize, Rux32f* pDst, int dstStep,
    Rux8u* pBuffer) {
  return matchTemplate<Measure::CoeffNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                             tplStep, tplRoiSize, pDst, dstStep,
                                             pBuffer);
}
RuxStatus ruxiMatchTemplate_CoeffNormed_32f_C1R(const Rux32f* pSrc, int srcStep,
                                                RuxiSize srcRoiSize,
                                                const Rux32f* pTpl, int tplStep,
                                                RuxiSize tplRoiSize,
                                                Rux32f* pDst, int dstStep,
                                                Rux8u* pBuffer) {
  return matchTemplate<Measure::CoeffNormed>(pSrc, srcStep, srcRoiSize, pTpl,
                                             tplStep, tplRoiSize, pDst, dstStep,
                                             pBuffer);
}

}  // extern "C"
