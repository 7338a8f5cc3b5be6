// SPDX-License-Identifier: BSD-3-Clause
// Linear filters: the filter states and their Sobel, Laplace and box-sum
// strips, and the fixed 3x3 Sobel and Scharr derivatives. A state comes from
// fuzzed constructor arguments and then serves a run of strip calls in valid
// and invalid sequences; the target keeps the state's pending-row count as
// the strip protocol defines it, so it knows each call's status and how many
// rows it writes. Strips never write more than that nor outside their ROI,
// a finished image equals one whole call on a fresh state, and 8-bit
// results equal a direct correlation with replicated borders.
#include <algorithm>
#include <vector>

#include "harness.h"

using namespace derivi6_fuzz;

namespace {

// Inputs where in.pick(3) is 0 go to runFixed, which compares one fixed 3x3 Sobel or Scharr call
// with correlate. All other inputs build a state through makeState, and expectedInit predicts its
// status. runStrips then drives that state with a series of strip calls. It keeps its own copy of
// the pending-row count, predicts each call's status and written rows, and gathers accepted rows
// into an Image. When a strip ends an image of one width, checkWhole replays the gathered source
// through a fresh state in one whole call. For 8-bit sources it also checks against reference,
// which builds its kernels with kernelOf.
enum Filter { kSobel, kLaplace, kBox };

// Coefficients of (1 + z)^(size - order - 1) (z - 1)^order, lowest power
// first.
std::vector<long> kernelOf(int size, int order) {
  // The loop starts from the polynomial 1 and multiplies by one binomial size - 1 times, giving
  // size coefficients. Example: size 3, order 1 goes {1} -> {-1, 1} -> {-1, 0, 1}. Order 0 gives
  // {1, 2, 1}, and order 2 gives {1, -2, 1}.
  std::vector<long> c{1};
  for (int i = 0; i < size - 1; ++i) {
    const int sign = i < order ? -1 : 1;  // (z - 1) factors, then (1 + z)
    std::vector<long> next(c.size() + 1, 0);
    for (size_t j = 0; j < c.size(); ++j) {
      // Multiplying by (sign + z): each coefficient adds sign times itself to the same power and
      // itself to the next power.
      next[j] += sign * c[j];
      next[j + 1] += c[j];
    }
    c = next;
  }
  return c;
}

// sum ky[i] kx[j] src(x + j - r, y + i - r) with replicated borders.
template <typename T>
long correlate(const std::vector<T>& src, int width, int height, int x, int y,
               const std::vector<long>& kx, const std::vector<long>& ky) {
  // The radius comes from kx alone. Every caller passes kx and ky of the same length.
  const int r = static_cast<int>(kx.size()) / 2;
  long sum = 0;
  for (size_t i = 0; i < ky.size(); ++i) {
    // Clamping replicates the edge rows and columns, so a 1x1 image reads its one pixel for every
    // tap.
    const int sy = std::clamp(y + static_cast<int>(i) - r, 0, height - 1);
    long rowSum = 0;
    for (size_t j = 0; j < kx.size(); ++j) {
      const int sx = std::clamp(x + static_cast<int>(j) - r, 0, width - 1);
      rowSum += kx[j] * static_cast<long>(src[static_cast<size_t>(sy) * width + sx]);
    }
    // Each kernel row's sum is weighted once by ky. For these separable kernels that equals the
    // full double sum.
    sum += ky[i] * rowSum;
  }
  return sum;
}

// Results outside -32768..32767 are clamped, not wrapped, to match the 16-bit destination.
int16_t saturate16(long v) { return static_cast<int16_t>(std::clamp(v, -32768L, 32767L)); }

// Raw constructor arguments, left unvalidated so that expectedInit can judge them and checkWhole
// can rebuild an identical state.
struct StateArgs {
  Filter filter;
  int maxRoiWidth, dataType, size, yFlip, xOrder, yOrder;
};

// The conditions are listed in the target's check order, with the null pointer first and the data
// type last. A bad type therefore decides the status only when everything before it is valid.
RuxStatus expectedInit(const StateArgs& a, bool null) {
  const bool badSize = a.size != 3 && a.size != 5 && a.size != 7;
  const bool badType =
      a.dataType != ruxType8u && a.dataType != ruxType8s && a.dataType != ruxType32f;
  Expected e;
  e.when(null, ruxStatusNullPtr).when(a.maxRoiWidth < 1, ruxStatusBadSize);
  if (a.filter == kSobel) {
    // Only Sobel checks yFlip for 0 or 1 and each derivative order against the kernel size. With
    // size 5, an order of 5 is BadSize.
    e.when(a.yFlip != 0 && a.yFlip != 1, ruxStatusBadArg)
        .when(badSize || a.xOrder < 0 || a.xOrder >= a.size || a.yOrder < 0 ||
                  a.yOrder >= a.size,
              ruxStatusBadSize);
  } else {
    e.when(badSize, ruxStatusBadSize);
  }
  return e.when(badType, ruxStatusBadArg).status();
}

// Laplace and box states ignore the Sobel-only fields yFlip, xOrder and yOrder.
RuxStatus makeState(const StateArgs& a, RuxiConvState** pp) {
  switch (a.filter) {
    case kSobel:
      return ruxiSobelInitAlloc(a.maxRoiWidth, a.dataType, a.size, a.yFlip, a.xOrder,
                                a.yOrder, pp);
    case kLaplace: return ruxiLaplaceInitAlloc(a.maxRoiWidth, a.dataType, a.size, pp);
    default: return ruxiBlurInitAlloc(a.maxRoiWidth, a.dataType, a.size, pp);
  }
}

template <typename S, typename D>
using StripFn = RuxStatus (*)(const S*, int, D*, int, RuxiSize*, RuxiConvState*, int);

// The pointer parameter is never read. It only selects the overload by source type, and callers
// pass a null pointer cast to const S*.
StripFn<Rux8u, Rux16s> stripFn(const Rux8u*, Filter f) {
  return f == kSobel ? ruxiSobel_8u16s_C1R : f == kLaplace ? ruxiLaplace_8u16s_C1R
                                                          : ruxiBlur_8u16s_C1R;
}
StripFn<Rux8s, Rux16s> stripFn(const Rux8s*, Filter f) {
  return f == kSobel ? ruxiSobel_8s16s_C1R : f == kLaplace ? ruxiLaplace_8s16s_C1R
                                                          : ruxiBlur_8s16s_C1R;
}
StripFn<Rux32f, Rux32f> stripFn(const Rux32f*, Filter f) {
  return f == kSobel ? ruxiSobel_32f_C1R : f == kLaplace ? ruxiLaplace_32f_C1R
                                                        : ruxiBlur_32f_C1R;
}

// 8-bit results of a whole image of the state's filter.
template <typename S>
std::vector<int16_t> reference(const StateArgs& a, const std::vector<S>& src, int width,
                               int height) {
  std::vector<int16_t> out;
  std::vector<long> kx, ky, kx2, ky2;
  if (a.filter == kSobel) {
    kx = kernelOf(a.size, a.xOrder);
    ky = kernelOf(a.size, a.yOrder);
    // An odd y order changes sign when yFlip is set. Even-order kernels are symmetric, so they
    // stay as they are.
    if (a.yFlip && a.yOrder % 2) {
      for (long& c : ky) c = -c;
    }
  } else if (a.filter == kLaplace) {
    // The Laplace result is the second x derivative smoothed in y plus the second y derivative
    // smoothed in x, both at the state's size.
    kx = ky = kernelOf(a.size, 0);
    kx2 = ky2 = kernelOf(a.size, 2);
  } else {
    // The box sum weights every tap by 1, so a 3x3 box over a constant 10 gives 90.
    kx = ky = std::vector<long>(a.size, 1);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      long v = a.filter == kLaplace ? correlate(src, width, height, x, y, kx2, ky) +
                                          correlate(src, width, height, x, y, kx, ky2)
                                    : correlate(src, width, height, x, y, kx, ky);
      out.push_back(saturate16(v));
    }
  }
  return out;
}

// The image that a run of strips is building.
template <typename S, typename D>
struct Image {
  // The width shared by every gathered row. srcRows and dstRows are flat and row-major, with width
  // elements per row.
  int width = 0;
  std::vector<S> srcRows;
  std::vector<D> dstRows;
};

template <typename S, typename D>
void checkWhole(const StateArgs& a, const Image<S, D>& image) {
  const int w = image.width;
  // The source rows set the image height, and a complete run of strips must have written exactly
  // that many destination rows.
  const int rows = static_cast<int>(image.srcRows.size()) / w;
  if (static_cast<int>(image.dstRows.size()) != rows * w) {
    fail("an image's strips wrote another number of rows", image.dstRows.size(), rows);
  }
  // A fresh state replays the image, so anything the strips left in the old state cannot hide a
  // difference.
  RuxiConvState* fresh = nullptr;
  if (makeState(a, &fresh) != ruxStatusOk) fail("state rebuild");
  // Page-backed images with tight steps hold the gathered rows for the single whole call.
  PagedImage<S> src(w, rows, 1, w * sizeof(S), Flush::kEnd);
  PagedImage<D> dst(w, rows, 1, w * sizeof(D), Flush::kEnd);
  std::memcpy(src.bytes(), image.srcRows.data(), src.size());
  RuxiSize roi{w, rows};
  const RuxStatus got = stripFn(static_cast<const S*>(nullptr), a.filter)(
      src.data(), w * sizeof(S), dst.data(), w * sizeof(D), &roi, fresh, ruxStripWhole);
  // The whole call must succeed, and its roi.height, returned as the count of rows written, must
  // equal the image height.
  if (got != ruxStatusOk || roi.height != rows) fail("whole call", got, roi.height);
  if (std::memcmp(dst.bytes(), image.dstRows.data(), dst.size()) != 0) {
    fail("strips differ from one whole call", w, rows);
  }
  ruxiConvolFree(&fresh);
  // Only 8-bit sources are compared with reference. 32f results are compared with the whole call
  // alone.
  if constexpr (sizeof(S) == 1) {
    if (reference(a, image.srcRows, w, rows) != image.dstRows) {
      fail("filter differs from a direct correlation", w, rows);
    }
  }
}

template <typename S, typename D>
void runStrips(Input& in, const StateArgs& a, RuxiConvState* state) {
  constexpr bool kAligned = sizeof(D) > 1;
  const int size = a.size, r = size / 2;
  // The count starts at the kernel size, so until a starting mode succeeds, every other mode must
  // fail with BadArg.
  int pending = size;  // the state's pending rows, as the protocol keeps them
  bool building = false;
  Image<S, D> image;
  // One to ten strip calls share the one state.
  const int calls = 1 + in.pick(10);
  for (int call = 0; call < calls; ++call) {
    // Mostly the state's own filter; now and then another, or a 32f call on
    // an 8-bit state, which must be refused.
    Filter filter = a.filter;
    // One call in twelve draws a filter at random. When it differs from the state's own filter,
    // StateMismatch is expected.
    if (in.pick(12) == 0) filter = static_cast<Filter>(in.pick(3));
    const bool box = filter == kBox;
    // Repeated entries weight the middle and last modes. The literals 3, -1 and 5 are mode values
    // that the checks below handle apart from the named modes.
    static const int kModes[] = {ruxStripFirst, ruxStripMiddle, ruxStripLast, ruxStripWhole,
                                 ruxStripMiddle, ruxStripLast,  3,            -1,
                                 5};
    const int mode = kModes[in.pick(9)];
    // While an image is being built, seven continuations in eight keep its width, so the strips
    // can still form one image.
    int width = building && in.pick(8) ? image.width : in.range(1, a.maxRoiWidth);
    // One width in sixteen is forced to 0, -1 or one past maxRoiWidth, each of which must be
    // BadSize.
    switch (in.pick(16)) {
      case 0: width = 0; break;
      case 1: width = a.maxRoiWidth + 1; break;
      case 2: width = -1; break;
      default: break;
    }
    int height = in.range(1, 6);
    if (in.pick(16) == 0) height = in.range(-1, 0);
    const int srcStep = in.step(rowBytesOf(width, 1, sizeof(S)), sizeof(S));
    const int dstStep = in.step(rowBytesOf(width, 1, sizeof(D)), sizeof(D));
    const bool nullSrc = in.pick(32) == 0, nullDst = in.pick(32) == 0;
    const bool nullState = in.pick(32) == 0, nullSize = in.pick(32) == 0;

    // Only the whole and first modes reset the protocol. Every other mode needs pending to be 0.
    const bool starts = mode == ruxStripWhole || mode == ruxStripFirst;
    const bool misaligned = kAligned && (srcStep % static_cast<int>(sizeof(S)) != 0 ||
                                         dstStep % static_cast<int>(sizeof(D)) != 0);
    Expected e;
    e.when(nullSrc || nullDst || nullState || nullSize, ruxStatusNullPtr);
    // The box sum has separate statuses for steps, sizes, alignment and mode. Sobel and Laplace
    // fold all geometry into BadSize and accept fewer modes.
    if (box) {
      e.when(srcStep < 1 || dstStep < 1, ruxStatusBadStep)
          .when(width < 1 || height < 1, ruxStatusBadSize)
          .when(misaligned, ruxStatusStepNotAligned)
          .when(mode < 0 || mode > 4, ruxStatusBadArg);
    } else {
      e.when(width < 1 || height < 1 || shortStep(srcStep, width, 1, sizeof(S)) ||
                 shortStep(dstStep, width, 1, sizeof(D)) || misaligned,
             ruxStatusBadSize)
          .when(mode != 0 && mode != 1 && mode != 2 && mode != 4, ruxStatusBadArg);
    }
    // These checks come after the argument checks. A 32f state given 8-bit strips, or the reverse,
    // counts as a mismatch.
    e.when(pending != 0 && !starts, ruxStatusBadArg)
        .when(filter != a.filter || (a.dataType == ruxType32f) != (sizeof(S) == 4),
              ruxStatusStateMismatch)
        .when(width > a.maxRoiWidth, ruxStatusBadSize);
    // The box sum trusts its steps to cover a row.
    if (e.status() == ruxStatusOk &&
        (shortStep(srcStep, width, 1, sizeof(S)) || shortStep(dstStep, width, 1, sizeof(D)))) {
      continue;
    }
    // Rows the call writes, from the protocol.
    const bool begins = starts || mode == 3;
    const bool ends = mode == ruxStripWhole || mode == ruxStripLast || mode == 3;
    int written = 0, nextPending = pending;
    if (e.status() == ruxStatusOk) {
      int y = 0;
      // A beginning call uses its first input row and leaves r - 1 rows pending before any output.
      if (begins) {
        y = 1;
        nextPending = r - 1;
      }
      // Each further input row pays off one pending row and produces no output.
      for (; nextPending > 0 && y < height; ++y) --nextPending;
      written = height - y;
      // An ending call flushes the rows still owed. Example: at size 5 (r = 2), a first strip of 4
      // rows writes 4 - 2 = 2 rows and leaves pending at 0. A last strip of 3 rows then writes 3 +
      // 2 = 5, so 7 rows go in and 7 come out.
      if (ends) written += r - nextPending;
    }
    FuzzImage<S> src(in, width, height > 0 ? height : 0, 1, srcStep);
    // The destination holds only the rows the call may write, so checkOutside flags any extra row.
    FuzzImage<D> dst(in, width, written, 1, dstStep);
    src.snapshot();
    dst.snapshot();
    RuxiSize roi{width, height};
    const RuxStatus got = stripFn(static_cast<const S*>(nullptr), filter)(
        nullSrc ? nullptr : src.data(), srcStep, nullDst ? nullptr : dst.data(), dstStep,
        nullSize ? nullptr : &roi, nullState ? nullptr : state, mode);
    expectStatus("filter strip", got, e.status());
    src.checkUnchanged("filter strip source");
    if (got != ruxStatusOk) {
      dst.checkUnchanged("failed filter strip");
      // roi is both input and output, and a failed call must leave the caller's height as it was
      // passed.
      if (!nullSize && roi.height != height) fail("failed strip changed its height");
      continue;
    }
    dst.checkOutside("filter strip");
    if (roi.height != written) fail("strip row count", roi.height, written);
    // The local count advances only after a successful call.
    pending = nextPending;
    if (begins) {
      // A beginning call drops any partial image and starts a new one at this width.
      image = Image<S, D>();
      image.width = width;
      building = true;
    } else if (width != image.width) {
      building = false;  // a narrower continuation: the image is not one ROI
    }
    for (int y = 0; y < height && building; ++y) {
      image.srcRows.insert(image.srcRows.end(), src.row(y), src.row(y) + width);
    }
    for (int y = 0; y < written && building; ++y) {
      image.dstRows.insert(image.dstRows.end(), dst.row(y), dst.row(y) + width);
    }
    if (ends) {
      // Only an image built from one start to one end at one width is compared as a whole. After
      // any end, a new start is needed before rows are gathered again.
      if (building) checkWhole(a, image);
      building = false;
    }
  }
}

// The fixed 3x3 functions: [kind] over 8u, 8s, 32f (null where missing).
enum Fixed { kDx, kDy, kD2x, kD2y, kDxDy, kScharrDx, kScharrDy };

RuxStatus fixedCall(Fixed f, const Rux8u* s, int ss, Rux16s* d, int ds, RuxiSize r,
                    int flag, int shift) {
  switch (f) {
    case kDx: return ruxiSobel3x3_Dx_8u16s_C1R(s, ss, d, ds, r);
    case kDy: return ruxiSobel3x3_Dy_8u16s_C1R(s, ss, d, ds, flag, r);
    case kD2x: return ruxiSobel3x3_D2x_8u16s_C1R(s, ss, d, ds, r);
    case kD2y: return ruxiSobel3x3_D2y_8u16s_C1R(s, ss, d, ds, r);
    case kDxDy: return ruxiSobel3x3_DxDy_8u16s_C1R(s, ss, d, ds, flag, r);
    case kScharrDx: return ruxiScharr_Dx_8u16s_C1R(s, ss, d, ds, r, shift);
    default: return ruxiScharr_Dy_8u16s_C1R(s, ss, d, ds, flag, r, shift);
  }
}
RuxStatus fixedCall(Fixed f, const Rux8s* s, int ss, Rux16s* d, int ds, RuxiSize r,
                    int flag, int shift) {
  switch (f) {
    case kDx: return ruxiSobel3x3_Dx_8s16s_C1R(s, ss, d, ds, r);
    case kDy: return ruxiSobel3x3_Dy_8s16s_C1R(s, ss, d, ds, flag, r);
    case kD2x: return ruxiSobel3x3_D2x_8s16s_C1R(s, ss, d, ds, r);
    case kD2y: return ruxiSobel3x3_D2y_8s16s_C1R(s, ss, d, ds, r);
    case kDxDy: return ruxiSobel3x3_DxDy_8s16s_C1R(s, ss, d, ds, flag, r);
    case kScharrDx: return ruxiScharr_Dx_8s16s_C1R(s, ss, d, ds, r, shift);
    default: return ruxiScharr_Dy_8s16s_C1R(s, ss, d, ds, flag, r, shift);
  }
}
// This overload has only the four kinds in k32fKinds. runFixed never passes it the others.
RuxStatus fixedCall(Fixed f, const Rux32f* s, int ss, Rux32f* d, int ds, RuxiSize r,
                    int flag, int shift) {
  switch (f) {
    case kDx: return ruxiSobel3x3_Dx_32f_C1R(s, ss, d, ds, r);
    case kDy: return ruxiSobel3x3_Dy_32f_C1R(s, ss, d, ds, flag, r);
    case kScharrDx: return ruxiScharr_Dx_32f_C1R(s, ss, d, ds, r, shift);
    default: return ruxiScharr_Dy_32f_C1R(s, ss, d, ds, flag, r, shift);
  }
}

template <typename S, typename D>
void runFixed(Input& in) {
  constexpr bool k32f = sizeof(S) == 4;
  static const Fixed k32fKinds[] = {kDx, kDy, kScharrDx, kScharrDy};
  // 32f sources draw from the four-entry table. 8-bit sources use all seven kinds.
  const Fixed f = k32f ? k32fKinds[in.pick(4)] : static_cast<Fixed>(in.pick(7));
  const bool hasFlag = f == kDy || f == kDxDy || f == kScharrDy;
  const bool hasShift = f == kScharrDx || f == kScharrDy;
  const RuxiSize roi{in.dimension(40), in.dimension(8)};
  const int srcStep = in.step(rowBytesOf(roi.width, 1, sizeof(S)), sizeof(S));
  const int dstStep = in.step(rowBytesOf(roi.width, 1, sizeof(D)), sizeof(D));
  // flag is mostly 0 or 1. When pick(4) is 0, around(0, 1) can give other values, which kinds that
  // take a flag must refuse.
  const int flag = in.pick(4) == 0 ? in.around(0, 1) : in.range(0, 1);
  // shift is mostly 0..12. Otherwise around(0, 31) can give a negative shift, which Scharr must
  // refuse.
  const int shift = in.pick(4) == 0 ? in.around(0, 31) : in.range(0, 12);
  FuzzImage<S> src(in, roi.width, roi.height, 1, srcStep);
  FuzzImage<D> dst(in, roi.width, roi.height, 1, dstStep);
  const bool nullSrc = in.pick(24) == 0, nullDst = in.pick(24) == 0;
  // Only the 8u second x derivative has this extra size rule: srcStep must cover the width, and
  // dstStep must be at least srcStep.
  const bool d2x8u = f == kD2x && std::is_same<S, Rux8u>::value;

  Expected e;
  e.when(nullSrc || nullDst, ruxStatusNullPtr)
      .when(srcStep < 1 || dstStep < 1, ruxStatusBadStep)
      .when(roi.width < 1 || roi.height < 2, ruxStatusBadSize)
      .when((k32f && srcStep % 4 != 0) || dstStep % static_cast<int>(sizeof(D)) != 0,
            ruxStatusStepNotAligned)
      .when(hasFlag && flag != 0 && flag != 1, ruxStatusBadArg)
      .when(hasShift && shift < 0, ruxStatusBadArg)
      .when(d2x8u && (srcStep < roi.width || dstStep < srcStep), ruxStatusBadSize);
  // Steps are trusted to cover a row.
  if (e.status() == ruxStatusOk &&
      (shortStep(srcStep, roi.width, 1, sizeof(S)) || shortStep(dstStep, roi.width, 1, sizeof(D)))) {
    return;
  }
  src.snapshot();
  dst.snapshot();
  const RuxStatus got = fixedCall(f, nullSrc ? nullptr : src.data(), srcStep,
                                  nullDst ? nullptr : dst.data(), dstStep, roi, flag, shift);
  expectStatus("fixed 3x3", got, e.status());
  src.checkUnchanged("fixed 3x3 source");
  if (got != ruxStatusOk) {
    dst.checkUnchanged("failed fixed 3x3");
    return;
  }
  dst.checkOutside("fixed 3x3");
  if constexpr (!k32f) {
    const std::vector<long> diff{-1, 0, 1}, flipped{1, 0, -1}, smooth{1, 2, 1},
        second{1, -2, 1}, scharr{3, 10, 3};
    // flag 1 reverses the vertical difference, which negates the Dy, DxDy and Scharr Dy results.
    const std::vector<long>& vdiff = flag == 1 ? flipped : diff;
    std::vector<long> kx, ky;
    switch (f) {
      case kDx: kx = diff, ky = smooth; break;
      case kDy: kx = smooth, ky = vdiff; break;
      case kD2x: kx = second, ky = smooth; break;
      case kD2y: kx = smooth, ky = second; break;
      case kDxDy: kx = diff, ky = vdiff; break;
      case kScharrDx: kx = diff, ky = scharr; break;
      case kScharrDy: kx = scharr, ky = vdiff; break;
    }
    std::vector<S> pixels;
    for (int y = 0; y < roi.height; ++y) {
      pixels.insert(pixels.end(), src.row(y), src.row(y) + roi.width);
    }
    for (int y = 0; y < roi.height; ++y) {
      for (int x = 0; x < roi.width; ++x) {
        long v = correlate(pixels, roi.width, roi.height, x, y, kx, ky);
        // The Scharr sum is shifted right before saturation. Example: 1000 with shift 3 becomes
        // 125.
        if (hasShift) v >>= (shift & 31);
        if (dst.row(y)[x] != saturate16(v)) fail("fixed 3x3 value", x, y);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int type = in.pick(3);
  // type picks the element types. When in.pick(3) is 0, the input goes to the fixed functions;
  // otherwise it builds a filter state.
  if (in.pick(3) == 0) {
    if (type == 0) runFixed<Rux8u, Rux16s>(in);
    if (type == 1) runFixed<Rux8s, Rux16s>(in);
    if (type == 2) runFixed<Rux32f, Rux32f>(in);
    return 0;
  }
  StateArgs a;
  a.filter = static_cast<Filter>(in.pick(3));
  // maxRoiWidth is usually 1..40. The dimension draw can give values under 1, which must be
  // BadSize.
  a.maxRoiWidth = in.pick(8) == 0 ? in.dimension(40) : in.range(1, 40);
  static const int kTypes[] = {ruxType8u, ruxType8s, ruxType32f, ruxType8u, ruxType32f, 0};
  a.dataType = kTypes[in.pick(6)];
  // Sizes 3, 5 and 7 appear twice to weight them. 1, 4, 9 and -3 are sizes the constructor must
  // refuse.
  static const int kSizes[] = {3, 5, 7, 3, 5, 7, 1, 4, 9, -3};
  a.size = kSizes[in.pick(10)];
  a.yFlip = in.pick(8) == 0 ? in.around(0, 1) : in.range(0, 1);
  // Orders usually stay within 0..size-1, and for size -3 that range shrinks to 0. around(0, 6)
  // can step outside it, which Sobel must refuse.
  a.xOrder = in.pick(8) == 0 ? in.around(0, 6) : in.range(0, std::max(0, a.size - 1));
  a.yOrder = in.pick(8) == 0 ? in.around(0, 6) : in.range(0, std::max(0, a.size - 1));
  const bool null = in.pick(32) == 0;
  RuxiConvState* state = nullptr;
  const RuxStatus got = makeState(a, null ? nullptr : &state);
  expectStatus("filter state", got, expectedInit(a, null));
  if (got != ruxStatusOk) {
    // A failed constructor must leave the output pointer null.
    if (state != nullptr) fail("failed constructor left a state");
    return 0;
  }
  // 8u and 8s states are interchangeable: strips of either 8-bit type.
  if (a.dataType == ruxType32f) {
    runStrips<Rux32f, Rux32f>(in, a, state);
  } else if (in.flag()) {
    runStrips<Rux8u, Rux16s>(in, a, state);
  } else {
    runStrips<Rux8s, Rux16s>(in, a, state);
  }
  // Freeing must succeed and set the caller's pointer to null.
  if (ruxiConvolFree(&state) != ruxStatusOk || state != nullptr) fail("free");
  return 0;
}
