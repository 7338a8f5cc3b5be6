// derivi sobel: a Sobel derivative of any order with kernel size 3, 5 or 7,
// run strip by strip through a filter state.
#include "command.h"
#include "derivi6.h"
#include "filter_output.h"

namespace derivi {
namespace {

int runSobel(const Args& given) {
  Args args = given;
  const int dx = takeIntOption(args, "--dx", 1);
  const int dy = takeIntOption(args, "--dy", 0);
  const int ksize = takeIntOption(args, "--ksize", 3);
  const int strip = takeIntOption(args, "--strip", 0);
  const FilterIo io = takeFilterIo(args, "sobel.png");
  const MakeState makeState = [&](int width, RuxiConvState** state) {
    require(ruxiSobelInitAlloc(width, ruxType8u, ksize, 0, dx, dy, state), "ruxiSobelInitAlloc");
  };
  runFilter(io, makeState, ruxiSobel_8u16s_C1R, "ruxiSobel_8u16s_C1R", ksize / 2, strip, "sobel");
  return 0;
}

const Command kSobel("sobel", "[IMAGE] [OUT] [--dx N --dy N --ksize K --strip ROWS --raw FILE --stream]",
                     "Sobel derivative (16-bit; |value| in the picture, the largest at 255;\n"
                     "      --stream: row blocks, two passes over the file, same output)", runSobel);

}  // namespace
}  // namespace derivi
