// SPDX-License-Identifier: BSD-3-Clause
// Minimum and maximum with locations at the standard sizes: megapixels per
// second and throughput against memcpy for the bytes each reads (image and
// mask), plus the 8u C1 search pinned to the scalar target.
#include "bench_support.h"
#include "derivi6.h"

using namespace derivi6_bench;

namespace {

// Each wrapper writes its results into these shared globals, so every call has somewhere to store
// them. Every benchmark overwrites the same four values, and nothing in this file reads them back.
Rux32f gMin, gMax;
RuxiPoint gMinAt, gMaxAt;

// runMasked takes the element type, the channel count and whether a mask is used. The unmasked
// lambdas below ignore the mask pointer and step that it passes.
void MinMaxIndx_8u_C1R(benchmark::State& state) {
  runMasked<uint8_t, 1, false>(state, [](const Rux8u* s, int ss, const Rux8u*, int,
                                         RuxiSize r) {
    return ruxiMinMaxIndx_8u_C1R(s, ss, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
// Runs the very same body while the scope pins the scalar target, so the two results differ only
// in the path the call dispatches to.
void MinMaxIndx_8u_C1R_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  MinMaxIndx_8u_C1R(state);
}
void MinMaxIndx_8u_C1MR(benchmark::State& state) {
  runMasked<uint8_t, 1, true>(state, [](const Rux8u* s, int ss, const Rux8u* m, int ms,
                                        RuxiSize r) {
    return ruxiMinMaxIndx_8u_C1MR(s, ss, m, ms, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
void MinMaxIndx_8s_C1R(benchmark::State& state) {
  runMasked<int8_t, 1, false>(state, [](const Rux8s* s, int ss, const Rux8u*, int,
                                        RuxiSize r) {
    return ruxiMinMaxIndx_8s_C1R(s, ss, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
// The three-channel search also takes the extra argument 2 in its channel position.
void MinMaxIndx_8u_C3CR(benchmark::State& state) {
  runMasked<uint8_t, 3, false>(state, [](const Rux8u* s, int ss, const Rux8u*, int,
                                         RuxiSize r) {
    return ruxiMinMaxIndx_8u_C3CR(s, ss, r, 2, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
void MinMaxIndx_32f_C1R(benchmark::State& state) {
  runMasked<float, 1, false>(state, [](const Rux32f* s, int ss, const Rux8u*, int,
                                       RuxiSize r) {
    return ruxiMinMaxIndx_32f_C1R(s, ss, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
void MinMaxIndx_32f_C1MR(benchmark::State& state) {
  runMasked<float, 1, true>(state, [](const Rux32f* s, int ss, const Rux8u* m, int ms,
                                      RuxiSize r) {
    return ruxiMinMaxIndx_32f_C1MR(s, ss, m, ms, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}

// Every variant is swept over standardSizes and timed by wall clock.
BENCHMARK(MinMaxIndx_8u_C1R)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_8u_C1R_ScalarTarget)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_8u_C1MR)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_8s_C1R)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_8u_C3CR)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_32f_C1R)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_32f_C1MR)->Apply(standardSizes)->UseRealTime();

}  // namespace
