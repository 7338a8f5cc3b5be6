// SPDX-License-Identifier: BSD-3-Clause
// Minimum and maximum with their first locations, pixel by pixel: the tails
// and row pieces of the vector kernels and the reference the tests compare
// them with.
//
// Values are compared as keys: 8-bit values as themselves, 32f values by
// their order key (simd/order_key.h), which orders every float,
// -NaN < -inf < -0.0 < +0.0 < +inf < +NaN.
//
// A search starts from a key and no location: for 8-bit data from the
// largest (minimum) and smallest (maximum) value, for 32f data from +inf and
// -inf. A selected pixel replaces the minimum when its key is strictly below
// it, or equal to it while no location has been recorded; likewise for the
// maximum. So the first selected pixel holding the extreme wins, an ROI of
// nothing but +inf reports +inf at its first pixel, and an ROI of nothing
// but +NaN (above the start) reports no location.
#ifndef DERIVI6_MINMAX_MINMAX_SCALAR_H_
#define DERIVI6_MINMAX_MINMAX_SCALAR_H_

#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/image.h"
#include "simd/order_key.h"

namespace derivi6 {

// Key type, search start and the keys an unselected pixel takes for the
// minimum and maximum comparisons of each pixel type.
template <typename T>
struct MinMaxTraits;

template <>
struct MinMaxTraits<uint8_t> {
  using Key = uint8_t;
  static Key key(uint8_t v) { return v; }
  static constexpr Key kMinStart = 255, kMaxStart = 0;
  static constexpr Key kUnselectedForMin = 255, kUnselectedForMax = 0;
};

template <>
struct MinMaxTraits<int8_t> {
  using Key = int8_t;
  static Key key(int8_t v) { return v; }
  static constexpr Key kMinStart = 127, kMaxStart = -128;
  static constexpr Key kUnselectedForMin = 127, kUnselectedForMax = -128;
};

template <>
struct MinMaxTraits<float> {
  using Key = int32_t;
  static Key key(float v) { return orderKeyOf(v); }
  static constexpr Key kMinStart = 0x7F800000;          // +inf
  static constexpr Key kMaxStart = ~Key{0x7F800000};    // -inf
  // Beyond every start, so a chunk whose minimum equals the start holds a
  // selected pixel with that key.
  static constexpr Key kUnselectedForMin = std::numeric_limits<Key>::max();
  static constexpr Key kUnselectedForMax = std::numeric_limits<Key>::min();
};

// Where a pixel of a (possibly merged) shape lies; y < 0 means nowhere.
struct PixelAt {
  ptrdiff_t y = -1;
  ptrdiff_t x = 0;
  bool found() const { return y >= 0; }
};

template <typename K>
struct Extremes {
  K min;
  K max;
  PixelAt minAt;
  PixelAt maxAt;
};

// The image of one search: one-channel pixels (channel < 0) or element
// `channel` of 3-channel pixels; a null mask selects every pixel.
template <typename T>
struct MinMaxImage {
  const T* src;
  ptrdiff_t srcStep;
  const uint8_t* mask;
  ptrdiff_t maskStep;
  int channel;
  Shape shape;
};

namespace scalar {

template <typename T>
inline typename MinMaxTraits<T>::Key keyAt(const T* s, int channel,
                                           ptrdiff_t x) {
  return MinMaxTraits<T>::key(channel < 0 ? s[x] : s[3 * x + channel]);
}

// Extremes of some pixels of one row, before anyone looks at locations.
template <typename K>
struct Summary {
  K min;
  K max;
  bool anySelected;
};

// Folds pixels x0..x1-1 of a row into a summary.
template <typename T>
inline void summarize(const T* s, const uint8_t* m, int channel, ptrdiff_t x0,
                      ptrdiff_t x1, Summary<typename MinMaxTraits<T>::Key>& sum) {
  for (ptrdiff_t x = x0; x < x1; ++x) {
    if (m != nullptr && m[x] == 0) continue;
    const auto k = keyAt(s, channel, x);
    sum.min = k < sum.min ? k : sum.min;
    sum.max = k > sum.max ? k : sum.max;
    sum.anySelected = true;
  }
}

// The first selected pixel in x0..x1-1 whose key is `key`, or -1.
template <typename T>
inline ptrdiff_t findKey(const T* s, const uint8_t* m, int channel,
                         ptrdiff_t x0, ptrdiff_t x1,
                         typename MinMaxTraits<T>::Key key) {
  for (ptrdiff_t x = x0; x < x1; ++x) {
    if ((m == nullptr || m[x] != 0) && keyAt(s, channel, x) == key) return x;
  }
  return -1;
}

// The whole search, pixel by pixel in row-major order.
template <typename T>
Extremes<typename MinMaxTraits<T>::Key> minMaxIndex(const MinMaxImage<T>& im) {
  using Tr = MinMaxTraits<T>;
  Extremes<typename Tr::Key> e{Tr::kMinStart, Tr::kMaxStart, {}, {}};
  for (ptrdiff_t y = 0; y < im.shape.height; ++y) {
    const T* s = row(im.src, im.srcStep, y);
    const uint8_t* m = im.mask != nullptr ? row(im.mask, im.maskStep, y) : nullptr;
    for (ptrdiff_t x = 0; x < im.shape.width; ++x) {
      if (m != nullptr && m[x] == 0) continue;
      const auto k = keyAt(s, im.channel, x);
      if (k < e.min || (!e.minAt.found() && k == e.min)) {
        e.min = k;
        e.minAt = {y, x};
      }
      if (k > e.max || (!e.maxAt.found() && k == e.max)) {
        e.max = k;
        e.maxAt = {y, x};
      }
    }
  }
  return e;
}

}  // namespace scalar

// Start of the block of pixel x in a row of `width` pixels as the exported
// block kernels report it: one-channel rows are cut into blocks of 32 pixels,
// then of 8, then single pixels; 3-channel rows into blocks of 8, then single
// pixels.
inline ptrdiff_t blockStart(ptrdiff_t x, ptrdiff_t width, bool threeChannels) {
  ptrdiff_t base = 0;
  if (!threeChannels) {
    const ptrdiff_t whole32 = width - width % 32;
    if (x < whole32) return x - x % 32;
    base = whole32;
  }
  const ptrdiff_t whole8 = base + (width - base) - (width - base) % 8;
  return x < whole8 ? x - (x - base) % 8 : x;
}

}  // namespace derivi6

#endif  // DERIVI6_MINMAX_MINMAX_SCALAR_H_
