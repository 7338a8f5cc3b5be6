// derivi boxsum: the unnormalised box sum of kernel size 3, 5 or 7, run
// strip by strip through a filter state; the picture, scaled to its largest
// sum, shows the box blur.
#include "command.h"
#include "derivi6.h"
#include "filter_output.h"

namespace derivi {
namespace {

int runBoxSum(const Args& given) {
  Args args = given;
  const int ksize = takeIntOption(args, "--ksize", 3);
  const int strip = takeIntOption(args, "--strip", 0);
  const FilterIo io = takeFilterIo(args, "boxsum.png");
  const MakeState makeState = [&](int width, RuxiConvState** state) {
    require(ruxiBlurInitAlloc(width, ruxType8u, ksize, state), "ruxiBlurInitAlloc");
  };
  runFilter(io, makeState, ruxiBlur_8u16s_C1R, "ruxiBlur_8u16s_C1R", ksize / 2, strip, "boxsum");
  return 0;
}

const Command kBoxSum("boxsum", "[IMAGE] [OUT] [--ksize K --strip ROWS --raw FILE --stream]",
                      "box sum over K x K (16-bit; the largest sum at 255 in the picture;\n"
                      "      --stream: row blocks, two passes over the file, same output)", runBoxSum);

}  // namespace
}  // namespace derivi
