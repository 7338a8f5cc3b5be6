// Minimum and maximum with locations at the standard sizes: megapixels per
// second and throughput against memcpy for the bytes each reads (image and
// mask), plus the 8u C1 search pinned to the scalar target.
#include "bench_support.h"
#include "derivi6.h"

using namespace derivi6_bench;

namespace {

Rux32f gMin, gMax;
RuxiPoint gMinAt, gMaxAt;

// call(src, srcStep, mask, maskStep, roi) runs one search.
template <typename T, int kChannels, bool kMasked, typename Call>
void runSearch(benchmark::State& state, Call call) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<T> src(w, h, kChannels, 1);
  BenchImage<uint8_t> mask(w, h, 1, 2);
  const LoopTimer timer;
  for (auto _ : state) {
    if (call(src.data(), src.step, mask.data(), mask.step, RuxiSize{w, h}) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
  }
  const double loopSeconds = timer.seconds();
  const size_t pixels = static_cast<size_t>(w) * h;
  reportPixels(state, double(pixels));
  reportMemcpyRatio(state, loopSeconds, pixels * (kChannels * sizeof(T) + (kMasked ? 1 : 0)),
                    0);
}

void MinMaxIndx_8u_C1R(benchmark::State& state) {
  runSearch<uint8_t, 1, false>(state, [](const Rux8u* s, int ss, const Rux8u*, int,
                                         RuxiSize r) {
    return ruxiMinMaxIndx_8u_C1R(s, ss, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
void MinMaxIndx_8u_C1R_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  MinMaxIndx_8u_C1R(state);
}
void MinMaxIndx_8u_C1MR(benchmark::State& state) {
  runSearch<uint8_t, 1, true>(state, [](const Rux8u* s, int ss, const Rux8u* m, int ms,
                                        RuxiSize r) {
    return ruxiMinMaxIndx_8u_C1MR(s, ss, m, ms, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
void MinMaxIndx_8s_C1R(benchmark::State& state) {
  runSearch<int8_t, 1, false>(state, [](const Rux8s* s, int ss, const Rux8u*, int,
                                        RuxiSize r) {
    return ruxiMinMaxIndx_8s_C1R(s, ss, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
void MinMaxIndx_8u_C3CR(benchmark::State& state) {
  runSearch<uint8_t, 3, false>(state, [](const Rux8u* s, int ss, const Rux8u*, int,
                                         RuxiSize r) {
    return ruxiMinMaxIndx_8u_C3CR(s, ss, r, 2, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
void MinMaxIndx_32f_C1R(benchmark::State& state) {
  runSearch<float, 1, false>(state, [](const Rux32f* s, int ss, const Rux8u*, int,
                                       RuxiSize r) {
    return ruxiMinMaxIndx_32f_C1R(s, ss, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}
void MinMaxIndx_32f_C1MR(benchmark::State& state) {
  runSearch<float, 1, true>(state, [](const Rux32f* s, int ss, const Rux8u* m, int ms,
                                      RuxiSize r) {
    return ruxiMinMaxIndx_32f_C1MR(s, ss, m, ms, r, &gMin, &gMax, &gMinAt, &gMaxAt);
  });
}

BENCHMARK(MinMaxIndx_8u_C1R)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_8u_C1R_ScalarTarget)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_8u_C1MR)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_8s_C1R)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_8u_C3CR)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_32f_C1R)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinMaxIndx_32f_C1MR)->Apply(standardSizes)->UseRealTime();

}  // namespace
