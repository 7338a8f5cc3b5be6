// SPDX-License-Identifier: BSD-3-Clause
// Canny and the corner eigenvalues: megapixels per second at 640x480 and
// 1920x1080 on a synthetic scene (soft shading, blocks with sharp corners, a
// little noise, so that edges and corners are sparse as in photographs) and
// on the sample photographs. Canny, MinEigenVal 3x3 and EigenValsVecs 3x3
// are also pinned to the scalar target for the speed-up of the vector paths.
//
// The camera photograph scaled to 640x480, 1920x1080 and 4096x4096 (the
// inputs of bench/peers) also runs the low-threshold Canny (20 / 60, many
// edges) with and without its Sobel pair, the corner functions at aperture
// 3, block 3, and the parts both are made of, so that each can be read
// against the cost of its parts.
#include <png.h>

#include <cmath>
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

// The photograph scaled bilinearly to w x h exactly as bench/peers does
// (sample centres aligned, double arithmetic, rounded half to even).
Grey scaled(const Grey& img, int w, int h) {
  Grey g;
  if (img.pixels.empty()) return g;
  g.width = w;
  g.height = h;
  g.label = img.label;
  g.pixels.resize(static_cast<size_t>(w) * h);
  const int W = img.width, H = img.height;
  auto place = [](int i, int from, int to, int* lo, int* hi, double* f) {
    double v = ((i + 0.5) * from) / to - 0.5;
    v = v < 0 ? 0 : (v > from - 1 ? from - 1 : v);
    *lo = static_cast<int>(v);
    *hi = *lo + 1 < from ? *lo + 1 : from - 1;
    *f = v - *lo;
  };
  std::vector<int> x0(w), x1(w);
  std::vector<double> fx(w);
  for (int x = 0; x < w; ++x) place(x, W, w, &x0[x], &x1[x], &fx[x]);
  const auto at = [&](int x, int y) { return double(img.pixels[static_cast<size_t>(y) * W + x]); };
  for (int y = 0; y < h; ++y) {
    int y0, y1;
    double fy;
    place(y, H, h, &y0, &y1, &fy);
    for (int x = 0; x < w; ++x) {
      const double top = at(x0[x], y0) * (1 - fx[x]) + at(x1[x], y0) * fx[x];
      const double bottom = at(x0[x], y1) * (1 - fx[x]) + at(x1[x], y1) * fx[x];
      g.pixels[static_cast<size_t>(y) * w + x] =
          static_cast<uint8_t>(std::nearbyint(top * (1 - fy) + bottom * fy));
    }
  }
  return g;
}

Grey scaledCamera(const benchmark::State& state) {
  static const Grey camera = photo("camera.png");
  return scaled(camera, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void sizesAndPhotos(benchmark::internal::Benchmark* b) {
  b->Args({640, 480});
  b->Args({1920, 1080});
  for (int i = 0; i < 4; ++i) b->Args({i, 0});
}

// The two 3x3 Sobel derivatives of an 8-bit picture, each over the whole
// image through its own state.
struct SobelPair {
  explicit SobelPair(int w) : width(w) {
    ruxiSobelInitAlloc(w, ruxType8u, 3, 0, 1, 0, &states[0]);
    ruxiSobelInitAlloc(w, ruxType8u, 3, 0, 0, 1, &states[1]);
  }
  ~SobelPair() {
    ruxiConvolFree(&states[0]);
    ruxiConvolFree(&states[1]);
  }
  bool run(const Grey& src, Rux16s* dx, Rux16s* dy) {
    for (int axis = 0; axis < 2; ++axis) {
      RuxiSize size{src.width, src.height};
      if (ruxiSobel_8u16s_C1R(src.pixels.data(), src.width, axis == 0 ? dx : dy, 2 * width,
                              &size, states[axis], ruxStripWhole) != ruxStatusOk) {
        return false;
      }
    }
    return true;
  }
  int width;
  RuxiConvState* states[2] = {nullptr, nullptr};
};

// Canny alone on derivatives made beforehand, or (withSobel) the whole chain
// from the 8-bit picture.
void runCanny(benchmark::State& state, const Grey& src, float low, float high, bool withSobel) {
  if (src.pixels.empty()) {
    state.SkipWithError("photograph missing");
    return;
  }
  const int w = src.width, h = src.height;
  std::vector<Rux16s> dx(static_cast<size_t>(w) * h), dy(dx.size());
  SobelPair sobel(w);
  sobel.run(src, dx.data(), dy.data());
  const RuxiSize roi{w, h};
  int bytes = 0;
  ruxiCannyGetSize(roi, &bytes);
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  std::vector<Rux8u> edges(static_cast<size_t>(w) * h);
  for (auto _ : state) {
    if ((withSobel && !sobel.run(src, dx.data(), dy.data())) ||
        ruxiCanny_16s8u_C1R(dx.data(), 2 * w, dy.data(), 2 * w, edges.data(), w, roi, low,
                            high, buffer.data()) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(src.label);
  reportPixels(state, double(w) * h);
}

void Canny_16s8u(benchmark::State& state) { runCanny(state, pictureFor(state), 100, 250, false); }
void Canny_16s8u_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCanny(state, pictureFor(state), 100, 250, false);
}
void CannyLow_Camera(benchmark::State& state) {
  runCanny(state, scaledCamera(state), 20, 60, false);
}
void CannyLow_Camera_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCanny(state, scaledCamera(state), 20, 60, false);
}
void CannyLowWithSobel_Camera(benchmark::State& state) {
  runCanny(state, scaledCamera(state), 20, 60, true);
}

// The Sobel pair alone: the cost the Canny chain is measured against.
void SobelPair3x3_Camera(benchmark::State& state) {
  const Grey src = scaledCamera(state);
  if (src.pixels.empty()) {
    state.SkipWithError("photograph missing");
    return;
  }
  std::vector<Rux16s> dx(static_cast<size_t>(src.width) * src.height), dy(dx.size());
  SobelPair sobel(src.width);
  for (auto _ : state) {
    if (!sobel.run(src, dx.data(), dy.data())) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(src.width) * src.height);
}

template <bool kVectors>
void runCorners(benchmark::State& state, int kernel, const Grey& src) {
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

void MinEigenVal_3x3(benchmark::State& state) { runCorners<false>(state, 3, pictureFor(state)); }
void MinEigenVal_5x5(benchmark::State& state) { runCorners<false>(state, 5, pictureFor(state)); }
void MinEigenVal_3x3_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCorners<false>(state, 3, pictureFor(state));
}
void EigenValsVecs_3x3(benchmark::State& state) { runCorners<true>(state, 3, pictureFor(state)); }
void EigenValsVecs_3x3_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  runCorners<true>(state, 3, pictureFor(state));
}
void MinEigenVal_3x3_Camera(benchmark::State& state) {
  runCorners<false>(state, 3, scaledCamera(state));
}
void EigenValsVecs_3x3_Camera(benchmark::State& state) {
  runCorners<true>(state, 3, scaledCamera(state));
}

// What the corner functions at aperture 3, block 3 are made of, each filter
// over the whole image: the two Sobel derivatives and the three box sums of
// the products (formed beforehand).
void CornerParts_3x3_Camera(benchmark::State& state) {
  const Grey src = scaledCamera(state);
  if (src.pixels.empty()) {
    state.SkipWithError("photograph missing");
    return;
  }
  const int w = src.width, h = src.height;
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<Rux16s> dx(n), dy(n);
  SobelPair sobel(w);
  sobel.run(src, dx.data(), dy.data());
  std::vector<float> products[3], sums(n);
  for (auto& p : products) p.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const float a = dx[i], b = dy[i];
    products[0][i] = a * a;
    products[1][i] = a * b;
    products[2][i] = b * b;
  }
  RuxiConvState* box = nullptr;
  ruxiBlurInitAlloc(w, ruxType32f, 3, &box);
  for (auto _ : state) {
    bool ok = sobel.run(src, dx.data(), dy.data());
    for (const auto& p : products) {
      RuxiSize size{w, h};
      ok = ok && ruxiBlur_32f_C1R(p.data(), 4 * w, sums.data(), 4 * w, &size, box,
                                  ruxStripWhole) == ruxStatusOk;
    }
    if (!ok) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  ruxiConvolFree(&box);
  reportPixels(state, double(w) * h);
}

BENCHMARK(Canny_16s8u)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(Canny_16s8u_ScalarTarget)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(MinEigenVal_3x3)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(MinEigenVal_5x5)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(MinEigenVal_3x3_ScalarTarget)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(EigenValsVecs_3x3)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(EigenValsVecs_3x3_ScalarTarget)->Apply(sizesAndPhotos)->UseRealTime();
BENCHMARK(SobelPair3x3_Camera)->Apply(standardSizes)->UseRealTime();
BENCHMARK(CannyLow_Camera)->Apply(standardSizes)->UseRealTime();
BENCHMARK(CannyLow_Camera_ScalarTarget)->Apply(standardSizes)->UseRealTime();
BENCHMARK(CannyLowWithSobel_Camera)->Apply(standardSizes)->UseRealTime();
BENCHMARK(CornerParts_3x3_Camera)->Apply(standardSizes)->UseRealTime();
BENCHMARK(MinEigenVal_3x3_Camera)->Apply(standardSizes)->UseRealTime();
BENCHMARK(EigenValsVecs_3x3_Camera)->Apply(standardSizes)->UseRealTime();

}  // namespace
