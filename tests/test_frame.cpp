// SPDX-License-Identifier: BSD-3-Clause
// Library frame: aligned allocator, version record, constant tables and the
// channel copy kernels.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "derivi6.h"
#include "support/guarded_image.h"
#include "support/targets.h"

using derivi6_test::GuardedImage;

namespace {

// For each size, including 0, the block must be 32-byte aligned, and the word just before it must
// hold the heap address. Releasing takes the address of the pointer and sets it to null, so a
// repeated release sees null and does nothing. Blocks from ruxiAlloc are released through the same
// _rxcvFree_.
TEST(Allocator, BlocksAreAlignedAndRemberTheirHeapAddress) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{4097}}) {
    void* p = _rxcvAlloc(n);
    ASSERT_NE(nullptr, p) << n;
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 32) << n;
    // The heap address sits just before the block, at most 32 + a pointer
    // below it, and the n bytes are usable.
    void* heap = static_cast<void**>(p)[-1];
    // The gap runs from the heap address up to the block. The test requires room for the stored
    // pointer plus at least one byte, and no more than 32 plus a pointer.
    const uintptr_t gap = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(heap);
    EXPECT_GE(gap, sizeof(void*) + 1);
    EXPECT_LE(gap, 32 + sizeof(void*));
    std::memset(p, 0x5A, n);
    _rxcvFree_(&p);
    EXPECT_EQ(nullptr, p);
    _rxcvFree_(&p);  // a second release does nothing
    EXPECT_EQ(nullptr, p);
  }
  void* q = ruxiAlloc(100);
  ASSERT_NE(nullptr, q);
  _rxcvFree_(&q);
  EXPECT_EQ(nullptr, q);
}

// Passing a null pointer-to-pointer is accepted. A pointer 8 bytes into a 32-aligned block is not
// 32-aligned, so it is left as it was, and the real block is still released through p afterwards.
TEST(Allocator, IgnoresWhatItCannotHaveAllocated) {
  _rxcvFree_(nullptr);
  void* p = _rxcvAlloc(64);
  void* misaligned = static_cast<char*>(p) + 8;
  _rxcvFree_(&misaligned);
  EXPECT_EQ(static_cast<char*>(p) + 8, misaligned);
  _rxcvFree_(&p);
}

// Adding the alignment slack to these sizes wraps past SIZE_MAX. On a 64-bit build, max - 35 plus
// 32 plus an 8-byte pointer is max + 5, so both allocators must return null rather than a tiny
// block.
TEST(Allocator, OverflowingRequestReturnsNull) {
  const size_t max = std::numeric_limits<size_t>::max();
  for (size_t n : {max, max - 1, max - 32, max - 35}) {
    EXPECT_EQ(nullptr, _rxcvAlloc(n)) << n;
    EXPECT_EQ(nullptr, ruxiAlloc(n)) << n;
  }
}

// Two calls returning the same pointer show the record is one constant object and not built per
// call.
TEST(Version, RecordIsConstantAndComplete) {
  const RuxLibVersion* v = ruxcvGetLibVersion();
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(v, ruxcvGetLibVersion());
  EXPECT_EQ(2, v->major);
  EXPECT_EQ(0, v->minor);
  EXPECT_EQ(1, v->build1);
  EXPECT_EQ(24, v->build2);
  EXPECT_EQ(0, std::memcmp(v->cpuTag, "m6\0\0", 4));
  EXPECT_EQ(std::string("derivi6"), v->libName);
  EXPECT_EQ(std::string("v2.0 gold SP1"), v->versionText);
  EXPECT_EQ(std::string("Aug 23 2002"), v->dateText);
}

// Entry i holds i - 128, so adding 128 to a byte indexes the table whether the byte is signed or
// unsigned. 0x80 read as int8_t is -128, giving index 0 and -128.0. Read as uint8_t it is 128,
// giving index 256 and 128.0.
TEST(Tables, ByteToFloat) {
  EXPECT_EQ(-128.0f, m6__rxcv8to32f[0]);
  EXPECT_EQ(255.0f, m6__rxcv8to32f[383]);
  EXPECT_EQ(-128.0f, m6__rxcv8to32f[static_cast<int8_t>(0x80) + 128]);
  EXPECT_EQ(128.0f, m6__rxcv8to32f[uint8_t{0x80} + 128]);
  for (int i = 0; i < 384; ++i) EXPECT_EQ(static_cast<float>(i - 128), m6__rxcv8to32f[i]);
}

// Mask k, in both the 24-byte and the 48-byte sets, has 0xFF exactly at byte positions p with p
// mod 3 == k. That picks out channel k of packed three-byte pixels; the 48-byte mask for channel 1
// starts at offset 48.
TEST(Tables, ChannelMasks) {
  for (int k = 0; k < 3; ++k) {
    for (int p = 0; p < 24; ++p) {
      EXPECT_EQ(p % 3 == k ? 0xFF : 0, _rxcvCoiMask_M6[24 * k + p]) << k << "," << p;
    }
    for (int p = 0; p < 48; ++p) {
      EXPECT_EQ(p % 3 == k ? 0xFF : 0, m6_rxcvCoiMaskA[48 * k + p]) << k << "," << p;
    }
  }
  const uint8_t second[] = {0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00};
  EXPECT_EQ(0, std::memcmp(m6_rxcvCoiMaskA + 48, second, 6));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(0x80, _rxcvAdd128_M6[i]);
}

// Entry b is 8 bytes at offset 8b, and each set bit of b switches on one whole byte. For b = 5,
// bits 0 and 2 map to bytes 0 and 6.
TEST(Tables, MaskShuffle) {
  // Bit k maps to byte 3k mod 8.
  const int byteOfBit[8] = {0, 3, 6, 1, 4, 7, 2, 5};
  for (int b = 0; b < 256; ++b) {
    uint8_t want[8] = {};
    for (int k = 0; k < 8; ++k) {
      if (b & (1 << k)) want[byteOfBit[k]] = 0xFF;
    }
    EXPECT_EQ(0, std::memcmp(_rxcvMaskShuffTable_M6 + 8 * b, want, 8)) << b;
  }
  const uint8_t entry5[8] = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0};
  EXPECT_EQ(0, std::memcmp(_rxcvMaskShuffTable_M6 + 8 * 5, entry5, 8));
}

class CopyTest : public derivi6_test::PerTarget {};
DERIVI6_PER_TARGET(CopyTest);

// Widths cover an empty row and values on and one either side of multiples of 8 and 16, out to
// several blocks.
const int kCopyWidths[] = {0, 1, 7, 8, 9, 15, 16, 17, 33, 64, 65, 130};

// Element k of pixel x in row y gets a value that names all three.
template <typename T>
T tag(int x, int y, int k) {
  // Masking with 0x7F keeps values in 0..127, which fit signed or unsigned bytes and are exact as
  // floats. For x=1, y=2, k=1 this gives 7 + 26 + 61 = 94.
  return static_cast<T>((x * 7 + y * 13 + k * 61) & 0x7F);
}

template <typename T, int C>
void checkCopies(int w) {
  SCOPED_TRACE(::testing::Message() << sizeof(T) * 8 << "-bit C" << C << " width " << w);
  const int h = 3;
  GuardedImage<T> src(w, h, C);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < C; ++k) src.at(x, y, k) = tag<T>(x, y, k);
  // The snapshot lets src.unchanged() prove at the end that no kernel wrote to its source.
  src.snapshot();

  // One channel out, including out-of-range channels.
  for (int ch = -1; ch <= C + 3; ++ch) {
    GuardedImage<T> dst(w, h, 1);
    int rc;
    if constexpr (sizeof(T) == 1 && C == 3) {
      rc = m6_rxcvCopy_8u_C3CC1R(src.data(), src.step(), dst.data(), dst.step(), w, h, ch);
    } else if constexpr (sizeof(T) == 1) {
      rc = m6_rxcvCopy_8u_C4CC1R(src.data(), src.step(), dst.data(), dst.step(), w, h, ch);
    } else if constexpr (C == 3) {
      rc = m6_rxcvCopy_32f_C3CC1R(src.data(), src.step(), dst.data(), dst.step(), w, h, ch);
    } else {
      rc = m6_rxcvCopy_32f_C4CC1R(src.data(), src.step(), dst.data(), dst.step(), w, h, ch);
    }
    EXPECT_EQ(0, rc);
    // Every call must return 0, and out-of-range channels are clamped. With C = 3, ch = -1 reads
    // channel 0 and ch = 5 reads channel 2.
    const int used = ch < 0 ? 0 : (ch >= C ? C - 1 : ch);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(tag<T>(x, y, used), dst.at(x, y)) << "channel " << ch << " at " << x << "," << y;
    EXPECT_TRUE(dst.guardsIntact());
  }

  // To planes and back.
  GuardedImage<T> planes[4] = {GuardedImage<T>(w, h), GuardedImage<T>(w, h),
                               GuardedImage<T>(w, h), GuardedImage<T>(w, h)};
  GuardedImage<T> back(w, h, C);
  // All four planes are the same size, so plane 0's step serves every plane.
  const int ps = planes[0].step();
  if constexpr (sizeof(T) == 1 && C == 3) {
    m6_rxcvCopy_8u_C3P3R(src.data(), src.step(), planes[0].data(), planes[1].data(),
                         planes[2].data(), ps, w, h);
    m6_rxcvCopy_8u_P3C3R(planes[0].data(), planes[1].data(), planes[2].data(), ps,
                         back.data(), back.step(), w, h);
  } else if constexpr (sizeof(T) == 1) {
    m6_rxcvCopy_8u_C4P4R(src.data(), src.step(), planes[0].data(), planes[1].data(),
                         planes[2].data(), planes[3].data(), ps, w, h);
    m6_rxcvCopy_8u_P4C4R(planes[0].data(), planes[1].data(), planes[2].data(),
                         planes[3].data(), ps, back.data(), back.step(), w, h);
  } else if constexpr (C == 3) {
    m6_rxcvCopy_32f_C3P3R(src.data(), src.step(), planes[0].data(), planes[1].data(),
                          planes[2].data(), ps, w, h);
    m6_rxcvCopy_32f_P3C3R(planes[0].data(), planes[1].data(), planes[2].data(), ps,
                          back.data(), back.step(), w, h);
  } else {
    m6_rxcvCopy_32f_C4P4R(src.data(), src.step(), planes[0].data(), planes[1].data(),
                          planes[2].data(), planes[3].data(), ps, w, h);
    m6_rxcvCopy_32f_P4C4R(planes[0].data(), planes[1].data(), planes[2].data(),
                          planes[3].data(), ps, back.data(), back.step(), w, h);
  }
  // Only the first C planes are filled, so plane 3 is not checked when C is 3.
  for (int k = 0; k < C; ++k) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(tag<T>(x, y, k), planes[k].at(x, y)) << k;
    EXPECT_TRUE(planes[k].guardsIntact());
  }
  EXPECT_TRUE(derivi6_test::sameImage(back, src));
  EXPECT_TRUE(back.guardsIntact());
  EXPECT_TRUE(src.unchanged());
}

TEST_P(CopyTest, MatchesPixelByPixelCopy) {
  for (int w : kCopyWidths) {
    checkCopies<uint8_t, 3>(w);
    checkCopies<uint8_t, 4>(w);
    checkCopies<float, 3>(w);
    checkCopies<float, 4>(w);
  }
}

// Results are compared as uint32 bit patterns, because float equality fails for NaN and treats -0
// as equal to +0.
TEST_P(CopyTest, FloatsMoveAsBitPatterns) {
  const uint32_t patterns[3] = {0x7FC12345u /* NaN with payload */, 0x80000000u /* -0 */,
                                0x00000001u /* denormal */};
  GuardedImage<float> src(20, 1, 3), dst(20, 1, 1);
  for (int x = 0; x < 20; ++x)
    for (int k = 0; k < 3; ++k) std::memcpy(&src.at(x, 0, k), &patterns[k], 4);
  for (int k = 0; k < 3; ++k) {
    m6_rxcvCopy_32f_C3CC1R(src.data(), src.step(), dst.data(), dst.step(), 20, 1, k);
    for (int x = 0; x < 20; ++x) {
      uint32_t got;
      std::memcpy(&got, &dst.at(x, 0), 4);
      EXPECT_EQ(patterns[k], got);
    }
  }
}

}  // namespace
