// SPDX-License-Identifier: BSD-3-Clause
// Memory that ends (or starts) against an inaccessible page.
//
// GuardedBytes maps the requested bytes between two PROT_NONE pages and
// places them flush against one of the two, so the first byte read or
// written past that end faults at once. PagedImage lays a ROI out in such a
// span: `height` rows of `step` bytes with the last ROI row ending on the
// back guard (or the first row starting on the front guard), and fills the
// bytes between rows with a pattern that outsideIntact() checks afterwards.
// Used by the fuzz targets and by tests that need exact-size buffers.
#ifndef DERIVI6_TESTS_GUARD_PAGES_H_
#define DERIVI6_TESTS_GUARD_PAGES_H_

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace derivi6_test {

enum class Flush { kEnd, kStart };

class GuardedBytes {
 public:
  // `bytes` accessible bytes; with Flush::kEnd the start is rounded down to a
  // multiple of `align`, so up to align - 1 bytes may separate the end from
  // the guard.
  GuardedBytes(size_t bytes, Flush flush, size_t align = 1) : size_(bytes) {
    const size_t page = pageSize();
    const size_t bodyPages = (bytes + page - 1) / page;
    mappedBytes_ = (bodyPages + 2) * page;
    void* m = mmap(nullptr, mappedBytes_, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) {
      std::perror("mmap");
      std::abort();
    }
    mapping_ = static_cast<uint8_t*>(m);
    uint8_t* body = mapping_ + page;
    if (bodyPages > 0 &&
        mprotect(body, bodyPages * page, PROT_READ | PROT_WRITE) != 0) {
      std::perror("mprotect");
      std::abort();
    }
    if (flush == Flush::kStart) {
      data_ = body;
    } else {
      const uintptr_t end = reinterpret_cast<uintptr_t>(body + bodyPages * page);
      data_ = reinterpret_cast<uint8_t*>((end - bytes) / align * align);
    }
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes() { munmap(mapping_, mappedBytes_); }

  // Never null, even for 0 bytes: then it points at a guard page.
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  static size_t pageSize() {
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
  }

 private:
  uint8_t* mapping_;
  size_t mappedBytes_;
  uint8_t* data_;
  size_t size_;
};

// A ROI of width x height pixels of `channels` elements in guarded memory.
// The span is exactly what the ROI needs: (height - 1) steps plus one ROI
// row, so a call that trusts a step shorter than its row, or that reads or
// writes one element past the last row, faults. A ROI without pixels gets
// no accessible bytes at all.
template <typename T>
class PagedImage {
 public:
  PagedImage(int width, int height, int channels, int step, Flush flush)
      : width_(width), height_(height), channels_(channels), step_(step),
        bytes_(spanOf(width, height, channels, step), flush, alignof(T)) {
    uint8_t* b = bytes_.data();
    for (size_t i = 0; i < bytes_.size(); ++i) {
      b[i] = inRoi(i) ? 0 : pattern(i);
    }
  }

  T* data() { return reinterpret_cast<T*>(bytes_.data()); }
  const T* data() const { return reinterpret_cast<const T*>(bytes_.data()); }
  uint8_t* bytes() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }
  int step() const { return step_; }
  size_t rowBytes() const {
    return width_ > 0 ? static_cast<size_t>(width_) * channels_ * sizeof(T) : 0;
  }

  T* row(int y) {
    return reinterpret_cast<T*>(bytes_.data() + static_cast<ptrdiff_t>(step_) * y);
  }
  const T* row(int y) const {
    return reinterpret_cast<const T*>(bytes_.data() +
                                      static_cast<ptrdiff_t>(step_) * y);
  }

  // True when the byte at offset i is a ROI byte (for the image's step).
  bool inRoi(size_t i) const {
    if (rowBytes() == 0 || height_ < 1) return false;
    if (step_ <= 0) return i < rowBytes();
    // The last row starting at or before i is the one that could hold it;
    // with a step shorter than a row the rows overlap, and the last row
    // still runs a whole row past its start.
    const size_t step = static_cast<size_t>(step_);
    const size_t y = std::min(i / step, static_cast<size_t>(height_) - 1);
    return i - y * step < rowBytes();
  }

  // Offset of the first byte outside the ROI that no longer holds the fill
  // pattern, or -1.
  long firstChangedOutside() const {
    const uint8_t* b = bytes_.data();
    for (size_t i = 0; i < bytes_.size(); ++i) {
      if (!inRoi(i) && b[i] != pattern(i)) return static_cast<long>(i);
    }
    return -1;
  }

  void snapshot() {
    saved_.assign(bytes_.data(), bytes_.data() + bytes_.size());
  }
  // True when no byte changed since snapshot().
  bool unchanged() const {
    return saved_.size() == bytes_.size() &&
           (bytes_.size() == 0 ||
            std::memcmp(saved_.data(), bytes_.data(), bytes_.size()) == 0);
  }

  // True when no byte from `offset` on changed since snapshot().
  bool unchangedFrom(size_t offset) const {
    return offset >= bytes_.size() ||
           std::memcmp(saved_.data() + offset, bytes_.data() + offset,
                       bytes_.size() - offset) == 0;
  }

  static size_t spanOf(int width, int height, int channels, int step) {
    if (width < 1 || height < 1 || channels < 1) return 0;
    const size_t row = static_cast<size_t>(width) * channels * sizeof(T);
    if (step <= 0) return row;
    return static_cast<size_t>(height - 1) * static_cast<size_t>(step) + row;
  }

 private:
  static uint8_t pattern(size_t i) {
    return static_cast<uint8_t>(0x5Au ^ (i * 167u));
  }

  int width_, height_, channels_, step_;
  GuardedBytes bytes_;
  std::vector<uint8_t> saved_;
};

}  // namespace derivi6_test

#endif  // DERIVI6_TESTS_GUARD_PAGES_H_
