// SPDX-License-Identifier: BSD-3-Clause
// Runs a GoogleTest body once per compiled SIMD target that this CPU
// supports. The library dispatches through the same shared Highway runtime,
// so restricting the targets here restricts what the library picks.
//
//   class MyTest : public derivi6_test::PerTarget {};
//   DERIVI6_PER_TARGET(MyTest);
//   TEST_P(MyTest, Something) { ... }
#ifndef DERIVI6_TESTS_TARGETS_H_
#define DERIVI6_TESTS_TARGETS_H_

#include "hwy/tests/hwy_gtest.h"

namespace derivi6_test {
using PerTarget = hwy::TestWithParamTarget;
}  // namespace derivi6_test

#define DERIVI6_PER_TARGET(suite) HWY_TARGET_INSTANTIATE_TEST_SUITE_P(suite)

#endif  // DERIVI6_TESTS_TARGETS_H_
