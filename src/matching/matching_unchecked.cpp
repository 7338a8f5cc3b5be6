// SPDX-License-Identifier: BSD-3-Clause
// The exported block kernels of template matching. They check nothing; a
// length below 1 reads nothing.
#include <cstdint>

#include "derivi6.h"
#include "matching/matching_kernels.h"

using namespace derivi6;

extern "C" {

// The 8u sum is returned modulo 2^32, the width of its result.
uint32_t m6_rxcvSumPixels_8u_C1(const Rux8u* p, int len) {
  return static_cast<uint32_t>(kernels::sumPixels(p, len));
}
int32_t m6_rxcvSumPixels_8s_C1(const Rux8s* p, int len) {
  return static_cast<int32_t>(kernels::sumPixels(p, len));
}
uint64_t m6_rxcvCmpBlocksL2_8u_C1(const Rux8u* a, const Rux8u* b, int len) {
  return static_cast<uint64_t>(kernels::cmpBlocksL2(a, b, len));
}
uint64_t m6_rxcvCmpBlocksL2_8s_C1(const Rux8s* a, const Rux8s* b, int len) {
  return static_cast<uint64_t>(kernels::cmpBlocksL2(a, b, len));
}
uint64_t m6_rxcvCrossCorr_8u_C1(const Rux8u* a, const Rux8u* b, int len) {
  return static_cast<uint64_t>(kernels::crossCorr(a, b, len));
}
int64_t m6_rxcvCrossCorr_8s_C1(const Rux8s* a, const Rux8s* b, int len) {
  return kernels::crossCorr(a, b, len);
}
Rux64f rxcvSumPixels_32f_C1(const Rux32f* p, int len) {
  return kernels::sumPixels(p, len);
}
Rux64f rxcvCmpBlocksL2_32f_C1(const Rux32f* a, const Rux32f* b, int len) {
  return kernels::cmpBlocksL2(a, b, len);
}
Rux64f rxcvCrossCorr_32f_C1(const Rux32f* a, const Rux32f* b, int len) {
  return kernels::crossCorr(a, b, len);
}

}  // extern "C"
