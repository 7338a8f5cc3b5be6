// Canny and the corner eigenvalues at 640x480 and 1920x1080 on a synthetic
// scene (soft shading, blocks with sharp corners, a little noise), so that
// edges and corners are sparse the way they are in photographs: megapixels
// per second, each also pinned to the scalar target for the speed-up the
// vector paths give.
#include <cmath>
#include <vector>

#include "bench_support.h"
#include "derivi6.h"

using namespace derivi6_bench;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({640, 480});
  b->Args({1920, 1080});
}

BenchImage<uint8_t> scene(int w, int h) {
  BenchImage<uint8_t> image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int v = 60 + (x * 80) / w + (y * 40) / h;
      if ((x / 97 + y / 61) % 3 == 0) v += 90;
      v += static_cast<int>(image.row(y)[x] % 7);  // the random fill as noise
      image.row(y)[x] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  return image;
}

struct Derivatives {
  Derivatives(int w, int h) : step(2 * w), dx(static_cast<size_t>(w) * h), dy(dx.size()) {
    BenchImage<uint8_t> src = scene(w, h);
    for (int axis = 0; axis < 2; ++axis) {
      RuxiConvState* state = nullptr;
      ruxiSobelInitAlloc(w, ruxType8u, 3, 0, axis == 0, axis == 1, &state);
      RuxiSize size{w, h};
      ruxiSobel_8u16s_C1R(src.data(), src.step, axis == 0 ? dx.data() : dy.data(), step, &size,
                          state, ruxStripWhole);
      ruxiConvolFree(&state);
    }
  }
  int step;
  std::vector<Rux16s> dx, dy;
};

void runCanny(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Derivatives d(w, h);
  const RuxiSize roi{w, h};
  int bytes = 0;
  ruxiCannyGetSize(roi, &bytes);
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  BenchImage<uint8_t> edges(w, h);
  for (auto _ : state) {
    if (ruxiCanny_16s8u_C1R(d.dx.data(), d.step, d.dy.data(), d.step, edges.data(), edges.step,
                            roi, 60.0f, 180.0f, buffer.data()) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(w) * h);
}

void Canny_16s8u(benchmark::State& state) { runCanny(state); }
void Canny_16s8u_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCanny(state);
}

template <bool kVectors>
void runCorners(benchmark::State& state, int kernel) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<uint8_t> src = scene(w, h);
  BenchImage<float> dst(w, h, kVectors ? 6 : 1);
  int bytes = 0;
  ruxiMinEigenValGetSize(w, kernel, kernel, &bytes);
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  const auto call = kVectors ? ruxiEigenValsVecs_8u32f_C1R : ruxiMinEigenVal_8u32f_C1R;
  for (auto _ : state) {
    if (call(src.data(), src.step, dst.data(), dst.step, RuxiSize{w, h}, kernel, kernel,
             buffer.data()) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(w) * h);
}

void MinEigenVal_3x3(benchmark::State& state) { runCorners<false>(state, 3); }
void MinEigenVal_5x5(benchmark::State& state) { runCorners<false>(state, 5); }
void MinEigenVal_3x3_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCorners<false>(state, 3);
}
void EigenValsVecs_3x3(benchmark::State& state) { runCorners<true>(state, 3); }
void EigenValsVecs_3x3_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCorners<true>(state, 3);
}

BENCHMARK(Canny_16s8u)->Apply(sizes)->UseRealTime();
BENCHMARK(Canny_16s8u_ScalarTarget)->Apply(sizes)->UseRealTime();
BENCHMARK(MinEigenVal_3x3)->Apply(sizes)->UseRealTime();
BENCHMARK(MinEigenVal_5x5)->Apply(sizes)->UseRealTime();
BENCHMARK(MinEigenVal_3x3_ScalarTarget)->Apply(sizes)->UseRealTime();
BENCHMARK(EigenValsVecs_3x3)->Apply(sizes)->UseRealTime();
BENCHMARK(EigenValsVecs_3x3_ScalarTarget)->Apply(sizes)->UseRealTime();

}  // namespace
