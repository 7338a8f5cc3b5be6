// SPDX-License-Identifier: BSD-3-Clause
// The aligned allocator.
//
// A block of n bytes is carved from one malloc of n + 32 + sizeof(void*)
// bytes: the address handed out is the heap address plus that overhead,
// rounded down to a multiple of 32, and the heap address is kept in the
// pointer-sized slot just before it. On 32-bit x86 the overhead is 36 bytes.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "derivi6.h"

namespace {

constexpr size_t kAlignment = 32;
constexpr size_t kOverhead = kAlignment + sizeof(void*);

}  // namespace

extern "C" {

void* _rxcvAlloc(size_t n) {
  if (n > std::numeric_limits<size_t>::max() - kOverhead) return nullptr;
  void* heap = std::malloc(n + kOverhead);
  if (heap == nullptr) return nullptr;
  const uintptr_t aligned =
      (reinterpret_cast<uintptr_t>(heap) + kOverhead) & ~uintptr_t{kAlignment - 1};
  void** block = reinterpret_cast<void**>(aligned);
  block[-1] = heap;
  return block;
}

void _rxcvFree_(void** pp) {
  if (pp == nullptr) return;
  void* block = *pp;
  // A pointer that is not 32-byte aligned cannot have come from _rxcvAlloc.
  if (block == nullptr || reinterpret_cast<uintptr_t>(block) % kAlignment != 0) {
    return;
  }
  std::free(static_cast<void**>(block)[-1]);
  *pp = nullptr;
}

void* ruxiAlloc(size_t n) { return _rxcvAlloc(n); }

}  // extern "C"
