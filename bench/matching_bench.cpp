// SPDX-License-Identifier: BSD-3-Clause
// Template matching and its block kernels.
//
// Kernels: m6_rxcvCrossCorr_8u_C1 over 1024 elements as dispatched, pinned
// to the scalar Highway target, and as a plain loop (compiled as is, and with
// the compiler's auto-vectoriser off), for the speed-up of the vector path.
// Matching: a 640x480 source with 8x8 to 64x64 templates, 8u and 32f, every
// measure; "Mpx" counts source pixels per second.
#include <string>
#include <vector>

#include "bench_support.h"
#include "derivi6.h"
#include "matching/matching_scalar.h"

using namespace derivi6_bench;

namespace {

constexpr int kKernelLength = 1024;

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

template <typename Kernel>
void runCrossCorr(benchmark::State& state, Kernel kernel) {
  const auto a = randomBytes(kKernelLength, 1), b = randomBytes(kKernelLength, 2);
  for (auto _ : state) {
    const uint64_t r = kernel(a.data(), b.data(), kKernelLength);
    benchmark::DoNotOptimize(r);
  }
  state.counters["elements"] =
      benchmark::Counter(kKernelLength, benchmark::Counter::kIsIterationInvariantRate);
}

void CrossCorr_8u_1024(benchmark::State& state) { runCrossCorr(state, m6_rxcvCrossCorr_8u_C1); }

void CrossCorr_8u_1024_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCrossCorr(state, m6_rxcvCrossCorr_8u_C1);
}

// The plain loop as the compiler builds it at this optimisation level.
void CrossCorr_8u_1024_PlainLoop(benchmark::State& state) {
  runCrossCorr(state, [](const uint8_t* a, const uint8_t* b, int n) {
    return static_cast<uint64_t>(derivi6::scalar::crossCorr(a, b, n));
  });
}

// The same loop kept scalar: one multiply-add per element.
#if defined(__clang__)
uint64_t scalarLoop(const uint8_t* a, const uint8_t* b, int n) {
  uint64_t total = 0;
#pragma clang loop vectorize(disable) interleave(disable)
  for (int i = 0; i < n; ++i) total += uint32_t{a[i]} * uint32_t{b[i]};
  return total;
}
#else
__attribute__((noinline, optimize("no-tree-vectorize"))) uint64_t scalarLoop(const uint8_t* a,
                                                                             const uint8_t* b,
                                                                             int n) {
  uint64_t total = 0;
  for (int i = 0; i < n; ++i) total += uint32_t{a[i]} * uint32_t{b[i]};
  return total;
}
#endif

void CrossCorr_8u_1024_ScalarLoop(benchmark::State& state) { runCrossCorr(state, scalarLoop); }

BENCHMARK(CrossCorr_8u_1024);
BENCHMARK(CrossCorr_8u_1024_ScalarTarget);
BENCHMARK(CrossCorr_8u_1024_PlainLoop);
BENCHMARK(CrossCorr_8u_1024_ScalarLoop);

// ------------------------------------------------------------ matching

template <typename T>
using MatchFn = RuxStatus (*)(const T*, int, RuxiSize, const T*, int, RuxiSize, Rux32f*, int,
                              Rux8u*);
using SizeFn = RuxStatus (*)(RuxiSize, RuxiSize, int, int*);

const char* const kMeasureNames[] = {"SqDiff",     "SqDiffNormed", "Corr",
                                     "CorrNormed", "Coeff",        "CoeffNormed"};
const SizeFn kSizeFns[] = {
    ruxiMatchTemplateGetBufSize_SqDiff, ruxiMatchTemplateGetBufSize_SqDiffNormed,
    ruxiMatchTemplateGetBufSize_Corr,   ruxiMatchTemplateGetBufSize_CorrNormed,
    ruxiMatchTemplateGetBufSize_Coeff,  ruxiMatchTemplateGetBufSize_CoeffNormed};
const MatchFn<Rux8u> kFns8u[] = {
    ruxiMatchTemplate_SqDiff_8u32f_C1R, ruxiMatchTemplate_SqDiffNormed_8u32f_C1R,
    ruxiMatchTemplate_Corr_8u32f_C1R,   ruxiMatchTemplate_CorrNormed_8u32f_C1R,
    ruxiMatchTemplate_Coeff_8u32f_C1R,  ruxiMatchTemplate_CoeffNormed_8u32f_C1R};
const MatchFn<Rux32f> kFns32f[] = {
    ruxiMatchTemplate_SqDiff_32f_C1R, ruxiMatchTemplate_SqDiffNormed_32f_C1R,
    ruxiMatchTemplate_Corr_32f_C1R,   ruxiMatchTemplate_CorrNormed_32f_C1R,
    ruxiMatchTemplate_Coeff_32f_C1R,  ruxiMatchTemplate_CoeffNormed_32f_C1R};

template <typename T>
void runMatch(benchmark::State& state, int measure, MatchFn<T> match, int dataType, int side) {
  const int w = 640, h = 480;
  BenchImage<T> src(w, h, 1, 1), tpl(side, side, 1, 2);
  BenchImage<float> dst(w - side + 1, h - side + 1, 1, 3);
  // The template is a piece of the source, as in real use.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) tpl.row(y)[x] = src.row(200 + y)[300 + x];
  int size = 0;
  if (kSizeFns[measure]({w, h}, {side, side}, dataType, &size) != ruxStatusOk) {
    state.SkipWithError("size query failed");
    return;
  }
  std::vector<Rux8u> buffer(static_cast<size_t>(size));
  for (auto _ : state) {
    if (match(src.data(), src.step, {w, h}, tpl.data(), tpl.step, {side, side}, dst.data(),
              dst.step, buffer.data()) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(w) * h);
}

// Registers every measure and template size for 8u and 32f.
const bool kRegistered = [] {
  for (int side : {8, 16, 24, 32, 48, 64, 128}) {
    for (int m = 0; m < 6; ++m) {
      const std::string suffix =
          std::string(kMeasureNames[m]) + "/640x480/tpl" + std::to_string(side);
      benchmark::RegisterBenchmark(
          ("Match_8u_" + suffix).c_str(),
          [=](benchmark::State& s) { runMatch<Rux8u>(s, m, kFns8u[m], ruxType8u, side); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(
          ("Match_32f_" + suffix).c_str(),
          [=](benchmark::State& s) { runMatch<Rux32f>(s, m, kFns32f[m], ruxType32f, side); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
