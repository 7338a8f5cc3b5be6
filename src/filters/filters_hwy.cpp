// SPDX-License-Identifier: BSD-3-Clause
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
#include "filters/filters_kernels.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "filters/filters_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "hwy/cache_control.h"
#include "simd/simd-inl.h"

#include "core/image.h"
#include "filters/filters_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using kernels::HalfKernel;
using kernels::RowStack;

// How one tap weighs its value. Integer taps of +-1 and +-2 become adds and
// subtracts when the kernel is known when compiling (the common 3-tap
// kernels); every other tap, and every float tap, multiplies, keeping the
// twin's rounding and NaN handling.
enum TapKind { kAnyTap, kPlusOne, kMinusOne, kPlusTwo, kMinusTwo };

// A half kernel's shape, and what is known of its taps, as constants: tap 0,
// tap 1 and the taps after them.
template <int R, bool Odd, TapKind K0 = kAnyTap, TapKind K1 = kAnyTap,
          TapKind KRest = kAnyTap>
struct Form {
  static constexpr int kRadius = R;
  static constexpr bool kOdd = Odd;
  static constexpr TapKind Kind(int i) {
    return i == 0 ? K0 : (i == 1 ? K1 : KRest);
  }
};

// The common 3-tap integer kernels: -1 0 1, 1 0 -1, 1 2 1 and 1 -2 1.
using FormDiff = Form<1, true, kAnyTap, kPlusOne>;
using FormDiffFlipped = Form<1, true, kAnyTap, kMinusOne>;
using FormSmooth = Form<1, false, kPlusTwo, kPlusOne>;
using FormSecond = Form<1, false, kMinusTwo, kPlusOne>;
// All taps 1 (the box row sum).
template <int R>
using FormOnes = Form<R, false, kPlusOne, kPlusOne, kPlusOne>;

// Which of the common 3-tap kernels k is, or -1.
template <typename T>
int Known3(const HalfKernel<T>& k) {
  if (k.radius != 1) return -1;
  if (k.odd) return k.tap[1] == 1 ? 0 : (k.tap[1] == -1 ? 1 : -1);
  if (k.tap[1] != 1) return -1;
  return k.tap[0] == 2 ? 2 : (k.tap[0] == -2 ? 3 : -1);
}

template <class Body>
HWY_INLINE void WithKnown3(int id, const Body& body) {
  switch (id) {
    case 0: return body(FormDiff());
    case 1: return body(FormDiffFlipped());
    case 2: return body(FormSmooth());
    default: return body(FormSecond());
  }
}

// Calls body(Form) for a kernel of radius R with only its shape known.
template <int R, typename T, class Body>
HWY_INLINE void WithShape(const HalfKernel<T>& k, const Body& body) {
  if (k.odd) return body(Form<R, true>());
  return body(Form<R, false>());
}

// Calls body(FormA, FormB) for two kernels of the same radius, so that the
// tap loops unroll. With Special, 16-bit pairs of the common 3-tap kernels
// also get their taps as constants.
template <bool Special, int MaxRadius = 3, typename T, class Body>
HWY_INLINE void WithForms(const HalfKernel<T>& a, const HalfKernel<T>& b,
                          const Body& body) {
  if constexpr (Special && !std::is_floating_point<T>::value) {
    const int ia = Known3(a), ib = Known3(b);
    if (ia >= 0 && ib >= 0) {
      return WithKnown3(ia, [&](auto fa) {
        WithKnown3(ib, [&](auto fb) { body(fa, fb); });
      });
    }
  }
  if constexpr (Special && std::is_floating_point<T>::value) {
    // A float tap 1 of exactly 1 weighs a pair, the result of an add or
    // subtract, which a multiply by 1 returns unchanged (NaNs included):
    // the multiply can go. Other float taps keep theirs.
    if (a.radius == 1 && b.radius == 1 && a.tap[1] == 1 && b.tap[1] == 1) {
      const auto withOne = [](const HalfKernel<T>& k, const auto& then) {
        if (k.odd) return then(Form<1, true, kAnyTap, kPlusOne>());
        return then(Form<1, false, kAnyTap, kPlusOne>());
      };
      return withOne(a, [&](auto fa) {
        withOne(b, [&](auto fb) { body(fa, fb); });
      });
    }
  }
  const auto withRadius = [&](auto radius) {
    constexpr int R = decltype(radius)::value;
    WithShape<R>(a, [&](auto fa) {
      WithShape<R>(b, [&](auto fb) { body(fa, fb); });
    });
  };
  if constexpr (MaxRadius == 1) {
    withRadius(std::integral_constant<int, 1>());
  } else {
    switch (a.radius) {
      case 1: return withRadius(std::integral_constant<int, 1>());
      case 2: return withRadius(std::integral_constant<int, 2>());
      default: return withRadius(std::integral_constant<int, 3>());
    }
  }
}

// The taps of a half kernel broadcast to lanes of d, once per call. A
// scalable vector cannot be a member, so there the taps stay scalars and are
// broadcast where used (the loops hoist that).
template <class D>
struct Taps {
  template <typename T>
  Taps(D d, const HalfKernel<T>& k) {
    for (int i = 0; i < 4; ++i) {
      const auto tap = static_cast<hn::TFromD<D>>(i <= k.radius ? k.tap[i] : 0);
#if HWY_HAVE_SCALABLE
      (void)d;
      taps[i] = tap;
#else
      taps[i] = hn::Set(d, tap);
#endif
    }
  }
#if HWY_HAVE_SCALABLE
  HWY_INLINE hn::Vec<D> v(int i) const { return hn::Set(D(), taps[i]); }
  hn::TFromD<D> taps[4];
#else
  HWY_INLINE hn::Vec<D> v(int i) const { return taps[i]; }
  hn::Vec<D> taps[4];
#endif
};

// tap x v.
template <TapKind K, class V>
HWY_INLINE V Weigh(V tap, V v) {
  if constexpr (K == kPlusOne) return v;
  if constexpr (K == kMinusOne) return hn::Neg(v);
  if constexpr (K == kPlusTwo) return hn::Add(v, v);
  if constexpr (K == kMinusTwo) return hn::Neg(hn::Add(v, v));
  if constexpr (K == kAnyTap) return hn::Mul(tap, v);
}

// acc + tap x v.
template <TapKind K, class V>
HWY_INLINE V AddWeighed(V acc, V tap, V v) {
  if constexpr (K == kPlusOne) return hn::Add(acc, v);
  if constexpr (K == kMinusOne) return hn::Sub(acc, v);
  if constexpr (K == kPlusTwo) return hn::Add(acc, hn::Add(v, v));
  if constexpr (K == kMinusTwo) return hn::Sub(acc, hn::Add(v, v));
  if constexpr (K == kAnyTap) return hn::Add(acc, hn::Mul(tap, v));
}

template <bool Odd, class V>
HWY_INLINE V Pair(V after, V before) {
  if constexpr (Odd) {
    return hn::Sub(after, before);
  } else {
    return hn::Add(after, before);
  }
}

// Vector form of scalar::applyHalfKernel, same order of operations; at(i)
// gives the vector at offset i.
template <class F, class D, class At>
HWY_INLINE hn::Vec<D> Apply(const Taps<D>& t, const At& at) {
  constexpr int R = F::kRadius;
  hn::Vec<D> acc;
  if constexpr (F::kOdd) {
    acc = Weigh<F::Kind(1)>(t.v(1), hn::Sub(at(1), at(-1)));
  } else {
    acc = Weigh<F::Kind(0)>(t.v(0), at(0));
    acc = AddWeighed<F::Kind(1)>(acc, t.v(1), hn::Add(at(1), at(-1)));
  }
  if constexpr (R >= 2) {
    acc = AddWeighed<F::Kind(2)>(acc, t.v(2), Pair<F::kOdd>(at(2), at(-2)));
  }
  if constexpr (R >= 3) {
    acc = AddWeighed<F::Kind(3)>(acc, t.v(3), Pair<F::kOdd>(at(3), at(-3)));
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

// Sums formed in lanes of DS stored as T (16-bit sums of 32-bit lanes
// saturate).
template <class DS, typename T>
HWY_INLINE void StoreSums(DS ds, hn::Vec<DS> sum, T* p) {
  if constexpr (std::is_same<hn::TFromD<DS>, T>::value) {
    hn::StoreU(sum, ds, p);
  } else {
    const hn::Rebind<T, DS> dt;
    hn::StoreU(hn::DemoteTo(dt, sum), dt, p);
  }
}

// v (lanes of Rebind<T, DS>) as lanes of DS.
template <class DS, class V>
HWY_INLINE hn::Vec<DS> Widen(DS ds, V v) {
  if constexpr (std::is_same<hn::Vec<DS>, V>::value) {
    return v;
  } else {
    return hn::PromoteTo(ds, v);
  }
}

// ------------------------------------------------------------ horizontal

// Horizontal pass of columns [0, r) and [width - r, width) of a row at least
// 2r wide, through the twin.
template <typename Src, typename T>
HWY_INLINE void FilterEdges(const Src* src, T* dst, ptrdiff_t width,
                            const HalfKernel<T>& k) {
  for (ptrdiff_t x = 0; x < k.radius; ++x) {
    dst[x] = scalar::filterAt(src, width, x, k);
  }
  for (ptrdiff_t x = width - k.radius; x < width; ++x) {
    dst[x] = scalar::filterAt(src, width, x, k);
  }
}

// Runs interior(x) for vectors covering columns [r, width - r), the last
// one moved back to end at width - r; false (nothing run) when the row is
// narrower than 2r + lanes.
template <class Interior>
HWY_INLINE bool ForInterior(ptrdiff_t width, int r, ptrdiff_t lanes,
                            const Interior& interior) {
  if (width < 2 * r + lanes) return false;
  const ptrdiff_t last = width - r - lanes;
  for (ptrdiff_t x = r; x < last; x += lanes) interior(x);
  interior(last);
  return true;
}

template <class F, class D, typename Src>
HWY_INLINE hn::Vec<D> FilterVector(D d, const Taps<D>& t, const Src* src,
                                   ptrdiff_t x) {
  return Apply<F>(t, [&](int i) { return LoadAs(d, src + x + i); });
}

template <bool Special, typename Src, typename T>
void FilterRowT(const Src* src, T* dst, ptrdiff_t width,
                const HalfKernel<T>& k) {
  WithForms<Special>(k, k, [&](auto form, auto) {
    using F = decltype(form);
    using D = hn::ScalableTag<T>;
    const D d;
    const Taps<D> taps(d, k);
    const bool vector =
        ForInterior(width, F::kRadius, static_cast<ptrdiff_t>(hn::Lanes(d)),
                    [&](ptrdiff_t x) {
                      hn::StoreU(FilterVector<F>(d, taps, src, x), d, dst + x);
                    });
    if (vector) {
      FilterEdges(src, dst, width, k);
    } else {
      for (ptrdiff_t x = 0; x < width; ++x) dst[x] = scalar::filterAt(src, width, x, k);
    }
  });
}

void FilterRow8u(const uint8_t* src, int16_t* dst, ptrdiff_t width,
                 const kernels::HalfKernel16& k) {
  FilterRowT<false>(src, dst, width, k);
}
void FilterRow8s(const int8_t* src, int16_t* dst, ptrdiff_t width,
                 const kernels::HalfKernel16& k) {
  FilterRowT<false>(src, dst, width, k);
}
void FilterRow32f(const float* src, float* dst, ptrdiff_t width,
                  const kernels::HalfKernel32f& k) {
  FilterRowT<false>(src, dst, width, k);
}

// -------------------------------------------------------------- vertical

// The sums of up to two row stacks at columns [x, x + lanes) in lanes of
// ds; rowsA/rowsB point at the stacks' centre rows.
template <class FA, class FB, int Stacks, class DS, typename Row>
HWY_INLINE hn::Vec<DS> StackSums(DS ds, const Taps<DS>& ta, const Taps<DS>& tb,
                                 const Row* const* rowsA,
                                 const Row* const* rowsB, ptrdiff_t x) {
  auto sum = Apply<FA>(ta, [&](int i) { return LoadAs(ds, rowsA[i] + x); });
  if constexpr (Stacks == 2) {
    sum = hn::Add(sum, Apply<FB>(tb, [&](int i) { return LoadAs(ds, rowsB[i] + x); }));
  }
  return sum;
}

template <class DS, typename T>
void CombineT(DS ds, const RowStack<T>& a, const RowStack<T>* b, T* out,
              ptrdiff_t width) {
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(ds));
  if (width < lanes) {
    for (ptrdiff_t x = 0; x < width; ++x) out[x] = scalar::combineAt(a, b, x);
    return;
  }
  const int r = a.k.radius;
  const T* const* rowsA = a.rows + r;
  const T* const* rowsB = b != nullptr ? b->rows + r : rowsA;
  const auto run = [&](auto fa, auto fb, auto stacks) {
    using FA = decltype(fa);
    using FB = decltype(fb);
    const Taps<DS> ta(ds, a.k), tb(ds, b != nullptr ? b->k : a.k);
    ForEachVectorOverlapped(
        ds, 0, static_cast<size_t>(width),
        [&](size_t x) {
          StoreSums(ds,
                    StackSums<FA, FB, decltype(stacks)::value>(
                        ds, ta, tb, rowsA, rowsB, static_cast<ptrdiff_t>(x)),
                    out + x);
        },
        [](size_t) {});
  };
  // The second stack (the Laplace) has the radius of the first.
  if (b == nullptr) {
    WithForms<false>(a.k, a.k, [&](auto fa, auto) {
      run(fa, fa, std::integral_constant<int, 1>());
    });
  } else {
    WithForms<false>(a.k, b->k, [&](auto fa, auto fb) {
      run(fa, fb, std::integral_constant<int, 2>());
    });
  }
}

void CombineRows16(const RowStack<int16_t>& a, const RowStack<int16_t>* b,
                   bool wide, int16_t* out, ptrdiff_t width) {
  if (wide) {
    CombineT(hn::ScalableTag<int32_t>(), a, b, out, width);
  } else {
    CombineT(hn::ScalableTag<int16_t>(), a, b, out, width);
  }
}

void CombineRows32f(const RowStack<float>& a, const RowStack<float>* b,
                    float* out, ptrdiff_t width) {
  CombineT(hn::ScalableTag<float>(), a, b, out, width);
}

// ------------------------------------------------------------ ring rows

// Ring rows are filtered in column tiles of this many bytes, a block of
// rows at a time: the tile of every ring row then stays in L1 while the
// block runs over it, instead of whole ring rows (six of them for the
// Laplace, 46 KB at width 1920 in floats) passing through L2 on every row.
// Both sizes were chosen by measuring the 32f Laplace at 1920x1080 and
// 4096x4096 (tiles of 0.5 to 2 KB and blocks of 16 to 64 rows lie within
// the noise of each other; one tile per row over all rows is much slower).
constexpr ptrdiff_t kRingTileBytes = 1024;
constexpr ptrdiff_t kRingBlockRows = 32;

// Where a tile's row finds the same columns of the next tile of that row
// (or, from the last tile, of the first tile 32 rows down): the tile asks
// for those source and destination lines a tile's work ahead, for columns
// below `limit` (none when limit is 0), so every address it names lies in
// a row of the caller's images. At 4096x4096 the 32f Laplace then waits
// less on memory (about 15% less time).
struct Ahead {
  ptrdiff_t srcBytes;
  ptrdiff_t dstBytes;
  ptrdiff_t limit;
};

HWY_INLINE void PrefetchForWrite(const uint8_t* p) {
#if HWY_COMPILER_GCC
  __builtin_prefetch(p, 1, 3);
#else
  hwy::Prefetch(p);
#endif
}

// Columns [begin, end) of the steady-state rows of the ring filters, both
// passes per vector: the new row's horizontal sums are stored to the ring
// and used from the register by the vertical pass, which reads the older
// ring rows and writes the destination. FH and FV are the forms of the
// horizontal and vertical kernels; a second ring takes them swapped. Row j
// uses the table rotated j times. A tile touches the ring and the
// destination only inside its columns (a ring entry outside them may
// already hold a later row), so its vectors never reach past them: the
// last one is moved back to end at `end`, which needs end - begin >= lanes
// and, for the horizontal interior, at least lanes columns of it.
template <class FH, class FV, int Rings, class DS, typename Src, typename T>
HWY_INLINE void RingTile(DS ds, const Src* src, ptrdiff_t srcStep, T* dst,
                         ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
                         ptrdiff_t begin, ptrdiff_t end,
                         const kernels::RingRun<T>& run, const Taps<DS>& vA,
                         const Taps<DS>& vB, const Ahead& ahead) {
  constexpr int R = FH::kRadius;
  constexpr int K = 2 * R + 1;
  using DH = hn::Rebind<T, DS>;
  const DH dh;
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(ds));
  const HalfKernel<T>& kh = run.horizontal;
  const HalfKernel<T>& kv = run.vertical;
  const Taps<DH> hA(dh, kh), hB(dh, kv);
  const ptrdiff_t first = begin > R ? begin : R;
  const ptrdiff_t last = (end < width - R ? end : width - R) - lanes;
  T* ring[2][K];
  for (int q = 0; q < Rings; ++q) {
    for (int i = 0; i < K; ++i) ring[q][i] = static_cast<T*>(run.table[q * K + i]);
  }
  for (ptrdiff_t j = 0; j < rows; ++j) {
    const Src* line = row(src, srcStep, j);
    T* out = row(dst, dstStep, j);
    const T* const* centreA = ring[0] + R;
    const T* const* centreB = ring[Rings - 1] + R;
    // Both rings' horizontal sums are formed before either is stored: a
    // store could alias the source as far as the compiler knows, and would
    // make it load the source vectors and add the Laplace's shared pair
    // again for the second ring.
    const auto interior = [&](ptrdiff_t x) {
      const auto newA = FilterVector<FH>(dh, hA, line, x);
      const auto newB = Rings == 2 ? FilterVector<FV>(dh, hB, line, x) : newA;
      hn::StoreU(newA, dh, ring[0][2 * R] + x);
      if constexpr (Rings == 2) hn::StoreU(newB, dh, ring[1][2 * R] + x);
      auto sum = Apply<FV>(vA, [&](int i) {
        return i == R ? Widen(ds, newA) : LoadAs(ds, centreA[i] + x);
      });
      if constexpr (Rings == 2) {
        sum = hn::Add(sum, Apply<FH>(vB, [&](int i) {
                return i == R ? Widen(ds, newB) : LoadAs(ds, centreB[i] + x);
              }));
      }
      StoreSums(ds, sum, out + x);
    };
    const ptrdiff_t stop = ahead.limit < last ? ahead.limit : last;
    ptrdiff_t at = first;
    for (; at < stop; at += lanes) {
      hwy::Prefetch(reinterpret_cast<const uint8_t*>(line + at) + ahead.srcBytes);
      PrefetchForWrite(reinterpret_cast<uint8_t*>(out + at) + ahead.dstBytes);
      interior(at);
    }
    for (; at < last; at += lanes) interior(at);
    interior(last);
    // The r columns at an image end: horizontal through the twin, then the
    // vertical pass over whole vectors there (recomputing a few columns
    // with the same result).
    const auto columns = [&](ptrdiff_t x) {
      StoreSums(ds, StackSums<FV, FH, Rings>(ds, vA, vB, centreA, centreB, x),
                out + x);
    };
    if (begin == 0) {
      for (ptrdiff_t x = 0; x < R; ++x) {
        ring[0][2 * R][x] = scalar::filterAt(line, width, x, kh);
        if (Rings == 2) ring[1][2 * R][x] = scalar::filterAt(line, width, x, kv);
      }
      for (ptrdiff_t x = 0; x < R; x += lanes) columns(x);
    }
    if (end == width) {
      for (ptrdiff_t x = width - R; x < width; ++x) {
        ring[0][2 * R][x] = scalar::filterAt(line, width, x, kh);
        if (Rings == 2) ring[1][2 * R][x] = scalar::filterAt(line, width, x, kv);
      }
      for (ptrdiff_t e = width; e > width - R; e -= lanes) columns(e - lanes);
    }
    for (int q = 0; q < Rings; ++q) {
      T* oldest = ring[q][0];
      for (int i = 0; i + 1 < K; ++i) ring[q][i] = ring[q][i + 1];
      ring[q][K - 1] = oldest;
    }
  }
}

// Steady-state rows of the ring filters. Rows narrower than 2r + lanes go
// through the twin row by row; wider ones run in blocks of rows, each block
// tile by tile (see RingTile), the last tile of a row taking what is left
// (between one and two tiles, so never less than a vector).
template <class FH, class FV, int Rings, class DS, typename Src, typename T>
void RingRowsT(DS ds, const Src* src, ptrdiff_t srcStep, T* dst,
               ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
               const kernels::RingRun<T>& run) {
  constexpr int R = FH::kRadius;
  constexpr int K = 2 * R + 1;
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(ds));
  const HalfKernel<T>& kh = run.horizontal;
  const HalfKernel<T>& kv = run.vertical;
  const Taps<DS> vA(ds, kv), vB(ds, kh);
  void** table = run.table;
  const auto advance = [&](ptrdiff_t n) {
    for (int q = 0; q < Rings; ++q) {
      void* rotated[K];
      for (int i = 0; i < K; ++i) rotated[i] = table[q * K + (i + n) % K];
      for (int i = 0; i < K; ++i) table[q * K + i] = rotated[i];
    }
  };
  if (width < 2 * R + lanes) {
    for (ptrdiff_t j = 0; j < rows; ++j) {
      const Src* line = row(src, srcStep, j);
      T* ring[2][K];
      for (int q = 0; q < Rings; ++q) {
        for (int i = 0; i < K; ++i) ring[q][i] = static_cast<T*>(table[q * K + i]);
      }
      for (ptrdiff_t x = 0; x < width; ++x) {
        ring[0][2 * R][x] = scalar::filterAt(line, width, x, kh);
        if (Rings == 2) ring[1][2 * R][x] = scalar::filterAt(line, width, x, kv);
      }
      const RowStack<T> a{ring[0], kv}, b{ring[Rings - 1], kh};
      T* out = row(dst, dstStep, j);
      for (ptrdiff_t x = 0; x < width; ++x) {
        out[x] = scalar::combineAt(a, Rings == 2 ? &b : nullptr, x);
      }
      advance(1);
    }
    return;
  }
  // A tile is a whole number of vectors, and wide enough that every tile's
  // horizontal interior holds a vector.
  ptrdiff_t tile = kRingTileBytes / static_cast<ptrdiff_t>(sizeof(T)) / lanes * lanes;
  if (tile < 2 * lanes) tile = 2 * lanes;
  for (ptrdiff_t j = 0; j < rows; j += kRingBlockRows) {
    const ptrdiff_t n = rows - j < kRingBlockRows ? rows - j : kRingBlockRows;
    const Src* blockSrc = row(src, srcStep, j);
    T* blockDst = row(dst, dstStep, j);
    for (ptrdiff_t begin = 0; begin < width;) {
      const ptrdiff_t end = width - begin < 2 * tile ? width : begin + tile;
      Ahead ahead{0, 0, 0};
      if (end < width) {
        ahead = {(end - begin) * static_cast<ptrdiff_t>(sizeof(Src)),
                 (end - begin) * static_cast<ptrdiff_t>(sizeof(T)), width - (end - begin)};
      } else if (rows - j - n >= kRingBlockRows) {
        ahead = {kRingBlockRows * srcStep - begin * static_cast<ptrdiff_t>(sizeof(Src)),
                 kRingBlockRows * dstStep - begin * static_cast<ptrdiff_t>(sizeof(T)),
                 width};
      }
      RingTile<FH, FV, Rings>(ds, blockSrc, srcStep, blockDst, dstStep, n,
                              width, begin, end, run, vA, vB, ahead);
      begin = end;
    }
    advance(n % K);
  }
}

template <bool Special, class DS, typename Src, typename T>
void RingRowsWith(DS ds, const Src* src, ptrdiff_t srcStep, T* dst,
                  ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
                  const kernels::RingRun<T>& run) {
  WithForms<Special>(run.horizontal, run.vertical, [&](auto fh, auto fv) {
    using FH = decltype(fh);
    using FV = decltype(fv);
    if (run.rings == 2) {
      RingRowsT<FH, FV, 2>(ds, src, srcStep, dst, dstStep, rows, width, run);
    } else {
      RingRowsT<FH, FV, 1>(ds, src, srcStep, dst, dstStep, rows, width, run);
    }
  });
}

template <typename Src>
void RingRows16(const Src* src, ptrdiff_t srcStep, int16_t* dst,
                ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
                const kernels::RingRun<int16_t>& run) {
  if (run.wide) {
    RingRowsWith<false>(hn::ScalableTag<int32_t>(), src, srcStep, dst, dstStep,
                        rows, width, run);
  } else {
    RingRowsWith<true>(hn::ScalableTag<int16_t>(), src, srcStep, dst, dstStep,
                       rows, width, run);
  }
}

void RingRows8u(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
                ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
                const kernels::RingRun<int16_t>& run) {
  RingRows16(src, srcStep, dst, dstStep, rows, width, run);
}
void RingRows8s(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
                ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
                const kernels::RingRun<int16_t>& run) {
  RingRows16(src, srcStep, dst, dstStep, rows, width, run);
}
void RingRows32f(const float* src, ptrdiff_t srcStep, float* dst,
                 ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
                 const kernels::RingRun<float>& run) {
#if HWY_MAX_BYTES > 32
  const uint64_t bytes = uint64_t{2} * sizeof(float) * static_cast<uint64_t>(rows) *
                         static_cast<uint64_t>(width);
  if (hn::Lanes(hn::ScalableTag<float>()) > 8 && bytes >= kernels::kNarrowRingBytes) {
    RingRowsWith<true>(hn::CappedTag<float, 8>(), src, srcStep, dst, dstStep,
                       rows, width, run);
    return;
  }
#endif
  RingRowsWith<true>(hn::ScalableTag<float>(), src, srcStep, dst, dstStep,
                     rows, width, run);
}

// ------------------------------------------------------------- box sums

// One step of the running column sums over columns [0, width).
template <typename T>
HWY_INLINE void SlideColumnSumT(T* sum, T* io, T* leaving, ptrdiff_t width) {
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

#if HWY_TARGET != HWY_SCALAR
// Four lanes, whatever the vector length: one lane per row of a group.
using D4 = hn::CappedTag<float, 4>;

// Rows v0..v3 of a 4x4 block become its columns.
template <class V>
HWY_INLINE void Transpose4x4(D4 d, V& v0, V& v1, V& v2, V& v3) {
  const hn::Repartition<uint64_t, D4> d64;
  const V t0 = hn::InterleaveLower(d, v0, v1);  // a0 b0 a1 b1
  const V t1 = hn::InterleaveLower(d, v2, v3);  // c0 d0 c1 d1
  const V t2 = hn::InterleaveUpper(d, v0, v1);  // a2 b2 a3 b3
  const V t3 = hn::InterleaveUpper(d, v2, v3);  // c2 d2 c3 d3
  v0 = hn::BitCast(d, hn::InterleaveLower(d64, hn::BitCast(d64, t0),
                                          hn::BitCast(d64, t1)));
  v1 = hn::BitCast(d, hn::InterleaveUpper(d64, hn::BitCast(d64, t0),
                                          hn::BitCast(d64, t1)));
  v2 = hn::BitCast(d, hn::InterleaveLower(d64, hn::BitCast(d64, t2),
                                          hn::BitCast(d64, t3)));
  v3 = hn::BitCast(d, hn::InterleaveUpper(d64, hn::BitCast(d64, t2),
                                          hn::BitCast(d64, t3)));
}

// Columns kept of one group: column c of its four rows at lane slot c % 16.
constexpr int kBoxTileColumns = 16;

// Box row sums of one group of four rows over the interior chunk of four
// columns starting at x (no clamp reaches them): the entering columns are
// transposed into lanes and kept in `tile`, the leaving ones read back from
// it, and each lane steps its row's recurrence once per column, in the
// twin's order. The four results are transposed back into the rows.
template <class V>
HWY_INLINE V BoxChunk(D4 d, const float* const* s, float* const* o,
                      float* tile, ptrdiff_t x, int r, V hb) {
  constexpr ptrdiff_t kSlot = kBoxTileColumns - 1;
  V e0 = hn::LoadU(d, s[0] + x + r);
  V e1 = hn::LoadU(d, s[1] + x + r);
  V e2 = hn::LoadU(d, s[2] + x + r);
  V e3 = hn::LoadU(d, s[3] + x + r);
  Transpose4x4(d, e0, e1, e2, e3);
  hn::Store(e0, d, tile + ((x + r) & kSlot) * 4);
  hn::Store(e1, d, tile + ((x + r + 1) & kSlot) * 4);
  hn::Store(e2, d, tile + ((x + r + 2) & kSlot) * 4);
  hn::Store(e3, d, tile + ((x + r + 3) & kSlot) * 4);
  const auto leaving = [&](ptrdiff_t c) {
    return hn::Load(d, tile + ((c - r - 1) & kSlot) * 4);
  };
  V o0 = hb = hn::Sub(hn::Add(hb, e0), leaving(x));
  V o1 = hb = hn::Sub(hn::Add(hb, e1), leaving(x + 1));
  V o2 = hb = hn::Sub(hn::Add(hb, e2), leaving(x + 2));
  V o3 = hb = hn::Sub(hn::Add(hb, e3), leaving(x + 3));
  Transpose4x4(d, o0, o1, o2, o3);
  hn::StoreU(o0, d, o[0] + x);
  hn::StoreU(o1, d, o[1] + x);
  hn::StoreU(o2, d, o[2] + x);
  hn::StoreU(o3, d, o[3] + x);
  return hb;
}

// Float box row sums of 4 (Two: 8) rows s[i] -> o[i] with the rows in
// vector lanes, bit for bit scalar::boxRow per row. Columns up to r and
// the tail run through the twin's steps, carrying each lane's running sum.
// Two groups run side by side so that their addition chains overlap.
// False (nothing written) when the row is too short for one chunk.
template <bool Two>
bool BoxRowsAcross(const float* const* s, float* const* o, ptrdiff_t width,
                   int r) {
  const D4 d;
  constexpr int kRows = Two ? 8 : 4;
  if (hn::Lanes(d) != 4 || width < 2 * r + 6) return false;
  HWY_ALIGN float tile[2][kBoxTileColumns * 4];
  HWY_ALIGN float carry[8] = {};
  for (int i = 0; i < kRows; ++i) {
    const float hb = scalar::boxRowFirst(s[i], width, r);
    o[i][0] = hb;
    carry[i] = scalar::boxRowRange(s[i], o[i], width, r, 1, r + 1, hb);
    for (ptrdiff_t c = 0; c <= 2 * r; ++c) {
      tile[i / 4][(c & (kBoxTileColumns - 1)) * 4 + i % 4] = s[i][c];
    }
  }
  auto hbA = hn::Load(d, carry);
  auto hbB = hn::Load(d, carry + 4);
  ptrdiff_t x = r + 1;
  for (; x + r + 4 <= width; x += 4) {
    hbA = BoxChunk(d, s, o, tile[0], x, r, hbA);
    if (Two) hbB = BoxChunk(d, s + 4, o + 4, tile[1], x, r, hbB);
  }
  hn::Store(hbA, d, carry);
  hn::Store(hbB, d, carry + 4);
  // The tail's leaving columns x - r - 1 .. x - 1 are read from the tile, not
  // the row: a caller may trail its input with its output (destination row
  // i on source row i - r - 1, as the corner functions do), and the chunks
  // have written those columns by now. The additions are the twin's.
  for (int i = 0; i < kRows; ++i) {
    const float* tile4 = tile[i / 4] + i % 4;
    const float* src = s[i];
    float hb = carry[i];
    for (ptrdiff_t c = x; c < width; ++c) {
      const ptrdiff_t in = c + r < width ? c + r : width - 1;
      const ptrdiff_t out = c - r - 1;
      const float leaving =
          out < x ? tile4[(out & (kBoxTileColumns - 1)) * 4] : src[out];
      hb = (hb + src[in]) - leaving;
      o[i][c] = hb;
    }
  }
  return true;
}
#endif  // HWY_TARGET != HWY_SCALAR

// Steady-state box rows: the row sums go to the destination row (vector
// interior with all-ones taps, twin at the ends), then slide into the
// column sums while the row is still in L1.
template <typename Src, typename T>
void BoxRowsT(const Src* src, ptrdiff_t srcStep, T* dst, ptrdiff_t dstStep,
              ptrdiff_t rows, ptrdiff_t width, int radius, void** table) {
  const int k = 2 * radius + 1;
  const auto slide = [&](T* line) {
    SlideColumnSumT(static_cast<T*>(table[k]), line,
                    static_cast<T*>(table[0]), width);
    void* oldest = table[0];
    for (int i = 0; i + 1 < k; ++i) table[i] = table[i + 1];
    table[k - 1] = oldest;
  };
  const auto each = [&](const auto& rowSums) {
    for (ptrdiff_t j = 0; j < rows; ++j) {
      T* line = row(dst, dstStep, j);
      rowSums(row(src, srcStep, j), line);
      slide(line);
    }
  };
  if constexpr (std::is_floating_point<T>::value) {
    // Float row sums follow the running recurrence along the row, so the
    // vectors run across rows: groups of 8 or 4 rows get their row sums
    // first, then slide into the column sums one by one in row order.
    for (ptrdiff_t j = 0; j < rows;) {
      const Src* s[8];
      T* o[8];
      const ptrdiff_t n = rows - j >= 8 ? 8 : (rows - j >= 4 ? 4 : 1);
      for (ptrdiff_t i = 0; i < n; ++i) {
        s[i] = row(src, srcStep, j + i);
        o[i] = row(dst, dstStep, j + i);
      }
      bool across = false;
#if HWY_TARGET != HWY_SCALAR
      if (n == 8) across = BoxRowsAcross<true>(s, o, width, radius);
      if (n == 4) across = BoxRowsAcross<false>(s, o, width, radius);
#endif
      if (!across) {
        for (ptrdiff_t i = 0; i < n; ++i) scalar::boxRow(s[i], o[i], width, radius);
      }
      for (ptrdiff_t i = 0; i < n; ++i) slide(o[i]);
      j += n;
    }
  } else {
    const HalfKernel<T> ones{radius, false, {1, 1, 1, 1}};
    const auto withRadius = [&](auto r) {
      using F = FormOnes<decltype(r)::value>;
      using D = hn::ScalableTag<T>;
      const D d;
      const Taps<D> taps(d, ones);
      each([&](const Src* line, T* into) {
        const bool vector = ForInterior(
            width, F::kRadius, static_cast<ptrdiff_t>(hn::Lanes(d)),
            [&](ptrdiff_t x) {
              hn::StoreU(FilterVector<F>(d, taps, line, x), d, into + x);
            });
        if (vector) {
          FilterEdges(line, into, width, ones);
        } else {
          for (ptrdiff_t x = 0; x < width; ++x) into[x] = scalar::filterAt(line, width, x, ones);
        }
      });
    };
    switch (radius) {
      case 1: return withRadius(std::integral_constant<int, 1>());
      case 2: return withRadius(std::integral_constant<int, 2>());
      default: return withRadius(std::integral_constant<int, 3>());
    }
  }
}

void BoxRows8u(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
               ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
               void** table) {
  BoxRowsT(src, srcStep, dst, dstStep, rows, width, radius, table);
}
void BoxRows8s(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
               ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
               void** table) {
  BoxRowsT(src, srcStep, dst, dstStep, rows, width, radius, table);
}
void BoxRows32f(const float* src, ptrdiff_t srcStep, float* dst,
                ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
                void** table) {
  BoxRowsT(src, srcStep, dst, dstStep, rows, width, radius, table);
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
  WithForms<true, 1>(kh, kv, [&](auto fh, auto fv) {
    using FH = decltype(fh);
    using FV = decltype(fv);
    const Taps<D> th(d, kh), tv(d, kv);
    for (ptrdiff_t y = 0; y < shape.height; ++y) {
      const Src* rows[3] = {row(src, srcStep, y == 0 ? 0 : y - 1),
                            row(src, srcStep, y),
                            row(src, srcStep, y + 1 < shape.height ? y + 1 : y)};
      T* out = row(dst, dstStep, y);
      const auto interior = [&](ptrdiff_t x) {
        const auto v = Apply<FV>(tv, [&](int i) {
          return FilterVector<FH>(d, th, rows[1 + i], x);
        });
        hn::StoreU(scaled ? ScaleSums(d, v, shift) : v, d, out + x);
      };
      if (vectorScale && ForInterior(width, 1, lanes, interior)) {
        out[0] = scalar::filter3x3At(rows, width, 0, kh, kv, shift);
        out[width - 1] = scalar::filter3x3At(rows, width, width - 1, kh, kv, shift);
      } else {
        for (ptrdiff_t x = 0; x < width; ++x) {
          out[x] = scalar::filter3x3At(rows, width, x, kh, kv, shift);
        }
      }
    }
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
HWY_EXPORT(RingRows8u);
HWY_EXPORT(RingRows8s);
HWY_EXPORT(RingRows32f);
HWY_EXPORT(BoxRows8u);
HWY_EXPORT(BoxRows8s);
HWY_EXPORT(BoxRows32f);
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

void ringRows(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
              ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
              const RingRun<int16_t>& run) {
  HWY_DYNAMIC_DISPATCH(RingRows8u)(src, srcStep, dst, dstStep, rows, width, run);
}
void ringRows(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
              ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
              const RingRun<int16_t>& run) {
  HWY_DYNAMIC_DISPATCH(RingRows8s)(src, srcStep, dst, dstStep, rows, width, run);
}
void ringRows(const float* src, ptrdiff_t srcStep, float* dst,
              ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
              const RingRun<float>& run) {
  HWY_DYNAMIC_DISPATCH(RingRows32f)(src, srcStep, dst, dstStep, rows, width, run);
}

void boxRows(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
             ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
             void** table) {
  HWY_DYNAMIC_DISPATCH(BoxRows8u)(src, srcStep, dst, dstStep, rows, width, radius, table);
}
void boxRows(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
             ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
             void** table) {
  HWY_DYNAMIC_DISPATCH(BoxRows8s)(src, srcStep, dst, dstStep, rows, width, radius, table);
}
void boxRows(const float* src, ptrdiff_t srcStep, float* dst,
             ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
             void** table) {
  HWY_DYNAMIC_DISPATCH(BoxRows32f)(src, srcStep, dst, dstStep, rows, width, radius, table);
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
