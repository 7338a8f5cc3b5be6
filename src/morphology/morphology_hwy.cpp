// SPDX-License-Identifier: BSD-3-Clause
// Erosion and dilation workers: minimum or maximum over a structuring element
// with replicated borders, fed strip by strip through the state's ring.
//
// There are eight workers (erode or dilate, 8u or 32f, rectangle/cross or
// mask); the channel count is a run-time parameter because channels only set
// the distance between neighbouring pixels of one channel. 32f data are held
// in the ring as order keys (int32), so every comparison is a signed integer
// minimum or maximum and the results are bit patterns of the inputs.
//
// Rectangle: each source row is reduced horizontally once when it enters the
// ring, the output is the vertical fold over the ring, so the cost grows with
// mask width + mask height. Wide rows are reduced by doubling spans (2, 4,
// 8, ... pixels) and one final fold of two overlapping spans, which is exact
// because minimum and maximum ignore duplicates. Tall rectangles fold the
// ring's rows in blocks of mask height: when a block is complete its rows
// become suffix folds (each row folded with all rows below it in the block),
// the rows of the next block are folded into a running prefix row, and an
// output row is the fold of one suffix row and the prefix: a constant number
// of passes per row for any height.
// Cross: ring rows hold plain pixels; the anchor row is reduced horizontally
// into scratch and folded with the anchor column of the other rows.
// Mask: every member of every ring row is folded in, a vector of output
// pixels at a time.
#include "morphology/morphology_kernels.h"

#include <cstddef>
#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "morphology/morphology_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/order_key-inl.h"
#include "simd/simd-inl.h"

#include "core/image.h"
#include "core/strip.h"
#include "morphology/morphology_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Vector twins of scalar::Erode and scalar::Dilate.
template <class Op>
struct VecFold;
template <>
struct VecFold<scalar::Erode> {
  template <class V>
  static HWY_INLINE V fold(V a, V b) { return hn::Min(a, b); }
};
template <>
struct VecFold<scalar::Dilate> {
  template <class V>
  static HWY_INLINE V fold(V a, V b) { return hn::Max(a, b); }
};

// Order keys: bytes are their own keys, 32f patterns are remapped.
template <class D>
HWY_INLINE hn::Vec<D> ToKey(D, hn::Vec<D> v, uint8_t) { return v; }
template <class D>
HWY_INLINE hn::Vec<D> ToKey(D d, hn::Vec<D> v, int32_t) {
  return FloatOrderKey(v);
}

// Single elements of caller images, which hold floats for 32f: copied as
// bytes rather than read through an int32 lvalue.
template <typename T>
HWY_INLINE T LoadElement(const T* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
HWY_INLINE void StoreElement(T v, T* p) {
  std::memcpy(p, &v, sizeof v);
}

// out[i] = fold(a[i], b[i]) for i < n. out may be a, and b may lie ahead of
// a in the same row: every element is read before it can be overwritten.
template <class Op, typename T>
HWY_INLINE void FoldPair(const T* a, const T* b, T* out, size_t n) {
  const hn::ScalableTag<T> d;
  ForEachVector(
      d, n,
      [&](size_t i) {
        hn::StoreU(VecFold<Op>::fold(hn::LoadU(d, a + i), hn::LoadU(d, b + i)),
                   d, out + i);
      },
      [&](size_t i) { out[i] = Op::fold(a[i], b[i]); });
}

// Direct horizontal fold of kWidth pixels, unrolled for the common widths.
template <class Op, int kWidth, typename T>
HWY_INLINE void FoldAcross(const T* in, T* out, size_t n, size_t channels) {
  const hn::ScalableTag<T> d;
  ForEachVector(
      d, n,
      [&](size_t i) {
        auto acc = hn::LoadU(d, in + i);
        for (int u = 1; u < kWidth; ++u) {
          acc = VecFold<Op>::fold(acc, hn::LoadU(d, in + i + u * channels));
        }
        hn::StoreU(acc, d, out + i);
      },
      [&](size_t i) {
        T acc = in[i];
        for (int u = 1; u < kWidth; ++u) acc = Op::fold(acc, in[i + u * channels]);
        out[i] = acc;
      });
}

// Horizontal reduction: out[i] = fold of in[i + u * channels], u < width,
// for the n elements of a row; widths up to 5 fold directly, wider ones by
// doubling. in holds the row with its margins (n + (width - 1) * channels
// elements). tmp receives the doubling levels. Any of the three may be the
// same row: every element is computed from elements at or after its own
// index.
template <class Op, typename T>
HWY_INLINE void ReduceRow(const T* in, T* tmp, T* out, size_t n,
                          size_t channels, int width) {
  switch (width) {
    case 1:
      if (out != in) std::memmove(out, in, n * sizeof(T));
      return;
    case 2: return FoldAcross<Op, 2>(in, out, n, channels);
    case 3: return FoldAcross<Op, 3>(in, out, n, channels);
    case 4: return FoldAcross<Op, 4>(in, out, n, channels);
    case 5: return FoldAcross<Op, 5>(in, out, n, channels);
    default: break;
  }
  // After the step from span s to 2s, element i of tmp folds pixels
  // i .. i + 2s - 1; it is needed for i < n + (width - 2s) pixels' worth.
  const size_t w = static_cast<size_t>(width);
  const T* level = in;
  size_t span = 1;
  while (2 * span <= w) {
    FoldPair<Op>(level, level + span * channels, tmp, n + (w - 2 * span) * channels);
    level = tmp;
    span *= 2;
  }
  const size_t rest = w - span;
  if (rest == 0) {
    if (out != level) std::memmove(out, level, n * sizeof(T));
  } else {
    FoldPair<Op>(level, level + rest * channels, out, n);
  }
}

// Vertical fold of `rows` rows (rowAt(v) gives row v, already at the output
// column) into one destination row, mapped back from keys on the way out.
template <class Op, typename T, class RowAt>
HWY_INLINE void FoldRowsOut(int rows, const RowAt& rowAt, T* dst, size_t n) {
  const hn::ScalableTag<T> d;
  ForEachVector(
      d, n,
      [&](size_t i) {
        auto acc = hn::LoadU(d, rowAt(0) + i);
        for (int v = 1; v < rows; ++v) {
          acc = VecFold<Op>::fold(acc, hn::LoadU(d, rowAt(v) + i));
        }
        hn::StoreU(ToKey(d, acc, T()), d, dst + i);
      },
      [&](size_t i) {
        T acc = rowAt(0)[i];
        for (int v = 1; v < rows; ++v) acc = Op::fold(acc, rowAt(v)[i]);
        StoreElement(scalar::orderKey(acc), dst + i);
      });
}

// Copies one source row into a ring or scratch row as keys, with `left`
// copies of its first pixel in front and `right` copies of its last pixel
// behind it.
template <typename T>
HWY_INLINE void EnterRow(const T* src, T* out, size_t width, size_t channels,
                         size_t left, size_t right) {
  const hn::ScalableTag<T> d;
  T* body = out + left * channels;
  const size_t n = width * channels;
  ForEachVector(
      d, n,
      [&](size_t i) { hn::StoreU(ToKey(d, hn::LoadU(d, src + i), T()), d, body + i); },
      [&](size_t i) { body[i] = scalar::orderKey(LoadElement(src + i)); });
  const size_t pixelBytes = channels * sizeof(T);
  for (size_t j = 0; j < left; ++j) std::memcpy(out + j * channels, body, pixelBytes);
  const T* last = body + n - channels;
  for (size_t j = 0; j < right; ++j) {
    std::memcpy(body + n + j * channels, last, pixelBytes);
  }
}

// What one call knows about its rows: sizes in elements of type T.
template <typename T>
struct RowGeometry {
  RowGeometry(const RuxiMorphState& s, const kernels::MorphStrip& c)
      : width(static_cast<size_t>(c.width)),
        channels(static_cast<size_t>(s.channels)),
        n(width * channels),
        maskWidth(s.maskWidth),
        maskHeight(s.maskHeight),
        anchorX(static_cast<size_t>(s.anchorX)),
        anchorY(s.anchorY),
        right(static_cast<size_t>(s.maskWidth - 1 - s.anchorX)),
        scratch(reinterpret_cast<T*>(s.scratch)) {}
  size_t width, channels, n;
  int maskWidth, maskHeight;
  size_t anchorX;
  int anchorY;
  size_t right;
  T* scratch;
};

template <typename T>
HWY_INLINE T* ringRow(uint8_t* const* table, int v) {
  return reinterpret_cast<T*>(table[v]);
}

// Element heights up to this fold the whole ring for each output row;
// taller rectangles fold in blocks (see the top of the file).
constexpr int kDirectHeight = 4;

// Rectangle and cross elements. A rectangle's ring holds rows already
// reduced horizontally (reduced in place, from the row with its margins);
// a cross's ring holds plain rows with margins.
template <class Op, typename T>
class RectCrossRows {
 public:
  RectCrossRows(const RuxiMorphState& s, const kernels::MorphStrip& c)
      : g_(s, c),
        cross_(s.shape == ruxMorphShapeCross),
        blocks_(!cross_ && s.maskHeight > kDirectHeight) {
    rowElements_ = cross_ ? g_.n + (g_.maskWidth - 1) * g_.channels : g_.n;
  }

  void enter(const T* src, uint8_t* ring) const {
    T* out = reinterpret_cast<T*>(ring);
    EnterRow(src, out, g_.width, g_.channels, g_.anchorX, g_.right);
    if (!cross_ && g_.maskWidth > 1) {
      ReduceRow<Op>(out, out, out, g_.n, g_.channels, g_.maskWidth);
    }
  }

  void copy(const uint8_t* from, uint8_t* to) const {
    std::memcpy(to, from, rowElements_ * sizeof(T));
  }

  // Row `position` of the ring was just filled; phase counts the rows added
  // since the image began, modulo mask height (0: a block is complete and
  // fills the ring).
  void added(uint8_t* const* table, int position, int phase) const {
    if (!blocks_) return;
    T* prefix = g_.scratch;
    const T* newRow = ringRow<T>(table, position);
    if (phase == 0) {
      for (int r = g_.maskHeight - 2; r >= 0; --r) {
        FoldPair<Op>(ringRow<T>(table, r), ringRow<T>(table, r + 1), ringRow<T>(table, r),
                     g_.n);
      }
    } else if (phase == 1) {
      std::memcpy(prefix, newRow, g_.n * sizeof(T));
    } else {
      FoldPair<Op>(prefix, newRow, prefix, g_.n);
    }
  }

  void produce(uint8_t* const* table, int phase, T* dst) const {
    if (blocks_) {
      // Ring row 0 is the suffix fold of the rest of its block; the rows of
      // the next block (phase of them) are in the prefix row.
      const T* suffix = ringRow<T>(table, 0);
      const T* prefix = g_.scratch;
      FoldRowsOut<Op>(phase == 0 ? 1 : 2, [&](int v) { return v == 0 ? suffix : prefix; },
                      dst, g_.n);
      return;
    }
    if (!cross_) {
      FoldRowsOut<Op>(g_.maskHeight, [&](int v) { return ringRow<T>(table, v); },
                      dst, g_.n);
      return;
    }
    // The anchor row contributes its whole horizontal span, the other rows
    // only the anchor column.
    const T* anchorRow = ringRow<T>(table, g_.anchorY);
    const T* reduced = anchorRow;
    if (g_.maskWidth > 1) {
      ReduceRow<Op>(anchorRow, g_.scratch, g_.scratch, g_.n, g_.channels,
                    g_.maskWidth);
      reduced = g_.scratch;
    }
    const size_t column = g_.anchorX * g_.channels;
    FoldRowsOut<Op>(
        g_.maskHeight,
        [&](int v) -> const T* {
          return v == g_.anchorY ? reduced : ringRow<T>(table, v) + column;
        },
        dst, g_.n);
  }

 private:
  RowGeometry<T> g_;
  bool cross_;
  bool blocks_;
  size_t rowElements_;
};

// Arbitrary masks (and ellipses): ring rows hold plain rows with margins and
// every member is folded in; non-members are skipped.
template <class Op, typename T>
class MaskRows {
 public:
  MaskRows(const RuxiMorphState& s, const kernels::MorphStrip& c)
      : g_(s, c),
        mask_(s.mask),
        // 8u entries are widened to 8 bytes; the first byte tells.
        entryBytes_(sizeof(T) == 1 ? 8 : 1),
        rowElements_(g_.n + (g_.maskWidth - 1) * g_.channels) {}

  void enter(const T* src, uint8_t* ring) const {
    EnterRow(src, reinterpret_cast<T*>(ring), g_.width, g_.channels, g_.anchorX,
             g_.right);
  }

  void copy(const uint8_t* from, uint8_t* to) const {
    std::memcpy(to, from, rowElements_ * sizeof(T));
  }

  void added(uint8_t* const*, int, int) const {}

  void produce(uint8_t* const* table, int, T* dst) const {
    const hn::ScalableTag<T> d;
    const int mw = g_.maskWidth, mh = g_.maskHeight;
    const size_t channels = g_.channels;
    auto member = [&](int v, int u) {
      return mask_[(static_cast<size_t>(v) * mw + u) * entryBytes_] != 0;
    };
    ForEachVector(
        d, g_.n,
        [&](size_t i) {
          auto acc = hn::Set(d, Op::template empty<T>());
          for (int v = 0; v < mh; ++v) {
            const T* r = ringRow<T>(table, v) + i;
            for (int u = 0; u < mw; ++u) {
              if (member(v, u)) acc = VecFold<Op>::fold(acc, hn::LoadU(d, r + u * channels));
            }
          }
          hn::StoreU(ToKey(d, acc, T()), d, dst + i);
        },
        [&](size_t i) {
          T acc = Op::template empty<T>();
          for (int v = 0; v < mh; ++v) {
            const T* r = ringRow<T>(table, v) + i;
            for (int u = 0; u < mw; ++u) {
              if (member(v, u)) acc = Op::fold(acc, r[u * channels]);
            }
          }
          StoreElement(scalar::orderKey(acc), dst + i);
        });
  }

 private:
  RowGeometry<T> g_;
  const uint8_t* mask_;
  size_t entryBytes_;
  size_t rowElements_;
};

// The strip protocol shared by all workers. The ring holds rowsHeld valid
// rows; an output row is produced whenever all maskHeight rows are present.
// A whole or first strip restarts the image with the anchor-y rows above the
// first source row standing in for the top border; a whole or last strip
// completes the ring with copies of the last row (the bottom border) until
// every row of the image has its output row. First and middle strips stop
// when their source rows run out.
//
// The separable filters run a ring engine of their own
// (filters/conv_state.h): their kernels are centred, so an output row
// trails its source row by exactly the radius, the state counts the rows
// still pending rather than the rows held, and the engine runs once,
// handing the steady state to the kernels many rows at a time. Here the
// anchor may sit anywhere in the element, the rows come from the per-target
// workers below and tall rectangles fold by the ring's phase, so the engine
// is compiled per target. Both engines take the mode decoding and the ring
// rotation from core/strip.h.
template <typename T, class Rows>
int RunStrip(RuxiMorphState& s, const kernels::MorphStrip& c, const Rows& rows) {
  const int mh = s.maskHeight, ay = s.anchorY;
  uint8_t** table = s.rowTable;
  const StripPlan plan = stripPlan(c.mode);
  const bool restart = plan.startsImage;
  const bool finish = plan.endsImage;
  if (restart) {
    const ptrdiff_t margin = static_cast<ptrdiff_t>(s.anchorX) * s.channels * sizeof(T);
    for (int i = 0; i < mh; ++i) {
      table[i] = s.rowArea + static_cast<ptrdiff_t>(i) * s.rowStride - margin;
    }
    s.rowsHeld = ay;
    s.ringPhase = 0;
  }
  int held = s.rowsHeld;
  int phase = s.ringPhase;
  auto added = [&] {
    phase = phase + 1 == mh ? 0 : phase + 1;
    rows.added(table, held, phase);
  };
  // Rows of the image received but not yet written: the ring holds them
  // below the anchor row. A finishing strip writes them and its own rows,
  // never more, however short the earlier strips were.
  const int pendingRows = held - ay;
  const ptrdiff_t target = finish ? ptrdiff_t{c.height} + pendingRows : 0;

  const T* src = static_cast<const T*>(c.src);
  T* dst = static_cast<T*>(c.dst);
  int nextSource = 0;
  int written = 0;
  bool topBorderPending = restart;
  for (;;) {
    if (finish && written == target) break;
    while (held < mh) {
      if (nextSource < c.height) {
        rows.enter(row(src, c.srcStep, nextSource++), table[held]);
        if (topBorderPending) {
          // The first row also fills the ring rows above it, in stream order
          // before it.
          for (int i = 0; i < ay; ++i) rows.copy(table[ay], table[i]);
          for (int i = 0; i < ay; ++i) added();
          topBorderPending = false;
        }
      } else if (finish) {
        rows.copy(table[held - 1], table[held]);
      } else {
        break;
      }
      added();
      ++held;
    }
    if (held < mh) break;
    rows.produce(table, phase, row(dst, c.dstStep, written));
    rotateRing(table, mh);
    --held;
    ++written;
  }
  s.rowsHeld = held;
  s.ringPhase = finish ? -1 : phase;
  return written;
}

template <class Op, typename T, template <class, typename> class Rows>
HWY_INLINE int Worker(RuxiMorphState* s, const kernels::MorphStrip* c) {
  const Rows<Op, T> rows(*s, *c);
  return RunStrip<T>(*s, *c, rows);
}

int ErodeRect8u(RuxiMorphState* s, const kernels::MorphStrip* c) {
  return Worker<scalar::Erode, uint8_t, RectCrossRows>(s, c);
}
int DilateRect8u(RuxiMorphState* s, const kernels::MorphStrip* c) {
  return Worker<scalar::Dilate, uint8_t, RectCrossRows>(s, c);
}
int ErodeMask8u(RuxiMorphState* s, const kernels::MorphStrip* c) {
  return Worker<scalar::Erode, uint8_t, MaskRows>(s, c);
}
int DilateMask8u(RuxiMorphState* s, const kernels::MorphStrip* c) {
  return Worker<scalar::Dilate, uint8_t, MaskRows>(s, c);
}
int ErodeRect32f(RuxiMorphState* s, const kernels::MorphStrip* c) {
  return Worker<scalar::Erode, int32_t, RectCrossRows>(s, c);
}
int DilateRect32f(RuxiMorphState* s, const kernels::MorphStrip* c) {
  return Worker<scalar::Dilate, int32_t, RectCrossRows>(s, c);
}
int ErodeMask32f(RuxiMorphState* s, const kernels::MorphStrip* c) {
  return Worker<scalar::Erode, int32_t, MaskRows>(s, c);
}
int DilateMask32f(RuxiMorphState* s, const kernels::MorphStrip* c) {
  return Worker<scalar::Dilate, int32_t, MaskRows>(s, c);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(ErodeRect8u);
HWY_EXPORT(DilateRect8u);
HWY_EXPORT(ErodeMask8u);
HWY_EXPORT(DilateMask8u);
HWY_EXPORT(ErodeRect32f);
HWY_EXPORT(DilateRect32f);
HWY_EXPORT(ErodeMask32f);
HWY_EXPORT(DilateMask32f);

namespace kernels {

int morphologyStrip(RuxiMorphState& state, const MorphStrip& strip, MorphOp op) {
  const bool erode = op == MorphOp::kErode;
  const bool mask = state.shape == ruxMorphShapeMask;
  if (state.dataType == ruxType32f) {
    if (mask) {
      return erode ? HWY_DYNAMIC_DISPATCH(ErodeMask32f)(&state, &strip)
                   : HWY_DYNAMIC_DISPATCH(DilateMask32f)(&state, &strip);
    }
    return erode ? HWY_DYNAMIC_DISPATCH(ErodeRect32f)(&state, &strip)
                 : HWY_DYNAMIC_DISPATCH(DilateRect32f)(&state, &strip);
  }
  if (mask) {
    return erode ? HWY_DYNAMIC_DISPATCH(ErodeMask8u)(&state, &strip)
                 : HWY_DYNAMIC_DISPATCH(DilateMask8u)(&state, &strip);
  }
  return erode ? HWY_DYNAMIC_DISPATCH(ErodeRect8u)(&state, &strip)
               : HWY_DYNAMIC_DISPATCH(DilateRect8u)(&state, &strip);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
