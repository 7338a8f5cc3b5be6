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
  ConvState state;
  require(ruxiBlurInitAlloc(io.source.width, ruxType8u, ksize, &state.p), "ruxiBlurInitAlloc");
  Signed16 result = makeSigned16(io.source.width, io.source.height);
  runStrips(ruxiBlur_8u16s_C1R, "ruxiBlur_8u16s_C1R", state.p, io.source, result, strip);
  writeSigned16(io, result, "boxsum");
  return 0;
}

const Command kBoxSum("boxsum", "[IMAGE] [OUT] [--ksize K --strip ROWS --raw FILE]",
                      "box sum over K x K (16-bit; scaled in the picture)", runBoxSum);

}  // namespace
}  // namespace derivi
