// SPDX-License-Identifier: BSD-3-Clause
// derivi info: the version record, the CPU's SIMD targets and the one the
// library dispatches to.
#include <cstdio>

#include "command.h"
#include "derivi6.h"
#include "hwy/targets.h"
#include "options.h"

namespace derivi {
namespace {

int runInfo(const Invocation&) {
  const RuxLibVersion* v = ruxcvGetLibVersion();
  std::printf("library    %s %s (%d.%d.%d.%d), built %s, cpu tag %.4s\n", v->libName,
              v->versionText, v->major, v->minor, v->build1, v->build2, v->dateText, v->cpuTag);
  const int64_t supported = hwy::SupportedTargets();
  std::printf("cpu        ");
  for (int64_t t : hwy::SupportedAndGeneratedTargets()) std::printf("%s ", hwy::TargetName(t));
  std::printf("\n");
  // Targets are bits with better ones lower; dispatch takes the best one the
  // CPU supports among those compiled in.
  const int64_t best = supported & HWY_TARGETS & -(supported & HWY_TARGETS);
  std::printf("dispatch   %s\n", hwy::TargetName(best));
  return 0;
}

const Command kInfo("info", "library", "", 0, OutputKind::None,
                    "library version, the CPU's SIMD targets and the one in use", "", {},
                    "derivi info", runInfo);

}  // namespace
}  // namespace derivi
