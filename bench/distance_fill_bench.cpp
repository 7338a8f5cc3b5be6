// SPDX-License-Identifier: BSD-3-Clause
// Distance transforms and flood fills: megapixels per second on 1920x1080
// (and the other standard sizes) and on the sample photographs.
//  - Distance transforms run on a thresholded image: synthetic blobs at the
//    standard sizes, the photographs cut at grey level 100. The 3x3
//    transform is also pinned to the scalar target for the vector speed-up.
//  - Fills cover a whole uniform image (each call fills it with the other of
//    two values, so every call does the full work); the plain 8u fills also
//    run on the thresholded photographs from their top-left pixel, counting
//    the pixels they fill.
#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "derivi6.h"

using namespace derivi6_bench;

namespace {

// A grey photograph, rows back to back; empty when the file is missing.
struct Photo {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

Photo readPhoto(const std::string& name) {
  Photo photo;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  const std::string path = std::string(DERIVI6_PHOTO_DIR) + "/" + name;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return photo;
  png.format = PNG_FORMAT_GRAY;
  photo.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, photo.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return Photo{};
  }
  photo.width = static_cast<int>(png.width);
  photo.height = static_cast<int>(png.height);
  return photo;
}

const char* const kPhotos[] = {"camera.png", "brick.png", "coins.png"};

// Soft blobs cut at a level: about a third of the pixels are features.
void thresholdedBlobs(BenchImage<uint8_t>& img) {
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double v = std::sin(x * 0.013) * std::cos(y * 0.017) + 0.5 * std::sin((x + 2 * y) * 0.031);
      img.row(y)[x] = v > 0.45 ? 0 : 200;
    }
  }
}

using Transform = RuxStatus (*)(const Rux8u*, int, Rux32f*, int, RuxiSize, const Rux32f*);

void runTransform(benchmark::State& state, Transform call, int maskCode, const uint8_t* src,
                  int srcStep, int w, int h) {
  float metrics[3];
  ruxiGetDistanceTransformMask(maskCode, metrics);
  BenchImage<float> dst(w, h);
  for (auto _ : state) {
    if (call(src, srcStep, dst.data(), dst.step, RuxiSize{w, h}, metrics) != ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(w) * h);
}

void transformOnBlobs(benchmark::State& state, Transform call, int maskCode) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<uint8_t> src(w, h);
  thresholdedBlobs(src);
  runTransform(state, call, maskCode, src.data(), src.step, w, h);
}

void DistanceTransform_3x3(benchmark::State& state) {
  transformOnBlobs(state, ruxiDistanceTransform_3x3_8u32f_C1R, 32);
}
void DistanceTransform_5x5(benchmark::State& state) {
  transformOnBlobs(state, ruxiDistanceTransform_5x5_8u32f_C1R, 52);
}
void DistanceTransform_3x3_ScalarTarget(benchmark::State& state) {
  TargetScope scalar(HWY_SCALAR);
  transformOnBlobs(state, ruxiDistanceTransform_3x3_8u32f_C1R, 32);
}

void DistanceTransformPhoto(benchmark::State& state, Transform call, int maskCode) {
  Photo photo = readPhoto(kPhotos[state.range(0)]);
  if (photo.pixels.empty()) {
    state.SkipWithError("photograph not found");
    return;
  }
  for (uint8_t& p : photo.pixels) p = p < 100 ? 0 : p;
  state.SetLabel(kPhotos[state.range(0)]);
  runTransform(state, call, maskCode, photo.pixels.data(), photo.width, photo.width,
               photo.height);
}
void DistanceTransform_3x3_Photo(benchmark::State& state) {
  DistanceTransformPhoto(state, ruxiDistanceTransform_3x3_8u32f_C1R, 32);
}
void DistanceTransform_5x5_Photo(benchmark::State& state) {
  DistanceTransformPhoto(state, ruxiDistanceTransform_5x5_8u32f_C1R, 52);
}

// Fills of a whole uniform w x h image; `fill` takes the image, its step,
// the size, the value to fill with and the buffer.
template <typename T, typename Fill>
void fillWholeImage(benchmark::State& state, Fill fill, int (*query)(RuxiSize, int*)) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<T> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.row(y)[x] = T(1);
  int size = 0;
  query({w, h}, &size);
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  int next = 2;
  RuxiFillRegion region{};
  for (auto _ : state) {
    if (fill(img.data(), img.step, RuxiSize{w, h}, T(next), &region, buffer.data()) != ruxStatusOk ||
        region.area != double(w) * h) {
      state.SkipWithError("fill failed");
      break;
    }
    next = 3 - next;
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(w) * h);
}

void FloodFill_4Con_8u(benchmark::State& state) {
  fillWholeImage<uint8_t>(state, [](Rux8u* p, int s, RuxiSize r, uint8_t v, RuxiFillRegion* g,
                                    void* b) { return ruxiFloodFill_4Con_8u_C1IR(p, s, r, {0, 0}, v, g, b); },
                          ruxiFloodFillGetSize);
}
void FloodFill_8Con_8u(benchmark::State& state) {
  fillWholeImage<uint8_t>(state, [](Rux8u* p, int s, RuxiSize r, uint8_t v, RuxiFillRegion* g,
                                    void* b) { return ruxiFloodFill_8Con_8u_C1IR(p, s, r, {0, 0}, v, g, b); },
                          ruxiFloodFillGetSize);
}
void FloodFill_4Con_32f(benchmark::State& state) {
  fillWholeImage<float>(state, [](Rux32f* p, int s, RuxiSize r, float v, RuxiFillRegion* g,
                                  void* b) { return ruxiFloodFill_4Con_32f_C1IR(p, s, r, {0, 0}, v, g, b); },
                        ruxiFloodFillGetSize);
}
void FloodFill_Grad4Con_8u(benchmark::State& state) {
  fillWholeImage<uint8_t>(state, [](Rux8u* p, int s, RuxiSize r, uint8_t v, RuxiFillRegion* g,
                                    void* b) {
    return ruxiFloodFill_Grad4Con_8u_C1IR(p, s, r, {0, 0}, v, 1, 1, g, b);
  }, ruxiFloodFillGetSize_Grad);
}
void FloodFill_Grad8Con_8u(benchmark::State& state) {
  fillWholeImage<uint8_t>(state, [](Rux8u* p, int s, RuxiSize r, uint8_t v, RuxiFillRegion* g,
                                    void* b) {
    return ruxiFloodFill_Grad8Con_8u_C1IR(p, s, r, {0, 0}, v, 1, 1, g, b);
  }, ruxiFloodFillGetSize_Grad);
}

// 4- or 8-connected fill of a photograph cut at grey level 100 (dark pixels
// 0, the rest 200), from its top-left pixel, on a fresh copy each time; the
// rate counts the pixels filled.
using PlainFill8u = RuxStatus (*)(Rux8u*, int, RuxiSize, RuxiPoint, int, RuxiFillRegion*, void*);

void fillPhoto(benchmark::State& state, PlainFill8u fill) {
  Photo photo = readPhoto(kPhotos[state.range(0)]);
  if (photo.pixels.empty()) {
    state.SkipWithError("photograph not found");
    return;
  }
  for (uint8_t& p : photo.pixels) p = p < 100 ? 0 : 200;
  const RuxiSize roi{photo.width, photo.height};
  int size = 0;
  ruxiFloodFillGetSize(roi, &size);
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  std::vector<uint8_t> work = photo.pixels;
  RuxiFillRegion region{};
  for (auto _ : state) {
    state.PauseTiming();
    work = photo.pixels;
    state.ResumeTiming();
    fill(work.data(), photo.width, roi, {0, 0}, 100, &region, buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(kPhotos[state.range(0)]) + ", " +
                 std::to_string(static_cast<long>(region.area)) + " px filled");
  reportPixels(state, region.area);
}
void FloodFill_4Con_8u_Photo(benchmark::State& state) {
  fillPhoto(state, ruxiFloodFill_4Con_8u_C1IR);
}
void FloodFill_8Con_8u_Photo(benchmark::State& state) {
  fillPhoto(state, ruxiFloodFill_8Con_8u_C1IR);
}

void photoIndices(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 4; ++i) b->Arg(i);
}

BENCHMARK(DistanceTransform_3x3)->Apply(standardSizes)->UseRealTime();
BENCHMARK(DistanceTransform_3x3_ScalarTarget)->Apply(standardSizes)->UseRealTime();
BENCHMARK(DistanceTransform_5x5)->Apply(standardSizes)->UseRealTime();
BENCHMARK(DistanceTransform_3x3_Photo)->Apply(photoIndices)->UseRealTime();
BENCHMARK(DistanceTransform_5x5_Photo)->Apply(photoIndices)->UseRealTime();
BENCHMARK(FloodFill_4Con_8u)->Apply(standardSizes)->UseRealTime();
BENCHMARK(FloodFill_8Con_8u)->Apply(standardSizes)->UseRealTime();
BENCHMARK(FloodFill_4Con_32f)->Apply(standardSizes)->UseRealTime();
BENCHMARK(FloodFill_Grad4Con_8u)->Apply(standardSizes)->UseRealTime();
BENCHMARK(FloodFill_Grad8Con_8u)->Apply(standardSizes)->UseRealTime();
BENCHMARK(FloodFill_4Con_8u_Photo)->Apply(photoIndices)->UseRealTime();
BENCHMARK(FloodFill_8Con_8u_Photo)->Apply(photoIndices)->UseRealTime();

}  // namespace
