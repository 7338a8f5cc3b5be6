"""Version record, the aligned allocator, channel copies and absolute
difference."""

import ctypes
import weakref
from collections import namedtuple

import numpy as np

from . import _arrays as A
from ._native import call, function, lib

U8, S8, F32 = np.dtype(np.uint8), np.dtype(np.int8), np.dtype(np.float32)

Version = namedtuple("Version", "major minor build1 build2 cpu_tag name "
                                "version date")


def version():
    """The library's version record."""
    v = function("ruxcvGetLibVersion")().contents

    def text(b):
        return b.decode("utf-8", "replace") if b else ""
    return Version(v.major, v.minor, v.build1, v.build2,
                   bytes(v.cpuTag).rstrip(b"\0").decode("ascii", "replace"),
                   text(v.libName), text(v.versionText), text(v.dateText))


def aligned_empty(shape, dtype=np.uint8):
    """An uninitialised array in a 32-byte-aligned block from the library's
    allocator; the block is released when the array is collected."""
    dtype = np.dtype(dtype)
    shape = (shape,) if isinstance(shape, int) else tuple(shape)
    count = int(np.prod(shape, dtype=np.int64))
    if count < 0 or any(n < 0 for n in shape):
        raise ValueError(f"negative dimension in {shape}")
    nbytes = max(count * dtype.itemsize, 1)
    address = function("ruxiAlloc")(nbytes)
    if not address:
        raise MemoryError(f"ruxiAlloc could not provide {nbytes} bytes")
    block = (ctypes.c_char * nbytes).from_address(address)
    holder = ctypes.c_void_p(address)
    weakref.finalize(block, function("_rxcvFree_"), ctypes.byref(holder))
    return np.frombuffer(block, dtype, count).reshape(shape)


# Constant tables the library exports for its packed kernels: dtype, length.
_TABLES = {"m6__rxcv8to32f": (np.float32, 384),
           "_rxcvCoiMask_M6": (np.uint8, 72),
           "m6_rxcvCoiMaskA": (np.uint8, 144),
           "_rxcvMaskShuffTable_M6": (np.uint8, 2048),
           "_rxcvAdd128_M6": (np.uint8, 8)}


def support_table(name):
    """One of the library's constant kernel tables as a read-only array."""
    if name not in _TABLES:
        raise ValueError(f"no table {name!r}; known: {sorted(_TABLES)}")
    dtype, length = _TABLES[name]
    ctype = ctypes.c_float if dtype is np.float32 else ctypes.c_uint8
    table = np.ctypeslib.as_array((ctype * length).in_dll(lib, name))
    table.flags.writeable = False  # the library's pages are read-only
    return table


# ---------------------------------------------------------------------------
# Channel copies. The kernels check nothing, so every check is done here.

def extract_channel(img, channel):
    """Channel `channel` (0-based) of an H x W x 3 or x 4 image (uint8 or
    float32) as a new H x W array."""
    src = A.image(img, "img", (U8, F32), (3, 4))
    channel = A.i32(channel, "channel")
    if not 0 <= channel < src.channels:
        raise ValueError(f"channel {channel} outside 0..{src.channels - 1}")
    dst = A.output(None, "out", src.height, src.width, 1, img.dtype)
    if src.width and src.height:
        function(f"m6_rxcvCopy_{src.suffix}_C{src.channels}CC1R")(
            src.ptr, src.step, dst.ptr, dst.step, src.width, src.height,
            channel)
    return dst.array


def split(img):
    """The channels of an H x W x 3 or x 4 image as a C x H x W array whose
    planes share one row step."""
    src = A.image(img, "img", (U8, F32), (3, 4))
    c = src.channels
    planes = np.empty((c, src.height, src.width), img.dtype)
    if src.width and src.height:
        step = planes.strides[1]
        ptrs = [planes[k].ctypes.data for k in range(c)]
        function(f"m6_rxcvCopy_{src.suffix}_C{c}P{c}R")(
            src.ptr, src.step, *ptrs, step, src.width, src.height)
    return planes


def merge(planes, out=None):
    """Interleaves 3 or 4 planes (a C x H x W array or a sequence of H x W
    arrays with one shared row step) into an H x W x C image."""
    if isinstance(planes, np.ndarray) and planes.ndim == 3:
        planes = list(planes)
    planes = list(planes)
    if len(planes) not in (3, 4):
        raise ValueError(f"merge takes 3 or 4 planes, not {len(planes)}")
    imgs = [A.image(p, f"planes[{k}]", (U8, F32)) for k, p in enumerate(planes)]
    for k, p in enumerate(imgs[1:], 1):
        A.same_size(imgs[0], p)
        A.same_dtype(imgs[0], p, ("planes[0]", f"planes[{k}]"))
        if p.step != imgs[0].step:
            raise ValueError("the planes must share one row step")
    first, c = imgs[0], len(imgs)
    dst = A.output(out, "out", first.height, first.width, c, first.array.dtype)
    if first.width and first.height:
        function(f"m6_rxcvCopy_{first.suffix}_P{c}C{c}R")(
            *[p.ptr for p in imgs], first.step, dst.ptr, dst.step,
            first.width, first.height)
    return dst.array


# ---------------------------------------------------------------------------
# Absolute difference.

def absdiff(src1, src2, out=None):
    """|src1 - src2| per pixel. `src2` is an image of the same size and dtype
    or a number (uint8 images clamp it to 0..255). uint8 or float32, one
    channel; `out` may be one of the sources."""
    a = A.image(src1, "src1", (U8, F32))
    if isinstance(src2, np.ndarray):
        b = A.image(src2, "src2", (U8, F32))
        A.same_dtype(a, b, ("src1", "src2"))
        A.same_size(a, b)
        dst = A.output(out, "out", a.height, a.width, 1, src1.dtype)
        call(f"ruxiAbsDiff_{a.suffix}_C1R", a.ptr, a.step, b.ptr, b.step,
             dst.ptr, dst.step, a.size)
    else:
        value = (A.i32(src2, "src2") if a.suffix == "8u"
                 else A.f32(src2, "src2"))
        dst = A.output(out, "out", a.height, a.width, 1, src1.dtype)
        call(f"ruxiAbsDiffC_{a.suffix}_C1R", a.ptr, a.step, dst.ptr,
             dst.step, a.size, value)
    return dst.array
