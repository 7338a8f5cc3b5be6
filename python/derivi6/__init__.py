# SPDX-License-Identifier: BSD-3-Clause
"""derivi6 for NumPy: image-processing primitives on NumPy arrays.

Images are 2-D arrays (one channel) or H x W x C arrays (interleaved
channels) of uint8, int8 or float32, as each function allows. Points are
(row, col), like NumPy indices, in and out: img[point] is the pixel; sizes
are (rows, cols), like shapes. (The C library and the derivi tool use
(x, y) = (col, row).)

Any memory order works: arrays whose rows are contiguous (padded views
included) are passed without a copy, others (Fortran order, transposed,
reversed, strided) through a C-ordered copy. Dtypes are never converted
silently: a wrong one raises TypeError naming the accepted dtypes and the
astype that converts; boolean masks count as 0/1 uint8. `out=` must have
exactly the result's shape and dtype (else ValueError); the result is
always that array. Empty images give empty results; the measures (mean,
mean_std_dev, min_max_loc, norm) raise ValueError for them. Arguments the
library refuses raise a Derivi6Error subclass named after its status
(BadSizeError, OutOfRangeError, ...; `e.status` is the code) with a message
naming the argument, e.g. "ksize must be 3, 5 or 7, got 4".

The families, one module each, derivi6._<family>, named as the library's
header sections name them:

  frame            version, aligned_empty, support_table, extract_channel,
                   split, merge
  absdiff          absdiff
  accumulators     accumulate, accumulate_square, accumulate_product,
                   accumulate_weighted
  statistics       mean, mean_std_dev
  minmax           min_max_loc
  norms            norm
  filters          sobel, laplace, box_sum, FilterStream, sobel3x3, scharr
  features         canny, canny_derivatives, min_eigen_val, eigen_vals_vecs
  morphology       erode, dilate, MorphologyStream
  distance_fill    distance_transform, distance_metrics, flood_fill,
                   FillResult
  pyramids         pyr_down, pyr_up
  matching         match_template, METHODS, block_sum, block_sqdiff,
                   block_dot
  motion_geometry  update_motion_history, fast_arctan, sample_line

derivi6.dask runs the neighbourhood operations and the measures on chunked
dask arrays with results equal to the whole-image calls. derivi6.lib is the
raw ctypes handle of the library.
"""

from ._native import ERRORS, Derivi6Error, lib
from ._frame import (Version, aligned_empty, extract_channel, merge, split,
                     support_table, version)
from ._absdiff import absdiff
from ._accumulators import (accumulate, accumulate_product, accumulate_square,
                            accumulate_weighted)
from ._statistics import mean, mean_std_dev
from ._minmax import min_max_loc
from ._norms import norm
from ._filters import FilterStream, box_sum, laplace, scharr, sobel, sobel3x3
from ._features import canny, canny_derivatives, eigen_vals_vecs, min_eigen_val
from ._morphology import MorphologyStream, dilate, erode
from ._distance_fill import (FillResult, distance_metrics, distance_transform,
                             flood_fill)
from ._pyramids import pyr_down, pyr_up
from ._matching import (METHODS, block_dot, block_sqdiff, block_sum,
                        match_template)
from ._motion_geometry import fast_arctan, sample_line, update_motion_history

# The status exceptions, by class name: derivi6.BadSizeError and so on.
globals().update({cls.__name__: cls for cls in ERRORS.values()})

__all__ = ["Derivi6Error", "lib",
           # frame
           "Version", "version", "aligned_empty", "support_table",
           "extract_channel", "split", "merge",
           # absdiff, accumulators
           "absdiff", "accumulate", "accumulate_square",
           "accumulate_product", "accumulate_weighted",
           # statistics, minmax, norms
           "mean", "mean_std_dev", "min_max_loc", "norm",
           # filters, features
           "FilterStream", "sobel", "laplace", "box_sum", "sobel3x3",
           "scharr", "canny", "canny_derivatives", "min_eigen_val",
           "eigen_vals_vecs",
           # morphology, distance_fill, pyramids
           "erode", "dilate", "MorphologyStream", "distance_metrics",
           "distance_transform", "flood_fill", "FillResult", "pyr_down",
           "pyr_up",
           # matching, motion_geometry
           "match_template", "METHODS", "block_sum", "block_sqdiff",
           "block_dot", "update_motion_history", "fast_arctan",
           "sample_line"]
__all__ += [cls.__name__ for cls in ERRORS.values()]
