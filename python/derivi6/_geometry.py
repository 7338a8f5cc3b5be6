"""Distance transform, flood fills, Gaussian pyramids, motion history, fast
arctangent and line sampling."""

import ctypes
from collections import namedtuple

import numpy as np

from . import _arrays as A
from ._native import FillRegion, call

U8, S8, F32 = np.dtype(np.uint8), np.dtype(np.int8), np.dtype(np.float32)


def _buffer(query, *args):
    """A work buffer of the size a library size query reports."""
    n = ctypes.c_int()
    call(query, *args, ctypes.byref(n))
    return np.empty(max(n.value, 1), np.uint8)


# ---------------------------------------------------------------------------
# Distance transform.

_METRIC_CODES = {("chessboard", 3): 30, ("cityblock", 3): 31,
                 ("euclidean", 3): 32, ("euclidean", 5): 52}


def distance_metrics(metric="euclidean", mask_size=3):
    """The step costs of a standard chamfer metric: (straight, diagonal) for
    mask_size 3, (straight, diagonal, knight) for 5."""
    code = _METRIC_CODES.get((metric, mask_size))
    if code is None:
        raise ValueError(f"no standard metric {metric!r} with mask size "
                         f"{mask_size}; known: {sorted(_METRIC_CODES)}")
    costs = (ctypes.c_float * 3)()
    call("ruxiGetDistanceTransformMask", code, costs)
    return tuple(costs[:2 if mask_size == 3 else 3])


def distance_transform(img, metric="euclidean", mask_size=3, *, costs=None,
                       out=None):
    """Chamfer distance of every pixel of a uint8 image to its nearest zero
    pixel, as float32. `costs` overrides the metric's step costs (two values
    for a 3x3 mask, three for 5x5). Pixels that reach no zero read 4096."""
    src = A.image(img, "img", (U8,))
    if costs is None:
        costs = distance_metrics(metric, mask_size)
    costs = tuple(A.f32(c, "costs") for c in costs)
    if len(costs) not in (2, 3):
        raise ValueError("costs holds 2 values (3x3) or 3 values (5x5)")
    dst = A.output(out, "out", src.height, src.width, 1, F32)
    mask = "3x3" if len(costs) == 2 else "5x5"
    call(f"ruxiDistanceTransform_{mask}_8u32f_C1R", src.ptr, src.step,
         dst.ptr, dst.step, src.size, (ctypes.c_float * 3)(*costs))
    return dst.array


# ---------------------------------------------------------------------------
# Flood fill.

FillResult = namedtuple("FillResult", "area value rect")
FillResult.__doc__ = ("The filled region: pixel count, fill value and "
                      "bounding rectangle (x, y, width, height).")


def flood_fill(img, seed, value, *, connectivity=4, min_delta=None,
               max_delta=None):
    """Fills, in place, the region of a uint8 or float32 image that is
    connected to `seed` (x, y). Plain fill: pixels equal to the seed's value;
    when the seed already holds `value` nothing is written and None is
    returned. Gradient fill (min_delta or max_delta given): a neighbour p of
    a region pixel q joins when q - min_delta <= p <= q + max_delta.
    Returns the FillResult."""
    dst = A.image(img, "img", (U8, F32), writable=True)
    if connectivity not in (4, 8):
        raise ValueError(f"connectivity must be 4 or 8, not {connectivity!r}")
    seed = A.point(seed, "seed")
    number = A.i32 if dst.suffix == "8u" else A.f32
    value = number(value, "value")
    gradient = min_delta is not None or max_delta is not None
    region = FillRegion()
    if gradient:
        deltas = (number(0 if min_delta is None else min_delta, "min_delta"),
                  number(0 if max_delta is None else max_delta, "max_delta"))
        buffer = _buffer("ruxiFloodFillGetSize_Grad", dst.size)
        name = f"ruxiFloodFill_Grad{connectivity}Con_{dst.suffix}_C1IR"
        call(name, dst.ptr, dst.step, dst.size, seed, value, *deltas,
             ctypes.byref(region), buffer.ctypes.data)
    else:
        buffer = _buffer("ruxiFloodFillGetSize", dst.size)
        region.area = -1.0  # the fill leaves the record alone when idle
        name = f"ruxiFloodFill_{connectivity}Con_{dst.suffix}_C1IR"
        call(name, dst.ptr, dst.step, dst.size, seed, value,
             ctypes.byref(region), buffer.ctypes.data)
        if region.area < 0:
            return None
    r = region.rect
    return FillResult(region.area, region.value, (r.x, r.y, r.width, r.height))


# ---------------------------------------------------------------------------
# Gaussian pyramids.

def _pyramid(direction, img, out):
    src = A.image(img, "img", (U8, S8, F32), (1, 3))
    buffer = _buffer(f"ruxiPyr{direction}GetBufSize_Gauss5x5", src.width,
                     src.code, src.channels)
    if direction == "Down":
        height, width = src.height // 2, src.width // 2
    else:
        height, width = 2 * src.height, 2 * src.width
    dst = A.output(out, "out", height, width, src.channels, img.dtype)
    call(f"ruxiPyr{direction}_Gauss5x5_{src.suffix}_C{src.channels}R",
         src.ptr, src.step, dst.ptr, dst.step, src.size, buffer.ctypes.data)
    return dst.array


def pyr_down(img, out=None):
    """One Gaussian pyramid level down: 5x5 smoothing, every second pixel of
    every second row. uint8, int8 or float32, 1 or 3 channels, even sizes."""
    return _pyramid("Down", img, out)


def pyr_up(img, out=None):
    """One Gaussian pyramid level up: twice the width and height."""
    return _pyramid("Up", img, out)


# ---------------------------------------------------------------------------
# Motion history, fast arctangent, line sampling.

def update_motion_history(silhouette, mhi, timestamp, duration):
    """Updates the float32 motion history `mhi` in place: pixels where the
    uint8 silhouette is nonzero take `timestamp`, others older than
    timestamp - duration drop to 0."""
    sil = A.image(silhouette, "silhouette", (U8,))
    hist = A.image(mhi, "mhi", (F32,), writable=True)
    A.same_size(sil, hist)
    call("ruxiUpdateMotionHistory_8u32f_C1IR", sil.ptr, sil.step, hist.ptr,
         hist.step, hist.size, A.f32(timestamp, "timestamp"),
         A.f32(duration, "duration"))
    return mhi


def fast_arctan(y, x, out=None):
    """Direction of each (x, y) in degrees, 0..360, to about 0.14 degrees.
    Contiguous float32 arrays of one shape."""
    py = A.vector(y, "y", (F32,))
    px = A.vector(x, "x", (F32,))
    if y.shape != x.shape:
        raise ValueError(f"y and x differ in shape: {y.shape} and {x.shape}")
    if out is None:
        out = np.empty(y.shape, F32)
    pd = A.vector(out, "out", (F32,), writable=True)
    if out.shape != y.shape:
        raise ValueError(f"out has shape {out.shape}; expected {y.shape}")
    call("ruxibFastArctan_32f", py, px, pd, y.size)
    return out


def sample_line(img, pt1, pt2):
    """The pixels of the 8-connected line from pt1 to pt2 (both (x, y),
    both included), as an array of n or n x 3 values."""
    src = A.image(img, "img", (U8, F32), (1, 3))
    p1, p2 = A.point(pt1, "pt1"), A.point(pt2, "pt2")
    n = max(abs(p2.x - p1.x), abs(p2.y - p1.y)) + 1
    out = np.empty((n,) if src.channels == 1 else (n, 3), img.dtype)
    call(f"ruxiSampleLine_{src.suffix}_C{src.channels}R", src.ptr, src.step,
         src.size, out.ctypes.data, p1, p2)
    return out
