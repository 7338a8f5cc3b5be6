# SPDX-License-Identifier: BSD-3-Clause
"""Motion history, fast arctangent and line sampling."""

import numpy as np

from . import _arrays as A
from ._native import ERROR, OUT_OF_RANGE, call, fail

U8, F32 = A.U8, A.F32


def update_motion_history(silhouette, mhi, timestamp, duration):
    """Updates the motion history image `mhi` in place and returns it: where
    the silhouette is nonzero the pixel takes `timestamp`; elsewhere a value
    below timestamp - duration (rounded to float32) becomes +0.0 and any
    other value is kept. Values are compared by sign and bit pattern
    (-0.0 below +0.0, NaNs beyond the infinity of their sign).

    silhouette: uint8 or bool, H x W. mhi: float32, H x W. timestamp and
    duration (at least 0) are times in the caller's unit, the unit of mhi.
    Pixel by pixel, no border.

    >>> mhi = np.array([[1.0, 5.0, 8.0]], np.float32)
    >>> derivi6.update_motion_history(mhi > 7, mhi, 9.0, 5.0).tolist()
    [[0.0, 5.0, 9.0]]
    """
    sil = A.image(silhouette, "silhouette", (U8,), bools=True)
    hist = A.inout(mhi, "mhi", (F32,))
    A.same_size(sil, hist, names=("silhouette", "mhi"))
    timestamp = A.f32(timestamp, "timestamp")
    duration = A.f32(duration, "duration")
    if duration < 0:
        raise fail(OUT_OF_RANGE, "ruxiUpdateMotionHistory_8u32f_C1IR",
                   f"duration must be at least 0, got {duration:g}")
    if not hist.empty:
        call("ruxiUpdateMotionHistory_8u32f_C1IR", sil.ptr, sil.step,
             hist.ptr, hist.step, hist.size, timestamp, duration)
    return hist.done()


def fast_arctan(y, x, out=None):
    """Direction of each vector (x, y) in degrees, counter-clockwise from
    the x axis, like numpy.degrees(numpy.arctan2(y, x)) % 360, by a
    quadratic approximation good to about 0.14 degrees. Results lie in
    about -0.1405..360.1405: (0, 0) gives -0.1405.

    y, x: float32 arrays of one shape (any shape and memory order); result
    float32 of that shape. Element by element; an infinite or NaN input
    affects only its own result.

    >>> y, x = np.array([0, 1, 0], np.float32), np.array([1, 0, -1], np.float32)
    >>> derivi6.fast_arctan(y, x).round().astype(int).tolist()
    [0, 90, 180]
    """
    py = A.vector(y, "y", (F32,))
    px = A.vector(x, "x", (F32,))
    if y.shape != x.shape:
        raise ValueError(f"y and x differ in shape: {y.shape} and {x.shape}")
    if out is None:
        out = np.empty(y.shape, F32)
    A.check_out(out, "out", y.shape, F32)
    if A.overlaps(out, (y, x)):
        # results go through a temporary, so no input is read after a write
        pd = A.vector(np.empty(y.shape, F32), "out", (F32,), writable=True, read=False)
        pd.target = out
    else:
        pd = A.vector(out, "out", (F32,), writable=True, read=False)
    if py.width:
        call("ruxibFastArctan_32f", py.ptr, px.ptr, pd.ptr, py.width)
    return pd.done()


def sample_line(img, pt1, pt2, out=None):
    """The pixels of the 8-connected digital line from pt1 to pt2, both
    (row, col) pairs and both included, walked incrementally
    (Bresenham) along the longer axis (the rows on a tie): an array of
    n = max(|rows apart|, |cols apart|) + 1 values, n x 3 for a 3-channel
    image, in the image's dtype, bit for bit.

    img: uint8 or float32, H x W or H x W x 3. Both points must lie inside
    the image.

    >>> img = np.arange(12, dtype=np.uint8).reshape(3, 4)
    >>> derivi6.sample_line(img, (0, 0), (2, 2)).tolist()
    [0, 5, 10]
    """
    src = A.image(img, "img", (U8, F32), (1, 3))
    name = f"ruxiSampleLine_{src.suffix}_C{src.channels}R"
    p1, p2 = A.point(pt1, "pt1"), A.point(pt2, "pt2")
    A.require_inside(p1, src, "pt1", ERROR, name)
    A.require_inside(p2, src, "pt2", ERROR, name)
    n = max(abs(p2.x - p1.x), abs(p2.y - p1.y)) + 1
    shape = (n,) + src.array.shape[2:]
    if out is None:
        out = np.empty(shape, src.array.dtype)
    A.check_out(out, "out", shape, src.array.dtype)
    dst = A.vector(out, "out", (src.array.dtype,), writable=True, read=False)
    call(name, src.ptr, src.step, src.size, dst.ptr, p1, p2)
    return dst.done()
