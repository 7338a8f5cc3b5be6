// SPDX-License-Identifier: BSD-3-Clause
// The matching folder: template matching by six measures. match_template.cpp
// holds the checked wrappers and match_template.h the measures and buffer
// plan they share with the tests, matching_hwy.cpp the per-target block
// kernels and their dispatch, matching_scalar.h their scalar twin and
// matching_unchecked.cpp the exported block kernels that check nothing.
//
// Block kernels of template matching: sums, sums of squared differences and
// dot products of contiguous vectors. They check nothing; len may be 0.
// 8-bit results are exact 64-bit integers, 32f results doubles whose value
// does not depend on the SIMD target (see matching_scalar.h).
#ifndef DERIVI6_MATCHING_MATCHING_KERNELS_H_
#define DERIVI6_MATCHING_MATCHING_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "matching/match_template.h"

namespace derivi6 {
namespace kernels {

int64_t sumPixels(const uint8_t* p, ptrdiff_t len);
int64_t sumPixels(const int8_t* p, ptrdiff_t len);
double sumPixels(const float* p, ptrdiff_t len);

int64_t cmpBlocksL2(const uint8_t* a, const uint8_t* b, ptrdiff_t len);
int64_t cmpBlocksL2(const int8_t* a, const int8_t* b, ptrdiff_t len);
double cmpBlocksL2(const float* a, const float* b, ptrdiff_t len);

int64_t crossCorr(const uint8_t* a, const uint8_t* b, ptrdiff_t len);
int64_t crossCorr(const int8_t* a, const int8_t* b, ptrdiff_t len);
double crossCorr(const float* a, const float* b, ptrdiff_t len);

// out[y] = crossCorr (or cmpBlocksL2) of a + y * stride and b over len
// elements, for y < count: adjacent placements computed in one pass, the
// vector of b loaded once for several windows. Equal to the single calls.
// stride >= 0; a + (count - 1) * stride + len elements are read.
void crossCorrMany(const uint8_t* a, ptrdiff_t stride, const uint8_t* b,
                   ptrdiff_t len, ptrdiff_t count, int64_t* out);
void crossCorrMany(const int8_t* a, ptrdiff_t stride, const int8_t* b,
                   ptrdiff_t len, ptrdiff_t count, int64_t* out);
void crossCorrMany(const float* a, ptrdiff_t stride, const float* b,
                   ptrdiff_t len, ptrdiff_t count, double* out);
void cmpBlocksL2Many(const uint8_t* a, ptrdiff_t stride, const uint8_t* b,
                     ptrdiff_t len, ptrdiff_t count, int64_t* out);
void cmpBlocksL2Many(const int8_t* a, ptrdiff_t stride, const int8_t* b,
                     ptrdiff_t len, ptrdiff_t count, int64_t* out);
void cmpBlocksL2Many(const float* a, ptrdiff_t stride, const float* b,
                     ptrdiff_t len, ptrdiff_t count, double* out);

// The measure m of count placements from their K, window sums S1 and window
// sums of squares S2, written to out[y * outStride] for y < count; each
// equal to matching::score to the bit. s1 and s2 are read only where m uses
// them and may be null otherwise.
void scoreColumn(matching::Measure m, const int64_t* k, const int64_t* s1,
                 const int64_t* s2, ptrdiff_t count,
                 const matching::TemplateTerms& terms, float* out,
                 ptrdiff_t outStride);
// The CoeffNormed measure of count placements whose window sums S1 and S2
// are packed into one integer each (matching::packSums).
void scoreCoeffNormedPacked(const int64_t* k, const int64_t* packed,
                            ptrdiff_t count,
                            const matching::TemplateTerms& terms, float* out,
                            ptrdiff_t outStride);
void scoreColumn(matching::Measure m, const double* k, const double* s1,
                 const double* s2, ptrdiff_t count,
                 const matching::TemplateTerms& terms, float* out,
                 ptrdiff_t outStride);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_MATCHING_MATCHING_KERNELS_H_
