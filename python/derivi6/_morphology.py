# SPDX-License-Identifier: BSD-3-Clause
"""Grey erosion and dilation: whole images, or a stream of row blocks.

The structuring element is a rectangle, a cross, an ellipse or any mask
(a 2-D array whose nonzero entries are members). `size` is (rows, cols),
`anchor` the (row, col) element position that lies on the output pixel, by
default the centre. Borders replicate the edge rows and columns.
"""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import BAD_SIZE, OUT_OF_RANGE, call, fail
from ._strips import STRIP_WHOLE, StripStream, stream_width

U8, F32 = A.U8, A.F32

# shape name -> (shape code, element group of the strip function names)
_SHAPES = {"rect": (0, "_Rect"), "cross": (1, "_Cross"), "ellipse": (2, "")}
_MASK_SHAPE = 100
_OPS = {"erode": "Erode", "dilate": "Dilate"}
_INIT = "ruxiMorphologyInitAlloc"


class _Element:
    """A structuring element checked as the library would, in the caller's
    (rows, cols) and (row, col); `anchor` is the library's {x, y}."""

    def __init__(self, shape, size, anchor):
        if isinstance(shape, str):
            if shape not in _SHAPES:
                raise ValueError(f"shape must be one of {sorted(_SHAPES)} or "
                                 f"a mask array, not {shape!r}")
            self.code, self.group = _SHAPES[shape]
            self.height, self.width = A.pair(size, "size", "a (rows, cols) pair")
            self.values = None
            what = "size"
        else:
            mask = np.asarray(shape)
            if mask.ndim != 2:
                raise ValueError("a mask element must be a 2-D array")
            self.code, self.group = _MASK_SHAPE, ""
            self.height, self.width = (A.i32(n, "mask shape")
                                       for n in mask.shape)
            self.values = np.ascontiguousarray(mask != 0, dtype=np.int32)
            what = "the mask's shape"
        if self.height < 1 or self.width < 1:
            raise fail(BAD_SIZE, _INIT, f"{what} (rows, cols) must be at least "
                                        f"(1, 1), got {(self.height, self.width)}")
        if anchor is None:
            anchor = (self.height // 2, self.width // 2)
        self.anchor = A.point(anchor, "anchor")
        if not (0 <= self.anchor.y < self.height
                and 0 <= self.anchor.x < self.width):
            raise fail(OUT_OF_RANGE, _INIT,
                       f"anchor {A.row_col(self.anchor)} is outside the "
                       f"{self.height} x {self.width} element (rows "
                       f"0..{self.height - 1}, cols 0..{self.width - 1})")

    @property
    def rows_below(self):
        """Rows of the element below its anchor: the rows a strip holds back."""
        return self.height - 1 - self.anchor.y


class MorphologyStream(StripStream):
    """Erosion ("erode") or dilation ("dilate") of one image after another,
    fed as row blocks (rows x width, or rows x width x channels): push(rows)
    returns the output rows that are complete, finish(rows=None) the rest;
    together they equal erode or dilate of the whole image. shape, size
    (rows, cols) and anchor (row, col) as for erode.

    >>> with derivi6.MorphologyStream("erode", 4, shape="cross", size=(3, 3)) as s:
    ...     [s.push(np.ones((3, 4), np.uint8)).shape, s.finish().shape]
    [(1, 4), (2, 4)]
    """

    def __init__(self, op, width, dtype=np.uint8, channels=1, *,
                 shape="rect", size=(3, 3), anchor=None):
        if op not in _OPS:
            raise ValueError(f"op must be 'erode' or 'dilate', not {op!r}")
        dtype = np.dtype(dtype)
        if dtype not in (U8, F32):
            raise TypeError(f"morphology takes uint8 or float32, not {dtype}")
        channels = A.i32(channels, "channels")
        if channels not in (1, 3, 4):
            raise ValueError(f"channels must be 1, 3 or 4, got {channels}")
        e = _Element(shape, size, anchor)
        width = stream_width(width, _INIT)
        suffix, code = A.TYPES[dtype]
        values = (None if e.values is None
                  else e.values.ctypes.data_as(ctypes.c_void_p))
        state = ctypes.c_void_p()
        call(_INIT, width, code, channels, A.Size(e.width, e.height),
             e.anchor, e.code, values, ctypes.byref(state))
        super().__init__(f"ruxi{_OPS[op]}Strip{e.group}_{suffix}_C{channels}R",
                         width, dtype, channels, dtype, e.rows_below,
                         "ruxiMorphologyFree", state)


def _whole(op, img, shape, size, anchor, out):
    src = A.image(img, "img", (U8, F32), (1, 3, 4))
    _Element(shape, size, anchor)
    dst = A.output(out, "out", src.array.shape, src.array.dtype, (img,))
    if src.empty:
        return dst.done()
    with MorphologyStream(op, src.width, src.array.dtype, src.channels,
                          shape=shape, size=size, anchor=anchor) as stream:
        stream._strip(src, STRIP_WHOLE, src.height, dst)
    return dst.done()


_COMMON = """
    img: uint8 or float32, H x W or H x W x C with C = 1, 3 or 4 (channels
    apart); the result has img's shape and dtype and holds input values
    bit for bit. shape: "rect", "cross" (the anchor's row and column),
    "ellipse" (the middle row of an odd-height ellipse spans its width) or a
    2-D mask array (nonzero entries are members; its shape is the size).
    size: (rows, cols) of the element, at least (1, 1). anchor: the
    (row, col) of the element that lies on the output pixel, default
    (rows // 2, cols // 2). Border: pixels beyond the image repeat the
    nearest edge row and column. float32 values are ordered by bit
    pattern: -0.0 < +0.0, NaNs beyond the infinity of their sign.
"""


def erode(img, shape="rect", size=(3, 3), anchor=None, out=None):
    """Grey erosion: each output pixel is the minimum of img over the
    structuring element placed with its anchor on that pixel.
    {common}
    >>> img = np.array([[9, 9, 9], [9, 1, 9], [9, 9, 9]], np.uint8)
    >>> derivi6.erode(img, size=(1, 3))[1].tolist()
    [1, 1, 1]
    """
    return _whole("erode", img, shape, size, anchor, out)


def dilate(img, shape="rect", size=(3, 3), anchor=None, out=None):
    """Grey dilation: each output pixel is the maximum of img over the
    structuring element placed with its anchor on that pixel.
    {common}
    >>> img = np.array([[0, 0, 0], [0, 5, 0], [0, 0, 0]], np.uint8)
    >>> derivi6.dilate(img, size=(3, 1))[:, 1].tolist()
    [5, 5, 5]
    """
    return _whole("dilate", img, shape, size, anchor, out)


A.shared_docs((erode, dilate), common=_COMMON)
