# SPDX-License-Identifier: BSD-3-Clause
"""Absolute difference of images and of an image and a number."""

import numpy as np
import pytest

import derivi6


@pytest.mark.parametrize("dtype", [np.uint8, np.float32])
def test_absdiff_of_images_and_constant(rng, dtype):
    a = rng.integers(0, 256, (6, 19)).astype(dtype)
    b = rng.integers(0, 256, (6, 19)).astype(dtype)
    np.testing.assert_array_equal(derivi6.absdiff(a, b),
                                  np.abs(a.astype(float) - b).astype(dtype))
    np.testing.assert_array_equal(derivi6.absdiff(a, 77),
                                  np.abs(a.astype(float) - 77).astype(dtype))


def test_absdiff_in_place_and_clamped_constant():
    a = np.array([[0, 100, 255]], np.uint8)
    np.testing.assert_array_equal(derivi6.absdiff(a, 999), [[255, 155, 0]])
    derivi6.absdiff(a, a.copy()[:, ::-1].copy(), out=a)
    np.testing.assert_array_equal(a, [[255, 0, 255]])
