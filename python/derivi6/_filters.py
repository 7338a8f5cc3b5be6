# SPDX-License-Identifier: BSD-3-Clause
"""Linear filters: Sobel derivatives, Laplace and box sums over whole images
or streams of row blocks, and the fixed 3x3 Sobel and Scharr derivatives.

Kernels are correlations, out(p) = sum_j c[j] img(p + j - r), with the
border replicated (rows above the image read as row 0, columns left of it
as column 0, and so on); the output has the input's size. 8-bit sources give
int16 results, float32 sources float32.
"""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import BAD_ARG, BAD_SIZE, call, fail
from ._strips import STRIP_WHOLE, StripStream, stream_width

U8, S8, F32, S16 = A.U8, A.S8, A.F32, A.S16

_RESULT = {"8u": ("8u16s", S16), "8s": ("8s16s", S16), "32f": ("32f", F32)}

# filter kind -> (exported name, state constructor)
_KINDS = {"sobel": ("Sobel", "ruxiSobelInitAlloc"),
          "laplace": ("Laplace", "ruxiLaplaceInitAlloc"),
          "box_sum": ("Blur", "ruxiBlurInitAlloc")}


def _params(kind, ksize, dx, dy):
    """The constructor's arguments after ksize, refusing what it would."""
    if kind not in _KINDS:
        raise ValueError(f"kind must be one of {sorted(_KINDS)}, "
                         f"not {kind!r}")
    init = _KINDS[kind][1]
    ksize = A.i32(ksize, "ksize")
    if ksize not in (3, 5, 7):
        raise fail(BAD_SIZE, init, f"ksize must be 3, 5 or 7, got {ksize}")
    if kind != "sobel":
        return ()
    dx, dy = A.i32(dx, "dx"), A.i32(dy, "dy")
    for name, order in (("dx", dx), ("dy", dy)):
        if not 0 <= order < ksize:
            raise fail(BAD_SIZE, init, f"{name} must be 0..{ksize - 1} for "
                                       f"ksize {ksize}, got {order}")
    return (dx, dy)


class FilterStream(StripStream):
    """A Sobel, Laplace or box-sum filter of one image after another, fed as
    row blocks of `width` pixels: push(rows) returns the output rows that
    are complete, finish(rows=None) the rest; together they equal the
    whole-image function. `kind` is "sobel" (with dx, dy, ksize, y_flip),
    "laplace" or "box_sum" (with ksize); `dtype` uint8, int8 or float32.

    >>> with derivi6.FilterStream("box_sum", 4, np.uint8) as s:
    ...     [s.push(np.ones((3, 4), np.uint8)).shape, s.finish().shape]
    [(1, 4), (2, 4)]
    """

    def __init__(self, kind, width, dtype=np.uint8, *, ksize=3, dx=1, dy=0,
                 y_flip=False):
        orders = _params(kind, ksize, dx, dy)
        name, init = _KINDS[kind]
        dtype = np.dtype(dtype)
        if dtype not in (U8, S8, F32):
            raise TypeError(f"filters take uint8, int8 or float32, not {dtype}")
        width = stream_width(width, init)
        suffix, code = A.TYPES[dtype]
        flip = (int(bool(y_flip)),) if kind == "sobel" else ()
        state = ctypes.c_void_p()
        call(init, width, code, ksize, *flip, *orders, ctypes.byref(state))
        types, out_dtype = _RESULT[suffix]
        super().__init__(f"ruxi{name}_{types}_C1R", width, dtype, 1,
                         out_dtype, ksize // 2, "ruxiConvolFree", state)


def _whole(kind, img, out, *, ksize, dx=1, dy=0, y_flip=False):
    src = A.image(img, "img", (U8, S8, F32))
    _params(kind, ksize, dx, dy)
    dst = A.output(out, "out", src.shape, _RESULT[src.suffix][1], (img,))
    if src.empty:
        return dst.done()
    with FilterStream(kind, src.width, src.array.dtype, ksize=ksize, dx=dx,
                      dy=dy, y_flip=y_flip) as stream:
        stream._strip(src, STRIP_WHOLE, src.height, dst)
    return dst.done()


_SATURATION = """
    8-bit results are exact where they fit int16 and saturate to
    -32768..32767 otherwise: every result of ksize 3 fits; ksize 7 results
    of 8-bit images saturate at strong edges (an isolated 255 pixel gives
    -160 x 255 for the Laplace); ksize 5 only with orders 0 or 4 in both
    directions.
"""


def sobel(img, dx=1, dy=0, ksize=3, *, y_flip=False, out=None):
    """Sobel derivative of order dx along the columns and dy along the rows,
    with a ksize x ksize kernel (3, 5 or 7): the correlation with the outer
    product of the order-dy and order-dx kernels, the coefficients of
    (1 + z)^(ksize - order - 1) (z - 1)^order (size 3: -1 0 1 for order 1,
    1 2 1 for order 0, 1 -2 1 for order 2). Orders 0..ksize - 1. An odd
    derivative is positive where values grow to the right (dx) or down the
    rows (dy); y_flip=True makes an odd dy positive upwards.

    img: uint8, int8 or float32, H x W; result int16 (8-bit) or float32,
    H x W. Border replicated. Units: the kernel's weighted sum of pixel
    values, not normalised (a ramp rising 1 per column gives 8 for ksize 3).
    {saturation}
    >>> ramp = np.tile(np.arange(5, dtype=np.uint8), (3, 1))
    >>> derivi6.sobel(ramp)[1].tolist()
    [4, 8, 8, 8, 4]
    """
    return _whole("sobel", img, out, ksize=ksize, dx=dx, dy=dy,
                  y_flip=y_flip)


def laplace(img, ksize=3, *, out=None):
    """Laplacian with a ksize x ksize kernel (3, 5 or 7): the second Sobel
    derivative along x smoothed along y plus the second along y smoothed
    along x (ksize 3: rows 2 0 2 / 0 -8 0 / 2 0 2).

    img: uint8, int8 or float32, H x W; result int16 (8-bit) or float32,
    H x W. Border replicated. Units: weighted sums of pixel values.
    {saturation}
    >>> spot = np.zeros((5, 5), np.uint8); spot[2, 2] = 100
    >>> derivi6.laplace(spot)[1:4, 1:4].tolist()
    [[200, 0, 200], [0, -800, 0], [200, 0, 200]]
    """
    return _whole("laplace", img, out, ksize=ksize)


def box_sum(img, ksize=3, *, out=None):
    """Unnormalised sum over the ksize x ksize box centred on each pixel
    (ksize 3, 5 or 7).

    img: uint8, int8 or float32, H x W; result int16 (8-bit; exact, at most
    49 x 255 = 12495) or float32, H x W. Border replicated. float32 sums run
    from row to row and carry the rounding of earlier rows.

    >>> img = np.full((3, 4), 10, np.uint8)
    >>> derivi6.box_sum(img)[0].tolist()
    [90, 90, 90, 90]
    """
    return _whole("box_sum", img, out, ksize=ksize)


A.shared_docs((sobel, laplace), saturation=_SATURATION)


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
    name = f"ruxi{op}_{types}_C1R"
    if flip and not has_flag:
        raise ValueError(f"{derivative} has no flip")
    if shift is not None:
        shift = A.i32(shift, "shift")
        if shift < 0:
            raise fail(BAD_ARG, name, f"shift must be at least 0, got {shift}")
    dst = A.output(out, "out", src.shape, out_dtype, (img,))
    # The result is built up in the destination row by row.
    if out is not None and np.shares_memory(out, img):
        raise ValueError("out must not overlap img")
    if src.empty:
        return dst.done()
    if src.height < 2:
        raise fail(BAD_SIZE, name, f"img needs at least 2 rows, got "
                                   f"{src.height}")
    if name == "ruxiSobel3x3_D2x_8u16s_C1R" and src.step > dst.step:
        # this member also wants a destination step of at least the source's
        src = A.image(src.array.copy(), "img", dtypes)
    args = [src.ptr, src.step, dst.ptr, dst.step]
    if has_flag:
        args.append(int(bool(flip)))
    args.append(src.size)
    if shift is not None:
        args.append(shift)
    call(name, *args)
    return dst.done()


def sobel3x3(img, derivative="dx", *, flip=False, out=None):
    """Fixed 3x3 Sobel derivative, as a correlation with the outer product
    of a vertical and a horizontal kernel: "dx" (-1 0 1 across, 1 2 1 down),
    "dy" (1 2 1 across, -1 0 1 down), "d2x" (1 -2 1 across, 1 2 1 down),
    "d2y" (1 2 1 across, 1 -2 1 down) or "dxdy" (-1 0 1 both ways).
    flip=True negates the vertical derivative of "dy" and "dxdy" (positive
    upwards).

    img: uint8, int8 (every derivative) or float32 ("dx", "dy"), H x W with
    at least 2 rows; result int16 (8-bit; exact, |v| <= 16 x 255) or
    float32, H x W. Border replicated. `out` must not overlap img.

    >>> ramp = np.tile(np.arange(5, dtype=np.uint8), (3, 1))
    >>> derivi6.sobel3x3(ramp, "dx")[1].tolist()
    [4, 8, 8, 8, 4]
    """
    return _fixed(_SOBEL3X3, derivative, img, flip, None, out)


def scharr(img, derivative="dx", *, shift=0, flip=False, out=None):
    """Fixed 3x3 Scharr derivative: "dx" (-1 0 1 across, 3 10 3 down) or
    "dy" (3 10 3 across, -1 0 1 down; flip=True negates it), scaled by
    2^-shift: 8-bit results are shifted right arithmetically by shift & 31
    (rounding towards minus infinity), float32 ones multiplied by 2^-shift.

    img: uint8, int8 or float32, H x W with at least 2 rows; result int16
    (8-bit; exact, |v| <= 16 x 255) or float32, H x W. Border replicated.
    `out` must not overlap img.

    >>> ramp = np.tile(np.arange(5, dtype=np.uint8), (3, 1))
    >>> derivi6.scharr(ramp, "dx", shift=1)[1].tolist()
    [8, 16, 16, 16, 8]
    """
    return _fixed(_SCHARR, derivative, img, flip, shift, out)
