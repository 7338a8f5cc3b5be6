"""Turning NumPy arrays into the library's image arguments.

An image is passed as (pointer, row step in bytes, size). A 2-D array is a
one-channel image, an H x W x C array an interleaved C-channel image. Rows may
be strided (any positive step of at least one row), but the elements of a row
must be contiguous; nothing is copied. Every check runs before any library
call, so no call can address memory outside the arrays it is given.
"""

import numbers
import operator

import numpy as np

from ._native import Point, Size

INT32_MAX = 2**31 - 1

# NumPy dtype -> (suffix in exported names, data-type code)
TYPES = {
    np.dtype(np.uint8): ("8u", 1),
    np.dtype(np.int8): ("8s", 2),
    np.dtype(np.float32): ("32f", 9),
    np.dtype(np.int16): ("16s", None),
}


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


def point(value, name):
    try:
        x, y = value
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be an (x, y) pair") from None
    return Point(i32(x, name + ".x"), i32(y, name + ".y"))


def size(width, height):
    return Size(width, height)


def pair(value, name):
    try:
        a, b = value
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a pair of integers") from None
    return i32(a, name + "[0]"), i32(b, name + "[1]")


class Image:
    """The library's view of one array: pointer, step, width, height,
    channels and the type suffix of its dtype."""

    __slots__ = ("array", "ptr", "step", "width", "height", "channels",
                 "suffix", "code")

    def __init__(self, array, ptr, step, width, height, channels):
        self.array = array
        self.ptr = ptr
        self.step = step
        self.width = width
        self.height = height
        self.channels = channels
        self.suffix, self.code = TYPES[array.dtype]

    @property
    def size(self):
        return Size(self.width, self.height)

    @property
    def row_bytes(self):
        return self.width * self.channels * self.array.itemsize


def image(array, name, dtypes, channels=(1,), writable=False):
    """Checks `array` as an image argument and returns its Image.

    TypeError: not an ndarray, or a dtype outside `dtypes`.
    ValueError: wrong number of dimensions or channels, a row whose elements
    are not contiguous, a row step that is not positive or shorter than a
    row, a size or step beyond the library's int, a read-only output."""
    if not isinstance(array, np.ndarray):
        raise TypeError(f"{name} must be a numpy.ndarray, not "
                        f"{type(array).__name__}")
    if array.dtype not in dtypes:
        allowed = ", ".join(str(np.dtype(d)) for d in dtypes)
        raise TypeError(f"{name} has dtype {array.dtype}; expected {allowed}")
    if array.ndim == 2:
        c = 1
    elif array.ndim == 3:
        c = array.shape[2]
    else:
        raise ValueError(f"{name} must be H x W or H x W x C, not "
                         f"{array.ndim}-D")
    if c not in channels:
        raise ValueError(f"{name} has {c} channel(s); expected "
                         + " or ".join(map(str, channels)))
    height, width = array.shape[:2]
    item = array.itemsize
    # Elements of a row must be consecutive: pixel stride = C items, channel
    # stride = 1 item (strides of length-1 axes, or of an empty array, are
    # never used).
    empty = array.size == 0
    if width > 1 and not empty and array.strides[1] != c * item:
        raise ValueError(f"{name}: the elements of a row are not contiguous "
                         f"(strides {array.strides})")
    if array.ndim == 3 and c > 1 and not empty and array.strides[2] != item:
        raise ValueError(f"{name}: the channels of a pixel are not contiguous "
                         f"(strides {array.strides})")
    row_bytes = width * c * item
    if width > INT32_MAX or height > INT32_MAX or row_bytes > INT32_MAX:
        raise ValueError(f"{name} of shape {array.shape} is too large")
    # A single row, or an empty array, never addresses a second row.
    step = array.strides[0] if height > 1 and not empty else max(row_bytes, item)
    if step <= 0 or step < row_bytes:
        raise ValueError(f"{name}: row step {step} must be positive and at "
                         f"least one row ({row_bytes} bytes)")
    if step > INT32_MAX:
        raise ValueError(f"{name}: row step {step} does not fit a 32-bit int")
    if writable and not array.flags.writeable:
        raise ValueError(f"{name} is read-only")
    return Image(array, array.ctypes.data, step, width, height, c)


def same_size(*images):
    first = images[0]
    for other in images[1:]:
        if (other.width, other.height) != (first.width, first.height):
            raise ValueError(f"images differ in size: "
                             f"{first.array.shape[:2]} and "
                             f"{other.array.shape[:2]}")


def same_dtype(a, b, names):
    if a.array.dtype != b.array.dtype:
        raise TypeError(f"{names[0]} and {names[1]} differ in dtype: "
                        f"{a.array.dtype} and {b.array.dtype}")


def empty_like_image(height, width, channels, dtype):
    shape = (height, width) if channels == 1 else (height, width, channels)
    return np.empty(shape, dtype)


def output(out, name, height, width, channels, dtype):
    """The caller's `out` checked against the shape a result needs, or a new
    array of that shape."""
    if out is None:
        out = empty_like_image(height, width, channels, dtype)
    img = image(out, name, (np.dtype(dtype),), (channels,), writable=True)
    if (img.height, img.width) != (height, width):
        raise ValueError(f"{name} has shape {out.shape}; expected "
                         f"{(height, width) + ((channels,) if channels > 1 else ())}")
    return img


def vector(array, name, dtypes, writable=False):
    """A contiguous 1-D (or any C-contiguous) array passed as a plain vector."""
    if not isinstance(array, np.ndarray):
        raise TypeError(f"{name} must be a numpy.ndarray, not "
                        f"{type(array).__name__}")
    if array.dtype not in dtypes:
        raise TypeError(f"{name} has dtype {array.dtype}")
    if not array.flags.c_contiguous:
        raise ValueError(f"{name} must be contiguous")
    if array.size > INT32_MAX:
        raise ValueError(f"{name} has more than 2^31 - 1 elements")
    if writable and not array.flags.writeable:
        raise ValueError(f"{name} is read-only")
    return array.ctypes.data
