// SPDX-License-Identifier: BSD-3-Clause
// Concurrency: many threads call every family at once on distinct outputs
// over shared sources, each with its own filter states and work buffers,
// and every thread's results equal those of the same calls made alone. Run
// under ThreadSanitizer (make test-tsan) this also proves the calls share no
// mutable state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "derivi6.h"
#include "support/guarded_image.h"

using derivi6_test::GuardedImage;

namespace {

// The sizes divide cleanly for every call below: kH / 2 = 12 rows per strip, a 24x12 half-size
// pyramid level, a 16-pixel 3-channel view, and a 42x20 score map (48 - 7 + 1 by 24 - 5 + 1) for
// the 7x5 template.
constexpr int kW = 48, kH = 24;

// The shared, read-only inputs of every call.
struct Sources {
  // Built once and only read afterwards, so every thread can pass the same images without copying
  // them.
  GuardedImage<Rux8u> a8{kW, kH}, b8{kW, kH};
  GuardedImage<Rux32f> a32{kW, kH}, b32{kW, kH};
  Sources() {
    a8.fillRandom(1);
    b8.fillRandom(2);
    a32.fillRandom(3, -10, 10);
    b32.fillRandom(4, -10, 10);
    // Few distinct values, so fills and distances have regions to find.
    a8.forEachElement([](Rux8u& v) { v &= 3; });
  }
};

// One thread's outputs: every byte its calls wrote, in call order.
std::vector<uint8_t> runAll(const Sources& s) {
  // Every status and output is appended in a fixed order, so two runs are equal only if each call
  // returned the same status and wrote the same bytes.
  std::vector<uint8_t> out;
  const auto keep = [&out](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  // Statuses are kept as raw bytes beside the outputs, so a call that fails on one thread makes
  // that thread's vector differ even if its output is unchanged.
  const auto status = [&](RuxStatus st) { keep(&st, sizeof st); };
  const RuxiSize roi{kW, kH};

  GuardedImage<Rux8u> d8(kW, kH);
  GuardedImage<Rux32f> d32(kW, kH);
  status(ruxiAbsDiff_8u_C1R(s.a8.data(), s.a8.step(), s.b8.data(), s.b8.step(), d8.data(),
                            d8.step(), roi));
  status(ruxiAbsDiff_32f_C1R(s.a32.data(), s.a32.step(), s.b32.data(), s.b32.step(),
                             d32.data(), d32.step(), roi));
  // Whole rows of step bytes are kept, so any padding past kW in each row is compared too.
  keep(d8.data(), static_cast<size_t>(d8.step()) * kH);
  keep(d32.data(), static_cast<size_t>(d32.step()) * kH);

  // Each runAll call makes and frees its own state, so no two threads ever pass the same state to
  // the strip calls.
  RuxiMorphState* state = nullptr;
  status(ruxiMorphologyInitAlloc(kW, ruxType8u, 1, {5, 3}, {2, 1}, ruxMorphShapeEllipse,
                                 nullptr, &state));
  // Both strips write from row 0 of d8, so the first strip's rows are kept before the second
  // overwrites them.
  for (int mode : {ruxStripFirst, ruxStripLast}) {
    RuxiSize strip{kW, kH / 2};
    const int y0 = mode == ruxStripFirst ? 0 : kH / 2;
    status(ruxiErodeStrip_8u_C1R(s.a8.rowPtr(y0), s.a8.step(), d8.rowPtr(0), d8.step(),
                                 &strip, state, mode));
    // The height is read after the call because the strip size is passed by pointer and the call
    // may change it.
    keep(d8.data(), static_cast<size_t>(d8.step()) * strip.height);
  }
  ruxiMorphologyFree(&state);

  Rux32f metrics[3];
  status(ruxiGetDistanceTransformMask(52, metrics));
  status(ruxiDistanceTransform_5x5_8u32f_C1R(s.a8.data(), s.a8.step(), d32.data(), d32.step(),
                                             roi, metrics));
  keep(d32.data(), static_cast<size_t>(d32.step()) * kH);

  int bytes = 0;
  status(ruxiFloodFillGetSize_Grad(roi, &bytes));
  std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
  GuardedImage<Rux8u> fill(kW, kH);
  // The fill works in place, so it runs on a thread-local copy of the shared source's kW pixels
  // per row.
  for (int y = 0; y < kH; ++y) std::memcpy(fill.rowPtr(y), s.a8.rowPtr(y), kW);
  RuxiFillRegion region;
  status(ruxiFloodFill_Grad8Con_8u_C1IR(fill.data(), fill.step(), roi, {3, 3}, 9, 1, 1,
                                        &region, buffer.data()));
  keep(&region, sizeof region);
  keep(fill.data(), static_cast<size_t>(fill.step()) * kH);

  // The buffer is resized and zeroed to the size each query reports before its call, so no call
  // sees another call's leftovers.
  status(ruxiPyrDownGetBufSize_Gauss5x5(kW, ruxType32f, 1, &bytes));
  buffer.assign(static_cast<size_t>(bytes), 0);
  GuardedImage<Rux32f> half(kW / 2, kH / 2);
  status(ruxiPyrDown_Gauss5x5_32f_C1R(s.a32.data(), s.a32.step(), half.data(), half.step(),
                                      roi, buffer.data()));
  keep(half.data(), static_cast<size_t>(half.step()) * (kH / 2));

  const RuxiSize tpl{7, 5};
  status(ruxiMatchTemplateGetBufSize_CoeffNormed(roi, tpl, ruxType8u, &bytes));
  buffer.assign(static_cast<size_t>(bytes), 0);
  GuardedImage<Rux32f> score(kW - 6, kH - 4);
  // The template is a 7x5 window of b8 itself, starting at (11, 9), and shares b8's step.
  status(ruxiMatchTemplate_CoeffNormed_8u32f_C1R(s.b8.data(), s.b8.step(), roi,
                                                 s.b8.rowPtr(9) + 11, s.b8.step(), tpl,
                                                 score.data(), score.step(), buffer.data()));
  keep(score.data(), static_cast<size_t>(score.step()) * (kH - 4));

  GuardedImage<Rux32f> mhi(kW, kH);
  status(ruxiUpdateMotionHistory_8u32f_C1IR(s.a8.data(), s.a8.step(), mhi.data(), mhi.step(),
                                            roi, 5.0f, 2.0f));
  keep(mhi.data(), static_cast<size_t>(mhi.step()) * kH);

  std::vector<Rux32f> angles(kW);
  // kW floats from data() are the first row of each 32f source.
  status(ruxibFastArctan_32f(s.a32.data(), s.b32.data(), angles.data(), kW));
  keep(angles.data(), angles.size() * sizeof(Rux32f));
  std::vector<Rux8u> line(kW);
  status(ruxiSampleLine_8u_C1R(s.b8.data(), s.b8.step(), roi, line.data(), {0, 2},
                               {kW - 1, kH - 3}));
  keep(line.data(), line.size());

  // Accumulators, statistics, min/max and norms over the shared sources.
  GuardedImage<Rux32f> acc(kW, kH);
  status(ruxiAddWeighted_8u32f_C1IR(s.b8.data(), s.b8.step(), acc.data(), acc.step(), roi,
                                    0.25f));
  // a8, whose values were cut to 0..3 in Sources, serves as the mask here.
  status(ruxiAddProduct_32f_C1IMR(s.a32.data(), s.a32.step(), s.b32.data(), s.b32.step(),
                                  s.a8.data(), s.a8.step(), acc.data(), acc.step(), roi));
  keep(acc.data(), static_cast<size_t>(acc.step()) * kH);
  Rux64f moments[2];
  status(ruxiMean_StdDev_32f_C1MR(s.a32.data(), s.a32.step(), s.a8.data(), s.a8.step(), roi,
                                  &moments[0], &moments[1]));
  keep(moments, sizeof moments);
  Rux32f extremes[2];
  RuxiPoint where[2];
  status(ruxiMinMaxIndx_8u_C1MR(s.b8.data(), s.b8.step(), s.a8.data(), s.a8.step(), roi,
                                &extremes[0], &extremes[1], &where[0], &where[1]));
  keep(extremes, sizeof extremes);
  keep(where, sizeof where);
  Rux64f norms[2];
  status(ruxiNormDiff_L2_8u_C1MR(s.a8.data(), s.a8.step(), s.b8.data(), s.b8.step(),
                                 s.b8.data(), s.b8.step(), roi, &norms[0]));
  status(ruxiNormRel_L1_32f_C1MR(s.a32.data(), s.a32.step(), s.b32.data(), s.b32.step(),
                                 s.a8.data(), s.a8.step(), roi, &norms[1]));
  keep(norms, sizeof norms);

  // Filters: a Sobel state of this thread's own, in two strips, and a fixed
  // 3x3 derivative.
  GuardedImage<Rux16s> d16(kW, kH);
  RuxiConvState* conv = nullptr;
  // The state is made and freed within this call, so each thread has its own, as with the
  // morphology state.
  status(ruxiSobelInitAlloc(kW, ruxType8u, 5, 0, 1, 1, &conv));
  int written = 0;
  for (int mode : {ruxStripFirst, ruxStripLast}) {
    RuxiSize strip{kW, kH / 2};
    const int y0 = mode == ruxStripFirst ? 0 : kH / 2;
    status(ruxiSobel_8u16s_C1R(s.b8.rowPtr(y0), s.b8.step(), d16.rowPtr(written), d16.step(),
                               &strip, conv, mode));
    // Each strip is written where the previous one ended, using the height the call reported, so
    // the two strips fill d16 row by row.
    written += strip.height;
  }
  ruxiConvolFree(&conv);
  keep(d16.data(), static_cast<size_t>(d16.step()) * kH);
  GuardedImage<Rux32f> dx32(kW, kH);
  status(ruxiScharr_Dy_32f_C1R(s.a32.data(), s.a32.step(), dx32.data(), dx32.step(), 1, roi,
                               2));
  keep(dx32.data(), static_cast<size_t>(dx32.step()) * kH);

  // Features: Canny on the derivatives above, and corner eigenvalues, each
  // with its own buffer.
  GuardedImage<Rux16s> dy16(kW, kH);
  status(ruxiSobel3x3_Dy_8u16s_C1R(s.b8.data(), s.b8.step(), dy16.data(), dy16.step(), 0,
                                   roi));
  status(ruxiCannyGetSize(roi, &bytes));
  buffer.assign(static_cast<size_t>(bytes), 0);
  GuardedImage<Rux8u> edges(kW, kH);
  // The 5x5 Sobel output in d16 and the 3x3 one in dy16 are passed as Canny's two derivative
  // inputs.
  status(ruxiCanny_16s8u_C1R(d16.data(), d16.step(), dy16.data(), dy16.step(), edges.data(),
                             edges.step(), roi, 40.0f, 120.0f, buffer.data()));
  keep(edges.data(), static_cast<size_t>(edges.step()) * kH);
  status(ruxiMinEigenValGetSize(kW, 3, 5, &bytes));
  buffer.assign(static_cast<size_t>(bytes), 0);
  GuardedImage<Rux32f> eigen(kW, kH);
  status(ruxiMinEigenVal_8u32f_C1R(s.b8.data(), s.b8.step(), eigen.data(), eigen.step(), roi,
                                   3, 5, buffer.data()));
  keep(eigen.data(), static_cast<size_t>(eigen.step()) * kH);

  // Channel copies: one channel of a 3-channel view of the shared source.
  GuardedImage<Rux8u> plane(kW / 3, kH);
  // The channel copy is cast to RuxStatus so that its result is recorded like every other call's;
  // 16 pixels of three channels cover the 48 bytes of each row.
  status(static_cast<RuxStatus>(m6_rxcvCopy_8u_C3CC1R(s.b8.data(), s.b8.step(), plane.data(),
                                                      plane.step(), kW / 3, kH, 1)));
  keep(plane.data(), static_cast<size_t>(plane.step()) * kH);
  return out;
}

TEST(Concurrency, EveryFamilyOnManyThreadsMatchesOneThread) {
  const Sources sources;
  // The single-threaded baseline is computed before any thread starts, from the same shared
  // sources.
  const std::vector<uint8_t> alone = runAll(sources);
  ASSERT_FALSE(alone.empty());
  constexpr int kThreads = 8, kRounds = 4;
  // 8 threads times 4 rounds gives 32 slots; each thread writes only its own slots, so results
  // needs no lock.
  std::vector<std::vector<uint8_t>> results(kThreads * kRounds);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop variable changes while the threads are still
    // running.
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) results[t * kRounds + r] = runAll(sources);
    });
  }
  // All threads are joined before any result is read.
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < results.size(); ++i) {
    // The slot index maps back to its thread as i / kRounds and to its round as i % kRounds; slot
    // 13, for example, is thread 3, round 1.
    EXPECT_TRUE(results[i] == alone) << "thread " << i / kRounds << " round " << i % kRounds;
  }
}

}  // namespace
