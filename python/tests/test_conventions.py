# SPDX-License-Identifier: BSD-3-Clause
"""What every function taking arrays does alike: any memory order gives the
C-ordered result, `out=` is exactly the result's shape and dtype, empty
input gives an empty result (the measures raise), and points are (row, col)
in and out."""

import re

import numpy as np
import pytest

import derivi6
from conftest import fill_new_arrays

H, W = 6, 8


def _inputs(rng):
    """Named C-ordered inputs, H x W (x 3), that the cases draw from."""
    u8 = rng.integers(0, 256, (H, W), dtype=np.uint8)
    return {
        "u8": u8,
        "u8b": rng.integers(0, 256, (H, W), dtype=np.uint8),
        "s8": rng.integers(-128, 128, (H, W), dtype=np.int8),
        "f32": rng.normal(0, 40, (H, W)).astype(np.float32),
        "f32b": rng.normal(0, 40, (H, W)).astype(np.float32),
        "rgb": rng.integers(0, 256, (H, W, 3), dtype=np.uint8),
        "rgba32": rng.normal(0, 40, (H, W, 4)).astype(np.float32),
        "acc": rng.normal(0, 40, (H, W)).astype(np.float32),
        "binary": (rng.random((H, W)) < 0.8).astype(np.uint8),
        "mask": rng.random((H, W)) < 0.5,
        "dx": rng.integers(-400, 400, (H, W)).astype(np.int16),
        "dy": rng.integers(-400, 400, (H, W)).astype(np.int16),
        "tpl": u8[1:4, 2:5].copy(),
        "flat": np.repeat(rng.integers(0, 3, (H // 2, W // 2), dtype=np.uint8), 2, 0).repeat(2, 1),
        "vec": rng.normal(0, 1, 20).astype(np.float32),
        "vecb": rng.normal(0, 1, 20).astype(np.float32),
        "bytes": rng.integers(0, 256, 20, dtype=np.uint8),
        "bytesb": rng.integers(0, 256, 20, dtype=np.uint8),
    }


class Case:
    """`run(*arrays, **out)` on the named inputs. inplace: index of the
    argument the function updates (its result is that array). out: the
    function takes out=. empty: the result shape for an h x w input, or the
    exception (and words) that empty input raises."""

    def __init__(self, name, run, args, *, out=True, inplace=None,
                 empty=lambda h, w: (h, w)):
        self.name, self.run, self.args = name, run, args
        self.out, self.inplace, self.empty = out, inplace, empty

    def call(self, arrays, **kw):
        result = self.run(*arrays, **kw)
        return arrays[self.inplace] if self.inplace is not None else result


def _measure(name):
    return (ValueError, f"{name} needs at least one pixel")


CASES = [
    # frame
    Case("extract_channel", lambda a, **k: derivi6.extract_channel(a, 1, **k), ["rgb"]),
    Case("split", lambda a, **k: derivi6.split(a, **k), ["rgb"], empty=lambda h, w: (3, h, w)),
    Case("merge", lambda a, b, c, **k: derivi6.merge([a, b, c], **k), ["u8", "u8b", "u8"],
         empty=lambda h, w: (h, w, 3)),
    # absdiff
    Case("absdiff", lambda a, b, **k: derivi6.absdiff(a, b, **k), ["u8", "u8b"]),
    Case("absdiff number", lambda a, **k: derivi6.absdiff(a, 7.5, **k), ["f32"]),
    # accumulators
    Case("accumulate", lambda s, a, m: derivi6.accumulate(s, a, mask=m), ["u8", "acc", "mask"],
         out=False, inplace=1),
    Case("accumulate_square", lambda s, a: derivi6.accumulate_square(s, a), ["s8", "acc"],
         out=False, inplace=1),
    Case("accumulate_product", lambda s, t, a: derivi6.accumulate_product(s, t, a),
         ["f32", "f32b", "acc"], out=False, inplace=2),
    Case("accumulate_weighted", lambda s, a: derivi6.accumulate_weighted(s, a, 0.3),
         ["u8", "acc"], out=False, inplace=1),
    # statistics, minmax, norms
    Case("mean", lambda a, m: derivi6.mean(a, mask=m), ["u8", "mask"], out=False,
         empty=_measure("mean")),
    Case("mean_std_dev", lambda a: derivi6.mean_std_dev(a, coi=2), ["rgb"], out=False,
         empty=_measure("mean_std_dev")),
    Case("min_max_loc", lambda a, m: derivi6.min_max_loc(a, mask=m), ["f32", "mask"],
         out=False, empty=_measure("min_max_loc")),
    Case("norm", lambda a, b, m: derivi6.norm(a, b, "l1", mask=m), ["s8", "s8", "mask"],
         out=False, empty=_measure("norm")),
    # filters
    Case("sobel", lambda a, **k: derivi6.sobel(a, 1, 1, 5, **k), ["u8"]),
    Case("laplace", lambda a, **k: derivi6.laplace(a, 7, **k), ["s8"]),
    Case("box_sum", lambda a, **k: derivi6.box_sum(a, 5, **k), ["f32"]),
    Case("sobel3x3", lambda a, **k: derivi6.sobel3x3(a, "d2x", **k), ["u8"]),
    Case("scharr", lambda a, **k: derivi6.scharr(a, "dy", shift=1, **k), ["f32"]),
    # features
    Case("canny", lambda a, **k: derivi6.canny(a, 50, 150, **k), ["u8"]),
    Case("canny_derivatives", lambda x, y, **k: derivi6.canny_derivatives(x, y, 100, 300, **k),
         ["dx", "dy"]),
    Case("min_eigen_val", lambda a, **k: derivi6.min_eigen_val(a, **k), ["u8"]),
    Case("eigen_vals_vecs", lambda a, **k: derivi6.eigen_vals_vecs(a, 3, 5, **k), ["f32"],
         empty=lambda h, w: (h, w, 6)),
    # morphology
    Case("erode", lambda a, **k: derivi6.erode(a, "ellipse", (5, 5), **k), ["rgb"],
         empty=lambda h, w: (h, w, 3)),
    Case("dilate", lambda a, **k: derivi6.dilate(a, "cross", (3, 5), (0, 1), **k), ["rgba32"],
         empty=lambda h, w: (h, w, 4)),
    # distance_fill
    Case("distance_transform", lambda a, **k: derivi6.distance_transform(a, **k), ["binary"]),
    Case("flood_fill", lambda a: derivi6.flood_fill(a, (2, 3), 9, connectivity=8), ["flat"],
         out=False, inplace=0, empty=(derivi6.OutOfRangeError, r"seed \(2, 3\) is outside")),
    # pyramids
    Case("pyr_down", lambda a, **k: derivi6.pyr_down(a, **k), ["u8"],
         empty=lambda h, w: (h // 2, w // 2)),
    Case("pyr_up", lambda a, **k: derivi6.pyr_up(a, **k), ["rgb"],
         empty=lambda h, w: (2 * h, 2 * w, 3)),
    # matching
    Case("match_template", lambda a, t, **k: derivi6.match_template(a, t, **k), ["u8", "tpl"],
         empty=(derivi6.BadSizeError, "tpl of shape")),
    Case("block_sum", lambda v: derivi6.block_sum(v), ["bytes"], out=False, empty=0),
    Case("block_sqdiff", lambda a, b: derivi6.block_sqdiff(a, b), ["bytes", "bytesb"],
         out=False, empty=0),
    Case("block_dot", lambda a, b: derivi6.block_dot(a, b), ["vec", "vecb"], out=False,
         empty=0),
    # motion_geometry
    Case("update_motion_history",
         lambda s, m: derivi6.update_motion_history(s, m, 5.0, 20.0), ["mask", "acc"],
         out=False, inplace=1),
    Case("fast_arctan", lambda y, x, **k: derivi6.fast_arctan(y, x, **k), ["vec", "vecb"],
         empty=lambda h, w: (h,)),
    Case("sample_line", lambda a, **k: derivi6.sample_line(a, (5, 1), (0, 6), **k), ["rgb"],
         empty=(derivi6.StatusError, r"pt1 \(5, 1\) is outside")),
]

IDS = [c.name for c in CASES]


def _strided(a, guard=0x5A):
    """A view of `a` with every stride doubled, channels included; the
    elements in between hold `guard` bytes."""
    return _strided_with_buffer(a, guard)[0]


def _strided_with_buffer(a, guard=0x5A):
    big = np.empty(tuple(2 * n for n in a.shape), a.dtype)
    big.view(np.uint8)[...] = guard
    view = big[tuple(slice(None, None, 2) for _ in a.shape)]
    view[...] = a
    return view, big


def _guard_intact(view, big, guard=0x5A):
    between = np.ones(big.shape, bool)
    between[tuple(slice(None, None, 2) for _ in big.shape)] = False
    return bool((big[between].view(np.uint8) == guard).all())


LAYOUTS = {
    "fortran": np.asfortranarray,
    "rows swapped with columns": lambda a: (a if a.ndim == 1 else np.swapaxes(
        np.ascontiguousarray(np.swapaxes(a, 0, 1)), 0, 1)),
    "rows reversed": lambda a: np.flip(np.flip(a, 0).copy(), 0),
    "columns reversed": lambda a: (a if a.ndim == 1 else
                                   np.flip(np.flip(a, 1).copy(), 1)),
    "strided": _strided,
}


def _same(got, want):
    if isinstance(want, np.ndarray):
        assert got.shape == want.shape and got.dtype == want.dtype
        assert np.array_equal(np.ascontiguousarray(got).view(np.uint8),
                              want.view(np.uint8))
    else:
        assert got == want


@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_what_new_buffers_held_never_changes_a_result(rng, case, monkeypatch):
    """Work buffers and results start as np.empty: all bits clear or all
    set, the results are the same."""
    inputs = _inputs(rng)
    results = []
    for fill in (0x00, 0xFF):
        fill_new_arrays(monkeypatch, fill)
        results.append(case.call([inputs[n].copy() for n in case.args]))
        monkeypatch.undo()
    _same(results[1], results[0])


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_any_memory_order_gives_the_c_ordered_result(rng, case, layout):
    inputs = _inputs(rng)
    expected = case.call([inputs[n].copy() for n in case.args])
    arrays = [LAYOUTS[layout](inputs[n].copy()) for n in case.args]
    if all(a.flags.c_contiguous for a in arrays):
        pytest.skip(f"{layout} of vectors is C order")
    got = case.call(arrays)
    _same(got, expected)
    if case.inplace is not None:  # the caller's own array holds the update
        assert got is arrays[case.inplace]


@pytest.mark.parametrize("case", [c for c in CASES if c.inplace is not None],
                         ids=[c.name for c in CASES if c.inplace is not None])
def test_in_place_updates_of_strided_arrays_keep_to_their_elements(rng, case):
    inputs = _inputs(rng)
    arrays = [inputs[n].copy() for n in case.args]
    expected = case.call([a.copy() for a in arrays])
    arrays[case.inplace], buffer = _strided_with_buffer(arrays[case.inplace])
    _same(np.ascontiguousarray(case.call(arrays)), expected)
    assert _guard_intact(arrays[case.inplace], buffer)


OUT_CASES = [c for c in CASES if c.out]


@pytest.mark.parametrize("case", OUT_CASES, ids=[c.name for c in OUT_CASES])
def test_out_is_exactly_the_results_shape_and_dtype(rng, case):
    inputs = _inputs(rng)
    arrays = [inputs[n] for n in case.args]
    want = case.call(arrays)
    longer = (want.shape[0] + 1,) + want.shape[1:]
    for bad in (np.zeros(longer, want.dtype), np.zeros(want.shape, np.float64)):
        words = (re.escape(f"out has shape {bad.shape} and dtype {bad.dtype}; the result "
                           f"has shape {want.shape} and dtype {want.dtype}"))
        with pytest.raises(ValueError, match=words):
            case.call(arrays, out=bad)
    out = np.asfortranarray(np.full(want.shape, 77, want.dtype))
    assert case.call(arrays, out=out) is out
    _same(np.ascontiguousarray(out), want)
    out, buffer = _strided_with_buffer(np.full(want.shape, 77, want.dtype))
    assert case.call(arrays, out=out) is out
    _same(np.ascontiguousarray(out), want)
    assert _guard_intact(out, buffer)  # written back into its own elements only


@pytest.mark.parametrize("case", OUT_CASES, ids=[c.name for c in OUT_CASES])
def test_an_out_overlapping_an_input_gets_the_separate_result(rng, case):
    # out shares one buffer with the first input, starting one row further
    # down (so each output row lies on an input row still to be read), or is
    # that input itself where the shapes agree: the result is that of
    # separate arrays.
    inputs = _inputs(rng)
    arrays = [inputs[n].copy() for n in case.args]
    want = case.call([a.copy() for a in arrays])
    first = arrays[0]
    if want.dtype != first.dtype or want.shape[1:] != first.shape[1:]:
        pytest.skip("the result cannot share a buffer with the input")
    rows = max(want.shape[0], first.shape[0]) + 1
    buffer = np.empty((rows,) + want.shape[1:], want.dtype)
    buffer[:first.shape[0]] = first
    shifted = [buffer[:first.shape[0]]] + arrays[1:]
    out = buffer[1:1 + want.shape[0]]
    try:
        assert case.call(shifted, out=out) is out
    except ValueError as e:  # the fixed 3x3 kernels refuse, and say so
        assert "overlap" in str(e)
        return
    _same(out, want)
    if want.shape == first.shape:
        same = [first.copy()] + arrays[1:]
        assert case.call(same, out=same[0]) is same[0]
        _same(same[0], want)


@pytest.mark.parametrize("axis", [0, 1])
@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_empty_input_gives_an_empty_result_or_a_clear_error(rng, case, axis):
    inputs = _inputs(rng)
    if axis == 1 and inputs[case.args[0]].ndim == 1:
        pytest.skip("vectors have one axis")
    cut = (slice(None),) * axis + (slice(0, 0),)
    arrays = [inputs[n][cut] for n in case.args]
    if callable(case.empty):
        h, w = arrays[0].shape[0], arrays[0].shape[1] if arrays[0].ndim > 1 else 0
        got = case.call(arrays)
        assert got.shape == case.empty(h, w)
        if case.out:
            out = np.zeros(got.shape, got.dtype)
            assert case.call(arrays, out=out) is out
    elif isinstance(case.empty, tuple):
        error, words = case.empty
        with pytest.raises(error, match=words):
            case.call(arrays)
    else:
        assert case.call(arrays) == case.empty


def test_the_reported_cases_of_the_issue():
    img = np.zeros((512, 512), np.uint8)
    assert derivi6.erode(np.zeros((0, 0), np.uint8)).shape == (0, 0)
    with pytest.raises(ValueError, match=re.escape("(600, 512)")):
        derivi6.erode(img, out=np.full((600, 512), 77, np.uint8))
    with pytest.raises(ValueError, match="min_max_loc"):
        derivi6.min_max_loc(np.zeros((0, 4), np.uint8))


@pytest.mark.parametrize("stream", [
    lambda: derivi6.MorphologyStream("dilate", W, np.uint8, 3, shape="ellipse", size=(5, 5)),
    lambda: derivi6.FilterStream("sobel", W, np.uint8, ksize=5, dx=1, dy=1),
])
def test_streams_take_row_blocks_in_any_memory_order(rng, stream):
    img = _inputs(rng)["rgb" if stream().channels == 3 else "u8"]
    with stream() as plain, stream() as mixed:
        want = np.concatenate([plain.push(img[:3]), plain.finish(img[3:])])
        got = np.concatenate([mixed.push(np.asfortranarray(img[:3])),
                              mixed.finish(_strided(img[3:]))])
    _same(got, want)


# ---------------------------------------------------------------------------
# Points are (row, col), in and out.

def test_points_round_trip_through_min_max_loc_flood_fill_and_sample_line():
    img = np.zeros((5, 9), np.uint8)
    img[1:3, 4:7] = 200   # a block right of the centre, two rows high
    img[4, 1] = 50
    lo, hi, at_lo, at_hi = derivi6.min_max_loc(img)
    assert (at_hi, img[at_hi]) == ((1, 4), hi)
    assert derivi6.min_max_loc(img, mask=img < 100)[3] == (4, 1)
    line = derivi6.sample_line(img, at_hi, (4, 1))
    assert (line[0], line[-1]) == (200, 50) and len(line) == 4
    r = derivi6.flood_fill(img, at_hi, 7)
    assert r.rect == (1, 4, 2, 3) and r.area == 6
    assert (img[r.slices] == 7).all() and (img == 7).sum() == 6
    assert derivi6.min_max_loc(img)[2:] == (at_lo, (4, 1))


def test_anchors_and_sizes_are_row_col():
    img = np.arange(20, dtype=np.uint8).reshape(4, 5)
    # a 1 x 3 element anchored at its left end: the minimum of the pixel
    # and the two to its right
    np.testing.assert_array_equal(derivi6.erode(img, size=(1, 3), anchor=(0, 0))[:, :3],
                                  img[:, :3])
    # a 3 x 1 element anchored at its top: the maximum of the pixel and the
    # two below it
    np.testing.assert_array_equal(derivi6.dilate(img, size=(3, 1), anchor=(0, 0))[:2],
                                  img[2:4])
