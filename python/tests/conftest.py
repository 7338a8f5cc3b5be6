import numpy as np
import pytest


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


def needs(name):
    """Skips a test when the loaded library lacks a family (a build from
    before that family was merged)."""
    from derivi6 import _native
    return pytest.mark.skipif(name not in _native.functions,
                              reason=f"the library has no {name}")
