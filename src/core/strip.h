// SPDX-License-Identifier: BSD-3-Clause
// Strip modes, shared by the strip-driven filters and morphology.
//
// An image goes through a strip-driven function in one call (ruxStripWhole)
// or as a first strip, any number of middle strips and a last strip; the
// function's state carries the rows that later output rows need from one
// call to the next. What each mode does to an image is decoded here, once.
// The two ring engines that drive the strips differ and say why where they
// are (filters/conv_state.h, morphology/morphology_hwy.cpp).
#ifndef DERIVI6_CORE_STRIP_H_
#define DERIVI6_CORE_STRIP_H_

#include "derivi6.h"

namespace derivi6 {

// The four modes of the header.
constexpr bool isStripMode(int mode) {
  return mode == ruxStripWhole || mode == ruxStripFirst ||
         mode == ruxStripMiddle || mode == ruxStripLast;
}

// What one strip call does to its image. Values that are not modes decode
// by their bits (3 starts and ends an image); a function that refuses them
// does so before it decodes.
struct StripPlan {
  bool startsImage;
  bool endsImage;
};

constexpr StripPlan stripPlan(int mode) {
  return {mode == ruxStripWhole || (mode & ruxStripFirst) != 0,
          mode == ruxStripWhole || (mode & ruxStripLast) != 0};
}

// Advances a ring of `count` row pointers by one row without copying rows:
// entry 0 moves to the end and the others move down by one.
template <typename Row>
inline void rotateRing(Row* table, int count) {
  Row oldest = table[0];
  for (int i = 0; i + 1 < count; ++i) table[i] = table[i + 1];
  table[count - 1] = oldest;
}

}  // namespace derivi6

#endif  // DERIVI6_CORE_STRIP_H_
