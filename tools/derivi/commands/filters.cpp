// SPDX-License-Identifier: BSD-3-Clause
// derivi sobel / laplace / boxsum / scharr: the linear filters. Sobel,
// Laplace and the box sum run strip by strip through a filter state, in
// memory or streamed from the file; Scharr is the fixed 3x3 derivative in
// one call. Results are signed 16-bit, drawn as |value| with the largest at
// 255, and written raw with --raw.
#include "command.h"
#include "derivi6.h"
#include "filter_run.h"
#include "options.h"
#include "strips.h"

namespace derivi {
namespace {

// These options are shared by several commands. They can be constexpr because an Option holds only
// pointers to literals, a kind and a flag.
constexpr Option kKsize{"--ksize", OptionKind::Value, "K", "kernel size: 3, 5 or 7 (default 3)"};
constexpr Option kRaw{"--raw", OptionKind::OutputFile, "FILE",
                      "also write the values as signed 16-bit little-endian, rows back to "
                      "back (default: not written)"};
constexpr Option kStream{"--stream", OptionKind::Switch, "",
                         "read the input and write the outputs row block by row block, "
                         "holding a few blocks in memory whatever the image size; the input "
                         "is read twice, the output is the same (default: off)"};

// This is the common help text; each command appends its own sentence to it.
const std::string kFilterText =
    "The input is read as grey (RGB turned grey by BT.601 luma). Borders replicate the first and "
    "last rows and columns. Results are signed 16-bit, computed exactly and saturated at "
    "-32768 and 32767 (aperture 7 on 8-bit data can saturate); the picture shows |value| scaled "
    "so that the largest is 255.";

// Reads the orders and kernel size, then leaves the run to runFilter with a kernel whose init
// makes a Sobel state for dx, dy and K.
int runSobel(const Invocation& inv) {
  const int ksize = inv.choice("--ksize", 3, {3, 5, 7});
  // The order ranges depend on K, so --ksize is read first; K = 5 allows orders 0 to 4.
  const int dx = inv.integer("--dx", 1, 0, ksize - 1);
  const int dy = inv.integer("--dy", 0, 0, ksize - 1);
  const int strip = stripRows(inv);
  // Built up front so the bad-size fault can quote all three values, e.g. "--dx 1 --dy 0 --ksize
  // 3".
  const std::string orders = "--dx " + std::to_string(dx) + " --dy " + std::to_string(dy) +
                             " --ksize " + std::to_string(ksize);
  // The lambda captures ksize, dx, dy and orders by reference; they live until runFilter returns.
  const FilterKernel kernel{
      ruxiSobel_8u16s_C1R, "ruxiSobel_8u16s_C1R", ksize / 2, [&](int width, RuxiConvState** state) {
        require(ruxiSobelInitAlloc(width, ruxType8u, ksize, 0, dx, dy, state), "ruxiSobelInitAlloc",
                {{ruxStatusBadSize, orders + ": each order must be below "
                                             "the kernel size"}});
      }};
  runFilter(inv, kernel, strip, "sobel");
  return 0;
}

const Command kSobel(
    "sobel", "filters", "[IMAGE [OUT]]", 1, OutputKind::Image,
    "Sobel derivative of order DX along x and DY along y with a K x K kernel",
    kFilterText +
        " An odd derivative is positive where values grow to the right (x) or down "
        "the rows (y).",
    {{"--dx", OptionKind::Value, "N", "order of the derivative along x, 0 to K - 1 (default 1)"},
     {"--dy", OptionKind::Value, "N", "order of the derivative along y, 0 to K - 1 (default 0)"},
     kKsize,
     kStripOption,
     kRaw,
     kStream},
    "derivi sobel photo.png photo-dy.png --dx 0 --dy 1 --ksize 5", runSobel);

// Laplace and the box sum differ only in the state they make.
template <RuxStatus (*kInit)(int, int, int, RuxiConvState**)>
int runKernelFilter(const Invocation& inv, StripFilter filter, const char* init,
                    const char* function, const char* what) {
  // Only K varies here: the init passes the width, the pixel type and K, with no orders.
  const int ksize = inv.choice("--ksize", 3, {3, 5, 7});
  const int strip = stripRows(inv);
  const FilterKernel kernel{filter, function, ksize / 2, [&](int width, RuxiConvState** state) {
                              require(kInit(width, ruxType8u, ksize, state), init);
                            }};
  runFilter(inv, kernel, strip, what);
  return 0;
}

// Instantiated with the Laplace init; the two strings name the functions in failure messages.
int runLaplace(const Invocation& inv) {
  return runKernelFilter<ruxiLaplaceInitAlloc>(inv, ruxiLaplace_8u16s_C1R, "ruxiLaplaceInitAlloc",
                                               "ruxiLaplace_8u16s_C1R", "laplace");
}

const Command kLaplace("laplace", "filters", "[IMAGE [OUT]]", 1, OutputKind::Image,
                       "Laplace filter with a K x K kernel: d2/dx2 + d2/dy2, each smoothed across",
                       kFilterText + " Size 3 is the kernel 2 0 2 / 0 -8 0 / 2 0 2.",
                       {kKsize, kStripOption, kRaw, kStream},
                       "derivi laplace photo.png photo-laplace.png --ksize 5", runLaplace);

// Follows the same path as Laplace but with the blur state; the values are the unnormalised box
// sum.
int runBoxSum(const Invocation& inv) {
  return runKernelFilter<ruxiBlurInitAlloc>(inv, ruxiBlur_8u16s_C1R, "ruxiBlurInitAlloc",
                                            "ruxiBlur_8u16s_C1R", "boxsum");
}

const Command kBoxSum("boxsum", "filters", "[IMAGE [OUT]]", 1, OutputKind::Image,
                      "unnormalised sum over K x K boxes; the picture shows the box blur",
                      kFilterText, {kKsize, kStripOption, kRaw, kStream},
                      "derivi boxsum photo.png photo-blur.png --ksize 7", runBoxSum);

int runScharr(const Invocation& inv) {
  // Both options are switches, so their presence alone chooses the axis and the sign.
  const bool alongY = inv.has("--dy");
  const bool flip = inv.has("--flip");
  // --flip changes only the y derivative, so it is refused without --dy.
  if (flip && !alongY) throw UsageError("--flip goes with --dy");
  const int shift = inv.integer("--shift", 0, 0, 31);
  const Image source = loadGrey(inv.inputs.front());
  // Checked here so that the message names the file and its size.
  if (source.height < 2) {
    throw Failure(inv.inputs.front() + " is " + dims(source.width, source.height) +
                  ": scharr needs at least 2 rows");
  }
  Signed16 result = makeSigned16(source.width, source.height);
  const RuxiSize roi{source.width, source.height};
  // The y call takes the flip as 0 or 1 before the size; the x call has no such argument.
  if (alongY) {
    require(ruxiScharr_Dy_8u16s_C1R(source.data(), source.step(), result.data(), result.step(),
                                    flip ? 1 : 0, roi, shift),
            "ruxiScharr_Dy_8u16s_C1R");
  } else {
    require(ruxiScharr_Dx_8u16s_C1R(source.data(), source.step(), result.data(), result.step(), roi,
                                    shift),
            "ruxiScharr_Dx_8u16s_C1R");
  }
  // Shares the output step with the strip filters, under the name scharr.
  writeSigned16(inv, result, "scharr");
  return 0;
}

// Scharr is the only filter here without the strip and stream options, since it runs in one call.
const Command kScharr(
    "scharr", "filters", "[IMAGE [OUT]]", 1, OutputKind::Image,
    "3x3 Scharr derivative along x (-3 0 3 / -10 0 10 / -3 0 3), or along y with --dy",
    kFilterText +
        " Scharr runs in one call over the whole image; its results are shifted "
        "right by S bits (arithmetically).",
    {{"--dy", OptionKind::Switch, "", "the derivative along y instead of x (default: along x)"},
     {"--flip", OptionKind::Switch, "",
      "with --dy, positive where values grow up the rows (default: down)"},
     {"--shift", OptionKind::Value, "S", "bits to shift the results right, 0 to 31 (default 0)"},
     kRaw},
    "derivi scharr photo.png photo-scharr.png --dy --shift 1", runScharr);

}  // namespace
}  // namespace derivi
