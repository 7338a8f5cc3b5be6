# SPDX-License-Identifier: BSD-3-Clause
"""Distance transform and flood fills against SciPy."""

import numpy as np
import pytest
from scipy import ndimage

import derivi6
from conftest import padded


@pytest.mark.parametrize("metric, scipy_metric", [("chessboard", "chessboard"),
                                                  ("cityblock", "taxicab")])
def test_integer_chamfer_metrics_match_scipy(rng, metric, scipy_metric):
    img = (rng.random((23, 31)) > 0.03).astype(np.uint8)
    img[5, 7] = 0
    src, _ = padded(img)
    np.testing.assert_array_equal(
        derivi6.distance_transform(src, metric),
        ndimage.distance_transform_cdt(img, metric=scipy_metric))


def test_euclidean_costs_and_unreachable_pixels():
    assert derivi6.distance_metrics("euclidean", 3) == pytest.approx((0.955, 1.3693))
    # distances are exact in 18-bit fixed point
    a, b = 250348 * 2.0**-18, 358954 * 2.0**-18
    assert len(derivi6.distance_metrics("euclidean", 5)) == 3
    img = np.ones((3, 3), np.uint8)
    img[1, 1] = 0
    d = derivi6.distance_transform(img)
    assert (d[0, 0], d[0, 1], d[1, 1]) == (np.float32(b), np.float32(a), 0)
    np.testing.assert_array_equal(
        derivi6.distance_transform(np.ones((2, 4), np.uint8), mask_size=5),
        np.full((2, 4), 4096.0))
    np.testing.assert_array_equal(
        derivi6.distance_transform(img, costs=(2.0, 3.0))[0], [3, 2, 3])


@pytest.mark.parametrize("connectivity", [4, 8])
@pytest.mark.parametrize("dtype", [np.uint8, np.float32])
def test_flood_fill_fills_the_seed_component(rng, connectivity, dtype):
    img = rng.integers(0, 2, (17, 21)).astype(dtype)
    seed = (4, 15)  # (row, col)
    same = img == img[seed]
    labels, _ = ndimage.label(same, np.ones((3, 3)) if connectivity == 8 else None)
    region = labels == labels[seed]
    work, _ = padded(img)
    r = derivi6.flood_fill(work, seed, 9, connectivity=connectivity)
    np.testing.assert_array_equal(work, np.where(region, 9, img))
    rows, cols = np.nonzero(region)
    assert r.area == region.sum() and r.value == 9
    assert r.rect == (rows.min(), cols.min(), np.ptp(rows) + 1, np.ptp(cols) + 1)
    assert region[r.slices].sum() == region.sum()
    assert derivi6.flood_fill(work, seed, 9, connectivity=connectivity) is None


def test_gradient_fill_follows_a_slow_ramp():
    img = np.tile(np.arange(0, 40, 2, dtype=np.uint8), (3, 1))
    img[:, 12] = 200  # a wall the ramp cannot cross
    r = derivi6.flood_fill(img, (1, 0), 255, min_delta=0, max_delta=2)
    assert r.area == 36 and r.rect == (0, 0, 3, 12)
    assert (img[:, :12] == 255).all() and (img[:, 13:] < 200).all()
    flat = np.zeros((2, 3), np.float32)
    r = derivi6.flood_fill(flat, (1, 1), 0.0, max_delta=0.5)
    assert r is not None and r.area == 6  # a gradient fill always writes


@pytest.mark.parametrize("call, error, words", [
    (lambda img: derivi6.flood_fill(img, (4, 0), 1), derivi6.OutOfRangeError,
     r"seed \(4, 0\) is outside the image of shape \(4, 6\)"),
    (lambda img: derivi6.flood_fill(img, (0, 6), 1), derivi6.OutOfRangeError, r"seed \(0, 6\)"),
    (lambda img: derivi6.flood_fill(img, (0, 0), 256), derivi6.BadArgError,
     "value must be 0..255 for a uint8 image, got 256"),
    (lambda img: derivi6.flood_fill(img, (0, 0), 1, min_delta=200, max_delta=56),
     derivi6.OutOfRangeError, "sum of at most 255"),
    (lambda img: derivi6.flood_fill(img.astype(np.float32), (0, 0), 1, max_delta=-1),
     derivi6.OutOfRangeError, "at least 0"),
    (lambda img: derivi6.flood_fill(img, (0, 0), 1, connectivity=6), ValueError, "4 or 8"),
    (lambda img: derivi6.flood_fill(img, (0, 0, 0), 1), TypeError, r"\(row, col\) pair"),
])
def test_fill_errors_name_the_callers_arguments(call, error, words):
    img = np.zeros((4, 6), np.uint8)
    with pytest.raises(error, match=words):
        call(img)
    assert not img.any()


def test_boolean_image_measures_from_its_false_pixels():
    img = np.ones((3, 5), bool)
    img[1, 2] = False
    np.testing.assert_array_equal(derivi6.distance_transform(img, "chessboard"),
                                  derivi6.distance_transform(img.astype(np.uint8), "chessboard"))
