# SPDX-License-Identifier: BSD-3-Clause
"""Turning NumPy arrays into the library's image arguments.

An image is passed as (pointer, row step in bytes, size). A 2-D array is a
one-channel image, an H x W x C array an interleaved C-channel image. An
array whose rows the library can read where they are (the elements of each
row consecutive, rows following at a positive step of whole elements) is
passed as it is, padded rows and offsets included. Any other memory order
(Fortran order, transposed, reversed or strided) is copied into a C-ordered
temporary; a result or an in-place update written there is copied back into
the caller's array when the call is done. Dtypes are never converted, except
that boolean masks are read as 0/1 uint8 (the same bytes). Every check runs
before any library call, so no call can address memory outside the arrays it
is given.
"""

import numbers
import operator

import numpy as np

from ._native import Point, Size, fail

INT32_MAX = 2**31 - 1

U8, S8, S16, F32 = (np.dtype(np.uint8), np.dtype(np.int8),
                    np.dtype(np.int16), np.dtype(np.float32))
BOOL = np.dtype(bool)

# NumPy dtype -> (suffix in exported names, data-type code)
TYPES = {U8: ("8u", 1), S8: ("8s", 2), F32: ("32f", 9), S16: ("16s", None)}


# ---------------------------------------------------------------------------
# Scalars and points.

def i32(value, name):
    """A Python integer that fits the library's int; ctypes would wrap it."""
    try:
        value = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not "
                        f"{type(value).__name__}") from None
    if not -2**31 <= value <= INT32_MAX:
        raise ValueError(f"{name} = {value} does not fit a 32-bit int")
    return value


def f32(value, name):
    if not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not "
                        f"{type(value).__name__}")
    return float(value)


def pair(value, name, what="a pair of integers"):
    try:
        a, b = value
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be {what}, not {value!r}") from None
    return i32(a, name + "[0]"), i32(b, name + "[1]")


def point(value, name):
    """A (row, col) pair as the library's {x, y} point."""
    row, col = pair(value, name, "a (row, col) pair")
    return Point(col, row)


def row_col(p):
    """The library's {x, y} point as a (row, col) tuple."""
    return (p.y, p.x)


def require_inside(p, img, name, status, function):
    """Refuses a point outside the image, in the caller's (row, col)."""
    if not (0 <= p.x < img.width and 0 <= p.y < img.height):
        raise fail(status, function,
                   f"{name} {row_col(p)} is outside the image of shape "
                   f"{(img.height, img.width)}")


def shared_docs(functions, **blocks):
    """Puts the text several docstrings share in place of their {name}
    line, as a paragraph of its own."""
    for f in functions:
        for name, text in blocks.items():
            f.__doc__ = f.__doc__.replace("    {%s}" % name,
                                          "\n" + text.strip("\n") + "\n")


# ---------------------------------------------------------------------------
# Dtypes.

def _suggested(dtype, dtypes):
    """The accepted dtype an astype would best convert `dtype` to: one that
    holds every value, else float32 for numbers, else the first."""
    for d in dtypes:
        if np.can_cast(dtype, d, "safe"):
            return d
    if F32 in dtypes and dtype.kind in "biuf":
        return F32
    return dtypes[0]


def check_dtype(array, name, dtypes):
    if array.dtype in dtypes:
        return
    dtypes = [np.dtype(d) for d in dtypes]
    accepted = " or ".join(d.name for d in dtypes)
    target = _suggested(array.dtype, dtypes)
    raise TypeError(f"{name} has dtype {array.dtype}; accepted: {accepted}. "
                    f"Nothing is converted silently: pass "
                    f"{name}.astype(np.{target.name}) to convert")


def ndarray(array, name):
    if not isinstance(array, np.ndarray):
        raise TypeError(f"{name} must be a numpy.ndarray, not "
                        f"{type(array).__name__} (numpy.asarray makes one)")


# ---------------------------------------------------------------------------
# Images.

class Image:
    """The library's view of one array: pointer, step, width, height,
    channels and the type suffix of its dtype. `array` is what the library
    works on: the caller's array, or a C-ordered copy whose contents go
    back to `target` (the caller's array) on done()."""

    __slots__ = ("array", "ptr", "step", "width", "height", "channels",
                 "suffix", "code", "target")

    def __init__(self, array, step, width, height, channels, target=None):
        self.array = array
        self.ptr = array.ctypes.data
        self.step = step
        self.width = width
        self.height = height
        self.channels = channels
        self.suffix, self.code = TYPES.get(array.dtype, (None, None))
        self.target = target

    @property
    def size(self):
        return Size(self.width, self.height)

    @property
    def shape(self):
        return (self.height, self.width)

    @property
    def empty(self):
        return self.width == 0 or self.height == 0

    def done(self):
        """The caller's array, holding what the library wrote."""
        if self.target is None:
            return self.array
        self.target[...] = self.array
        return self.target


def row_step(array, channels):
    """The row step in bytes at which the library can read `array` where it
    is, or None when its memory order needs a C-ordered copy."""
    height, width = array.shape[:2]
    item = array.itemsize
    row = width * channels * item
    if array.size == 0:
        return max(row, item)  # never used to address a row
    if not array.flags.aligned:
        return None
    if width > 1 and array.strides[1] != channels * item:
        return None
    if array.ndim == 3 and channels > 1 and array.strides[2] != item:
        return None
    if height == 1:
        return row
    step = array.strides[0]
    if step < row or step > INT32_MAX:  # reversed, repeated or too far apart
        return None
    return step


def image(array, name, dtypes, channels=(1,), *, writable=False, read=True,
          bools=False):
    """Checks `array` as an image argument and returns its Image.

    TypeError: not an ndarray, or a dtype outside `dtypes` (with `bools`, a
    boolean array counts as uint8). ValueError: wrong number of dimensions
    or channels, a size beyond the library's int, a read-only array that is
    to be written. `read` False: the contents are not read (an output), so
    a temporary needs no copy of them."""
    ndarray(array, name)
    if bools and array.dtype == BOOL:
        array = array.view(U8)
    check_dtype(array, name, dtypes)
    if array.ndim == 2:
        c = 1
    elif array.ndim == 3:
        c = array.shape[2]
    else:
        raise ValueError(f"{name} must be H x W or H x W x C, not "
                         f"{array.ndim}-D (shape {array.shape})")
    if c not in channels:
        raise ValueError(f"{name} has {c} channel(s) (shape {array.shape}); "
                         f"expected " + " or ".join(map(str, channels)))
    if writable and not array.flags.writeable:
        raise ValueError(f"{name} is read-only")
    height, width = array.shape[:2]
    if width > INT32_MAX or height > INT32_MAX or \
            width * c * array.itemsize > INT32_MAX:
        raise ValueError(f"{name} of shape {array.shape} is too large")
    step = row_step(array, c)
    target = None
    if step is None:
        target = array if writable else None
        array = (array.copy(order="C") if read
                 else np.empty(array.shape, array.dtype))
        step = row_step(array, c)
    return Image(array, step, width, height, c, target)


def inout(array, name, dtypes):
    """A one-channel image updated in place."""
    return image(array, name, dtypes, writable=True)


def shaped_like(img, height, width):
    """The shape of a result of height x width pixels with the channels,
    and the channel axis or its absence, of `img`."""
    return (height, width) + img.array.shape[2:]


def check_out(out, name, shape, dtype):
    """`out` must be a writable array of exactly the result's shape and
    dtype."""
    ndarray(out, name)
    shape, dtype = tuple(shape), np.dtype(dtype)
    if out.shape != shape or out.dtype != dtype:
        raise ValueError(f"{name} has shape {out.shape} and dtype {out.dtype}; "
                         f"the result has shape {shape} and dtype {dtype}")
    if not out.flags.writeable:
        raise ValueError(f"{name} is read-only")


def overlaps(out, inputs):
    """Whether the memory of `out` may overlap one of the arrays among
    `inputs` (other values are passed over)."""
    return any(isinstance(a, np.ndarray) and np.may_share_memory(out, a)
               for a in inputs)


def output(out, name, shape, dtype, inputs=()):
    """The Image a result of `shape` and `dtype` is written to: a new
    C-ordered array, or the caller's `out` checked to have exactly that
    shape and dtype. An `out` whose memory may overlap one of the `inputs`
    (the caller's arrays) gets the result through a temporary, copied into
    it once the call is done, so that no input is read after it was
    written."""
    dtype = np.dtype(dtype)
    channels = shape[2] if len(shape) == 3 else 1
    if out is None:
        out = np.empty(shape, dtype)
    else:
        check_out(out, name, shape, dtype)
        if overlaps(out, inputs):
            dst = image(np.empty(shape, dtype), name, (dtype,), (channels,),
                        writable=True, read=False)
            dst.target = out
            return dst
    return image(out, name, (dtype,), (channels,), writable=True, read=False)


def vector(array, name, dtypes, *, writable=False, read=True):
    """Any array passed as a plain vector of its elements in C order: an
    Image one row high whose width is the element count."""
    ndarray(array, name)
    check_dtype(array, name, dtypes)
    if array.size > INT32_MAX:
        raise ValueError(f"{name} has more than 2^31 - 1 elements")
    if writable and not array.flags.writeable:
        raise ValueError(f"{name} is read-only")
    target = None
    if not (array.flags.c_contiguous and array.flags.aligned):
        target = array if writable else None
        array = (array.copy(order="C") if read
                 else np.empty(array.shape, array.dtype))
    return Image(array, max(array.nbytes, 1), array.size, 1, 1, target)


def same_size(*images, names=None):
    first = images[0]
    for k, other in enumerate(images[1:], 1):
        if other.shape != first.shape:
            what = f"{names[0]} and {names[k]}" if names else "the images"
            raise ValueError(f"{what} differ in size: {first.shape} and "
                             f"{other.shape} (rows, cols)")


def same_dtype(a, b, names):
    if a.array.dtype != b.array.dtype:
        raise TypeError(f"{names[0]} and {names[1]} differ in dtype: "
                        f"{a.array.dtype} and {b.array.dtype}")


def refuse_empty(img, function, name="img"):
    """Reductions have no value over no pixels."""
    if img.empty:
        raise ValueError(f"{function} needs at least one pixel; {name} is "
                         f"empty (shape {img.array.shape})")
