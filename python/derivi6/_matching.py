"""Template matching and the block kernels beneath it."""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import call, function

U8, S8, F32 = np.dtype(np.uint8), np.dtype(np.int8), np.dtype(np.float32)

METHODS = {"sqdiff": "SqDiff", "sqdiff_normed": "SqDiffNormed",
           "corr": "Corr", "corr_normed": "CorrNormed",
           "coeff": "Coeff", "coeff_normed": "CoeffNormed"}

# result types of the matching functions per source dtype
_MATCH_TYPES = {"8u": "8u32f", "8s": "8s32f", "32f": "32f"}


def match_template(img, tpl, method="coeff_normed"):
    """Slides `tpl` over `img` (both uint8, int8 or float32, one channel) and
    returns the float32 measure of every placement, (H - h + 1) x (W - w + 1);
    result (y, x) belongs to the template's top-left pixel on img[y, x]."""
    measure = METHODS.get(method)
    if measure is None:
        raise ValueError(f"method must be one of {sorted(METHODS)}, "
                         f"not {method!r}")
    src = A.image(img, "img", (U8, S8, F32))
    t = A.image(tpl, "tpl", (U8, S8, F32))
    A.same_dtype(src, t, ("img", "tpl"))
    n = ctypes.c_int()
    call(f"ruxiMatchTemplateGetBufSize_{measure}", src.size, t.size,
         src.code, ctypes.byref(n))
    buffer = np.empty(max(n.value, 1), np.uint8)
    dst = A.output(None, "out", src.height - t.height + 1,
                   src.width - t.width + 1, 1, F32)
    call(f"ruxiMatchTemplate_{measure}_{_MATCH_TYPES[src.suffix]}_C1R",
         src.ptr, src.step, src.size, t.ptr, t.step, t.size, dst.ptr,
         dst.step, buffer.ctypes.data)
    return dst.array


# kernel name per (operation, dtype suffix)
_BLOCK_KERNELS = {
    ("sum", "8u"): "m6_rxcvSumPixels_8u_C1",
    ("sum", "8s"): "m6_rxcvSumPixels_8s_C1",
    ("sum", "32f"): "rxcvSumPixels_32f_C1",
    ("sqdiff", "8u"): "m6_rxcvCmpBlocksL2_8u_C1",
    ("sqdiff", "8s"): "m6_rxcvCmpBlocksL2_8s_C1",
    ("sqdiff", "32f"): "rxcvCmpBlocksL2_32f_C1",
    ("dot", "8u"): "m6_rxcvCrossCorr_8u_C1",
    ("dot", "8s"): "m6_rxcvCrossCorr_8s_C1",
    ("dot", "32f"): "rxcvCrossCorr_32f_C1",
}


def _block(op, *vectors):
    dtypes = (U8, S8, F32)
    ptrs = [A.vector(v, f"v{k}", dtypes) for k, v in enumerate(vectors)]
    first = vectors[0]
    for v in vectors[1:]:
        if v.dtype != first.dtype or v.size != first.size:
            raise ValueError("the blocks differ in dtype or length")
    suffix = A.TYPES[first.dtype][0]
    return function(_BLOCK_KERNELS[op, suffix])(*ptrs, first.size)


def block_sum(v):
    """Sum of a contiguous block (uint8 modulo 2^32, int8 exact, float32 in
    double)."""
    return _block("sum", v)


def block_sqdiff(a, b):
    """Sum of squared differences of two contiguous blocks."""
    return _block("sqdiff", a, b)


def block_dot(a, b):
    """Sum of products of two contiguous blocks."""
    return _block("dot", a, b)
