# SPDX-License-Identifier: BSD-3-Clause
"""The one front door of the measuring families (statistics, minmax,
norms): the sources, the optional mask and the channel of interest checked
once, then the exported function of the right descriptor called.

A 3-channel image is measured in one channel of interest, `coi` = 1..3; a
`mask` (uint8 or bool, nonzero = selected) limits any of them to some
pixels. There is no measure of no pixels: an empty image raises ValueError
naming the function.
"""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import BAD_COI, call, fail

U8, S8, F32 = A.U8, A.S8, A.F32


def reduce(function, op, arrays, mask, coi, results, masked_only=False):
    """Calls ruxi{op}_{type}_{descriptor}R of the sources `arrays` with the
    mask and channel of interest, writing the ctypes `results`. `function`
    is the Python name the caller knows."""
    names = ["img"] if len(arrays) == 1 else ["src1", "src2"]
    srcs = [A.image(a, n, (U8, S8, F32), (1, 3)) for a, n in zip(arrays, names)]
    first = srcs[0]
    for other, name in zip(srcs[1:], names[1:]):
        A.same_dtype(first, other, (names[0], name))
        A.same_size(first, other, names=(names[0], name))
        if other.channels != first.channels:
            raise ValueError(f"{names[0]} and {name} differ in channel count: "
                             f"{first.channels} and {other.channels}")
    if mask is None and masked_only:
        mask = np.ones(first.shape, U8)
    m = None
    if mask is not None:
        m = A.image(mask, "mask", (U8,), bools=True)
        A.same_size(first, m, names=(names[0], "mask"))
    masked = "M" if m is not None else ""
    if first.channels == 3:
        if coi is None:
            raise ValueError(f"{function} measures a 3-channel image in one "
                             f"channel: give coi=1, 2 or 3")
        coi = A.i32(coi, "coi")
        name = f"ruxi{op}_{first.suffix}_C3C{masked}R"
        if not 1 <= coi <= 3:
            raise fail(BAD_COI, name, f"coi must be 1, 2 or 3, got {coi}")
    elif coi is not None:
        raise ValueError("coi applies to 3-channel images only")
    else:
        name = f"ruxi{op}_{first.suffix}_C1{masked}R"
    A.refuse_empty(first, function, names[0])
    args = [x for s in srcs for x in (s.ptr, s.step)]
    if m is not None:
        args += [m.ptr, m.step]
    args.append(first.size)
    if first.channels == 3:
        args.append(coi)
    args += [ctypes.byref(r) for r in results]
    call(name, *args)
