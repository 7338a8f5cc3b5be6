// SPDX-License-Identifier: BSD-3-Clause
// Accumulation into a 32f image: Add, AddSquare, AddProduct and AddWeighted
// from 8u, 8s and 32f sources, plain and masked. Checks the status against
// the combined profile and, on success, every accumulator element (bit for
// bit, NaN as NaN), the untouched sources and mask, and the bytes around
// every ROI.
#include "harness.h"

using namespace derivi6_fuzz;

namespace {

// The order must match the kOps names indexed by this value and the cast of pick(4) in the entry
// point; reordering breaks both.
enum class Op { kAdd, kSquare, kProduct, kWeighted };

bool sameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The new accumulator value, written from the definitions: 8-bit values are
// exact in float, each operation rounds to float in the order written.
template <typename T>
float update(Op op, float d, T s1, T s2, float alpha) {
  // Every 8u and 8s value, -128 included, converts to float exactly, so only the arithmetic below
  // can round.
  const float a = static_cast<float>(s1);
  switch (op) {
    case Op::kAdd: return d + a;
    case Op::kSquare: return d + a * a;
    case Op::kProduct: return d + a * static_cast<float>(s2);
    // With d = 10, a = 20 and alpha = 0.5 this gives 15; alpha is drawn from -2..2, so results can
    // also lie outside the range between d and a.
    case Op::kWeighted: return d + (a - d) * alpha;
  }
  // Reached only for a value outside the four operations, which run never passes.
  return d;
}

// The library's functions for one source type; 32f has no plain Add.
template <typename T>
struct Functions {
  const char* suffix;
  RuxStatus (*add)(const T*, int, Rux32f*, int, RuxiSize);
  RuxStatus (*addMasked)(const T*, int, const Rux8u*, int, Rux32f*, int, RuxiSize);
  RuxStatus (*square)(const T*, int, Rux32f*, int, RuxiSize);
  RuxStatus (*squareMasked)(const T*, int, const Rux8u*, int, Rux32f*, int, RuxiSize);
  RuxStatus (*product)(const T*, int, const T*, int, Rux32f*, int, RuxiSize);
  RuxStatus (*productMasked)(const T*, int, const T*, int, const Rux8u*, int, Rux32f*,
                             int, RuxiSize);
  RuxStatus (*weighted)(const T*, int, Rux32f*, int, RuxiSize, Rux32f);
  RuxStatus (*weightedMasked)(const T*, int, const Rux8u*, int, Rux32f*, int, RuxiSize,
                              Rux32f);
};

// The initializer order follows the struct's fields: suffix, then plain and masked forms of each
// operation in turn.
const Functions<Rux8u> k8u{
    "8u32f",                     ruxiAdd_8u32f_C1IR,         ruxiAdd_8u32f_C1IMR,
    ruxiAddSquare_8u32f_C1IR,    ruxiAddSquare_8u32f_C1IMR,  ruxiAddProduct_8u32f_C1IR,
    ruxiAddProduct_8u32f_C1IMR,  ruxiAddWeighted_8u32f_C1IR, ruxiAddWeighted_8u32f_C1IMR};
const Functions<Rux8s> k8s{
    "8s32f",                     ruxiAdd_8s32f_C1IR,         ruxiAdd_8s32f_C1IMR,
    ruxiAddSquare_8s32f_C1IR,    ruxiAddSquare_8s32f_C1IMR,  ruxiAddProduct_8s32f_C1IR,
    ruxiAddProduct_8s32f_C1IMR,  ruxiAddWeighted_8s32f_C1IR, ruxiAddWeighted_8s32f_C1IMR};
// The plain Add slot is null; run is never called with it, since the entry point turns every 32f
// Add into the masked form.
const Functions<Rux32f> k32f{
    "32f",                       nullptr,                    ruxiAdd_32f_C1IMR,
    ruxiAddSquare_32f_C1IR,      ruxiAddSquare_32f_C1IMR,    ruxiAddProduct_32f_C1IR,
    ruxiAddProduct_32f_C1IMR,    ruxiAddWeighted_32f_C1IR,   ruxiAddWeighted_32f_C1IMR};

// The overload is chosen by the pointer's static type alone, which is why run passes a typed null
// pointer to it.
const Functions<Rux8u>& functionsOf(const Rux8u*) { return k8u; }
const Functions<Rux8s>& functionsOf(const Rux8s*) { return k8s; }
const Functions<Rux32f>& functionsOf(const Rux32f*) { return k32f; }

template <typename T>
void run(Input& in, Op op, bool masked) {
  constexpr int kElem = sizeof(T);
  const bool product = op == Op::kProduct;
  const RuxiSize roi{in.dimension(70), in.dimension(12)};
  const int row = rowBytesOf(roi.width, 1, kElem);
  const int rowMask = rowBytesOf(roi.width, 1, 1);
  const int rowAcc = rowBytesOf(roi.width, 1, 4);
  const int s1Step = in.step(row, kElem);
  // Images an operation does not use get step 0 and, below, width 0, and their pointers are passed
  // as null.
  const int s2Step = product ? in.step(row, kElem) : 0;
  const int maskStep = masked ? in.step(rowMask, 1) : 0;
  const int accStep = in.step(rowAcc, 4);
  FuzzImage<T> src1(in, roi.width, roi.height, 1, s1Step);
  FuzzImage<T> src2(in, product ? roi.width : 0, roi.height, 1, s2Step);
  FuzzImage<Rux8u> mask(in, masked ? roi.width : 0, roi.height, 1, maskStep);
  FuzzImage<Rux32f> acc(in, roi.width, roi.height, 1, accStep);
  const T* p1 = maybeNull(in, src1.data());
  const T* p2 = product ? maybeNull(in, src2.data()) : nullptr;
  const Rux8u* pm = masked ? maybeNull(in, mask.data()) : nullptr;
  Rux32f* pa = maybeNull(in, acc.data());
  const float alpha = in.real(-2.0f, 2.0f);

  // Null pointers, then sizes, then each image's step in argument order:
  // shorter than its row, or a 32f step that is no multiple of 4.
  const auto badStep = [&](int step, int elem) {
    // A 32f image, the accumulator included, must also have a step divisible by 4: a step of 282
    // fails even if it covers the row.
    return shortStep(step, roi.width, 1, elem) || (elem == 4 && step % 4 != 0);
  };
  Expected e;
  // Every step fault reports BadSize, not BadStep, and a size of 0 is accepted; steps are tested
  // in argument order, each only when its image is used.
  e.when(!p1 || (product && !p2) || (masked && !pm) || !pa, ruxStatusNullPtr)
      .when(roi.width < 0 || roi.height < 0, ruxStatusBadSize)
      .when(badStep(s1Step, kElem), ruxStatusBadSize)
      .when(product && badStep(s2Step, kElem), ruxStatusBadSize)
      .when(masked && badStep(maskStep, 1), ruxStatusBadSize)
      .when(badStep(accStep, 4), ruxStatusBadSize);

  std::vector<float> want;
  if (e.status() == ruxStatusOk) {
    for (int y = 0; y < roi.height; ++y) {
      for (int x = 0; x < roi.width; ++x) {
        const float d = acc.row(y)[x];
        // A zero mask byte leaves the accumulator element as it was; every nonzero byte selects
        // it.
        const bool selected = !masked || mask.row(y)[x] != 0;
        // Operations other than AddProduct get a default second value, which update ignores.
        want.push_back(selected ? update(op, d, src1.row(y)[x],
                                         product ? src2.row(y)[x] : T{}, alpha)
                                : d);
      }
    }
  }
  src1.snapshot();
  src2.snapshot();
  mask.snapshot();
  acc.snapshot();

  const Functions<T>& f = functionsOf(static_cast<const T*>(nullptr));
  static const char* const kOps[] = {"Add", "AddSquare", "AddProduct", "AddWeighted"};
  char name[64];
  // Builds names such as ruxiAddWeighted_8u32f_C1IMR; the longest, 27 characters, fits the 64-byte
  // buffer.
  std::snprintf(name, sizeof name, "ruxi%s_%s_%s", kOps[static_cast<int>(op)], f.suffix,
                masked ? "C1IMR" : "C1IR");
  RuxStatus got = ruxStatusOk;
  switch (op) {
    case Op::kAdd:
      got = masked ? f.addMasked(p1, s1Step, pm, maskStep, pa, accStep, roi)
                   : f.add(p1, s1Step, pa, accStep, roi);
      break;
    case Op::kSquare:
      got = masked ? f.squareMasked(p1, s1Step, pm, maskStep, pa, accStep, roi)
                   : f.square(p1, s1Step, pa, accStep, roi);
      break;
    case Op::kProduct:
      got = masked ? f.productMasked(p1, s1Step, p2, s2Step, pm, maskStep, pa, accStep, roi)
                   : f.product(p1, s1Step, p2, s2Step, pa, accStep, roi);
      break;
    case Op::kWeighted:
      got = masked ? f.weightedMasked(p1, s1Step, pm, maskStep, pa, accStep, roi, alpha)
                   : f.weighted(p1, s1Step, pa, accStep, roi, alpha);
      break;
  }
  expectStatus(name, got, e.status());
  // Sources and mask must stay unchanged whether or not the call succeeds.
  src1.checkUnchanged(name);
  src2.checkUnchanged(name);
  mask.checkUnchanged(name);
  // A failing call must not touch the accumulator at all.
  if (got != ruxStatusOk) {
    acc.checkUnchanged(name);
    return;
  }
  acc.checkOutside(name);
  size_t i = 0;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x, ++i) {
      // Bit-for-bit comparison, with NaN matching NaN, so the library must round in the same order
      // as update.
      if (!sameFloat(acc.row(y)[x], want[i])) fail(name, x, y);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // The operation and the mask flag are drawn before the source type, so both apply to whichever
  // type is picked.
  const Op op = static_cast<Op>(in.pick(4));
  const bool masked = in.flag();
  switch (in.pick(3)) {
    case 0: run<Rux8u>(in, op, masked); break;
    case 1: run<Rux8s>(in, op, masked); break;
    default:
      // The 32f sources have no plain Add.
      run<Rux32f>(in, op, masked || op == Op::kAdd);
      break;
  }
  return 0;
}
