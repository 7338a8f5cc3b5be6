"""Canny edges and corner eigenvalues."""

import ctypes

import numpy as np

from . import _arrays as A
from ._filters import sobel
from ._native import call

U8, S8, F32, S16 = (np.dtype(np.uint8), np.dtype(np.int8),
                    np.dtype(np.float32), np.dtype(np.int16))


def _work_buffer(query, *args):
    n = ctypes.c_int()
    call(query, *args, ctypes.byref(n))
    return np.empty(max(n.value, 1), np.uint8)


def canny_derivatives(dx, dy, low, high, out=None):
    """Canny edge map (255 on edges, else 0) from int16 x and y derivatives.
    Magnitude |dx| + |dy|; local maxima above `low` that are 8-connected
    through such maxima to one above `high` are edges."""
    gx = A.image(dx, "dx", (S16,))
    gy = A.image(dy, "dy", (S16,))
    A.same_size(gx, gy)
    dst = A.output(out, "out", gx.height, gx.width, 1, U8)
    buffer = _work_buffer("ruxiCannyGetSize", gx.size)
    call("ruxiCanny_16s8u_C1R", gx.ptr, gx.step, gy.ptr, gy.step, dst.ptr,
         dst.step, gx.size, A.f32(low, "low"), A.f32(high, "high"),
         buffer.ctypes.data)
    return dst.array


def canny(img, low, high, ksize=3, out=None):
    """Canny edges of a uint8 or int8 image, from its ksize x ksize Sobel
    derivatives (3, 5 or 7)."""
    A.image(img, "img", (U8, S8))
    return canny_derivatives(sobel(img, 1, 0, ksize), sobel(img, 0, 1, ksize),
                             low, high, out)


def _corners(name, channels, img, aperture, block):
    src = A.image(img, "img", (U8, S8, F32))
    aperture, block = A.i32(aperture, "aperture"), A.i32(block, "block")
    buffer = _work_buffer(f"ruxi{name}GetSize", src.width, aperture, block)
    dst = A.output(None, "out", src.height, src.width, channels, F32)
    types = "32f" if src.suffix == "32f" else src.suffix + "32f"
    call(f"ruxi{name}_{types}_C1R", src.ptr, src.step, dst.ptr, dst.step,
         src.size, aperture, block, buffer.ctypes.data)
    return dst.array


def min_eigen_val(img, aperture=3, block=3):
    """The smaller eigenvalue of the gradient covariance over each
    block x block neighbourhood (Sobel derivatives of size `aperture`)."""
    return _corners("MinEigenVal", 1, img, aperture, block)


def eigen_vals_vecs(img, aperture=3, block=3):
    """H x W x 6: eigenvalues l1 >= l2 of the gradient covariance and their
    unit eigenvectors (x1, y1), (x2, y2)."""
    return _corners("EigenValsVecs", 6, img, aperture, block)
