# SPDX-License-Identifier: BSD-3-Clause
"""Minimum and maximum with their (row, col) locations against NumPy."""

import numpy as np
import pytest

import derivi6
from conftest import needs, sample

TYPES = [np.uint8, np.int8, np.float32]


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
    assert at_lo == np.unravel_index(np.nanargmin(plane), plane.shape)
    assert at_hi == np.unravel_index(np.nanargmax(plane), plane.shape)
    assert plane[at_lo] == lo and plane[at_hi] == hi


@needs("ruxiMinMaxIndx_32f_C1R")
def test_min_max_loc_orders_float_signs():
    img = np.array([[0.0, -0.0, 1.0, -np.inf]], np.float32)
    lo, hi, at_lo, at_hi = derivi6.min_max_loc(img[:, :2])
    assert (at_lo, at_hi) == ((0, 1), (0, 0))
    assert derivi6.min_max_loc(img)[2] == (0, 3)


def test_nothing_selected_gives_zeros_at_the_origin():
    img = np.full((3, 4), 7, np.uint8)
    assert derivi6.min_max_loc(img, mask=np.zeros((3, 4), bool)) == \
        (0.0, 0.0, (0, 0), (0, 0))
