"""Grey erosion and dilation: whole images, or a stream of row blocks.

The structuring element is a rectangle, a cross, an ellipse or any mask
(a 2-D array whose nonzero entries are members). `size` is (width, height),
`anchor` the (x, y) element position that lies on the output pixel, by
default the centre. Borders replicate the edge rows and columns.
"""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import call
from ._strips import STRIP_WHOLE, StripStream

U8, F32 = np.dtype(np.uint8), np.dtype(np.float32)

# shape name -> (shape code, element group of the strip function names)
_SHAPES = {"rect": (0, "_Rect"), "cross": (1, "_Cross"), "ellipse": (2, "")}
_MASK_SHAPE = 100
_OPS = {"erode": "Erode", "dilate": "Dilate"}


class _Element:
    def __init__(self, shape, size, anchor):
        if isinstance(shape, str):
            if shape not in _SHAPES:
                raise ValueError(f"shape must be one of {sorted(_SHAPES)} or "
                                 f"a mask array, not {shape!r}")
            self.code, self.group = _SHAPES[shape]
            self.width, self.height = A.pair(size, "size")
            self.values = None
        else:
            mask = np.asarray(shape)
            if mask.ndim != 2:
                raise ValueError("a mask element must be a 2-D array")
            self.code, self.group = _MASK_SHAPE, ""
            self.height, self.width = (A.i32(n, "mask shape")
                                       for n in mask.shape)
            self.values = np.ascontiguousarray(mask != 0, dtype=np.int32)
        if anchor is None:
            anchor = (self.width // 2, self.height // 2)
        self.anchor = A.point(anchor, "anchor")

    @property
    def rows_below(self):
        """Rows of the element below its anchor: the rows a strip holds back."""
        return self.height - 1 - self.anchor.y


class MorphologyStream(StripStream):
    """Erosion or dilation of one image after another, fed as row blocks
    (H x width or H x width x C): see StripStream."""

    def __init__(self, op, width, dtype=np.uint8, channels=1, *,
                 shape="rect", size=(3, 3), anchor=None):
        if op not in _OPS:
            raise ValueError(f"op must be 'erode' or 'dilate', not {op!r}")
        dtype = np.dtype(dtype)
        if dtype not in (U8, F32):
            raise TypeError(f"morphology takes uint8 or float32, not {dtype}")
        width, channels = A.i32(width, "width"), A.i32(channels, "channels")
        e = _Element(shape, size, anchor)
        suffix, code = A.TYPES[dtype]
        values = (None if e.values is None
                  else e.values.ctypes.data_as(ctypes.c_void_p))
        state = ctypes.c_void_p()
        call("ruxiMorphologyInitAlloc", width, code, channels,
             A.size(e.width, e.height), e.anchor, e.code, values,
             ctypes.byref(state))
        super().__init__(f"ruxi{_OPS[op]}Strip{e.group}_{suffix}_C{channels}R",
                         width, dtype, channels, dtype, e.rows_below,
                         "ruxiMorphologyFree", state)


def _whole(op, img, shape, size, anchor, out):
    src = A.image(img, "img", (U8, F32), (1, 3, 4))
    stream = MorphologyStream(op, max(src.width, 1), img.dtype, src.channels,
                              shape=shape, size=size, anchor=anchor)
    try:
        if out is None:
            out = stream._empty(src.height)
        if src.height > 0:  # an empty strip would do nothing
            stream._strip(src, STRIP_WHOLE, src.height, out)
        return out
    finally:
        stream.close()


def erode(img, shape="rect", size=(3, 3), anchor=None, out=None):
    """Minimum over the structuring element (uint8 or float32, 1, 3 or 4
    channels; float32 ordered by bit pattern, so -0.0 < +0.0)."""
    return _whole("erode", img, shape, size, anchor, out)


def dilate(img, shape="rect", size=(3, 3), anchor=None, out=None):
    """Maximum over the structuring element; see erode."""
    return _whole("dilate", img, shape, size, anchor, out)
