// derivi laplace: the Laplace filter with kernel size 3, 5 or 7, run strip
// by strip through a filter state.
#include "command.h"
#include "derivi6.h"
#include "filter_output.h"

namespace derivi {
namespace {

int runLaplace(const Args& given) {
  Args args = given;
  const int ksize = takeIntOption(args, "--ksize", 3);
  const int strip = takeIntOption(args, "--strip", 0);
  const FilterIo io = takeFilterIo(args, "laplace.png");
  ConvState state;
  require(ruxiLaplaceInitAlloc(io.source.width, ruxType8u, ksize, &state.p),
          "ruxiLaplaceInitAlloc");
  Signed16 result = makeSigned16(io.source.width, io.source.height);
  runStrips(ruxiLaplace_8u16s_C1R, "ruxiLaplace_8u16s_C1R", state.p, io.source, result, strip);
  writeSigned16(io, result, "laplace");
  return 0;
}

const Command kLaplace("laplace", "[IMAGE] [OUT] [--ksize K --strip ROWS --raw FILE]",
                       "Laplace filter (16-bit; |value| in the picture)", runLaplace);

}  // namespace
}  // namespace derivi
