# SPDX-License-Identifier: BSD-3-Clause
"""Sobel, Laplace and box sums, whole and streamed, and the fixed 3x3
kernels, against SciPy correlations with replicated borders."""

import numpy as np
import pytest
from numpy.polynomial import polynomial as P
from scipy import ndimage

import derivi6
from conftest import needs, padded

pytestmark = needs("ruxiSobel_8u16s_C1R")


def sobel_kernel(k, order):
    """Coefficients of (1 + z)^(k - order - 1) (z - 1)^order."""
    return P.polymul(P.polypow([1, 1], k - order - 1), P.polypow([-1, 1], order))


def filtered(img, kernel):
    exact = img.dtype != np.float32
    out = ndimage.correlate(img.astype(np.int64 if exact else np.float64),
                            np.asarray(kernel), mode="nearest")
    return np.clip(out, -32768, 32767).astype(np.int16) if exact else out


def sobel_2d(k, dx, dy, flip=False):
    ky = sobel_kernel(k, dy) * (-1 if flip and dy % 2 else 1)
    return np.outer(ky, sobel_kernel(k, dx))


def sample(rng, dtype, shape=(15, 19)):
    lo, hi = (-128, 127) if dtype == np.int8 else (0, 255)
    return rng.integers(lo, hi + 1, shape).astype(dtype)


def check(result, expected):
    if result.dtype == np.float32:
        np.testing.assert_allclose(result, expected, rtol=1e-5, atol=1e-3)
    else:
        np.testing.assert_array_equal(result, expected)


@pytest.mark.parametrize("dtype", [np.uint8, np.int8, np.float32])
@pytest.mark.parametrize("ksize, dx, dy, flip", [(3, 1, 0, False), (3, 0, 1, True),
                                                 (5, 2, 1, False), (7, 0, 2, False),
                                                 (5, 1, 1, True)])
def test_sobel_matches_correlation(rng, dtype, ksize, dx, dy, flip):
    img = sample(rng, dtype)
    src, _ = padded(img)
    result = derivi6.sobel(src, dx=dx, dy=dy, ksize=ksize, y_flip=flip)
    assert result.dtype == (np.float32 if dtype == np.float32 else np.int16)
    check(result, filtered(img, sobel_2d(ksize, dx, dy, flip)))


@pytest.mark.parametrize("dtype", [np.uint8, np.float32])
@pytest.mark.parametrize("ksize", [3, 5, 7])
def test_laplace_and_box_sum(rng, dtype, ksize):
    img = sample(rng, dtype)
    check(derivi6.laplace(img, ksize),
          filtered(img, sobel_2d(ksize, 2, 0) + sobel_2d(ksize, 0, 2)))
    check(derivi6.box_sum(img, ksize), filtered(img, np.ones((ksize, ksize))))


@pytest.mark.parametrize("kind, params", [("sobel", dict(dx=1, dy=1, ksize=5)),
                                          ("laplace", dict(ksize=7)),
                                          ("box_sum", dict(ksize=3))])
@pytest.mark.parametrize("blocks", [[5, 5, 5], [1] * 15, [2, 13], [15]])
def test_stream_equals_whole_image(rng, kind, params, blocks):
    img = sample(rng, np.uint8)
    whole = getattr(derivi6, kind)(img, **params)
    with derivi6.FilterStream(kind, 19, np.uint8, **params) as stream:
        parts, y = [], 0
        for n in blocks[:-1]:
            parts.append(stream.push(img[y:y + n]))
            y += n
        parts.append(stream.finish(img[y:]))
    np.testing.assert_array_equal(np.concatenate(parts), whole)


@pytest.mark.parametrize("dtype", [np.uint8, np.int8, np.float32])
@pytest.mark.parametrize("derivative, dx, dy, flip", [
    ("dx", 1, 0, False), ("dy", 0, 1, False), ("dy", 0, 1, True),
    ("d2x", 2, 0, False), ("d2y", 0, 2, False), ("dxdy", 1, 1, True)])
def test_fixed_sobel_agrees_with_the_state_filter(rng, dtype, derivative, dx, dy, flip):
    img = sample(rng, dtype)
    if dtype == np.float32 and derivative not in ("dx", "dy"):
        with pytest.raises(TypeError):  # float32 has first derivatives only
            derivi6.sobel3x3(img, derivative, flip=flip)
        return
    check(derivi6.sobel3x3(img, derivative, flip=flip),
          filtered(img, sobel_2d(3, dx, dy, flip)))


@pytest.mark.parametrize("dtype", [np.uint8, np.int8, np.float32])
@pytest.mark.parametrize("derivative, shift", [("dx", 0), ("dy", 2)])
def test_scharr(rng, dtype, derivative, shift):
    img = sample(rng, dtype)
    kernel = np.outer([3, 10, 3], [-1, 0, 1])
    if derivative == "dy":
        kernel = kernel.T
    expected = filtered(img, kernel)
    expected = expected // 2**shift if dtype != np.float32 else expected / 2**shift
    check(derivi6.scharr(img, derivative, shift=shift), expected)


@pytest.mark.parametrize("call, error, words", [
    (lambda img: derivi6.sobel(img, ksize=4), derivi6.BadSizeError,
     "ksize must be 3, 5 or 7, got 4"),
    (lambda img: derivi6.sobel(img, dx=3), derivi6.BadSizeError,
     "dx must be 0..2 for ksize 3, got 3"),
    (lambda img: derivi6.laplace(img, 9), derivi6.BadSizeError, "ksize must be 3, 5 or 7"),
    (lambda img: derivi6.FilterStream("box_sum", 0), derivi6.BadSizeError,
     "width must be at least 1, got 0"),
    (lambda img: derivi6.scharr(img, shift=-1), derivi6.BadArgError,
     "shift must be at least 0, got -1"),
    (lambda img: derivi6.sobel3x3(img[:1]), derivi6.BadSizeError,
     "img needs at least 2 rows, got 1"),
    (lambda img: derivi6.sobel3x3(img, "dx", flip=True), ValueError, "dx has no flip"),
    (lambda img: derivi6.sobel(img.astype(np.int16)), TypeError,
     r"uint8 or int8 or float32.*img.astype\(np.float32\)"),
    (lambda img: derivi6.sobel3x3(img.astype(np.float32), "d2x"), TypeError,
     r"accepted: uint8 or int8"),
])
def test_filter_errors_name_the_callers_arguments(call, error, words):
    with pytest.raises(error, match=words):
        call(np.zeros((5, 5), np.uint8))


def test_aperture_7_saturates_8_bit_results():
    spot = np.zeros((9, 9), np.uint8)
    spot[4, 4] = 255
    assert derivi6.laplace(spot, 7)[4, 4] == -32768   # -160 x 255
    edge = np.zeros((9, 9), np.uint8)
    edge[:, 5:] = 255
    assert derivi6.sobel(edge, 1, 0, 7).max() == 32767
    assert derivi6.sobel(edge, 1, 0, 5).max() == 255 * 3 * 16  # exact


def test_padded_rows_reach_the_second_derivative_kernel(rng):
    """The 8u d2x member wants a destination step of at least the source's;
    a source with long rows goes through a copy instead of failing."""
    img = sample(rng, np.uint8)
    wide = np.zeros((15, 64), np.uint8)
    wide[:, :19] = img
    check(derivi6.sobel3x3(wide[:, :19], "d2x"), filtered(img, sobel_2d(3, 2, 0)))


def test_fixed_kernels_refuse_an_overlapping_output():
    buf = np.zeros((6, 8), np.int16)
    with pytest.raises(ValueError, match="overlap"):
        derivi6.sobel3x3(buf.view(np.uint8)[:, :8], out=buf)
