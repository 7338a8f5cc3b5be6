// SPDX-License-Identifier: BSD-3-Clause
// The library's version record.
#include "derivi6.h"

namespace {

// Reachable only through ruxcvGetLibVersion.
const RuxLibVersion RuxLibraryVersion = {
    2, 0, 1, 24, {'m', '6', '\0', '\0'}, "derivi6", "v2.0 gold SP1", "Aug 23 2002"};

}  // namespace

extern "C" {

const RuxLibVersion* ruxcvGetLibVersion(void) { return &RuxLibraryVersion; }

}  // extern "C"
