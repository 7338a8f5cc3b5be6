# SPDX-License-Identifier: BSD-3-Clause
"""Passing arrays to the library: no copies of row-contiguous arrays, the
checks before any call, and statuses raised as exceptions named after them
with messages in the caller's words."""

import pickle

import numpy as np
import pytest

import derivi6
from derivi6 import _native
from conftest import guard_intact, padded


def test_row_strided_view_is_passed_without_copy(monkeypatch, rng):
    img = rng.integers(0, 256, (9, 13), dtype=np.uint8)
    src, _ = padded(img)
    out, out_full = padded(np.zeros_like(img))
    seen = []
    real = _native.functions["ruxiAbsDiffC_8u_C1R"]

    def recorder(*args):
        seen.append(args)
        return real(*args)
    monkeypatch.setitem(_native.functions, "ruxiAbsDiffC_8u_C1R", recorder)
    result = derivi6.absdiff(src, 100, out=out)
    (p_src, step_src, p_dst, step_dst, roi, value), = seen
    assert (p_src, step_src) == (src.ctypes.data, src.strides[0])
    assert (p_dst, step_dst) == (out.ctypes.data, out.strides[0])
    assert (roi.width, roi.height, value) == (13, 9, 100)
    assert result is out
    np.testing.assert_array_equal(out, np.abs(img.astype(int) - 100))
    assert guard_intact(out_full, 13)


@pytest.mark.parametrize("name, run", [
    ("ruxiErodeStrip_Rect_8u_C3R", lambda v: derivi6.erode(v)),
    ("ruxiPyrDown_Gauss5x5_8u_C3R", lambda v: derivi6.pyr_down(v)),
    ("ruxiSampleLine_8u_C3R", lambda v: derivi6.sample_line(v, (0, 0), (5, 5))),
])
def test_every_family_passes_the_callers_rows(monkeypatch, rng, name, run):
    """The first image argument of the call is the view itself, at its own
    address and with its own row step."""
    view, _ = padded(rng.integers(0, 256, (8, 10, 3), dtype=np.uint8))
    seen = []
    real = _native.functions[name]
    monkeypatch.setitem(_native.functions, name,
                        lambda *args: seen.append(args[:2]) or real(*args))
    run(view)
    assert seen == [(view.ctypes.data, view.strides[0])]


def test_views_at_an_offset_pass_their_own_first_pixel(rng):
    img = rng.random((12, 16), dtype=np.float32)
    roi = img[3:9, 5:14]
    np.testing.assert_array_equal(derivi6.absdiff(roi, 0.25),
                                  np.abs(roi - np.float32(0.25)))


def _unaligned_f32(h, w):
    raw = np.zeros(h * (4 * w + 2) + 4, np.uint8)
    return np.ndarray((h, w), np.float32, raw, 0, (4 * w + 2, 4))


def test_misaligned_float_rows_go_through_a_copy():
    img = _unaligned_f32(3, 5)
    img[...] = np.arange(15, dtype=np.float32).reshape(3, 5)
    np.testing.assert_array_equal(derivi6.absdiff(img, 1.0), np.abs(img - 1))


u8 = np.zeros((4, 6), np.uint8)


@pytest.mark.parametrize("call, error, words", [
    # dtype and type: TypeError naming the accepted dtypes and the astype
    (lambda: derivi6.absdiff(u8.astype(np.int16), 1), TypeError,
     r"src1 has dtype int16; accepted: uint8 or float32.*src1.astype\(np.float32\)"),
    (lambda: derivi6.absdiff(u8.tolist(), 1), TypeError, "numpy.ndarray, not list"),
    (lambda: derivi6.absdiff(u8, u8.astype(np.float32)), TypeError, "differ in dtype"),
    (lambda: derivi6.erode(u8.astype(np.int8)), TypeError, r"img.astype\(np.float32\)"),
    (lambda: derivi6.erode(u8.astype(bool)), TypeError, r"img.astype\(np.uint8\)"),
    (lambda: derivi6.canny_derivatives(u8, u8, 1, 2), TypeError, r"dx.astype\(np.int16\)"),
    (lambda: derivi6.flood_fill(u8.copy(), (0, 0), 1.5), TypeError, "value must be an integer"),
    # shapes: ValueError
    (lambda: derivi6.absdiff(np.zeros((2, 4, 6), np.uint8), 1), ValueError, r"6 channel\(s\).*expected 1"),
    (lambda: derivi6.absdiff(np.zeros(6, np.uint8), 1), ValueError, "not 1-D"),
    (lambda: derivi6.absdiff(u8, u8[:3]), ValueError, r"\(4, 6\) and \(3, 6\)"),
    (lambda: derivi6.erode(np.zeros((4, 6, 2), np.uint8)), ValueError, "1 or 3 or 4"),
    (lambda: derivi6.extract_channel(np.zeros((4, 6, 3), np.float32), 3), ValueError,
     "channel must be 0..2"),
    (lambda: derivi6.flood_fill(u8.copy(), (0, 2**32), 1), ValueError, "32-bit"),
    (lambda: derivi6.merge([u8, u8, u8[:3]]), ValueError, "differ in size"),
])
def test_bad_arguments_raise_before_any_call(call, error, words, monkeypatch):
    def no_call(name):
        raise AssertionError(f"{name} was called")
    monkeypatch.setattr(_native, "function", no_call)
    with pytest.raises(error, match=words):
        call()


def test_read_only_arrays_are_not_written():
    img = np.zeros((3, 3), np.uint8)
    img.flags.writeable = False
    with pytest.raises(ValueError, match="img is read-only"):
        derivi6.flood_fill(img, (0, 0), 1)
    with pytest.raises(ValueError, match="out is read-only"):
        derivi6.erode(np.zeros((3, 3), np.uint8), out=img)


@pytest.mark.parametrize("call, error, status, words", [
    (lambda: derivi6.sobel(np.zeros((4, 4), np.uint8), ksize=4),
     derivi6.BadSizeError, "ruxStatusBadSize", "ksize must be 3, 5 or 7, got 4"),
    (lambda: derivi6.flood_fill(np.zeros((4, 4), np.uint8), (0, 4), 1),
     derivi6.OutOfRangeError, "ruxStatusOutOfRange", r"seed \(0, 4\) is outside"),
    (lambda: derivi6.flood_fill(np.zeros((4, 4), np.uint8), (0, 0), 256),
     derivi6.BadArgError, "ruxStatusBadArg", "value must be 0..255"),
    (lambda: derivi6.erode(np.zeros((4, 4), np.uint8), anchor=(0, -1)),
     derivi6.OutOfRangeError, "ruxStatusOutOfRange", r"anchor \(0, -1\) is outside"),
    (lambda: derivi6.pyr_down(np.zeros((4, 5), np.uint8)),
     derivi6.BadSizeError, "ruxStatusBadSize", r"even number of rows and columns, got \(4, 5\)"),
    (lambda: derivi6.match_template(np.zeros((4, 4), np.uint8), np.zeros((5, 2), np.uint8)),
     derivi6.BadSizeError, "ruxStatusBadSize", "no larger than img"),
    (lambda: derivi6.sample_line(np.zeros((4, 4), np.uint8), (0, 0), (4, 4)),
     derivi6.StatusError, "ruxStatusError", r"pt2 \(4, 4\) is outside"),
    (lambda: derivi6.mean(np.zeros((3, 3, 3), np.uint8), coi=0),
     derivi6.BadCoiError, "ruxStatusBadCoi", "coi must be 1, 2 or 3, got 0"),
])
def test_refused_arguments_raise_the_status_in_the_callers_words(call, error, status, words):
    with pytest.raises(error, match=words) as info:
        call()
    assert isinstance(info.value, derivi6.Derivi6Error)
    assert info.value.status_name == status and status in str(info.value)
    assert info.value.function in str(info.value)


def test_status_exceptions_survive_pickling():
    """A dask worker sends exceptions back to the client pickled."""
    with pytest.raises(derivi6.BadSizeError) as info:
        derivi6.laplace(u8, 4)
    again = pickle.loads(pickle.dumps(info.value))
    assert type(again) is derivi6.BadSizeError and str(again) == str(info.value)
    assert (again.status, again.function) == (-6, "ruxiLaplaceInitAlloc")


@pytest.mark.parametrize("status, error, name", [
    (-9, derivi6.NoMemoryError, "ruxStatusNoMemory"),
    # a code the package does not know raises the base class, which pickles too
    (-1000, derivi6.Derivi6Error, "unknown status"),
])
def test_a_failing_call_raises_the_exception_of_its_status(monkeypatch, status, error, name):
    function = "ruxiAbsDiffC_8u_C1R"
    monkeypatch.setitem(_native.functions, function, lambda *args: status)
    with pytest.raises(error, match=rf"{function} returned {name} \({status}\)") as info:
        derivi6.absdiff(u8, 1)
    assert type(info.value) is error
    assert info.value.status == status and info.value.function == function
    again = pickle.loads(pickle.dumps(info.value))
    assert type(again) is error and str(again) == str(info.value)
