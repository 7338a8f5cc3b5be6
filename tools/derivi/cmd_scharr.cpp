// derivi scharr: the fixed 3x3 Scharr derivative along x, or along y with
// --dy (--flip for positive upwards), scaled down by --shift bits.
#include "command.h"
#include "derivi6.h"
#include "filter_output.h"

namespace derivi {
namespace {

// Removes only the first match and reports whether there was one.
bool takeSwitch(Args& args, const std::string& flag) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == flag) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

int runScharr(const Args& given) {
  Args args = given;
  const bool alongY = takeSwitch(args, "--dy");
  // Taken even without `--dy`, and it is then not used on the Dx path.
  const bool flip = takeSwitch(args, "--flip");
  // Defaults to 0, which passes the 16-bit derivative to the output without a shift.
  const int shift = takeIntOption(args, "--shift", 0);
  const FilterIo io = takeFilterIo(args, "scharr.png");
  Signed16 result = makeSigned16(io.source.width, io.source.height);
  const RuxiSize roi{io.source.width, io.source.height};
  if (alongY) {
    // The flip is passed to the library as 1 or 0.
    require(ruxiScharr_Dy_8u16s_C1R(io.source.data(), io.source.step(), result.data(),
                                    result.step(), flip ? 1 : 0, roi, shift),
            "ruxiScharr_Dy_8u16s_C1R");
  } else {
    require(ruxiScharr_Dx_8u16s_C1R(io.source.data(), io.source.step(), result.data(),
                                    result.step(), roi, shift),
            "ruxiScharr_Dx_8u16s_C1R");
  }
  writeSigned16(io, result, "scharr");
  return 0;
}

const Command kScharr("scharr", "[IMAGE] [OUT] [--dy [--flip]] [--shift S] [--raw FILE]",
                      "3x3 Scharr derivative (16-bit; |value| in the picture)", runScharr);

}  // namespace
}  // namespace derivi
