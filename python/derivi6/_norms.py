# SPDX-License-Identifier: BSD-3-Clause
"""Norms of one image, of a difference, and relative norms."""

import ctypes

from ._reduction import reduce

_NORM_KINDS = {"inf": "Inf", "l1": "L1", "l2": "L2"}


def norm(src1, src2=None, norm_type="l2", mask=None, coi=None,
         relative=False):
    """The norm of src1, of the difference d = src1 - src2, or with
    relative=True the norm of d divided by the same norm of src2.

    norm_type: "inf" max |v|, "l1" sum |v|, "l2" sqrt(sum v^2), over the
    selected pixels, v a value of src1 or of d. A relative L2 norm is
    sqrt(sum d^2 / sum src2^2); when the norm of src2 is 0 the difference
    norm is multiplied by 2^52 instead (L2: sqrt(sum d^2 * 2^52)).
    src1, src2: uint8, int8 or float32 of one shape and dtype, H x W, or
    H x W x 3 measured in channel coi (1, 2 or 3). mask: uint8 or bool of
    their height and width; only pixels where it is nonzero count. Result
    in the images' value units, a Python float: 8-bit results are exact
    (|-128| = 128), float32 differences are taken in double. An empty image
    raises ValueError; a mask that selects nothing gives 0.0.

    >>> a, b = np.array([[3, 0]], np.uint8), np.array([[0, 4]], np.uint8)
    >>> derivi6.norm(a, b), derivi6.norm(a, b, "inf"), derivi6.norm(a, b, "l1")
    (5.0, 4.0, 7.0)
    """
    kind = _NORM_KINDS.get(str(norm_type).lower())
    if kind is None:
        raise ValueError(f"norm_type must be 'inf', 'l1' or 'l2', not "
                         f"{norm_type!r}")
    if src2 is None:
        if relative:
            raise ValueError("a relative norm needs src2")
        op, arrays = f"Norm_{kind}", [src1]
    else:
        op, arrays = f"Norm{'Rel' if relative else 'Diff'}_{kind}", [src1, src2]
    result = ctypes.c_double()
    reduce("norm", op, arrays, mask, coi, [result], masked_only=True)
    return result.value
