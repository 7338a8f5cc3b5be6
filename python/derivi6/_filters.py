"""Linear filters: Sobel derivatives, Laplace and box sums over whole images
or streams of row blocks, and the fixed 3x3 Sobel and Scharr derivatives.

Kernels are correlations with replicated borders; the output has the size of
the input. 8-bit sources give int16 results (exact, saturated), float32
sources float32.
"""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import call
from ._strips import STRIP_WHOLE, StripStream

U8, S8, F32, S16 = (np.dtype(np.uint8), np.dtype(np.int8),
                    np.dtype(np.float32), np.dtype(np.int16))

_RESULT = {"8u": ("8u16s", S16), "8s": ("8s16s", S16), "32f": ("32f", F32)}

# filter kind -> (exported name, state constructor)
_KINDS = {"sobel": ("Sobel", "ruxiSobelInitAlloc"),
          "laplace": ("Laplace", "ruxiLaplaceInitAlloc"),
          "box_sum": ("Blur", "ruxiBlurInitAlloc")}


class FilterStream(StripStream):
    """A Sobel, Laplace or box-sum filter of one image after another, fed as
    row blocks (H x width): see StripStream. `kind` is "sobel" (with dx, dy,
    ksize, y_flip), "laplace" or "box_sum" (with ksize)."""

    def __init__(self, kind, width, dtype=np.uint8, *, ksize=3, dx=1, dy=0,
                 y_flip=False):
        if kind not in _KINDS:
            raise ValueError(f"kind must be one of {sorted(_KINDS)}, "
                             f"not {kind!r}")
        dtype = np.dtype(dtype)
        if dtype not in (U8, S8, F32):
            raise TypeError(f"filters take uint8, int8 or float32, not {dtype}")
        width, ksize = A.i32(width, "width"), A.i32(ksize, "ksize")
        name, init = _KINDS[kind]
        suffix, code = A.TYPES[dtype]
        params = ((int(bool(y_flip)), A.i32(dx, "dx"), A.i32(dy, "dy"))
                  if kind == "sobel" else ())
        state = ctypes.c_void_p()
        call(init, width, code, ksize, *params, ctypes.byref(state))
        types, out_dtype = _RESULT[suffix]
        super().__init__(f"ruxi{name}_{types}_C1R", width, dtype, 1,
                         out_dtype, ksize // 2, "ruxiConvolFree", state)


def _whole(kind, img, out, **params):
    src = A.image(img, "img", (U8, S8, F32))
    stream = FilterStream(kind, max(src.width, 1), img.dtype, **params)
    try:
        if out is None:
            out = stream._empty(max(src.height, 0))
        return stream._strip(src, STRIP_WHOLE, src.height, out)
    finally:
        stream.close()


def sobel(img, dx=1, dy=0, ksize=3, *, y_flip=False, out=None):
    """Sobel derivative of order (dx, dy) with a ksize x ksize kernel (3, 5
    or 7); positive where values grow to the right (dx) or downwards (dy),
    or upwards with y_flip."""
    return _whole("sobel", img, out, dx=dx, dy=dy, ksize=ksize, y_flip=y_flip)


def laplace(img, ksize=3, *, out=None):
    """Laplacian with a ksize x ksize kernel (3, 5 or 7)."""
    return _whole("laplace", img, out, ksize=ksize)


def box_sum(img, ksize=3, *, out=None):
    """Unnormalised sum over the ksize x ksize box around each pixel."""
    return _whole("box_sum", img, out, ksize=ksize)


# ---------------------------------------------------------------------------
# Fixed 3x3 kernels: (exported operation, has a flip flag, source dtypes).

_ALL, _BYTES = (U8, S8, F32), (U8, S8)
_SOBEL3X3 = {"dx": ("Sobel3x3_Dx", False, _ALL),
             "dy": ("Sobel3x3_Dy", True, _ALL),
             "d2x": ("Sobel3x3_D2x", False, _BYTES),
             "d2y": ("Sobel3x3_D2y", False, _BYTES),
             "dxdy": ("Sobel3x3_DxDy", True, _BYTES)}
_SCHARR = {"dx": ("Scharr_Dx", False, _ALL), "dy": ("Scharr_Dy", True, _ALL)}


def _fixed(table, derivative, img, flip, shift, out):
    if derivative not in table:
        raise ValueError(f"derivative must be one of {sorted(table)}, "
                         f"not {derivative!r}")
    op, has_flag, dtypes = table[derivative]
    src = A.image(img, "img", dtypes)
    types, out_dtype = _RESULT[src.suffix]
    dst = A.output(out, "out", src.height, src.width, 1, out_dtype)
    # The result is built up in the destination row by row.
    if np.shares_memory(dst.array, img):
        raise ValueError("out must not overlap img")
    if flip and not has_flag:
        raise ValueError(f"{derivative} has no flip")
    args = [src.ptr, src.step, dst.ptr, dst.step]
    if has_flag:
        args.append(int(bool(flip)))
    args.append(src.size)
    if shift is not None:
        args.append(A.i32(shift, "shift"))
    call(f"ruxi{op}_{types}_C1R", *args)
    return dst.array


def sobel3x3(img, derivative="dx", *, flip=False, out=None):
    """Fixed 3x3 Sobel derivative: "dx", "dy", "d2x", "d2y" or "dxdy";
    flip negates the vertical derivative of "dy" and "dxdy"."""
    return _fixed(_SOBEL3X3, derivative, img, flip, None, out)


def scharr(img, derivative="dx", *, shift=0, flip=False, out=None):
    """Fixed 3x3 Scharr derivative ("dx" or "dy", 3 10 3 smoothing), scaled
    by 2^-shift (an arithmetic shift for 8-bit sources)."""
    return _fixed(_SCHARR, derivative, img, flip, shift, out)
