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

/* @@family:statistics@@ */

/* @@family:minmax@@ */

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
