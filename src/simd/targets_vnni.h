// SPDX-License-Identifier: BSD-3-Clause
// Highway targets of the files that also build the AVX-512 target with the
// byte dot-product instructions (VNNI): the 8-bit template-matching kernels
// and their tests. The rest of the library leaves that target out, as it
// has no kernel that gains from it, to keep the build short. Include before
// any Highway header.
#ifndef DERIVI6_SIMD_TARGETS_VNNI_H_
#define DERIVI6_SIMD_TARGETS_VNNI_H_

#undef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_SVE_256 | HWY_SVE2_128)
#ifndef HWY_WANT_AVX3_DL
#define HWY_WANT_AVX3_DL
#endif

#endif  // DERIVI6_SIMD_TARGETS_VNNI_H_
