// SPDX-License-Identifier: BSD-3-Clause
// Absolute difference, 8u and 32f, at the standard sizes: megapixels per
// second and throughput against memcpy, plus the 8u kernel pinned to the
// scalar target and the per-pixel scalar twin for the speed-up the vector
// paths give.
#include "bench_support.h"
#include "derivi6.h"
#include "absdiff/absdiff_scalar.h"

using namespace derivi6_bench;

namespace {

template <typename T, typename Call>
void runAbsDiff(benchmark::State& state, Call call) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<T> a(w, h, 1, 1), b(w, h, 1, 2), out(w, h, 1, 3);
  const LoopTimer timer;
  for (auto _ : state) {
    if (call(a.data(), a.step, b.data(), b.step, out.data(), out.step, RuxiSize{w, h}) !=
        ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  const double loopSeconds = timer.seconds();
  const size_t plane = static_cast<size_t>(w) * h * sizeof(T);
  reportPixels(state, double(w) * h);
  reportMemcpyRatio(state, loopSeconds, 2 * plane, plane);
}

void AbsDiff_8u(benchmark::State& state) { runAbsDiff<uint8_t>(state, ruxiAbsDiff_8u_C1R); }
void AbsDiff_32f(benchmark::State& state) { runAbsDiff<float>(state, ruxiAbsDiff_32f_C1R); }

void AbsDiff_8u_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runAbsDiff<uint8_t>(state, ruxiAbsDiff_8u_C1R);
}

// The per-pixel scalar twin over the same rows: the scalar path.
void AbsDiff_8u_ScalarTwin(benchmark::State& state) {
  runAbsDiff<uint8_t>(state, [](const Rux8u* a, int as, const Rux8u* b, int bs, Rux8u* d, int ds,
                                RuxiSize roi) {
    for (int y = 0; y < roi.height; ++y) {
      const Rux8u* ra = a + static_cast<ptrdiff_t>(as) * y;
      const Rux8u* rb = b + static_cast<ptrdiff_t>(bs) * y;
      Rux8u* rd = d + static_cast<ptrdiff_t>(ds) * y;
      for (int x = 0; x < roi.width; ++x) rd[x] = derivi6::scalar::absDiff8u(ra[x], rb[x]);
    }
    return RuxStatus{ruxStatusOk};
  });
}

void AbsDiffC_8u(benchmark::State& state) {
  runAbsDiff<uint8_t>(state, [](const Rux8u* a, int as, const Rux8u*, int, Rux8u* d, int ds,
                                RuxiSize roi) { return ruxiAbsDiffC_8u_C1R(a, as, d, ds, roi, 77); });
}

BENCHMARK(AbsDiff_8u)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AbsDiff_8u_ScalarTarget)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AbsDiff_8u_ScalarTwin)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AbsDiffC_8u)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AbsDiff_32f)->Apply(standardSizes)->UseRealTime();

}  // namespace
