# SPDX-License-Identifier: BSD-3-Clause
"""derivi6 on chunked dask arrays: images larger than one call's memory, on
threads or on a cluster, with results equal bit for bit to the whole-image
call.

Neighbourhood operations run chunk by chunk through `map_overlap`-style
blocks: every chunk is extended by the rows and columns its operation
reaches (its radius) from the neighbouring chunks, the library is called on
the extended block, and the extension is cropped off again. No extension is
added at the image edges, so the chunks that touch an edge get the library's
own border rule there (replication, or reflection for the pyramids), while
at every interior seam the block sees the true neighbours. Chunks smaller
than the radius are merged with their neighbours first; the channel axis of
an H x W x C image is kept in one chunk.

Operations whose result at one pixel can depend on the whole image cannot be
made exact with a bounded overlap. They are computed on the whole image in
one task (the input is rechunked to a single chunk for that step and the
result rechunked back to the input's chunks), and each says so:

- `distance_transform`: the chamfer distance to the nearest zero pixel;
- `canny`: the derivatives are chunked, the edge tracing is not;
- `box_sum` of float32 images: the library keeps float running sums whose
  rounding depends on every earlier row and column;
- `min_eigen_val` / `eigen_vals_vecs` except for 8-bit images with
  aperture 3 and block 3, where every box sum of derivative products is an
  integer below 2^24 and so is exact in float whatever its order.

Reductions (`mean`, `mean_std_dev`, `min_max_loc`, `norm`) return a
`dask.delayed.Delayed`; call `.compute()` (or pass several to
`dask.compute`). Each chunk gives exact partial results (integer sums as
Python ints, counts, extremes with their first location in image
coordinates) and one final step combines them and applies the library's own
finishing arithmetic, so they equal the whole-image call. Sums over float32
images are accumulated by the library in double precision in a fixed order
that chunk-wise partial sums cannot reproduce; the float32 members offered
are therefore those that need no sum: `min_max_loc` and the infinity norms.

Points, anchors and sizes are (row, col) and (rows, cols), as in derivi6.

The library calls go through ctypes, which releases the GIL for the length
of each call, so chunks run in parallel on the threaded scheduler as well as
on worker processes.
"""

import functools

import dask
import dask.array as da
import numpy as np

from . import _distance_fill, _features, _filters, _morphology, _pyramids

U8, S8, F32 = np.dtype(np.uint8), np.dtype(np.int8), np.dtype(np.float32)
S16 = np.dtype(np.int16)

__all__ = ["sobel", "laplace", "box_sum", "sobel3x3", "scharr", "erode",
           "dilate", "canny", "min_eigen_val", "eigen_vals_vecs", "pyr_down",
           "pyr_up", "distance_transform", "mean", "mean_std_dev",
           "min_max_loc", "norm"]


# ---------------------------------------------------------------------------
# Chunk layout.

def _at_least(chunks, minimum):
    """Chunk sizes along one axis with every chunk of at least `minimum`
    (small ones merged into their neighbours); empty chunks dropped."""
    out = []
    for c in chunks:
        if out and (out[-1] < minimum or out[-1] == 0 or c == 0):
            out[-1] += c
        else:
            out.append(c)
    while len(out) > 1 and out[-1] < minimum:
        last = out.pop()
        out[-1] += last
    return tuple(out)


def _even(chunks):
    """Chunk sizes whose boundaries all fall on even positions (the axis
    length itself is even)."""
    bounds, at = [], 0
    for c in chunks:
        at += c
        edge = at - at % 2
        if edge > (bounds[-1] if bounds else 0):
            bounds.append(edge)
    if not bounds or bounds[-1] != at:
        bounds.append(at)
    return tuple(b - a for a, b in zip([0] + bounds[:-1], bounds))


def _image(x, name="img"):
    x = da.asarray(x)
    if x.ndim not in (2, 3):
        raise ValueError(f"{name} must be H x W or H x W x C, not {x.ndim}-D")
    if x.ndim == 3 and x.numblocks[2] != 1:
        x = x.rechunk({2: -1})
    return x


def _layout(x, depth_y, depth_x, even=False):
    """x rechunked so that its chunks hold at least the overlap (and, with
    `even`, start on even rows and columns)."""
    rows, cols = x.chunks[:2]
    if even:
        rows, cols = _even(rows), _even(cols)
    rows, cols = _at_least(rows, depth_y), _at_least(cols, depth_x)
    if (rows, cols) != x.chunks[:2]:
        x = x.rechunk((rows, cols) + x.chunks[2:])
    return x


# ---------------------------------------------------------------------------
# Bounded-overlap operations.

def _crop_block(block, fn, chunks, depth_y, depth_x, scale, block_id=None):
    """Runs `fn` on one extended block and crops its result to the chunk.
    `scale` = (numerator, denominator) maps source rows and columns to
    output rows and columns (pyramids)."""
    i, j = block_id[0], block_id[1]
    num, den = scale
    top = depth_y if i > 0 else 0
    left = depth_x if j > 0 else 0
    h, w = chunks[0][i], chunks[1][j]
    result = fn(np.ascontiguousarray(block))
    return result[top * num // den:(top + h) * num // den,
                  left * num // den:(left + w) * num // den]


def _output_chunks(x, rows_cols, channels):
    """The output's chunk grid for map_blocks, given its row and column
    chunks, and the keyword that adds a channel axis to a 2-D input when
    the output has `channels` channels (None: the input's layout)."""
    if channels is None:
        return rows_cols + x.chunks[2:], {}
    return rows_cols + ((channels,),), ({"new_axis": 2} if x.ndim == 2 else {})


def _local(x, fn, depth_y, depth_x, dtype, *, channels=None, scale=(1, 1),
           even=False):
    """fn applied to x chunk by chunk with an overlap of depth_y rows and
    depth_x columns. `channels` is the output's channel count when it
    differs from the input's (None: the input's layout)."""
    if 0 in x.shape[:2]:  # no chunk to overlap; the result is empty too
        return da.from_array(fn(np.empty(x.shape, x.dtype)))
    x = _layout(x, depth_y, depth_x, even)
    num, den = scale
    chunks, kwargs = _output_chunks(
        x, tuple(tuple(c * num // den for c in axis) for axis in x.chunks[:2]),
        channels)
    g = da.overlap.overlap(x, depth={0: depth_y, 1: depth_x},
                           boundary="none")
    crop = functools.partial(_crop_block, fn=fn, chunks=x.chunks,
                             depth_y=depth_y, depth_x=depth_x, scale=scale)
    return g.map_blocks(crop, chunks=chunks, dtype=dtype, **kwargs)


def _contiguous_call(block, fn):
    return fn(np.ascontiguousarray(block))


def _whole_image(x, fn, dtype, *, channels=None):
    """fn on the whole image in one task, the result rechunked back to the
    input's chunk grid."""
    one = x.rechunk({0: -1, 1: -1})
    chunks, kwargs = _output_chunks(x, ((x.shape[0],), (x.shape[1],)), channels)
    result = one.map_blocks(_contiguous_call, fn=fn, chunks=chunks,
                            dtype=dtype, **kwargs)
    return result.rechunk(x.chunks[:2] + chunks[2:])


def _filter_dtype(x, name):
    if x.dtype not in (U8, S8, F32):
        raise TypeError(f"{name} takes uint8, int8 or float32, not {x.dtype}")
    return F32 if x.dtype == F32 else S16


def sobel(img, dx=1, dy=0, ksize=3, *, y_flip=False):
    """Chunked derivi6.sobel."""
    x = _image(img)
    _filters._params("sobel", ksize, dx, dy)
    r = ksize // 2
    fn = functools.partial(_filters.sobel, dx=dx, dy=dy, ksize=ksize,
                           y_flip=y_flip)
    return _local(x, fn, r, r, _filter_dtype(x, "sobel"))


def laplace(img, ksize=3):
    """Chunked derivi6.laplace."""
    x = _image(img)
    _filters._params("laplace", ksize, 1, 0)
    r = ksize // 2
    fn = functools.partial(_filters.laplace, ksize=ksize)
    return _local(x, fn, r, r, _filter_dtype(x, "laplace"))


def box_sum(img, ksize=3):
    """Chunked derivi6.box_sum. float32 images are summed whole (see the
    module notes); 8-bit sums are exact integers and run chunked."""
    x = _image(img)
    _filters._params("box_sum", ksize, 1, 0)
    r = ksize // 2
    fn = functools.partial(_filters.box_sum, ksize=ksize)
    dtype = _filter_dtype(x, "box_sum")
    if x.dtype == F32:
        return _whole_image(x, fn, dtype)
    return _local(x, fn, r, r, dtype)


def sobel3x3(img, derivative="dx", *, flip=False):
    """Chunked derivi6.sobel3x3."""
    x = _image(img)
    fn = functools.partial(_filters.sobel3x3, derivative=derivative, flip=flip)
    return _local(x, fn, 1, 1, _filter_dtype(x, "sobel3x3"))


def scharr(img, derivative="dx", *, shift=0, flip=False):
    """Chunked derivi6.scharr."""
    x = _image(img)
    fn = functools.partial(_filters.scharr, derivative=derivative,
                           shift=shift, flip=flip)
    return _local(x, fn, 1, 1, _filter_dtype(x, "scharr"))


def _morph(op, img, shape, size, anchor):
    x = _image(img)
    if x.dtype not in (U8, F32):
        raise TypeError(f"morphology takes uint8 or float32, not {x.dtype}")
    e = _morphology._Element(shape, size, anchor)
    depth_y = max(e.anchor.y, e.height - 1 - e.anchor.y, 0)
    depth_x = max(e.anchor.x, e.width - 1 - e.anchor.x, 0)
    fn = functools.partial(getattr(_morphology, op), shape=shape, size=size,
                           anchor=anchor)
    return _local(x, fn, depth_y, depth_x, x.dtype)


def erode(img, shape="rect", size=(3, 3), anchor=None):
    """Chunked derivi6.erode; size is (rows, cols), anchor (row, col)."""
    return _morph("erode", img, shape, size, anchor)


def dilate(img, shape="rect", size=(3, 3), anchor=None):
    """Chunked derivi6.dilate; size is (rows, cols), anchor (row, col)."""
    return _morph("dilate", img, shape, size, anchor)


def canny(img, low, high, ksize=3):
    """derivi6.canny: the Sobel derivatives run chunked; the hysteresis,
    which follows an edge anywhere across the image, runs on the whole
    image in one task."""
    x = _image(img)
    if x.dtype not in (U8, S8):
        raise TypeError(f"canny takes uint8 or int8, not {x.dtype}")
    gx, gy = sobel(x, 1, 0, ksize), sobel(x, 0, 1, ksize)
    trace = functools.partial(_trace, low=low, high=high)
    edges = da.map_blocks(trace, gx.rechunk(-1), gy.rechunk(-1), dtype=U8)
    return edges.rechunk(x.chunks)


def _trace(gx, gy, low, high):
    return _features.canny_derivatives(gx, gy, low, high)


def _corners(name, channels, img, aperture, block):
    x = _image(img)
    if x.ndim != 2 or x.dtype not in (U8, S8, F32):
        raise TypeError("corner eigenvalues take a one-channel uint8, int8 "
                        "or float32 image")
    fn = functools.partial(getattr(_features, name), aperture=aperture,
                           block=block)
    out_channels = None if channels == 1 else channels
    if x.dtype != F32 and (aperture, block) == (3, 3):
        depth = int(aperture) // 2 + int(block) // 2
        return _local(x, fn, depth, depth, F32, channels=out_channels)
    return _whole_image(x, fn, F32, channels=out_channels)


def min_eigen_val(img, aperture=3, block=3):
    """derivi6.min_eigen_val: chunked for 8-bit images with aperture 3 and
    block 3, on the whole image otherwise (see the module notes)."""
    return _corners("min_eigen_val", 1, img, aperture, block)


def eigen_vals_vecs(img, aperture=3, block=3):
    """derivi6.eigen_vals_vecs (H x W x 6); chunked as min_eigen_val."""
    return _corners("eigen_vals_vecs", 6, img, aperture, block)


def pyr_down(img):
    """Chunked derivi6.pyr_down: chunks are aligned to even rows and columns
    and overlap by 2; output chunk i is half of input chunk i."""
    x = _image(img)
    if x.shape[0] % 2 or x.shape[1] % 2:
        raise ValueError(f"pyr_down needs an even width and height, not "
                         f"{x.shape[1]} x {x.shape[0]}")
    return _local(x, _pyramids.pyr_down, 2, 2, x.dtype, scale=(1, 2),
                  even=True)


def pyr_up(img):
    """Chunked derivi6.pyr_up: overlap 1; output chunk i is twice input
    chunk i."""
    x = _image(img)
    return _local(x, _pyramids.pyr_up, 1, 1, x.dtype, scale=(2, 1))


def distance_transform(img, metric="euclidean", mask_size=3, *, costs=None):
    """derivi6.distance_transform on the whole image in one task: the
    nearest zero pixel may lie anywhere in the image. The result comes back
    in the input's chunks."""
    x = _image(img)
    fn = functools.partial(_distance_fill.distance_transform, metric=metric,
                           mask_size=mask_size, costs=costs)
    return _whole_image(x, fn, F32)


# ---------------------------------------------------------------------------
# Reductions: exact partial results per chunk, combined in one final step.

# Order key of a float32 pattern: the pattern itself when the sign bit is
# clear, the complement of its magnitude bits when set; keys order all
# floats (-NaN < -inf < -0.0 < +0.0 < +inf < +NaN).
def _keys(values):
    if values.dtype != F32:
        return values.astype(np.int64)
    bits = values.view(np.int32).astype(np.int64)
    return np.where(bits < 0, ~(bits & 0x7FFFFFFF), bits)


def _reduction_inputs(name, arrays, mask, coi, dtypes):
    xs = [_image(a, n) for a, n in zip(arrays, ("src1", "src2"))]
    first = xs[0]
    if first.dtype not in dtypes:
        allowed = ", ".join(str(d) for d in dtypes)
        raise TypeError(f"{name} of chunks takes {allowed}, not {first.dtype}"
                        + ("; float32 sums depend on the library's order of "
                           "accumulation" if first.dtype == F32 else ""))
    for other in xs[1:]:
        if other.dtype != first.dtype or other.shape != first.shape:
            raise ValueError("the images differ in dtype or shape")
    channels = first.shape[2] if first.ndim == 3 else 1
    if channels not in (1, 3):
        raise ValueError("images have 1 channel or 3 (with coi)")
    if (channels == 3) != (coi is not None):
        raise ValueError("coi = 1, 2 or 3 selects the channel of a 3-channel "
                         "image and applies to those only")
    if coi is not None and coi not in (1, 2, 3):
        raise ValueError(f"coi must be 1, 2 or 3, not {coi!r}")
    xs = [x.rechunk(first.chunks) for x in xs]
    if 0 in first.shape[:2]:
        raise ValueError(f"{name} needs at least one pixel; the image is "
                         f"empty (shape {first.shape})")
    if mask is not None:
        mask = da.asarray(mask)
        if mask.dtype == bool:
            mask = mask.astype(U8)
        if mask.shape != first.shape[:2] or mask.dtype != U8:
            raise ValueError("mask must be a uint8 or bool H x W image of "
                             "the image's size")
        mask = mask.rechunk(first.chunks[:2])
    return xs, mask, (0 if coi is None else coi - 1)


def _blocks(xs, mask):
    """Per chunk: the delayed source blocks, the delayed mask block (or
    None) and the chunk's (top, left) offset in the image."""
    first = xs[0]
    grids = [x.to_delayed() for x in xs]
    masks = None if mask is None else mask.to_delayed()
    rows, cols = first.chunks[:2]
    tops, lefts = np.cumsum((0,) + rows), np.cumsum((0,) + cols)
    for i in range(len(rows)):
        for j in range(len(cols)):
            blocks = [g[i, j, 0] if g.ndim == 3 else g[i, j] for g in grids]
            yield (blocks, None if masks is None else masks[i, j],
                   (int(tops[i]), int(lefts[j])))


def _selected(blocks, mask_block, channel):
    """The values of the channel of interest (one array per source) and the
    boolean selection."""
    values = [b[..., channel] if b.ndim == 3 else b for b in blocks]
    selection = (np.ones(values[0].shape, bool) if mask_block is None
                 else mask_block != 0)
    return values, selection


def _sum_partial(blocks, mask_block, channel):
    (v,), sel = _selected(blocks, mask_block, channel)
    v = v[sel].astype(np.int64)
    return int(sel.sum()), int(v.sum()), int((v * v).sum())


def _sums(name, img, mask, coi):
    (x,), mask, channel = _reduction_inputs(name, [img], mask, coi, (U8, S8))
    parts = [dask.delayed(_sum_partial)(b, m, channel)
             for b, m, _ in _blocks([x], mask)]
    return parts, mask is None, x.shape[0] * x.shape[1]


def _finish_mean(parts, masked, n_pixels):
    count = sum(p[0] for p in parts)
    total = sum(p[1] for p in parts)
    if not masked:  # the library's Mean needs a mask; unmasked goes via the
        return _finish_std(parts, n_pixels)[0]  # mean-and-deviation step
    return float(total) / float(count) if count else 0.0


def _finish_std(parts, n):
    total = float(sum(p[1] for p in parts))
    squares = float(sum(p[2] for p in parts))
    n = float(n)
    scale = 1.0 / n if n != 0.0 else 0.0
    m = total * scale
    return m, float(np.sqrt(abs(squares * scale - m * m)))


def mean(img, mask=None, coi=None):
    """Delayed derivi6.mean of a uint8 or int8 image (exact integer sums)."""
    parts, unmasked, n = _sums("mean", img, mask, coi)
    return dask.delayed(_finish_mean)(parts, not unmasked, n)


def mean_std_dev(img, mask=None, coi=None):
    """Delayed derivi6.mean_std_dev of a uint8 or int8 image."""
    parts, unmasked, n = _sums("mean_std_dev", img, mask, coi)
    count = n if unmasked else dask.delayed(sum)([p[0] for p in parts])
    return dask.delayed(_finish_std)(parts, count)


def _extremes_partial(blocks, mask_block, channel, offset, width):
    """(min key, min index, min value, max key, max index, max value) of one
    chunk, indices row-major in the whole image; None when the chunk has no
    selected pixel."""
    (v,), sel = _selected(blocks, mask_block, channel)
    if not sel.any():
        return None
    keys = _keys(v)
    top, left = offset
    out = []
    for pick in (np.min, np.max):
        k = int(pick(keys[sel]))
        y, x = np.unravel_index(np.argmax(sel & (keys == k)), keys.shape)
        out += [k, (top + int(y)) * width + left + int(x), float(v[y, x])]
    return tuple(out)


def _finish_extremes(parts, width):
    lows = [(p[0], p[1], p[2]) for p in parts if p]
    highs = [(-p[3], p[4], p[5]) for p in parts if p]
    if not lows:
        return 0.0, 0.0, (0, 0), (0, 0)
    _, lo_at, lo = min(lows)
    _, hi_at, hi = min(highs)
    return lo, hi, divmod(lo_at, width), divmod(hi_at, width)


def min_max_loc(img, mask=None, coi=None):
    """Delayed derivi6.min_max_loc: (min, max, (row, col) of min,
    (row, col) of max), each location the first in row-major order across
    all chunks."""
    (x,), mask, channel = _reduction_inputs("min_max_loc", [img], mask, coi,
                                            (U8, S8, F32))
    width = x.shape[1]
    parts = [dask.delayed(_extremes_partial)(b, m, channel, at, width)
             for b, m, at in _blocks([x], mask)]
    return dask.delayed(_finish_extremes)(parts, width)


_NORMS = {"inf": "inf", "l1": "l1", "l2": "l2"}
_ZERO_REFERENCE = 4503599627370496.0   # 2^52
_DOUBLE_EPSILON = 2.220446049250313e-16


def _norm_partial(blocks, mask_block, channel, kind):
    """(difference or image quantity, reference quantity) of one chunk:
    maxima of |v|, or exact integer sums of |v| or v^2."""
    values, sel = _selected(blocks, mask_block, channel)
    if values[0].dtype == F32:
        wide = [v[sel].astype(np.float64) for v in values]
    else:
        wide = [v[sel].astype(np.int64) for v in values]
    d = wide[0] - wide[1] if len(wide) == 2 else wide[0]
    quantities = [d] + ([wide[1]] if len(wide) == 2 else [])
    out = []
    for q in quantities:
        if kind == "inf":
            q = np.abs(q)
            out.append(q.max().item() if q.size else 0)
        elif kind == "l1":
            out.append(int(np.abs(q).sum()))
        else:
            out.append(int((q * q).sum()))
    return tuple(out)


def _finish_norm(parts, kind, relative, floating):
    fold = max if kind == "inf" else sum
    value = float(fold([p[0] for p in parts]))
    if relative:
        reference = float(fold([p[1] for p in parts]))
        if reference != 0.0:
            value = value / reference
        elif floating:
            value = value / _DOUBLE_EPSILON
        else:
            value = value * _ZERO_REFERENCE
    return float(np.sqrt(value)) if kind == "l2" else value


def norm(src1, src2=None, norm_type="l2", mask=None, coi=None,
         relative=False):
    """Delayed derivi6.norm: of src1, of src1 - src2, or relative to src2.
    uint8 and int8 for every kind; float32 for the infinity norms, which
    need no sum."""
    kind = _NORMS.get(str(norm_type).lower())
    if kind is None:
        raise ValueError(f"norm_type must be 'inf', 'l1' or 'l2', not "
                         f"{norm_type!r}")
    if relative and src2 is None:
        raise ValueError("a relative norm needs src2")
    arrays = [src1] if src2 is None else [src1, src2]
    dtypes = (U8, S8, F32) if kind == "inf" else (U8, S8)
    xs, mask, channel = _reduction_inputs("norm", arrays, mask, coi, dtypes)
    parts = [dask.delayed(_norm_partial)(b, m, channel, kind)
             for b, m, _ in _blocks(xs, mask)]
    return dask.delayed(_finish_norm)(parts, kind, relative,
                                      xs[0].dtype == F32)
