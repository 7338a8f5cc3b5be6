// SPDX-License-Identifier: BSD-3-Clause
/* A program built against an installed derivi6: through pkg-config and
 * through find_package. It calls one function and reads the version. */
#include <stdio.h>
#include <string.h>

#include "derivi6.h"

int main(void) {
  const Rux8u a[4] = {10, 200, 0, 255};
  const Rux8u b[4] = {20, 100, 0, 0};
  Rux8u d[4] = {0, 0, 0, 0};
  const RuxiSize roi = {4, 1};
  const Rux8u want[4] = {10, 100, 0, 255};
  if (ruxiAbsDiff_8u_C1R(a, 4, b, 4, d, 4, roi) != ruxStatusOk) return 1;
  if (memcmp(d, want, sizeof want) != 0) return 2;
  printf("%s %s\n", ruxcvGetLibVersion()->libName, ruxcvGetLibVersion()->versionText);
  return 0;
}
