#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Times derivi6 against the libraries a user would pick instead: NumPy,
SciPy's ndimage, scikit-image and libvips, on the same images, and writes
one table.

Every row runs the same operation on the same input through derivi6 and
through each peer that has a comparable operation. The implementations of a
row are timed in interleaved rounds (derivi6, then each peer, then again),
so a burst of load from elsewhere hits all of them alike, and each reports
the median of its rounds. Only the operation is timed: inputs, outputs,
states and work buffers are made beforehand, as a program calling the
operation in a loop would have them. Everything runs on one thread: the
thread variables below are set before NumPy loads, SciPy's filters and
scikit-image's kernels are single-threaded, and libvips runs with
vips_concurrency_set(1) and its operation cache off.

derivi6 is called through ctypes with its argument types declared once
(about a microsecond per call, a few per cent of the smallest row).

Usage: peers.py [--out RESULTS.md] [--budget SECONDS] [--sizes 640x480,...]
                [--only NAME,...]
"""

import os

for _v in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS",
           "NUMEXPR_NUM_THREADS", "VECLIB_MAXIMUM_THREADS"):
    os.environ[_v] = "1"

import argparse  # noqa: E402
import ctypes  # noqa: E402

# The peers allocate their results and temporaries on every call. A program
# that calls them in a loop soon reuses that memory, but whether glibc keeps
# it or hands it back to the system (to fault it in again, page by page, on
# the next call) depends on what else the process has allocated: scikit-image's
# match_template took 15-22 ms or 130-200 ms at 640x480 in different runs.
# Fixing glibc's thresholds where its own adjustment ends up (blocks up to
# 32 MiB from the heap) and never trimming the heap gives every peer the
# reused memory of a long-running program, in every run.
try:
    _libc = ctypes.CDLL("libc.so.6")
    _libc.mallopt(-3, 32 << 20)  # M_MMAP_THRESHOLD
    _libc.mallopt(-1, 1 << 30)   # M_TRIM_THRESHOLD
except (OSError, AttributeError):
    pass
import math  # noqa: E402
import platform  # noqa: E402
import statistics  # noqa: E402
import struct  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import time  # noqa: E402
import zlib  # noqa: E402
from ctypes import byref, c_double, c_float, c_int, c_void_p  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, os.pardir, os.pardir))
BUILD = os.environ.get("PEERS_BUILD", os.path.join(ROOT, "build"))
os.environ.setdefault("DERIVI6_LIBRARY",
                      os.path.join(BUILD, "src", "libderivi6.so.2"))
sys.path.insert(0, os.path.join(ROOT, "python"))
sys.dont_write_bytecode = True  # leave no caches in the source tree

import numpy as np  # noqa: E402
import scipy  # noqa: E402
from scipy import ndimage as ndi  # noqa: E402

from derivi6._native import FillRegion, Point, Size, function  # noqa: E402
from derivi6 import version as d6_version  # noqa: E402

try:
    import skimage
    from skimage import feature as skf, morphology as skm
    from skimage import segmentation as sks, transform as skt
except ImportError:  # the peers mode of install-deps.sh brings it
    skimage = None

IMAGES = os.environ.get("PEERS_IMAGES", os.path.join(ROOT, "tools", "sample"))
SIZES = [(640, 480), (1920, 1080), (4096, 4096)]


# ---------------------------------------------------------------------------
# libvips through the small C library next to this script.

class Vips:
    def __init__(self, path):
        lib = ctypes.CDLL(path)
        self.lib = lib
        for name in ("pv_wrap", "pv_absdiff", "pv_conv", "pv_morph", "pv_spcor",
                     "pv_canny", "pv_atan2"):
            getattr(lib, name).restype = c_void_p
        lib.pv_wrap.argtypes = [c_void_p, c_int, c_int, c_int]
        lib.pv_absdiff.argtypes = [c_void_p, c_void_p]
        lib.pv_conv.argtypes = [c_void_p, c_void_p, c_int, c_int]
        lib.pv_morph.argtypes = [c_void_p, c_void_p, c_int, c_int, c_int]
        lib.pv_spcor.argtypes = [c_void_p, c_void_p]
        lib.pv_canny.argtypes = [c_void_p, c_double]
        lib.pv_atan2.argtypes = [c_void_p, c_void_p]
        lib.pv_fetch.argtypes = [c_void_p, c_void_p, c_int, c_int, c_int]
        lib.pv_unref.argtypes = [c_void_p]
        lib.pv_mean_stddev.argtypes = [c_void_p, c_void_p]
        lib.pv_min_max.argtypes = [c_void_p, c_void_p]
        lib.pv_flood.argtypes = [c_void_p, c_int, c_int, c_double]
        lib.pv_width.argtypes = lib.pv_height.argtypes = [c_void_p]
        lib.pv_version.restype = ctypes.c_char_p
        lib.pv_error.restype = ctypes.c_char_p
        if lib.pv_init() != 0:
            raise OSError("vips_init failed")
        self.version = lib.pv_version().decode()
        self.threads = lib.pv_concurrency()
        self._keep = []

    FORMATS = {np.dtype(np.uint8): 0, np.dtype(np.int16): 1,
               np.dtype(np.int32): 2, np.dtype(np.float32): 3,
               np.dtype(np.float64): 4}

    def wrap(self, a):
        """A vips image over the array's memory (kept alive with it)."""
        self._keep.append(a)
        h, w = a.shape
        im = self.lib.pv_wrap(a.ctypes.data, w, h, self.FORMATS[a.dtype])
        if not im:
            raise RuntimeError(self.lib.pv_error().decode())
        return im

    def fetch(self, im, shape, dtype):
        """The pixels of a computed image (dropping it); None when its size
        differs from `shape`."""
        if not im:
            raise RuntimeError(self.lib.pv_error().decode())
        w, h = self.lib.pv_width(im), self.lib.pv_height(im)
        if (h, w) != tuple(shape):
            self.lib.pv_unref(im)
            return None
        out = np.empty(shape, dtype)
        if self.lib.pv_fetch(im, out.ctypes.data, w, h, self.FORMATS[out.dtype]):
            raise RuntimeError("pv_fetch failed")
        return out

    def image_op(self, call, shape, dtype):
        """An operation returning a computed image: timed runs drop it, the
        check fetches it."""
        return VipsOp(self, call, shape, dtype)


class VipsOp:
    def __init__(self, vips, call, shape, dtype):
        self.vips, self.call, self.shape, self.dtype = vips, call, shape, dtype

    def run(self):
        self.vips.lib.pv_unref(self.call())

    def first(self):
        return self.vips.fetch(self.call(), self.shape, self.dtype)


def load_vips():
    path = os.environ.get("PEERS_VIPS", os.path.join(BUILD, "peers", "libvips_peer.so"))
    try:
        return Vips(path)
    except OSError as e:
        print(f"libvips peer not available ({e}); its column stays empty",
              file=sys.stderr)
        return None


# ---------------------------------------------------------------------------
# derivi6 calls, run in a C loop (call_loop.c) so that ctypes costs one call
# per timed sample and not one per operation.

class PvCall(ctypes.Structure):
    _fields_ = [("fn", c_void_p), ("nfloat", c_int),
                ("i", ctypes.c_int64 * 10), ("f", c_float * 2)]


_loop = ctypes.CDLL(os.environ.get("PEERS_LOOP",
                                   os.path.join(BUILD, "peers", "libpeer_loop.so")))
_loop.pv_run.argtypes = [c_void_p, c_int, c_int]


def _int_arg(a):
    if a is None:
        return 0
    if isinstance(a, np.ndarray):
        return a.ctypes.data
    if isinstance(a, ctypes._Pointer):
        return ctypes.cast(a, c_void_p).value
    if isinstance(a, (Size, Point)):
        first, second = (a.width, a.height) if isinstance(a, Size) else (a.x, a.y)
        return (first & 0xFFFFFFFF) | ((second & 0xFFFFFFFF) << 32)
    if isinstance(a, ctypes._Pointer) or hasattr(a, "_b_base_") or \
            isinstance(a, (ctypes.Structure, ctypes.Array, ctypes._SimpleCData)):
        return ctypes.addressof(a)
    return int(a)


class Calls:
    """derivi6 calls: [(function name, integer-class arguments, float
    arguments)]. An argument that is an array or a ctypes object passes its
    address; Size and Point pass by value. `result` gives what the check
    compares."""

    def __init__(self, calls, result, reset=None):
        self.keep = calls
        self.array = (PvCall * len(calls))()
        for k, (name, ints, floats) in enumerate(calls):
            c = self.array[k]
            c.fn = ctypes.cast(function(name), c_void_p).value
            c.nfloat = len(floats)
            for j, a in enumerate(ints):
                c.i[j] = _int_arg(a)
            for j, v in enumerate(floats):
                c.f[j] = v
        self.result, self.reset = result, reset

    def run_n(self, n):
        status = _loop.pv_run(self.array, len(self.array), n)
        if status < 0:
            raise RuntimeError(f"derivi6 returned {status}")

    def first(self):
        if self.reset:
            self.reset()
        self.run_n(1)
        r = self.result()
        return r.copy() if isinstance(r, np.ndarray) else r


# ---------------------------------------------------------------------------
# Inputs: the sample photographs scaled to each size, and data derived from
# them (thresholded masks, gradient fields).

def read_png_grey(path):
    """An 8-bit greyscale or RGB PNG (non-interlaced) as a grey uint8 array."""
    data = open(path, "rb").read()
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or interlace or colour not in (0, 2):
        raise ValueError(f"{path}: unsupported PNG layout")
    ch = 1 if colour == 0 else 3
    raw = np.frombuffer(zlib.decompress(idat), np.uint8).reshape(h, 1 + w * ch)
    out = np.zeros((h, w * ch), np.int32)
    prev = np.zeros(w * ch, np.int32)
    for y in range(h):
        f, line = raw[y, 0], raw[y, 1:].astype(np.int32)
        if f == 0:
            cur = line
        elif f == 2:
            cur = (line + prev) & 255
        else:
            cur = np.zeros_like(line)
            for x in range(w * ch):
                a = cur[x - ch] if x >= ch else 0
                b = prev[x]
                c = prev[x - ch] if x >= ch else 0
                if f == 1:
                    p = a
                elif f == 3:
                    p = (a + b) >> 1
                else:
                    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                    p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                cur[x] = (line[x] + p) & 255
        out[y] = cur
        prev = cur
    img = out.reshape(h, w, ch)
    if ch == 3:
        img = (img * np.array([299, 587, 114])).sum(axis=2) // 1000
    else:
        img = img[:, :, 0]
    return img.astype(np.uint8)


def resize(img, w, h):
    """Bilinear scaling to w x h."""
    H, W = img.shape
    ys = np.clip((np.arange(h) + 0.5) * H / h - 0.5, 0, H - 1)
    xs = np.clip((np.arange(w) + 0.5) * W / w - 0.5, 0, W - 1)
    y0, x0 = ys.astype(int), xs.astype(int)
    y1, x1 = np.minimum(y0 + 1, H - 1), np.minimum(x0 + 1, W - 1)
    fy, fx = (ys - y0)[:, None], (xs - x0)[None, :]
    f = img.astype(np.float64)
    top = f[y0][:, x0] * (1 - fx) + f[y0][:, x1] * fx
    bottom = f[y1][:, x0] * (1 - fx) + f[y1][:, x1] * fx
    return np.ascontiguousarray(np.rint(top * (1 - fy) + bottom * fy).astype(np.uint8))


class Inputs:
    def __init__(self):
        self.photos = {}
        for name in ("camera", "brick", "coins"):
            self.photos[name] = read_png_grey(os.path.join(IMAGES, name + ".png"))
        self.cache = {}

    def photo(self, name, w, h):
        key = (name, w, h)
        if key not in self.cache:
            self.cache[key] = resize(self.photos[name], w, h)
        return self.cache[key]


# ---------------------------------------------------------------------------
# Rows. Each builder returns the derivi6 callable and a list of peers:
# (library, variant, callable, agreement) where agreement is a function of
# the two results returning the check's text, or a text saying why the
# definitions differ. Callables return their result (used for the check on
# the first run; the timed runs ignore it).

TYPE8U, TYPE32F = 1, 9


def exact(a, b):
    if b is None:
        return "n/a (size differs)"
    a, b = np.asarray(a), np.asarray(b)
    if a.shape != b.shape:
        return f"MISMATCH shape {a.shape} vs {b.shape}"
    bad = np.count_nonzero(a != b)
    return "= exact" if bad == 0 else f"MISMATCH ({bad} values differ)"


def close(tol, rel=False):
    def check(a, b):
        if b is None:
            return "n/a (size differs)"
        a, b = np.asarray(a, np.float64), np.asarray(b, np.float64)
        if a.shape != b.shape:
            return f"MISMATCH shape {a.shape} vs {b.shape}"
        scale = max(np.max(np.abs(a)), 1e-300) if rel else 1.0
        err = np.max(np.abs(a - b)) / scale
        return (f"~ within {err:.1e}" if err <= tol else
                f"MISMATCH (max diff {err:.2e})")
    return check


def differs(text):
    return lambda a, b: "differs: " + text


def d6(name):
    return function(name)


def row_absdiff(inp, w, h, vips):
    a, b = inp.photo("camera", w, h), inp.photo("brick", w, h)
    o = np.empty_like(a)
    size = Size(w, h)
    o1, o2, o3 = np.empty_like(a), np.empty_like(a), np.empty_like(a)

    mine = Calls([("ruxiAbsDiff_8u_C1R", [a, w, b, w, o, w, size], [])], lambda: o)

    def numpy_():
        return np.subtract(np.maximum(a, b, out=o1), np.minimum(a, b, out=o2), out=o3)
    peers = [("numpy", "max(a,b) - min(a,b) into given arrays", numpy_, exact)]
    if vips:
        va, vb = vips.wrap(a), vips.wrap(b)
        peers.append(("libvips", "abs(subtract) cast to uchar",
                      vips.image_op(lambda: vips.lib.pv_absdiff(va, vb), (h, w), np.uint8),
                      exact))
    return mine, peers


def row_running_avg(inp, w, h, vips):
    src = inp.photo("camera", w, h)
    start = inp.photo("brick", w, h).astype(np.float32)
    acc, acc2, tmp = start.copy(), start.copy(), np.empty_like(start)
    alpha = 0.05
    size = Size(w, h)

    mine = Calls([("ruxiAddWeighted_8u32f_C1IR", [src, w, acc, 4 * w, size], [alpha])],
                 lambda: acc)

    def numpy_():
        np.subtract(src, acc2, out=tmp)
        np.multiply(tmp, np.float32(alpha), out=tmp)
        np.add(acc2, tmp, out=acc2)
        return acc2

    def check(a, b):  # one step from the same start
        np.copyto(acc, start)
        np.copyto(acc2, start)
        return exact(mine.first(), numpy_())
    return mine, [("numpy", "acc += (src - acc) * alpha, float32, in place",
                   numpy_, check)]


def row_mean_std(inp, w, h, vips):
    a = inp.photo("camera", w, h)
    size = Size(w, h)
    m, s = c_double(), c_double()

    mine = Calls([("ruxiMean_StdDev_8u_C1R", [a, w, size, m, s], [])],
                 lambda: (m.value, s.value))
    peers = [("numpy", "a.mean(), a.std()", lambda: (a.mean(), a.std()), close(1e-9))]
    if vips:
        va, out = vips.wrap(a), (c_double * 2)()

        def v():
            vips.lib.pv_mean_stddev(va, out)
            return (out[0], out[1])
        peers.append(("libvips", "vips_avg + vips_deviate (sample std dev)", v,
                      close(1e-3)))
    return mine, peers


def row_min_max(inp, w, h, vips):
    a = inp.photo("coins", w, h)
    size = Size(w, h)
    lo, hi, plo, phi = c_float(), c_float(), Point(), Point()

    mine = Calls([("ruxiMinMaxIndx_8u_C1R", [a, w, size, lo, hi, ctypes.pointer(plo), ctypes.pointer(phi)], [])],
                 lambda: (lo.value, hi.value, plo.x, plo.y, phi.x, phi.y))

    def numpy_():
        i, j = int(a.argmin()), int(a.argmax())
        return (a.flat[i], a.flat[j], i % w, i // w, j % w, j // w)

    def scipy_():
        mn, mx, pmn, pmx = ndi.extrema(a)
        return (mn, mx, pmn[1], pmn[0], pmx[1], pmx[0])
    peers = [("numpy", "argmin, argmax", numpy_, exact),
             ("scipy", "ndimage.extrema", scipy_, exact)]
    if vips:
        va, out = vips.wrap(a), (c_double * 6)()

        def v():
            vips.lib.pv_min_max(va, out)
            return tuple(out)
        peers.append(("libvips", "vips_min + vips_max with x, y", v, exact))
    return mine, peers


def _mask(inp, w, h):
    m = inp.photo("brick", w, h) > 100
    return m, m.view(np.uint8)


def row_norm_l1(inp, w, h, vips):
    a = inp.photo("camera", w, h)
    m, m8 = _mask(inp, w, h)
    f, size, r = d6("ruxiNorm_L1_8u_C1MR"), Size(w, h), c_double()

    mine = Calls([(f.__name__, [a, w, m8, w, size, r], [])], lambda: r.value)
    return mine, [
        ("numpy", "a.sum(where=mask, dtype=uint64)",
         lambda: float(a.sum(where=m, dtype=np.uint64)), exact),
        ("scipy", "ndimage.sum_labels(a, mask)",
         lambda: float(ndi.sum_labels(a, m8)), exact)]


def row_norm_l2(inp, w, h, vips):
    a = inp.photo("camera", w, h)
    m, m8 = _mask(inp, w, h)
    f, size, r = d6("ruxiNorm_L2_8u_C1MR"), Size(w, h), c_double()

    mine = Calls([(f.__name__, [a, w, m8, w, size, r], [])], lambda: r.value)

    def numpy_():
        v = a[m].astype(np.float64)
        return math.sqrt(np.dot(v, v))

    def numpy_int():
        return math.sqrt(np.square(a, dtype=np.uint32).sum(where=m, dtype=np.uint64))
    return mine, [("numpy", "sqrt(dot) of a[mask] as float64", numpy_, close(1e-12, True)),
                  ("numpy", "sqrt(sum(square(a), where=mask))", numpy_int, close(1e-12, True))]


class ConvState:
    """A derivi6 filter state run over a whole image in one strip."""

    def __init__(self, kind, w, h, *args, float32=False):
        self.state = c_void_p()
        rc = d6(f"ruxi{kind}InitAlloc")(w, TYPE32F if float32 else TYPE8U, *args,
                                        byref(self.state))
        assert rc == 0, rc
        self.f = d6(f"ruxi{kind}_32f_C1R" if float32 else f"ruxi{kind}_8u16s_C1R")
        self.size, self.w, self.h = Size(w, h), w, h
        self.src_step, self.dst_step = (4 * w, 4 * w) if float32 else (w, 2 * w)

    def call(self, src, dst):
        """The call filtering src into dst (the size comes back as it went
        in: a whole image writes all its rows)."""
        return (self.f.__name__, [src, self.src_step, dst, self.dst_step,
                                  ctypes.pointer(self.size), self.state.value, 0], [])


SOBEL_X = np.array([[-1, 0, 1], [-2, 0, 2], [-1, 0, 1]])
LAPLACE3 = np.array([[2, 0, 2], [0, -8, 0], [2, 0, 2]])
BOX3 = np.ones((3, 3), int)


def _conv_row(inp, w, h, vips, state, kernel, scipy_peers):
    a = inp.photo("camera", w, h)
    o = np.empty((h, w), np.int16)
    peers = list(scipy_peers(a))
    if vips:
        va = vips.wrap(a)
        mask = np.ascontiguousarray(kernel, np.float64)
        vips._keep.append(mask)
        op = vips.image_op(
            lambda: vips.lib.pv_conv(va, mask.ctypes.data, 3, 3), (h, w), np.int16)
        peers.append(("libvips", "vips_conv, integer, on a short copy", op,
                      lambda x, y: exact(x[1:-1, 1:-1], None if y is None else y[1:-1, 1:-1])
                      .replace("exact", "exact (interior; vips extends borders otherwise)")))
    return Calls([state.call(a, o)], lambda: o), peers


def row_sobel(inp, w, h, vips):
    st = ConvState("Sobel", w, h, 3, 0, 1, 0)
    o = np.empty((h, w), np.int16)
    return _conv_row(inp, w, h, vips, st, SOBEL_X, lambda a: [
        ("scipy", "ndimage.sobel(axis=1, int16, mode='nearest')",
         lambda: ndi.sobel(a, axis=1, output=o, mode="nearest"), exact)])


def row_laplace(inp, w, h, vips):
    st = ConvState("Laplace", w, h, 3)
    o, o2 = np.empty((h, w), np.int16), np.empty((h, w), np.int16)
    return _conv_row(inp, w, h, vips, st, LAPLACE3, lambda a: [
        ("scipy", "ndimage.correlate, same 3x3 kernel, int16, 'nearest'",
         lambda: ndi.correlate(a, LAPLACE3, output=o, mode="nearest"), exact),
        ("scipy", "ndimage.laplace (5-point kernel), int16, 'nearest'",
         lambda: ndi.laplace(a, output=o2, mode="nearest"),
         differs("5-point kernel 1 -4 1, derivi6 size 3 is 2 0 2 / 0 -8 0 / 2 0 2"))])


def row_box(inp, w, h, vips):
    st = ConvState("Blur", w, h, 3)
    o = np.empty((h, w), np.float32)
    return _conv_row(inp, w, h, vips, st, BOX3, lambda a: [
        ("scipy", "ndimage.uniform_filter(3, float32, 'nearest'), times 9 to check",
         lambda: ndi.uniform_filter(a, 3, output=o, mode="nearest"),
         lambda x, y: exact(x, np.rint(y * 9).astype(np.int16)))])


def _conv_row_32f(inp, w, h, state, peers):
    a = inp.photo("camera", w, h).astype(np.float32)
    o = np.empty((h, w), np.float32)
    return Calls([state.call(a, o)], lambda: o), peers(a)


def row_laplace_32f(inp, w, h, vips):
    st = ConvState("Laplace", w, h, 3, float32=True)
    o = np.empty((h, w), np.float32)
    return _conv_row_32f(inp, w, h, st, lambda a: [
        ("scipy", "ndimage.correlate, same 3x3 kernel, float32, 'nearest'",
         lambda: ndi.correlate(a, LAPLACE3.astype(np.float32), output=o, mode="nearest"),
         close(1e-6, True))])


def row_box_32f(inp, w, h, vips):
    st = ConvState("Blur", w, h, 3, float32=True)
    o = np.empty((h, w), np.float32)
    return _conv_row_32f(inp, w, h, st, lambda a: [
        ("scipy", "ndimage.uniform_filter(3, float32, 'nearest'), times 9 to check",
         lambda: ndi.uniform_filter(a, 3, output=o, mode="nearest"),
         lambda x, y: close(1e-5, True)(x, None if y is None else y * 9))])


def _morph(inp, w, h, vips, erode, cross):
    a = inp.photo("camera", w, h)
    o = np.empty_like(a)
    k = 5
    state = c_void_p()
    rc = d6("ruxiMorphologyInitAlloc")(w, TYPE8U, 1, Size(k, k), Point(k // 2, k // 2),
                                        1 if cross else 0, None, byref(state))
    assert rc == 0, rc
    f = d6(f"ruxi{'Erode' if erode else 'Dilate'}Strip_{'Cross' if cross else 'Rect'}_8u_C1R")
    size = Size(w, h)

    mine = Calls([(f.__name__, [a, w, o, w, ctypes.pointer(size), state.value, 0], [])], lambda: o)
    fp = np.ones((k, k), bool)
    if cross:
        fp[:] = False
        fp[k // 2, :] = fp[:, k // 2] = True
    o1, o2 = np.empty_like(a), np.empty_like(a)
    if erode:
        sp = (lambda: ndi.grey_erosion(a, footprint=fp, output=o1, mode="nearest")) if cross \
            else (lambda: ndi.grey_erosion(a, size=(k, k), output=o1, mode="nearest"))
        sk = lambda: skm.erosion(a, fp, out=o2)  # noqa: E731
    else:
        sp = (lambda: ndi.grey_dilation(a, footprint=fp, output=o1, mode="nearest")) if cross \
            else (lambda: ndi.grey_dilation(a, size=(k, k), output=o1, mode="nearest"))
        sk = lambda: skm.dilation(a, fp, out=o2)  # noqa: E731
    what = "footprint=cross" if cross else f"size=({k},{k})"
    peers = [("scipy", f"ndimage.grey_{'erosion' if erode else 'dilation'}({what}, 'nearest')",
              sp, exact)]
    if skimage:
        peers.append(("skimage", f"morphology.{'erosion' if erode else 'dilation'}",
                      sk, exact))
    if vips:
        va = vips.wrap(a)
        mask = np.where(fp, 255.0, 128.0)
        vips._keep.append(mask)
        op = vips.image_op(
            lambda: vips.lib.pv_morph(va, mask.ctypes.data, k, k, 1 if erode else 0),
            (h, w), np.uint8)
        peers.append(("libvips", "vips_morph", op,
                      differs("binary hit-or-miss: a pixel becomes 255 only where "
                              "every member of the element reads 255, else 0")))
    return mine, peers


def row_erode_rect(inp, w, h, vips):
    return _morph(inp, w, h, vips, True, False)


def row_erode_cross(inp, w, h, vips):
    return _morph(inp, w, h, vips, True, True)


def row_dilate_rect(inp, w, h, vips):
    return _morph(inp, w, h, vips, False, False)


def row_dilate_cross(inp, w, h, vips):
    return _morph(inp, w, h, vips, False, True)


def row_distance(inp, w, h, vips):
    src = np.where(inp.photo("camera", w, h) > 60, 255, 0).astype(np.uint8)
    o = np.empty((h, w), np.float32)
    metrics = (c_float * 2)()
    assert d6("ruxiGetDistanceTransformMask")(31, metrics) == 0
    f, size = d6("ruxiDistanceTransform_3x3_8u32f_C1R"), Size(w, h)

    mine = Calls([(f.__name__, [src, w, o, 4 * w, size, metrics], [])], lambda: o)
    return mine, [("scipy", "ndimage.distance_transform_cdt(metric='taxicab')",
                   lambda: ndi.distance_transform_cdt(src, metric="taxicab"),
                   lambda x, y: exact(x, y.astype(np.float32)))]


def row_flood(inp, w, h, vips):
    binary = np.where(inp.photo("camera", w, h) > 100, 255, 0).astype(np.uint8)
    labels, _ = ndi.label(binary == binary.flat[0])
    largest = np.bincount(labels.ravel())[1:].argmax() + 1
    sy, sx = divmod(int(np.flatnonzero(labels == largest)[0]), w)
    img = binary.copy()
    n = c_int()
    assert d6("ruxiFloodFillGetSize")(Size(w, h), byref(n)) == 0
    buf = np.empty(n.value, np.uint8)
    region = FillRegion()
    f, size, seed = d6("ruxiFloodFill_4Con_8u_C1IR"), Size(w, h), Point(sx, sy)

    def reset():
        np.copyto(img, binary)

    mine = Calls([(f.__name__, [img, w, size, seed, 128, region, buf], [])],
                 lambda: img, reset)
    peers = []
    if skimage:
        img2 = binary.copy()
        peers.append(("skimage", "segmentation.flood_fill(connectivity=1, in_place)",
                      (lambda: sks.flood_fill(img2, (sy, sx), 128, connectivity=1,
                                              in_place=True),
                       lambda: np.copyto(img2, binary)),
                      exact))
    if vips:
        img3 = binary.copy()
        v3 = vips.wrap(img3)
        peers.append(("libvips", "vips_draw_flood1(equal), in place",
                      (lambda: (vips.lib.pv_flood(v3, sx, sy, 128.0), img3.copy())[1],
                       lambda: np.copyto(img3, binary)), exact))
    return mine, peers


K5 = np.array([1, 4, 6, 4, 1])


def row_pyr_down(inp, w, h, vips):
    a = inp.photo("camera", w, h)
    o = np.empty((h // 2, w // 2), np.uint8)
    n = c_int()
    assert d6("ruxiPyrDownGetBufSize_Gauss5x5")(w, TYPE8U, 1, byref(n)) == 0
    buf = np.empty(n.value, np.uint8)
    f, size = d6("ruxiPyrDown_Gauss5x5_8u_C1R"), Size(w, h)

    mine = Calls([(f.__name__, [a, w, o, w // 2, size, buf], [])], lambda: o)

    def scipy_():
        t = ndi.correlate1d(a, K5, axis=0, output=np.uint16, mode="mirror")[::2]
        t = ndi.correlate1d(t, K5, axis=1, output=np.uint16, mode="mirror")[:, ::2]
        return ((t + 128) >> 8).astype(np.uint8)
    peers = [("scipy", "correlate1d 1 4 6 4 1 down the rows, keep even rows, "
              "across, keep even columns, round", scipy_, exact)]
    if skimage:
        peers.append(("skimage", "transform.pyramid_reduce",
                      lambda: skt.pyramid_reduce(a, 2, preserve_range=True),
                      differs("Gaussian sigma 2/3 in float64, then bilinear resampling")))
    return mine, peers


def row_pyr_up(inp, w, h, vips):
    # The destination is w x h; the source is half of it each way.
    sw, sh = w // 2, h // 2
    a = np.ascontiguousarray(inp.photo("camera", sw, sh))
    o = np.empty((h, w), np.uint8)
    n = c_int()
    assert d6("ruxiPyrUpGetBufSize_Gauss5x5")(sw, TYPE8U, 1, byref(n)) == 0
    buf = np.empty(n.value, np.uint8)
    f, size = d6("ruxiPyrUp_Gauss5x5_8u_C1R"), Size(sw, sh)

    mine = Calls([(f.__name__, [a, sw, o, w, size, buf], [])], lambda: o)

    def scipy_():
        z = np.zeros((h, w), np.uint8)
        z[::2, ::2] = a
        t = ndi.correlate1d(z, K5, axis=0, output=np.uint16, mode="mirror")
        t = ndi.correlate1d(t, K5, axis=1, output=np.uint16, mode="mirror")
        return ((t + 32) >> 6).astype(np.uint8)
    peers = [("scipy", "zeros between pixels, correlate1d 1 4 6 4 1 both ways, "
              "round", scipy_, exact)]
    if skimage:
        peers.append(("skimage", "transform.pyramid_expand",
                      lambda: skt.pyramid_expand(a, 2, preserve_range=True),
                      differs("bilinear upsampling, then Gaussian sigma 2/3 in float64")))
    return mine, peers


def row_match(inp, w, h, vips, k=16, float32=False):
    a = inp.photo("camera", w, h)
    if float32:
        a = a.astype(np.float32)
    t = np.ascontiguousarray(a[h // 2:h // 2 + k, w // 2:w // 2 + k])
    rw, rh = w - k + 1, h - k + 1
    o = np.empty((rh, rw), np.float32)
    n = c_int()
    assert d6("ruxiMatchTemplateGetBufSize_CoeffNormed")(
        Size(w, h), Size(k, k), TYPE32F if float32 else TYPE8U, byref(n)) == 0
    buf = np.empty(max(n.value, 1), np.uint8)
    f = d6("ruxiMatchTemplate_CoeffNormed_32f_C1R" if float32
           else "ruxiMatchTemplate_CoeffNormed_8u32f_C1R")
    size, tsize = Size(w, h), Size(k, k)
    esize = a.itemsize

    mine = Calls([(f.__name__, [a, esize * w, size, t, esize * k, tsize, o, 4 * rw, buf], [])],
                 lambda: o)

    agree = close(2e-3)
    if float32:
        # scikit-image keeps float32 input in float32 through its FFT, which
        # puts its scores up to a few hundredths off on flat areas of the
        # photograph; derivi6's double sums agree with its float64 run.
        def agree(x, y):
            return (close(5e-2)(x, y) + "; derivi6 against skimage's float64 run: "
                    + close(1e-6)(x, skf.match_template(a.astype(np.float64),
                                                        t.astype(np.float64))))
    peers = []
    if skimage:
        peers.append(("skimage", "feature.match_template (FFT, float64)" if not float32
                      else "feature.match_template (FFT, float32)",
                      lambda: skf.match_template(a, t), agree))
    if vips:
        va, vt = vips.wrap(a), vips.wrap(t)
        # vips_spcor writes a result as large as the source, the template
        # placed by its centre.
        op = vips.image_op(lambda: vips.lib.pv_spcor(va, vt), (h, w), np.float32)

        def centred(x, y):
            if y is None:
                return "n/a (size differs)"
            c = k // 2
            return close(2e-3)(x, y[c:c + rh, c:c + rw]) + " (shifted by half the template)"
        peers.append(("libvips", "vips_spcor", op, centred))
    return mine, peers


def row_match32(inp, w, h, vips):
    return row_match(inp, w, h, vips, k=32)


def row_match32_32f(inp, w, h, vips):
    return row_match(inp, w, h, vips, k=32, float32=True)


def row_canny(inp, w, h, vips, low=100.0, high=300.0):
    a = inp.photo("camera", w, h)
    sx, sy = ConvState("Sobel", w, h, 3, 0, 1, 0), ConvState("Sobel", w, h, 3, 0, 0, 1)
    dx, dy = np.empty((h, w), np.int16), np.empty((h, w), np.int16)
    edges = np.empty((h, w), np.uint8)
    n = c_int()
    assert d6("ruxiCannyGetSize")(Size(w, h), byref(n)) == 0
    buf = np.empty(n.value, np.uint8)
    f, size = d6("ruxiCanny_16s8u_C1R"), Size(w, h)

    mine = Calls([sx.call(a, dx), sy.call(a, dy),
                  (f.__name__, [dx, 2 * w, dy, 2 * w, edges, w, size, buf], [low, high])],
                 lambda: edges)
    peers = []
    if skimage:
        peers.append(("skimage", "feature.canny(sigma=1)",
                      lambda: skf.canny(a, 1.0, 25, 75),
                      differs("Gaussian smoothing first, float64 gradient, "
                              "Euclidean magnitude")))
    if vips:
        va = vips.wrap(a)
        op = vips.image_op(lambda: vips.lib.pv_canny(va, 1.0), (h, w), np.uint8)
        peers.append(("libvips", "vips_canny(sigma=1)", op,
                      differs("Gaussian smoothing and thinning only: no thresholds, "
                              "no hysteresis")))
    return mine, peers


def row_canny_low(inp, w, h, vips):
    return row_canny(inp, w, h, vips, 20.0, 60.0)


def _structure(a):
    """Block sums of the Sobel products (3x3, 'nearest'), scaled as derivi6
    scales them, in float32."""
    af = a.astype(np.float32)
    gx = ndi.sobel(af, axis=1, mode="nearest")
    gy = ndi.sobel(af, axis=0, mode="nearest")
    s = np.float32(9.0 / (255.0 * (4 * 3) ** 2))
    return tuple(ndi.uniform_filter(p, 3, mode="nearest") * s
                 for p in (gx * gx, gx * gy, gy * gy))


def row_eigen_vecs(inp, w, h, vips):
    a = inp.photo("camera", w, h)
    o = np.empty((h, 6 * w), np.float32)
    n = c_int()
    assert d6("ruxiEigenValsVecsGetSize")(w, 3, 3, byref(n)) == 0
    buf = np.empty(n.value, np.uint8)
    f, size = d6("ruxiEigenValsVecs_8u32f_C1R"), Size(w, h)

    mine = Calls([(f.__name__, [a, w, o, 24 * w, size, 3, 3, buf], [])],
                 lambda: o.reshape(h, w, 6))

    def numpy_():
        A, B, C = _structure(a)
        m = np.stack([np.stack([A, B], -1), np.stack([B, C], -1)], -2)
        vals, vecs = np.linalg.eigh(m)
        return vals[..., ::-1]
    def agree(x, y):
        # Compared where derivi6 reports a general matrix: not the all-zero
        # result of a flat or one-directional block, not the A, C, 1, 0, 0, 1
        # of a nearly diagonal one.
        diagonal = (x[..., 2] == 1) & (x[..., 3] == 0) & (x[..., 4] == 0) & (x[..., 5] == 1)
        general = ~diagonal & np.any(x != 0, axis=-1)
        return close(1e-3, True)(x[general][:, :2], y[general]) + " (general pixels)"
    peers = [("numpy", "scipy products and sums, then linalg.eigh per pixel",
              numpy_, agree)]
    if skimage:
        peers.append(("skimage", "feature.structure_tensor + structure_tensor_eigenvalues",
                      lambda: skf.structure_tensor_eigenvalues(
                          skf.structure_tensor(a, sigma=1.0, order="rc")),
                      differs("Gaussian-weighted window in float64, eigenvalues only")))
    return mine, peers


def row_min_eigen(inp, w, h, vips):
    a = inp.photo("camera", w, h)
    o = np.empty((h, w), np.float32)
    n = c_int()
    assert d6("ruxiMinEigenValGetSize")(w, 3, 3, byref(n)) == 0
    buf = np.empty(n.value, np.uint8)
    f, size = d6("ruxiMinEigenVal_8u32f_C1R"), Size(w, h)

    mine = Calls([(f.__name__, [a, w, o, 4 * w, size, 3, 3, buf], [])], lambda: o)

    def scipy_():
        af = a.astype(np.float32)
        gx = ndi.sobel(af, axis=1, mode="nearest")
        gy = ndi.sobel(af, axis=0, mode="nearest")
        s = np.float32(1.0 / (255.0 * (4 * 3) ** 2))
        A = ndi.uniform_filter(gx * gx, 3, mode="nearest") * (9 * s)
        B = ndi.uniform_filter(gx * gy, 3, mode="nearest") * (9 * s)
        C = ndi.uniform_filter(gy * gy, 3, mode="nearest") * (9 * s)
        half = (A - C) * 0.5
        return (A + C) * 0.5 - np.sqrt(half * half + B * B)
    peers = [("scipy", "ndimage.sobel, products, uniform_filter(3), formula; float32",
              scipy_, close(1e-3, True))]
    if skimage:
        peers.append(("skimage", "feature.corner_shi_tomasi(sigma=1)",
                      lambda: skf.corner_shi_tomasi(a, 1.0),
                      differs("Gaussian-weighted window in float64")))
    return mine, peers


def row_arctan(inp, w, h, vips):
    a = inp.photo("camera", w, h).astype(np.float32)
    x = ndi.sobel(a, axis=1, mode="nearest")
    y = ndi.sobel(a, axis=0, mode="nearest")
    nn = w * h
    o, o2 = np.empty((h, w), np.float32), np.empty((h, w), np.float32)
    f = d6("ruxibFastArctan_32f")

    mine = Calls([(f.__name__, [y, x, o, nn], [])], lambda: o)

    def degrees(d, r):
        r = np.degrees(r.astype(np.float64)) % 360.0
        diff = np.abs(d - r)
        diff = np.minimum(diff, 360.0 - diff)
        moving = (x != 0) | (y != 0)
        err = diff[moving].max()
        return f"~ within {err:.3f} degree" if err < 0.2 else f"MISMATCH ({err:.3f} degree)"
    peers = [("numpy", "arctan2 (radians, exact), float32 into a given array",
              lambda: np.arctan2(y, x, out=o2), degrees)]
    if vips:
        vy, vx = vips.wrap(y), vips.wrap(x)
        op = vips.image_op(lambda: vips.lib.pv_atan2(vy, vx), (h, w), np.float32)
        peers.append(("libvips", "vips_math2 atan2 (degrees)", op,
                      lambda d, r: degrees(d, np.radians(r.astype(np.float64)))))
    return mine, peers


ROWS = [
    ("absdiff", "absolute difference 8u", row_absdiff),
    ("running_avg", "running average 8u into 32f", row_running_avg),
    ("mean_std", "mean and std dev 8u", row_mean_std),
    ("min_max", "min/max with locations 8u", row_min_max),
    ("norm_l1", "L1 norm 8u, masked", row_norm_l1),
    ("norm_l2", "L2 norm 8u, masked", row_norm_l2),
    ("sobel", "Sobel 3x3 dx 8u->16s", row_sobel),
    ("laplace", "Laplace 3x3 8u->16s", row_laplace),
    ("box", "box sum 3x3 8u->16s", row_box),
    ("laplace_32f", "Laplace 3x3 32f", row_laplace_32f),
    ("box_32f", "box sum 3x3 32f", row_box_32f),
    ("erode_rect", "erosion 5x5 rect 8u", row_erode_rect),
    ("erode_cross", "erosion 5x5 cross 8u", row_erode_cross),
    ("dilate_rect", "dilation 5x5 rect 8u", row_dilate_rect),
    ("dilate_cross", "dilation 5x5 cross 8u", row_dilate_cross),
    ("distance", "chamfer distance 3x3 city block", row_distance),
    ("flood", "flood fill 4-connected 8u", row_flood),
    ("pyr_down", "Gaussian pyramid down 8u", row_pyr_down),
    ("pyr_up", "Gaussian pyramid up 8u (size = result)", row_pyr_up),
    ("match", "match template 16x16 CoeffNormed 8u", row_match),
    ("match32", "match template 32x32 CoeffNormed 8u", row_match32),
    ("match32_32f", "match template 32x32 CoeffNormed 32f", row_match32_32f),
    ("canny", "Canny (Sobel 3x3 + edges) 8u", row_canny),
    ("canny_low", "Canny 20/60 (Sobel 3x3 + edges) 8u", row_canny_low),
    ("min_eigen", "min eigenvalue 3x3/3x3 8u->32f", row_min_eigen),
    ("eigen_vecs", "eigenvalues and vectors 3x3/3x3 8u->32f", row_eigen_vecs),
    ("arctan", "arctangent 32f (w*h values)", row_arctan),
]
LIBS = ["numpy", "scipy", "skimage", "libvips"]


# Why a row may stay under 2x: what the peer's operation leaves out, with
# the figures of this run. Each takes (w, h, derivi6 seconds, {library:
# seconds}).
def _note_min_max(w, h, t6, peers):
    t = peers.get("numpy")
    if t is None:
        return None
    n = w * h
    return (f"derivi6 finds both extremes and both first locations in one pass, "
            f"reading {n / t6 / 1e9:.1f} GB/s; NumPy runs argmin and then argmax, "
            f"two passes at {2 * n / t / 1e9:.1f} GB/s together. Once the image "
            f"({n / 1e6:.1f} MB here) no longer fits the caches both are bound by "
            f"memory bandwidth, so 2x would mean derivi6 streaming faster than "
            f"NumPy's own passes do; it reads the data once, which is the "
            f"whole of its advantage.")


def _note_arctan(w, h, t6, peers):
    t = peers.get("numpy")
    if t is None:
        return None
    n = w * h
    return (f"derivi6's arctangent is defined as a double-precision expression "
            f"(one shared division per four elements, the quadratic in double, one "
            f"rounding to float at the end), so its vectors carry half as many "
            f"lanes as float ones: {t6 / n * 1e9:.2f} ns per element. NumPy's "
            f"arctan2 works in float32 throughout ({t / n * 1e9:.2f} ns per element) "
            f"and returns radians.")


def _note_match_32f(w, h, t6, peers):
    t = peers.get("skimage")
    if t is None:
        return None
    k = 32
    terms = (w - k + 1) * (h - k + 1) * k * k
    return (f"derivi6 forms every placement's sums directly, each product and "
            f"addition in double precision in a fixed order ({terms / 1e6:.0f} M "
            f"products here, {t6 / terms * 1e12:.0f} ps each); its scores agree "
            f"with scikit-image's float64 run to about 1e-7. scikit-image keeps "
            f"float32 input in float32 through an FFT, whose cost hardly depends "
            f"on the template's size, and its scores are up to a few hundredths "
            f"off on flat areas. For 8-bit data derivi6's sums are exact integers "
            f"and the row above is far ahead.")


NOTES = {"min_max": _note_min_max, "arctan": _note_arctan,
         "match32_32f": _note_match_32f}


# ---------------------------------------------------------------------------
# Timing.

def split(impl):
    """(run n times, prepare) from a callable, a pair (callable, prepare), a
    libvips operation or derivi6 calls."""
    if isinstance(impl, Calls):
        return impl.run_n, impl.reset

    def repeat(run):
        def run_n(n):
            for _ in range(n):
                run()
        return run_n
    if isinstance(impl, VipsOp):
        return repeat(impl.run), None
    run, prep = impl if isinstance(impl, tuple) else (impl, None)
    return repeat(run), prep


def measure(impls, budget):
    """Medians of interleaved rounds. impls: list of (run n times, prepare)."""
    first = []
    for run, prep in impls:
        if prep:
            prep()
        t0 = time.process_time()
        run(1)
        first.append(time.process_time() - t0)
    # Each operation gets an equal share of the budget: 3 to 15 rounds, so a
    # slow peer does not leave the fast ones with three samples.
    share = budget / len(impls)
    rounds = [int(max(3, min(15, share / max(t, 1e-9)))) for t in first]
    # Short calls are repeated within a sample so the clock's resolution and
    # the loop do not count.
    reps = [1 if prep else max(1, int(2e-3 / max(t, 1e-7))) for t, (_, prep) in
            zip(first, impls)]
    # The first run of an operation that takes a tenth of a second or more
    # is a sample itself, which spares one call of the slowest ones; shorter
    # first runs also fault in their output and are not counted.
    samples = [[t] if r == 1 and t >= 0.1 else [] for t, r in zip(first, reps)]
    for _ in range(max(rounds)):
        for k, (run, prep) in enumerate(impls):
            if len(samples[k]) >= rounds[k]:
                continue
            if prep:
                prep()
            t0 = time.process_time()
            run(reps[k])
            samples[k].append((time.process_time() - t0) / reps[k])
    return [statistics.median(s) for s in samples]


def fmt_ms(t):
    if t is None:
        return ""
    ms = t * 1e3
    return f"{ms:.3f}" if ms < 1 else (f"{ms:.2f}" if ms < 100 else f"{ms:.0f}")


def machine(vips):
    cpu = "unknown"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    flags = ""
    try:
        text = open("/proc/cpuinfo").read()
        flags = "AVX-512" if "avx512bw" in text else ("AVX2" if "avx2" in text else "SSE4")
    except OSError:
        pass
    try:
        cc = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout
        cc = cc.splitlines()[0]
    except (OSError, IndexError):
        cc = "unknown"
    v = d6_version()
    return {
        "cpu": f"{cpu}, {os.cpu_count()} logical cores, widest vectors {flags}",
        "os": f"{platform.system()} {platform.release()}, Python {platform.python_version()}",
        "compiler": cc,
        "versions": (f"derivi6 {v.version} (built from this tree, Release); NumPy "
                     f"{np.__version__}; SciPy {scipy.__version__}; scikit-image "
                     f"{skimage.__version__ if skimage else 'not installed'}; libvips "
                     f"{vips.version if vips else 'not available'}"),
    }


README_START, README_END = "<!-- peers-table -->", "<!-- /peers-table -->"


def update_readme(path, table, info, load, results):
    """Replaces what lies between the markers with the table and where it
    was measured."""
    text = open(path).read()
    start, end = text.find(README_START), text.find(README_END)
    if start < 0 or end < start:
        print(f"{path}: no {README_START} ... {README_END} markers; left alone",
              file=sys.stderr)
        return
    where = os.path.relpath(results, os.path.dirname(os.path.abspath(path))) \
        if results else "bench/peers/RESULTS.md"
    body = (f"\nMeasured on {info['cpu']} (load average {load[0]:.2f} at the start; "
            f"times are CPU milliseconds, one thread). Checks, what each peer runs "
            f"and the notes on the rows: [{where}]({where}).\n\n{table}\n\n")
    with open(path, "w") as fh:
        fh.write(text[:start + len(README_START)] + body + text[end:])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--readme", help="also put the table between the peers-table "
                    "markers of this file")
    ap.add_argument("--budget", type=float, default=float(os.environ.get("PEERS_BUDGET", 1.5)),
                    help="seconds of timing per row and size (at least 3 rounds)")
    ap.add_argument("--sizes", default=",".join(f"{w}x{h}" for w, h in SIZES))
    ap.add_argument("--only", default="")
    args = ap.parse_args()
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",")]
    only = set(filter(None, args.only.split(",")))

    vips = load_vips()
    inp = Inputs()
    info = machine(vips)
    load_before = os.getloadavg()
    started, started_cpu = time.time(), time.process_time()
    results, notes, failures, behind = [], {}, [], []
    for key, title, build in ROWS:
        if only and key not in only:
            continue
        for w, h in sizes:
            mine, peers = build(inp, w, h, vips)
            impls = [split(mine)] + [split(p[2]) for p in peers]
            # Agreement: the first run of each, from a fresh input.
            ref = mine.first()
            checks = []
            for lib, variant, impl, agree in peers:
                if isinstance(impl, VipsOp):
                    out = impl.first()
                else:
                    run, prep = impl if isinstance(impl, tuple) else (impl, None)
                    if prep:
                        prep()
                    out = run()
                text = agree(ref, out)
                checks.append(text)
                if text.startswith("MISMATCH"):
                    failures.append(f"{title} {w}x{h} {lib}: {text}")
                notes.setdefault(key, {})[(lib, variant)] = text
            times = measure(impls, args.budget)
            t6 = times[0]
            cells = {}
            for (lib, variant, _, _), t, text in zip(peers, times[1:], checks):
                if lib not in cells or t < cells[lib][0]:
                    cells[lib] = (t, text.startswith("differs"))
            fastest = min((c[0] for c in cells.values()), default=None)
            results.append((title, f"{w}x{h}", t6, cells, fastest))
            if fastest and fastest / t6 < 2:
                note = NOTES.get(key)
                text = note(w, h, t6, {k: v[0] for k, v in cells.items()}) if note else None
                behind.append((title, f"{w}x{h}", fastest / t6,
                               text or "no explanation recorded"))
            line = f"{title:40s} {w}x{h:<5d} derivi6 {fmt_ms(t6):>9s} ms"
            for lib in LIBS:
                if lib in cells:
                    line += f"  {lib} {fmt_ms(cells[lib][0])}"
            if fastest:
                line += f"  -> {fastest / t6:.2f}x"
            print(line, flush=True)
    load_after = os.getloadavg()
    elapsed, elapsed_cpu = time.time() - started, time.process_time() - started_cpu

    out = []
    out.append("| operation | size | derivi6 ms | " + " | ".join(f"{l} ms" for l in LIBS)
               + " | fastest peer / derivi6 |")
    out.append("|---|---|---:|" + "---:|" * len(LIBS) + "---:|")
    for title, size, t6, cells, fastest in results:
        row = [title, size, fmt_ms(t6)]
        for lib in LIBS:
            if lib in cells:
                t, diff = cells[lib]
                row.append(fmt_ms(t) + (" †" if diff else ""))
            else:
                row.append("–")
        row.append(f"{fastest / t6:.1f}x" if fastest else "–")
        out.append("| " + " | ".join(row) + " |")
    table = "\n".join(out)

    md = ["# derivi6 against its peers", "",
          "Generated by `make bench-peers` (bench/peers/peers.py); do not edit by hand.", "",
          "## Machine and run", "",
          f"- CPU: {info['cpu']}",
          f"- System: {info['os']}",
          f"- Compiler: {info['compiler']}",
          f"- Libraries: {info['versions']}",
          f"- Load average (1, 5, 15 min): {load_before[0]:.2f} {load_before[1]:.2f} "
          f"{load_before[2]:.2f} at the start, {load_after[0]:.2f} {load_after[1]:.2f} "
          f"{load_after[2]:.2f} at the end; the run took {elapsed:.0f} s ({elapsed_cpu:.0f} s "
          "of CPU)",
          "- One thread everywhere: OMP_NUM_THREADS=1, OPENBLAS_NUM_THREADS=1 "
          "(and the MKL, NumExpr and vecLib variables) set before NumPy loads; SciPy "
          "ndimage and scikit-image run single-threaded; libvips with "
          f"vips_concurrency_set(1) (reported {vips.threads if vips else '-'}) and its "
          "operation cache off. derivi6 starts no threads.",
          "- Times are CPU time of the process (so a busy machine preempting the run does not count), medians of interleaved rounds (derivi6 and every peer in turn, "
          f"3 to 15 rounds each, about {args.budget} s per row shared equally among "
          "them, so a slow peer does not cut the rounds of the fast ones; the first call of an "
          "operation counts only when it takes 0.1 s or more); only the operation is "
          "timed, with inputs, outputs, states and buffers made beforehand. derivi6 is "
          "called through ctypes (about 1 us per call). glibc's allocator is set to "
          "serve blocks up to 32 MiB from the heap and never to trim it, so the peers' "
          "temporaries reuse memory from call to call as in a long-running program.",
          "- Images: camera.png (and brick.png, coins.png) from the sample photographs, "
          "scaled bilinearly to each size; masks, binary images and gradient fields are "
          "derived from them.",
          "- The last column is the fastest peer's time over derivi6's: above 1 derivi6 "
          "is faster. † marks a peer whose operation is defined differently (see the "
          "checks below); every other peer's result was checked against derivi6's.",
          "", "## Table", "", table, "", "## What each peer runs, and the checks", ""]
    for key, title, _ in ROWS:
        if key not in notes:
            continue
        md.append(f"- **{title}**")
        for (lib, variant), text in notes[key].items():
            md.append(f"  - {lib}: {variant} — {text}")
    md += ["", "## Rows where derivi6 is not 2x ahead of the fastest peer", ""]
    md += [f"- **{t} {sz}** ({r:.2f}x): {text}" for t, sz, r, text in behind] or ["- none"]
    if failures:
        md += ["", "## Disagreements", ""] + [f"- {f}" for f in failures]
    text = "\n".join(md) + "\n"
    if args.out:
        with open(args.out, "w") as fh:
            fh.write(text)
    if args.readme:
        update_readme(args.readme, table, info, load_before, args.out)
    print()
    print(table)
    if failures:
        print("\n".join(failures), file=sys.stderr)


if __name__ == "__main__":
    main()
