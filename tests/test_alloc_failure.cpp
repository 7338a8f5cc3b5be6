// Allocation failure: with the heap refusing requests, the allocator returns
// null and the morphology state constructor returns ruxStatusNoMemory with
// *ppState null, keeping nothing. The heap is this binary's own malloc and
// free over glibc's, failing on demand and counting the blocks the library
// holds; sanitizer builds bring their own malloc and skip these tests.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "derivi6.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DERIVI6_OWN_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DERIVI6_OWN_MALLOC 0
#endif
#endif
#ifndef DERIVI6_OWN_MALLOC
#define DERIVI6_OWN_MALLOC 1
#endif

// Armed only around the calls under test, which run on this thread alone.
// Volatile with external linkage: the compiler knows malloc by name, and
// stores that only malloc reads must not be dropped around library calls.
namespace derivi6_test_heap {
volatile bool armed = false;
volatile int failuresLeft = 0;  // requests still to refuse while armed
volatile long liveBlocks = 0;   // blocks taken while armed and not yet freed
}  // namespace derivi6_test_heap

using namespace derivi6_test_heap;

namespace {

struct Armed {
  explicit Armed(int failures) {
    failuresLeft = failures;
    liveBlocks = 0;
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
  if (failuresLeft > 0) {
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

}  // namespace
