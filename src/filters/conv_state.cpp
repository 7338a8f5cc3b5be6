// SPDX-License-Identifier: BSD-3-Clause
// Filter states: the constructors of the Sobel, Laplace and box-sum states,
// their release, and the kernel coefficients they carry.
//
// Checks, first failure returned, nothing allocated before they pass:
//   Sobel:          null out-pointer -8, width < 1 -6, yFlip not 0/1 -5,
//                   kernel size not 3/5/7 or an order outside 0..size-1 -6,
//                   data type not 8u/8s/32f -5;
//   Laplace, box:   null out-pointer -8, width < 1 or bad kernel size -6,
//                   data type -5.
// A width whose block could not be addressed gives -6; when the allocator
// refuses the block the result is -9 and the caller's pointer is null.
#include "filters/conv_state.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/check.h"

namespace derivi6 {
namespace filters {

namespace {

bool validKernelSize(int size) { return size == 3 || size == 5 || size == 7; }

bool validDataType(int type) {
  return type == ruxType8u || type == ruxType8s || type == ruxType32f;
}

void storeKernel(uint8_t* area, const int32_t* c, int size, int dataType) {
  for (int j = 0; j < size; ++j) {
    if (dataType == ruxType32f) {
      const float v = static_cast<float>(c[j]);
      std::memcpy(area + 4 * j, &v, sizeof v);
    } else {
      // Four copies, one per 16-bit lane of a packed multiply.
      const int16_t v = static_cast<int16_t>(c[j]);
      for (int lane = 0; lane < 4; ++lane) {
        std::memcpy(area + 8 * j + 2 * lane, &v, sizeof v);
      }
    }
  }
}

int coefficientAt(const uint8_t* area, int j, bool isFloat) {
  if (isFloat) {
    float v;
    std::memcpy(&v, area + 4 * j, sizeof v);
    return static_cast<int>(v);
  }
  int16_t v;
  std::memcpy(&v, area + 8 * j, sizeof v);
  return v;
}

template <typename T>
kernels::HalfKernel<T> halfKernelOf(const uint8_t* area, int size) {
  const bool isFloat = std::is_same<T, float>::value;
  kernels::HalfKernel<T> k{};
  k.radius = size / 2;
  // Odd-order kernels are antisymmetric: their outer taps differ in sign.
  k.odd = coefficientAt(area, 0, isFloat) == -coefficientAt(area, size - 1, isFloat);
  for (int i = 0; i <= k.radius; ++i) {
    k.tap[i] = static_cast<T>(coefficientAt(area, k.radius + i, isFloat));
  }
  return k;
}

}  // namespace

int ringRowsFor(Family family, int kernelSize) {
  switch (family) {
    case kLaplaceFamily: return 2 * kernelSize;  // two rings
    case kBlurFamily: return kernelSize + 1;     // ring and column sums
    default: return kernelSize;                  // ring and a spare row
  }
}

bool stateBlockBytes(int maxRoiWidth, int ringRows, size_t* rowBytes,
                     size_t* blockBytes) {
  // 4 x width rounded to 32 bytes overflows 32 bits from width 2^30 on, so
  // the sizes are formed in 64 bits and must then fit the platform.
  const uint64_t row = (uint64_t{4} * static_cast<uint64_t>(maxRoiWidth) + 31) /
                       32 * 32;
  const uint64_t block = uint64_t{headerBytes()} +
                         static_cast<uint64_t>(ringRows) * row;
  if (block > static_cast<uint64_t>(std::numeric_limits<ptrdiff_t>::max())) {
    return false;
  }
  *rowBytes = static_cast<size_t>(row);
  *blockBytes = static_cast<size_t>(block);
  return true;
}

void buildKernel(int order, int size, bool flip, int32_t* c) {
  // c holds kMaxKernelTaps entries; those past the kernel stay 0.
  c[0] = 1;
  for (int j = 1; j < kMaxKernelTaps; ++j) c[j] = 0;
  for (int pass = 0; pass < size - order - 1; ++pass) {
    for (int j = size - 1; j >= 1; --j) c[j] += c[j - 1];
  }
  for (int pass = 0; pass < order; ++pass) {
    for (int j = size - 1; j >= 1; --j) c[j] = c[j - 1] - c[j];
    c[0] = -c[0];
  }
  if (flip && order % 2 == 1) {
    for (int j = 0; j < size; ++j) c[j] = -c[j];
  }
}

RuxStatus createState(Family family, int maxRoiWidth, int dataType,
                      int kernelSize, int yFlip, int xOrder, int yOrder,
                      RuxiConvState** ppState) {
  const int ringRows = ringRowsFor(family, kernelSize);
  size_t rowBytes = 0;
  size_t blockBytes = 0;
  if (!stateBlockBytes(maxRoiWidth, ringRows, &rowBytes, &blockBytes)) {
    return ruxStatusBadSize;
  }
  void* block = _rxcvAlloc(blockBytes);
  if (block == nullptr) {
    *ppState = nullptr;
    return ruxStatusNoMemory;
  }
  std::memset(block, 0, headerBytes());
  auto* s = static_cast<RuxiConvState*>(block);
  uint8_t* rows = static_cast<uint8_t*>(block) + headerBytes();
  s->rowArea = rows;
  s->kind = family == kSobelFamily
                ? kernelSize * 8 + 4 * yFlip + (xOrder % 2) + 2 * (yOrder % 2)
                : kernelSize * 8;
  s->pendingRows = kernelSize;
  for (int i = 0; i < ringRows; ++i) {
    s->rowTable[i] = rows + static_cast<size_t>(i) * rowBytes;
  }
  int32_t c[kMaxKernelTaps];
  if (family == kSobelFamily) {
    buildKernel(xOrder, kernelSize, false, c);
    storeKernel(s->xKernel, c, kernelSize, dataType);
    buildKernel(yOrder, kernelSize, yFlip == 1, c);
    storeKernel(s->yKernel, c, kernelSize, dataType);
  } else if (family == kLaplaceFamily) {
    buildKernel(2, kernelSize, false, c);
    storeKernel(s->xKernel, c, kernelSize, dataType);
    buildKernel(0, kernelSize, false, c);
    storeKernel(s->yKernel, c, kernelSize, dataType);
  }
  s->maxRoiWidth = maxRoiWidth;
  s->family = family;
  s->dataType = dataType;
  *ppState = s;
  return ruxStatusOk;
}

kernels::HalfKernel16 halfKernel16(const uint8_t* kernelArea, int size) {
  return halfKernelOf<int16_t>(kernelArea, size);
}

kernels::HalfKernel32f halfKernel32f(const uint8_t* kernelArea, int size) {
  return halfKernelOf<float>(kernelArea, size);
}

int absoluteSum(const kernels::HalfKernel16& k) {
  int sum = k.odd ? 0 : (k.tap[0] < 0 ? -k.tap[0] : k.tap[0]);
  for (int i = 1; i <= k.radius; ++i) sum += 2 * (k.tap[i] < 0 ? -k.tap[i] : k.tap[i]);
  return sum;
}

}  // namespace filters
}  // namespace derivi6

using namespace derivi6;
using namespace derivi6::filters;

extern "C" {

RuxStatus ruxiSobelInitAlloc(int maxRoiWidth, int dataType, int kernelSize,
                             int yFlip, int xOrder, int yOrder,
                             RuxiConvState** ppState) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({ppState}));
  if (maxRoiWidth < 1) return ruxStatusBadSize;
  if (yFlip != 0 && yFlip != 1) return ruxStatusBadArg;
  if (!validKernelSize(kernelSize) || xOrder < 0 || yOrder < 0 ||
      xOrder > kernelSize - 1 || yOrder > kernelSize - 1) {
    return ruxStatusBadSize;
  }
  if (!validDataType(dataType)) return ruxStatusBadArg;
  return createState(kSobelFamily, maxRoiWidth, dataType, kernelSize, yFlip,
                     xOrder, yOrder, ppState);
}

RuxStatus ruxiLaplaceInitAlloc(int maxRoiWidth, int dataType, int kernelSize,
                               RuxiConvState** ppState) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({ppState}));
  if (maxRoiWidth < 1 || !validKernelSize(kernelSize)) return ruxStatusBadSize;
  if (!validDataType(dataType)) return ruxStatusBadArg;
  return createState(kLaplaceFamily, maxRoiWidth, dataType, kernelSize, 0, 0,
                     0, ppState);
}

RuxStatus ruxiBlurInitAlloc(int maxRoiWidth, int dataType, int kernelSize,
                            RuxiConvState** ppState) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({ppState}));
  if (maxRoiWidth < 1 || !validKernelSize(kernelSize)) return ruxStatusBadSize;
  if (!validDataType(dataType)) return ruxStatusBadArg;
  return createState(kBlurFamily, maxRoiWidth, dataType, kernelSize, 0, 0, 0,
                     ppState);
}

RuxStatus ruxiConvolFree(RuxiConvState** ppState) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({ppState}));
  // The allocator's release ignores a null or misaligned pointer and nulls
  // the variable only when it freed the block.
  void* block = *ppState;
  _rxcvFree_(&block);
  if (block == nullptr) *ppState = nullptr;
  return ruxStatusOk;
}

}  // extern "C"
