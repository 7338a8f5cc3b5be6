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
 * Platform adaptations (64-bit builds):
 *  - Pointer-sized fields grow to 8 bytes: the version record's three string
 *    pointers, and the heap address that the aligned allocator keeps in front
 *    of each block (see _rxcvAlloc).
 *  - Byte counts of the allocator are size_t.
 * On 32-bit x86 the layouts are the original ones.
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

/* @@family:filters@@ */

/* @@family:features@@ */

/* @@family:morphology@@ */

/* @@family:distance-fill@@ */

/* @@family:pyramids@@ */

/* @@family:matching@@ */

/* @@family:motion-geometry@@ */

#ifdef __cplusplus
}
#endif

#endif /* DERIVI6_H_ */
