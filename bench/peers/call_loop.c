// SPDX-License-Identifier: BSD-3-Clause
/* Timing derivi6 without the per-call cost of ctypes (bench/peers/peers.py
 * loads this as a small shared library).
 *
 * A sequence of library calls, each given as the function's address with its
 * integer-class arguments (pointers, ints and {int, int} structures packed in
 * 64 bits) and up to two float arguments, runs `reps` times in C. On x86-64
 * System V the integer-class and the float arguments are assigned to
 * registers and stack slots independently of each other, so a function of up
 * to ten integer-class arguments and two floats is called correctly through
 * the one pointer type below whatever the order of its arguments. */
#include <stdint.h>

typedef struct {
  void* fn;
  int nfloat;
  int64_t i[10];
  float f[2];
} PvCall;

typedef int (*Call0)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                     int64_t, int64_t, int64_t);
typedef int (*Call1)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                     int64_t, int64_t, int64_t, float);
typedef int (*Call2)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                     int64_t, int64_t, int64_t, float, float);

/* Returns 0, or the first negative status a call returned. */
int pv_run(const PvCall* calls, int ncalls, int reps) {
  for (int r = 0; r < reps; ++r) {
    for (int k = 0; k < ncalls; ++k) {
      const PvCall* c = &calls[k];
      const int64_t* a = c->i;
      int status;
      if (c->nfloat == 0)
        status = ((Call0)c->fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
      else if (c->nfloat == 1)
        status = ((Call1)c->fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                                c->f[0]);
      else
        status = ((Call2)c->fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                                c->f[0], c->f[1]);
      if (status < 0) return status;
    }
  }
  return 0;
}
