"""derivi6 for NumPy: image-processing primitives on NumPy arrays.

Images are 2-D arrays (one channel) or H x W x C arrays (interleaved
channels) of uint8, int8 or float32. Rows may be strided, but the elements
of a row must be contiguous; arrays are passed to the library without
copies, and results come back as new arrays. A failing library status is
raised as a Derivi6Error subclass named after the status (BadSizeError,
OutOfRangeError, ...); wrong dtypes raise TypeError and wrong shapes or
layouts ValueError before the library is called.
"""

from ._native import ERRORS, Derivi6Error, lib
from ._basic import (Version, absdiff, aligned_empty, extract_channel, merge,
                     split, support_table, version)
from ._morphology import MorphologyStream, dilate, erode
from ._geometry import (FillResult, distance_metrics, distance_transform,
                        fast_arctan, flood_fill, pyr_down, pyr_up,
                        sample_line, update_motion_history)
from ._statistics import (accumulate, accumulate_product, accumulate_square,
                          accumulate_weighted, mean, mean_std_dev,
                          min_max_loc, norm)
from ._filters import FilterStream, box_sum, laplace, scharr, sobel, sobel3x3
from ._features import canny, canny_derivatives, eigen_vals_vecs, min_eigen_val
from ._matching import (METHODS, block_dot, block_sqdiff, block_sum,
                        match_template)

# The status exceptions, by class name: derivi6.BadSizeError and so on.
globals().update({cls.__name__: cls for cls in ERRORS.values()})

__all__ = ["Derivi6Error", "lib", "Version", "version", "aligned_empty",
           "support_table", "extract_channel", "split", "merge", "absdiff", "erode", "dilate",
           "MorphologyStream", "distance_metrics", "distance_transform",
           "flood_fill", "FillResult", "pyr_down", "pyr_up",
           "update_motion_history", "fast_arctan", "sample_line",
           "match_template", "METHODS", "block_sum", "block_sqdiff",
           "block_dot", "accumulate", "accumulate_square",
           "accumulate_product", "accumulate_weighted", "mean",
           "mean_std_dev", "min_max_loc", "norm", "FilterStream", "sobel",
           "laplace", "box_sum", "sobel3x3", "scharr", "canny",
           "canny_derivatives", "min_eigen_val", "eigen_vals_vecs"]
__all__ += [cls.__name__ for cls in ERRORS.values()]
