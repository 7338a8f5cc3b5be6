# SPDX-License-Identifier: BSD-3-Clause
"""Erosion and dilation, whole and streamed, against a NumPy reference."""

import numpy as np
import pytest
from scipy import ndimage

import derivi6

ELLIPSE_5X5 = np.array([[0, 0, 1, 0, 0]] + [[1] * 5] * 3 + [[0, 0, 1, 0, 0]])


def reference(img, members, anchor, op):
    """Minimum or maximum over the members of the element, edges replicated."""
    members = np.asarray(members, bool)
    h, w = members.shape
    ar, ac = anchor  # (row, col)
    pad = ((ar, h - 1 - ar), (ac, w - 1 - ac)) + ((0, 0),) * (img.ndim - 2)
    ext = np.pad(img, pad, mode="edge")
    H, W = img.shape[:2]
    windows = [ext[v:v + H, u:u + W] for v, u in zip(*np.nonzero(members))]
    return (np.minimum if op == "erode" else np.maximum).reduce(windows)


def cross(rows, cols, ar, ac):
    m = np.zeros((rows, cols), bool)
    m[ar, :] = m[:, ac] = True
    return m


@pytest.mark.parametrize("op", ["erode", "dilate"])
@pytest.mark.parametrize("shape, size, anchor, members", [
    ("rect", (3, 3), None, np.ones((3, 3))),
    ("rect", (2, 4), (1, 0), np.ones((2, 4))),
    ("cross", (3, 5), (2, 1), cross(3, 5, 2, 1)),
    ("ellipse", (5, 5), None, ELLIPSE_5X5),
    (np.array([[0, 7], [0, -3]]), None, (0, 0), [[0, 1], [0, 1]]),
])
@pytest.mark.parametrize("dtype, channels", [(np.uint8, 1), (np.uint8, 3),
                                             (np.float32, 1), (np.float32, 4)])
def test_whole_image_matches_reference(rng, op, shape, size, anchor, members,
                                       dtype, channels):
    dims = (11, 13) if channels == 1 else (11, 13, channels)
    img = rng.integers(0, 256, dims).astype(dtype)
    h, w = np.shape(members)
    a = anchor if anchor is not None else (h // 2, w // 2)
    result = getattr(derivi6, op)(img, shape=shape, size=size, anchor=anchor)
    np.testing.assert_array_equal(result, reference(img, members, a, op))


def test_rect_agrees_with_scipy(rng):
    img = rng.integers(0, 256, (20, 17), dtype=np.uint8)
    np.testing.assert_array_equal(
        derivi6.erode(img, size=(3, 5)),
        ndimage.minimum_filter(img, size=(3, 5), mode="nearest"))
    np.testing.assert_array_equal(
        derivi6.dilate(img, shape="cross", size=(3, 3)),
        ndimage.maximum_filter(img, footprint=cross(3, 3, 1, 1), mode="nearest"))


def test_float_order_is_by_bit_pattern():
    img = np.array([[0.0, -0.0, 0.0]], np.float32)
    assert derivi6.erode(img).view(np.uint32)[0, 1] == 0x80000000
    assert derivi6.dilate(-img).view(np.uint32)[0, 1] == 0


@pytest.mark.parametrize("blocks", [
    [4, 3, 3],           # the first block yields output at once
    [1, 1, 1, 1, 6],     # first rows are held until the element is covered
    [10],                # one block then an empty finish
    [2],                 # fewer rows than the element reaches: a whole strip
    [1] * 9,             # single rows throughout
])
@pytest.mark.parametrize("op", ["erode", "dilate"])
def test_stream_equals_whole_image(rng, blocks, op):
    rows = sum(blocks)
    img = rng.integers(0, 256, (rows, 9, 3), dtype=np.uint8)
    whole = getattr(derivi6, op)(img, shape="ellipse", size=(5, 5))
    with derivi6.MorphologyStream(op, 9, np.uint8, 3, shape="ellipse",
                                  size=(5, 5)) as stream:
        for image in range(2):  # the stream serves one image after another
            parts, y = [], 0
            for n in blocks:
                parts.append(stream.push(img[y:y + n]))
                y += n
            parts.append(stream.finish())
            np.testing.assert_array_equal(np.concatenate(parts), whole)


def test_stream_refuses_rows_of_another_width():
    stream = derivi6.MorphologyStream("erode", 8)
    with pytest.raises(ValueError, match="width"):
        stream.push(np.zeros((3, 9), np.uint8))


def test_closed_stream_is_refused():
    stream = derivi6.MorphologyStream("dilate", 4, np.float32)
    stream.push(np.zeros((5, 4), np.float32))
    stream.close()
    with pytest.raises(ValueError, match="closed"):
        stream.push(np.zeros((5, 4), np.float32))


@pytest.mark.parametrize("kwargs, error, words", [
    (dict(size=(0, 3)), derivi6.BadSizeError,
     r"size \(rows, cols\) must be at least \(1, 1\), got \(0, 3\)"),
    (dict(size=(3, 5), anchor=(1, 5)), derivi6.OutOfRangeError,
     r"anchor \(1, 5\) is outside the 3 x 5 element"),
    (dict(shape=np.zeros((0, 2))), derivi6.BadSizeError, "the mask's shape"),
    (dict(shape="disc"), ValueError, "shape must be one of"),
    (dict(size=3), TypeError, r"\(rows, cols\) pair"),
])
def test_element_errors_name_the_callers_arguments(kwargs, error, words):
    with pytest.raises(error, match=words) as info:
        derivi6.erode(np.zeros((4, 4), np.uint8), **kwargs)
    if issubclass(error, derivi6.Derivi6Error):
        assert "ruxiMorphologyInitAlloc" in str(info.value)
