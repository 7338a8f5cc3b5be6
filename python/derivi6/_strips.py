# SPDX-License-Identifier: BSD-3-Clause
"""Feeding a strip-driven state (morphology, linear filters) with row blocks.

The library produces output rows as soon as the rows under the kernel are
present, so the output of a strip trails its input by the rows the kernel
reaches below its anchor. A first strip must hold more rows than that, and a
last strip at least one row; the stream holds back what it needs for both, so
blocks of any height, one row included, may be pushed.
"""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import BAD_SIZE, STATUS_NO_OPERATION, Size, call, fail

STRIP_WHOLE, STRIP_FIRST, STRIP_LAST, STRIP_MIDDLE = 0, 1, 2, 4


def stream_width(width, init):
    width = A.i32(width, "width")
    if width < 1:
        raise fail(BAD_SIZE, init, f"width must be at least 1, got {width}")
    return width


class StripStream:
    """push(rows) hands over the next block of source rows and returns the
    output rows that are complete; finish(rows=None) hands over the last
    block and returns the rest. The outputs of one image together have as
    many rows as its source; the stream then serves the next image. Row
    blocks may have any memory order; close() (or a with block) releases
    the library state."""

    def __init__(self, function, width, dtype, channels, out_dtype, trailing,
                 free, state):
        self.width, self.dtype, self.channels = width, dtype, channels
        self.out_dtype = out_dtype
        self._function, self._trailing = function, trailing
        self._free, self._state = free, state
        self._pending = []   # rows received but not yet handed over (copies)
        self._started = False

    # -- the caller's side

    def push(self, rows):
        src = self._rows(rows)
        if src.height == 0:
            return self._empty()
        if not self._started:
            held = sum(p.shape[0] for p in self._pending)
            if held + src.height < self._trailing + 2:
                self._pending.append(np.array(src.array))
                return self._empty()
            whole = self._joined(src.array)
            self._pending = [np.array(whole[-1:])]
            self._started = True
            first = self._rows(whole[:-1])
            return self._strip(first, STRIP_FIRST, first.height - self._trailing)
        out = [self._strip(self._rows(p), STRIP_MIDDLE, p.shape[0])
               for p in self._pending]
        self._pending = [np.array(src.array[-1:])]
        if src.height > 1:
            out.append(self._strip(self._rows(src.array[:-1]), STRIP_MIDDLE,
                                   src.height - 1))
        return np.concatenate(out)

    def finish(self, rows=None):
        src = None if rows is None else self._rows(rows)
        if src is not None and src.height == 0:
            src = None
        if not self._started:
            whole = self._joined(None if src is None else src.array)
            self._pending = []
            if whole is None:
                return self._empty()
            whole = self._rows(whole)
            return self._strip(whole, STRIP_WHOLE, whole.height)
        self._started = False
        out = []
        if src is None:
            last, = self._pending
            src = self._rows(last)
        else:
            out = [self._strip(self._rows(p), STRIP_MIDDLE, p.shape[0])
                   for p in self._pending]
        self._pending = []
        out.append(self._strip(src, STRIP_LAST, src.height + self._trailing))
        return np.concatenate(out)

    def close(self):
        if self._state:
            call(self._free, ctypes.byref(self._state))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    # -- the library's side

    def _rows(self, rows):
        img = A.image(rows, "rows", (self.dtype,), (self.channels,))
        if img.width != self.width:
            raise ValueError(f"rows are {img.width} wide; the stream serves "
                             f"width {self.width}")
        return img

    def _joined(self, rows):
        blocks = self._pending + ([] if rows is None else [rows])
        if not blocks:
            return None
        return blocks[0] if len(blocks) == 1 else np.concatenate(blocks)

    def _empty(self, rows=0):
        channels = (self.channels,) if self.channels > 1 else ()
        return np.empty((rows, self.width) + channels, self.out_dtype)

    def _strip(self, src, mode, out_rows, dst=None):
        """One strip call into `dst` (an Image of at least `out_rows` rows,
        by default a new one); returns the destination rows it wrote."""
        if not self._state:
            raise ValueError("the stream is closed")
        if dst is None:
            dst = A.output(None, "out", self._empty(max(out_rows, 1)).shape,
                           self.out_dtype)
        roi = Size(src.width, src.height)
        status = call(self._function, src.ptr, src.step, dst.ptr, dst.step,
                      ctypes.byref(roi), self._state, mode)
        return dst.array[:0 if status == STATUS_NO_OPERATION else roi.height]
