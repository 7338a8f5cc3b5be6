// SPDX-License-Identifier: BSD-3-Clause
// Strip calls as the tests, benchmarks and fuzz targets make them: the mode
// of each strip of an image, and the erosion and dilation strip functions by
// operation, element and channel count.
#ifndef DERIVI6_TESTS_SUPPORT_STRIPS_H_
#define DERIVI6_TESTS_SUPPORT_STRIPS_H_

#include "derivi6.h"

namespace derivi6_test {

// The mode of a strip that does or does not start and end its image; a
// strip that does both is a whole-image call.
constexpr int stripMode(bool first, bool last) {
  return first && last ? ruxStripWhole
         : first       ? ruxStripFirst
         : last        ? ruxStripLast
                       : ruxStripMiddle;
}

template <typename T>
using MorphStripFn = RuxStatus (*)(const T*, int, T*, int, RuxiSize*, RuxiMorphState*, int);

// The elements the strip functions are named by; ellipses run as masks.
enum MorphElement { kMorphRect, kMorphCross, kMorphMask };

constexpr int morphElementOf(int shape) {
  return shape == ruxMorphShapeRect ? kMorphRect
         : shape == ruxMorphShapeCross ? kMorphCross
                                       : kMorphMask;
}

// [erode, dilate][rect, cross, mask][C1, C3, C4]
inline const MorphStripFn<Rux8u> kMorphStrips8u[2][3][3] = {
    {{ruxiErodeStrip_Rect_8u_C1R, ruxiErodeStrip_Rect_8u_C3R, ruxiErodeStrip_Rect_8u_C4R},
     {ruxiErodeStrip_Cross_8u_C1R, ruxiErodeStrip_Cross_8u_C3R, ruxiErodeStrip_Cross_8u_C4R},
     {ruxiErodeStrip_8u_C1R, ruxiErodeStrip_8u_C3R, ruxiErodeStrip_8u_C4R}},
    {{ruxiDilateStrip_Rect_8u_C1R, ruxiDilateStrip_Rect_8u_C3R, ruxiDilateStrip_Rect_8u_C4R},
     {ruxiDilateStrip_Cross_8u_C1R, ruxiDilateStrip_Cross_8u_C3R,
      ruxiDilateStrip_Cross_8u_C4R},
     {ruxiDilateStrip_8u_C1R, ruxiDilateStrip_8u_C3R, ruxiDilateStrip_8u_C4R}}};
inline const MorphStripFn<Rux32f> kMorphStrips32f[2][3][3] = {
    {{ruxiErodeStrip_Rect_32f_C1R, ruxiErodeStrip_Rect_32f_C3R, ruxiErodeStrip_Rect_32f_C4R},
     {ruxiErodeStrip_Cross_32f_C1R, ruxiErodeStrip_Cross_32f_C3R,
      ruxiErodeStrip_Cross_32f_C4R},
     {ruxiErodeStrip_32f_C1R, ruxiErodeStrip_32f_C3R, ruxiErodeStrip_32f_C4R}},
    {{ruxiDilateStrip_Rect_32f_C1R, ruxiDilateStrip_Rect_32f_C3R,
      ruxiDilateStrip_Rect_32f_C4R},
     {ruxiDilateStrip_Cross_32f_C1R, ruxiDilateStrip_Cross_32f_C3R,
      ruxiDilateStrip_Cross_32f_C4R},
     {ruxiDilateStrip_32f_C1R, ruxiDilateStrip_32f_C3R, ruxiDilateStrip_32f_C4R}}};

// The strip function of an erosion (or dilation) with an element of kind
// `element` on pixels of 1, 3 or 4 channels.
template <typename T>
MorphStripFn<T> morphStripFn(bool dilate, int element, int channels) {
  const int c = channels == 1 ? 0 : (channels == 3 ? 1 : 2);
  if constexpr (sizeof(T) == 4) {
    return kMorphStrips32f[dilate ? 1 : 0][element][c];
  } else {
    return kMorphStrips8u[dilate ? 1 : 0][element][c];
  }
}

}  // namespace derivi6_test

#endif  // DERIVI6_TESTS_SUPPORT_STRIPS_H_
