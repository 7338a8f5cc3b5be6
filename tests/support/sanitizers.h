// SPDX-License-Identifier: BSD-3-Clause
// DERIVI6_TEST_SANITIZED is 1 when the tests run under AddressSanitizer or
// ThreadSanitizer, whose heaps abort on huge requests and whose shadow
// memory needs address space beyond any cap. gcc names the sanitizers with
// macros, clang through __has_feature.
#ifndef DERIVI6_TESTS_SUPPORT_SANITIZERS_H_
#define DERIVI6_TESTS_SUPPORT_SANITIZERS_H_

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DERIVI6_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DERIVI6_TEST_SANITIZED 1
#endif
#endif
#ifndef DERIVI6_TEST_SANITIZED
#define DERIVI6_TEST_SANITIZED 0
#endif

#endif  // DERIVI6_TESTS_SUPPORT_SANITIZERS_H_
