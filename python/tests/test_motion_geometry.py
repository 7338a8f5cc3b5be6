# SPDX-License-Identifier: BSD-3-Clause
"""Motion history, fast arctangent and line sampling."""

import numpy as np
import pytest

import derivi6
from conftest import padded


@pytest.mark.parametrize("kind", [np.uint8, bool])
def test_motion_history_stamps_keeps_and_clears(rng, kind):
    sil = (rng.random((7, 9)) < 0.3).astype(kind)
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


@pytest.mark.parametrize("pt1, pt2", [((0, 0), (0, 10)), ((9, 3), (1, 3)),
                                      ((0, 0), (9, 9)), ((2, 10), (7, 1)),
                                      ((0, 2), (9, 5)), ((4, 4), (4, 4))])
def test_sample_line_walks_an_8_connected_line(pt1, pt2):
    rows, cols = np.mgrid[:10, :11]
    coded = np.stack([rows, cols, rows + cols], axis=2).astype(np.float32)
    line = derivi6.sample_line(coded, pt1, pt2)  # (row, col, row + col) per sample
    steps = np.diff(line[:, :2], axis=0)
    assert tuple(line[0, :2]) == pt1 and tuple(line[-1, :2]) == pt2
    assert len(line) == max(abs(pt2[0] - pt1[0]), abs(pt2[1] - pt1[1])) + 1
    assert np.abs(steps).max(initial=0) <= 1 and (line[:, 2] == line[:, 0] + line[:, 1]).all()
    # every sample lies within half a pixel of the ideal line, across its major axis
    (r1, c1), (r2, c2) = pt1, pt2
    if abs(c2 - c1) > abs(r2 - r1):
        ideal = r1 + (line[:, 1] - c1) * (r2 - r1) / (c2 - c1)
        assert np.abs(line[:, 0] - ideal).max() <= 0.5
    elif r2 != r1:
        ideal = c1 + (line[:, 0] - r1) * (c2 - c1) / (r2 - r1)
        assert np.abs(line[:, 1] - ideal).max() <= 0.5
    gray = derivi6.sample_line(coded[..., 2].astype(np.uint8), pt1, pt2)
    np.testing.assert_array_equal(gray, line[:, 2])


@pytest.mark.parametrize("call, error, words", [
    (lambda: derivi6.sample_line(np.zeros((4, 6), np.uint8), (0, 0), (4, 5)),
     derivi6.StatusError, r"pt2 \(4, 5\) is outside the image of shape \(4, 6\)"),
    (lambda: derivi6.update_motion_history(np.zeros((2, 2), np.uint8),
                                           np.zeros((2, 2), np.float32), 1.0, -1.0),
     derivi6.OutOfRangeError, "duration must be at least 0, got -1"),
    (lambda: derivi6.fast_arctan(np.zeros(4, np.float32), np.zeros(5, np.float32)),
     ValueError, "differ in shape"),
])
def test_errors_name_the_callers_arguments(call, error, words):
    with pytest.raises(error, match=words):
        call()
