// SPDX-License-Identifier: BSD-3-Clause
// Allocation failure: with the heap refusing requests, the allocator returns
// null, every state constructor returns ruxStatusNoMemory with *ppState null,
// and the corner functions, which create their filter states per call,
// return ruxStatusNoMemory whichever of those allocations fails, keeping
// nothing and writing nothing. The heap is this binary's own malloc and
// free over glibc's, failing on demand and counting the blocks the library
// holds; sanitizer builds bring their own malloc and skip these tests.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "derivi6.h"
#include "support/sanitizers.h"

#define DERIVI6_OWN_MALLOC (!DERIVI6_TEST_SANITIZED)

// Armed only around the calls under test, which run on this thread alone.
// Volatile with external linkage: the compiler knows malloc by name, and
// stores that only malloc reads must not be dropped around library calls.
namespace derivi6_test_heap {
volatile bool armed = false;
volatile int grantsLeft = 0;    // requests to grant before refusing any
volatile int failuresLeft = 0;  // requests still to refuse while armed
volatile long requests = 0;     // requests made while armed
volatile long liveBlocks = 0;   // blocks taken while armed and not yet freed
}  // namespace derivi6_test_heap

using namespace derivi6_test_heap;

namespace {

struct Armed {
  // Grants `grants` requests, then refuses `failures`, then grants again.
  explicit Armed(int failures, int grants = 0) {
    grantsLeft = grants;
    failuresLeft = failures;
    liveBlocks = 0;
    requests = 0;
    armed = true;
  }
  ~Armed() { armed = false; }
};

}  // namespace

#if DERIVI6_OWN_MALLOC
extern "C" {
void* __libc_malloc(size_t n);
void __libc_free(void* p);

// Default visibility: the library must bind to these, and the build hides
// every symbol it does not ask to export.
__attribute__((visibility("default"))) void* malloc(size_t n) {
  if (!armed) return __libc_malloc(n);
  requests = requests + 1;
  if (grantsLeft > 0) {
    grantsLeft = grantsLeft - 1;
  } else if (failuresLeft > 0) {
    failuresLeft = failuresLeft - 1;
    return nullptr;
  }
  void* p = __libc_malloc(n);
  if (p != nullptr) liveBlocks = liveBlocks + 1;
  return p;
}

__attribute__((visibility("default"))) void free(void* p) {
  if (armed && p != nullptr) liveBlocks = liveBlocks - 1;
  __libc_free(p);
}
}  // extern "C"
#endif

namespace {

class AllocationFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DERIVI6_OWN_MALLOC) GTEST_SKIP() << "the sanitizer owns malloc";
  }
};

TEST_F(AllocationFailure, AllocatorReturnsNull) {
  Armed heap(2);
  void* p = _rxcvAlloc(100);
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(nullptr, ruxiAlloc(0));
  _rxcvFree_(&p);
  EXPECT_EQ(0, liveBlocks);
}

// Every shape, type and channel count: the one allocation of the constructor
// fails, then succeeds and is given back by ruxiMorphologyFree.
TEST_F(AllocationFailure, MorphologyStateReportsNoMemoryAndKeepsNothing) {
  const Rux32s mask[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};
  for (int shape : {ruxMorphShapeRect, ruxMorphShapeCross, ruxMorphShapeEllipse,
                    ruxMorphShapeMask}) {
    for (int type : {ruxType8u, ruxType32f}) {
      for (int channels : {1, 3, 4}) {
        SCOPED_TRACE(::testing::Message() << "shape " << shape << ", type " << type
                                          << ", channels " << channels);
        RuxiMorphState* state = reinterpret_cast<RuxiMorphState*>(&state);
        {
          Armed heap(1);
          EXPECT_EQ(ruxStatusNoMemory,
                    ruxiMorphologyInitAlloc(37, type, channels, {3, 3}, {1, 1}, shape, mask,
                                            &state));
          EXPECT_EQ(nullptr, state);
          EXPECT_EQ(0, liveBlocks);
        }
        {
          Armed heap(0);
          ASSERT_EQ(ruxStatusOk,
                    ruxiMorphologyInitAlloc(37, type, channels, {3, 3}, {1, 1}, shape, mask,
                                            &state));
          EXPECT_GT(liveBlocks, 0);
          EXPECT_EQ(ruxStatusOk, ruxiMorphologyFree(&state));
          EXPECT_EQ(nullptr, state);
          EXPECT_EQ(0, liveBlocks);
        }
      }
    }
  }
}

// Every filter state constructor, type and kernel size: the one allocation
// fails, then succeeds and is given back by ruxiConvolFree.
TEST_F(AllocationFailure, FilterStatesReportNoMemoryAndKeepNothing) {
  using Init = RuxStatus (*)(int type, int size, RuxiConvState** pp);
  const Init inits[] = {
      [](int type, int size, RuxiConvState** pp) {
        return ruxiSobelInitAlloc(53, type, size, 1, 1, size - 1, pp);
      },
      [](int type, int size, RuxiConvState** pp) {
        return ruxiLaplaceInitAlloc(53, type, size, pp);
      },
      [](int type, int size, RuxiConvState** pp) {
        return ruxiBlurInitAlloc(53, type, size, pp);
      }};
  for (size_t filter = 0; filter < 3; ++filter) {
    for (int type : {ruxType8u, ruxType8s, ruxType32f}) {
      for (int size : {3, 5, 7}) {
        SCOPED_TRACE(::testing::Message() << "filter " << filter << ", type " << type
                                          << ", size " << size);
        RuxiConvState* state = reinterpret_cast<RuxiConvState*>(&state);
        {
          Armed heap(1);
          EXPECT_EQ(ruxStatusNoMemory, inits[filter](type, size, &state));
          EXPECT_EQ(nullptr, state);
          EXPECT_EQ(0, liveBlocks);
        }
        {
          Armed heap(0);
          ASSERT_EQ(ruxStatusOk, inits[filter](type, size, &state));
          EXPECT_GT(liveBlocks, 0);
          EXPECT_EQ(ruxStatusOk, ruxiConvolFree(&state));
          EXPECT_EQ(nullptr, state);
          EXPECT_EQ(0, liveBlocks);
        }
      }
    }
  }
}

// The corner functions over each source type: a clean call counts the
// allocations its states make; then each one in turn fails, and the call
// returns ruxStatusNoMemory with every state it made released and the
// destination untouched.
template <typename T>
void cornersFailAtEachAllocation(bool eigenVecs) {
  constexpr int kW = 19, kH = 11, kAperture = 5, kBlock = 3;
  const int floats = eigenVecs ? 6 : 1;
  std::vector<T> src(kW * kH);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<T>((i * 37) % 101);
  int bytes = 0;
  ASSERT_EQ(ruxStatusOk, eigenVecs ? ruxiEigenValsVecsGetSize(kW, kAperture, kBlock, &bytes)
                                   : ruxiMinEigenValGetSize(kW, kAperture, kBlock, &bytes));
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  const int dstStep = kW * floats * 4;
  const auto call = [&](Rux32f* dst) {
    const RuxiSize roi{kW, kH};
    const int srcStep = kW * static_cast<int>(sizeof(T));
    if constexpr (sizeof(T) == 4) {
      return eigenVecs ? ruxiEigenValsVecs_32f_C1R(src.data(), srcStep, dst, dstStep, roi,
                                                   kAperture, kBlock, buffer.data())
                       : ruxiMinEigenVal_32f_C1R(src.data(), srcStep, dst, dstStep, roi,
                                                 kAperture, kBlock, buffer.data());
    } else if constexpr (std::is_same<T, Rux8u>::value) {
      return eigenVecs ? ruxiEigenValsVecs_8u32f_C1R(src.data(), srcStep, dst, dstStep, roi,
                                                     kAperture, kBlock, buffer.data())
                       : ruxiMinEigenVal_8u32f_C1R(src.data(), srcStep, dst, dstStep, roi,
                                                   kAperture, kBlock, buffer.data());
    } else {
      return eigenVecs ? ruxiEigenValsVecs_8s32f_C1R(src.data(), srcStep, dst, dstStep, roi,
                                                     kAperture, kBlock, buffer.data())
                       : ruxiMinEigenVal_8s32f_C1R(src.data(), srcStep, dst, dstStep, roi,
                                                   kAperture, kBlock, buffer.data());
    }
  };
  std::vector<Rux32f> dst(static_cast<size_t>(kW) * kH * floats, -1.0f);
  long allocations = 0;
  {
    Armed heap(0);
    ASSERT_EQ(ruxStatusOk, call(dst.data()));
    EXPECT_EQ(0, liveBlocks);
    allocations = requests;
  }
  EXPECT_EQ(5, allocations);
  for (int grants = 0; grants < allocations; ++grants) {
    SCOPED_TRACE(::testing::Message() << "allocation " << grants << " fails");
    std::vector<Rux32f> untouched(dst.size(), -1.0f);
    Armed heap(1, grants);
    EXPECT_EQ(ruxStatusNoMemory, call(untouched.data()));
    EXPECT_EQ(0, liveBlocks);
    EXPECT_TRUE(untouched == std::vector<Rux32f>(dst.size(), -1.0f));
  }
}

TEST_F(AllocationFailure, CornersReportNoMemoryAtEachAllocation) {
  for (bool eigenVecs : {false, true}) {
    SCOPED_TRACE(eigenVecs ? "EigenValsVecs" : "MinEigenVal");
    cornersFailAtEachAllocation<Rux8u>(eigenVecs);
    cornersFailAtEachAllocation<Rux8s>(eigenVecs);
    cornersFailAtEachAllocation<Rux32f>(eigenVecs);
  }
}

}  // namespace
