# SPDX-License-Identifier: BSD-3-Clause
"""The frame around the families: the version record, the aligned
allocator, the constant kernel tables and the channel copies."""

import ctypes
import weakref
from collections import namedtuple

import numpy as np

from . import _arrays as A
from ._native import function, lib

U8, F32 = A.U8, A.F32

Version = namedtuple("Version", "major minor build1 build2 cpu_tag name "
                                "version date")
Version.__doc__ = ("The library's version record: numbers, the CPU tag, the "
                   "library name, version text and build date.")


def version():
    """The version record of the loaded library, as a Version.

    >>> v = derivi6.version()
    >>> (v.major, v.name)
    (2, 'derivi6')
    """
    v = function("ruxcvGetLibVersion")().contents

    def text(b):
        return b.decode("utf-8", "replace") if b else ""
    return Version(v.major, v.minor, v.build1, v.build2,
                   bytes(v.cpuTag).rstrip(b"\0").decode("ascii", "replace"),
                   text(v.libName), text(v.versionText), text(v.dateText))


def aligned_empty(shape, dtype=np.uint8):
    """An uninitialised C-ordered array of `shape` and `dtype` in a block
    from the library's allocator, whose first element is 32-byte aligned;
    the block is released when the array is collected. Any dtype; an empty
    shape gets a block of one byte.

    >>> a = derivi6.aligned_empty((4, 6), np.float32)
    >>> (a.shape, a.ctypes.data % 32)
    ((4, 6), 0)
    """
    dtype = np.dtype(dtype)
    shape = (shape,) if isinstance(shape, int) else tuple(shape)
    if any(n < 0 for n in shape):
        raise ValueError(f"negative dimension in {shape}")
    count = int(np.prod(shape, dtype=np.int64))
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
    """One of the library's constant kernel tables, read-only, in the
    library's own memory: "m6__rxcv8to32f" (384 float32, entry i = i - 128),
    "_rxcvCoiMask_M6" (3 x 24 bytes, 0xFF where byte % 3 == k),
    "m6_rxcvCoiMaskA" (3 x 48 bytes, same pattern), "_rxcvMaskShuffTable_M6"
    (256 x 8 bytes, bit k of the index sets byte 3k % 8) or
    "_rxcvAdd128_M6" (8 bytes of 0x80).

    >>> t = derivi6.support_table("m6__rxcv8to32f")
    >>> t[126:131].tolist()
    [-2.0, -1.0, 0.0, 1.0, 2.0]
    """
    if name not in _TABLES:
        raise ValueError(f"no table {name!r}; known: {sorted(_TABLES)}")
    dtype, length = _TABLES[name]
    ctype = ctypes.c_float if dtype is np.float32 else ctypes.c_uint8
    table = np.ctypeslib.as_array((ctype * length).in_dll(lib, name))
    table.flags.writeable = False  # the library's pages are read-only
    return table


# ---------------------------------------------------------------------------
# Channel copies. The kernels check nothing, so every check is done here.

def extract_channel(img, channel, out=None):
    """Channel `channel` (0-based) of an interleaved image as an H x W
    array: out[r, c] = img[r, c, channel]. uint8 or float32, 3 or 4
    channels; the values are copied bit for bit.

    >>> rgb = np.dstack([np.full((2, 3), v, np.uint8) for v in (10, 20, 30)])
    >>> derivi6.extract_channel(rgb, 2)[0].tolist()
    [30, 30, 30]
    """
    src = A.image(img, "img", (U8, F32), (3, 4))
    channel = A.i32(channel, "channel")
    if not 0 <= channel < src.channels:
        raise ValueError(f"channel must be 0..{src.channels - 1} for an image "
                         f"of {src.channels} channels, got {channel}")
    dst = A.output(out, "out", src.shape, src.array.dtype, (img,))
    if not src.empty:
        function(f"m6_rxcvCopy_{src.suffix}_C{src.channels}CC1R")(
            src.ptr, src.step, dst.ptr, dst.step, src.width, src.height,
            channel)
    return dst.done()


def _planes_output(out, shape, dtype):
    """The C x H x W array the planes are written to, and the one the caller
    gets: the same unless `out` has planes the library cannot address with
    one shared row step."""
    if out is None:
        out = np.empty(shape, dtype)
        return out, out
    A.check_out(out, "out", shape, dtype)
    usable = all(A.row_step(p, 1) is not None for p in out)
    return (out if usable else np.empty(shape, dtype)), out


def split(img, out=None):
    """The channels of an interleaved image as planes: a C x H x W array
    with out[k] = img[..., k]. uint8 or float32, 3 or 4 channels; values
    copied bit for bit.

    >>> rgb = np.arange(12, dtype=np.uint8).reshape(1, 4, 3)
    >>> derivi6.split(rgb)[:, 0].tolist()
    [[0, 3, 6, 9], [1, 4, 7, 10], [2, 5, 8, 11]]
    """
    src = A.image(img, "img", (U8, F32), (3, 4))
    c = src.channels
    work, result = _planes_output(out, (c,) + src.shape, src.array.dtype)
    if not src.empty:
        step = A.row_step(work[0], 1)
        function(f"m6_rxcvCopy_{src.suffix}_C{c}P{c}R")(
            src.ptr, src.step, *[p.ctypes.data for p in work], step,
            src.width, src.height)
    if work is not result:
        result[...] = work
    return result


def merge(planes, out=None):
    """Interleaves 3 or 4 planes into an H x W x C image: out[..., k] =
    planes[k]. `planes` is a C x H x W array or a sequence of H x W arrays
    of one shape and dtype (uint8 or float32); values copied bit for bit.

    >>> planes = [np.full((2, 2), v, np.uint8) for v in (1, 2, 3)]
    >>> derivi6.merge(planes)[0, 0].tolist()
    [1, 2, 3]
    """
    if isinstance(planes, np.ndarray) and planes.ndim == 3:
        planes = list(planes)
    planes = list(planes)
    if len(planes) not in (3, 4):
        raise ValueError(f"merge takes 3 or 4 planes, not {len(planes)}")
    names = [f"planes[{k}]" for k in range(len(planes))]
    imgs = [A.image(p, n, (U8, F32)) for p, n in zip(planes, names)]
    for k, p in enumerate(imgs[1:], 1):
        A.same_size(imgs[0], p, names=(names[0], names[k]))
        A.same_dtype(imgs[0], p, (names[0], names[k]))
    if any(p.step != imgs[0].step for p in imgs):
        # the kernel reads every plane with one row step
        imgs = [A.image(p, "planes", (p.array.dtype,))
                for p in np.stack([p.array for p in imgs])]
    first, c = imgs[0], len(imgs)
    dst = A.output(out, "out", first.shape + (c,), first.array.dtype, tuple(planes))
    if not first.empty:
        function(f"m6_rxcvCopy_{first.suffix}_P{c}C{c}R")(
            *[p.ptr for p in imgs], first.step, dst.ptr, dst.step,
            first.width, first.height)
    return dst.done()
