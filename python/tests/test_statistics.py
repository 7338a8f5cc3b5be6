"""Accumulators, mean and standard deviation, min/max with locations and
norms against NumPy."""

import numpy as np
import pytest

import derivi6
from conftest import needs, padded

TYPES = [np.uint8, np.int8, np.float32]


def sample(rng, dtype, shape):
    lo, hi = (-128, 127) if dtype == np.int8 else (0, 255)
    return rng.integers(lo, hi + 1, shape).astype(dtype)


@pytest.fixture(params=[None, "mask"])
def mask(request, rng):
    return None if request.param is None else \
        (rng.random((9, 14)) < 0.4).astype(np.uint8) * rng.integers(1, 256, (9, 14)).astype(np.uint8)


def selected(img, mask, coi):
    plane = img if coi is None else img[..., coi - 1]
    return plane.astype(np.float64) if mask is None else plane[mask != 0].astype(np.float64)


@needs("ruxiMean_StdDev_8u_C1R")
@pytest.mark.parametrize("dtype", TYPES)
@pytest.mark.parametrize("coi", [None, 2])
def test_mean_and_std_dev(rng, dtype, coi, mask):
    img = sample(rng, dtype, (9, 14) if coi is None else (9, 14, 3))
    src, _ = padded(img)
    values = selected(img, mask, coi)
    m, s = derivi6.mean_std_dev(src, mask=mask, coi=coi)
    assert m == pytest.approx(values.mean()) and s == pytest.approx(values.std())
    assert derivi6.mean(src, mask=mask, coi=coi) == pytest.approx(values.mean())


@needs("ruxiMinMaxIndx_8u_C1R")
@pytest.mark.parametrize("dtype", TYPES)
@pytest.mark.parametrize("coi", [None, 3])
def test_min_max_loc_finds_the_first_extremes(rng, dtype, coi, mask):
    img = sample(rng, dtype, (9, 14) if coi is None else (9, 14, 3))
    plane = (img if coi is None else img[..., coi - 1]).astype(np.float64)
    if mask is not None:
        plane = np.where(mask != 0, plane, np.nan)
    lo, hi, at_lo, at_hi = derivi6.min_max_loc(img, mask=mask, coi=coi)
    assert (lo, hi) == (np.nanmin(plane), np.nanmax(plane))
    y, x = np.unravel_index(np.nanargmin(plane), plane.shape)
    assert at_lo == (x, y)
    y, x = np.unravel_index(np.nanargmax(plane), plane.shape)
    assert at_hi == (x, y)


@needs("ruxiMinMaxIndx_32f_C1R")
def test_min_max_loc_orders_float_signs():
    img = np.array([[0.0, -0.0, 1.0, -np.inf]], np.float32)
    lo, hi, at_lo, at_hi = derivi6.min_max_loc(img[:, :2])
    assert (at_lo, at_hi) == ((1, 0), (0, 0))
    assert derivi6.min_max_loc(img)[2] == (3, 0)


@needs("ruxiNorm_L2_8u_C1MR")
@pytest.mark.parametrize("norm_type, f", [("inf", lambda v: np.abs(v).max()),
                                          ("l1", lambda v: np.abs(v).sum()),
                                          ("l2", lambda v: np.sqrt((v * v).sum()))])
@pytest.mark.parametrize("dtype", TYPES)
@pytest.mark.parametrize("coi", [None, 1])
def test_norms(rng, norm_type, f, dtype, coi, mask):
    shape = (9, 14) if coi is None else (9, 14, 3)
    a, b = sample(rng, dtype, shape), sample(rng, dtype, shape)
    va, vb = selected(a, mask, coi), selected(b, mask, coi)
    kw = dict(norm_type=norm_type, mask=mask, coi=coi)
    assert derivi6.norm(a, **kw) == pytest.approx(f(va))
    assert derivi6.norm(a, b, **kw) == pytest.approx(f(va - vb))
    assert derivi6.norm(a, b, relative=True, **kw) == pytest.approx(f(va - vb) / f(vb))


@needs("ruxiAdd_8u32f_C1IR")
@pytest.mark.parametrize("dtype", TYPES)
def test_accumulators_update_in_place(rng, dtype, mask):
    src, src2 = sample(rng, dtype, (9, 14)), sample(rng, dtype, (9, 14))
    acc0 = rng.uniform(-50, 50, (9, 14)).astype(np.float32)
    s, s2, a = src.astype(np.float64), src2.astype(np.float64), acc0.astype(np.float64)
    sel = np.ones((9, 14), bool) if mask is None else mask != 0
    cases = [
        (lambda acc: derivi6.accumulate(src, acc, mask=mask), a + s),
        (lambda acc: derivi6.accumulate_square(src, acc, mask=mask), a + s * s),
        (lambda acc: derivi6.accumulate_product(src, src2, acc, mask=mask), a + s * s2),
        (lambda acc: derivi6.accumulate_weighted(src, acc, 0.25, mask=mask), a + (s - a) * 0.25),
    ]
    for update, expected in cases:
        acc, _ = padded(acc0)
        assert update(acc) is acc
        np.testing.assert_allclose(acc, np.where(sel, expected, acc0).astype(np.float32),
                                   rtol=1e-6, atol=1e-5)
        assert (acc[~sel].view(np.uint32) == acc0[~sel].view(np.uint32)).all()


@pytest.mark.parametrize("call, error", [
    (lambda: derivi6.mean(np.zeros((3, 3, 3), np.uint8)), ValueError),
    (lambda: derivi6.mean(np.zeros((3, 3)), coi=1), TypeError),
    (lambda: derivi6.norm(np.zeros((3, 3), np.uint8), coi=1), ValueError),
    (lambda: derivi6.norm(np.zeros((3, 3), np.uint8), norm_type="l3"), ValueError),
    (lambda: derivi6.norm(np.zeros((3, 3), np.uint8), relative=True), ValueError),
    (lambda: derivi6.accumulate(np.zeros((3, 3), np.uint8), np.zeros((3, 3))), TypeError),
    (lambda: derivi6.min_max_loc(np.zeros((3, 3), np.uint8), mask=np.ones((3, 4), np.uint8)), ValueError),
])
def test_statistics_argument_errors(call, error):
    with pytest.raises(error):
        call()


@needs("ruxiMean_StdDev_8u_C3CR")
def test_channel_of_interest_outside_1_to_3_is_the_librarys_status():
    with pytest.raises(derivi6.BadCoiError, match="ruxStatusBadCoi"):
        derivi6.mean(np.zeros((3, 3, 3), np.uint8), coi=4)
