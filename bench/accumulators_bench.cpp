// SPDX-License-Identifier: BSD-3-Clause
// Accumulators at the standard sizes: megapixels per second and throughput
// against memcpy for the bytes each reads (source, mask, accumulator) and
// writes (accumulator), plus the 8u Add pinned to the scalar target.
#include "bench_support.h"
#include "derivi6.h"

using namespace derivi6_bench;

namespace {

// call(src, srcStep, mask, maskStep, acc, accStep, roi) runs one update.
template <typename T, bool kMasked, typename Call>
void runAccumulate(benchmark::State& state, Call call) {
  // Width and height come from the two arguments that standardSizes registers for each size.
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<T> src(w, h, 1, 1);
  BenchImage<uint8_t> mask(w, h, 1, 2);
  // The accumulator is a float image whatever T is, because every kernel here writes 32f. Its seed
  // differs from the source's (1) and the mask's (2), so the three buffers start with different
  // random contents.
  BenchImage<float> acc(w, h, 1, 3);
  // The timer starts before the loop and is read right after it, so its time covers every
  // iteration.
  const LoopTimer timer;
  // The accumulator is never reset between iterations, so each call starts from the values the
  // previous call left.
  for (auto _ : state) {
    if (call(src.data(), src.step, mask.data(), mask.step, acc.data(), acc.step,
             RuxiSize{w, h}) != ruxStatusOk) {
      // The first failing status marks the run as an error and ends the loop.
      state.SkipWithError("call failed");
      break;
    }
    // Keeps the compiler from dropping the writes to the accumulator.
    benchmark::ClobberMemory();
  }
  const double loopSeconds = timer.seconds();
  const size_t pixels = static_cast<size_t>(w) * h;
  reportPixels(state, double(pixels));
  // Bytes read per iteration are the source, one mask byte when kMasked, and the float
  // accumulator; bytes written are the accumulator. For example, 640x480 8u masked reads 307200 *
  // (1 + 1 + 4) = 1843200 bytes and writes 1228800, so it is compared with a copy of 1536000
  // bytes.
  reportMemcpyRatio(state, loopSeconds,
                    pixels * (sizeof(T) + (kMasked ? 1 : 0) + sizeof(float)),
                    pixels * sizeof(float));
}

void Add_8u32f(benchmark::State& state) {
  // Unmasked kernels ignore the mask pointer and step the helper passes in.
  runAccumulate<uint8_t, false>(state, [](const Rux8u* s, int ss, const Rux8u*, int, Rux32f* a,
                                          int as, RuxiSize r) {
    return ruxiAdd_8u32f_C1IR(s, ss, a, as, r);
  });
}
void Add_8u32f_ScalarTarget(benchmark::State& state) {
  // The scope pins dispatch before the call and restores the best target when this function
  // returns, so this is the same work as Add_8u32f on HWY_SCALAR.
  TargetScope scalar(HWY_SCALAR);
  Add_8u32f(state);
}
void Add_8u32f_Masked(benchmark::State& state) {
  // kMasked is true, so the mask's byte per pixel counts in the bytes read.
  runAccumulate<uint8_t, true>(state, [](const Rux8u* s, int ss, const Rux8u* m, int ms,
                                         Rux32f* a, int as, RuxiSize r) {
    return ruxiAdd_8u32f_C1IMR(s, ss, m, ms, a, as, r);
  });
}
void AddSquare_8u32f(benchmark::State& state) {
  runAccumulate<uint8_t, false>(state, [](const Rux8u* s, int ss, const Rux8u*, int, Rux32f* a,
                                          int as, RuxiSize r) {
    return ruxiAddSquare_8u32f_C1IR(s, ss, a, as, r);
  });
}
void AddWeighted_8u32f(benchmark::State& state) {
  runAccumulate<uint8_t, false>(state, [](const Rux8u* s, int ss, const Rux8u*, int, Rux32f* a,
                                          int as, RuxiSize r) {
    return ruxiAddWeighted_8u32f_C1IR(s, ss, a, as, r, 0.05f);
  });
}
void AddWeighted_8u32f_Masked(benchmark::State& state) {
  runAccumulate<uint8_t, true>(state, [](const Rux8u* s, int ss, const Rux8u* m, int ms,
                                         Rux32f* a, int as, RuxiSize r) {
    return ruxiAddWeighted_8u32f_C1IMR(s, ss, m, ms, a, as, r, 0.05f);
  });
}
void AddWeighted_32f(benchmark::State& state) {
  // With T float, each source pixel counts as 4 bytes read.
  runAccumulate<float, false>(state, [](const Rux32f* s, int ss, const Rux8u*, int, Rux32f* a,
                                        int as, RuxiSize r) {
    return ruxiAddWeighted_32f_C1IR(s, ss, a, as, r, 0.05f);
  });
}
void AddSquare_32f_Masked(benchmark::State& state) {
  runAccumulate<float, true>(state, [](const Rux32f* s, int ss, const Rux8u* m, int ms,
                                       Rux32f* a, int as, RuxiSize r) {
    return ruxiAddSquare_32f_C1IMR(s, ss, m, ms, a, as, r);
  });
}

// Each benchmark is registered at the three standard sizes and timed in wall-clock time.
BENCHMARK(Add_8u32f)->Apply(standardSizes)->UseRealTime();
BENCHMARK(Add_8u32f_ScalarTarget)->Apply(standardSizes)->UseRealTime();
BENCHMARK(Add_8u32f_Masked)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AddSquare_8u32f)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AddWeighted_8u32f)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AddWeighted_8u32f_Masked)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AddWeighted_32f)->Apply(standardSizes)->UseRealTime();
BENCHMARK(AddSquare_32f_Masked)->Apply(standardSizes)->UseRealTime();

}  // namespace
