// SPDX-License-Identifier: BSD-3-Clause
// Shared pieces of the benchmarks: image sizes, padded buffers and the
// counters every benchmark reports (megapixels per second and, for streaming
// kernels, throughput relative to memcpy of the same bytes).
#ifndef DERIVI6_BENCH_SUPPORT_H_
#define DERIVI6_BENCH_SUPPORT_H_

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "derivi6.h"
#include "hwy/targets.h"

namespace derivi6_bench {

struct Size {
  int width;
  int height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}, {4096, 4096}};

// Registers width and height arguments for every standard size.
inline void standardSizes(benchmark::internal::Benchmark* b) {
  for (const Size& s : kSizes) b->Args({s.width, s.height});
}

// A random 8-bit or float image with rows rounded up to 64 bytes.
template <typename T>
struct BenchImage {
  BenchImage(int w, int h, int channels = 1, uint32_t seed = 1)
      : width(w), height(h),
        step(static_cast<int>((w * channels * sizeof(T) + 63) / 64 * 64)),
        bytes(static_cast<size_t>(step) * h + 64) {
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    if constexpr (sizeof(T) == 4) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * channels; ++x) row(y)[x] = static_cast<T>(rng() % 1000) * T(0.25);
    }
  }
  T* data() { return reinterpret_cast<T*>(bytes.data() + (64 - reinterpret_cast<uintptr_t>(bytes.data()) % 64) % 64); }
  T* row(int y) { return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(data()) + static_cast<ptrdiff_t>(step) * y); }
  int width, height, step;
  std::vector<uint8_t> bytes;
};

// Seconds one memcpy of `bytes` bytes takes between two cold-ish buffers,
// the best of a few runs.
inline double memcpySeconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
  double best = 1e30;
  for (int run = 0; run < 7; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

// Reports megapixels per second ("Mpx", shown as a rate) for `pixels`
// per iteration.
inline void reportPixels(benchmark::State& state, double pixels) {
  state.counters["Mpx"] =
      benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Wall-clock seconds of a benchmark's timing loop, for ratios that Google
// Benchmark's rate counters cannot express.
class LoopTimer {
 public:
  LoopTimer() : start_(std::chrono::steady_clock::now()) {}
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Reports the kernel's throughput relative to memcpy moving the same
// traffic: memcpy reads and writes each byte it copies, so a kernel that
// reads R and writes W bytes is compared with a copy of (R + W) / 2 bytes.
// Above 1.0 the kernel moves its bytes faster than memcpy would.
// `loopSeconds` is the wall time of the whole timing loop (LoopTimer).
inline void reportMemcpyRatio(benchmark::State& state, double loopSeconds, size_t bytesRead,
                              size_t bytesWritten) {
  const double copySeconds = memcpySeconds((bytesRead + bytesWritten) / 2);
  const double kernelSeconds = loopSeconds / static_cast<double>(state.iterations());
  state.counters["vs_memcpy"] = benchmark::Counter(copySeconds / kernelSeconds);
}

// Pins the library's dispatch to one Highway target for a benchmark's
// lifetime (0 restores the best target).
struct TargetScope {
  explicit TargetScope(int64_t target) { hwy::SetSupportedTargetsForTest(target); }
  ~TargetScope() { hwy::SetSupportedTargetsForTest(0); }
};

// Times call(src, srcStep, mask, maskStep, roi) over a random image of
// kChannels channels and a random mask at the size the benchmark's
// arguments give, and reports megapixels per second and throughput against
// memcpy for the bytes read (the mask's only when kMasked).
template <typename T, int kChannels, bool kMasked, typename Call>
void runMasked(benchmark::State& state, Call call) {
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

}  // namespace derivi6_bench

#endif  // DERIVI6_BENCH_SUPPORT_H_
