"""Grey erosion and dilation: whole images, or a stream of row blocks.

The structuring element is a rectangle, a cross, an ellipse or any mask
(a 2-D array whose nonzero entries are members). `size` is (width, height),
`anchor` the (x, y) element position that lies on the output pixel, by
default the centre. Borders replicate the edge rows and columns.
"""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import STATUS_NO_OPERATION, call

U8, F32 = np.dtype(np.uint8), np.dtype(np.float32)

STRIP_WHOLE, STRIP_FIRST, STRIP_LAST, STRIP_MIDDLE = 0, 1, 2, 4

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


class MorphologyStream:
    """Erosion or dilation of one image after another, fed as row blocks.

    `push(rows)` hands over the next block of source rows (H x width or
    H x width x C) and returns the output rows that are complete;
    `finish(rows=None)` hands over the last block and returns the rest. The
    outputs of one image together have as many rows as its source. The
    stream then serves the next image.
    """

    def __init__(self, op, width, dtype=np.uint8, channels=1, *,
                 shape="rect", size=(3, 3), anchor=None):
        if op not in _OPS:
            raise ValueError(f"op must be 'erode' or 'dilate', not {op!r}")
        dtype = np.dtype(dtype)
        if dtype not in (U8, F32):
            raise TypeError(f"morphology takes uint8 or float32, not {dtype}")
        self.width = A.i32(width, "width")
        self.dtype = dtype
        self.channels = A.i32(channels, "channels")
        self._element = _Element(shape, size, anchor)
        e = self._element
        self._state = ctypes.c_void_p()
        suffix, code = A.TYPES[dtype]
        values = (None if e.values is None
                  else e.values.ctypes.data_as(ctypes.c_void_p))
        call("ruxiMorphologyInitAlloc", self.width, code, self.channels,
             A.size(e.width, e.height), e.anchor, e.code, values,
             ctypes.byref(self._state))
        self._function = (f"ruxi{_OPS[op]}Strip{e.group}_{suffix}"
                          f"_C{self.channels}R")
        self._pending = []  # first rows of an image, held until enough
        self._started = False

    def _rows(self, rows, name):
        img = A.image(rows, name, (self.dtype,), (self.channels,))
        if img.width != self.width:
            raise ValueError(f"{name} is {img.width} wide; the stream "
                             f"serves width {self.width}")
        return img

    def _strip(self, src, mode, out_rows):
        if not self._state:
            raise ValueError("the stream is closed")
        dst = A.output(None, "out", max(out_rows, 1), self.width,
                       self.channels, self.dtype)
        roi = A.size(src.width, src.height)
        status = call(self._function, src.ptr, src.step, dst.ptr, dst.step,
                      ctypes.byref(roi), self._state, mode)
        rows = 0 if status == STATUS_NO_OPERATION else roi.height
        return dst.array[:rows]

    def _gathered(self, extra=None):
        blocks = self._pending + ([] if extra is None else [extra.array])
        self._pending = []
        if not blocks:
            return None
        if len(blocks) == 1 and extra is not None:
            return extra
        return self._rows(np.concatenate(blocks), "rows")

    def push(self, rows):
        src = self._rows(rows, "rows")
        b = self._element.rows_below
        if src.height == 0:
            return self._empty()
        if self._started:
            return self._strip(src, STRIP_MIDDLE, src.height)
        # A first strip must hold more rows than the element reaches below
        # its anchor, or the last strip would owe rows the image lacks.
        if sum(p.shape[0] for p in self._pending) + src.height <= b:
            self._pending.append(np.array(rows))
            return self._empty()
        src = self._gathered(src)
        self._started = True
        return self._strip(src, STRIP_FIRST, src.height - b)

    def finish(self, rows=None):
        src = None if rows is None else self._rows(rows, "rows")
        if self._started:
            self._started = False
            if src is None:  # a last strip that only flushes held rows
                src = A.image(self._empty(1), "rows", (self.dtype,),
                              (self.channels,))
                src.height = 0
            return self._strip(src, STRIP_LAST,
                               src.height + self._element.rows_below)
        src = self._gathered(src)
        if src is None or src.height == 0:
            return self._empty()
        return self._strip(src, STRIP_WHOLE, src.height)

    def _empty(self, rows=0):
        return A.empty_like_image(rows, self.width, self.channels, self.dtype)

    def close(self):
        if self._state:
            call("ruxiMorphologyFree", ctypes.byref(self._state))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass


def _whole(op, img, shape, size, anchor, out):
    src = A.image(img, "img", (U8, F32), (1, 3, 4))
    stream = MorphologyStream(op, max(src.width, 1), img.dtype, src.channels,
                              shape=shape, size=size, anchor=anchor)
    try:
        dst = A.output(out, "out", src.height, src.width, src.channels,
                       img.dtype)
        if src.height == 0:
            return dst.array
        roi = A.size(src.width, src.height)
        call(stream._function, src.ptr, src.step, dst.ptr, dst.step,
             ctypes.byref(roi), stream._state, STRIP_WHOLE)
        return dst.array
    finally:
        stream.close()


def erode(img, shape="rect", size=(3, 3), anchor=None, out=None):
    """Minimum over the structuring element (uint8 or float32, 1, 3 or 4
    channels; float32 ordered by bit pattern, so -0.0 < +0.0)."""
    return _whole("erode", img, shape, size, anchor, out)


def dilate(img, shape="rect", size=(3, 3), anchor=None, out=None):
    """Maximum over the structuring element; see erode."""
    return _whole("dilate", img, shape, size, anchor, out)
