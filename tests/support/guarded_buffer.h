// SPDX-License-Identifier: BSD-3-Clause
// A work buffer of an exact size with guard bytes before and after it, for
// the functions that take a caller's buffer: guardsIntact() fails when a
// call wrote outside the buffer, naming the first changed byte.
#ifndef DERIVI6_TESTS_GUARDED_BUFFER_H_
#define DERIVI6_TESTS_GUARDED_BUFFER_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace derivi6_test {

class GuardedBuffer {
 public:
  // `size` bytes starting `misalign` bytes past a 64-byte boundary, so that
  // a test can show that any alignment does.
  GuardedBuffer(size_t size, size_t misalign)
      : size_(size), bytes_(size + misalign + 3 * kGuard) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(bytes_.data());
    start_ = (kGuard - p % kGuard) % kGuard + kGuard + misalign;
    for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = pattern(i);
  }
  uint8_t* data() { return bytes_.data() + start_; }

  ::testing::AssertionResult guardsIntact() const {
    for (size_t i = 0; i < bytes_.size(); ++i) {
      const bool inside = i >= start_ && i < start_ + size_;
      if (!inside && bytes_[i] != pattern(i)) {
        return ::testing::AssertionFailure()
               << "work buffer of " << size_ << " bytes written at offset "
               << static_cast<long long>(i) - static_cast<long long>(start_);
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static constexpr size_t kGuard = 64;
  static uint8_t pattern(size_t i) { return static_cast<uint8_t>(0x5Bu ^ (i * 37u)); }
  size_t size_;
  size_t start_;
  std::vector<uint8_t> bytes_;
};

}  // namespace derivi6_test

#endif  // DERIVI6_TESTS_GUARDED_BUFFER_H_
