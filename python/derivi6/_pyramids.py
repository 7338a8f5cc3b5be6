# SPDX-License-Identifier: BSD-3-Clause
"""Gaussian pyramids: one level down or up."""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import BAD_SIZE, call, fail

U8, S8, F32 = A.U8, A.S8, A.F32


def _pyramid(direction, img, out):
    src = A.image(img, "img", (U8, S8, F32), (1, 3))
    name = f"ruxiPyr{direction}_Gauss5x5_{src.suffix}_C{src.channels}R"
    if direction == "Down":
        if src.height % 2 or src.width % 2:
            raise fail(BAD_SIZE, name, f"pyr_down needs an even number of rows "
                                       f"and columns, got {src.shape}")
        height, width = src.height // 2, src.width // 2
    else:
        height, width = 2 * src.height, 2 * src.width
    dst = A.output(out, "out", A.shaped_like(src, height, width),
                   src.array.dtype, (img,))
    if src.empty:
        return dst.done()
    n = ctypes.c_int()
    call(f"ruxiPyr{direction}GetBufSize_Gauss5x5", src.width, src.code,
         src.channels, ctypes.byref(n))
    buffer = np.empty(max(n.value, 1), np.uint8)
    call(name, src.ptr, src.step, dst.ptr, dst.step, src.size,
         buffer.ctypes.data)
    return dst.done()


_COMMON = """
    The kernel is (1 4 6 4 1) x (1 4 6 4 1) / 256; borders are reflected
    about the edge pixel without repeating it (row -1 reads row 1). img:
    uint8, int8 or float32, H x W or H x W x 3 (channels apart); the result
    has img's dtype. 8-bit results are exact and round halves up; float32
    ones are float sums of float row sums.
"""


def pyr_down(img, out=None):
    """One Gaussian pyramid level down: smooths img with the 5x5 kernel and
    keeps every second pixel of every second row (those of even index),
    giving H/2 x W/2. H and W must be even.
    {common}
    >>> img = np.full((4, 6), 80, np.uint8)
    >>> derivi6.pyr_down(img).tolist()
    [[80, 80, 80], [80, 80, 80]]
    """
    return _pyramid("Down", img, out)


def pyr_up(img, out=None):
    """One Gaussian pyramid level up: inserts zeros between the pixels and
    rows of img and smooths the 2H x 2W grid with the 5x5 kernel times 4.
    {common}
    >>> img = np.full((1, 2), 80, np.uint8)
    >>> derivi6.pyr_up(img).tolist()
    [[80, 80, 80, 80], [80, 80, 80, 80]]
    """
    return _pyramid("Up", img, out)


A.shared_docs((pyr_down, pyr_up), common=_COMMON)
