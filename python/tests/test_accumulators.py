# SPDX-License-Identifier: BSD-3-Clause
"""Accumulators against NumPy: in place, masked pixels untouched."""

import numpy as np
import pytest

import derivi6
from conftest import needs, padded, sample

TYPES = [np.uint8, np.int8, np.float32]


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


def test_accumulator_must_be_float32():
    with pytest.raises(TypeError, match=r"acc.astype\(np.float32\)"):
        derivi6.accumulate(np.zeros((3, 3), np.uint8), np.zeros((3, 3)))
