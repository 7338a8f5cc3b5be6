// SPDX-License-Identifier: BSD-3-Clause
// Test images with padded rows and guard bytes around the ROI.
//
// The buffer holds a front guard, `height` rows of `step` bytes (ROI bytes
// followed by padding) and a back guard. Everything but the ROI bytes is
// filled with a pattern when the image is made; guardsIntact() fails when a
// call wrote anything outside the ROI, naming the first changed byte.
#ifndef DERIVI6_TESTS_GUARDED_IMAGE_H_
#define DERIVI6_TESTS_GUARDED_IMAGE_H_

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace derivi6_test {

constexpr size_t kGuardBytes = 64;

template <typename T>
class GuardedImage {
 public:
  // A ROI of width x height pixels of `channels` elements; each row is
  // followed by `padBytes` bytes of padding (0 gives back-to-back rows).
  GuardedImage(int width, int height, int channels = 1,
               int padBytes = 3 * static_cast<int>(sizeof(T)) + 4)
      : GuardedImage(width, height, channels,
                     width * channels * static_cast<int>(sizeof(T)) + padBytes,
                     Explicit{}) {}

  // The same with a given step in bytes (at least one ROI row).
  static GuardedImage withStep(int width, int height, int channels, int step) {
    return GuardedImage(width, height, channels, step, Explicit{});
  }

  T* data() { return reinterpret_cast<T*>(base() + kGuardBytes); }
  const T* data() const {
    return reinterpret_cast<const T*>(base() + kGuardBytes);
  }
  int step() const { return step_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }

  T* rowPtr(int y) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(data()) +
                                static_cast<ptrdiff_t>(step_) * y);
  }
  const T* rowPtr(int y) const {
    return reinterpret_cast<const T*>(
        reinterpret_cast<const uint8_t*>(data()) +
        static_cast<ptrdiff_t>(step_) * y);
  }
  T& at(int x, int y, int c = 0) { return rowPtr(y)[x * channels_ + c]; }
  const T& at(int x, int y, int c = 0) const {
    return rowPtr(y)[x * channels_ + c];
  }

  // Fills the ROI with uniformly random values (integers over their whole
  // range, floats in [lo, hi]).
  void fillRandom(uint32_t seed, double lo = -1000.0, double hi = 1000.0) {
    std::mt19937 rng(seed);
    forEachElement([&](T& v) {
      if constexpr (std::is_floating_point<T>::value) {
        v = static_cast<T>(std::uniform_real_distribution<double>(lo, hi)(rng));
      } else {
        v = static_cast<T>(rng());
      }
    });
  }

  template <typename F>
  void forEachElement(F f) {
    for (int y = 0; y < height_; ++y) {
      for (int i = 0; i < width_ * channels_; ++i) f(rowPtr(y)[i]);
    }
  }

  // Remembers every byte of the buffer, ROI included, for unchanged().
  void snapshot() { saved_ = bytes_; }

  // Passes when no byte outside the ROI differs from when it was made.
  ::testing::AssertionResult guardsIntact() const {
    for (size_t i = 0; i < bytes_.size() - kAlign; ++i) {
      if (!inRoi(i) && base()[i] != pattern(i)) {
        return ::testing::AssertionFailure()
               << "byte outside the ROI changed at buffer offset "
               << static_cast<long long>(i) - static_cast<long long>(kGuardBytes)
               << " from the ROI start (" << describe() << ")";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Passes when no byte at all changed since snapshot() (sources).
  ::testing::AssertionResult unchanged() const {
    if (std::memcmp(saved_.data(), bytes_.data(), bytes_.size()) == 0) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "source image was written ("
                                         << describe() << ")";
  }

  std::string describe() const {
    std::ostringstream os;
    os << width_ << "x" << height_ << "x" << channels_ << ", step " << step_;
    return os.str();
  }

 private:
  struct Explicit {};
  // The buffer start is rounded up to this so the ROI is vector aligned.
  static constexpr size_t kAlign = 64;

  GuardedImage(int width, int height, int channels, int step, Explicit)
      : width_(width), height_(height), channels_(channels), step_(step) {
    const size_t rows = height > 0 ? static_cast<size_t>(height) : 0;
    const size_t body = rows * static_cast<size_t>(step > 0 ? step : 0);
    bytes_.resize(kGuardBytes + body + kGuardBytes + kAlign);
    uint8_t* b = base();
    for (size_t i = 0; i < bytes_.size() - kAlign; ++i) b[i] = pattern(i);
    for (int y = 0; y < height_; ++y) {
      std::memset(rowPtr(y), 0, roiRowBytes());
    }
    snapshot();
  }

  size_t roiRowBytes() const {
    return static_cast<size_t>(width_ > 0 ? width_ : 0) * channels_ * sizeof(T);
  }

  bool inRoi(size_t i) const {
    if (i < kGuardBytes || step_ <= 0) return false;
    const size_t off = i - kGuardBytes;
    const size_t y = off / static_cast<size_t>(step_);
    return y < static_cast<size_t>(height_) &&
           off % static_cast<size_t>(step_) < roiRowBytes();
  }

  static uint8_t pattern(size_t i) {
    return static_cast<uint8_t>(0xA7u ^ (i * 131u));
  }

  uint8_t* base() {
    const uintptr_t p = reinterpret_cast<uintptr_t>(bytes_.data());
    return bytes_.data() + ((kAlign - p % kAlign) % kAlign);
  }
  const uint8_t* base() const {
    return const_cast<GuardedImage*>(this)->base();
  }

  int width_, height_, channels_, step_;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> saved_;
};

// Compares two images element by element (bit patterns for floats, so NaN
// equals NaN) and names the first difference.
template <typename T>
::testing::AssertionResult sameImage(const GuardedImage<T>& actual,
                                     const GuardedImage<T>& expected) {
  for (int y = 0; y < expected.height(); ++y) {
    for (int i = 0; i < expected.width() * expected.channels(); ++i) {
      const T a = actual.rowPtr(y)[i];
      const T e = expected.rowPtr(y)[i];
      if (std::memcmp(&a, &e, sizeof(T)) != 0) {
        return ::testing::AssertionFailure()
               << "first difference at pixel (" << i / expected.channels()
               << ", " << y << ") element " << i % expected.channels()
               << ": got " << +a << ", want " << +e << " ("
               << actual.describe() << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace derivi6_test

#endif  // DERIVI6_TESTS_GUARDED_IMAGE_H_
