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
  const MakeState makeState = [&](int width, RuxiConvState** state) {
    require(ruxiLaplaceInitAlloc(width, ruxType8u, ksize, state), "ruxiLaplaceInitAlloc");
  };
  runFilter(io, makeState, ruxiLaplace_8u16s_C1R, "ruxiLaplace_8u16s_C1R", ksize / 2, strip, "laplace");
  return 0;
}

const Command kLaplace("laplace", "[IMAGE] [OUT] [--ksize K --strip ROWS --raw FILE --stream]",
                       "Laplace filter (16-bit; |value| in the picture, the largest at 255;\n"
                       "      --stream: row blocks, two passes over the file, same output)", runLaplace);

}  // namespace
}  // namespace derivi
