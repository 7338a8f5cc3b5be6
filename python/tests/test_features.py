# SPDX-License-Identifier: BSD-3-Clause
"""Canny edges and corner eigenvalues against NumPy and SciPy."""

import numpy as np
import pytest
from scipy import ndimage

import derivi6
from conftest import fill_new_arrays, needs

pytestmark = needs("ruxiCanny_16s8u_C1R")

TAN_22_5 = np.float32(0.4142)


def canny_reference(dx, dy, low, high):
    """Local maxima of |dx| + |dy| along the gradient direction above `low`,
    kept where 8-connected through such maxima to one above `high`."""
    ax, ay = np.abs(dx).astype(np.float32), np.abs(dy).astype(np.float32)
    m = np.where(ax + ay > low, ax + ay, 0)
    mag = np.pad(m, 1)
    h, w = m.shape
    vertical = 2 * ax + TAN_22_5 * ax < ay
    horizontal = ~vertical & (ay < TAN_22_5 * ax)
    same_sign = (dx >= 0) == (dy >= 0)
    # neighbour offsets (row, column) along the gradient
    oy = np.where(horizontal, 0, np.where(vertical | same_sign, 1, -1))
    ox = np.where(vertical, 0, 1)
    ys, xs = np.mgrid[1:h + 1, 1:w + 1]
    ahead, behind = mag[ys + oy, xs + ox], mag[ys - oy, xs - ox]
    maxima = (m > 0) & (ahead < m) & (behind < m)
    labels, _ = ndimage.label(maxima, np.ones((3, 3)))
    strong = np.unique(labels[maxima & (m > high)])
    return np.where(np.isin(labels, strong[strong > 0]), 255, 0).astype(np.uint8)


@pytest.mark.parametrize("low, high", [(40, 120), (0, 0), (100, 400)])
def test_canny_matches_reference(rng, low, high):
    dx, dy = rng.integers(-300, 301, (2, 24, 31)).astype(np.int16)
    dx, dy = (ndimage.uniform_filter(d.astype(float), 3).astype(np.int16) for d in (dx, dy))
    np.testing.assert_array_equal(derivi6.canny_derivatives(dx, dy, low, high),
                                  canny_reference(dx, dy, low, high))


def test_canny_keeps_a_lone_weak_corner_pixel_off_whatever_the_buffer_held(monkeypatch):
    """A weak pixel at (0, 0) out of reach of the one edge stays 0 with a
    work buffer of set bits (the frame bits around the planes)."""
    dx = np.zeros((9, 12), np.int16)
    dx[0, 0], dx[5, 7] = 150, 500
    fill_new_arrays(monkeypatch, 0xFF)
    edges = derivi6.canny_derivatives(dx, np.zeros_like(dx), 100, 300)
    assert np.argwhere(edges).tolist() == [[5, 7]]


def test_canny_of_an_image_outlines_a_square():
    img = np.zeros((20, 20), np.uint8)
    img[5:15, 5:15] = 200
    edges = derivi6.canny(img, 100, 300)
    assert set(np.unique(edges)) == {0, 255}
    ys, xs = np.nonzero(edges)
    assert (ys.min(), ys.max(), xs.min(), xs.max()) in [(4, 15, 4, 15), (4, 14, 4, 14),
                                                        (5, 15, 5, 15), (5, 14, 5, 14)]
    assert not edges[8:12, 8:12].any()
    with pytest.raises(derivi6.BadArgError,
                       match="high at least low, got low=10, high=5.*ruxStatusBadArg"):
        derivi6.canny(img, 10, 5)
    with pytest.raises(derivi6.BadSizeError, match="aperture must be 3, 5 or 7, got 4"):
        derivi6.min_eigen_val(img, aperture=4)


def covariance(img, aperture, block):
    dx = derivi6.sobel(img, 1, 0, aperture).astype(np.float64)
    dy = derivi6.sobel(img, 0, 1, aperture).astype(np.float64)
    s = 1 / (255 * (2 ** (aperture - 1) * block) ** 2)
    box = lambda v: ndimage.uniform_filter(v, block, mode="nearest") * block * block
    return s * box(dx * dx), s * box(dx * dy), s * box(dy * dy)


@pytest.mark.parametrize("aperture, block", [(3, 3), (5, 7)])
def test_min_eigen_val_matches_reference(rng, aperture, block):
    img = ndimage.uniform_filter(rng.integers(0, 256, (21, 26)), 3).astype(np.uint8)
    a, b, c = covariance(img, aperture, block)
    expected = (a + c) / 2 - np.sqrt(((a - c) / 2) ** 2 + b * b)
    got = derivi6.min_eigen_val(img, aperture, block)
    np.testing.assert_allclose(got, expected, rtol=1e-4, atol=1e-5 * np.abs(expected).max())


def test_eigen_vals_vecs_are_eigenpairs(rng):
    img = ndimage.uniform_filter(rng.integers(0, 256, (16, 18)), 3).astype(np.uint8)
    out = derivi6.eigen_vals_vecs(img)
    assert out.shape == (16, 18, 6) and out.dtype == np.float32
    a, b, c = covariance(img, 3, 3)
    l1, l2, v1 = out[..., 0], out[..., 1], out[..., 2:4]
    regular = (l1 != 0) & (np.abs(b) >= 0.01 * np.maximum(a, c))
    assert regular.sum() > 100
    assert (l1 >= l2)[regular].all()
    mv = np.stack([a * v1[..., 0] + b * v1[..., 1], b * v1[..., 0] + c * v1[..., 1]], -1)
    np.testing.assert_allclose(mv[regular], (l1[..., None] * v1)[regular],
                               rtol=1e-3, atol=1e-3 * np.abs(l1).max())
