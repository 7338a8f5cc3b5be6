// Canny and the corner eigenvalues: megapixels per second at 640x480 and
// 1920x1080 on a synthetic scene (soft shading, blocks with sharp corners, a
// little noise, so that edges and corners are sparse as in photographs) and
// on the sample photographs. Canny, MinEigenVal 3x3 and EigenValsVecs 3x3
// are also pinned to the scalar target for the speed-up of the vector paths.
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "derivi6.h"

using namespace derivi6_bench;

namespace {

// A grey picture with rows back to back; empty when a photograph is missing.
struct Grey {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::string label;
};

Grey scene(int w, int h) {
  Grey g;
  g.width = w;
  g.height = h;
  g.pixels.resize(static_cast<size_t>(w) * h);
  uint32_t noise = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      noise = noise * 1664525u + 1013904223u;
      int v = 60 + (x * 80) / w + (y * 40) / h + static_cast<int>(noise >> 29);
      if ((x / 97 + y / 61) % 3 == 0) v += 90;
      g.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  return g;
}

const char* const kPhotos[] = {"camera.png", "brick.png", "coins.png"};

Grey photo(const char* name) {
  Grey g;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  const std::string path = std::string(DERIVI6_PHOTO_DIR) + "/" + name;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return g;
  png.format = PNG_FORMAT_GRAY;
  g.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, g.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return Grey{};
  }
  g.width = static_cast<int>(png.width);
  g.height = static_cast<int>(png.height);
  g.label = name;
  return g;
}

// Two arguments: a synthetic scene of that size; one: a photograph.
Grey pictureFor(const benchmark::State& state) {
  if (state.range(1) == 0) return photo(kPhotos[state.range(0)]);
  return scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void sizesAndPhotos(benchmark::internal::Benchmark* b) {
  b->Args({640, 480});
  b->Args({1920, 1080});
  for (int i = 0; i < 4; ++i) b->Args({i, 0});
}

void runCanny(benchmark::State& state) {
  const Grey src = pictureFor(state);
  if (src.pixels.empty()) {
    state.SkipWithError("photograph missing");
    return;
  }
  const int w = src.width, h = src.height;
  std::vector<Rux16s> dx(static_cast<size_t>(w) * h), dy(dx.size());
  for (int axis = 0; axis < 2; ++axis) {
    RuxiConvState* conv = nullptr;
    ruxiSobelInitAlloc(w, ruxType8u, 3, 0, axis == 0, axis == 1, &conv);
    RuxiSize size{w, h};
    ruxiSobel_8u16s_C1R(src.pixels.data(), w, axis == 0 ? dx.data() : dy.data(), 2 * w, &size,
                        conv, ruxStripWhole);
    ruxiConvolFree(&conv);
  }
  const RuxiSize roi{w, h};
  int bytes = 0;
  ruxiCannyGetSize(roi, &bytes);
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  std::vector<Rux8u> edges(static_cast<size_t>(w) * h);
  for (auto _ : state) {
    if (ruxiCanny_16s8u_C1R(dx.data(), 2 * w, dy.data(), 2 * w, edges.data(), w, roi, 100.0f,
                            250.0f, buffer.data()) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(src.label);
  reportPixels(state, double(w) * h);
}

void Canny_16s8u(benchmark::State& state) { runCanny(state); }
void Canny_16s8u_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCanny(state);
}

template <bool kVectors>
void runCorners(benchmark::State& state, int kernel) {
  const Grey src = pictureFor(state);
  if (src.pixels.empty()) {
    state.SkipWithError("photograph missing");
    return;
  }
  const int w = src.width, h = src.height;
  std::vector<float> dst(static_cast<size_t>(w) * h * (kVectors ? 6 : 1));
  const int dstStep = 4 * w * (kVectors ? 6 : 1);
  int bytes = 0;
  ruxiMinEigenValGetSize(w, kernel, kernel, &bytes);
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  const auto call = kVectors ? ruxiEigenValsVecs_8u32f_C1R : ruxiMinEigenVal_8u32f_C1R;
  for (auto _ : state) {
    if (call(src.pixels.data(), w, dst.data(), dstStep, RuxiSize{w, h}, kernel, kernel,
             buffer.data()) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(src.label);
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

BENCHMARK(Canny_16s8u)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(Canny_16s8u_ScalarTarget)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(MinEigenVal_3x3)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(MinEigenVal_5x5)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(MinEigenVal_3x3_ScalarTarget)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(EigenValsVecs_3x3)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(EigenValsVecs_3x3_ScalarTarget)->Apply(sizesAndPhotos)->UseRealTime();

}  // namespace
