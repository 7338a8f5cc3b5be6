# SPDX-License-Identifier: BSD-3-Clause
import pathlib
import sys

import numpy as np
import pytest

# The package of this tree, whatever directory pytest runs from.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))


@pytest.fixture
def rng():
    return np.random.default_rng(14)


def padded(array, pad=7, guard=0x5A):
    """`array` copied into a wider buffer: a view with a row step longer than
    its rows, and the whole buffer whose padding holds `guard` bytes."""
    h, w = array.shape[:2]
    full = np.empty((h, w + pad) + array.shape[2:], array.dtype)
    full.view(np.uint8)[...] = guard
    view = full[:, :w]
    view[...] = array
    return view, full


def guard_intact(full, width, guard=0x5A):
    return bool((full[:, width:].view(np.uint8) == guard).all())


def fill_new_arrays(monkeypatch, fill):
    """Makes np.empty (through which the package gets its work buffers and
    results) return arrays whose bytes all hold `fill`."""
    empty = np.empty

    def filled(*args, **kwargs):
        array = empty(*args, **kwargs)
        array.reshape(-1, order="A").view(np.uint8)[...] = fill
        return array

    monkeypatch.setattr(np, "empty", filled)


def needs(name):
    """Skips a test when the loaded library lacks a family (a build from
    before that family was merged)."""
    from derivi6 import _native
    return pytest.mark.skipif(name not in _native.functions,
                              reason=f"the library has no {name}")


def sample(rng, dtype, shape):
    """Random values over the whole range of an 8-bit dtype (0..255 for
    float32)."""
    lo, hi = (-128, 127) if np.dtype(dtype) == np.int8 else (0, 255)
    return rng.integers(lo, hi + 1, shape).astype(dtype)


@pytest.fixture(params=[None, "uint8", "bool"])
def mask(request, rng):
    """No mask, a uint8 mask of assorted nonzero bytes, or a bool mask; all
    9 x 14."""
    if request.param is None:
        return None
    chosen = rng.random((9, 14)) < 0.4
    if request.param == "bool":
        return chosen
    return chosen.astype(np.uint8) * rng.integers(1, 256, (9, 14)).astype(np.uint8)


def selected(img, mask, coi):
    """The values a measure sees: channel coi (1-based) where mask is
    nonzero, as float64."""
    plane = img if coi is None else img[..., coi - 1]
    return plane.astype(np.float64) if mask is None else plane[mask != 0].astype(np.float64)
