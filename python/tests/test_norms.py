# SPDX-License-Identifier: BSD-3-Clause
"""Norms, difference norms and relative norms against NumPy."""

import numpy as np
import pytest

import derivi6
from conftest import needs, sample, selected

TYPES = [np.uint8, np.int8, np.float32]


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


def test_relative_norm_of_a_zero_reference_scales_by_2_to_52():
    a, zero = np.array([[3, 4]], np.uint8), np.zeros((1, 2), np.uint8)
    assert derivi6.norm(a, zero, "l1", relative=True) == 7 * 2.0**52
    assert derivi6.norm(a, zero, "l2", relative=True) == 5 * 2.0**26
