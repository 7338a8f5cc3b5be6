# SPDX-License-Identifier: BSD-3-Clause
"""Minimum and maximum with their locations."""

import ctypes

from . import _arrays as A
from ._native import Point
from ._reduction import reduce


def min_max_loc(img, mask=None, coi=None):
    """(min, max, (row, col) of min, (row, col) of max): the smallest and
    largest selected value and the first pixel in row-major order holding
    each. Locations are (row, col), like NumPy indices: img[loc] is the
    value.

    img: uint8, int8 or float32, H x W, or H x W x 3 measured in channel
    coi (1, 2 or 3). mask: uint8 or bool of img's height and width; only
    pixels where it is nonzero count. The extremes are Python floats, exact
    for every dtype; float32 values are ordered by sign and bit pattern,
    -NaN < -inf < -0.0 < +0.0 < +inf < +NaN. An empty img raises
    ValueError; a mask that selects nothing gives (0.0, 0.0, (0, 0), (0, 0)),
    as does a float32 selection of nothing but NaNs of one sign.

    >>> img = np.array([[5, 1, 9], [9, 0, 1]], np.uint8)
    >>> derivi6.min_max_loc(img)
    (0.0, 9.0, (1, 1), (0, 2))
    """
    lo, hi = ctypes.c_float(), ctypes.c_float()
    at_lo, at_hi = Point(), Point()
    reduce("min_max_loc", "MinMaxIndx", [img], mask, coi,
           [lo, hi, at_lo, at_hi])
    return lo.value, hi.value, A.row_col(at_lo), A.row_col(at_hi)
