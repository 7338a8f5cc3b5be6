# SPDX-License-Identifier: BSD-3-Clause
"""Mean and standard deviation against NumPy, and the argument checks the
measuring families share."""

import numpy as np
import pytest

import derivi6
from conftest import needs, padded, sample, selected

TYPES = [np.uint8, np.int8, np.float32]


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


@pytest.mark.parametrize("call, error, words", [
    (lambda: derivi6.mean(np.zeros((3, 3, 3), np.uint8)), ValueError, "coi=1, 2 or 3"),
    (lambda: derivi6.mean(np.zeros((3, 3)), coi=1), TypeError, r"img.astype\(np.float32\)"),
    (lambda: derivi6.norm(np.zeros((3, 3), np.uint8), coi=1), ValueError, "3-channel"),
    (lambda: derivi6.norm(np.zeros((3, 3), np.uint8), norm_type="l3"), ValueError, "norm_type"),
    (lambda: derivi6.norm(np.zeros((3, 3), np.uint8), relative=True), ValueError, "src2"),
    (lambda: derivi6.norm(np.zeros((3, 3), np.uint8), np.zeros((3, 3), np.int8)),
     TypeError, "src1 and src2 differ in dtype"),
    (lambda: derivi6.min_max_loc(np.zeros((3, 3), np.uint8), mask=np.ones((3, 4), np.uint8)),
     ValueError, r"img and mask differ in size: \(3, 3\) and \(3, 4\)"),
    (lambda: derivi6.mean(np.zeros((3, 3), np.uint8), mask=np.ones((3, 3), np.int16)),
     TypeError, r"mask.astype\(np.uint8\)"),
])
def test_measure_argument_errors(call, error, words):
    with pytest.raises(error, match=words):
        call()


@needs("ruxiMean_StdDev_8u_C3CR")
def test_channel_of_interest_outside_1_to_3_keeps_the_librarys_status():
    with pytest.raises(derivi6.BadCoiError, match="coi must be 1, 2 or 3, got 4") as info:
        derivi6.mean(np.zeros((3, 3, 3), np.uint8), coi=4)
    assert info.value.status == -52 and "ruxStatusBadCoi" in str(info.value)
