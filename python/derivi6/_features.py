# SPDX-License-Identifier: BSD-3-Clause
"""Feature detection: Canny edges and corner eigenvalues."""

import ctypes

import numpy as np

from . import _arrays as A
from ._filters import sobel
from ._native import BAD_ARG, BAD_SIZE, call, fail

U8, S8, F32, S16 = A.U8, A.S8, A.F32, A.S16


def _work_buffer(query, *args):
    n = ctypes.c_int()
    call(query, *args, ctypes.byref(n))
    return np.empty(max(n.value, 1), np.uint8)


def _thresholds(low, high):
    low, high = A.f32(low, "low"), A.f32(high, "high")
    if not 0 <= low <= high:
        raise fail(BAD_ARG, "ruxiCanny_16s8u_C1R",
                   f"low must be at least 0 and high at least low, got "
                   f"low={low:g}, high={high:g}")
    return low, high


_CANNY = """
    Edges use the L1 magnitude m = |dx| + |dy|. A pixel with m > low is a
    candidate; it survives when m is larger than at both neighbours along
    its gradient direction (horizontal when |dy| < 0.4142 |dx|, vertical
    when |dy| > 2.4142 |dx|, else the diagonal matching the signs).
    Survivors with m > high are edges, and so is every survivor
    8-connected to an edge through survivors. Result: uint8 H x W, 255 on
    edges, 0 elsewhere; pixels outside the image count as m = 0.
"""


def canny_derivatives(dx, dy, low, high, out=None):
    """Canny edge map from x and y derivatives (int16 H x W each, e.g. from
    sobel); 0 <= low <= high, in the derivatives' units.
    {canny}
    >>> dx = np.zeros((3, 5), np.int16); dx[:, 2] = 400
    >>> derivi6.canny_derivatives(dx, np.zeros_like(dx), 100, 200)[1].tolist()
    [0, 0, 255, 0, 0]
    """
    gx = A.image(dx, "dx", (S16,))
    gy = A.image(dy, "dy", (S16,))
    A.same_size(gx, gy, names=("dx", "dy"))
    low, high = _thresholds(low, high)
    dst = A.output(out, "out", gx.shape, U8, (dx, dy))
    if gx.empty:
        return dst.done()
    buffer = _work_buffer("ruxiCannyGetSize", gx.size)
    call("ruxiCanny_16s8u_C1R", gx.ptr, gx.step, gy.ptr, gy.step, dst.ptr,
         dst.step, gx.size, low, high, buffer.ctypes.data)
    return dst.done()


def canny(img, low, high, ksize=3, out=None):
    """Canny edges of a uint8 or int8 H x W image, from its ksize x ksize
    Sobel derivatives (ksize 3, 5 or 7; borders replicated; see sobel, whose
    ksize 7 derivatives saturate at strong edges); 0 <= low <= high, in the
    units of those derivatives (ksize 3: 8 per grey level per pixel of
    slope).
    {canny}
    >>> img = np.array([[0, 0, 0, 100, 200, 200, 200, 200]] * 6, np.uint8)
    >>> derivi6.canny(img, 100, 300)[2].tolist()
    [0, 0, 0, 255, 0, 0, 0, 0]
    """
    src = A.image(img, "img", (U8, S8))
    low, high = _thresholds(low, high)
    dx = sobel(src.array, 1, 0, ksize)
    return canny_derivatives(dx, sobel(src.array, 0, 1, ksize), low, high,
                             out)


A.shared_docs((canny_derivatives, canny), canny=_CANNY)


def _corners(name, channels, img, aperture, block, out):
    src = A.image(img, "img", (U8, S8, F32))
    aperture, block = A.i32(aperture, "aperture"), A.i32(block, "block")
    for what, n in (("aperture", aperture), ("block", block)):
        if n not in (3, 5, 7):
            raise fail(BAD_SIZE, f"ruxi{name}GetSize",
                       f"{what} must be 3, 5 or 7, got {n}")
    shape = src.shape + ((channels,) if channels > 1 else ())
    dst = A.output(out, "out", shape, F32, (img,))
    if src.empty:
        return dst.done()
    buffer = _work_buffer(f"ruxi{name}GetSize", src.width, aperture, block)
    types = "32f" if src.suffix == "32f" else src.suffix + "32f"
    call(f"ruxi{name}_{types}_C1R", src.ptr, src.step, dst.ptr, dst.step,
         src.size, aperture, block, buffer.ctypes.data)
    return dst.done()


_CORNERS = """
    With dx, dy the Sobel derivatives of size `aperture` (3, 5 or 7;
    borders replicated) and sums over the block x block neighbourhood
    (3, 5 or 7; borders replicated), the gradient covariance is
    [[A, B], [B, C]] with A = s sum dx^2, B = s sum dx dy, C = s sum dy^2
    and s = 1 / (255 (2^(aperture - 1) block)^2), so 8-bit images give
    values of order 1. img: uint8, int8 or float32, H x W.
"""


def min_eigen_val(img, aperture=3, block=3, out=None):
    """The smaller eigenvalue of the gradient covariance at each pixel, a
    corner strength: float32 H x W.
    {corners}
    >>> img = np.zeros((9, 9), np.uint8); img[4:, 4:] = 255
    >>> int(np.argmax(derivi6.min_eigen_val(img)))   # flat index of row 4, col 4
    40
    """
    return _corners("MinEigenVal", 1, img, aperture, block, out)


def eigen_vals_vecs(img, aperture=3, block=3, out=None):
    """Eigenvalues and eigenvectors of the gradient covariance at each pixel:
    float32 H x W x 6 holding l1 >= l2, then the unit eigenvector of l1
    and that of l2, each as (x, y) components (x along the columns, y down
    the rows, the order of dx and dy). All six are 0 where
    min(A, C) < 0.01 max(A, C) or AC - B^2 < 0.01 max(A, C), and
    A, C, 1, 0, 0, 1 where |B| < 0.01 max(A, C).
    {corners}
    >>> img = np.zeros((7, 7), np.uint8); img[3:, 3:] = 255
    >>> derivi6.eigen_vals_vecs(img).shape
    (7, 7, 6)
    """
    return _corners("EigenValsVecs", 6, img, aperture, block, out)


A.shared_docs((min_eigen_val, eigen_vals_vecs), corners=_CORNERS)
