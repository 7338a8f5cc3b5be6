// SPDX-License-Identifier: BSD-3-Clause
// Linear filters at 640x480 and 1920x1080: megapixels per second and
// throughput against memcpy of the bytes read and written.
//  - the nine state-driven members (Sobel dx = 1, Laplace, box sum) with
//    kernel sizes 3, 5 and 7, the whole image in one call (strip 0) and in
//    strips of 16 rows;
//  - the eighteen fixed 3x3 members, whole image;
//  - Sobel 3 (dx = 1) 8u to 16s pinned to the scalar target, for the speed-up
//    of the vector paths.
#include <time.h>

#include <algorithm>

#include "bench_support.h"
#include "derivi6.h"
#include "support/strips.h"

using namespace derivi6_bench;

namespace {

// Only two sizes are registered here; Laplace_32f and Blur_32f add 4096x4096 on their own.
constexpr Size kFilterSizes[] = {{640, 480}, {1920, 1080}};

// Processor time of the calling thread. On a machine shared with other
// work the wall-clock ratio understates the kernels; the same ratio over the
// thread's own processor time ("vs_memcpy_cpu") does not.
double threadCpuSeconds() {
  timespec t{};
  // CLOCK_THREAD_CPUTIME_ID counts only this thread's processor time, so time spent waiting for
  // other work is excluded.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Both throughput ratios against memcpy of the same traffic.
void reportRatios(benchmark::State& state, double loopSeconds, double cpuSeconds,
                  size_t bytesRead, size_t bytesWritten) {
  // The wall-clock ratio comes first. memcpy is then timed again for the CPU ratio, so the two
  // ratios may use slightly different copy times.
  reportMemcpyRatio(state, loopSeconds, bytesRead, bytesWritten);
  const double copySeconds = memcpySeconds((bytesRead + bytesWritten) / 2);
  state.counters["vs_memcpy_cpu"] =
      benchmark::Counter(copySeconds / (cpuSeconds / static_cast<double>(state.iterations())));
}

template <typename Src, typename Dst>
using StripFn = RuxStatus (*)(const Src*, int, Dst*, int, RuxiSize*, RuxiConvState*, int);

enum class Family { Sobel, Laplace, Box };

template <typename Src>
constexpr int typeCode() {
  // A 4-byte Src maps to 32f. Otherwise a type where -1 stays negative is signed: int8_t maps to
  // 8s, and uint8_t (where -1 becomes 255) maps to 8u.
  return sizeof(Src) == 4 ? ruxType32f : (static_cast<Src>(-1) < 0 ? ruxType8s : ruxType8u);
}

RuxiConvState* makeState(Family f, int width, int type, int size) {
  RuxiConvState* s = nullptr;
  // Sobel gets the arguments 0, 1, 0, the same ones SobelPair uses for its dx state. Any status
  // other than ok yields nullptr, which the caller turns into a skip.
  const RuxStatus st = f == Family::Sobel     ? ruxiSobelInitAlloc(width, type, size, 0, 1, 0, &s)
                       : f == Family::Laplace ? ruxiLaplaceInitAlloc(width, type, size, &s)
                                              : ruxiBlurInitAlloc(width, type, size, &s);
  return st == ruxStatusOk ? s : nullptr;
}

template <typename Src, typename Dst>
void runStripFilter(benchmark::State& state, StripFn<Src, Dst> fn, Family family) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  // The third argument is the kernel size. The fourth is the number of rows per call, where 0
  // means the whole image in one call.
  const int size = static_cast<int>(state.range(2)), strip = static_cast<int>(state.range(3));
  BenchImage<Src> src(w, h, 1, 1);
  BenchImage<Dst> dst(w, h, 1, 2);
  RuxiConvState* conv = makeState(family, w, typeCode<Src>(), size);
  if (conv == nullptr) {
    state.SkipWithError("state creation failed");
    return;
  }
  // Both clocks start after the state is created, so setup cost is not timed.
  const LoopTimer timer;
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    // `in` counts source rows consumed and `out` counts destination rows written. They can drift
    // apart because `out` follows the height the call returns.
    int in = 0, out = 0;
    bool ok = true;
    while (in < h && ok) {
      // With 16-row strips, 1080 rows become 67 strips of 16 and a last strip of 8. 480 rows split
      // evenly into 30 strips.
      const int rows = strip == 0 ? h : std::min(strip, h - in);
      // The mode is built from whether this call is the first strip and whether it is the last.
      // With strip 0 both are true on the single call.
      const int mode = derivi6_test::stripMode(in == 0, in + rows == h);
      RuxiSize roi{w, rows};
      ok = fn(src.row(in), src.step, dst.row(out), dst.step, &roi, conv, mode) == ruxStatusOk;
      in += rows;
      out += roi.height;
    }
    if (!ok) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  const double loopSeconds = timer.seconds();
  const double cpuSeconds = threadCpuSeconds() - cpuStart;
  // The state is freed only after both clocks are read, so freeing it is not timed.
  ruxiConvolFree(&conv);
  const size_t pixels = static_cast<size_t>(w) * h;
  reportPixels(state, double(pixels));
  // For 8u16s at 640x480, 307200 bytes are read and 614400 written, so the comparison is with a
  // copy of 460800 bytes.
  reportRatios(state, loopSeconds, cpuSeconds, pixels * sizeof(Src), pixels * sizeof(Dst));
}

// `call` is a fixed 3x3 member with its flag and shift bound.
template <typename Src, typename Dst, typename Call>
void runFixed(benchmark::State& state, Call call) {
  // This is the same measurement as runStripFilter, with no state and one whole-image call per
  // iteration.
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<Src> src(w, h, 1, 1);
  BenchImage<Dst> dst(w, h, 1, 2);
  const LoopTimer timer;
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    if (call(src.data(), src.step, dst.data(), dst.step, RuxiSize{w, h}) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  const double loopSeconds = timer.seconds();
  const double cpuSeconds = threadCpuSeconds() - cpuStart;
  const size_t pixels = static_cast<size_t>(w) * h;
  reportPixels(state, double(pixels));
  reportRatios(state, loopSeconds, cpuSeconds, pixels * sizeof(Src), pixels * sizeof(Dst));
}

template <typename Src, typename Dst>
benchmark::internal::Benchmark* registerStrip(const char* name, StripFn<Src, Dst> fn,
                                              Family family) {
  // The lambda captures fn and family by value, so each registered benchmark keeps its own kernel.
  auto* b = benchmark::RegisterBenchmark(
      name, [fn, family](benchmark::State& st) { runStripFilter<Src, Dst>(st, fn, family); });
  b->ArgNames({"w", "h", "k", "strip"})->UseRealTime();
  // Each family gets 2 sizes times 3 kernels times 2 strip settings, giving 12 argument sets. The
  // Benchmark is returned so callers can append more.
  for (const Size& s : kFilterSizes) {
    for (int k : {3, 5, 7}) {
      for (int strip : {0, 16}) b->Args({s.width, s.height, k, strip});
    }
  }
  return b;
}

template <typename Src, typename Dst, typename Call>
void registerFixed(const char* name, Call call) {
  auto* b = benchmark::RegisterBenchmark(
      name, [call](benchmark::State& st) { runFixed<Src, Dst>(st, call); });
  b->ArgNames({"w", "h"})->UseRealTime();
  for (const Size& s : kFilterSizes) b->Args({s.width, s.height});
}

void Sobel3_Dx_8u16s_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  // This uses ranges 2 and 3 like the strip benchmarks, so it must be registered with four
  // arguments, here kernel 3 and the whole image.
  runStripFilter<uint8_t, int16_t>(state, ruxiSobel_8u16s_C1R, Family::Sobel);
}
BENCHMARK(Sobel3_Dx_8u16s_ScalarTarget)
    ->ArgNames({"w", "h", "k", "strip"})
    ->Args({640, 480, 3, 0})
    ->Args({1920, 1080, 3, 0})
    ->UseRealTime();

// The function name is stringized as the benchmark name. __VA_ARGS__ supplies the arguments after
// the destination step: roi plus any bound 0 before it or 1 after it.
#define FIXED(fn, Src, Dst, ...)                                                  \
  registerFixed<Src, Dst>(#fn, [](const Src* s, int ss, Dst* d, int ds, RuxiSize roi) { \
    return fn(s, ss, d, ds, __VA_ARGS__);                                          \
  })

// The lambda runs while this file's globals are initialized, which registers every benchmark
// below. kRegistered only holds its true result.
const bool kRegistered = [] {
  registerStrip<uint8_t, int16_t>("Sobel_8u16s", ruxiSobel_8u16s_C1R, Family::Sobel);
  registerStrip<int8_t, int16_t>("Sobel_8s16s", ruxiSobel_8s16s_C1R, Family::Sobel);
  registerStrip<float, float>("Sobel_32f", ruxiSobel_32f_C1R, Family::Sobel);
  registerStrip<uint8_t, int16_t>("Laplace_8u16s", ruxiLaplace_8u16s_C1R, Family::Laplace);
  registerStrip<int8_t, int16_t>("Laplace_8s16s", ruxiLaplace_8s16s_C1R, Family::Laplace);
  // An extra 4096x4096, kernel 3, whole-image case brings this family to 13 argument sets.
  registerStrip<float, float>("Laplace_32f", ruxiLaplace_32f_C1R, Family::Laplace)
      ->Args({4096, 4096, 3, 0});
  registerStrip<uint8_t, int16_t>("Blur_8u16s", ruxiBlur_8u16s_C1R, Family::Box);
  registerStrip<int8_t, int16_t>("Blur_8s16s", ruxiBlur_8s16s_C1R, Family::Box);
  registerStrip<float, float>("Blur_32f", ruxiBlur_32f_C1R, Family::Box)
      ->Args({4096, 4096, 3, 0});

  FIXED(ruxiSobel3x3_Dx_8u16s_C1R, uint8_t, int16_t, roi);
  FIXED(ruxiSobel3x3_Dx_8s16s_C1R, int8_t, int16_t, roi);
  FIXED(ruxiSobel3x3_Dx_32f_C1R, float, float, roi);
  // Dy and DxDy members take a 0 before roi, which Dx members do not.
  FIXED(ruxiSobel3x3_Dy_8u16s_C1R, uint8_t, int16_t, 0, roi);
  FIXED(ruxiSobel3x3_Dy_8s16s_C1R, int8_t, int16_t, 0, roi);
  FIXED(ruxiSobel3x3_Dy_32f_C1R, float, float, 0, roi);
  FIXED(ruxiSobel3x3_D2x_8u16s_C1R, uint8_t, int16_t, roi);
  FIXED(ruxiSobel3x3_D2x_8s16s_C1R, int8_t, int16_t, roi);
  FIXED(ruxiSobel3x3_D2y_8u16s_C1R, uint8_t, int16_t, roi);
  FIXED(ruxiSobel3x3_D2y_8s16s_C1R, int8_t, int16_t, roi);
  FIXED(ruxiSobel3x3_DxDy_8u16s_C1R, uint8_t, int16_t, 0, roi);
  FIXED(ruxiSobel3x3_DxDy_8s16s_C1R, int8_t, int16_t, 0, roi);
  // Scharr members take a 1 after roi.
  FIXED(ruxiScharr_Dx_8u16s_C1R, uint8_t, int16_t, roi, 1);
  FIXED(ruxiScharr_Dx_8s16s_C1R, int8_t, int16_t, roi, 1);
  FIXED(ruxiScharr_Dx_32f_C1R, float, float, roi, 1);
  FIXED(ruxiScharr_Dy_8u16s_C1R, uint8_t, int16_t, 0, roi, 1);
  FIXED(ruxiScharr_Dy_8s16s_C1R, int8_t, int16_t, 0, roi, 1);
  FIXED(ruxiScharr_Dy_32f_C1R, float, float, 0, roi, 1);
  return true;
}();

}  // namespace
