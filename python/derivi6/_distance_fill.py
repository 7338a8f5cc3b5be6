# SPDX-License-Identifier: BSD-3-Clause
"""Distance transform and flood fills."""

import ctypes
from collections import namedtuple

import numpy as np

from . import _arrays as A
from ._native import BAD_ARG, OUT_OF_RANGE, FillRegion, call, fail

U8, F32 = A.U8, A.F32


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
    """The step costs of a standard chamfer metric, in pixels: (straight,
    diagonal) for mask_size 3, (straight, diagonal, knight's move) for 5.
    "chessboard" (1, 1) and "cityblock" (1, 2) have mask size 3;
    "euclidean" is (0.955, 1.3693) for 3 and (1, 1.4, 2.1969) for 5.

    >>> derivi6.distance_metrics("cityblock")
    (1.0, 2.0)
    """
    code = _METRIC_CODES.get((metric, mask_size))
    if code is None:
        raise ValueError(f"no standard metric {metric!r} with mask size "
                         f"{mask_size}; known: {sorted(_METRIC_CODES)}")
    costs = (ctypes.c_float * 3)()
    call("ruxiGetDistanceTransformMask", code, costs)
    return tuple(costs[:2 if mask_size == 3 else 3])


def distance_transform(img, metric="euclidean", mask_size=3, *, costs=None,
                       out=None):
    """Chamfer distance of every pixel to the nearest zero pixel: the
    cheapest path of steps to a zero through the 3x3 (or 5x5) neighbourhood,
    a straight step costing costs[0], a diagonal one costs[1] and, with the
    5x5 mask, a knight's move costs[2]. The costs are those of
    distance_metrics(metric, mask_size) unless `costs` gives two (3x3) or
    three (5x5) values. Costs are taken in fixed point with 18 fractional
    bits; the result is exact in that arithmetic.

    img: uint8 or bool, H x W (zero / False pixels are the features);
    result float32 H x W, in pixels (units of the costs). No border: paths
    stay inside the image. Distances saturate at 4096.0, which is also what
    a pixel reads when no zero pixel is reachable (an image without zeros
    is 4096.0 everywhere).

    >>> img = np.ones((1, 5), np.uint8); img[0, 0] = 0
    >>> derivi6.distance_transform(img, "cityblock").tolist()
    [[0.0, 1.0, 2.0, 3.0, 4.0]]
    """
    src = A.image(img, "img", (U8,), bools=True)
    if costs is None:
        costs = distance_metrics(metric, mask_size)
    costs = tuple(A.f32(c, "costs") for c in costs)
    if len(costs) not in (2, 3):
        raise ValueError("costs holds 2 values (3x3) or 3 values (5x5)")
    dst = A.output(out, "out", src.shape, F32, (img,))
    if src.empty:
        return dst.done()
    mask = "3x3" if len(costs) == 2 else "5x5"
    call(f"ruxiDistanceTransform_{mask}_8u32f_C1R", src.ptr, src.step,
         dst.ptr, dst.step, src.size, (ctypes.c_float * 3)(*costs))
    return dst.done()


# ---------------------------------------------------------------------------
# Flood fill.

class FillResult(namedtuple("FillResult", "area value rect")):
    """The filled region: area (pixel count, a float), value (the fill
    value) and rect, the bounding box as (row, col, height, width) of its
    top-left pixel and its size; `slices` gives the box as a tuple of
    slices, img[r.slices]."""

    __slots__ = ()

    @property
    def slices(self):
        row, col, height, width = self.rect
        return slice(row, row + height), slice(col, col + width)


def flood_fill(img, seed, value, *, connectivity=4, min_delta=None,
               max_delta=None):
    """Fills, in place, the region of `img` connected to `seed`, a
    (row, col) pair, setting it to `value`; returns a FillResult.

    Plain fill (no delta given): the region is every pixel that is 4- or
    8-connected to the seed through pixels equal to the seed's value
    (float32: neither less nor greater, so -0.0 equals +0.0 and NaN equals
    everything). When the seed already holds `value` nothing is written and
    None is returned. Gradient fill (min_delta or max_delta given, the
    other 0): a neighbour p of a region pixel q joins when
    q - min_delta <= p <= q + max_delta, comparing the values before the
    fill; the seed is always filled.

    img: uint8 or float32, H x W, written in place. value: 0..255 for
    uint8. Deltas: at least 0, and for uint8 min_delta + max_delta <= 255.
    connectivity: 4 or 8. The region stays inside the image.

    >>> img = np.array([[0, 0, 7], [7, 0, 7]], np.uint8)
    >>> derivi6.flood_fill(img, (1, 1), 5), img.tolist()
    (FillResult(area=3.0, value=5.0, rect=(0, 0, 2, 2)), [[5, 5, 7], [7, 5, 7]])
    """
    dst = A.inout(img, "img", (U8, F32))
    if connectivity not in (4, 8):
        raise ValueError(f"connectivity must be 4 or 8, not {connectivity!r}")
    gradient = min_delta is not None or max_delta is not None
    name = (f"ruxiFloodFill_{'Grad' if gradient else ''}{connectivity}Con_"
            f"{dst.suffix}_C1IR")
    seed = A.point(seed, "seed")
    A.require_inside(seed, dst, "seed", OUT_OF_RANGE, name)
    if dst.suffix == "8u":
        value = A.i32(value, "value")
        if not 0 <= value <= 255:
            raise fail(BAD_ARG, name, f"value must be 0..255 for a uint8 "
                                      f"image, got {value}")
        number = A.i32
    else:
        value = A.f32(value, "value")
        number = A.f32
    region = FillRegion()
    if gradient:
        deltas = (number(0 if min_delta is None else min_delta, "min_delta"),
                  number(0 if max_delta is None else max_delta, "max_delta"))
        if min(deltas) < 0 or (dst.suffix == "8u" and sum(deltas) > 255):
            raise fail(OUT_OF_RANGE, name,
                       "min_delta and max_delta must be at least 0"
                       + (" with a sum of at most 255 for a uint8 image"
                          if dst.suffix == "8u" else "")
                       + f", got {deltas[0]} and {deltas[1]}")
        buffer = _buffer("ruxiFloodFillGetSize_Grad", dst.size)
        call(name, dst.ptr, dst.step, dst.size, seed, value, *deltas,
             ctypes.byref(region), buffer.ctypes.data)
    else:
        buffer = _buffer("ruxiFloodFillGetSize", dst.size)
        region.area = -1.0  # the fill leaves the record alone when idle
        call(name, dst.ptr, dst.step, dst.size, seed, value,
             ctypes.byref(region), buffer.ctypes.data)
        if region.area < 0:
            return None
    dst.done()
    r = region.rect
    return FillResult(region.area, region.value, (r.y, r.x, r.height, r.width))
