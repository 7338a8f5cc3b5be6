// Feature-detection kernels.
//
// Canny: a vector pass forms the L1 gradient magnitude and the quantised
// direction of every pixel into the caller's buffer; suppression and edge
// tracing follow pixel by pixel. Corners: the in-place derivative products
// and the per-pixel eigenvalue steps run on whole vectors of pixels, with
// the scalar twins of features_scalar.h for the tails.
#include "features/features_kernels.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "features/features_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/simd-inl.h"

#include "core/check.h"
#include "core/image.h"
#include "features/features_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void CannyGradient(const int16_t* dx, ptrdiff_t dxStep, const int16_t* dy,
                   ptrdiff_t dyStep, float low, float* magnitudes,
                   uint8_t* directions, ptrdiff_t width, ptrdiff_t height) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<int16_t, decltype(di)> d16;
  const hn::Rebind<uint8_t, decltype(di)> d8;
  const auto lowV = hn::Set(df, low);
  const auto tan22 = hn::Set(df, scalar::kTan22);
  const auto vertical = hn::Set(di, scalar::kCannyVertical);
  const auto horizontal = hn::Set(di, scalar::kCannyHorizontal);
  const auto same = hn::Set(di, scalar::kCannyDiagonalSame);
  const auto other = hn::Set(di, scalar::kCannyDiagonalOther);
  const ptrdiff_t stride = width + 2;
  for (ptrdiff_t y = 0; y < height; ++y) {
    const int16_t* dxRow = row(dx, dxStep, y);
    const int16_t* dyRow = row(dy, dyStep, y);
    float* mag = magnitudes + (y + 1) * stride + 1;
    uint8_t* dir = directions + y * width;
    ForEachVector(
        df, static_cast<size_t>(width),
        [&](size_t x) {
          const auto ix = hn::PromoteTo(di, hn::LoadU(d16, dxRow + x));
          const auto iy = hn::PromoteTo(di, hn::LoadU(d16, dyRow + x));
          const auto ax = hn::Abs(hn::ConvertTo(df, ix));
          const auto ay = hn::Abs(hn::ConvertTo(df, iy));
          const auto m = hn::Add(ax, ay);
          const auto candidate = hn::Gt(m, lowV);
          const auto slope = hn::Mul(tan22, ax);
          const auto isVertical =
              hn::RebindMask(di, hn::Lt(hn::Add(hn::Add(ax, ax), slope), ay));
          const auto isHorizontal = hn::RebindMask(di, hn::Lt(ay, slope));
          // Signs differ exactly when dx xor dy is negative (0 counts as +).
          const auto opposite = hn::Lt(hn::Xor(ix, iy), hn::Zero(di));
          auto code = hn::IfThenElse(opposite, other, same);
          code = hn::IfThenElse(isHorizontal, horizontal, code);
          code = hn::IfThenElse(isVertical, vertical, code);
          code = hn::IfThenElseZero(hn::RebindMask(di, candidate), code);
          hn::StoreU(hn::IfThenElseZero(candidate, m), df, mag + x);
          hn::StoreU(hn::DemoteTo(d8, code), d8, dir + x);
        },
        [&](size_t x) {
          scalar::cannyGradient(dxRow[x], dyRow[x], low, mag + x, dir + x);
        });
  }
}

void DerivativeProducts16(void* dxRow, void* dyRow, float* xyRow,
                          ptrdiff_t width) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<int16_t, decltype(di)> d16;
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(df));
  const ptrdiff_t full = width - width % lanes;
  // Right to left: the floats of block x cover the int16 values from 2x on,
  // all of which have been read by then.
  scalar::derivativeProducts16(dxRow, dyRow, xyRow, full, width);
  const int16_t* dx16 = static_cast<const int16_t*>(dxRow);
  const int16_t* dy16 = static_cast<const int16_t*>(dyRow);
  float* dxf = static_cast<float*>(dxRow);
  float* dyf = static_cast<float*>(dyRow);
  for (ptrdiff_t x = full - lanes; x >= 0; x -= lanes) {
    const auto vx = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, dx16 + x)));
    const auto vy = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, dy16 + x)));
    hn::StoreU(hn::Mul(vx, vx), df, dxf + x);
    hn::StoreU(hn::Mul(vy, vy), df, dyf + x);
    hn::StoreU(hn::Mul(vx, vy), df, xyRow + x);
  }
}

void DerivativeProducts32f(float* dxRow, float* dyRow, float* xyRow,
                           ptrdiff_t width) {
  const hn::ScalableTag<float> df;
  ForEachVector(
      df, static_cast<size_t>(width),
      [&](size_t x) {
        const auto vx = hn::LoadU(df, dxRow + x);
        const auto vy = hn::LoadU(df, dyRow + x);
        hn::StoreU(hn::Mul(vx, vx), df, dxRow + x);
        hn::StoreU(hn::Mul(vy, vy), df, dyRow + x);
        hn::StoreU(hn::Mul(vx, vy), df, xyRow + x);
      },
      [&](size_t x) { scalar::derivativeProducts32f(dxRow, dyRow, xyRow, x); });
}

void EigenValsVecs(const kernels::CovarianceRows& sums, float scale,
                   float* dst, ptrdiff_t dstStep, Shape shape) {
  const hn::ScalableTag<float> df;
  constexpr size_t kMaxLanes = HWY_MAX_BYTES / sizeof(float);
  HWY_ALIGN float parts[6][kMaxLanes];
  const size_t lanes = hn::Lanes(df);
  const auto s = hn::Set(df, scale);
  const auto epsilon = hn::Set(df, scalar::kEigenEpsilon);
  const auto tiny = hn::Set(df, scalar::kTinyLength);
  const auto zero = hn::Zero(df);
  const auto one = hn::Set(df, 1.0f);
  const auto half = hn::Set(df, 0.5f);
  const auto four = hn::Set(df, 4.0f);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const float* xx = row(sums.xx, sums.stride, y);
    const float* xy = row(sums.xy, sums.stride, y);
    const float* yy = row(sums.yy, sums.stride, y);
    float* out = row(dst, dstStep, y);
    ForEachVector(
        df, static_cast<size_t>(shape.width),
        [&](size_t x) {
          const auto a = hn::Mul(hn::LoadU(df, xx + x), s);
          const auto b = hn::Mul(hn::LoadU(df, xy + x), s);
          const auto c = hn::Mul(hn::LoadU(df, yy + x), s);
          const auto limit = hn::Mul(epsilon, hn::Max(a, c));
          const auto degenerate = hn::Lt(hn::Min(a, c), limit);
          const auto diagonal = hn::Lt(hn::Abs(b), limit);
          const auto det = hn::Sub(hn::Mul(a, c), hn::Mul(b, b));
          const auto flat = hn::Or(degenerate, hn::AndNot(diagonal, hn::Lt(det, limit)));
          const auto keepDiagonal = hn::AndNot(degenerate, diagonal);
          const auto trace = hn::Add(a, c);
          const auto root =
              hn::Sqrt(hn::Sub(hn::Mul(trace, trace), hn::Mul(four, det)));
          const auto l1 = hn::Mul(hn::Add(trace, root), half);
          const auto l2 = hn::Mul(hn::Sub(trace, root), half);
          const auto u1 = hn::Sub(l1, a);
          const auto u2 = hn::Sub(l2, a);
          const auto b2 = hn::Mul(b, b);
          auto len1 = hn::Sqrt(hn::Add(hn::Mul(u1, u1), b2));
          auto len2 = hn::Sqrt(hn::Add(hn::Mul(u2, u2), b2));
          len1 = hn::IfThenElse(hn::Eq(len1, zero), tiny, len1);
          len2 = hn::IfThenElse(hn::Eq(len2, zero), tiny, len2);
          const auto pick = [&](decltype(a) general, decltype(a) onDiagonal) {
            return hn::IfThenZeroElse(flat,
                                      hn::IfThenElse(keepDiagonal, onDiagonal, general));
          };
          hn::Store(pick(l1, a), df, parts[0]);
          hn::Store(pick(l2, c), df, parts[1]);
          hn::Store(pick(hn::Div(b, len1), one), df, parts[2]);
          hn::Store(pick(hn::Div(u1, len1), zero), df, parts[3]);
          hn::Store(pick(hn::Div(b, len2), zero), df, parts[4]);
          hn::Store(pick(hn::Div(u2, len2), one), df, parts[5]);
          float* o = out + 6 * x;
          for (size_t i = 0; i < lanes; ++i) {
            for (size_t k = 0; k < 6; ++k) o[6 * i + k] = parts[k][i];
          }
        },
        [&](size_t x) {
          scalar::eigenValsVecs(xx[x] * scale, xy[x] * scale, yy[x] * scale,
                                out + 6 * x);
        });
  }
}

void MinEigenVal(const kernels::CovarianceRows& sums, float scale, float* dst,
                 ptrdiff_t dstStep, Shape shape) {
  const hn::ScalableTag<float> df;
  const auto s = hn::Set(df, scale);
  const auto half = hn::Set(df, 0.5f);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const float* xx = row(sums.xx, sums.stride, y);
    const float* xy = row(sums.xy, sums.stride, y);
    const float* yy = row(sums.yy, sums.stride, y);
    float* out = row(dst, dstStep, y);
    ForEachVector(
        df, static_cast<size_t>(shape.width),
        [&](size_t x) {
          const auto ha = hn::Mul(half, hn::LoadU(df, xx + x));
          const auto hc = hn::Mul(half, hn::LoadU(df, yy + x));
          const auto b = hn::LoadU(df, xy + x);
          const auto d = hn::Sub(ha, hc);
          const auto root = hn::Sqrt(hn::Add(hn::Mul(b, b), hn::Mul(d, d)));
          hn::StoreU(hn::Mul(s, hn::Sub(hn::Add(ha, hc), root)), df, out + x);
        },
        [&](size_t x) { out[x] = scalar::minEigenVal(xx[x], xy[x], yy[x], scale); });
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(CannyGradient);
HWY_EXPORT(DerivativeProducts16);
HWY_EXPORT(DerivativeProducts32f);
HWY_EXPORT(EigenValsVecs);
HWY_EXPORT(MinEigenVal);

namespace kernels {

int64_t cannyBufferBytes(RuxiSize roi) {
  return bufferBytes({{12, int64_t{roi.width} + 2, int64_t{roi.height} + 2}});
}

CannyLayout cannyLayout(void* buffer, RuxiSize roi) {
  CannyLayout layout;
  layout.width = roi.width;
  layout.height = roi.height;
  uint8_t* start = static_cast<uint8_t*>(buffer);
  uint8_t* end = start + cannyBufferBytes(roi);
  const ptrdiff_t pixels = layout.width * layout.height;
  layout.directions = start;
  const uintptr_t afterMap = reinterpret_cast<uintptr_t>(start + pixels);
  const ptrdiff_t pad = static_cast<ptrdiff_t>((4 - afterMap % 4) % 4);
  layout.magnitudes = reinterpret_cast<float*>(start + pixels + pad);
  uint32_t* stack = reinterpret_cast<uint32_t*>(
      layout.magnitudes + (layout.width + 2) * (layout.height + 2));
  layout.stack = stack;
  // W H + 3 + 4 (W + 2)(H + 2) + 4 W H <= 12 (W + 2)(H + 2) for all W, H.
  layout.stackCapacity = (end - reinterpret_cast<uint8_t*>(stack)) / 4;
  assert(layout.stackCapacity >= pixels);
  return layout;
}

void cannyGradient(const int16_t* dx, int dxStep, const int16_t* dy,
                   int dyStep, float low, const CannyLayout& layout) {
  const ptrdiff_t stride = layout.width + 2;
  float* mag = layout.magnitudes;
  std::memset(mag, 0, sizeof(float) * static_cast<size_t>(stride));
  std::memset(mag + (layout.height + 1) * stride, 0,
              sizeof(float) * static_cast<size_t>(stride));
  for (ptrdiff_t y = 1; y <= layout.height; ++y) {
    mag[y * stride] = 0.0f;
    mag[y * stride + stride - 1] = 0.0f;
  }
  HWY_DYNAMIC_DISPATCH(CannyGradient)(dx, dxStep, dy, dyStep, low, mag,
                                      layout.directions, layout.width,
                                      layout.height);
}

void cannyTrace(const CannyLayout& layout, float low, float high,
                uint8_t* dst, int dstStep) {
  const ptrdiff_t width = layout.width;
  if (width < 1) return;
  const ptrdiff_t stride = width + 2;
  float* mag = layout.magnitudes;
  uint32_t* stack = layout.stack;
  ptrdiff_t top = 0;
  // Magnitude-array offset of the neighbour compared, by direction code.
  const ptrdiff_t along[5] = {0, 1, stride + 1, stride, stride - 1};

  // Suppression in scan order. A suppressed pixel keeps -m so that later
  // pixels still compare with its magnitude; the neighbour after it in scan
  // order is never suppressed yet. Local maxima above the high threshold
  // seed the trace and are marked at once, so no pixel is pushed twice.
  for (ptrdiff_t y = 0; y < layout.height; ++y) {
    const uint8_t* dir = layout.directions + y * width;
    float* magRow = mag + (y + 1) * stride + 1;
    const ptrdiff_t rowSeeds = top;
    for (ptrdiff_t x = 0; x < width; ++x) {
      const float m = magRow[x];
      if (m == 0.0f) continue;
      const ptrdiff_t off = along[dir[x]];
      const float after = magRow[x + off];
      const float before = magRow[x - off];
      if (after >= m || std::fabs(before) >= m) {
        magRow[x] = -m;
      } else if (m > high) {
        stack[top++] = static_cast<uint32_t>((y + 1) * stride + 1 + x);
      }
    }
    uint8_t* out = row(dst, ptrdiff_t{dstStep}, y);
    std::memset(out, 0, static_cast<size_t>(width));
    for (ptrdiff_t i = rowSeeds; i < top; ++i) {
      out[static_cast<ptrdiff_t>(stack[i]) - (y + 1) * stride - 1] = 255;
    }
  }

  // Hysteresis: every local maximum above the low threshold (magnitude
  // still positive) that touches a marked pixel is marked and pushed. The
  // frame is 0, never above the threshold, so the map is only read inside
  // the ROI.
  while (top > 0) {
    const ptrdiff_t at = stack[--top];
    const ptrdiff_t y = at / stride - 1;
    const ptrdiff_t x = at % stride - 1;
    for (ptrdiff_t dy = -1; dy <= 1; ++dy) {
      for (ptrdiff_t dx = -1; dx <= 1; ++dx) {
        const ptrdiff_t next = at + dy * stride + dx;
        if (!(mag[next] > low)) continue;
        uint8_t* mark = row(dst, ptrdiff_t{dstStep}, y + dy) + x + dx;
        if (*mark != 0) continue;
        *mark = 255;
        assert(top < layout.stackCapacity);
        stack[top++] = static_cast<uint32_t>(next);
      }
    }
  }
}

void derivativeProducts16(void* dxRow, void* dyRow, float* xyRow,
                          ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(DerivativeProducts16)(dxRow, dyRow, xyRow, width);
}

void derivativeProducts32f(float* dxRow, float* dyRow, float* xyRow,
                           ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(DerivativeProducts32f)(dxRow, dyRow, xyRow, width);
}

void eigenValsVecs(const CovarianceRows& sums, float scale, float* dst,
                   ptrdiff_t dstStep, Shape shape) {
  HWY_DYNAMIC_DISPATCH(EigenValsVecs)(sums, scale, dst, dstStep, shape);
}

void minEigenVal(const CovarianceRows& sums, float scale, float* dst,
                 ptrdiff_t dstStep, Shape shape) {
  HWY_DYNAMIC_DISPATCH(MinEigenVal)(sums, scale, dst, dstStep, shape);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
