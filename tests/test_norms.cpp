// SPDX-License-Identifier: BSD-3-Clause
// Norms, difference norms and relative norms: every wrapper and exported
// kernel on every SIMD target against plain loops, at the widths where the
// vector stages change; the defined values of the corner cases; exact 8-bit
// L1 results past the 32-bit range; and the check order.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "derivi6.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;

namespace {

// Factor used for a zero reference: relativeOf multiplies the difference quantity by 2^52, so a
// difference of 1 gives 2^52.
constexpr double kTwoPow52 = 4503599627370496.0;
// sqrt(2^52), the L2 result of the same case.
constexpr double kTwoPow26 = 67108864.0;

// ---------------------------------------------------------------------------
// The functions of one pixel type, indexed by norm kind (Inf, L1, L2).

template <typename T>
struct Api {
  using OneC1 = RuxStatus (*)(const T*, int, const Rux8u*, int, RuxiSize, Rux64f*);
  using OneC3 = RuxStatus (*)(const T*, int, const Rux8u*, int, RuxiSize, int, Rux64f*);
  using TwoC1 = RuxStatus (*)(const T*, int, const T*, int, const Rux8u*, int,
                              RuxiSize, Rux64f*);
  using TwoC3 = RuxStatus (*)(const T*, int, const T*, int, const Rux8u*, int,
                              RuxiSize, int, Rux64f*);
  // Each array is indexed by norm kind (0 Inf, 1 L1, 2 L2), matching kKindNames. The C3 forms take
  // a 1-based channel of interest just before the result pointer.
  OneC1 norm[3];
  OneC3 normC3[3];
  TwoC1 diff[3];
  TwoC3 diffC3[3];
  TwoC1 rel[3];
  TwoC3 relC3[3];
};

// Builds an Api from the exported names of one type tag. Aggregate initialisation puts them in
// member order: norm, normC3, diff, diffC3, rel, relC3.
#define DERIVI6_API_OF(tag)                                                   \
  {{ruxiNorm_Inf_##tag##_C1MR, ruxiNorm_L1_##tag##_C1MR, ruxiNorm_L2_##tag##_C1MR},       \
   {ruxiNorm_Inf_##tag##_C3CMR, ruxiNorm_L1_##tag##_C3CMR, ruxiNorm_L2_##tag##_C3CMR},    \
   {ruxiNormDiff_Inf_##tag##_C1MR, ruxiNormDiff_L1_##tag##_C1MR,                          \
    ruxiNormDiff_L2_##tag##_C1MR},                                                        \
   {ruxiNormDiff_Inf_##tag##_C3CMR, ruxiNormDiff_L1_##tag##_C3CMR,                        \
    ruxiNormDiff_L2_##tag##_C3CMR},                                                       \
   {ruxiNormRel_Inf_##tag##_C1MR, ruxiNormRel_L1_##tag##_C1MR,                            \
    ruxiNormRel_L2_##tag##_C1MR},                                                         \
   {ruxiNormRel_Inf_##tag##_C3CMR, ruxiNormRel_L1_##tag##_C3CMR,                          \
    ruxiNormRel_L2_##tag##_C3CMR}}
const Api<Rux8u> kApi8u = DERIVI6_API_OF(8u);
const Api<Rux8s> kApi8s = DERIVI6_API_OF(8s);
const Api<Rux32f> kApi32f = DERIVI6_API_OF(32f);
#undef DERIVI6_API_OF

// Overloads are picked by a value of the pixel type, so templates reach their table with api(T{}).
const Api<Rux8u>& api(Rux8u) { return kApi8u; }
const Api<Rux8s>& api(Rux8s) { return kApi8s; }
const Api<Rux32f>& api(Rux32f) { return kApi32f; }

const char* const kKindNames[] = {"Inf", "L1", "L2"};

// ---------------------------------------------------------------------------
// Plain loops: max |v|, sum |v| and sum v^2 of the selected pixels, of one
// image or of the difference, and the same of the second image alone.

struct Expected {
  // value[2] is the sum of squares, not its root; normOf takes the root.
  double value[3];      // Inf, L1, sum of squares
  // All three are zero when no second image is given.
  double reference[3];  // of the second image
};

template <typename T>
Expected expected(const GuardedImage<T>& a, const GuardedImage<T>* b,
                  const GuardedImage<uint8_t>& mask, int element) {
  // Sums are accumulated in long double and narrowed to double once at the end.
  long double value[3] = {0, 0, 0}, reference[3] = {0, 0, 0};
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      // A mask value of 0 leaves the pixel out; any other value selects it.
      if (mask.at(x, y) == 0) continue;
      const long double av = a.at(x, y, element);
      // With no second image bv is 0, so v is the pixel itself.
      const long double bv = b ? static_cast<long double>(b->at(x, y, element)) : 0;
      // Doubles, as the library takes them: exact for 8-bit data, and a
      // difference of floats that is not rounded to single precision.
      const double v = b ? static_cast<double>(av) - static_cast<double>(bv)
                         : static_cast<double>(av);
      value[0] = std::max<long double>(value[0], std::fabs(v));
      value[1] += std::fabs(v);
      // v is widened before squaring, so the product is formed in long double.
      value[2] += static_cast<long double>(v) * v;
      reference[0] = std::max<long double>(reference[0], std::fabs(bv));
      reference[1] += std::fabs(bv);
      reference[2] += bv * bv;
    }
  }
  Expected e;
  for (int k = 0; k < 3; ++k) {
    e.value[k] = static_cast<double>(value[k]);
    e.reference[k] = static_cast<double>(reference[k]);
  }
  return e;
}

// Kind 2 returns the square root of the sum of squares; Inf and L1 pass through unchanged.
double normOf(int kind, double quantity) {
  return kind == 2 ? std::sqrt(quantity) : quantity;
}

// For L2 the sums of squares are divided first and the root taken afterwards, which equals ||a -
// b|| / ||b||. A zero reference makes the ratio value * 2^52. A zero difference then still gives
// 0, and a difference of 1 gives 2^52, or 2^26 for L2.
double relativeOf(int kind, const Expected& e) {
  const double ratio = e.reference[kind] != 0.0 ? e.value[kind] / e.reference[kind]
                                                : e.value[kind] * kTwoPow52;
  return normOf(kind, ratio);
}

// 8-bit results are exact; 32f sums may differ from the sequential order in
// the last bits (the maximum is exact either way).
template <typename T>
::testing::AssertionResult matches(double got, double want) {
  // The 32f tolerance is relative, so a wanted 0 must come back exactly 0.
  if (std::is_floating_point<T>::value ? std::abs(got - want) <= 1e-12 * std::abs(want)
                                       : got == want) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

// Widths around every vector and unroll boundary from 16 to 64 lanes.
const int kWidths[] = {1, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 129};

struct Layout {
  const char* name;
  int height;
  int pad;  // 0: rows back to back, walked as one long row
};
// Padded rows use height 3 with 5 spare elements per row; contiguous rows use height 4.
const Layout kLayouts[] = {{"padded", 3, 5}, {"contiguous", 4, 0}};

template <typename T>
void fillSources(GuardedImage<T>& a, GuardedImage<T>& b,
                 GuardedImage<uint8_t>& mask, uint32_t seed) {
  a.fillRandom(seed, -300.0, 300.0);
  b.fillRandom(seed + 1, -300.0, 300.0);
  // Mask bytes start random and the next statement maps them: 9 becomes 0, 7 becomes 1, 8 becomes
  // 255.
  mask.fillRandom(seed + 2);
  // About a third unselected; mask values 1 and 255 select alike.
  mask.forEachElement([](uint8_t& m) { m = m % 3 == 0 ? 0 : (m % 2 ? 1 : 255); });
  // Snapshots are taken after the mask rewrite, so unchanged() compares with exactly what the
  // functions received.
  a.snapshot();
  b.snapshot();
  mask.snapshot();
}

// Each TEST_P of this suite is instantiated per target through derivi6_test::PerTarget, so every
// check below repeats for each target.
class NormTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(NormTest);

// For each layout, width and channel count, fresh images are filled. Then, for every channel of
// interest and norm kind, the norm, difference and relative wrappers run on the whole image. Their
// results are compared with the plain loops: the norm against a alone, the difference and relative
// norms against a - b with b as reference.
template <typename T>
void checkAllWrappers() {
  const Api<T>& f = api(T{});
  for (const Layout& layout : kLayouts) {
    for (int w : kWidths) {
      for (int channels : {1, 3}) {
        // pad counts elements, so for the data images it is scaled to bytes by sizeof(T); the
        // 8-bit mask takes it as is.
        const int pad = layout.pad * static_cast<int>(sizeof(T));
        GuardedImage<T> a(w, layout.height, channels, pad);
        GuardedImage<T> b(w, layout.height, channels, pad);
        GuardedImage<uint8_t> mask(w, layout.height, 1, layout.pad);
        // The seed depends on width and channel count, so each combination gets its own data.
        fillSources(a, b, mask, static_cast<uint32_t>(w * 31 + channels));
        const RuxiSize roi{w, layout.height};
        for (int coi = 1; coi <= channels; ++coi) {
          // coi is 1-based for the wrappers, while expected() takes the 0-based element.
          const int element = coi - 1;
          const Expected one = expected<T>(a, nullptr, mask, element);
          const Expected two = expected<T>(a, &b, mask, element);
          for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(::testing::Message()
                         << kKindNames[k] << " " << layout.name << " width " << w
                         << " channels " << channels << " coi " << coi);
            // -1 cannot be a norm, so an output left unwritten fails the comparison.
            Rux64f norm = -1, diff = -1, rel = -1;
            if (channels == 1) {
              ASSERT_EQ(ruxStatusOk, f.norm[k](a.data(), a.step(), mask.data(),
                                               mask.step(), roi, &norm));
              ASSERT_EQ(ruxStatusOk, f.diff[k](a.data(), a.step(), b.data(), b.step(),
                                               mask.data(), mask.step(), roi, &diff));
              ASSERT_EQ(ruxStatusOk, f.rel[k](a.data(), a.step(), b.data(), b.step(),
                                              mask.data(), mask.step(), roi, &rel));
            } else {
              ASSERT_EQ(ruxStatusOk, f.normC3[k](a.data(), a.step(), mask.data(),
                                                 mask.step(), roi, coi, &norm));
              ASSERT_EQ(ruxStatusOk,
                        f.diffC3[k](a.data(), a.step(), b.data(), b.step(), mask.data(),
                                    mask.step(), roi, coi, &diff));
              ASSERT_EQ(ruxStatusOk,
                        f.relC3[k](a.data(), a.step(), b.data(), b.step(), mask.data(),
                                   mask.step(), roi, coi, &rel));
            }
            EXPECT_TRUE(matches<T>(norm, normOf(k, one.value[k])));
            EXPECT_TRUE(matches<T>(diff, normOf(k, two.value[k])));
            EXPECT_TRUE(matches<T>(rel, relativeOf(k, two)));
          }
        }
        // All three sources must come back as they were snapshotted.
        EXPECT_TRUE(a.unchanged());
        EXPECT_TRUE(b.unchanged());
        EXPECT_TRUE(mask.unchanged());
      }
    }
  }
}

TEST_P(NormTest, WrappersMatchPlainLoops8u) { checkAllWrappers<Rux8u>(); }
TEST_P(NormTest, WrappersMatchPlainLoops8s) { checkAllWrappers<Rux8s>(); }
TEST_P(NormTest, WrappersMatchPlainLoops32f) { checkAllWrappers<Rux32f>(); }

// ---------------------------------------------------------------------------
// Exported kernels: the same quantities, as their fixed-width outputs.

template <typename T>
struct Kernels {
  // inf and l1 return the quantity itself as an int. The L2 kernels return 0 in these checks and
  // write the sum of squares to an int64_t.
  int (*inf)(const T*, int, const Rux8u*, int, int, int);
  int (*l1)(const T*, int, const Rux8u*, int, int, int);
  int (*l2)(const T*, int, const Rux8u*, int, int, int, int64_t*);
  // The C3 kernels take a 0-based channel index after the height. There is no single-image L1 C3
  // entry.
  int (*infC3)(const T*, int, const Rux8u*, int, int, int, int);
  int (*l2C3)(const T*, int, const Rux8u*, int, int, int, int, int64_t*);
  using Two = int (*)(const T*, int, const T*, int, const Rux8u*, int, int, int);
  using TwoC3 = int (*)(const T*, int, const T*, int, const Rux8u*, int, int, int, int);
  Two diffInf, diffL1;
  TwoC3 diffInfC3, diffL1C3;
  int (*diffL2)(const T*, int, const T*, int, const Rux8u*, int, int, int, int64_t*);
  int (*diffL2C3)(const T*, int, const T*, int, const Rux8u*, int, int, int, int, int64_t*);
  // The relative kernels write the difference and reference quantities separately: int32_t for Inf
  // and L1, int64_t for L2. The ratio is formed outside them.
  int (*relInf)(const T*, int, const T*, int, const Rux8u*, int, int, int, int32_t*,
                int32_t*);
  int (*relInfC3)(const T*, int, const T*, int, const Rux8u*, int, int, int, int,
                  int32_t*, int32_t*);
  int (*relL1)(const T*, int, const T*, int, const Rux8u*, int, int, int, int32_t*,
               int32_t*);
  int (*relL1C3)(const T*, int, const T*, int, const Rux8u*, int, int, int, int,
                 int32_t*, int32_t*);
  int (*relL2)(const T*, int, const T*, int, const Rux8u*, int, int, int, int64_t*,
               int64_t*);
  int (*relL2C3)(const T*, int, const T*, int, const Rux8u*, int, int, int, int,
                 int64_t*, int64_t*);
};

// Order must follow the members of Kernels, since the braces initialise them in sequence.
#define DERIVI6_KERNELS_OF(tag)                                                       \
  {m6_rxcvNorm_Inf_##tag##_C1MR,      ownNorm_L1_##tag##_C1MR,                          \
   m6_rxcvNorm_L2_##tag##_C1MR,       m6_rxcvNorm_Inf_##tag##_C3CMR,                    \
   m6_rxcvNorm_L2_##tag##_C3CMR,      m6_rxcvNormDiff_Inf_##tag##_C1MR,                 \
   m6_rxcvNormDiff_L1_##tag##_C1MR,   m6_rxcvNormDiff_Inf_##tag##_C3CMR,                \
   m6_rxcvNormDiff_L1_##tag##_C3CMR,  m6_rxcvNormDiff_L2_##tag##_C1MR,                  \
   m6_rxcvNormDiff_L2_##tag##_C3CMR,  ownNormRel_Inf_##tag##_C1MR,                      \
   ownNormRel_Inf_##tag##_C3CMR,      ownNormRel_L1_##tag##_C1MR,                       \
   ownNormRel_L1_##tag##_C3CMR,       m6_rxcvNormRel_L2_##tag##_C1MR,                   \
   m6_rxcvNormRel_L2_##tag##_C3CMR}
const Kernels<Rux8u> kKernels8u = DERIVI6_KERNELS_OF(8u);
const Kernels<Rux8s> kKernels8s = DERIVI6_KERNELS_OF(8s);
#undef DERIVI6_KERNELS_OF

const Kernels<Rux8u>& kernels(Rux8u) { return kKernels8u; }
const Kernels<Rux8s>& kernels(Rux8s) { return kKernels8s; }

template <typename T>
void checkAllKernels() {
  // Height is fixed at 3 with the default layout. Results are compared exactly, since 8-bit
  // quantities are integers and the plain-loop doubles hold them without rounding.
  const Kernels<T>& k = kernels(T{});
  for (int w : kWidths) {
    for (int channels : {1, 3}) {
      GuardedImage<T> a(w, 3, channels), b(w, 3, channels);
      GuardedImage<uint8_t> mask(w, 3);
      fillSources(a, b, mask, static_cast<uint32_t>(w * 17 + channels));
      const int as = a.step(), bs = b.step(), ms = mask.step();
      const T *pa = a.data(), *pb = b.data();
      const Rux8u* pm = mask.data();
      for (int coi = 1; coi <= channels; ++coi) {
        SCOPED_TRACE(::testing::Message() << "width " << w << " channels " << channels
                                          << " coi " << coi);
        const int ch = coi - 1;
        const Expected one = expected<T>(a, nullptr, mask, ch);
        const Expected two = expected<T>(a, &b, mask, ch);
        // Sentinels of -1, so an output that is never written fails.
        int64_t sq = -1, sqRef = -1;
        int32_t d32 = -1, r32 = -1;
        if (channels == 1) {
          EXPECT_EQ(one.value[0], k.inf(pa, as, pm, ms, w, 3));
          EXPECT_EQ(one.value[1], k.l1(pa, as, pm, ms, w, 3));
          EXPECT_EQ(0, k.l2(pa, as, pm, ms, w, 3, &sq));
          EXPECT_EQ(one.value[2], sq);
          EXPECT_EQ(two.value[0], k.diffInf(pa, as, pb, bs, pm, ms, w, 3));
          EXPECT_EQ(two.value[1], k.diffL1(pa, as, pb, bs, pm, ms, w, 3));
          EXPECT_EQ(0, k.diffL2(pa, as, pb, bs, pm, ms, w, 3, &sq));
          EXPECT_EQ(two.value[2], sq);
          EXPECT_EQ(0, k.relInf(pa, as, pb, bs, pm, ms, w, 3, &d32, &r32));
          EXPECT_EQ(two.value[0], d32);
          EXPECT_EQ(two.reference[0], r32);
          EXPECT_EQ(0, k.relL1(pa, as, pb, bs, pm, ms, w, 3, &d32, &r32));
          EXPECT_EQ(two.value[1], d32);
          EXPECT_EQ(two.reference[1], r32);
          // The relL2 outputs are checked after the branch, together with the C3 case.
          EXPECT_EQ(0, k.relL2(pa, as, pb, bs, pm, ms, w, 3, &sq, &sqRef));
        } else {
          EXPECT_EQ(one.value[0], k.infC3(pa, as, pm, ms, w, 3, ch));
          EXPECT_EQ(0, k.l2C3(pa, as, pm, ms, w, 3, ch, &sq));
          EXPECT_EQ(one.value[2], sq);
          EXPECT_EQ(two.value[0], k.diffInfC3(pa, as, pb, bs, pm, ms, w, 3, ch));
          EXPECT_EQ(two.value[1], k.diffL1C3(pa, as, pb, bs, pm, ms, w, 3, ch));
          EXPECT_EQ(0, k.diffL2C3(pa, as, pb, bs, pm, ms, w, 3, ch, &sq));
          EXPECT_EQ(two.value[2], sq);
          EXPECT_EQ(0, k.relInfC3(pa, as, pb, bs, pm, ms, w, 3, ch, &d32, &r32));
          EXPECT_EQ(two.value[0], d32);
          EXPECT_EQ(two.reference[0], r32);
          EXPECT_EQ(0, k.relL1C3(pa, as, pb, bs, pm, ms, w, 3, ch, &d32, &r32));
          EXPECT_EQ(two.value[1], d32);
          EXPECT_EQ(two.reference[1], r32);
          EXPECT_EQ(0, k.relL2C3(pa, as, pb, bs, pm, ms, w, 3, ch, &sq, &sqRef));
        }
        // For either branch, sq now holds the relL2 kernel's difference sum, not the diffL2 value
        // checked earlier.
        EXPECT_EQ(two.value[2], sq);
        EXPECT_EQ(two.reference[2], sqRef);
      }
    }
  }
}

TEST_P(NormTest, KernelsMatchPlainLoops8u) { checkAllKernels<Rux8u>(); }
TEST_P(NormTest, KernelsMatchPlainLoops8s) { checkAllKernels<Rux8s>(); }

// The channel of the C3CMR kernels is clamped to 0..2, so a wild value
// still reads inside the pixel.
TEST_P(NormTest, KernelChannelIsClamped) {
  // Row 1 holds 10 in channel 0 and 200 in channel 2 across all 33 pixels.
  GuardedImage<Rux8u> a(33, 2, 3);
  GuardedImage<uint8_t> mask(33, 2);
  mask.forEachElement([](uint8_t& m) { m = 1; });
  for (int x = 0; x < 33; ++x) {
    a.at(x, 1, 0) = 10;
    a.at(x, 1, 2) = 200;
  }
  // -7 is clamped to channel 0 and must give that channel's 10; 1000 is clamped to channel 2 and
  // gives 200.
  EXPECT_EQ(10, m6_rxcvNorm_Inf_8u_C3CMR(a.data(), a.step(), mask.data(), mask.step(),
                                         33, 2, -7));
  EXPECT_EQ(200, m6_rxcvNorm_Inf_8u_C3CMR(a.data(), a.step(), mask.data(), mask.step(),
                                          33, 2, 1000));
}

// ---------------------------------------------------------------------------
// Defined values of the corner cases.

TEST_P(NormTest, EmptySelectionGivesZero) {
  // All six variants, with every pixel unselected, must give exactly 0. This includes the relative
  // ones, whose reference is then 0 as well.
  GuardedImage<Rux8u> a(40, 3), b(40, 3);
  GuardedImage<Rux32f> fa(40, 3, 3), fb(40, 3, 3);
  GuardedImage<uint8_t> none(40, 3);  // all zero
  a.fillRandom(1);
  b.fillRandom(2);
  fa.fillRandom(3);
  fb.fillRandom(4);
  const RuxiSize roi{40, 3};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(kKindNames[k]);
    // Start values of -1, so each 0 checked below comes from a write.
    Rux64f n[6] = {-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(ruxStatusOk, kApi8u.norm[k](a.data(), a.step(), none.data(), none.step(),
                                          roi, &n[0]));
    ASSERT_EQ(ruxStatusOk, kApi8u.diff[k](a.data(), a.step(), b.data(), b.step(),
                                          none.data(), none.step(), roi, &n[1]));
    ASSERT_EQ(ruxStatusOk, kApi8u.rel[k](a.data(), a.step(), b.data(), b.step(),
                                         none.data(), none.step(), roi, &n[2]));
    // coi 2 for the 32f C3 variants.
    ASSERT_EQ(ruxStatusOk, kApi32f.normC3[k](fa.data(), fa.step(), none.data(),
                                             none.step(), roi, 2, &n[3]));
    ASSERT_EQ(ruxStatusOk, kApi32f.diffC3[k](fa.data(), fa.step(), fb.data(), fb.step(),
                                             none.data(), none.step(), roi, 2, &n[4]));
    ASSERT_EQ(ruxStatusOk, kApi32f.relC3[k](fa.data(), fa.step(), fb.data(), fb.step(),
                                            none.data(), none.step(), roi, 2, &n[5]));
    for (double v : n) EXPECT_EQ(0.0, v);
  }
}

TEST_P(NormTest, Signed8BitExtremes) {
  // n pixels of -128: |v| = 128 in the unsigned range.
  const int w = 45, h = 3, n = w * h;
  GuardedImage<Rux8s> a(w, h), b(w, h);
  GuardedImage<uint8_t> all(w, h);
  a.forEachElement([](Rux8s& v) { v = -128; });
  all.forEachElement([](uint8_t& m) { m = 255; });
  Rux64f inf = 0, l1 = 0, l2 = 0;
  const RuxiSize roi{w, h};
  ASSERT_EQ(ruxStatusOk, ruxiNorm_Inf_8s_C1MR(a.data(), a.step(), all.data(), all.step(),
                                              roi, &inf));
  ASSERT_EQ(ruxStatusOk, ruxiNorm_L1_8s_C1MR(a.data(), a.step(), all.data(), all.step(),
                                             roi, &l1));
  ASSERT_EQ(ruxStatusOk, ruxiNorm_L2_8s_C1MR(a.data(), a.step(), all.data(), all.step(),
                                             roi, &l2));
  EXPECT_EQ(128.0, inf);
  EXPECT_EQ(128.0 * n, l1);
  EXPECT_DOUBLE_EQ(128.0 * std::sqrt(double{n}), l2);

  // 127 - (-128) = 255.
  a.forEachElement([](Rux8s& v) { v = 127; });
  b.forEachElement([](Rux8s& v) { v = -128; });
  // 255 does not fit Rux8s, so the difference must be formed in a wider type.
  ASSERT_EQ(ruxStatusOk, ruxiNormDiff_Inf_8s_C1MR(a.data(), a.step(), b.data(), b.step(),
                                                  all.data(), all.step(), roi, &inf));
  ASSERT_EQ(ruxStatusOk, ruxiNormDiff_L1_8s_C1MR(a.data(), a.step(), b.data(), b.step(),
                                                 all.data(), all.step(), roi, &l1));
  EXPECT_EQ(255.0, inf);
  EXPECT_EQ(255.0 * n, l1);
}

TEST_P(NormTest, FloatValues) {
  GuardedImage<Rux32f> a(2, 1), b(2, 1);
  GuardedImage<uint8_t> all(2, 1);
  all.forEachElement([](uint8_t& m) { m = 1; });
  a.at(0, 0) = -3.5f;
  a.at(1, 0) = 2.0f;
  const RuxiSize roi{2, 1};
  Rux64f n[3];
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(ruxStatusOk,
              kApi32f.norm[k](a.data(), a.step(), all.data(), all.step(), roi, &n[k]));
  }
  // Inf 3.5, L1 3.5 + 2 = 5.5, L2 sqrt(3.5^2 + 2^2) = sqrt(16.25).
  EXPECT_EQ(3.5, n[0]);
  EXPECT_EQ(5.5, n[1]);
  EXPECT_EQ(std::sqrt(16.25), n[2]);

  // The difference is taken in double: 1e8 - 1 is not rounded to 1e8.
  a.at(0, 0) = 1.0e8f;
  b.at(0, 0) = 1.0f;
  // Only pixel 0 is selected from here on.
  all.at(1, 0) = 0;
  Rux64f inf = 0;
  ASSERT_EQ(ruxStatusOk, ruxiNormDiff_Inf_32f_C1MR(a.data(), a.step(), b.data(), b.step(),
                                                   all.data(), all.step(), roi, &inf));
  EXPECT_EQ(99999999.0, inf);

  // An unselected NaN does not reach the sums.
  all.at(1, 0) = 0;
  a.at(1, 0) = std::numeric_limits<float>::quiet_NaN();
  Rux64f l1 = 0;
  ASSERT_EQ(ruxStatusOk, ruxiNorm_L1_32f_C1MR(a.data(), a.step(), all.data(), all.step(),
                                              roi, &l1));
  // Only pixel 0 counts: |1e8| = 1e8.
  EXPECT_EQ(1.0e8, l1);

  // The same across whole vectors: NaN and infinity in every unselected
  // pixel, of both images and of a channel of interest.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf32 = std::numeric_limits<float>::infinity();
  // Only channel 1, which is coi 2, is assigned; the other channels are left as constructed.
  GuardedImage<Rux32f> c(37, 2, 3), d(37, 2, 3);
  GuardedImage<uint8_t> half(37, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 37; ++x) {
      // A checkerboard over 37 x 2 selects 19 pixels in row 0 and 18 in row 1, 37 in all.
      const bool selected = (x + y) % 2 == 0;
      half.at(x, y) = selected ? 1 : 0;
      c.at(x, y, 1) = selected ? 2.0f : nan;
      d.at(x, y, 1) = selected ? 0.5f : -inf32;
    }
  }
  // Each selected pixel differs by 1.5, with reference 0.5. That gives Inf 1.5, L1 55.5 and a sum
  // of squares of 83.25. The relative values are 1.5 / 0.5 = 3, 55.5 / 18.5 = 3 and sqrt(83.25 /
  // 9.25) = 3.
  const Expected want = expected<Rux32f>(c, &d, half, 1);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(kKindNames[k]);
    Rux64f diffNorm = -1, relNorm = -1;
    ASSERT_EQ(ruxStatusOk, kApi32f.diffC3[k](c.data(), c.step(), d.data(), d.step(),
                                             half.data(), half.step(), {37, 2}, 2,
                                             &diffNorm));
    ASSERT_EQ(ruxStatusOk, kApi32f.relC3[k](c.data(), c.step(), d.data(), d.step(),
                                            half.data(), half.step(), {37, 2}, 2,
                                            &relNorm));
    // Exact equality holds because every partial sum here is exactly representable.
    EXPECT_EQ(normOf(k, want.value[k]), diffNorm);
    EXPECT_EQ(relativeOf(k, want), relNorm);
    EXPECT_FALSE(std::isnan(diffNorm));
  }
}

// Identical images give 0 for every difference and relative norm, even with
// an all-zero reference; a zero reference with one differing pixel of 1
// gives 2^52 (L2: 2^26).
TEST_P(NormTest, RelativeNormWithZeroReference) {
  // At each width the single differing pixel is the last one of row 1.
  for (int w : {1, 40, 130}) {
    SCOPED_TRACE(::testing::Message() << "width " << w);
    GuardedImage<Rux8u> zero8(w, 2), one8(w, 2);
    GuardedImage<Rux32f> zero32(w, 2), one32(w, 2);
    GuardedImage<uint8_t> all(w, 2);
    // Mask 7 selects every pixel, like any non-zero value.
    all.forEachElement([](uint8_t& m) { m = 7; });
    one8.at(w - 1, 1) = 1;
    one32.at(w - 1, 1) = 1.0f;
    const RuxiSize roi{w, 2};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(kKindNames[k]);
      // A difference of 1 against a zero reference gives 2^52, and sqrt(2^52) = 2^26 for L2.
      const double want = k == 2 ? kTwoPow26 : kTwoPow52;
      Rux64f same8 = -1, same32 = -1, diff8 = -1, diff32 = -1;
      // The same zero image serves as both sources, so the difference is 0 and 0 * 2^52 gives 0.
      ASSERT_EQ(ruxStatusOk, kApi8u.rel[k](zero8.data(), zero8.step(), zero8.data(),
                                           zero8.step(), all.data(), all.step(), roi,
                                           &same8));
      ASSERT_EQ(ruxStatusOk, kApi32f.rel[k](zero32.data(), zero32.step(), zero32.data(),
                                            zero32.step(), all.data(), all.step(), roi,
                                            &same32));
      ASSERT_EQ(ruxStatusOk, kApi8u.rel[k](one8.data(), one8.step(), zero8.data(),
                                           zero8.step(), all.data(), all.step(), roi,
                                           &diff8));
      ASSERT_EQ(ruxStatusOk, kApi32f.rel[k](one32.data(), one32.step(), zero32.data(),
                                            zero32.step(), all.data(), all.step(), roi,
                                            &diff32));
      EXPECT_EQ(0.0, same8);
      EXPECT_EQ(0.0, same32);
      EXPECT_EQ(want, diff8);
      EXPECT_EQ(want, diff32);
    }
  }
}

// 8-bit L1 sums past 2^31 are exact in the wrappers; the exported kernels
// keep their 32-bit outputs, which wrap.
TEST_P(NormTest, L1SumsPastThe32BitRange) {
  // n = 8601600. 255 n = 2193408000 exceeds INT_MAX = 2147483647 but stays under 2^32.
  const int w = 4096, h = 2100;  // 8,601,600 pixels
  const double n = double{w} * h;
  GuardedImage<Rux8u> a(w, h, 1, 0), b(w, h, 1, 0);
  GuardedImage<uint8_t> all(w, h, 1, 0);
  a.forEachElement([](Rux8u& v) { v = 255; });
  b.forEachElement([](Rux8u& v) { v = 1; });
  all.forEachElement([](uint8_t& m) { m = 1; });
  const RuxiSize roi{w, h};
  Rux64f l1 = 0, diff = 0, rel = 0;
  ASSERT_EQ(ruxStatusOk, ruxiNorm_L1_8u_C1MR(a.data(), a.step(), all.data(), all.step(),
                                             roi, &l1));
  ASSERT_EQ(ruxStatusOk, ruxiNormDiff_L1_8u_C1MR(a.data(), a.step(), b.data(), b.step(),
                                                 all.data(), all.step(), roi, &diff));
  ASSERT_EQ(ruxStatusOk, ruxiNormRel_L1_8u_C1MR(a.data(), a.step(), b.data(), b.step(),
                                                all.data(), all.step(), roi, &rel));
  EXPECT_EQ(255.0 * n, l1);
  EXPECT_EQ(254.0 * n, diff);
  // 254 n / n: the difference sum over the all-ones reference sum.
  EXPECT_EQ(254.0, rel);

  // Keeps the low 32 bits of the exact sum and reads them as int32_t: 2193408000 becomes
  // 2193408000 - 2^32 = -2101559296.
  const auto wrapped = [](double exact) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(exact)));
  };
  EXPECT_EQ(wrapped(255.0 * n),
            ownNorm_L1_8u_C1MR(a.data(), a.step(), all.data(), all.step(), w, h));
  EXPECT_EQ(wrapped(254.0 * n), m6_rxcvNormDiff_L1_8u_C1MR(a.data(), a.step(), b.data(),
                                                           b.step(), all.data(),
                                                           all.step(), w, h));
  int32_t d32 = 0, r32 = 0;
  ownNormRel_L1_8u_C1MR(a.data(), a.step(), b.data(), b.step(), all.data(), all.step(),
                        w, h, &d32, &r32);
  EXPECT_EQ(wrapped(254.0 * n), d32);
  // The reference sum is n, which fits in 32 bits and comes back unchanged.
  EXPECT_EQ(wrapped(n), r32);
}

// ---------------------------------------------------------------------------
// Argument checks: pointers, steps, size, coi, 32f alignment; nothing is
// written on failure.

TEST(NormChecks, OrderOfChecks) {
  GuardedImage<Rux8u> a(8, 2);
  GuardedImage<Rux32f> f(8, 2, 3);
  GuardedImage<uint8_t> m(8, 2);
  const int s = a.step(), fs = f.step(), ms = m.step();
  Rux64f out = 42.0;
  struct Case {
    const char* what;
    RuxStatus want;
    RuxStatus got;
  };
  // Read in order, the cases give null pointers first, then any zero or negative step of a source
  // or the mask, then size, then coi. 32f step alignment comes last and applies to the sources,
  // not the mask. The final case passes steps of 1 for an 8-wide image.
  const Case cases[] = {
      {"null mask beats zero steps and empty ROI", ruxStatusNullPtr,
       ruxiNormDiff_L1_8u_C1MR(a.data(), 0, a.data(), 0, nullptr, 0, {0, 0}, &out)},
      {"null result", ruxStatusNullPtr,
       ruxiNorm_Inf_8s_C3CMR(reinterpret_cast<const Rux8s*>(a.data()), s, m.data(), ms,
                             {8, 2}, 1, nullptr)},
      {"null second source", ruxStatusNullPtr,
       ruxiNormRel_L2_32f_C3CMR(f.data(), fs, nullptr, fs, m.data(), ms, {8, 2}, 1, &out)},
      {"zero step beats empty ROI", ruxStatusBadStep,
       ruxiNorm_L1_8u_C1MR(a.data(), 0, m.data(), ms, {0, 0}, &out)},
      {"negative mask step", ruxStatusBadStep,
       ruxiNormDiff_Inf_8u_C3CMR(a.data(), s, a.data(), s, m.data(), -1, {8, 2}, 1, &out)},
      {"zero second step", ruxStatusBadStep,
       ruxiNormRel_Inf_32f_C1MR(f.data(), fs, f.data(), 0, m.data(), ms, {8, 2}, &out)},
      {"zero width", ruxStatusBadSize,
       ruxiNorm_L2_8u_C1MR(a.data(), s, m.data(), ms, {0, 2}, &out)},
      {"negative height beats coi", ruxStatusBadSize,
       ruxiNormDiff_L2_8u_C3CMR(a.data(), s, a.data(), s, m.data(), ms, {8, -1}, 0, &out)},
      {"coi 0", ruxStatusBadCoi,
       ruxiNorm_L1_8u_C3CMR(a.data(), s, m.data(), ms, {8, 2}, 0, &out)},
      {"coi 4", ruxStatusBadCoi,
       ruxiNormRel_L1_8s_C3CMR(reinterpret_cast<const Rux8s*>(a.data()), s,
                               reinterpret_cast<const Rux8s*>(a.data()), s, m.data(), ms,
                               {8, 2}, 4, &out)},
      {"coi beats 32f alignment", ruxStatusBadCoi,
       ruxiNorm_Inf_32f_C3CMR(f.data(), 6, m.data(), ms, {8, 2}, 4, &out)},
      {"coi 0 beats misaligned second step", ruxStatusBadCoi,
       ruxiNormDiff_L1_32f_C3CMR(f.data(), fs, f.data(), fs + 2, m.data(), ms, {8, 2}, 0,
                                 &out)},
      {"misaligned second step", ruxStatusStepNotAligned,
       ruxiNormDiff_L1_32f_C3CMR(f.data(), fs, f.data(), fs + 2, m.data(), ms, {8, 2}, 3,
                                 &out)},
      {"misaligned 32f step", ruxStatusStepNotAligned,
       ruxiNorm_L2_32f_C1MR(f.data(), 6, m.data(), ms, {1, 2}, &out)},
      {"mask step needs no alignment", ruxStatusOk,
       ruxiNormRel_L2_32f_C1MR(f.data(), fs, f.data(), fs, m.data(), 9, {1, 2}, &out)},
      {"steps are not compared with the row", ruxStatusOk,
       ruxiNorm_Inf_8u_C1MR(a.data(), 1, m.data(), 1, {8, 2}, &out)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
}

TEST(NormChecks, NothingWrittenOnFailure) {
  GuardedImage<Rux8u> a(8, 2);
  GuardedImage<uint8_t> m(8, 2);
  Rux64f out = 42.0;
  EXPECT_EQ(ruxStatusBadCoi,
            ruxiNormRel_L1_8u_C3CMR(a.data(), a.step(), a.data(), a.step(), m.data(),
                                    m.step(), {8, 2}, 4, &out));
  EXPECT_EQ(ruxStatusBadSize,
            ruxiNorm_L2_8u_C1MR(a.data(), a.step(), m.data(), m.step(), {8, 0}, &out));
  // Both calls failed, so out must still hold 42.
  EXPECT_EQ(42.0, out);
}

}  // namespace
