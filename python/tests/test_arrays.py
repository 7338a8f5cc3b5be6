"""Passing arrays to the library: no copies, the checks before any call, and
statuses raised as exceptions named after them."""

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


u8 = np.zeros((4, 6), np.uint8)


@pytest.mark.parametrize("call, error", [
    # dtype and type: TypeError
    (lambda: derivi6.absdiff(u8.astype(np.int16), 1), TypeError),
    (lambda: derivi6.absdiff(u8.tolist(), 1), TypeError),
    (lambda: derivi6.absdiff(u8, u8.astype(np.float32)), TypeError),
    (lambda: derivi6.erode(u8.astype(np.int8)), TypeError),
    (lambda: derivi6.flood_fill(u8.copy(), (0, 0), 1.5), TypeError),
    # layout and shape: ValueError
    (lambda: derivi6.absdiff(np.zeros((4, 12), np.uint8)[:, ::2], 1), ValueError),
    (lambda: derivi6.absdiff(u8[::-1], 1), ValueError),
    (lambda: derivi6.absdiff(np.zeros((2, 4, 6), np.uint8), 1), ValueError),
    (lambda: derivi6.absdiff(u8, u8[:3]), ValueError),
    (lambda: derivi6.erode(np.zeros((4, 6, 2), np.uint8)), ValueError),
    (lambda: derivi6.split(np.zeros((4, 6, 6), np.uint8)[..., ::2]), ValueError),
    (lambda: derivi6.extract_channel(np.zeros((4, 6, 3), np.float32), 3), ValueError),
    (lambda: derivi6.flood_fill(np.zeros((4, 6), np.uint8)[:, :], (0, 2**32), 1), ValueError),
    (lambda: derivi6.absdiff(u8, 1, out=np.zeros((4, 7), np.uint8)), ValueError),
    (lambda: derivi6.fast_arctan(np.zeros(8, np.float32)[::2], np.zeros(4, np.float32)), ValueError),
    (lambda: derivi6.merge([u8, u8, np.zeros((4, 8), np.uint8)[:, :6]]), ValueError),
])
def test_bad_arguments_raise_before_any_call(call, error, monkeypatch):
    def no_call(name):
        raise AssertionError(f"{name} was called")
    monkeypatch.setattr(_native, "function", no_call)
    with pytest.raises(error):
        call()


def test_read_only_output_is_refused():
    img = np.zeros((3, 3), np.uint8)
    img.flags.writeable = False
    with pytest.raises(ValueError, match="read-only"):
        derivi6.flood_fill(img, (0, 0), 1)


@pytest.mark.parametrize("call, error, status", [
    (lambda: derivi6.absdiff(np.zeros((0, 5), np.uint8), 3),
     derivi6.BadSizeError, "ruxStatusBadSize"),
    (lambda: derivi6.absdiff(_unaligned_f32(3, 5), 1.0),
     derivi6.StepNotAlignedError, "ruxStatusStepNotAligned"),
    (lambda: derivi6.flood_fill(np.zeros((4, 4), np.uint8), (4, 0), 1),
     derivi6.OutOfRangeError, "ruxStatusOutOfRange"),
    (lambda: derivi6.flood_fill(np.zeros((4, 4), np.uint8), (0, 0), 256),
     derivi6.BadArgError, "ruxStatusBadArg"),
    (lambda: derivi6.erode(np.zeros((4, 4), np.uint8), anchor=(-1, 0)),
     derivi6.OutOfRangeError, "ruxStatusOutOfRange"),
    (lambda: derivi6.pyr_down(np.zeros((4, 5), np.uint8)),
     derivi6.BadSizeError, "ruxStatusBadSize"),
    (lambda: derivi6.match_template(np.zeros((4, 4), np.uint8),
                                    np.zeros((5, 2), np.uint8)),
     derivi6.BadSizeError, "ruxStatusBadSize"),
    (lambda: derivi6.sample_line(np.zeros((4, 4), np.uint8), (0, 0), (4, 4)),
     derivi6.StatusError, "ruxStatusError"),
    (lambda: derivi6.update_motion_history(np.zeros((2, 2), np.uint8),
                                           np.zeros((2, 2), np.float32), 1.0, -1.0),
     derivi6.OutOfRangeError, "ruxStatusOutOfRange"),
])
def test_failing_status_raises_its_exception(call, error, status):
    with pytest.raises(error, match=status) as info:
        call()
    assert isinstance(info.value, derivi6.Derivi6Error)
    assert info.value.status_name == status
    assert "ruxi" in str(info.value)  # the message names the function too
