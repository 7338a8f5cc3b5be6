# SPDX-License-Identifier: BSD-3-Clause
"""Template matching and block kernels against NumPy."""

import re

import numpy as np
import pytest
from numpy.lib.stride_tricks import sliding_window_view

import derivi6
from conftest import padded

EPS = 2.0**-23


def reference(img, tpl, method):
    win = sliding_window_view(img.astype(np.float64), tpl.shape)
    t = tpl.astype(np.float64)
    n = t.size
    s1, s2 = win.sum(axis=(2, 3)), (win**2).sum(axis=(2, 3))
    t1, t2 = t.sum(), (t**2).sum()
    rs = lambda v: 1 / np.sqrt(np.abs(v) + EPS)
    if method.startswith("sqdiff"):
        k = ((win - t) ** 2).sum(axis=(2, 3))
    else:
        k = (win * t).sum(axis=(2, 3))
    if method in ("sqdiff", "corr"):
        return k
    if method in ("sqdiff_normed", "corr_normed"):
        return k * rs(s2) * rs(t2)
    if method == "coeff":
        return k - s1 * t1 / n
    return (k - s1 * t1 / n) * rs(s2 - s1**2 / n) * rs(t2 - t1**2 / n)


@pytest.mark.parametrize("method", sorted(derivi6.METHODS))
@pytest.mark.parametrize("dtype", [np.uint8, np.int8, np.float32])
def test_every_measure_matches_reference(rng, method, dtype):
    lo, hi = (-128, 127) if dtype == np.int8 else (0, 255)
    img = rng.integers(lo, hi + 1, (16, 21)).astype(dtype)
    tpl = img[5:10, 7:13].copy()
    src, _ = padded(img)
    got = derivi6.match_template(src, tpl, method=method)
    assert got.shape == (12, 16) and got.dtype == np.float32
    np.testing.assert_allclose(got, reference(img, tpl, method), rtol=2e-6, atol=1e-3)


def test_the_peak_is_the_templates_row_and_col(rng):
    img = rng.random((30, 40), dtype=np.float32)
    tpl = img[11:19, 23:31]
    assert derivi6.min_max_loc(derivi6.match_template(img, tpl))[3] == (11, 23)
    assert derivi6.min_max_loc(derivi6.match_template(img, tpl, "sqdiff"))[2] == (11, 23)


@pytest.mark.parametrize("tpl_shape", [(5, 2), (2, 5), (0, 2)])
def test_template_larger_than_the_image_or_empty_is_refused(tpl_shape):
    words = re.escape(f"tpl of shape {tpl_shape}") + ".*" + re.escape("img of shape (4, 4)")
    with pytest.raises(derivi6.BadSizeError, match=words):
        derivi6.match_template(np.zeros((4, 4), np.uint8), np.zeros(tpl_shape, np.uint8))


@pytest.mark.parametrize("dtype", [np.uint8, np.int8, np.float32])
@pytest.mark.parametrize("n", [0, 1, 31, 100])
def test_block_kernels_match_numpy(rng, dtype, n):
    lo, hi = (-128, 127) if dtype == np.int8 else (0, 255)
    a, b = rng.integers(lo, hi + 1, (2, n)).astype(dtype)
    wa, wb = a.astype(np.int64 if dtype != np.float32 else np.float64), b.astype(np.float64)
    assert derivi6.block_sum(a) == wa.sum()
    assert derivi6.block_sqdiff(a, b) == pytest.approx(((wa - wb) ** 2).sum())
    assert derivi6.block_dot(a, b) == pytest.approx((wa * wb).sum())


def test_block_kernels_refuse_blocks_of_different_length():
    with pytest.raises(ValueError):
        derivi6.block_dot(np.zeros(4, np.uint8), np.zeros(3, np.uint8))
