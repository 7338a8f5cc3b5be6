// SPDX-License-Identifier: BSD-3-Clause
// Erosion on 1920x1080 images: rectangles of 3x3, 5x5 and 15x15, a 5x5
// cross and ellipse, 8u with 1, 3 and 4 channels and 32f with one, as one
// whole-image call and in strips of 64 rows. Megapixels per second and
// throughput against memcpy; the 3x3 and 15x15 8u C1 rectangles also pinned
// to the scalar target, for the speed-up the vector paths give.
#include <string>

#include "bench_support.h"
#include "derivi6.h"
#include "support/strips.h"

using namespace derivi6_bench;

namespace {

// The full frame size. Strip cases cut its 1080 rows into pieces of stripRows each.
constexpr int kWidth = 1920, kHeight = 1080;

// The settings for one registered benchmark. shape goes unchanged both to ruxiMorphologyInitAlloc
// and to morphElementOf.
struct Case {
  const char* shapeName;
  int shape, maskWidth, maskHeight;
  int channels;
  int stripRows;  // 0: whole image
  bool scalarTarget;
};

template <typename T>
void runErode(benchmark::State& state, Case c) {
  // Only cases with scalarTarget set pin HWY_SCALAR. All other cases hand 0 to the scope.
  const int64_t target = c.scalarTarget ? HWY_SCALAR : 0;
  TargetScope scope(target);
  // Element size decides the data type: a 4-byte T is treated as 32f, any other size as 8u.
  const bool is32f = sizeof(T) == 4;
  BenchImage<T> src(kWidth, kHeight, c.channels, 1), dst(kWidth, kHeight, c.channels, 2);
  RuxiMorphState* morph = nullptr;
  // The anchor is the mask centre found by integer halving, so 15x15 gives (7,7) and 5x5 gives
  // (2,2). The state is created once for kWidth outside the timed loop and freed after it.
  if (ruxiMorphologyInitAlloc(kWidth, is32f ? ruxType32f : ruxType8u, c.channels,
                              {c.maskWidth, c.maskHeight},
                              {c.maskWidth / 2, c.maskHeight / 2}, c.shape, nullptr,
                              &morph) != ruxStatusOk) {
    state.SkipWithError("state creation failed");
    return;
  }
  const derivi6_test::MorphStripFn<T> fn = derivi6_test::morphStripFn<T>(
      false, derivi6_test::morphElementOf(c.shape), c.channels);
  // A whole-image case runs as a single strip of all 1080 rows.
  const int rowsPerStrip = c.stripRows == 0 ? kHeight : c.stripRows;
  const LoopTimer timer;
  for (auto _ : state) {
    int srcRow = 0, dstRow = 0;
    do {
      // The last strip takes whatever rows remain. With 64-row strips, 16 full strips cover 1024
      // rows and a 17th strip has 56.
      const int rows = kHeight - srcRow < rowsPerStrip ? kHeight - srcRow : rowsPerStrip;
      const bool first = srcRow == 0, last = srcRow + rows == kHeight;
      const int mode = derivi6_test::stripMode(first, last);
      RuxiSize size{kWidth, rows};
      // size is passed in and out. fn may set size.height to the rows it actually wrote, so dstRow
      // advances by that count and can trail srcRow between strips.
      if (fn(src.row(srcRow), src.step, dst.row(dstRow), dst.step, &size, morph, mode) !=
          ruxStatusOk) {
        state.SkipWithError("strip failed");
        break;
      }
      srcRow += rows;
      dstRow += size.height;
    } while (srcRow < kHeight);
    benchmark::ClobberMemory();
  }
  // Read before the state is freed, so teardown stays out of the memcpy comparison.
  const double loopSeconds = timer.seconds();
  ruxiMorphologyFree(&morph);
  // For the memcpy ratio, one image plane counts as read and one as written.
  const size_t plane = static_cast<size_t>(kWidth) * kHeight * c.channels * sizeof(T);
  reportPixels(state, double(kWidth) * kHeight);
  reportMemcpyRatio(state, loopSeconds, plane, plane);
}

template <typename T>
void add(const Case& c) {
  // For example, this gives "Erode_Rect_15x15_8u_C1/strips64" or
  // "Erode_Rect_3x3_8u_C1/whole/scalar_target".
  std::string name = std::string("Erode_") + c.shapeName + "_" +
                     std::to_string(c.maskWidth) + "x" + std::to_string(c.maskHeight) +
                     (sizeof(T) == 4 ? "_32f_C" : "_8u_C") + std::to_string(c.channels) +
                     (c.stripRows ? "/strips" + std::to_string(c.stripRows) : "/whole") +
                     (c.scalarTarget ? "/scalar_target" : "");
  // c is captured by value, so the lambda keeps its own copy after add returns.
  benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& s) { runErode<T>(s, c); })
      ->UseRealTime();
}

// Each strip setting adds 10 cases, 20 in all, and then 2 scalar-target cases follow.
int registerAll() {
  const int rect = ruxMorphShapeRect;
  for (int strip : {0, 64}) {
    for (int size : {3, 5, 15}) add<Rux8u>({"Rect", rect, size, size, 1, strip, false});
    for (int channels : {3, 4}) add<Rux8u>({"Rect", rect, 3, 3, channels, strip, false});
    for (int size : {3, 15}) add<Rux32f>({"Rect", rect, size, size, 1, strip, false});
    add<Rux8u>({"Cross", ruxMorphShapeCross, 5, 5, 1, strip, false});
    add<Rux8u>({"Ellipse", ruxMorphShapeEllipse, 5, 5, 1, strip, false});
    add<Rux32f>({"Ellipse", ruxMorphShapeEllipse, 5, 5, 1, strip, false});
  }
  // The scalar-target cases run on the whole image only.
  add<Rux8u>({"Rect", rect, 3, 3, 1, 0, true});
  add<Rux8u>({"Rect", rect, 15, 15, 1, 0, true});
  return 0;
}

// Runs registerAll during static initialisation, so the cases exist before benchmarks are listed
// or run.
const int kRegistered = registerAll();

}  // namespace
