// SPDX-License-Identifier: BSD-3-Clause
// Process-stopping assertions: internal conditions that the argument checks
// already exclude. A failing one goes to the C runtime's assertion routine,
// which prints "file:line: function: Assertion `text' failed." and aborts,
// in every build type (NDEBUG does not switch it off). `file` is the source
// name the library reports, such as "src/rxcvsamplers", not __FILE__: the
// names are part of the library's behaviour and do not follow file moves.
#ifndef DERIVI6_CORE_ASSERT_H_
#define DERIVI6_CORE_ASSERT_H_

// The runtime's routine, declared here once: <assert.h> declares it only
// where NDEBUG is not set.
extern "C" void __assert_fail(const char* assertion, const char* file,
                              unsigned int line, const char* function) noexcept
    __attribute__((__noreturn__));

namespace derivi6 {

// Stops the process, reporting `text` as the failed condition.
[[noreturn]] inline void assertionFailed(const char* text, const char* file,
                                         unsigned line, const char* function) {
  __assert_fail(text, file, line, function);
}

}  // namespace derivi6

// Stops the process unless `expr` holds, reporting `expr` as written.
#define DERIVI6_ASSERT(expr, file)    \
  ((expr) ? static_cast<void>(0)     \
          : ::derivi6::assertionFailed(#expr, file, __LINE__, __func__))

#endif  // DERIVI6_CORE_ASSERT_H_
