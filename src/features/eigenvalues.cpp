// SPDX-License-Identifier: BSD-3-Clause
// Corner eigenvalues: per pixel, the covariance matrix of the Sobel
// gradient summed over a block,
//   M = [[A, B], [B, C]],  A = s sum dx^2,  B = s sum dx dy,  C = s sum dy^2,
// s = 1 / (255 (2^(aperture - 1) block)^2), reported as both eigenvalues
// with their unit eigenvectors, or as the smaller eigenvalue only.
//
// The image runs through two Sobel states (x and y derivative) and three
// box-sum states in horizontal strips of at most S = max(aperture, block, 7)
// rows, so the caller's buffer holds three regions of S + 1 rows of 4 W
// bytes whatever the height: derivatives land from a region's second row
// on, are turned into products in place, and their box sums are written from
// the region's first row on, trailing their input. Borders replicate the
// first and last rows and columns in both filters. 8-bit sources with
// aperture 7 are widened to float rows in the third region, since their
// derivatives do not fit 16 bits; the 8u, 8s and 32f functions then agree on
// equal pixel values for every aperture. 8-bit sources at aperture 3 and
// block 3, whose box sums are exact in single precision, skip the box-sum
// states: each output row is summed directly from the derivative rows
// around it (see cornerEigen3x3).
//
// Checks: null -8; one -6 for width or height < 1, a step shorter than its
// row, a 32f step not a multiple of 4, an aperture or block size other than
// 3, 5, 7 and a ROI width whose buffer size does not fit an int; -9 (or -6)
// when a filter state cannot be created. Size queries: -6, then null -8.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/check.h"
#include "core/image.h"
#include "features/features_kernels.h"

using namespace derivi6;

namespace {

bool validKernelSize(int size) { return size == 3 || size == 5 || size == 7; }

int stripHeight(int aperture, int block) {
  return std::max(std::max(aperture, block), 7);
}

// 12 W (S + 1) bytes, or -1 when that does not fit an int.
int64_t cornerBufferBytes(int width, int aperture, int block) {
  return bufferBytes({{12, width, stripHeight(aperture, block) + 1}});
}

RuxStatus cornerBufferSize(int roiWidth, int apertureSize, int blockSize,
                           int* pBufferSize) {
  if (roiWidth < 1 || !validKernelSize(apertureSize) ||
      !validKernelSize(blockSize)) {
    return ruxStatusBadSize;
  }
  const int64_t bytes = cornerBufferBytes(roiWidth, apertureSize, blockSize);
  if (bytes < 0) return ruxStatusBadSize;
  DERIVI6_RETURN_IF_FAILED(checkPointers({pBufferSize}));
  *pBufferSize = static_cast<int>(bytes);
  return ruxStatusOk;
}

// How each source type reaches its Sobel filter.
template <typename Src>
struct Source;
template <>
struct Source<Rux8u> {
  using Derivative = Rux16s;
  static constexpr int kDataType = ruxType8u;
  static RuxStatus sobel(const Rux8u* src, int srcStep, Rux16s* dst,
                         int dstStep, RuxiSize* size, RuxiConvState* state,
                         int mode) {
    return ruxiSobel_8u16s_C1R(src, srcStep, dst, dstStep, size, state, mode);
  }
};
template <>
struct Source<Rux8s> {
  using Derivative = Rux16s;
  static constexpr int kDataType = ruxType8s;
  static RuxStatus sobel(const Rux8s* src, int srcStep, Rux16s* dst,
                         int dstStep, RuxiSize* size, RuxiConvState* state,
                         int mode) {
    return ruxiSobel_8s16s_C1R(src, srcStep, dst, dstStep, size, state, mode);
  }
};
template <>
struct Source<Rux32f> {
  using Derivative = Rux32f;
  static constexpr int kDataType = ruxType32f;
  static RuxStatus sobel(const Rux32f* src, int srcStep, Rux32f* dst,
                         int dstStep, RuxiSize* size, RuxiConvState* state,
                         int mode) {
    return ruxiSobel_32f_C1R(src, srcStep, dst, dstStep, size, state, mode);
  }
};

// The five filter states of one call, released on every way out.
struct CornerStates {
  RuxiConvState* dx = nullptr;
  RuxiConvState* dy = nullptr;
  RuxiConvState* sums[3] = {nullptr, nullptr, nullptr};

  ~CornerStates() {
    ruxiConvolFree(&dx);
    ruxiConvolFree(&dy);
    for (RuxiConvState*& s : sums) ruxiConvolFree(&s);
  }

  // Without box-sum states when `withSums` is false.
  RuxStatus create(int width, int dataType, int aperture, int block,
                   bool withSums = true) {
    DERIVI6_RETURN_IF_FAILED(
        ruxiSobelInitAlloc(width, dataType, aperture, 0, 1, 0, &dx));
    DERIVI6_RETURN_IF_FAILED(
        ruxiSobelInitAlloc(width, dataType, aperture, 0, 0, 1, &dy));
    if (!withSums) return ruxStatusOk;
    for (RuxiConvState*& s : sums) {
      DERIVI6_RETURN_IF_FAILED(ruxiBlurInitAlloc(width, ruxType32f, block, &s));
    }
    return ruxStatusOk;
  }
};

// The next strip: its mode and the number of source rows it takes. Images
// too short for a first strip that leaves both filters primed (fewer than
// r_aperture + r_block + 1 rows) go through in one whole-image strip.
struct Strip {
  int mode;
  int rows;
};

Strip nextStrip(int height, int consumed, int ra, int rb, int stripRows) {
  if (height < ra + rb + 1) return {ruxStripWhole, height};
  if (consumed == 0) {
    return {ruxStripFirst,
            height > stripRows + ra ? stripRows + ra : height - 1};
  }
  const int remaining = height - consumed;
  if (remaining + ra + rb <= stripRows) return {ruxStripLast, remaining};
  return {ruxStripMiddle, remaining > stripRows ? stripRows : remaining - 1};
}

// The mode of one piece of a strip: only the strip's first piece may start
// the image and only its last piece may end it.
int pieceMode(int stripMode, bool firstPiece, bool lastPiece) {
  const bool starts = firstPiece && (stripMode == ruxStripWhole ||
                                     stripMode == ruxStripFirst);
  const bool ends = lastPiece && (stripMode == ruxStripWhole ||
                                  stripMode == ruxStripLast);
  if (starts) return ends ? ruxStripWhole : ruxStripFirst;
  return ends ? ruxStripLast : ruxStripMiddle;
}

template <typename Src>
void widenRow(const Src* src, float* dst, int width) {
  for (int x = 0; x < width; ++x) dst[x] = static_cast<float>(src[x]);
}

enum class Output { kEigenValsVecs, kMinEigenVal };

// 8-bit sources at aperture 3 and block 3: the derivatives are integers of
// at most 1020 in magnitude, so every product and every partial sum of the
// running box sums is an integer below 12 x 1020^2 < 2^24, which single
// precision holds exactly. The box sums then equal the plain 3 x 3 sums of
// the products, formed in any order, and each output row is computed from
// the three derivative rows around it while they are in cache, with no
// box-sum states. The buffer holds a band of derivative rows (dx and dy,
// 16 bits each) and three rows of column sums; each band keeps the last two
// rows of the one before, which the next output rows still need.
template <typename Src, Output kOutput>
void cornerEigen3x3(const Src* pSrc, int srcStep, Rux32f* pDst, int dstStep,
                    RuxiSize roi, Rux8u* pBuffer, int64_t bufferBytes,
                    CornerStates& states) {
  using Traits = Source<Src>;
  const int width = roi.width;
  const int height = roi.height;
  const ptrdiff_t derivativeBytes = 2 * static_cast<ptrdiff_t>(width);
  // Three rows of W + 2 column sums, 4-byte aligned, at the end.
  const ptrdiff_t columnBytes = 12 * (static_cast<ptrdiff_t>(width) + 2);
  uint8_t* end = pBuffer + bufferBytes;
  float* columns = reinterpret_cast<float*>(
      reinterpret_cast<uintptr_t>(end - columnBytes) & ~uintptr_t{3});
  // Slots of one dx row and one dy row each; at least 14 fit (12 W x 8 bytes
  // against 12 (W + 2) + 3 for the sums).
  const ptrdiff_t slots =
      (reinterpret_cast<uint8_t*>(columns) - pBuffer) / (2 * derivativeBytes);
  const int band = static_cast<int>(std::min<ptrdiff_t>(slots - 2, 64));
  const auto dxRow = [&](ptrdiff_t slot) {
    return reinterpret_cast<Rux16s*>(pBuffer + 2 * slot * derivativeBytes);
  };
  const auto dyRow = [&](ptrdiff_t slot) {
    return reinterpret_cast<Rux16s*>(pBuffer + (2 * slot + 1) * derivativeBytes);
  };
  const float scale = 1.0f / (255.0f * 12.0f * 12.0f);

  int consumed = 0;  // source rows given to the Sobel states
  int first = 0;     // derivative row in slot 0
  int held = 0;      // derivative rows in the slots
  int written = 0;   // output rows
  while (written < height) {
    if (consumed < height) {
      // The next band: at most `band` new derivative rows, which trail the
      // source rows by one.
      int mode, rows;
      const int remaining = height - consumed;
      if (consumed == 0) {
        // A first strip leaves at least one row for the last.
        mode = height <= band ? ruxStripWhole : ruxStripFirst;
        rows = height <= band ? height : std::min(band + 1, height - 1);
      } else if (remaining + 1 <= band) {
        mode = ruxStripLast;
        rows = remaining;
      } else {
        mode = ruxStripMiddle;
        rows = std::min(band, remaining - 1);
      }
      const Src* src = row(pSrc, ptrdiff_t{srcStep}, consumed);
      RuxiSize dxSize{width, rows};
      RuxiSize dySize{width, rows};
      Traits::sobel(src, srcStep, dxRow(held), 2 * static_cast<int>(derivativeBytes), &dxSize,
                    states.dx, mode);
      Traits::sobel(src, srcStep, dyRow(held), 2 * static_cast<int>(derivativeBytes), &dySize,
                    states.dy, mode);
      consumed += rows;
      held += dxSize.height;
    }
    // Every output row whose lower neighbour is in, the image's last row
    // repeating below it.
    const int available = first + held;
    for (; written < height && (written + 1 < available || available == height); ++written) {
      kernels::DerivativeRows3 around;
      for (int i = 0; i < 3; ++i) {
        const int y = std::min(std::max(written - 1 + i, 0), height - 1);
        around.dx[i] = dxRow(y - first);
        around.dy[i] = dyRow(y - first);
      }
      kernels::cornerRow3x3(around, scale, kOutput == Output::kEigenValsVecs, columns,
                            row(pDst, ptrdiff_t{dstStep}, written), width);
    }
    // Keep the rows from the one above the next output row on.
    const int keep = std::max(written - 1, 0);
    if (keep > first) {
      const int moved = first + held - keep;
      std::memmove(pBuffer, dxRow(keep - first), static_cast<size_t>(moved) * 2 * derivativeBytes);
      first = keep;
      held = moved;
    }
  }
}

template <typename Src, Output kOutput>
RuxStatus cornerEigen(const Src* pSrc, int srcStep, Rux32f* pDst, int dstStep,
                      RuxiSize roi, int apertureSize, int blockSize,
                      Rux8u* pBuffer) {
  using Traits = Source<Src>;
  using Derivative = typename Traits::Derivative;
  const int dstFloats = kOutput == Output::kEigenValsVecs ? 6 : 1;
  DERIVI6_RETURN_IF_FAILED(checkCombined(
      {pSrc, pDst, pBuffer}, {stepOf<Src>(srcStep), step32f(dstStep, dstFloats)},
      roi));
  if (roi.width < 1 || roi.height < 1 || !validKernelSize(apertureSize) ||
      !validKernelSize(blockSize) ||
      cornerBufferBytes(roi.width, apertureSize, blockSize) < 0) {
    return ruxStatusBadSize;
  }

  if constexpr (!std::is_same<Src, Rux32f>::value) {
    if (apertureSize == 3 && blockSize == 3) {
      CornerStates states;
      DERIVI6_RETURN_IF_FAILED(states.create(roi.width, Traits::kDataType, 3, 3, false));
      cornerEigen3x3<Src, kOutput>(pSrc, srcStep, pDst, dstStep, roi, pBuffer,
                                   cornerBufferBytes(roi.width, 3, 3), states);
      return ruxStatusOk;
    }
  }

  // With aperture 7 an 8-bit derivative reaches 255 x 640, past the 16-bit
  // Sobel output, so those sources take the 32f Sobel path on their own
  // values instead: every partial sum is an integer below 2^24, which float
  // holds exactly, and the results equal the 32f function's.
  const bool widened = !std::is_same<Src, Rux32f>::value && apertureSize == 7;
  CornerStates states;
  DERIVI6_RETURN_IF_FAILED(states.create(
      roi.width, widened ? int{ruxType32f} : Traits::kDataType, apertureSize,
      blockSize));

  const int width = roi.width;
  const int height = roi.height;
  const int ra = apertureSize / 2;
  const int rb = blockSize / 2;
  const int stripRows = stripHeight(apertureSize, blockSize);
  const int rowBytes = 4 * width;
  // Region k, row i: dx (k = 0), dy (k = 1) or dx dy (k = 2) products.
  const auto regionRow = [&](int k, int i) {
    return pBuffer +
           (static_cast<ptrdiff_t>(k) * (stripRows + 1) + i) * rowBytes;
  };
  const float scale = 1.0f / static_cast<float>(
      int64_t{255} * ((int64_t{1} << (apertureSize - 1)) * blockSize) *
      ((int64_t{1} << (apertureSize - 1)) * blockSize));

  int consumed = 0;
  int written = 0;
  while (consumed < height) {
    const Strip strip = nextStrip(height, consumed, ra, rb, stripRows);
    const Src* src = row(pSrc, ptrdiff_t{srcStep}, consumed);
    int derived = 0;
    if (widened) {
      // Region 2 is free until the products: the source rows go there as
      // floats, at most S + 1 rows at a time, each piece its own strip call.
      for (int done = 0; done < strip.rows;) {
        const int rows = std::min(strip.rows - done, stripRows + 1);
        const int mode =
            pieceMode(strip.mode, done == 0, done + rows == strip.rows);
        for (int i = 0; i < rows; ++i) {
          widenRow(row(src, ptrdiff_t{srcStep}, done + i),
                   reinterpret_cast<float*>(regionRow(2, i)), width);
        }
        const Rux32f* widenedRows = reinterpret_cast<const Rux32f*>(regionRow(2, 0));
        RuxiSize dxSize{width, rows};
        RuxiSize dySize{width, rows};
        ruxiSobel_32f_C1R(widenedRows, rowBytes,
                          reinterpret_cast<Rux32f*>(regionRow(0, 1 + derived)),
                          rowBytes, &dxSize, states.dx, mode);
        ruxiSobel_32f_C1R(widenedRows, rowBytes,
                          reinterpret_cast<Rux32f*>(regionRow(1, 1 + derived)),
                          rowBytes, &dySize, states.dy, mode);
        derived += dxSize.height;
        done += rows;
      }
    } else {
      RuxiSize dxSize{width, strip.rows};
      RuxiSize dySize{width, strip.rows};
      Traits::sobel(src, srcStep,
                    reinterpret_cast<Derivative*>(regionRow(0, 1)), rowBytes,
                    &dxSize, states.dx, strip.mode);
      Traits::sobel(src, srcStep,
                    reinterpret_cast<Derivative*>(regionRow(1, 1)), rowBytes,
                    &dySize, states.dy, strip.mode);
      derived = dxSize.height;
    }
    consumed += strip.rows;
    for (int i = 1; i <= derived; ++i) {
      float* xy = reinterpret_cast<float*>(regionRow(2, i));
      if (std::is_same<Derivative, Rux16s>::value && !widened) {
        kernels::derivativeProducts16(regionRow(0, i), regionRow(1, i), xy,
                                      width);
      } else {
        kernels::derivativeProducts32f(reinterpret_cast<float*>(regionRow(0, i)),
                                       reinterpret_cast<float*>(regionRow(1, i)),
                                       xy, width);
      }
    }
    if (derived < 1) continue;
    int summed = 0;
    for (int k = 0; k < 3; ++k) {
      RuxiSize size{width, derived};
      ruxiBlur_32f_C1R(reinterpret_cast<const Rux32f*>(regionRow(k, 1)),
                       rowBytes, reinterpret_cast<Rux32f*>(regionRow(k, 0)),
                       rowBytes, &size, states.sums[k], strip.mode);
      summed = size.height;
    }
    const kernels::CovarianceRows sums{
        reinterpret_cast<const float*>(regionRow(0, 0)),
        reinterpret_cast<const float*>(regionRow(2, 0)),
        reinterpret_cast<const float*>(regionRow(1, 0)), rowBytes};
    float* dst = row(pDst, ptrdiff_t{dstStep}, written);
    const Shape shape{width, summed};
    if (kOutput == Output::kEigenValsVecs) {
      kernels::eigenValsVecs(sums, scale, dst, dstStep, shape);
    } else {
      kernels::minEigenVal(sums, scale, dst, dstStep, shape);
    }
    written += summed;
  }
  return ruxStatusOk;
}

}  // namespace

extern "C" {

RuxStatus ruxiEigenValsVecsGetSize(int roiWidth, int apertureSize,
                                   int blockSize, int* pBufferSize) {
  return cornerBufferSize(roiWidth, apertureSize, blockSize, pBufferSize);
}

RuxStatus ruxiMinEigenValGetSize(int roiWidth, int apertureSize, int blockSize,
                                 int* pBufferSize) {
  return cornerBufferSize(roiWidth, apertureSize, blockSize, pBufferSize);
}

RuxStatus ruxiEigenValsVecs_8u32f_C1R(const Rux8u* pSrc, int srcStep,
                                      Rux32f* pDst, int dstStep,
                                      RuxiSize roiSize, int apertureSize,
                                      int blockSize, Rux8u* pBuffer) {
  return cornerEigen<Rux8u, Output::kEigenValsVecs>(
      pSrc, srcStep, pDst, dstStep, roiSize, apertureSize, blockSize, pBuffer);
}

RuxStatus ruxiEigenValsVecs_8s32f_C1R(const Rux8s* pSrc, int srcStep,
                                      Rux32f* pDst, int dstStep,
                                      RuxiSize roiSize, int apertureSize,
                                      int blockSize, Rux8u* pBuffer) {
  return cornerEigen<Rux8s, Output::kEigenValsVecs>(
      pSrc, srcStep, pDst, dstStep, roiSize, apertureSize, blockSize, pBuffer);
}

RuxStatus ruxiEigenValsVecs_32f_C1R(const Rux32f* pSrc, int srcStep,
                                    Rux32f* pDst, int dstStep,
                                    RuxiSize roiSize, int apertureSize,
                                    int blockSize, Rux8u* pBuffer) {
  return cornerEigen<Rux32f, Output::kEigenValsVecs>(
      pSrc, srcStep, pDst, dstStep, roiSize, apertureSize, blockSize, pBuffer);
}

RuxStatus ruxiMinEigenVal_8u32f_C1R(const Rux8u* pSrc, int srcStep,
                                    Rux32f* pDst, int dstStep,
                                    RuxiSize roiSize, int apertureSize,
                                    int blockSize, Rux8u* pBuffer) {
  return cornerEigen<Rux8u, Output::kMinEigenVal>(
      pSrc, srcStep, pDst, dstStep, roiSize, apertureSize, blockSize, pBuffer);
}

RuxStatus ruxiMinEigenVal_8s32f_C1R(const Rux8s* pSrc, int srcStep,
                                    Rux32f* pDst, int dstStep,
                                    RuxiSize roiSize, int apertureSize,
                                    int blockSize, Rux8u* pBuffer) {
  return cornerEigen<Rux8s, Output::kMinEigenVal>(
      pSrc, srcStep, pDst, dstStep, roiSize, apertureSize, blockSize, pBuffer);
}

RuxStatus ruxiMinEigenVal_32f_C1R(const Rux32f* pSrc, int srcStep,
                                  Rux32f* pDst, int dstStep, RuxiSize roiSize,
                                  int apertureSize, int blockSize,
                                  Rux8u* pBuffer) {
  return cornerEigen<Rux32f, Output::kMinEigenVal>(
      pSrc, srcStep, pDst, dstStep, roiSize, apertureSize, blockSize, pBuffer);
}

}  // extern "C"
