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

/* @@family:features@@ */

/* @@family:morphology@@ */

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

/* @@family:matching@@ */

/* @@family:motion-geometry@@ */

#ifdef __cplusplus
}
#endif

#endif /* DERIVI6_H_ */
