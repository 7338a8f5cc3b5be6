"""Accumulators, mean and standard deviation, minimum and maximum with their
locations, and norms.

A 3-channel image is measured in one channel of interest, `coi` = 1..3; a
`mask` (uint8, nonzero = selected) limits any of them to some pixels.
"""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import Point, call, functions

U8, S8, F32 = np.dtype(np.uint8), np.dtype(np.int8), np.dtype(np.float32)


def _mask(mask, like, always):
    """The mask's Image; an all-selecting one when the family has only
    masked forms (`always`) and the caller gave none."""
    if mask is None and always:
        mask = np.ones(like.array.shape[:2], np.uint8)
    if mask is None:
        return None
    m = A.image(mask, "mask", (U8,))
    A.same_size(like, m)
    return m


def _reduce(op, arrays, mask, coi, results, masked_only=False):
    names = ["src"] if len(arrays) == 1 else ["src1", "src2"]
    srcs = [A.image(a, n, (U8, S8, F32), (1, 3)) for a, n in zip(arrays, names)]
    first = srcs[0]
    for other, name in zip(srcs[1:], names[1:]):
        A.same_dtype(first, other, (names[0], name))
        A.same_size(first, other)
        if other.channels != first.channels:
            raise ValueError("the images differ in channel count")
    if first.channels == 3:
        if coi is None:
            raise ValueError("a 3-channel image is measured in one channel: "
                             "give coi=1, 2 or 3")
        descriptor = "C3C"
    elif coi is not None:
        raise ValueError("coi applies to 3-channel images only")
    else:
        descriptor = "C1"
    m = _mask(mask, first, masked_only)
    args = [x for s in srcs for x in (s.ptr, s.step)]
    if m is not None:
        args += [m.ptr, m.step]
        descriptor += "M"
    args.append(first.size)
    if first.channels == 3:
        args.append(A.i32(coi, "coi"))
    args += [ctypes.byref(r) for r in results]
    call(f"ruxi{op}_{first.suffix}_{descriptor}R", *args)


def mean(img, mask=None, coi=None):
    """Mean of the selected pixels (0.0 when none is selected)."""
    m = ctypes.c_double()
    if mask is None:
        _reduce("Mean_StdDev", [img], None, coi, [m, ctypes.c_double()])
    else:
        _reduce("Mean", [img], mask, coi, [m])
    return m.value


def mean_std_dev(img, mask=None, coi=None):
    """(mean, population standard deviation) of the selected pixels."""
    m, s = ctypes.c_double(), ctypes.c_double()
    _reduce("Mean_StdDev", [img], mask, coi, [m, s])
    return m.value, s.value


def min_max_loc(img, mask=None, coi=None):
    """(min, max, min_loc, max_loc): the extremes as floats and the first
    pixel, in row-major order, holding each, as (x, y). float32 values are
    ordered -NaN < -inf < -0.0 < +0.0 < +inf < +NaN."""
    lo, hi = ctypes.c_float(), ctypes.c_float()
    at_lo, at_hi = Point(), Point()
    _reduce("MinMaxIndx", [img], mask, coi, [lo, hi, at_lo, at_hi])
    return lo.value, hi.value, (at_lo.x, at_lo.y), (at_hi.x, at_hi.y)


_NORM_KINDS = {"inf": "Inf", "l1": "L1", "l2": "L2"}


def _kind(norm_type):
    kind = _NORM_KINDS.get(str(norm_type).lower())
    if kind is None:
        raise ValueError(f"norm_type must be 'inf', 'l1' or 'l2', not "
                         f"{norm_type!r}")
    return kind


def norm(src1, src2=None, norm_type="l2", mask=None, coi=None,
         relative=False):
    """The norm of `src1`, of `src1 - src2`, or with relative=True the norm
    of the difference divided by the norm of `src2`."""
    kind = _kind(norm_type)
    if src2 is None:
        if relative:
            raise ValueError("a relative norm needs src2")
        op, arrays = f"Norm_{kind}", [src1]
    else:
        op, arrays = f"Norm{'Rel' if relative else 'Diff'}_{kind}", [src1, src2]
    result = ctypes.c_double()
    _reduce(op, arrays, mask, coi, [result], masked_only=True)
    return result.value


# ---------------------------------------------------------------------------
# Accumulators.

_ACC_TYPES = {"8u": "8u32f", "8s": "8s32f", "32f": "32f"}


def _accumulate(op, arrays, acc, mask, extra=()):
    names = ["src"] if len(arrays) == 1 else ["src1", "src2"]
    srcs = [A.image(a, n, (U8, S8, F32)) for a, n in zip(arrays, names)]
    dst = A.image(acc, "acc", (F32,), writable=True)
    for other, name in zip(srcs[1:], names[1:]):
        A.same_dtype(srcs[0], other, (names[0], name))
    A.same_size(dst, *srcs)
    name = f"ruxi{op}_{_ACC_TYPES[srcs[0].suffix]}_C1I"
    # A plain form some type lacks: the masked one with every pixel selected
    # does the same update.
    m = _mask(mask, dst, always=name + "R" not in functions)
    args = [x for s in srcs for x in (s.ptr, s.step)]
    if m is not None:
        args += [m.ptr, m.step]
    call(name + ("MR" if m is not None else "R"), *args, dst.ptr, dst.step,
         dst.size, *extra)
    return acc


def accumulate(src, acc, mask=None):
    """acc += src, in place, on a float32 accumulator."""
    return _accumulate("Add", [src], acc, mask)


def accumulate_square(src, acc, mask=None):
    """acc += src * src."""
    return _accumulate("AddSquare", [src], acc, mask)


def accumulate_product(src1, src2, acc, mask=None):
    """acc += src1 * src2."""
    return _accumulate("AddProduct", [src1, src2], acc, mask)


def accumulate_weighted(src, acc, alpha, mask=None):
    """acc += (src - acc) * alpha: a running average, alpha the weight of the
    new sample."""
    return _accumulate("AddWeighted", [src], acc, mask,
                       (A.f32(alpha, "alpha"),))
