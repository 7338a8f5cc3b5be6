// SPDX-License-Identifier: BSD-3-Clause
/*
 * derivi6: image-processing and computer-vision primitives behind a flat C ABI.
 *
 * Every image function works on rectangular regions of interest (ROIs) of
 * images in the caller's memory. An image argument is the triple
 *   (pointer to the first element of the top-left ROI pixel,
 *    row step in bytes, ROI size shared by all images of the call).
 * Steps are positive; the bytes between the end of a ROI row and the start of
 * the next are never read or written. Functions check their arguments in a
 * fixed order before touching memory, return the first failing status, and
 * write nothing on failure. The library keeps no global mutable state: calls on
 * distinct outputs may run concurrently on any threads.
 *
 * Platform adaptations (64-bit builds: x86-64 and aarch64, which share one
 * layout):
 *  - Pointer-sized fields grow to 8 bytes: the version record's three string
 *    pointers, and the heap address that the aligned allocator keeps in front
 *    of each block (see _rxcvAlloc).
 *  - Byte counts of the allocator are size_t.
 * On 32-bit x86 the layouts are the original ones. Every interface type has
 * a fixed width and signedness (plain char, unsigned on aarch64, only holds
 * text). Results depend neither on the platform's long double nor on
 * contraction into fused multiply-adds, and are the same bits on every
 * platform and SIMD target, except the 32f sums of the statistics and norms,
 * whose order of additions follows the vector width.
 */
#ifndef DERIVI6_H_
#define DERIVI6_H_

#include <stddef.h>
#include <stdint.h>

#if defined(DERIVI6_BUILDING)
#define DERIVI6_API __attribute__((visibility("default")))
#else
#define DERIVI6_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Types, status codes, data-type codes, strip modes.
 * ------------------------------------------------------------------------ */

typedef uint8_t Rux8u;
typedef int8_t Rux8s;
typedef int16_t Rux16s;
typedef int32_t Rux32s;
typedef float Rux32f;
typedef double Rux64f;
typedef int32_t RuxStatus;

typedef struct RuxiSize {
  int32_t width;
  int32_t height;
} RuxiSize;

typedef struct RuxiPoint {
  int32_t x;
  int32_t y;
} RuxiPoint;

typedef struct RuxiRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
} RuxiRect;

/* Status codes. 0 is success, negative values are failures; the only
 * positive value reports an erosion or dilation strip with nothing to do. */
enum {
  ruxStatusOk = 0,
  ruxStatusNoOperation = 1,
  ruxStatusError = -2,
  ruxStatusBadArg = -5,
  ruxStatusBadSize = -6,
  ruxStatusNullPtr = -8,
  ruxStatusNoMemory = -9,
  ruxStatusOutOfRange = -11,
  ruxStatusUnsupported = -12,
  ruxStatusBadStep = -14,
  ruxStatusStateMismatch = -17,
  ruxStatusBadCoi = -52,
  ruxStatusBadChannels = -53,
  ruxStatusStepNotAligned = -108
};

/* Pixel type codes taken by state constructors and buffer-size queries. */
enum { ruxType8u = 1, ruxType8s = 2, ruxType32f = 9 };

/* Strip modes of the strip-driven filters and morphology. */
enum {
  ruxStripWhole = 0,
  ruxStripFirst = 1,
  ruxStripLast = 2,
  ruxStripMiddle = 4
};

/* ------------------------------------------------------------------------
 * Memory and version.
 *
 * _rxcvAlloc(n) returns a 32-byte-aligned block of at least n bytes, or null
 * when the heap is exhausted or n plus the bookkeeping overflows. The heap
 * address sits in the pointer-sized slot just before the returned address
 * (4 bytes on 32-bit x86, 8 bytes on 64-bit). _rxcvFree_ takes the address of
 * the variable holding such a block, frees it and sets the variable to null;
 * it ignores a null address, a null pointer and a misaligned pointer.
 * ruxiAlloc is the exported allocation entry point (same as _rxcvAlloc).
 * ruxcvGetLibVersion returns the library's constant version record
 * (RuxLibraryVersion); never null, never to be written or freed.
 * ------------------------------------------------------------------------ */

typedef struct RuxLibVersion {
  int32_t major;
  int32_t minor;
  int32_t build1;
  int32_t build2;
  char cpuTag[4];
  const char* libName;
  const char* versionText;
  const char* dateText;
} RuxLibVersion;

DERIVI6_API const RuxLibVersion* ruxcvGetLibVersion(void);
DERIVI6_API void* _rxcvAlloc(size_t n);
DERIVI6_API void _rxcvFree_(void** pp);
DERIVI6_API void* ruxiAlloc(size_t n);

/* ------------------------------------------------------------------------
 * Kernel support tables (constant, never written).
 *
 * m6__rxcv8to32f: entry i holds i - 128; a byte v converts as entry v + 128.
 * _rxcvCoiMask_M6: three 24-byte channel masks (0xFF where byte % 3 == k).
 * m6_rxcvCoiMaskA: three 48-byte channel masks, same pattern.
 * _rxcvMaskShuffTable_M6: 256 x 8 bytes; bit k of the index sets byte 3k % 8.
 * _rxcvAdd128_M6: eight bytes of 0x80.
 * ------------------------------------------------------------------------ */

DERIVI6_API extern const Rux32f m6__rxcv8to32f[384];
DERIVI6_API extern const Rux8u _rxcvCoiMask_M6[72];
DERIVI6_API extern const Rux8u m6_rxcvCoiMaskA[144];
DERIVI6_API extern const Rux8u _rxcvMaskShuffTable_M6[2048];
DERIVI6_API extern const Rux8u _rxcvAdd128_M6[8];

/* ------------------------------------------------------------------------
 * Channel copy kernels. They check nothing and return 0. Sizes are separate
 * width and height; planar sides share one step. The CC1R channel is
 * zero-based; out-of-range channels select the nearest valid one.
 * ------------------------------------------------------------------------ */

DERIVI6_API int m6_rxcvCopy_8u_C3CC1R(const Rux8u* pSrc, int srcStep,
                                      Rux8u* pDst, int dstStep, int width,
                                      int height, int channel);
DERIVI6_API int m6_rxcvCopy_8u_C4CC1R(const Rux8u* pSrc, int srcStep,
                                      Rux8u* pDst, int dstStep, int width,
                                      int height, int channel);
DERIVI6_API int m6_rxcvCopy_32f_C3CC1R(const Rux32f* pSrc, int srcStep,
                                       Rux32f* pDst, int dstStep, int width,
                                       int height, int channel);
DERIVI6_API int m6_rxcvCopy_32f_C4CC1R(const Rux32f* pSrc, int srcStep,
                                       Rux32f* pDst, int dstStep, int width,
                                       int height, int channel);
DERIVI6_API int m6_rxcvCopy_8u_C3P3R(const Rux8u* pSrc, int srcStep,
                                     Rux8u* pDst0, Rux8u* pDst1, Rux8u* pDst2,
                                     int dstStep, int width, int height);
DERIVI6_API int m6_rxcvCopy_8u_C4P4R(const Rux8u* pSrc, int srcStep,
                                     Rux8u* pDst0, Rux8u* pDst1, Rux8u* pDst2,
                                     Rux8u* pDst3, int dstStep, int width,
                                     int height);
DERIVI6_API int m6_rxcvCopy_32f_C3P3R(const Rux32f* pSrc, int srcStep,
                                      Rux32f* pDst0, Rux32f* pDst1,
                                      Rux32f* pDst2, int dstStep, int width,
                                      int height);
DERIVI6_API int m6_rxcvCopy_32f_C4P4R(const Rux32f* pSrc, int srcStep,
                                      Rux32f* pDst0, Rux32f* pDst1,
                                      Rux32f* pDst2, Rux32f* pDst3,
                                      int dstStep, int width, int height);
DERIVI6_API int m6_rxcvCopy_8u_P3C3R(const Rux8u* pSrc0, const Rux8u* pSrc1,
                                     const Rux8u* pSrc2, int srcStep,
                                     Rux8u* pDst, int dstStep, int width,
                                     int height);
DERIVI6_API int m6_rxcvCopy_8u_P4C4R(const Rux8u* pSrc0, const Rux8u* pSrc1,
                                     const Rux8u* pSrc2, const Rux8u* pSrc3,
                                     int srcStep, Rux8u* pDst, int dstStep,
                                     int width, int height);
DERIVI6_API int m6_rxcvCopy_32f_P3C3R(const Rux32f* pSrc0,
                                      const Rux32f* pSrc1,
                                      const Rux32f* pSrc2, int srcStep,
                                      Rux32f* pDst, int dstStep, int width,
                                      int height);
DERIVI6_API int m6_rxcvCopy_32f_P4C4R(const Rux32f* pSrc0,
                                      const Rux32f* pSrc1,
                                      const Rux32f* pSrc2,
                                      const Rux32f* pSrc3, int srcStep,
                                      Rux32f* pDst, int dstStep, int width,
                                      int height);

/* ------------------------------------------------------------------------
 * Absolute difference.
 *
 * dst = |src1 - src2| (or |src - value|) per pixel, 8u exact or 32f rounded.
 * The 8u constant is clamped to 0..255. Checks: null pointer -8, step < 1
 * -14, width or height < 1 -6, 32f step not a multiple of 4 -108. The
 * destination may equal a source (same pointer and step).
 * own... kernels check nothing and take the clamped constant.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiAbsDiff_8u_C1R(const Rux8u* pSrc1, int src1Step,
                                         const Rux8u* pSrc2, int src2Step,
                                         Rux8u* pDst, int dstStep,
                                         RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAbsDiffC_8u_C1R(const Rux8u* pSrc, int srcStep,
                                          Rux8u* pDst, int dstStep,
                                          RuxiSize roiSize, int value);
DERIVI6_API RuxStatus ruxiAbsDiff_32f_C1R(const Rux32f* pSrc1, int src1Step,
                                          const Rux32f* pSrc2, int src2Step,
                                          Rux32f* pDst, int dstStep,
                                          RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAbsDiffC_32f_C1R(const Rux32f* pSrc, int srcStep,
                                           Rux32f* pDst, int dstStep,
                                           RuxiSize roiSize, Rux32f value);
DERIVI6_API int ownAbsDiff_8u_C1R(const Rux8u* pSrc1, int src1Step,
                                  const Rux8u* pSrc2, int src2Step,
                                  Rux8u* pDst, int dstStep, RuxiSize roiSize);
DERIVI6_API int ownAbsDiffC_8u_C1R(const Rux8u* pSrc, int srcStep,
                                   Rux8u* pDst, int dstStep, RuxiSize roiSize,
                                   int value);

/* @@family:accumulators@@ */
/* ------------------------------------------------------------------------
 * Accumulators: in-place updates of a 32f accumulator image from 8u, 8s or
 * 32f one-channel sources, plain and masked (C1IMR: only pixels whose mask
 * byte is nonzero change; the others keep their bits).
 *   Add          d = d + s                (no plain 32f form)
 *   AddSquare    d = d + s * s
 *   AddProduct   d = d + s1 * s2
 *   AddWeighted  d = d + (s - d) * alpha  (running average; alpha is the
 *                weight of the new sample, used unchecked)
 * 8-bit squares and products are exact; each result is rounded once to 32f.
 * Checks: null pointer -8; then -6 for a negative width or height, a step
 * shorter than its image's row, or a 32f step not a multiple of 4; an empty
 * ROI then returns 0 without touching memory.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiAdd_8u32f_C1IR(const Rux8u* pSrc, int srcStep,
                                         Rux32f* pSrcDst, int srcDstStep,
                                         RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAdd_8s32f_C1IR(const Rux8s* pSrc, int srcStep,
                                         Rux32f* pSrcDst, int srcDstStep,
                                         RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAdd_8u32f_C1IMR(const Rux8u* pSrc, int srcStep,
                                          const Rux8u* pMask, int maskStep,
                                          Rux32f* pSrcDst, int srcDstStep,
                                          RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAdd_8s32f_C1IMR(const Rux8s* pSrc, int srcStep,
                                          const Rux8u* pMask, int maskStep,
                                          Rux32f* pSrcDst, int srcDstStep,
                                          RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAdd_32f_C1IMR(const Rux32f* pSrc, int srcStep,
                                        const Rux8u* pMask, int maskStep,
                                        Rux32f* pSrcDst, int srcDstStep,
                                        RuxiSize roiSize);

DERIVI6_API RuxStatus ruxiAddSquare_8u32f_C1IR(const Rux8u* pSrc, int srcStep,
                                               Rux32f* pSrcDst, int srcDstStep,
                                               RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddSquare_8s32f_C1IR(const Rux8s* pSrc, int srcStep,
                                               Rux32f* pSrcDst, int srcDstStep,
                                               RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddSquare_32f_C1IR(const Rux32f* pSrc, int srcStep,
                                             Rux32f* pSrcDst, int srcDstStep,
                                             RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddSquare_8u32f_C1IMR(const Rux8u* pSrc, int srcStep,
                                                const Rux8u* pMask,
                                                int maskStep, Rux32f* pSrcDst,
                                                int srcDstStep,
                                                RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddSquare_8s32f_C1IMR(const Rux8s* pSrc, int srcStep,
                                                const Rux8u* pMask,
                                                int maskStep, Rux32f* pSrcDst,
                                                int srcDstStep,
                                                RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddSquare_32f_C1IMR(const Rux32f* pSrc, int srcStep,
                                              const Rux8u* pMask, int maskStep,
                                              Rux32f* pSrcDst, int srcDstStep,
                                              RuxiSize roiSize);

DERIVI6_API RuxStatus ruxiAddProduct_8u32f_C1IR(const Rux8u* pSrc1,
                                                int src1Step,
                                                const Rux8u* pSrc2,
                                                int src2Step, Rux32f* pSrcDst,
                                                int srcDstStep,
                                                RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddProduct_8s32f_C1IR(const Rux8s* pSrc1,
                                                int src1Step,
                                                const Rux8s* pSrc2,
                                                int src2Step, Rux32f* pSrcDst,
                                                int srcDstStep,
                                                RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddProduct_32f_C1IR(const Rux32f* pSrc1,
                                              int src1Step,
                                              const Rux32f* pSrc2,
                                              int src2Step, Rux32f* pSrcDst,
                                              int srcDstStep,
                                              RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddProduct_8u32f_C1IMR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2, int src2Step,
    const Rux8u* pMask, int maskStep, Rux32f* pSrcDst, int srcDstStep,
    RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddProduct_8s32f_C1IMR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2, int src2Step,
    const Rux8u* pMask, int maskStep, Rux32f* pSrcDst, int srcDstStep,
    RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiAddProduct_32f_C1IMR(
    const Rux32f* pSrc1, int src1Step, const Rux32f* pSrc2, int src2Step,
    const Rux8u* pMask, int maskStep, Rux32f* pSrcDst, int srcDstStep,
    RuxiSize roiSize);

DERIVI6_API RuxStatus ruxiAddWeighted_8u32f_C1IR(const Rux8u* pSrc,
                                                 int srcStep, Rux32f* pSrcDst,
                                                 int srcDstStep,
                                                 RuxiSize roiSize,
                                                 Rux32f alpha);
DERIVI6_API RuxStatus ruxiAddWeighted_8s32f_C1IR(const Rux8s* pSrc,
                                                 int srcStep, Rux32f* pSrcDst,
                                                 int srcDstStep,
                                                 RuxiSize roiSize,
                                                 Rux32f alpha);
DERIVI6_API RuxStatus ruxiAddWeighted_32f_C1IR(const Rux32f* pSrc, int srcStep,
                                               Rux32f* pSrcDst, int srcDstStep,
                                               RuxiSize roiSize, Rux32f alpha);
DERIVI6_API RuxStatus ruxiAddWeighted_8u32f_C1IMR(
    const Rux8u* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    Rux32f* pSrcDst, int srcDstStep, RuxiSize roiSize, Rux32f alpha);
DERIVI6_API RuxStatus ruxiAddWeighted_8s32f_C1IMR(
    const Rux8s* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    Rux32f* pSrcDst, int srcDstStep, RuxiSize roiSize, Rux32f alpha);
DERIVI6_API RuxStatus ruxiAddWeighted_32f_C1IMR(
    const Rux32f* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    Rux32f* pSrcDst, int srcDstStep, RuxiSize roiSize, Rux32f alpha);

/* @@family:statistics@@ */
/* ------------------------------------------------------------------------
 * Mean and standard deviation.
 *
 * Of every ROI pixel (R), of those whose 8u mask byte is nonzero (MR), and
 * for 3-channel images of one channel of interest coi = 1..3 (C3C):
 *   Mean:        sum / count, or 0.0 when nothing is selected;
 *   Mean_StdDev: with n the pixel count (width x height, or the selected
 *                count), scale = 1/n (0 when n = 0), mean = sum x scale,
 *                std dev = sqrt(|sum of squares x scale - mean^2|), the
 *                population standard deviation.
 * 8-bit sums are exact for any ROI; 32f values are summed in double, an
 * unselected 32f pixel counting as +0.0 whatever its bits.
 * Checks: null pointer -8; width or height < 1 -6; step < 1 -14; then coi
 * outside 1..3 -52 and a 32f srcStep not a multiple of 4 -108 (coi first in
 * the Mean functions, second in the Mean_StdDev ones).
 *
 * The own.../m6_rxcvSum... kernels check nothing. Their sum and count are
 * 32-bit and wrap for very large selections (the functions above do not);
 * the sum of squares is 64-bit. channel is coi - 1; pCoiMask is part of
 * the signature and not read.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiMean_8u_C1MR(const Rux8u* pSrc, int srcStep,
                                       const Rux8u* pMask, int maskStep,
                                       RuxiSize roiSize, Rux64f* pMean);
DERIVI6_API RuxStatus ruxiMean_8s_C1MR(const Rux8s* pSrc, int srcStep,
                                       const Rux8u* pMask, int maskStep,
                                       RuxiSize roiSize, Rux64f* pMean);
DERIVI6_API RuxStatus ruxiMean_32f_C1MR(const Rux32f* pSrc, int srcStep,
                                        const Rux8u* pMask, int maskStep,
                                        RuxiSize roiSize, Rux64f* pMean);
DERIVI6_API RuxStatus ruxiMean_8u_C3CMR(const Rux8u* pSrc, int srcStep,
                                        const Rux8u* pMask, int maskStep,
                                        RuxiSize roiSize, int coi,
                                        Rux64f* pMean);
DERIVI6_API RuxStatus ruxiMean_8s_C3CMR(const Rux8s* pSrc, int srcStep,
                                        const Rux8u* pMask, int maskStep,
                                        RuxiSize roiSize, int coi,
                                        Rux64f* pMean);
DERIVI6_API RuxStatus ruxiMean_32f_C3CMR(const Rux32f* pSrc, int srcStep,
                                         const Rux8u* pMask, int maskStep,
                                         RuxiSize roiSize, int coi,
                                         Rux64f* pMean);

DERIVI6_API RuxStatus ruxiMean_StdDev_8u_C1R(const Rux8u* pSrc, int srcStep,
                                             RuxiSize roiSize, Rux64f* pMean,
                                             Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_8s_C1R(const Rux8s* pSrc, int srcStep,
                                             RuxiSize roiSize, Rux64f* pMean,
                                             Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_32f_C1R(const Rux32f* pSrc, int srcStep,
                                              RuxiSize roiSize, Rux64f* pMean,
                                              Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_8u_C3CR(const Rux8u* pSrc, int srcStep,
                                              RuxiSize roiSize, int coi,
                                              Rux64f* pMean, Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_8s_C3CR(const Rux8s* pSrc, int srcStep,
                                              RuxiSize roiSize, int coi,
                                              Rux64f* pMean, Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_32f_C3CR(const Rux32f* pSrc,
                                               int srcStep, RuxiSize roiSize,
                                               int coi, Rux64f* pMean,
                                               Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_8u_C1MR(const Rux8u* pSrc, int srcStep,
                                              const Rux8u* pMask, int maskStep,
                                              RuxiSize roiSize, Rux64f* pMean,
                                              Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_8s_C1MR(const Rux8s* pSrc, int srcStep,
                                              const Rux8u* pMask, int maskStep,
                                              RuxiSize roiSize, Rux64f* pMean,
                                              Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_32f_C1MR(const Rux32f* pSrc,
                                               int srcStep, const Rux8u* pMask,
                                               int maskStep, RuxiSize roiSize,
                                               Rux64f* pMean, Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_8u_C3CMR(
    const Rux8u* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pMean, Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_8s_C3CMR(
    const Rux8s* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pMean, Rux64f* pStdDev);
DERIVI6_API RuxStatus ruxiMean_StdDev_32f_C3CMR(
    const Rux32f* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pMean, Rux64f* pStdDev);

DERIVI6_API int ownSum_8u_C1MR(const Rux8u* pSrc, int srcStep,
                               const Rux8u* pMask, int maskStep, int width,
                               int height, int* pSum, int* pCount);
DERIVI6_API int ownSum_8s_C1MR(const Rux8s* pSrc, int srcStep,
                               const Rux8u* pMask, int maskStep, int width,
                               int height, int* pSum, int* pCount);
DERIVI6_API int ownSum_8u_C3CMR(const Rux8u* pSrc, int srcStep,
                                const Rux8u* pMask, int maskStep, int width,
                                int height, int channel, int* pSum,
                                int* pCount);
DERIVI6_API int ownSum_8s_C3CMR(const Rux8s* pSrc, int srcStep,
                                const Rux8u* pMask, int maskStep, int width,
                                int height, int channel, int* pSum,
                                int* pCount);
DERIVI6_API int m6_rxcvSumSq_8u_C1R(const Rux8u* pSrc, int srcStep, int width,
                                    int height, int* pSum, int64_t* pSumSq);
DERIVI6_API int m6_rxcvSumSq_8s_C1R(const Rux8s* pSrc, int srcStep, int width,
                                    int height, int* pSum, int64_t* pSumSq);
DERIVI6_API int ownSumSq_8s_C1R(const Rux8s* pSrc, int srcStep, int width,
                                int height, int* pSum, int64_t* pSumSq);
DERIVI6_API int m6_rxcvSumSq_8u_C3CR(const Rux8u* pSrc, int srcStep,
                                     int width, int height, int channel,
                                     int* pSum, int64_t* pSumSq,
                                     const Rux8u* pCoiMask);
DERIVI6_API int m6_rxcvSumSq_8s_C3CR(const Rux8s* pSrc, int srcStep,
                                     int width, int height, int channel,
                                     int* pSum, int64_t* pSumSq,
                                     const Rux8u* pCoiMask);
DERIVI6_API int m6_rxcvSumSq_8u_C1MR(const Rux8u* pSrc, int srcStep,
                                     const Rux8u* pMask, int maskStep,
                                     int width, int height, int* pSum,
                                     int64_t* pSumSq, int* pCount);
DERIVI6_API int m6_rxcvSumSq_8s_C1MR(const Rux8s* pSrc, int srcStep,
                                     const Rux8u* pMask, int maskStep,
                                     int width, int height, int* pSum,
                                     int64_t* pSumSq, int* pCount);

/* @@family:minmax@@ */
/* ------------------------------------------------------------------------
 * Minimum and maximum with locations.
 *
 * The smallest and largest value of the ROI (C1), of one channel of
 * interest coi = 1..3 of a 3-channel image (C3C), optionally only where an
 * 8u mask is nonzero (M), and the first pixel in row-major order holding
 * each, as {x, y} from the ROI origin. Values are floats: 8-bit values
 * exactly, 32f values bit for bit, ordered -NaN < -inf < -0.0 < +0.0 < +inf
 * < +NaN. Nothing selected or an empty ROI gives 0.0 at (0, 0) for both; so
 * does a 32f selection of nothing but +NaN (or -NaN). Null result pointers
 * are allowed and left unwritten.
 * Checks: pSrc or pMask null -8; width or height < 0 -6; a step shorter
 * than its image's row, or a 32f step not a multiple of 4, -14; coi -52.
 *
 * m6_rxcvMinMaxIndx_... kernels check nothing. They report the extremes as
 * integers (256 and -256, less 128 for 8s, when nothing is selected) and
 * for each the row-major index of the first pixel of the block holding its
 * first occurrence (rows cut into blocks of 32, then 8, then 1 pixels; C3C
 * rows into blocks of 8, then 1), or -1. channel is coi - 1; pCoiMask is
 * part of the signature and not read.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiMinMaxIndx_8u_C1R(const Rux8u* pSrc, int srcStep,
                                            RuxiSize roiSize, Rux32f* pMinVal,
                                            Rux32f* pMaxVal,
                                            RuxiPoint* pMinIndex,
                                            RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_8s_C1R(const Rux8s* pSrc, int srcStep,
                                            RuxiSize roiSize, Rux32f* pMinVal,
                                            Rux32f* pMaxVal,
                                            RuxiPoint* pMinIndex,
                                            RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_32f_C1R(const Rux32f* pSrc, int srcStep,
                                             RuxiSize roiSize, Rux32f* pMinVal,
                                             Rux32f* pMaxVal,
                                             RuxiPoint* pMinIndex,
                                             RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_8u_C3CR(const Rux8u* pSrc, int srcStep,
                                             RuxiSize roiSize, int coi,
                                             Rux32f* pMinVal, Rux32f* pMaxVal,
                                             RuxiPoint* pMinIndex,
                                             RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_8s_C3CR(const Rux8s* pSrc, int srcStep,
                                             RuxiSize roiSize, int coi,
                                             Rux32f* pMinVal, Rux32f* pMaxVal,
                                             RuxiPoint* pMinIndex,
                                             RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_32f_C3CR(const Rux32f* pSrc, int srcStep,
                                              RuxiSize roiSize, int coi,
                                              Rux32f* pMinVal, Rux32f* pMaxVal,
                                              RuxiPoint* pMinIndex,
                                              RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_8u_C1MR(
    const Rux8u* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux32f* pMinVal, Rux32f* pMaxVal, RuxiPoint* pMinIndex,
    RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_8s_C1MR(
    const Rux8s* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux32f* pMinVal, Rux32f* pMaxVal, RuxiPoint* pMinIndex,
    RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_32f_C1MR(
    const Rux32f* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux32f* pMinVal, Rux32f* pMaxVal, RuxiPoint* pMinIndex,
    RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_8u_C3CMR(
    const Rux8u* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux32f* pMinVal, Rux32f* pMaxVal,
    RuxiPoint* pMinIndex, RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_8s_C3CMR(
    const Rux8s* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux32f* pMinVal, Rux32f* pMaxVal,
    RuxiPoint* pMinIndex, RuxiPoint* pMaxIndex);
DERIVI6_API RuxStatus ruxiMinMaxIndx_32f_C3CMR(
    const Rux32f* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux32f* pMinVal, Rux32f* pMaxVal,
    RuxiPoint* pMinIndex, RuxiPoint* pMaxIndex);

DERIVI6_API int m6_rxcvMinMaxIndx_8u_C1R(const Rux8u* pSrc, int srcStep,
                                         int width, int height, int* pMin,
                                         int* pMax, int* pMinIndex,
                                         int* pMaxIndex);
DERIVI6_API int m6_rxcvMinMaxIndx_8s_C1R(const Rux8s* pSrc, int srcStep,
                                         int width, int height, int* pMin,
                                         int* pMax, int* pMinIndex,
                                         int* pMaxIndex);
DERIVI6_API int m6_rxcvMinMaxIndx_8u_C3CR(const Rux8u* pSrc, int srcStep,
                                          int width, int height, int channel,
                                          int* pMin, int* pMax, int* pMinIndex,
                                          int* pMaxIndex,
                                          const Rux8u* pCoiMask);
DERIVI6_API int m6_rxcvMinMaxIndx_8s_C3CR(const Rux8s* pSrc, int srcStep,
                                          int width, int height, int channel,
                                          int* pMin, int* pMax, int* pMinIndex,
                                          int* pMaxIndex,
                                          const Rux8u* pCoiMask);
DERIVI6_API int m6_rxcvMinMaxIndx_8u_C1MR(const Rux8u* pSrc, int srcStep,
                                          const Rux8u* pMask, int maskStep,
                                          int width, int height, int* pMin,
                                          int* pMax, int* pMinIndex,
                                          int* pMaxIndex);
DERIVI6_API int m6_rxcvMinMaxIndx_8s_C1MR(const Rux8s* pSrc, int srcStep,
                                          const Rux8u* pMask, int maskStep,
                                          int width, int height, int* pMin,
                                          int* pMax, int* pMinIndex,
                                          int* pMaxIndex);
DERIVI6_API int m6_rxcvMinMaxIndx_8u_C3CMR(const Rux8u* pSrc, int srcStep,
                                           const Rux8u* pMask, int maskStep,
                                           int width, int height, int channel,
                                           int* pMin, int* pMax,
                                           int* pMinIndex, int* pMaxIndex);
DERIVI6_API int m6_rxcvMinMaxIndx_8s_C3CMR(const Rux8s* pSrc, int srcStep,
                                           const Rux8u* pMask, int maskStep,
                                           int width, int height, int channel,
                                           int* pMin, int* pMax,
                                           int* pMinIndex, int* pMaxIndex);

/* @@family:norms@@ */

/* ------------------------------------------------------------------------
 * Norms, difference norms and relative norms.
 *
 * Over the pixels whose mask byte is nonzero (C3CMR: element coi - 1 of
 * each 3-element pixel), with v the pixel value or, for NormDiff/NormRel,
 * d = a - b of the two sources (computed in double for 32f):
 *   _Inf: max |v|;  _L1: sum |v|;  _L2: sqrt(sum v^2).
 * |v| of 8s data is taken in the unsigned range (|-128| = 128). An empty
 * selection gives 0.0. NormRel divides the difference norm by the same norm
 * of pSrc2 (L2: sqrt(sum d^2 / sum b^2)); when that reference is 0 it
 * multiplies by 2^52 instead (L2: sqrt(sum d^2 x 2^52)). 8-bit results are
 * exact for any ROI. Checks: null pointer -8, step < 1 -14, width or height
 * < 1 -6, C3CMR coi outside 1..3 -52, 32f source step not a multiple of 4
 * -108. The mask step needs no alignment.
 *
 * Kernels (no checks; channel is coi - 1, clamped to 0..2): the Inf kernels
 * return the maximum, the L1 kernels the sum modulo 2^32 (read as signed),
 * the L2 kernels write the 64-bit sum of squares and return 0. NormRel
 * kernels write the difference and the reference quantity through two
 * pointers (32-bit for Inf and L1, 64-bit for L2) and return 0.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiNorm_Inf_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_Inf_8u_C3CMR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_Inf_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_Inf_8s_C3CMR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_Inf_32f_C1MR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_Inf_32f_C3CMR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L1_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L1_8u_C3CMR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L1_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L1_8s_C3CMR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L1_32f_C1MR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L1_32f_C3CMR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L2_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L2_8u_C3CMR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L2_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L2_8s_C3CMR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L2_32f_C1MR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNorm_L2_32f_C3CMR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);

DERIVI6_API RuxStatus ruxiNormDiff_Inf_8u_C1MR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_Inf_8u_C3CMR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_Inf_8s_C1MR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_Inf_8s_C3CMR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_Inf_32f_C1MR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_Inf_32f_C3CMR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L1_8u_C1MR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L1_8u_C3CMR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L1_8s_C1MR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L1_8s_C3CMR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L1_32f_C1MR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L1_32f_C3CMR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L2_8u_C1MR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L2_8u_C3CMR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L2_8s_C1MR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L2_8s_C3CMR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L2_32f_C1MR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormDiff_L2_32f_C3CMR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);

DERIVI6_API RuxStatus ruxiNormRel_Inf_8u_C1MR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_Inf_8u_C3CMR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_Inf_8s_C1MR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_Inf_8s_C3CMR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_Inf_32f_C1MR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_Inf_32f_C3CMR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L1_8u_C1MR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L1_8u_C3CMR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L1_8s_C1MR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L1_8s_C3CMR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L1_32f_C1MR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L1_32f_C3CMR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L2_8u_C1MR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L2_8u_C3CMR(const Rux8u* pSrc1,
    int src1Step, const Rux8u* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L2_8s_C1MR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L2_8s_C3CMR(const Rux8s* pSrc1,
    int src1Step, const Rux8s* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L2_32f_C1MR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, Rux64f* pNorm);
DERIVI6_API RuxStatus ruxiNormRel_L2_32f_C3CMR(const Rux32f* pSrc1,
    int src1Step, const Rux32f* pSrc2, int src2Step, const Rux8u* pMask,
    int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm);

DERIVI6_API int m6_rxcvNorm_Inf_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height);
DERIVI6_API int ownNorm_L1_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height);
DERIVI6_API int m6_rxcvNorm_L2_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height,
    int64_t* pSumSq);
DERIVI6_API int m6_rxcvNorm_Inf_8u_C3CMR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height,
    int channel);
DERIVI6_API int m6_rxcvNorm_L2_8u_C3CMR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height,
    int channel, int64_t* pSumSq);
DERIVI6_API int m6_rxcvNorm_Inf_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height);
DERIVI6_API int ownNorm_L1_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height);
DERIVI6_API int m6_rxcvNorm_L2_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height,
    int64_t* pSumSq);
DERIVI6_API int m6_rxcvNorm_Inf_8s_C3CMR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height,
    int channel);
DERIVI6_API int m6_rxcvNorm_L2_8s_C3CMR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, int width, int height,
    int channel, int64_t* pSumSq);

DERIVI6_API int m6_rxcvNormDiff_Inf_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height);
DERIVI6_API int m6_rxcvNormDiff_L1_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height);
DERIVI6_API int m6_rxcvNormDiff_L2_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height,
    int64_t* pSumSq);
DERIVI6_API int ownNormRel_Inf_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height,
    int32_t* pDiff, int32_t* pRef);
DERIVI6_API int ownNormRel_L1_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height,
    int32_t* pDiff, int32_t* pRef);
DERIVI6_API int m6_rxcvNormRel_L2_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height,
    int64_t* pDiff, int64_t* pRef);
DERIVI6_API int m6_rxcvNormDiff_Inf_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height);
DERIVI6_API int m6_rxcvNormDiff_L1_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height);
DERIVI6_API int m6_rxcvNormDiff_L2_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height,
    int64_t* pSumSq);
DERIVI6_API int ownNormRel_Inf_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height,
    int32_t* pDiff, int32_t* pRef);
DERIVI6_API int ownNormRel_L1_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height,
    int32_t* pDiff, int32_t* pRef);
DERIVI6_API int m6_rxcvNormRel_L2_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height,
    int64_t* pDiff, int64_t* pRef);
DERIVI6_API int m6_rxcvNormDiff_Inf_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel);
DERIVI6_API int m6_rxcvNormDiff_L1_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel);
DERIVI6_API int m6_rxcvNormDiff_L2_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel,
    int64_t* pSumSq);
DERIVI6_API int ownNormRel_Inf_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel,
    int32_t* pDiff, int32_t* pRef);
DERIVI6_API int ownNormRel_L1_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel,
    int32_t* pDiff, int32_t* pRef);
DERIVI6_API int m6_rxcvNormRel_L2_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel,
    int64_t* pDiff, int64_t* pRef);
DERIVI6_API int m6_rxcvNormDiff_Inf_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel);
DERIVI6_API int m6_rxcvNormDiff_L1_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel);
DERIVI6_API int m6_rxcvNormDiff_L2_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel,
    int64_t* pSumSq);
DERIVI6_API int ownNormRel_Inf_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel,
    int32_t* pDiff, int32_t* pRef);
DERIVI6_API int ownNormRel_L1_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel,
    int32_t* pDiff, int32_t* pRef);
DERIVI6_API int m6_rxcvNormRel_L2_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    int width, int height, int channel,
    int64_t* pDiff, int64_t* pRef);

/* @@family:filters@@ */

/* ------------------------------------------------------------------------
 * Linear filters: filter states, Sobel, Laplace, box sum (state-driven, strip
 * by strip) and the fixed 3x3 Sobel and Scharr derivatives (one call).
 *
 * Kernels are applied as correlations: out(p) = sum_j c[j] in(p + j - r).
 * Sobel kernels of size k = 3, 5, 7 and order m are the coefficients of
 * (1 + z)^(k - m - 1) (z - 1)^m (3, order 1: -1 0 1; order 0: 1 2 1), so an
 * odd derivative is positive where values grow along x or down the rows;
 * yFlip = 1 negates odd vertical kernels. Borders replicate the first and
 * last row and column; no pixel outside the ROI is read. 8-bit sources give
 * 16-bit results computed exactly and saturated; 32f stays 32f.
 *
 * States: ruxi...InitAlloc creates a state serving ROI widths up to
 * maxRoiWidth (data type ruxType8u, ruxType8s or ruxType32f; 8u and 8s states
 * are interchangeable), ruxiConvolFree releases it and nulls the pointer.
 * Checks: null ppState -8; width < 1 -6; Sobel yFlip not 0/1 -5; kernel size
 * not 3/5/7 or an order outside 0..size-1 -6; data type -5. When the memory
 * cannot be had: -9 and *ppState = NULL (-6 when the block size would not be
 * addressable). A state serves one image at a time, any number in sequence,
 * and only the filter family and pixel width it was made for.
 *
 * Strip calls (pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode):
 * pRoiSize->height is the number of source rows supplied and, on return, of
 * destination rows written from pDst on. ruxStripWhole or ruxStripFirst
 * starts an image, ruxStripMiddle continues it, ruxStripLast or
 * ruxStripWhole ends it. Destination rows trail source rows by r = size / 2:
 * a first strip returns r rows fewer than it was given, a last strip r more,
 * a whole image all of them; any split into strips gives the same result.
 * Sobel, Laplace checks: null pointer -8; width/height < 1, a step shorter
 * than its row or a 16s/32f step not a multiple of its element -6; mode not
 * 0, 1, 2, 4 -5; a continuation before an image has started -5. Box sum:
 * null -8, step < 1 -14, size -6, misaligned 16s/32f step -108, mode outside
 * 0..4 -5 (3 acts as a whole image), continuation before a start -5. All
 * then refuse a state of another family or pixel width (-17) and a ROI wider
 * than the state's (-6). The box sum does not compare steps with the width.
 * Laplace = d2/dx2 smoothed along y + d2/dy2 smoothed along x (size 3: rows
 * 2 0 2 / 0 -8 0 / 2 0 2). Box sum: the unnormalised size x size sum; its 32f
 * column sums run from row to row and carry their rounding.
 *
 * Fixed 3x3 (pSrc, srcStep, pDst, dstStep, [flag,] roiSize[, shift]):
 * Sobel Dx (-1 0 1 across, 1 2 1 down), Dy (1 2 1 across, -1 0 1 down or
 * with flag 1 1 0 -1), D2x, D2y, DxDy; Scharr Dx, Dy with 3 10 3 smoothing.
 * Scharr 8-bit results are shifted right arithmetically by shift & 31, 32f
 * results multiplied by 2^-shift. The destination must not overlap the
 * source. Checks: null -8; step < 1 -14; width < 1 or height < 2 -6; 16s
 * step odd, 32f step not a multiple of 4 -108; flag not 0/1 -5; shift < 0
 * -5; ruxiSobel3x3_D2x_8u16s_C1R also -6 when srcStep < width or dstStep <
 * srcStep. Steps are otherwise not compared with the width.
 * ------------------------------------------------------------------------ */

typedef struct RuxiConvState RuxiConvState;

DERIVI6_API RuxStatus ruxiSobelInitAlloc(int maxRoiWidth, int dataType,
                                         int kernelSize, int yFlip,
                                         int xOrder, int yOrder,
                                         RuxiConvState** ppState);
DERIVI6_API RuxStatus ruxiLaplaceInitAlloc(int maxRoiWidth, int dataType,
                                           int kernelSize,
                                           RuxiConvState** ppState);
DERIVI6_API RuxStatus ruxiBlurInitAlloc(int maxRoiWidth, int dataType,
                                        int kernelSize,
                                        RuxiConvState** ppState);
DERIVI6_API RuxStatus ruxiConvolFree(RuxiConvState** ppState);

DERIVI6_API RuxStatus ruxiSobel_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                          Rux16s* pDst, int dstStep,
                                          RuxiSize* pRoiSize,
                                          RuxiConvState* pState,
                                          int stripMode);
DERIVI6_API RuxStatus ruxiSobel_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                          Rux16s* pDst, int dstStep,
                                          RuxiSize* pRoiSize,
                                          RuxiConvState* pState,
                                          int stripMode);
DERIVI6_API RuxStatus ruxiSobel_32f_C1R(const Rux32f* pSrc, int srcStep,
                                        Rux32f* pDst, int dstStep,
                                        RuxiSize* pRoiSize,
                                        RuxiConvState* pState, int stripMode);
DERIVI6_API RuxStatus ruxiLaplace_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                            Rux16s* pDst, int dstStep,
                                            RuxiSize* pRoiSize,
                                            RuxiConvState* pState,
                                            int stripMode);
DERIVI6_API RuxStatus ruxiLaplace_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                            Rux16s* pDst, int dstStep,
                                            RuxiSize* pRoiSize,
                                            RuxiConvState* pState,
                                            int stripMode);
DERIVI6_API RuxStatus ruxiLaplace_32f_C1R(const Rux32f* pSrc, int srcStep,
                                          Rux32f* pDst, int dstStep,
                                          RuxiSize* pRoiSize,
                                          RuxiConvState* pState,
                                          int stripMode);
DERIVI6_API RuxStatus ruxiBlur_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                         Rux16s* pDst, int dstStep,
                                         RuxiSize* pRoiSize,
                                         RuxiConvState* pState, int stripMode);
DERIVI6_API RuxStatus ruxiBlur_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                         Rux16s* pDst, int dstStep,
                                         RuxiSize* pRoiSize,
                                         RuxiConvState* pState, int stripMode);
DERIVI6_API RuxStatus ruxiBlur_32f_C1R(const Rux32f* pSrc, int srcStep,
                                       Rux32f* pDst, int dstStep,
                                       RuxiSize* pRoiSize,
                                       RuxiConvState* pState, int stripMode);

DERIVI6_API RuxStatus ruxiSobel3x3_Dx_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                                Rux16s* pDst, int dstStep,
                                                RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_Dx_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                                Rux16s* pDst, int dstStep,
                                                RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_Dx_32f_C1R(const Rux32f* pSrc, int srcStep,
                                              Rux32f* pDst, int dstStep,
                                              RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_Dy_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                                Rux16s* pDst, int dstStep,
                                                int flag, RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_Dy_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                                Rux16s* pDst, int dstStep,
                                                int flag, RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_Dy_32f_C1R(const Rux32f* pSrc, int srcStep,
                                              Rux32f* pDst, int dstStep,
                                              int flag, RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_D2x_8u16s_C1R(const Rux8u* pSrc,
                                                 int srcStep, Rux16s* pDst,
                                                 int dstStep,
                                                 RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_D2x_8s16s_C1R(const Rux8s* pSrc,
                                                 int srcStep, Rux16s* pDst,
                                                 int dstStep,
                                                 RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_D2y_8u16s_C1R(const Rux8u* pSrc,
                                                 int srcStep, Rux16s* pDst,
                                                 int dstStep,
                                                 RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_D2y_8s16s_C1R(const Rux8s* pSrc,
                                                 int srcStep, Rux16s* pDst,
                                                 int dstStep,
                                                 RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_DxDy_8u16s_C1R(const Rux8u* pSrc,
                                                  int srcStep, Rux16s* pDst,
                                                  int dstStep, int flag,
                                                  RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiSobel3x3_DxDy_8s16s_C1R(const Rux8s* pSrc,
                                                  int srcStep, Rux16s* pDst,
                                                  int dstStep, int flag,
                                                  RuxiSize roiSize);
DERIVI6_API RuxStatus ruxiScharr_Dx_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                              Rux16s* pDst, int dstStep,
                                              RuxiSize roiSize, int shift);
DERIVI6_API RuxStatus ruxiScharr_Dx_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                              Rux16s* pDst, int dstStep,
                                              RuxiSize roiSize, int shift);
DERIVI6_API RuxStatus ruxiScharr_Dx_32f_C1R(const Rux32f* pSrc, int srcStep,
                                            Rux32f* pDst, int dstStep,
                                            RuxiSize roiSize, int shift);
DERIVI6_API RuxStatus ruxiScharr_Dy_8u16s_C1R(const Rux8u* pSrc, int srcStep,
                                              Rux16s* pDst, int dstStep,
                                              int flag, RuxiSize roiSize,
                                              int shift);
DERIVI6_API RuxStatus ruxiScharr_Dy_8s16s_C1R(const Rux8s* pSrc, int srcStep,
                                              Rux16s* pDst, int dstStep,
                                              int flag, RuxiSize roiSize,
                                              int shift);
DERIVI6_API RuxStatus ruxiScharr_Dy_32f_C1R(const Rux32f* pSrc, int srcStep,
                                            Rux32f* pDst, int dstStep,
                                            int flag, RuxiSize roiSize,
                                            int shift);

/* @@family:features@@ */

/* ------------------------------------------------------------------------
 * Feature detection: Canny edges and corner eigenvalues.
 *
 * ruxiCanny_16s8u_C1R(pSrcDx, srcDxStep, pSrcDy, srcDyStep, pDstEdges,
 * dstEdgeStep, roiSize, lowThreshold, highThreshold, pBuffer) marks edges
 * (255, else 0) from 16-bit x and y derivatives: magnitude |dx| + |dy|;
 * pixels at or below lowThreshold are no candidates; a candidate survives
 * when it is larger than both neighbours along its gradient direction
 * (horizontal when |dy| < 0.4142 |dx|, vertical when 2.4142 |dx| < |dy|,
 * else the diagonal matching the signs, 0 counting as positive); survivors
 * above highThreshold are edges, as is every survivor 8-connected to an
 * edge through survivors. pBuffer holds ruxiCannyGetSize(roiSize) bytes,
 * 12 (W + 2)(H + 2), at any address. Checks: null -8; step < 1 -14; size < 1
 * or a ROI whose buffer size does not fit an int -6; odd derivative step
 * -108; lowThreshold < 0 or not highThreshold >= lowThreshold -5.
 * ruxiCannyGetSize: size < 1 or a size beyond INT_MAX -6, then null -8.
 *
 * Corners (pSrc, srcStep, pDst, dstStep, roiSize, apertureSize, blockSize,
 * pBuffer), 8u, 8s or 32f source: with Sobel derivatives dx, dy of size
 * apertureSize (3, 5, 7; borders replicated) and sums over blockSize x
 * blockSize blocks (3, 5, 7), A = s sum dx^2, B = s sum dx dy, C = s sum
 * dy^2 and s = 1 / (255 (2^(apertureSize - 1) blockSize)^2). The
 * derivatives are exact: 8-bit sources with aperture 7, whose derivatives
 * pass 16 bits, are filtered in float, so 8u, 8s and 32f sources of equal
 * values give equal results.
 * ruxiEigenValsVecs writes 6 floats per pixel: l1 >= l2 and the unit
 * eigenvectors (x1, y1), (x2, y2); all 0 when min(A, C) < 0.01 max(A, C) or
 * AC - B^2 < 0.01 max(A, C); A, C, 1, 0, 0, 1 when |B| < 0.01 max(A, C).
 * ruxiMinEigenVal writes the smaller eigenvalue of [[A, B], [B, C]].
 * pBuffer holds the GetSize result, 12 roiWidth (max(aperture, block, 7) + 1)
 * bytes, whatever the height. Each call creates and releases five filter
 * states. Checks: null -8; width or height < 1, srcStep below a row (or a
 * 32f srcStep not a multiple of 4), dstStep below a row (24 W eigenvectors,
 * 4 W minimum) or not a multiple of 4, an aperture or block size other than
 * 3, 5, 7, or a buffer size beyond INT_MAX -6; no memory for the states -9.
 * GetSize(roiWidth, apertureSize, blockSize, pBufferSize): roiWidth < 1, a
 * bad size or a result beyond INT_MAX -6, then null -8.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiCannyGetSize(RuxiSize roiSize, int* pBufferSize);
DERIVI6_API RuxStatus ruxiCanny_16s8u_C1R(const Rux16s* pSrcDx, int srcDxStep,
                                          const Rux16s* pSrcDy, int srcDyStep,
                                          Rux8u* pDstEdges, int dstEdgeStep,
                                          RuxiSize roiSize,
                                          Rux32f lowThreshold,
                                          Rux32f highThreshold,
                                          Rux8u* pBuffer);

DERIVI6_API RuxStatus ruxiEigenValsVecsGetSize(int roiWidth, int apertureSize,
                                               int blockSize,
                                               int* pBufferSize);
DERIVI6_API RuxStatus ruxiMinEigenValGetSize(int roiWidth, int apertureSize,
                                             int blockSize, int* pBufferSize);
DERIVI6_API RuxStatus ruxiEigenValsVecs_8u32f_C1R(
    const Rux8u* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize roiSize, int apertureSize, int blockSize, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiEigenValsVecs_8s32f_C1R(
    const Rux8s* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize roiSize, int apertureSize, int blockSize, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiEigenValsVecs_32f_C1R(
    const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize roiSize, int apertureSize, int blockSize, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMinEigenVal_8u32f_C1R(
    const Rux8u* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize roiSize, int apertureSize, int blockSize, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMinEigenVal_8s32f_C1R(
    const Rux8s* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize roiSize, int apertureSize, int blockSize, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMinEigenVal_32f_C1R(
    const Rux32f* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize roiSize, int apertureSize, int blockSize, Rux8u* pBuffer);

/* @@family:morphology@@ */

/* ------------------------------------------------------------------------
 * Grey morphology: erosion (minimum) and dilation (maximum) over a
 * structuring element, whole image or strip by strip.
 *
 * ruxiMorphologyInitAlloc(maxRoiWidth, dataType, channels, maskSize, anchor,
 * shape, pMaskValues, ppState) builds a state for one element and one pixel
 * type (ruxType8u or ruxType32f, 1, 3 or 4 channels) serving ROIs up to
 * maxRoiWidth wide. Shapes: ruxMorphShapeRect, ruxMorphShapeCross (row
 * anchor.y and column anchor.x), ruxMorphShapeEllipse (stored as a mask; the
 * middle row of an odd-height ellipse spans its whole width) and
 * ruxMorphShapeMask (pMaskValues: maskSize.width x maskSize.height ints in
 * row order, nonzero = member). Checks: ppState null -8; maxRoiWidth or mask
 * size < 1 -6; data type -12; channels -12; anchor outside the element
 * (negative included) -11; shape -11; shape mask without values -8; a state
 * whose row stride or block size would not fit the address range -6. Then
 * *ppState is set to null; allocation failure -9.
 * ruxiMorphologyFree(ppState): -8 for a null ppState, else releases the state
 * held in *ppState (if any) and sets it to null; returns 0.
 *
 * Strip functions (pSrc, srcStep, pDst, dstStep, pRoiSize, pState, mode):
 * _Rect, _Cross and the unnamed (mask) variants need a state of that shape,
 * type and channel count. pRoiSize->height is the number of source rows on
 * entry and the number of destination rows written on return. Modes:
 * ruxStripWhole; or ruxStripFirst, any number of ruxStripMiddle and one
 * ruxStripLast (which may have 0 rows). Borders replicate the first and
 * last column and the first and last row of the image. 32f values are
 * ordered by bit pattern (-0.0 below +0.0, NaNs beyond the infinities on
 * their sign's side) and results are input patterns. An element without
 * members gives 255 / 0 (8u) or the patterns 0x7FFFFFFF / 0xFFFFFFFF (32f).
 * A finishing strip writes exactly the rows the image still owes, so the
 * image's output has as many rows as its source, however it was split.
 * Checks: (32f) a step not a multiple of 4 -108; null pointer -8; width < 1
 * or above the state's maximum, height < 0 -6; state of another type,
 * channel count or shape -17; a step shorter than the row -14; unknown mode
 * -11. Returns ruxStatusNoOperation (1) with height 0 for a middle or last
 * strip when no image is in progress, and for an empty whole, first or
 * middle strip. Only ROI bytes of the destination are written.
 * ------------------------------------------------------------------------ */

typedef struct RuxiMorphState RuxiMorphState;

enum {
  ruxMorphShapeRect = 0,
  ruxMorphShapeCross = 1,
  ruxMorphShapeEllipse = 2,
  ruxMorphShapeMask = 100
};

DERIVI6_API RuxStatus ruxiMorphologyInitAlloc(int maxRoiWidth, int dataType,
                                              int channels, RuxiSize maskSize,
                                              RuxiPoint anchor, int shape,
                                              const Rux32s* pMaskValues,
                                              RuxiMorphState** ppState);
DERIVI6_API RuxStatus ruxiMorphologyFree(RuxiMorphState** ppState);
DERIVI6_API RuxStatus ruxiErodeStrip_Rect_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Rect_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Rect_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Cross_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Cross_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Cross_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Rect_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Rect_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Rect_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Cross_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Cross_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_Cross_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiErodeStrip_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Rect_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Rect_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Rect_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Cross_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Cross_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Cross_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_8u_C3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_8u_C4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Rect_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Rect_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Rect_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Cross_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Cross_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_Cross_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_32f_C3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);
DERIVI6_API RuxStatus ruxiDilateStrip_32f_C4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
    int dstStep, RuxiSize* pRoiSize, RuxiMorphState* pState, int mode);

/* @@family:distance-fill@@ */

/* ------------------------------------------------------------------------
 * Distance transform and flood fill.
 *
 * ruxiDistanceTransform_3x3/5x5_8u32f_C1R write, for every pixel of an 8u
 * image, the chamfer distance to the nearest zero pixel: the cheapest path of
 * steps through the 3x3 (or 5x5) neighbourhood, each step costing pMetrics[0]
 * (horizontal or vertical), pMetrics[1] (diagonal) or, for 5x5, pMetrics[2]
 * (knight's move). Costs become fixed-point integers with 18 fractional bits
 * (rounded half to even) and the result is exact in that arithmetic; a pixel
 * with no zero pixel reachable reads 4096.0. Costs are limited to the
 * fixed-point range and sums saturate at 4096.0 and -4096.0, so no cost
 * overflows. The destination is the work area; nothing is allocated.
 * Checks: null pointer -8; negative width or height, srcStep < width,
 * dstStep < 4 x width or not a multiple of 4 -6. An empty ROI returns 0 and
 * writes nothing.
 * ruxiGetDistanceTransformMask(maskType, pMetrics) writes the costs of a
 * standard metric: 30 3x3 chessboard, 31 3x3 city block, 32 3x3 Euclidean,
 * 52 5x5 Euclidean (two values, or three for 52). Null -8, other codes -11.
 *
 * Flood fills set every pixel connected to the seed (4- or 8-connected) to
 * newVal and write the filled region's record. The plain fills join pixels
 * equal to the seed's value (32f: neither less nor greater, so +0.0 equals
 * -0.0 and NaN equals everything); when the seed already equals newVal they
 * return 0 and write nothing, not even the record. The gradient fills join a
 * pixel p next to a region pixel q when q - minDelta <= p <= q + maxDelta,
 * comparing the values the image held before the call; they always fill the
 * seed and write the record.
 * pBuffer is a work buffer of at least the size that ruxiFloodFillGetSize
 * (plain) or ruxiFloodFillGetSize_Grad (gradient) reports for the ROI; a fill
 * never touches bytes past that size. The queries return -6 for a width or
 * height below 1 or a size that does not fit an int, -8 for a null pointer.
 * Checks of the fills: null pointer -8, step < 1 -14, width or height < 1 or
 * a ROI whose buffer size cannot be reported -6, 32f step not a multiple of 4
 * -108, seed outside the ROI -11, 8u newVal outside 0..255 -5; gradient 8u:
 * minDelta < 0, maxDelta < 0 or minDelta + maxDelta > 255 -11; gradient 32f:
 * minDelta < 0 or maxDelta < 0 -11.
 * ------------------------------------------------------------------------ */

/* The filled region: pixel count, fill value and bounding rectangle. */
typedef struct RuxiFillRegion {
  Rux64f area;
  Rux64f value;
  RuxiRect rect;
} RuxiFillRegion;

DERIVI6_API RuxStatus ruxiDistanceTransform_3x3_8u32f_C1R(
    const Rux8u* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize roiSize, const Rux32f* pMetrics);
DERIVI6_API RuxStatus ruxiDistanceTransform_5x5_8u32f_C1R(
    const Rux8u* pSrc, int srcStep, Rux32f* pDst, int dstStep,
    RuxiSize roiSize, const Rux32f* pMetrics);
DERIVI6_API RuxStatus ruxiGetDistanceTransformMask(int maskType,
                                                   Rux32f* pMetrics);

DERIVI6_API RuxStatus ruxiFloodFillGetSize(RuxiSize roiSize,
                                           int* pBufferSize);
DERIVI6_API RuxStatus ruxiFloodFill_4Con_8u_C1IR(Rux8u* pSrcDst,
                                                 int srcDstStep,
                                                 RuxiSize roiSize,
                                                 RuxiPoint seed, int newVal,
                                                 RuxiFillRegion* pRegion,
                                                 void* pBuffer);
DERIVI6_API RuxStatus ruxiFloodFill_8Con_8u_C1IR(Rux8u* pSrcDst,
                                                 int srcDstStep,
                                                 RuxiSize roiSize,
                                                 RuxiPoint seed, int newVal,
                                                 RuxiFillRegion* pRegion,
                                                 void* pBuffer);
DERIVI6_API RuxStatus ruxiFloodFill_4Con_32f_C1IR(Rux32f* pSrcDst,
                                                  int srcDstStep,
                                                  RuxiSize roiSize,
                                                  RuxiPoint seed,
                                                  Rux32f newVal,
                                                  RuxiFillRegion* pRegion,
                                                  void* pBuffer);
DERIVI6_API RuxStatus ruxiFloodFill_8Con_32f_C1IR(Rux32f* pSrcDst,
                                                  int srcDstStep,
                                                  RuxiSize roiSize,
                                                  RuxiPoint seed,
                                                  Rux32f newVal,
                                                  RuxiFillRegion* pRegion,
                                                  void* pBuffer);

DERIVI6_API RuxStatus ruxiFloodFillGetSize_Grad(RuxiSize roiSize,
                                                int* pBufferSize);
DERIVI6_API RuxStatus ruxiFloodFill_Grad4Con_8u_C1IR(
    Rux8u* pSrcDst, int srcDstStep, RuxiSize roiSize, RuxiPoint seed,
    int newVal, int minDelta, int maxDelta, RuxiFillRegion* pRegion,
    void* pBuffer);
DERIVI6_API RuxStatus ruxiFloodFill_Grad8Con_8u_C1IR(
    Rux8u* pSrcDst, int srcDstStep, RuxiSize roiSize, RuxiPoint seed,
    int newVal, int minDelta, int maxDelta, RuxiFillRegion* pRegion,
    void* pBuffer);
DERIVI6_API RuxStatus ruxiFloodFill_Grad4Con_32f_C1IR(
    Rux32f* pSrcDst, int srcDstStep, RuxiSize roiSize, RuxiPoint seed,
    Rux32f newVal, Rux32f minDelta, Rux32f maxDelta, RuxiFillRegion* pRegion,
    void* pBuffer);
DERIVI6_API RuxStatus ruxiFloodFill_Grad8Con_32f_C1IR(
    Rux32f* pSrcDst, int srcDstStep, RuxiSize roiSize, RuxiPoint seed,
    Rux32f newVal, Rux32f minDelta, Rux32f maxDelta, RuxiFillRegion* pRegion,
    void* pBuffer);

/* @@family:pyramids@@ */

/* ------------------------------------------------------------------------
 * Gaussian pyramids: one level down or up.
 *
 * PyrDown smooths the W x H source ROI with the 5 x 5 kernel
 * (1 4 6 4 1) x (1 4 6 4 1) / 256 and keeps every second pixel of every
 * second row: W and H must be even, the destination is W/2 x H/2. PyrUp
 * inserts zeros between the pixels and smooths the 2W x 2H grid with the
 * same kernel times 4: the destination is 2W x 2H. Borders are reflected
 * about the first and last pixel without repeating it (-1 is 1, W is W - 2;
 * up, on the zero-inserted grid). Channels are filtered independently.
 * 8u and 8s results are exact and round halves up: (S + 128) >> 8 down,
 * (S + 32) >> 6 up (arithmetic shift for 8s). 32f results are the sum of
 * the float horizontal sums times 1/256 (down) or 1/64 (up).
 *
 * pBuffer is caller memory of at least the size that
 * ruxiPyrDownGetBufSize_Gauss5x5 / ruxiPyrUpGetBufSize_Gauss5x5 report for
 * the ROI width, type and channels; any alignment. Nothing past that size is
 * touched. Steps are in bytes; the source is only read.
 *
 * Checks: pSrc, pDst or pBuffer null -8; then -6 for W or H < 0, a source
 * step shorter than W pixels, a destination step shorter than W/2 (down) or
 * 2W (up) pixels, a 32f step not a multiple of 4, W or H odd (down), or a
 * width whose buffer size exceeds int32. An empty ROI then returns 0 and
 * writes nothing.
 *
 * Size queries (roiWidth, ruxType8u/8s/32f, channels, pBufferSize): null
 * -8; otherwise *pBufferSize is set to 0, then width < 0 (or odd, down) -6,
 * channels not 1 or 3 -53, unknown type -12, a size beyond int32 -6.
 * Down: ((C (2 (w/2) + 48) + 15) & ~15) x 6 for 8u/8s,
 *       ((C (4 (w/2) + 96) + 15) & ~15) x 6 for 32f;
 * up:   ((C (8 w + 96) + 15) & ~15) x 3 for every type.
 *
 * m6_rxcvPyrDownG5x5_8u/8s: the 8-bit level-down kernels under the wrappers
 * with the channel count (1 or 3; anything else stops the process) as the
 * last argument. They check nothing else and return 0.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiPyrDown_Gauss5x5_8u_C1R(const Rux8u* pSrc,
                                                  int srcStep, Rux8u* pDst,
                                                  int dstStep,
                                                  RuxiSize roiSize,
                                                  Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrDown_Gauss5x5_8u_C3R(const Rux8u* pSrc,
                                                  int srcStep, Rux8u* pDst,
                                                  int dstStep,
                                                  RuxiSize roiSize,
                                                  Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrDown_Gauss5x5_8s_C1R(const Rux8s* pSrc,
                                                  int srcStep, Rux8s* pDst,
                                                  int dstStep,
                                                  RuxiSize roiSize,
                                                  Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrDown_Gauss5x5_8s_C3R(const Rux8s* pSrc,
                                                  int srcStep, Rux8s* pDst,
                                                  int dstStep,
                                                  RuxiSize roiSize,
                                                  Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrDown_Gauss5x5_32f_C1R(const Rux32f* pSrc,
                                                   int srcStep, Rux32f* pDst,
                                                   int dstStep,
                                                   RuxiSize roiSize,
                                                   Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrDown_Gauss5x5_32f_C3R(const Rux32f* pSrc,
                                                   int srcStep, Rux32f* pDst,
                                                   int dstStep,
                                                   RuxiSize roiSize,
                                                   Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrUp_Gauss5x5_8u_C1R(const Rux8u* pSrc, int srcStep,
                                                Rux8u* pDst, int dstStep,
                                                RuxiSize roiSize,
                                                Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrUp_Gauss5x5_8u_C3R(const Rux8u* pSrc, int srcStep,
                                                Rux8u* pDst, int dstStep,
                                                RuxiSize roiSize,
                                                Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrUp_Gauss5x5_8s_C1R(const Rux8s* pSrc, int srcStep,
                                                Rux8s* pDst, int dstStep,
                                                RuxiSize roiSize,
                                                Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrUp_Gauss5x5_8s_C3R(const Rux8s* pSrc, int srcStep,
                                                Rux8s* pDst, int dstStep,
                                                RuxiSize roiSize,
                                                Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrUp_Gauss5x5_32f_C1R(const Rux32f* pSrc,
                                                 int srcStep, Rux32f* pDst,
                                                 int dstStep,
                                                 RuxiSize roiSize,
                                                 Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrUp_Gauss5x5_32f_C3R(const Rux32f* pSrc,
                                                 int srcStep, Rux32f* pDst,
                                                 int dstStep,
                                                 RuxiSize roiSize,
                                                 Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiPyrDownGetBufSize_Gauss5x5(int roiWidth,
                                                     int dataType,
                                                     int channels,
                                                     int* pBufferSize);
DERIVI6_API RuxStatus ruxiPyrUpGetBufSize_Gauss5x5(int roiWidth, int dataType,
                                                   int channels,
                                                   int* pBufferSize);
DERIVI6_API RuxStatus m6_rxcvPyrDownG5x5_8u(const Rux8u* pSrc, int srcStep,
                                            Rux8u* pDst, int dstStep,
                                            RuxiSize roiSize, Rux8u* pBuffer,
                                            int channels);
DERIVI6_API RuxStatus m6_rxcvPyrDownG5x5_8s(const Rux8s* pSrc, int srcStep,
                                            Rux8s* pDst, int dstStep,
                                            RuxiSize roiSize, Rux8u* pBuffer,
                                            int channels);

/* @@family:matching@@ */

/* ------------------------------------------------------------------------
 * Template matching and its block kernels.
 *
 * ruxiMatchTemplate_<measure>_<type>_C1R slides a w x h template over a W x H
 * source (both 8u, both 8s or both 32f) and writes one 32f value per
 * placement into a (W - w + 1) x (H - h + 1) result; result (x, y) belongs to
 * the template's top-left pixel on source pixel (x, y). With the window I,
 * the template T, N = w * h, K = sum (I - T)^2 (SqDiff measures) or
 * sum I * T (the others), S1 = sum I, S2 = sum I^2, T1 = sum T, T2 = sum T^2,
 * eps = 2^-23 and rs(v) = 1 / sqrt(v):
 *   SqDiff, Corr       K
 *   SqDiffNormed,
 *   CorrNormed         K * rs(|S2| + eps) * rs(|T2| + eps)
 *   Coeff              K - S1 * T1 / N
 *   CoeffNormed        (K - S1 * T1 / N) * rs(|S2 - S1^2 / N| + eps)
 *                        * rs(|T2 - T1^2 / N| + eps)
 * 8-bit sums are exact 64-bit integers, 32f sums doubles; the formula runs
 * in double and the result is rounded to float. pBuffer is a work buffer of
 * at least the size that ruxiMatchTemplateGetBufSize_<measure> reports for
 * the same sizes and type; nothing is allocated. The sums are direct, so the
 * cost grows with W x H x w x h: on a 1920 x 1080 source a transform-based
 * matcher overtakes the 8-bit functions at templates of about 120 x 120 and
 * the 32f ones at about 35 x 35 (40 x 40 if it works in double). Checks:
 * null pointer -8; template below 1 x 1 or larger than the source -6;
 * template, source or result step shorter than its row -14; 32f source or
 * template step, or any result step, not a multiple of 4 -14; sizes whose
 * buffer size would not fit an int -6.
 *
 * ruxiMatchTemplateGetBufSize_<measure> writes the buffer size in bytes for
 * the sizes and data type (ruxType8u, ruxType8s or ruxType32f). Checks: null
 * pointer -8, then *pBufferSize = 0; template below 1 x 1 or larger than the
 * source -6; unknown type -12; a size that does not fit an int -6.
 *
 * Block kernels (no checks; len may be 0, a negative len counts as 0):
 * sums, sums of squared differences and dot products of len consecutive
 * elements. 8-bit results are exact (the 8u sum modulo 2^32); 32f results
 * are accumulated in double.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiMatchTemplateGetBufSize_SqDiff(RuxiSize srcRoiSize,
    RuxiSize tplRoiSize, int dataType, int* pBufferSize);
DERIVI6_API RuxStatus ruxiMatchTemplateGetBufSize_SqDiffNormed(RuxiSize srcRoiSize,
    RuxiSize tplRoiSize, int dataType, int* pBufferSize);
DERIVI6_API RuxStatus ruxiMatchTemplateGetBufSize_Corr(RuxiSize srcRoiSize,
    RuxiSize tplRoiSize, int dataType, int* pBufferSize);
DERIVI6_API RuxStatus ruxiMatchTemplateGetBufSize_CorrNormed(RuxiSize srcRoiSize,
    RuxiSize tplRoiSize, int dataType, int* pBufferSize);
DERIVI6_API RuxStatus ruxiMatchTemplateGetBufSize_Coeff(RuxiSize srcRoiSize,
    RuxiSize tplRoiSize, int dataType, int* pBufferSize);
DERIVI6_API RuxStatus ruxiMatchTemplateGetBufSize_CoeffNormed(RuxiSize srcRoiSize,
    RuxiSize tplRoiSize, int dataType, int* pBufferSize);
DERIVI6_API RuxStatus ruxiMatchTemplate_SqDiff_8u32f_C1R(const Rux8u* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8u* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_SqDiff_8s32f_C1R(const Rux8s* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8s* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_SqDiff_32f_C1R(const Rux32f* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux32f* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_SqDiffNormed_8u32f_C1R(const Rux8u* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8u* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_SqDiffNormed_8s32f_C1R(const Rux8s* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8s* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_SqDiffNormed_32f_C1R(const Rux32f* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux32f* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_Corr_8u32f_C1R(const Rux8u* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8u* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_Corr_8s32f_C1R(const Rux8s* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8s* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_Corr_32f_C1R(const Rux32f* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux32f* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_CorrNormed_8u32f_C1R(const Rux8u* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8u* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_CorrNormed_8s32f_C1R(const Rux8s* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8s* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_CorrNormed_32f_C1R(const Rux32f* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux32f* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_Coeff_8u32f_C1R(const Rux8u* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8u* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_Coeff_8s32f_C1R(const Rux8s* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8s* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_Coeff_32f_C1R(const Rux32f* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux32f* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_CoeffNormed_8u32f_C1R(const Rux8u* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8u* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_CoeffNormed_8s32f_C1R(const Rux8s* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux8s* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API RuxStatus ruxiMatchTemplate_CoeffNormed_32f_C1R(const Rux32f* pSrc,
    int srcStep, RuxiSize srcRoiSize, const Rux32f* pTpl, int tplStep,
    RuxiSize tplRoiSize, Rux32f* pDst, int dstStep, Rux8u* pBuffer);
DERIVI6_API uint32_t m6_rxcvSumPixels_8u_C1(const Rux8u* p, int len);
DERIVI6_API int32_t m6_rxcvSumPixels_8s_C1(const Rux8s* p, int len);
DERIVI6_API uint64_t m6_rxcvCmpBlocksL2_8u_C1(const Rux8u* a, const Rux8u* b,
                                              int len);
DERIVI6_API uint64_t m6_rxcvCmpBlocksL2_8s_C1(const Rux8s* a, const Rux8s* b,
                                              int len);
DERIVI6_API uint64_t m6_rxcvCrossCorr_8u_C1(const Rux8u* a, const Rux8u* b,
                                            int len);
DERIVI6_API int64_t m6_rxcvCrossCorr_8s_C1(const Rux8s* a, const Rux8s* b,
                                           int len);
DERIVI6_API Rux64f rxcvSumPixels_32f_C1(const Rux32f* p, int len);
DERIVI6_API Rux64f rxcvCmpBlocksL2_32f_C1(const Rux32f* a, const Rux32f* b,
                                          int len);
DERIVI6_API Rux64f rxcvCrossCorr_32f_C1(const Rux32f* a, const Rux32f* b,
                                        int len);

/* @@family:motion-geometry@@ */

/* ------------------------------------------------------------------------
 * Motion history, fast arctangent and line sampling.
 *
 * ruxiUpdateMotionHistory_8u32f_C1IR: per pixel, a nonzero silhouette byte
 * stamps `timestamp` into the history image; otherwise a history value below
 * thr = timestamp - mhiDuration (rounded to float) becomes +0.0 and any other
 * value is kept. Values are compared as sign-magnitude bit patterns: -0.0 is
 * below +0.0, NaN patterns sort beyond the infinity of their sign. Checks:
 * null pointer -8; negative size, silStep < width, mhiStep < 4 x width or not
 * a multiple of 4: -6; mhiDuration < 0: -11 (NaN passes); an empty ROI
 * returns 0 untouched. The kernel m6_rxcv... takes width, height and the bit
 * patterns of timestamp and thr, checks nothing and returns 0.
 *
 * ruxibFastArctan_32f: pDst[i] = direction of (pSrcX[i], pSrcY[i]) in degrees
 * by a quadratic approximation (error about 0.14 degrees), in about
 * [-0.1405, 360.1405]; (0, 0) gives -0.1405 and a negative-zero y with
 * positive x gives 360.1405. Checks: null pSrcY, pSrcX, pDst -8; len < 0 -6;
 * len 0 writes nothing. An infinite or NaN input affects only its own result.
 *
 * ruxiSampleLine_...: copies the pixels of the 8-connected digital line from
 * pt1 to pt2, both included, into the contiguous pDst, which receives
 * max(|dx|, |dy|) + 1 pixels of all their channels. Checks: null pSrc or pDst
 * -8; srcStep < 1 -14; width or height < 1 -6; 32f srcStep not a multiple of
 * 4 -108; a point outside roiSize or srcStep shorter than one row: -2.
 * ------------------------------------------------------------------------ */

DERIVI6_API RuxStatus ruxiUpdateMotionHistory_8u32f_C1IR(
    const Rux8u* pSilhouette, int silStep, Rux32f* pMHI, int mhiStep,
    RuxiSize roiSize, Rux32f timestamp, Rux32f mhiDuration);
DERIVI6_API int m6_rxcvUpdateMotionHistory_8u32f_C1IR(
    const Rux8u* pSilhouette, int silStep, Rux32f* pMHI, int mhiStep, int width,
    int height, Rux32s timestamp, Rux32s thr);

DERIVI6_API RuxStatus ruxibFastArctan_32f(const Rux32f* pSrcY,
                                          const Rux32f* pSrcX, Rux32f* pDst,
                                          int len);

DERIVI6_API RuxStatus ruxiSampleLine_8u_C1R(const Rux8u* pSrc, int srcStep,
                                            RuxiSize roiSize, Rux8u* pDst,
                                            RuxiPoint pt1, RuxiPoint pt2);
DERIVI6_API RuxStatus ruxiSampleLine_8u_C3R(const Rux8u* pSrc, int srcStep,
                                            RuxiSize roiSize, Rux8u* pDst,
                                            RuxiPoint pt1, RuxiPoint pt2);
DERIVI6_API RuxStatus ruxiSampleLine_32f_C1R(const Rux32f* pSrc, int srcStep,
                                             RuxiSize roiSize, Rux32f* pDst,
                                             RuxiPoint pt1, RuxiPoint pt2);
DERIVI6_API RuxStatus ruxiSampleLine_32f_C3R(const Rux32f* pSrc, int srcStep,
                                             RuxiSize roiSize, Rux32f* pDst,
                                             RuxiPoint pt1, RuxiPoint pt2);

#ifdef __cplusplus
}
#endif

#endif /* DERIVI6_H_ */
