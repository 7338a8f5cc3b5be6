# SPDX-License-Identifier: BSD-3-Clause
"""derivi6.dask: every chunked operation equals the whole-image call, with
uneven chunks (some narrower than an operation's radius), on threads and on
a two-process local cluster."""

import os

import numpy as np
import pytest

da = pytest.importorskip("dask.array")
import dask  # noqa: E402

import derivi6  # noqa: E402
import derivi6 as d6  # noqa: E402
import derivi6.dask as dd  # noqa: E402

SHAPE = (38, 54)  # even, for pyr_down
CHUNKS = ((11, 2, 16, 8, 1), (19, 1, 6, 26, 2))


def _random(rng, dtype, channels=1, shape=SHAPE):
    full = shape + ((channels,) if channels > 1 else ())
    if dtype == np.float32:
        return rng.normal(0, 50, full).astype(np.float32)
    info = np.iinfo(dtype)
    return rng.integers(info.min, info.max, full, endpoint=True, dtype=dtype)


def _chunked(img):
    return da.from_array(img, chunks=CHUNKS + img.shape[2:])


def _smooth(rng, shape=SHAPE):
    """A uint8 picture with edges and flat parts, so Canny finds long edges
    that cross chunk seams."""
    y, x = np.mgrid[:shape[0], :shape[1]]
    img = np.where((x - 20) ** 2 + (y - 17) ** 2 < 150, 200, 40)
    img = img + np.where(x > 45, 60, 0) + rng.integers(0, 6, shape)
    return img.astype(np.uint8)


MASK = np.array([[0, 1, 0, 1], [1, 1, 1, 0], [0, 0, 1, 1]], np.uint8)

# (name, whole-image call, chunked call, dtypes, channels)
LOCAL = [
    ("sobel dx", lambda a: d6.sobel(a), lambda a: dd.sobel(a),
     (np.uint8, np.int8, np.float32), 1),
    ("sobel 5 (2,1) flip", lambda a: d6.sobel(a, 2, 1, 5, y_flip=True),
     lambda a: dd.sobel(a, 2, 1, 5, y_flip=True), (np.uint8, np.float32), 1),
    ("sobel 7 dy", lambda a: d6.sobel(a, 0, 1, 7),
     lambda a: dd.sobel(a, 0, 1, 7), (np.int8,), 1),
    ("laplace 5", lambda a: d6.laplace(a, 5), lambda a: dd.laplace(a, 5),
     (np.uint8, np.float32), 1),
    ("box_sum 7", lambda a: d6.box_sum(a, 7), lambda a: dd.box_sum(a, 7),
     (np.uint8, np.int8, np.float32), 1),
    ("sobel3x3 dxdy", lambda a: d6.sobel3x3(a, "dxdy", flip=True),
     lambda a: dd.sobel3x3(a, "dxdy", flip=True), (np.uint8,), 1),
    ("scharr dy", lambda a: d6.scharr(a, "dy", shift=1),
     lambda a: dd.scharr(a, "dy", shift=1), (np.uint8, np.float32), 1),
    ("erode rect 3x5 @2,0", lambda a: d6.erode(a, "rect", (3, 5), (2, 0)),
     lambda a: dd.erode(a, "rect", (3, 5), (2, 0)), (np.uint8, np.float32),
     1),
    ("dilate cross 7x7", lambda a: d6.dilate(a, "cross", (7, 7)),
     lambda a: dd.dilate(a, "cross", (7, 7)), (np.uint8,), 3),
    ("erode ellipse 5x5", lambda a: d6.erode(a, "ellipse", (5, 5)),
     lambda a: dd.erode(a, "ellipse", (5, 5)), (np.uint8,), 4),
    ("dilate mask", lambda a: d6.dilate(a, MASK, anchor=(0, 3)),
     lambda a: dd.dilate(a, MASK, anchor=(0, 3)), (np.float32,), 1),
    ("min_eigen_val 3 3", lambda a: d6.min_eigen_val(a),
     lambda a: dd.min_eigen_val(a), (np.uint8, np.int8, np.float32), 1),
    ("min_eigen_val 5 7", lambda a: d6.min_eigen_val(a, 5, 7),
     lambda a: dd.min_eigen_val(a, 5, 7), (np.uint8,), 1),
    ("eigen_vals_vecs", lambda a: d6.eigen_vals_vecs(a),
     lambda a: dd.eigen_vals_vecs(a), (np.uint8,), 1),
    ("pyr_down", d6.pyr_down, dd.pyr_down, (np.uint8, np.int8, np.float32),
     1),
    ("pyr_down rgb", d6.pyr_down, dd.pyr_down, (np.uint8,), 3),
    ("pyr_up", d6.pyr_up, dd.pyr_up, (np.uint8, np.float32), 3),
    ("distance 5x5", lambda a: d6.distance_transform(a, "euclidean", 5),
     lambda a: dd.distance_transform(a, "euclidean", 5), (np.uint8,), 1),
]
LOCAL_CASES = [pytest.param(whole, chunked, dtype, channels,
                            id=f"{name}-{np.dtype(dtype)}")
               for name, whole, chunked, dtypes, channels in LOCAL
               for dtype in dtypes]


@pytest.mark.parametrize("whole, chunked, dtype, channels", LOCAL_CASES)
def test_chunked_equals_whole(rng, whole, chunked, dtype, channels):
    img = _random(rng, dtype, channels)
    if whole is LOCAL[-1][1]:  # distance: some zeros to measure from
        img = np.where(img < 8, 0, img).astype(dtype)
    expected = whole(img)
    result = chunked(_chunked(img))
    got = result.compute(scheduler="threads")
    assert got.dtype == expected.dtype and got.shape == expected.shape
    assert np.array_equal(got.view(np.uint8), expected.view(np.uint8))


def test_canny_traces_edges_across_chunks(rng):
    img = _smooth(rng)
    expected = d6.canny(img, 30, 90)
    assert expected.any()
    got = dd.canny(_chunked(img), 30, 90).compute(scheduler="threads")
    assert np.array_equal(got, expected)


def test_result_chunks_follow_the_input(rng):
    x = _chunked(_random(rng, np.uint8))
    assert dd.sobel(x).chunks == x.chunks
    assert dd.distance_transform(x).chunks == x.chunks
    # pyr_down moves odd chunk boundaries (rows 11, 13, 29, 37; column 19)
    # down to even ones first.
    assert dd.pyr_down(x).chunks == ((5, 1, 8, 4, 1), (9, 1, 3, 13, 1))
    assert dd.pyr_up(x).chunks == tuple(tuple(2 * c for c in a)
                                        for a in x.chunks)


def test_rejected_inputs(rng):
    x = _chunked(_random(rng, np.uint8))
    with pytest.raises(ValueError):
        dd.pyr_down(x[:, :53])
    with pytest.raises(TypeError):
        dd.erode(x.astype(np.int8))
    with pytest.raises(TypeError):  # float sums are the library's own order
        dd.mean(x.astype(np.float32))
    with pytest.raises(ValueError):
        dd.mean(_chunked(_random(rng, np.uint8, 3)))  # no coi
    with pytest.raises(ValueError, match="min_max_loc needs at least one pixel"):
        dd.min_max_loc(x[:0])
    with pytest.raises(derivi6.BadSizeError, match="ksize must be 3, 5 or 7, got 4"):
        dd.sobel(x, ksize=4)  # when the graph is built, not computed


@pytest.mark.parametrize("shape", [(0, 6), (4, 0)])
def test_empty_images_give_empty_results(shape):
    img = np.zeros(shape, np.uint8)
    x = da.from_array(img, chunks=2)
    for whole, chunked in [(d6.sobel, dd.sobel), (d6.erode, dd.erode),
                           (d6.pyr_up, dd.pyr_up), (d6.canny, dd.canny),
                           (d6.min_eigen_val, dd.min_eigen_val)]:
        args = (1, 2) if whole is d6.canny else ()
        expected = whole(img, *args)
        got = chunked(x, *args).compute(scheduler="threads")
        assert got.shape == expected.shape and got.dtype == expected.dtype


def test_min_max_loc_locations_are_row_col(rng):
    a = (_random(rng, np.uint8) % 50).astype(np.uint8)
    a[30, 2] = 255
    lo, hi, at_lo, at_hi = dd.min_max_loc(_chunked(a)).compute()
    assert at_hi == (30, 2) and a[at_lo] == lo


# Reductions: values of a small range repeat, so the extremes occur in many
# chunks and the first location in row-major order decides.
def _reduction_images(rng, dtype, channels):
    a = _random(rng, dtype, channels)
    if dtype != np.float32:
        a = (a % 4).astype(dtype) + (np.int8(-2) if dtype == np.int8 else 0)
        a[30, 2] = np.iinfo(dtype).max
        a[5, 50] = np.iinfo(dtype).max
        a[12, 40] = np.iinfo(dtype).min
    b = _random(rng, dtype, channels)
    mask = (rng.integers(0, 3, SHAPE) * 127).astype(np.uint8)
    return a, b, mask


REDUCTIONS = [
    ("mean", lambda a, b, **k: d6.mean(a, **k),
     lambda a, b, **k: dd.mean(a, **k), False),
    ("mean_std_dev", lambda a, b, **k: d6.mean_std_dev(a, **k),
     lambda a, b, **k: dd.mean_std_dev(a, **k), False),
    ("min_max_loc", lambda a, b, **k: d6.min_max_loc(a, **k),
     lambda a, b, **k: dd.min_max_loc(a, **k), True),
    ("norm inf", lambda a, b, **k: d6.norm(a, norm_type="inf", **k),
     lambda a, b, **k: dd.norm(a, norm_type="inf", **k), True),
    ("norm l1", lambda a, b, **k: d6.norm(a, norm_type="l1", **k),
     lambda a, b, **k: dd.norm(a, norm_type="l1", **k), False),
    ("diff l2", lambda a, b, **k: d6.norm(a, b, **k),
     lambda a, b, **k: dd.norm(a, b, **k), False),
    ("diff inf", lambda a, b, **k: d6.norm(a, b, "inf", **k),
     lambda a, b, **k: dd.norm(a, b, "inf", **k), True),
    ("rel l1", lambda a, b, **k: d6.norm(a, b, "l1", relative=True, **k),
     lambda a, b, **k: dd.norm(a, b, "l1", relative=True, **k), False),
    ("rel inf", lambda a, b, **k: d6.norm(a, b, "inf", relative=True, **k),
     lambda a, b, **k: dd.norm(a, b, "inf", relative=True, **k), True),
    ("rel l2 zero ref", lambda a, b, **k: d6.norm(a, 0 * b, relative=True,
                                                  **k),
     lambda a, b, **k: dd.norm(a, 0 * b, relative=True, **k), False),
]
REDUCTION_CASES = [
    pytest.param(whole, chunked, dtype, channels, masked,
                 id=f"{name}-{np.dtype(dtype)}-C{channels}"
                    f"{'-masked' if masked else ''}")
    for name, whole, chunked, floats in REDUCTIONS
    for dtype in (np.uint8, np.int8) + ((np.float32,) if floats else ())
    for channels, masked in ((1, False), (1, True), (3, True))]


@pytest.mark.parametrize("whole, chunked, dtype, channels, masked",
                         REDUCTION_CASES)
def test_reduction_equals_whole(rng, whole, chunked, dtype, channels, masked):
    a, b, mask = _reduction_images(rng, dtype, channels)
    kwargs = {}
    if masked:
        kwargs["mask"] = mask
    if channels == 3:
        kwargs["coi"] = 2
    expected = whole(a, b, **kwargs)
    if masked:
        kwargs["mask"] = da.from_array(mask, chunks=((20, 18), (7, 47)))
    got = chunked(_chunked(a), _chunked(b), **kwargs).compute(
        scheduler="threads")
    assert got == expected


def test_min_max_loc_float_order_and_empty_selection():
    a = np.full(SHAPE, np.inf, np.float32)
    x = _chunked(a)
    # Only +inf: both extremes are +inf at the first pixel.
    assert dd.min_max_loc(x).compute() == d6.min_max_loc(a)
    a[20, 30], a[3, 40], a[37, 0] = -0.0, 0.0, -np.inf
    a[37, 53] = -0.0
    assert dd.min_max_loc(_chunked(a)).compute() == d6.min_max_loc(a)
    mask = np.zeros(SHAPE, np.uint8)
    assert (dd.min_max_loc(x, mask=mask).compute()
            == d6.min_max_loc(a, mask=mask) == (0.0, 0.0, (0, 0), (0, 0)))


def test_local_cluster_with_two_processes(rng):
    distributed = pytest.importorskip("distributed")
    # Worker processes import derivi6 from this source tree and load the
    # library named by DERIVI6_LIBRARY (inherited from the environment).
    package_root = os.path.dirname(os.path.dirname(os.path.abspath(
        d6.__file__)))
    old = os.environ.get("PYTHONPATH")
    os.environ["PYTHONPATH"] = os.pathsep.join(
        p for p in (package_root, old) if p)
    os.environ.setdefault("DERIVI6_LIBRARY", d6.lib._name)
    try:
        with distributed.LocalCluster(n_workers=2, processes=True,
                                      threads_per_worker=1,
                                      dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            img, smooth = _random(rng, np.uint8), _smooth(rng)
            x, s = _chunked(img), _chunked(smooth)
            mask = (img > 100).astype(np.uint8)
            arrays = client.compute([dd.sobel(x, 1, 1, 5), dd.erode(x),
                                     dd.pyr_down(x), dd.canny(s, 30, 90),
                                     dd.distance_transform(x)], sync=True)
            stats = client.compute([dd.min_max_loc(x, mask=mask),
                                    dd.mean_std_dev(x)], sync=True)
            assert len(client.scheduler_info()["workers"]) == 2
    finally:
        if old is None:
            os.environ.pop("PYTHONPATH")
        else:
            os.environ["PYTHONPATH"] = old
    expected = [d6.sobel(img, 1, 1, 5), d6.erode(img), d6.pyr_down(img),
                d6.canny(smooth, 30, 90), d6.distance_transform(img)]
    for got, want in zip(arrays, expected):
        assert np.array_equal(got, want)
    assert stats == [d6.min_max_loc(img, mask=mask), d6.mean_std_dev(img)]
