// SPDX-License-Identifier: BSD-3-Clause
// Norms at the standard sizes, for the 8u C1MR norms and difference norms
// (half the mask selected), the relative L2 norm, a channel of interest, 32f,
// and the L1 norm pinned to the scalar target for the speed-up the vector
// paths give. Counters: megapixels and bytes read per second, and
// throughput against memcpy moving the same traffic: vs_memcpy against the
// best of a few copies, vs_memcpy_paired against a copy run after every
// call. Memcpy_Plane gives the copy bandwidth (bytes copied per second).
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "derivi6.h"

using namespace derivi6_bench;

namespace {

// A mask that selects about half of the pixels, in runs, so the selection
// cannot be predicted per pixel.
BenchImage<uint8_t> halfMask(int w, int h) {
  BenchImage<uint8_t> mask(w, h, 1, 9);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) mask.row(y)[x] = mask.row(y)[x] & 0x80;
  }
  return mask;
}

// Times each call alone, and after it a memcpy moving the same traffic (a
// copy of half the bytes read: memcpy reads and writes each byte). Taking
// the two in turn lets both see the same load on a shared machine;
// vs_memcpy_paired is their time ratio, above 1.0 the kernel is faster.
class PairedTimer {
 public:
  explicit PairedTimer(size_t bytesRead) : from_(bytesRead / 2, 1), to_(bytesRead / 2, 2) {}

  template <typename Call>
  bool run(benchmark::State& state, Call call) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const bool ok = call();
    const auto t1 = Clock::now();
    std::memcpy(to_.data(), from_.data(), from_.size());
    benchmark::DoNotOptimize(to_.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    const double kernel = std::chrono::duration<double>(t1 - t0).count();
    kernelSeconds_ += kernel;
    copySeconds_ += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(kernel);
    return ok;
  }

  void report(benchmark::State& state, int w, int h, size_t bytesRead) const {
    reportPixels(state, double(w) * h);
    state.counters["read_GBps"] = benchmark::Counter(
        static_cast<double>(bytesRead) / 1e9, benchmark::Counter::kIsIterationInvariantRate);
    reportMemcpyRatio(state, kernelSeconds_, bytesRead, 0);
    state.counters["vs_memcpy_paired"] =
        benchmark::Counter(kernelSeconds_ > 0 ? copySeconds_ / kernelSeconds_ : 0.0);
  }

 private:
  std::vector<uint8_t> from_, to_;
  double kernelSeconds_ = 0.0;
  double copySeconds_ = 0.0;
};

template <typename T, typename Call>
void runNorm(benchmark::State& state, int channels, Call call) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<T> src(w, h, channels, 1);
  BenchImage<uint8_t> mask = halfMask(w, h);
  const size_t plane = static_cast<size_t>(w) * h;
  const size_t bytesRead = plane * channels * sizeof(T) + plane;
  PairedTimer timer(bytesRead);
  Rux64f norm = 0;
  for (auto _ : state) {
    if (!timer.run(state, [&] {
          return call(src.data(), src.step, mask.data(), mask.step, RuxiSize{w, h},
                      &norm) == ruxStatusOk;
        })) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::DoNotOptimize(norm);
  }
  timer.report(state, w, h, bytesRead);
}

template <typename T, typename Call>
void runNormDiff(benchmark::State& state, Call call) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<T> a(w, h, 1, 1), b(w, h, 1, 2);
  BenchImage<uint8_t> mask = halfMask(w, h);
  const size_t plane = static_cast<size_t>(w) * h;
  const size_t bytesRead = 2 * plane * sizeof(T) + plane;
  PairedTimer timer(bytesRead);
  Rux64f norm = 0;
  for (auto _ : state) {
    if (!timer.run(state, [&] {
          return call(a.data(), a.step, b.data(), b.step, mask.data(), mask.step,
                      RuxiSize{w, h}, &norm) == ruxStatusOk;
        })) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::DoNotOptimize(norm);
  }
  timer.report(state, w, h, bytesRead);
}

void Norm_Inf_8u_C1MR(benchmark::State& s) { runNorm<Rux8u>(s, 1, ruxiNorm_Inf_8u_C1MR); }
void Norm_L1_8u_C1MR(benchmark::State& s) { runNorm<Rux8u>(s, 1, ruxiNorm_L1_8u_C1MR); }
void Norm_L2_8u_C1MR(benchmark::State& s) { runNorm<Rux8u>(s, 1, ruxiNorm_L2_8u_C1MR); }
void Norm_L2_8s_C1MR(benchmark::State& s) { runNorm<Rux8s>(s, 1, ruxiNorm_L2_8s_C1MR); }
void Norm_L1_8u_C1MR_ScalarTarget(benchmark::State& s) {
  TargetScope scalar(HWY_SCALAR);
  runNorm<Rux8u>(s, 1, ruxiNorm_L1_8u_C1MR);
}
void Norm_L2_8u_C3CMR(benchmark::State& s) {
  runNorm<Rux8u>(s, 3, [](const Rux8u* p, int ps, const Rux8u* m, int ms, RuxiSize roi,
                          Rux64f* out) { return ruxiNorm_L2_8u_C3CMR(p, ps, m, ms, roi, 2, out); });
}
void Norm_L2_32f_C1MR(benchmark::State& s) { runNorm<Rux32f>(s, 1, ruxiNorm_L2_32f_C1MR); }

void NormDiff_Inf_8u_C1MR(benchmark::State& s) {
  runNormDiff<Rux8u>(s, ruxiNormDiff_Inf_8u_C1MR);
}
void NormDiff_L1_8u_C1MR(benchmark::State& s) {
  runNormDiff<Rux8u>(s, ruxiNormDiff_L1_8u_C1MR);
}
void NormDiff_L2_8u_C1MR(benchmark::State& s) {
  runNormDiff<Rux8u>(s, ruxiNormDiff_L2_8u_C1MR);
}
void NormRel_L2_8u_C1MR(benchmark::State& s) { runNormDiff<Rux8u>(s, ruxiNormRel_L2_8u_C1MR); }
void NormDiff_L2_32f_C1MR(benchmark::State& s) {
  runNormDiff<Rux32f>(s, ruxiNormDiff_L2_32f_C1MR);
}

// memcpy of one 8-bit plane, timed like the kernels (the mean over the same
// kind of loop), so that read_GBps above compares with copy_GBps here even
// when other work shares the machine.
void Memcpy_Plane(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
  std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["copy_GBps"] = benchmark::Counter(
      static_cast<double>(bytes) / 1e9, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Memcpy_Plane)->Apply(standardSizes)->UseRealTime();
BENCHMARK(Norm_Inf_8u_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(Norm_L1_8u_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(Norm_L2_8u_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(Norm_L1_8u_C1MR_ScalarTarget)->Apply(standardSizes)->UseManualTime();
BENCHMARK(Norm_L2_8s_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(Norm_L2_8u_C3CMR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(Norm_L2_32f_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(NormDiff_Inf_8u_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(NormDiff_L1_8u_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(NormDiff_L2_8u_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(NormRel_L2_8u_C1MR)->Apply(standardSizes)->UseManualTime();
BENCHMARK(NormDiff_L2_32f_C1MR)->Apply(standardSizes)->UseManualTime();

}  // namespace
