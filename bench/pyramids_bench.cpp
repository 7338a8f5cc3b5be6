// SPDX-License-Identifier: BSD-3-Clause
// Gaussian pyramid levels, down and up, for 8u C1, 8u C3 and 32f C1 at
// 640x480 and 1920x1080: megapixels of source per second and throughput
// against memcpy of the same traffic, plus the levels pinned to the scalar
// target for the speed-up the vector passes give. gcc vectorizes parts of the
// one-lane target by itself, so PyrDown 8u C1 is also timed on the plain
// per-pixel rows of pyramids_scalar.h, driven through the same ring.
#include <algorithm>
#include <vector>

#include "bench_support.h"
#include "derivi6.h"
#include "pyramids/pyramids_kernels.h"
#include "pyramids/pyramids_scalar.h"

using namespace derivi6_bench;

namespace {

template <typename T>
using LevelFn = RuxStatus (*)(const T*, int, T*, int, RuxiSize, Rux8u*);

void pyramidSizes(benchmark::internal::Benchmark* b) {
  b->Args({640, 480});
  b->Args({1920, 1080});
}

template <typename T>
void runLevel(benchmark::State& state, bool down, int channels, int typeCode, LevelFn<T> fn) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int ow = down ? w / 2 : 2 * w, oh = down ? h / 2 : 2 * h;
  BenchImage<T> src(w, h, channels, 1), dst(ow, oh, channels, 2);
  int size = 0;
  const RuxStatus sized = down ? ruxiPyrDownGetBufSize_Gauss5x5(w, typeCode, channels, &size)
                               : ruxiPyrUpGetBufSize_Gauss5x5(w, typeCode, channels, &size);
  if (sized != ruxStatusOk) {
    state.SkipWithError("buffer size query failed");
    return;
  }
  std::vector<Rux8u> buffer(static_cast<size_t>(size));
  const LoopTimer timer;
  for (auto _ : state) {
    if (fn(src.data(), src.step, dst.data(), dst.step, RuxiSize{w, h}, buffer.data()) !=
        ruxStatusOk) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  const double loopSeconds = timer.seconds();
  const size_t element = sizeof(T) * static_cast<size_t>(channels);
  reportPixels(state, double(w) * h);
  reportMemcpyRatio(state, loopSeconds, static_cast<size_t>(w) * h * element,
                    static_cast<size_t>(ow) * oh * element);
}

void PyrDown_8u_C1(benchmark::State& s) {
  runLevel<Rux8u>(s, true, 1, ruxType8u, ruxiPyrDown_Gauss5x5_8u_C1R);
}
void PyrDown_8u_C3(benchmark::State& s) {
  runLevel<Rux8u>(s, true, 3, ruxType8u, ruxiPyrDown_Gauss5x5_8u_C3R);
}
void PyrDown_32f_C1(benchmark::State& s) {
  runLevel<Rux32f>(s, true, 1, ruxType32f, ruxiPyrDown_Gauss5x5_32f_C1R);
}
void PyrUp_8u_C1(benchmark::State& s) {
  runLevel<Rux8u>(s, false, 1, ruxType8u, ruxiPyrUp_Gauss5x5_8u_C1R);
}
void PyrUp_8u_C3(benchmark::State& s) {
  runLevel<Rux8u>(s, false, 3, ruxType8u, ruxiPyrUp_Gauss5x5_8u_C3R);
}
void PyrUp_32f_C1(benchmark::State& s) {
  runLevel<Rux32f>(s, false, 1, ruxType32f, ruxiPyrUp_Gauss5x5_32f_C1R);
}

// The same levels with dispatch pinned to the one-lane scalar target.
template <void (*Level)(benchmark::State&)>
void ScalarTarget(benchmark::State& s) {
  TargetScope scalar(HWY_SCALAR);
  Level(s);
}

// The per-pixel scalar rows over a ring in the reported buffer: what a level
// costs without any vector code.
void PyrDown_8u_C1_ScalarRows(benchmark::State& state) {
  namespace sc = derivi6::scalar;
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchImage<Rux8u> src(w, h, 1, 1), dst(w / 2, h / 2, 1, 2);
  int size = 0;
  ruxiPyrDownGetBufSize_Gauss5x5(w, ruxType8u, 1, &size);
  std::vector<Rux8u> buffer(static_cast<size_t>(size));
  const derivi6::kernels::PyrRing ring =
      derivi6::kernels::placePyrRing(buffer.data(), w / 2, sizeof(uint16_t));
  constexpr int kRows = derivi6::kernels::kPyrDownRingRows;
  const sc::Pyr8 k{0};
  for (auto _ : state) {
    int filtered = 0;
    for (int y = 0; y < h / 2; ++y) {
      for (; filtered <= std::min(2 * y + 2, h - 1); ++filtered) {
        sc::pyrDownRow(src.row(filtered), w, 1, 0, w / 2,
                       ring.slot<uint16_t>(filtered, kRows), k);
      }
      const uint16_t* rows[5];
      for (int i = 0; i < 5; ++i) {
        rows[i] = ring.slot<uint16_t>(sc::reflect101(2 * y - 2 + i, h), kRows);
      }
      sc::pyrDownColumns(rows, 0, w / 2, dst.row(y), k);
    }
    benchmark::ClobberMemory();
  }
  reportPixels(state, double(w) * h);
}

BENCHMARK(PyrDown_8u_C1)->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(ScalarTarget<PyrDown_8u_C1>)->Name("PyrDown_8u_C1_ScalarTarget")
    ->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(PyrDown_8u_C1_ScalarRows)->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(PyrDown_8u_C3)->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(ScalarTarget<PyrDown_8u_C3>)->Name("PyrDown_8u_C3_ScalarTarget")
    ->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(PyrDown_32f_C1)->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(ScalarTarget<PyrDown_32f_C1>)->Name("PyrDown_32f_C1_ScalarTarget")
    ->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(PyrUp_8u_C1)->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(ScalarTarget<PyrUp_8u_C1>)->Name("PyrUp_8u_C1_ScalarTarget")
    ->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(PyrUp_8u_C3)->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(ScalarTarget<PyrUp_8u_C3>)->Name("PyrUp_8u_C3_ScalarTarget")
    ->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(PyrUp_32f_C1)->Apply(pyramidSizes)->UseRealTime();
BENCHMARK(ScalarTarget<PyrUp_32f_C1>)->Name("PyrUp_32f_C1_ScalarTarget")
    ->Apply(pyramidSizes)->UseRealTime();

}  // namespace
