# SPDX-License-Identifier: BSD-3-Clause
"""Template matching and the block kernels beneath it."""

import ctypes

import numpy as np

from . import _arrays as A
from ._native import BAD_SIZE, call, fail, function

U8, S8, F32 = A.U8, A.S8, A.F32

METHODS = {"sqdiff": "SqDiff", "sqdiff_normed": "SqDiffNormed",
           "corr": "Corr", "corr_normed": "CorrNormed",
           "coeff": "Coeff", "coeff_normed": "CoeffNormed"}

# result types of the matching functions per source dtype
_MATCH_TYPES = {"8u": "8u32f", "8s": "8s32f", "32f": "32f"}


def match_template(img, tpl, method="coeff_normed", out=None):
    """Slides the template `tpl` over `img` and scores every placement:
    result[row, col] belongs to the template's top-left pixel on
    img[row, col], so the result is (H - h + 1) x (W - w + 1) and the best
    placement is a (row, col) peak, e.g. min_max_loc(result)[3] for the
    "corr" and "coeff" methods, [2] for "sqdiff".

    With the window I under the template T, N = h * w, K = sum (I - T)^2
    (the sqdiff methods) or sum I * T (the others), S1 = sum I,
    S2 = sum I^2, T1 = sum T, T2 = sum T^2, eps = 2^-23 and
    rs(v) = 1 / sqrt(v), the methods are "sqdiff" and "corr": K;
    "sqdiff_normed" and "corr_normed": K rs(|S2| + eps) rs(|T2| + eps);
    "coeff": K - S1 T1 / N; "coeff_normed": (K - S1 T1 / N)
    rs(|S2 - S1^2 / N| + eps) rs(|T2 - T1^2 / N| + eps), a correlation
    coefficient in -1..1.

    img, tpl: one channel, both uint8, both int8 or both float32, tpl no
    larger than img and at least 1 x 1. Result float32: 8-bit sums are
    exact, float32 sums double; the formula runs in double and is rounded
    once. No border: the template stays inside the image.

    >>> img = np.zeros((6, 8), np.uint8); img[2:4, 5:7] = [[9, 3], [4, 8]]
    >>> derivi6.min_max_loc(derivi6.match_template(img, img[2:4, 5:7]))[3]
    (2, 5)
    """
    measure = METHODS.get(method)
    if measure is None:
        raise ValueError(f"method must be one of {sorted(METHODS)}, "
                         f"not {method!r}")
    src = A.image(img, "img", (U8, S8, F32))
    t = A.image(tpl, "tpl", (U8, S8, F32))
    A.same_dtype(src, t, ("img", "tpl"))
    name = f"ruxiMatchTemplate_{measure}_{_MATCH_TYPES[src.suffix]}_C1R"
    if t.empty or t.height > src.height or t.width > src.width:
        raise fail(BAD_SIZE, name,
                   f"tpl of shape {t.shape} must be at least 1 x 1 and no "
                   f"larger than img of shape {src.shape}")
    dst = A.output(out, "out", (src.height - t.height + 1,
                                src.width - t.width + 1), F32, (img, tpl))
    n = ctypes.c_int()
    call(f"ruxiMatchTemplateGetBufSize_{measure}", src.size, t.size,
         src.code, ctypes.byref(n))
    buffer = np.empty(max(n.value, 1), np.uint8)
    call(name, src.ptr, src.step, src.size, t.ptr, t.step, t.size, dst.ptr,
         dst.step, buffer.ctypes.data)
    return dst.done()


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


def _block(op, *arrays):
    names = ["v"] if len(arrays) == 1 else ["a", "b"]
    blocks = [A.vector(v, n, (U8, S8, F32)) for v, n in zip(arrays, names)]
    first = blocks[0]
    for other, name in zip(blocks[1:], names[1:]):
        A.same_dtype(first, other, (names[0], name))
        if other.width != first.width:
            raise ValueError(f"a and b differ in length: {first.width} and "
                             f"{other.width}")
    return function(_BLOCK_KERNELS[op, first.suffix])(
        *[b.ptr for b in blocks], first.width)


_BLOCKS = """
    Blocks: arrays of any shape and memory order, all elements in C order,
    uint8, int8 or float32 (one dtype). 8-bit results are exact Python
    ints, float32 ones accumulated in double. Empty blocks give 0.
"""


def block_sum(v):
    """Sum of the elements of a block (uint8: modulo 2^32).
    {blocks}
    >>> derivi6.block_sum(np.array([200, 100, 50], np.uint8))
    350
    """
    return _block("sum", v)


def block_sqdiff(a, b):
    """Sum of squared differences of two blocks of one length.
    {blocks}
    >>> derivi6.block_sqdiff(np.array([1, 5], np.int8), np.array([4, 1], np.int8))
    25
    """
    return _block("sqdiff", a, b)


def block_dot(a, b):
    """Sum of products of two blocks of one length.
    {blocks}
    >>> derivi6.block_dot(np.array([1, 2, 3], np.int8), np.array([4, 5, 6], np.int8))
    32
    """
    return _block("dot", a, b)


A.shared_docs((block_sum, block_sqdiff, block_dot), blocks=_BLOCKS)
