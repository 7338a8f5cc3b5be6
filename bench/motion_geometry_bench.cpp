// SPDX-License-Identifier: BSD-3-Clause
// Motion history, fast arctangent and line sampling.
//
// Motion history at the standard sizes: megapixels per second and
// throughput against memcpy of the same bytes (1 silhouette byte read, 4
// history bytes read and written per pixel), also pinned to the scalar
// target. Fast arctangent: elements per second and, as vs_scalar_loop, the
// speed-up over a plain loop of the same formula (the scalar twin, group by
// group). Line sampling: samples per second along long lines.
#include <algorithm>
#include <vector>

#include "bench_support.h"
#include "derivi6.h"
#include "motion_geometry/arctangent_scalar.h"

using namespace derivi6_bench;

namespace {

void runMotionHistory(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<uint8_t> sil(w, h, 1, 1);
  BenchImage<float> mhi(w, h, 1, 2);
  // About one pixel in eight moving, as in a typical silhouette.
  for (auto& b : sil.bytes) b = b < 32 ? 255 : 0;
  float timestamp = 100.0f;
  const LoopTimer timer;
  for (auto _ : state) {
    if (ruxiUpdateMotionHistory_8u32f_C1IR(sil.data(), sil.step, mhi.data(), mhi.step,
                                           RuxiSize{w, h}, timestamp, 30.0f) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    timestamp += 1.0f;
    benchmark::ClobberMemory();
  }
  const double loopSeconds = timer.seconds();
  const size_t px = static_cast<size_t>(w) * h;
  reportPixels(state, double(w) * h);
  reportMemcpyRatio(state, loopSeconds, 5 * px, 4 * px);
}

void MotionHistory(benchmark::State& state) { runMotionHistory(state); }
void MotionHistory_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runMotionHistory(state);
}

struct Vectors {
  explicit Vectors(size_t n) : y(n), x(n), out(n) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-255.0f, 255.0f);
    for (size_t i = 0; i < n; ++i) {
      y[i] = u(rng);
      x[i] = u(rng);
    }
  }
  std::vector<float> y, x, out;
};

// The same formula as a plain loop over groups of four.
void scalarLoop(Vectors& v) {
  const size_t n = v.y.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) derivi6::arctan::group(&v.y[i], &v.x[i], &v.out[i]);
  if (i < n) derivi6::arctan::partialGroup(&v.y[i], &v.x[i], &v.out[i], static_cast<int>(n - i));
}

// Best of a few runs of each, alternating, so that a busy machine slows
// both sides alike.
double speedUpOverScalarLoop(Vectors& v) {
  double bestKernel = 1e30, bestLoop = 1e30;
  for (int run = 0; run < 5; ++run) {
    const LoopTimer k;
    ruxibFastArctan_32f(v.y.data(), v.x.data(), v.out.data(), static_cast<int>(v.y.size()));
    benchmark::ClobberMemory();
    bestKernel = std::min(bestKernel, k.seconds());
    const LoopTimer t;
    scalarLoop(v);
    benchmark::DoNotOptimize(v.out.data());
    benchmark::ClobberMemory();
    bestLoop = std::min(bestLoop, t.seconds());
  }
  return bestLoop / bestKernel;
}

void runFastArctan(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  Vectors v(n);
  for (auto _ : state) {
    if (ruxibFastArctan_32f(v.y.data(), v.x.data(), v.out.data(), static_cast<int>(n)) !=
        ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(n));
  state.counters["vs_scalar_loop"] = benchmark::Counter(speedUpOverScalarLoop(v));
}

void FastArctan(benchmark::State& state) { runFastArctan(state); }
void FastArctan_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runFastArctan(state);
}
void FastArctan_ScalarLoop(benchmark::State& state) {
  Vectors v(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    scalarLoop(v);
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(state.range(0)));
}

// Lines across a 4096 x 4096 image: range(0) 0 horizontal, 1 diagonal,
// 2 steep (y-major, one column step per two rows).
template <typename T, int channels, class Fn>
void runSampleLine(benchmark::State& state, Fn fn) {
  const int side = 4096;
  BenchImage<T> img(side, side, channels, 4);
  std::vector<T> dst(static_cast<size_t>(side) * channels);
  const RuxiPoint ends[3] = {{side - 1, 17}, {side - 1, side - 1}, {side / 2, side - 1}};
  const RuxiPoint from{0, state.range(0) == 0 ? 17 : 0};
  const RuxiPoint to = ends[state.range(0)];
  for (auto _ : state) {
    if (fn(img.data(), img.step, RuxiSize{side, side}, dst.data(), from, to) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(side));
}

void SampleLine_8u_C1(benchmark::State& state) {
  runSampleLine<uint8_t, 1>(state, ruxiSampleLine_8u_C1R);
}
void SampleLine_32f_C3(benchmark::State& state) {
  runSampleLine<float, 3>(state, ruxiSampleLine_32f_C3R);
}

BENCHMARK(MotionHistory)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MotionHistory_ScalarTarget)->Apply(standardSizes)->UseRealTime();
BENCHMARK(FastArctan)->Arg(640 * 480)->Arg(4096 * 4096)->UseRealTime();
BENCHMARK(FastArctan_ScalarTarget)->Arg(640 * 480)->UseRealTime();
BENCHMARK(FastArctan_ScalarLoop)->Arg(640 * 480)->UseRealTime();
BENCHMARK(SampleLine_8u_C1)->DenseRange(0, 2)->UseRealTime();
BENCHMARK(SampleLine_32f_C3)->DenseRange(0, 2)->UseRealTime();

}  // namespace
