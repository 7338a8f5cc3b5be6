# SPDX-License-Identifier: BSD-3-Clause
"""Version record, aligned allocator, kernel tables and channel copies."""

import numpy as np
import pytest

import derivi6
from conftest import guard_intact, padded


def test_version_record_is_readable():
    v = derivi6.version()
    assert (v.major, v.name) == (2, "derivi6")
    assert v.version and v.date


def test_aligned_empty_is_aligned_and_writable():
    arrays = [derivi6.aligned_empty((5, 7), np.float32) for _ in range(4)]
    for a in arrays:
        assert a.ctypes.data % 32 == 0 and a.shape == (5, 7)
        a[...] = 3.5
    assert all((a == 3.5).all() for a in arrays)


def test_support_tables_follow_their_rules():
    to_float = derivi6.support_table("m6__rxcv8to32f")
    np.testing.assert_array_equal(to_float, np.arange(384) - 128.0)
    shuffle = derivi6.support_table("_rxcvMaskShuffTable_M6").reshape(256, 8)
    expected = np.zeros((256, 8), np.uint8)
    for k in range(8):
        expected[(np.arange(256) >> k) & 1 == 1, 3 * k % 8] = 0xFF
    np.testing.assert_array_equal(shuffle, expected)
    coi = derivi6.support_table("m6_rxcvCoiMaskA").reshape(3, 48)
    np.testing.assert_array_equal(coi, (np.arange(48) % 3 == np.arange(3)[:, None]) * 255)
    assert (derivi6.support_table("_rxcvAdd128_M6") == 0x80).all()
    with pytest.raises(ValueError):
        to_float[0] = 1.0


@pytest.mark.parametrize("dtype", [np.uint8, np.float32])
@pytest.mark.parametrize("channels", [3, 4])
@pytest.mark.parametrize("width", [1, 7, 8, 9, 33])
def test_channel_copies_match_numpy_indexing(rng, dtype, channels, width):
    img = rng.integers(0, 256, (5, width, channels)).astype(dtype)
    src, _ = padded(img)
    planes = derivi6.split(src)
    np.testing.assert_array_equal(planes, np.moveaxis(img, 2, 0))
    for k in range(channels):
        np.testing.assert_array_equal(derivi6.extract_channel(src, k), img[..., k])
    out, full = padded(np.zeros_like(img))
    derivi6.merge(planes, out=out)
    np.testing.assert_array_equal(out, img)
    assert guard_intact(full, width)


def test_float_channel_copies_keep_bit_patterns():
    img = np.array([[[-0.0, np.nan, np.inf]]], np.float32)
    bits = img.view(np.uint32)
    assert (derivi6.split(img).view(np.uint32)[:, 0, 0] == bits[0, 0]).all()
    assert derivi6.extract_channel(img, 0).view(np.uint32)[0, 0] == 0x80000000
