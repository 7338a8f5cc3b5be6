// SPDX-License-Identifier: BSD-3-Clause
/* The public header is plain C99: this file compiles with -pedantic and
 * calls one function of each kind through it. */
#include <stdio.h>
#include <string.h>

#include "derivi6.h"

int main(void) {
  const RuxLibVersion* v = ruxcvGetLibVersion();
  Rux8u a[4] = {0, 10, 200, 255};
  Rux8u b[4] = {255, 5, 201, 0};
  Rux8u d[4];
  RuxiSize roi = {4, 1};
  void* block = ruxiAlloc(16);
  if (v->major != 2 || strcmp(v->libName, "derivi6") != 0) return 1;
  if (ruxiAbsDiff_8u_C1R(a, 4, b, 4, d, 4, roi) != ruxStatusOk) return 2;
  if (d[0] != 255 || d[1] != 5 || d[2] != 1 || d[3] != 255) return 3;
  if (block == NULL) return 4;
  _rxcvFree_(&block);
  if (block != NULL) return 5;
  printf("derivi6 %s from C\n", v->versionText);
  return 0;
}
