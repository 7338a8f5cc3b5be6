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

/* @@family:morphology@@ */

/* @@family:distance-fill@@ */

/* @@family:pyramids@@ */

/* @@family:matching@@ */

/* @@family:motion-geometry@@ */

#ifdef __cplusplus
}
#endif

#endif /* DERIVI6_H_ */
