# SPDX-License-Identifier: BSD-3-Clause
"""Absolute difference of two images, or of an image and a number."""

import numpy as np

from . import _arrays as A
from ._native import call

U8, F32 = A.U8, A.F32


def absdiff(src1, src2, out=None):
    """|src1 - src2| per pixel.

    src1: uint8 or float32, one channel. src2: an image of the same shape
    and dtype, or a number. The result has src1's shape and dtype: uint8
    results are exact (0..255; a number is first clamped to 0..255),
    float32 ones are the difference rounded once to float32. No border: each
    pixel is on its own. `out` may be src1 or src2 itself (in place).

    >>> a = np.array([[0, 100, 255]], np.uint8)
    >>> derivi6.absdiff(a, 120).tolist()
    [[120, 20, 135]]
    """
    a = A.image(src1, "src1", (U8, F32))
    if isinstance(src2, np.ndarray):
        b = A.image(src2, "src2", (U8, F32))
        A.same_dtype(a, b, ("src1", "src2"))
        A.same_size(a, b, names=("src1", "src2"))
        dst = A.output(out, "out", src1.shape, a.array.dtype, (src1, src2))
        if not a.empty:
            call(f"ruxiAbsDiff_{a.suffix}_C1R", a.ptr, a.step, b.ptr, b.step,
                 dst.ptr, dst.step, a.size)
    else:
        value = (A.i32(src2, "src2") if a.suffix == "8u"
                 else A.f32(src2, "src2"))
        dst = A.output(out, "out", src1.shape, a.array.dtype, (src1, src2))
        if not a.empty:
            call(f"ruxiAbsDiffC_{a.suffix}_C1R", a.ptr, a.step, dst.ptr,
                 dst.step, a.size, value)
    return dst.done()
