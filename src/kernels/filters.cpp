// Separable linear-filter kernels. Each pass runs whole vectors over the
// columns where no border clamp applies and hands the first and last few
// columns, and any tail shorter than a vector, to the per-pixel twin in
// filters_scalar.h, so no load or store ever leaves the row.
//
// 8-bit data are widened to 16-bit lanes: the horizontal pass is exact there
// for every kernel; the vertical pass stays in 16 bits only when the caller
// has proven the sums fit and otherwise widens to 32 bits and saturates.
// Floats follow the operation order of the twin exactly (and this file is
// built without contraction into fused multiply-adds), so every target gives
// the same bits.
#include "kernels/filters.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/filters.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "kernels/simd-inl.h"

#include "core/image.h"
#include "kernels/filters_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using kernels::HalfKernel;
using kernels::RowStack;

template <int R>
using Radius = std::integral_constant<int, R>;
template <bool B>
using Flag = std::integral_constant<bool, B>;

// Calls body(Radius<r>, Flag<odd>) with the kernel's shape as constants, so
// the tap loops unroll.
template <typename T, class Body>
HWY_INLINE void WithKernelShape(const HalfKernel<T>& k, const Body& body) {
  switch (k.radius * 2 + (k.odd ? 1 : 0)) {
    case 2: return body(Radius<1>(), Flag<false>());
    case 3: return body(Radius<1>(), Flag<true>());
    case 4: return body(Radius<2>(), Flag<false>());
    case 5: return body(Radius<2>(), Flag<true>());
    case 6: return body(Radius<3>(), Flag<false>());
    default: return body(Radius<3>(), Flag<true>());
  }
}

// The taps of a half kernel broadcast once per row.
template <class D, int R>
struct TapVectors {
  hn::Vec<D> tap[R + 1];
  template <typename T>
  TapVectors(D d, const HalfKernel<T>& k) {
    for (int i = 0; i <= R; ++i) tap[i] = hn::Set(d, static_cast<hn::TFromD<D>>(k.tap[i]));
  }
};

// Vector form of scalar::applyHalfKernel, same order of operations.
template <int R, bool Odd, class D, class At>
HWY_INLINE hn::Vec<D> ApplyHalfKernel(D /*d*/, const TapVectors<D, R>& t,
                                      const At& at) {
  hn::Vec<D> acc;
  int first;
  if (Odd) {
    acc = hn::Mul(t.tap[1], hn::Sub(at(1), at(-1)));
    first = 2;
  } else {
    acc = hn::Mul(t.tap[0], at(0));
    first = 1;
  }
  for (int i = first; i <= R; ++i) {
    const auto pair = Odd ? hn::Sub(at(i), at(-i)) : hn::Add(at(i), at(-i));
    acc = hn::Add(acc, hn::Mul(t.tap[i], pair));
  }
  return acc;
}

// Lanes(d) elements from p as lanes of d, widened when narrower.
template <class D, typename T>
HWY_INLINE hn::Vec<D> LoadAs(D d, const T* p) {
  if constexpr (std::is_same<T, hn::TFromD<D>>::value) {
    return hn::LoadU(d, p);
  } else {
    return hn::PromoteTo(d, hn::LoadU(hn::Rebind<T, D>(), p));
  }
}

// ------------------------------------------------------------ horizontal

template <typename Src, typename T>
void FilterRowT(const Src* src, T* dst, ptrdiff_t width,
                const HalfKernel<T>& k) {
  WithKernelShape(k, [&](auto radius, auto odd) {
    constexpr int R = decltype(radius)::value;
    constexpr bool Odd = decltype(odd)::value;
    using D = hn::ScalableTag<T>;
    const D d;
    const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(d));
    const TapVectors<D, R> taps(d, k);
    ptrdiff_t x = 0;
    for (const ptrdiff_t head = std::min<ptrdiff_t>(R, width); x < head; ++x) {
      dst[x] = scalar::filterAt(src, width, x, k);
    }
    if (width >= 2 * R + lanes) {
      for (; x <= width - R - lanes; x += lanes) {
        hn::StoreU(ApplyHalfKernel<R, Odd>(
                       d, taps, [&](int i) { return LoadAs(d, src + x + i); }),
                   d, dst + x);
      }
    }
    for (; x < width; ++x) dst[x] = scalar::filterAt(src, width, x, k);
  });
}

void FilterRow8u(const uint8_t* src, int16_t* dst, ptrdiff_t width,
                 const kernels::HalfKernel16& k) {
  FilterRowT(src, dst, width, k);
}
void FilterRow8s(const int8_t* src, int16_t* dst, ptrdiff_t width,
                 const kernels::HalfKernel16& k) {
  FilterRowT(src, dst, width, k);
}
void FilterRow32f(const float* src, float* dst, ptrdiff_t width,
                  const kernels::HalfKernel32f& k) {
  FilterRowT(src, dst, width, k);
}

// -------------------------------------------------------------- vertical

// Runs the vertical pass with lanes of d (16-bit, 32-bit or float), the
// rows loaded as `Row` elements; store(x, sum) writes one vector of results.
template <class D, typename Row, class Store>
HWY_INLINE void CombineWith(D d, const RowStack<Row>& a, const RowStack<Row>* b,
                            ptrdiff_t width, const Store& store,
                            ptrdiff_t* done) {
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(d));
  ptrdiff_t x = 0;
  WithKernelShape(a.k, [&](auto radius, auto odd) {
    constexpr int R = decltype(radius)::value;
    constexpr bool Odd = decltype(odd)::value;
    const TapVectors<D, R> ta(d, a.k);
    const Row* const* ra = a.rows + R;
    const auto partA = [&](ptrdiff_t at) {
      return ApplyHalfKernel<R, Odd>(
          d, ta, [&](int i) { return LoadAs(d, ra[i] + at); });
    };
    if (b == nullptr) {
      for (; x + lanes <= width; x += lanes) store(x, partA(x));
      return;
    }
    // The second stack (the Laplace) has the radius of the first.
    WithKernelShape(b->k, [&](auto, auto oddB) {
      constexpr bool OddB = decltype(oddB)::value;
      const TapVectors<D, R> tb(d, b->k);
      const Row* const* rb = b->rows + R;
      for (; x + lanes <= width; x += lanes) {
        const auto partB = ApplyHalfKernel<R, OddB>(
            d, tb, [&](int i) { return LoadAs(d, rb[i] + x); });
        store(x, hn::Add(partA(x), partB));
      }
    });
  });
  *done = x;
}

void CombineRows16(const RowStack<int16_t>& a, const RowStack<int16_t>* b,
                   bool wide, int16_t* out, ptrdiff_t width) {
  ptrdiff_t x = 0;
  if (wide) {
    using D32 = hn::ScalableTag<int32_t>;
    const D32 d32;
    const hn::Rebind<int16_t, D32> d16;
    CombineWith(d32, a, b, width,
                [&](ptrdiff_t at, hn::Vec<D32> sum) {
                  hn::StoreU(hn::DemoteTo(d16, sum), d16, out + at);
                },
                &x);
  } else {
    using D16 = hn::ScalableTag<int16_t>;
    const D16 d16;
    CombineWith(d16, a, b, width,
                [&](ptrdiff_t at, hn::Vec<D16> sum) {
                  hn::StoreU(sum, d16, out + at);
                },
                &x);
  }
  for (; x < width; ++x) out[x] = scalar::combineAt(a, b, x);
}

void CombineRows32f(const RowStack<float>& a, const RowStack<float>* b,
                    float* out, ptrdiff_t width) {
  using D = hn::ScalableTag<float>;
  const D d;
  ptrdiff_t x = 0;
  CombineWith(d, a, b, width,
              [&](ptrdiff_t at, hn::Vec<D> sum) {
                hn::StoreU(sum, d, out + at);
              },
              &x);
  for (; x < width; ++x) out[x] = scalar::combineAt(a, b, x);
}

// ------------------------------------------------------------- box sums

template <typename T>
void SlideColumnSumT(T* sum, T* io, T* leaving, ptrdiff_t width) {
  const hn::ScalableTag<T> d;
  ForEachVector(
      d, static_cast<size_t>(width),
      [&](size_t x) {
        const auto entering = hn::LoadU(d, io + x);
        const auto s = hn::Sub(hn::Add(hn::LoadU(d, sum + x), entering),
                               hn::LoadU(d, leaving + x));
        hn::StoreU(entering, d, leaving + x);
        hn::StoreU(s, d, sum + x);
        hn::StoreU(s, d, io + x);
      },
      [&](size_t x) {
        scalar::slideAt(sum, io, leaving, static_cast<ptrdiff_t>(x));
      });
}

void SlideColumnSum16(int16_t* sum, int16_t* io, int16_t* leaving,
                      ptrdiff_t width) {
  SlideColumnSumT(sum, io, leaving, width);
}
void SlideColumnSum32f(float* sum, float* io, float* leaving, ptrdiff_t width) {
  SlideColumnSumT(sum, io, leaving, width);
}

// ---------------------------------------------------------- fixed 3x3

// Final scaling of one vector of fixed 3x3 sums (see scalar::scaleSum).
template <class D>
HWY_INLINE hn::Vec<D> ScaleSums(D, hn::Vec<D> v, int shift) {
  if constexpr (std::is_same<hn::TFromD<D>, float>::value) {
    return hn::Mul(v, hn::Set(D(), std::ldexp(1.0f, -shift)));
  } else {
    // 8-bit sums fit 16 bits, where a shift of 15 already leaves only the
    // sign, as any longer shift of the 32-bit sum would.
    return hn::ShiftRightSame(v, std::min(shift & 31, 15));
  }
}

template <typename Src, typename T>
void Filter3x3T(const Src* src, ptrdiff_t srcStep, T* dst, ptrdiff_t dstStep,
                Shape shape, const HalfKernel<T>& kh, const HalfKernel<T>& kv,
                int shift) {
  const ptrdiff_t width = shape.width;
  using D = hn::ScalableTag<T>;
  const D d;
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(d));
  // Float scale factors below the normal range would round twice in a
  // multiply; such rows go through the twin alone.
  const bool vectorScale =
      !std::is_same<T, float>::value || shift <= 126;
  const bool scaled = std::is_same<T, float>::value ? shift != 0 : (shift & 31) != 0;
  WithKernelShape(kh, [&](auto, auto oddH) {
    constexpr bool OddH = decltype(oddH)::value;
    WithKernelShape(kv, [&](auto, auto oddV) {
      constexpr bool OddV = decltype(oddV)::value;
      const TapVectors<D, 1> th(d, kh), tv(d, kv);
      for (ptrdiff_t y = 0; y < shape.height; ++y) {
        const Src* rows[3] = {row(src, srcStep, y == 0 ? 0 : y - 1),
                              row(src, srcStep, y),
                              row(src, srcStep, y + 1 < shape.height ? y + 1 : y)};
        T* out = row(dst, dstStep, y);
        ptrdiff_t x = 0;
        out[0] = scalar::filter3x3At(rows, width, 0, kh, kv, shift);
        x = 1;
        if (vectorScale && width >= 2 + lanes) {
          for (; x <= width - 1 - lanes; x += lanes) {
            hn::Vec<D> h[3];
            for (int i = 0; i < 3; ++i) {
              h[i] = ApplyHalfKernel<1, OddH>(
                  d, th, [&](int j) { return LoadAs(d, rows[i] + x + j); });
            }
            auto v = ApplyHalfKernel<1, OddV>(d, tv,
                                              [&](int j) { return h[1 + j]; });
            if (scaled) v = ScaleSums(d, v, shift);
            hn::StoreU(v, d, out + x);
          }
        }
        for (; x < width; ++x) {
          out[x] = scalar::filter3x3At(rows, width, x, kh, kv, shift);
        }
      }
    });
  });
}

void Filter3x3_8u(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
                  ptrdiff_t dstStep, Shape shape, const kernels::HalfKernel16& kh,
                  const kernels::HalfKernel16& kv, int shift) {
  Filter3x3T(src, srcStep, dst, dstStep, shape, kh, kv, shift);
}
void Filter3x3_8s(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
                  ptrdiff_t dstStep, Shape shape, const kernels::HalfKernel16& kh,
                  const kernels::HalfKernel16& kv, int shift) {
  Filter3x3T(src, srcStep, dst, dstStep, shape, kh, kv, shift);
}
void Filter3x3_32f(const float* src, ptrdiff_t srcStep, float* dst,
                   ptrdiff_t dstStep, Shape shape,
                   const kernels::HalfKernel32f& kh,
                   const kernels::HalfKernel32f& kv, int shift) {
  Filter3x3T(src, srcStep, dst, dstStep, shape, kh, kv, shift);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(FilterRow8u);
HWY_EXPORT(FilterRow8s);
HWY_EXPORT(FilterRow32f);
HWY_EXPORT(CombineRows16);
HWY_EXPORT(CombineRows32f);
HWY_EXPORT(SlideColumnSum16);
HWY_EXPORT(SlideColumnSum32f);
HWY_EXPORT(Filter3x3_8u);
HWY_EXPORT(Filter3x3_8s);
HWY_EXPORT(Filter3x3_32f);

namespace kernels {

void filterRow(const uint8_t* src, int16_t* dst, ptrdiff_t width,
               const HalfKernel16& k) {
  HWY_DYNAMIC_DISPATCH(FilterRow8u)(src, dst, width, k);
}
void filterRow(const int8_t* src, int16_t* dst, ptrdiff_t width,
               const HalfKernel16& k) {
  HWY_DYNAMIC_DISPATCH(FilterRow8s)(src, dst, width, k);
}
void filterRow(const float* src, float* dst, ptrdiff_t width,
               const HalfKernel32f& k) {
  HWY_DYNAMIC_DISPATCH(FilterRow32f)(src, dst, width, k);
}

void combineRows(const RowStack<int16_t>& a, const RowStack<int16_t>* b,
                 bool wide, int16_t* out, ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(CombineRows16)(a, b, wide, out, width);
}
void combineRows(const RowStack<float>& a, const RowStack<float>* b,
                 float* out, ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(CombineRows32f)(a, b, out, width);
}

void slideColumnSum(int16_t* sum, int16_t* io, int16_t* leaving,
                    ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(SlideColumnSum16)(sum, io, leaving, width);
}
void slideColumnSum(float* sum, float* io, float* leaving, ptrdiff_t width) {
  HWY_DYNAMIC_DISPATCH(SlideColumnSum32f)(sum, io, leaving, width);
}

void boxRow(const float* src, float* dst, ptrdiff_t width, int radius) {
  scalar::boxRow(src, dst, width, radius);
}

void filter3x3(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
               ptrdiff_t dstStep, Shape shape, const HalfKernel16& kh,
               const HalfKernel16& kv, int shift) {
  HWY_DYNAMIC_DISPATCH(Filter3x3_8u)(src, srcStep, dst, dstStep, shape, kh, kv,
                                     shift);
}
void filter3x3(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
               ptrdiff_t dstStep, Shape shape, const HalfKernel16& kh,
               const HalfKernel16& kv, int shift) {
  HWY_DYNAMIC_DISPATCH(Filter3x3_8s)(src, srcStep, dst, dstStep, shape, kh, kv,
                                     shift);
}
void filter3x3(const float* src, ptrdiff_t srcStep, float* dst,
               ptrdiff_t dstStep, Shape shape, const HalfKernel32f& kh,
               const HalfKernel32f& kv, int shift) {
  HWY_DYNAMIC_DISPATCH(Filter3x3_32f)(src, srcStep, dst, dstStep, shape, kh, kv,
                                      shift);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
