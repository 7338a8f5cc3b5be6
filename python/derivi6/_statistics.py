# SPDX-License-Identifier: BSD-3-Clause
"""Mean and standard deviation."""

import ctypes

from . import _arrays as A
from ._reduction import reduce

_COMMON = """
    img: uint8, int8 or float32, H x W, or H x W x 3 measured in channel
    coi (1, 2 or 3). mask: uint8 or bool of img's height and width; only
    pixels where it is nonzero count. Result in the image's value units, as
    a Python float: 8-bit sums are exact for any image, float32 values are
    summed in double. An empty img raises ValueError; a mask that selects
    nothing gives 0.0.
"""


def mean(img, mask=None, coi=None):
    """Mean of the selected pixels: sum / count.
    {common}
    >>> img = np.array([[1, 2], [3, 10]], np.uint8)
    >>> derivi6.mean(img), derivi6.mean(img, mask=img < 5)
    (4.0, 2.0)
    """
    m = ctypes.c_double()
    if mask is None:
        reduce("mean", "Mean_StdDev", [img], None, coi,
               [m, ctypes.c_double()])
    else:
        reduce("mean", "Mean", [img], mask, coi, [m])
    return m.value


def mean_std_dev(img, mask=None, coi=None):
    """(mean, population standard deviation) of the selected pixels: with n
    the count, mean = sum / n and std = sqrt(|sum of squares / n - mean^2|).
    {common}
    >>> img = np.array([[2, 4], [4, 6]], np.uint8)
    >>> derivi6.mean_std_dev(img)
    (4.0, 1.4142135623730951)
    """
    m, s = ctypes.c_double(), ctypes.c_double()
    reduce("mean_std_dev", "Mean_StdDev", [img], mask, coi, [m, s])
    return m.value, s.value


A.shared_docs((mean, mean_std_dev), common=_COMMON)
