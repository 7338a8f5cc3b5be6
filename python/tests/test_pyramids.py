# SPDX-License-Identifier: BSD-3-Clause
"""Gaussian pyramid levels against an exact reference."""

import numpy as np
import pytest
from scipy import ndimage

import derivi6
from conftest import padded


def pyramid_reference(img, up):
    """5x5 binomial smoothing with borders reflected about the edge pixel;
    exact integer sums rounded half up for 8-bit images."""
    k = np.outer([1, 4, 6, 4, 1], [1, 4, 6, 4, 1])
    if img.ndim == 3:
        k = k[..., None] * (np.arange(3) == 1)  # channels filtered apart
    exact = img.dtype != np.float32
    work = img.astype(np.int64 if exact else np.float64)
    if up:
        grid = np.zeros((2 * img.shape[0], 2 * img.shape[1]) + img.shape[2:], work.dtype)
        grid[::2, ::2] = work
        s = ndimage.correlate(grid, k, mode="mirror")
        return ((s + 32) >> 6) if exact else s / 64
    s = ndimage.correlate(work, k, mode="mirror")[::2, ::2]
    return ((s + 128) >> 8) if exact else s / 256


@pytest.mark.parametrize("up", [False, True])
@pytest.mark.parametrize("dtype, channels", [(np.uint8, 1), (np.int8, 3),
                                             (np.float32, 1), (np.float32, 3)])
def test_pyramid_levels_match_reference(rng, up, dtype, channels):
    lo, hi = np.iinfo(dtype).min if dtype != np.float32 else 0, 127
    img = rng.integers(lo, hi + 1, (10, 14) + ((3,) if channels == 3 else ())).astype(dtype)
    src, _ = padded(img)
    result = (derivi6.pyr_up if up else derivi6.pyr_down)(src)
    expected = pyramid_reference(img, up)
    if dtype == np.float32:
        np.testing.assert_allclose(result, expected, rtol=1e-6)
    else:
        np.testing.assert_array_equal(result, expected)
