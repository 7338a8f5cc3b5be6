"""Distance transform, flood fills, pyramids, motion history, fast arctangent
and line sampling against NumPy and SciPy."""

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
    seed = (4, 6)
    same = img == img[seed[1], seed[0]]
    labels, _ = ndimage.label(same, np.ones((3, 3)) if connectivity == 8 else None)
    region = labels == labels[seed[1], seed[0]]
    work, _ = padded(img)
    r = derivi6.flood_fill(work, seed, 9, connectivity=connectivity)
    np.testing.assert_array_equal(work, np.where(region, 9, img))
    ys, xs = np.nonzero(region)
    assert r.area == region.sum() and r.value == 9
    assert r.rect == (xs.min(), ys.min(), np.ptp(xs) + 1, np.ptp(ys) + 1)
    assert derivi6.flood_fill(work, seed, 9, connectivity=connectivity) is None


def test_gradient_fill_follows_a_slow_ramp():
    img = np.tile(np.arange(0, 40, 2, dtype=np.uint8), (3, 1))
    img[:, 12] = 200  # a wall the ramp cannot cross
    r = derivi6.flood_fill(img, (0, 1), 255, min_delta=0, max_delta=2)
    assert r.area == 36 and r.rect == (0, 0, 12, 3)
    assert (img[:, :12] == 255).all() and (img[:, 13:] < 200).all()
    flat = np.zeros((2, 3), np.float32)
    r = derivi6.flood_fill(flat, (1, 1), 0.0, max_delta=0.5)
    assert r is not None and r.area == 6  # a gradient fill always writes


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


def test_motion_history_stamps_keeps_and_clears(rng):
    sil = (rng.random((7, 9)) < 0.3).astype(np.uint8)
    mhi = rng.uniform(0, 10, (7, 9)).astype(np.float32)
    expected = np.where(sil != 0, np.float32(10), np.where(mhi < 7, 0, mhi))
    view, _ = padded(mhi)
    derivi6.update_motion_history(sil, view, timestamp=10.0, duration=3.0)
    np.testing.assert_array_equal(view, expected)


def test_fast_arctan_is_within_its_error_of_arctan2(rng):
    y, x = rng.normal(size=(2, 1000)).astype(np.float32)
    got = derivi6.fast_arctan(y.reshape(20, 50), x.reshape(20, 50)).ravel()
    exact = np.degrees(np.arctan2(y, x)) % 360
    diff = (got - exact + 180) % 360 - 180
    assert np.abs(diff).max() < 0.15
    assert derivi6.fast_arctan(np.zeros(1, np.float32), np.zeros(1, np.float32))[0] \
        == pytest.approx(-0.1405, abs=1e-4)


@pytest.mark.parametrize("pt1, pt2", [((0, 0), (10, 0)), ((3, 9), (3, 1)),
                                      ((0, 0), (9, 9)), ((10, 2), (1, 7)),
                                      ((2, 0), (5, 9)), ((4, 4), (4, 4))])
def test_sample_line_walks_an_8_connected_line(pt1, pt2):
    ys, xs = np.mgrid[:10, :11]
    coded = np.stack([xs, ys, xs + ys], axis=2).astype(np.float32)
    line = derivi6.sample_line(coded, pt1, pt2)
    steps = np.diff(line[:, :2], axis=0)
    assert tuple(line[0, :2]) == pt1 and tuple(line[-1, :2]) == pt2
    assert len(line) == max(abs(pt2[0] - pt1[0]), abs(pt2[1] - pt1[1])) + 1
    assert np.abs(steps).max(initial=0) <= 1 and (line[:, 2] == line[:, 0] + line[:, 1]).all()
    # every sample lies within half a pixel of the ideal line, across its major axis
    (x1, y1), (x2, y2) = pt1, pt2
    if abs(x2 - x1) > abs(y2 - y1):
        ideal = y1 + (line[:, 0] - x1) * (y2 - y1) / (x2 - x1)
        assert np.abs(line[:, 1] - ideal).max() <= 0.5
    elif y2 != y1:
        ideal = x1 + (line[:, 1] - y1) * (x2 - x1) / (y2 - y1)
        assert np.abs(line[:, 0] - ideal).max() <= 0.5
    gray = derivi6.sample_line(coded[..., 2].astype(np.uint8), pt1, pt2)
    np.testing.assert_array_equal(gray, line[:, 2])
