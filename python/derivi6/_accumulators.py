# SPDX-License-Identifier: BSD-3-Clause
"""Accumulators: in-place updates of a float32 accumulator image."""

import numpy as np

from . import _arrays as A
from ._native import call, functions

U8, S8, F32 = A.U8, A.S8, A.F32

_ACC_TYPES = {"8u": "8u32f", "8s": "8s32f", "32f": "32f"}


def _accumulate(op, arrays, acc, mask, extra=()):
    names = ["src"] if len(arrays) == 1 else ["src1", "src2"]
    srcs = [A.image(a, n, (U8, S8, F32)) for a, n in zip(arrays, names)]
    dst = A.inout(acc, "acc", (F32,))
    for other, name in zip(srcs[1:], names[1:]):
        A.same_dtype(srcs[0], other, (names[0], name))
    A.same_size(dst, *srcs, names=["acc"] + names)
    m = None
    if mask is not None:
        m = A.image(mask, "mask", (U8,), bools=True)
        A.same_size(dst, m, names=("acc", "mask"))
    if dst.empty:
        return dst.done()
    name = f"ruxi{op}_{_ACC_TYPES[srcs[0].suffix]}_C1I"
    if m is None and name + "R" not in functions:
        # A plain form some type lacks: the masked one with every pixel
        # selected does the same update.
        m = A.image(np.ones(dst.shape, U8), "mask", (U8,))
    args = [x for s in srcs for x in (s.ptr, s.step)]
    if m is not None:
        args += [m.ptr, m.step]
    call(name + ("MR" if m is not None else "R"), *args, dst.ptr, dst.step,
         dst.size, *extra)
    return dst.done()


_COMMON = """
    src (src1, src2): uint8, int8 or float32, one channel, of acc's shape;
    acc: float32 H x W, updated in place and returned. 8-bit values enter
    as the floats of the same value (8-bit squares and products exact);
    each new acc value is rounded once to float32. mask (uint8 or bool,
    acc's shape): only pixels whose mask is nonzero change, the others
    keep their bits. Pixel by pixel, no border.
"""


def accumulate(src, acc, mask=None):
    """acc += src, in place.
    {common}
    >>> acc = np.zeros((2, 2), np.float32)
    >>> derivi6.accumulate(np.full((2, 2), 7, np.uint8), acc).tolist()
    [[7.0, 7.0], [7.0, 7.0]]
    """
    return _accumulate("Add", [src], acc, mask)


def accumulate_square(src, acc, mask=None):
    """acc += src * src, in place.
    {common}
    >>> acc = np.ones((1, 3), np.float32)
    >>> derivi6.accumulate_square(np.array([[-3, 0, 4]], np.int8), acc).tolist()
    [[10.0, 1.0, 17.0]]
    """
    return _accumulate("AddSquare", [src], acc, mask)


def accumulate_product(src1, src2, acc, mask=None):
    """acc += src1 * src2, in place; src1 and src2 share one dtype.
    {common}
    >>> a, acc = np.array([[2, 3]], np.uint8), np.zeros((1, 2), np.float32)
    >>> derivi6.accumulate_product(a, a, acc).tolist()
    [[4.0, 9.0]]
    """
    return _accumulate("AddProduct", [src1, src2], acc, mask)


def accumulate_weighted(src, acc, alpha, mask=None):
    """acc += (src - acc) * alpha, in place: a running average in which
    `alpha` (a float, used as given) is the weight of the new sample.
    {common}
    >>> acc = np.full((1, 2), 100, np.float32)
    >>> derivi6.accumulate_weighted(np.zeros((1, 2), np.uint8), acc, 0.25).tolist()
    [[75.0, 75.0]]
    """
    return _accumulate("AddWeighted", [src], acc, mask,
                       (A.f32(alpha, "alpha"),))


A.shared_docs((accumulate, accumulate_square, accumulate_product,
               accumulate_weighted), common=_COMMON)
