# SPDX-License-Identifier: BSD-3-Clause
"""Loading the shared library, the C types of its ABI and the table of
exported signatures.

Every exported function is declared once here, by name pattern and argument
codes; the Python functions of the package call through `call`, which turns a
failing status into the exception named after it.
"""

import ctypes
import itertools
import os
from ctypes import POINTER, Structure, c_char, c_char_p, c_double, c_float
from ctypes import c_int, c_int32, c_int64, c_size_t, c_uint32, c_uint64
from ctypes import c_void_p

LIBRARY_NAME = "libderivi6.so.2"


class Size(Structure):
    _fields_ = [("width", c_int32), ("height", c_int32)]


class Point(Structure):
    _fields_ = [("x", c_int32), ("y", c_int32)]


class Rect(Structure):
    _fields_ = [("x", c_int32), ("y", c_int32),
                ("width", c_int32), ("height", c_int32)]


class FillRegion(Structure):
    _fields_ = [("area", c_double), ("value", c_double), ("rect", Rect)]


class LibVersion(Structure):
    _fields_ = [("major", c_int32), ("minor", c_int32),
                ("build1", c_int32), ("build2", c_int32),
                ("cpuTag", c_char * 4), ("libName", c_char_p),
                ("versionText", c_char_p), ("dateText", c_char_p)]


def _candidates():
    """Where the library is looked for, in order."""
    explicit = os.environ.get("DERIVI6_LIBRARY")
    if explicit:
        yield explicit
        return
    here = os.path.dirname(os.path.abspath(__file__))
    yield os.path.join(here, LIBRARY_NAME)
    yield os.path.join(here, os.pardir, os.pardir, "build", "src", LIBRARY_NAME)
    yield LIBRARY_NAME  # the system loader path


def _load():
    tried = []
    for path in _candidates():
        if os.sep in path and not os.path.exists(path):
            tried.append(path)
            continue
        try:
            return ctypes.CDLL(path)
        except OSError as e:
            tried.append(f"{path} ({e})")
    raise OSError("derivi6: cannot load the library; set DERIVI6_LIBRARY to "
                  "the path of " + LIBRARY_NAME + ". Tried: " + "; ".join(tried))


lib = _load()


# ---------------------------------------------------------------------------
# Statuses.

class Derivi6Error(Exception):
    """A failing library status. `status` holds the code, `status_name` its
    name and `function` the exported function concerned. Raised when a call
    fails, and also before the call when the package finds an argument the
    library would refuse; the message then says what was wrong in the
    caller's own parameters and ends with the function and status."""

    status = None
    status_name = "unknown status"  # the subclasses name theirs

    def __init__(self, function, status=None, message=None):
        if status is not None:
            self.status = status
        self.function = function
        self.message = message
        if message:
            text = f"{message} ({function}: {self.status_name} {self.status})"
        else:
            text = f"{function} returned {self.status_name} ({self.status})"
        super().__init__(text)

    def __reduce__(self):
        # rebuilt from its parts, as when a dask worker sends it back
        return type(self), (self.function, self.status, self.message)


_STATUSES = [
    ("ruxStatusError", -2, "StatusError"),
    ("ruxStatusBadArg", -5, "BadArgError"),
    ("ruxStatusBadSize", -6, "BadSizeError"),
    ("ruxStatusNullPtr", -8, "NullPtrError"),
    ("ruxStatusNoMemory", -9, "NoMemoryError"),
    ("ruxStatusOutOfRange", -11, "OutOfRangeError"),
    ("ruxStatusUnsupported", -12, "UnsupportedError"),
    ("ruxStatusBadStep", -14, "BadStepError"),
    ("ruxStatusStateMismatch", -17, "StateMismatchError"),
    ("ruxStatusBadCoi", -52, "BadCoiError"),
    ("ruxStatusBadChannels", -53, "BadChannelsError"),
    ("ruxStatusStepNotAligned", -108, "StepNotAlignedError"),
]

STATUS_OK = 0
STATUS_NO_OPERATION = 1
ERROR, BAD_ARG, BAD_SIZE, OUT_OF_RANGE, BAD_COI = -2, -5, -6, -11, -52

ERRORS = {}
for _name, _code, _cls in _STATUSES:
    ERRORS[_code] = globals()[_cls] = type(
        _cls, (Derivi6Error,),
        {"status": _code, "status_name": _name,
         "__doc__": f"The library returned {_name} ({_code})."})


def fail(status, function, message):
    """The exception of `status` with a message in the caller's words, for
    an argument the package refuses on the library's behalf."""
    return ERRORS[status](function, status, message)


def check(function, status):
    """Raises the exception of a failing status; returns the others."""
    if status < 0:
        # a code this package does not know raises the base class
        raise ERRORS.get(status, Derivi6Error)(function, status)
    return status


# ---------------------------------------------------------------------------
# Signatures. Argument codes: p pointer, i int, f float, z size_t,
# S RuxiSize by value, S* pointer to RuxiSize, P RuxiPoint by value.

_CODES = {"p": c_void_p, "i": c_int, "f": c_float, "z": c_size_t,
          "S": Size, "S*": POINTER(Size), "P": Point}
_RESULTS = {"status": c_int32, "int": c_int, "ptr": c_void_p,
            "u32": c_uint32, "i32": c_int32, "u64": c_uint64,
            "i64": c_int64, "f64": c_double, "none": None,
            "version": POINTER(LibVersion)}


def _names(pattern, **choices):
    keys = list(choices)
    for values in itertools.product(*(choices[k] for k in keys)):
        yield pattern.format(**dict(zip(keys, values)))


_C134 = ["C1", "C3", "C4"]
_MEASURES = ["SqDiff", "SqDiffNormed", "Corr", "CorrNormed", "Coeff",
             "CoeffNormed"]

# (name pattern, choices, argument codes, result)
SIGNATURES = [
    # memory and version
    ("ruxcvGetLibVersion", {}, "", "version"),
    ("{n}", {"n": ["_rxcvAlloc", "ruxiAlloc"]}, "z", "ptr"),
    ("_rxcvFree_", {}, "p", "none"),
    # channel copies
    ("m6_rxcvCopy_{t}_{c}CC1R", {"t": ["8u", "32f"], "c": ["C3", "C4"]},
     "p i p i i i i", "int"),
    ("m6_rxcvCopy_{t}_C3P3R", {"t": ["8u", "32f"]}, "p i p p p i i i", "int"),
    ("m6_rxcvCopy_{t}_C4P4R", {"t": ["8u", "32f"]}, "p i p p p p i i i", "int"),
    ("m6_rxcvCopy_{t}_P3C3R", {"t": ["8u", "32f"]}, "p p p i p i i i", "int"),
    ("m6_rxcvCopy_{t}_P4C4R", {"t": ["8u", "32f"]}, "p p p p i p i i i", "int"),
    # absolute difference
    ("ruxiAbsDiff_{t}_C1R", {"t": ["8u", "32f"]}, "p i p i p i S", "status"),
    ("ruxiAbsDiffC_8u_C1R", {}, "p i p i S i", "status"),
    ("ruxiAbsDiffC_32f_C1R", {}, "p i p i S f", "status"),
    # morphology
    ("ruxiMorphologyInitAlloc", {}, "i i i S P i p p", "status"),
    ("ruxiMorphologyFree", {}, "p", "status"),
    ("ruxi{op}Strip{e}_{t}_{c}R",
     {"op": ["Erode", "Dilate"], "e": ["_Rect", "_Cross", ""],
      "t": ["8u", "32f"], "c": _C134}, "p i p i S* p i", "status"),
    # distance transform and flood fill
    ("ruxiDistanceTransform_{m}_8u32f_C1R", {"m": ["3x3", "5x5"]},
     "p i p i S p", "status"),
    ("ruxiGetDistanceTransformMask", {}, "i p", "status"),
    ("ruxiFloodFillGetSize{g}", {"g": ["", "_Grad"]}, "S p", "status"),
    ("ruxiFloodFill_{n}Con_8u_C1IR", {"n": ["4", "8"]}, "p i S P i p p", "status"),
    ("ruxiFloodFill_{n}Con_32f_C1IR", {"n": ["4", "8"]}, "p i S P f p p", "status"),
    ("ruxiFloodFill_Grad{n}Con_8u_C1IR", {"n": ["4", "8"]},
     "p i S P i i i p p", "status"),
    ("ruxiFloodFill_Grad{n}Con_32f_C1IR", {"n": ["4", "8"]},
     "p i S P f f f p p", "status"),
    # pyramids
    ("ruxiPyr{d}_Gauss5x5_{t}_{c}R",
     {"d": ["Down", "Up"], "t": ["8u", "8s", "32f"], "c": ["C1", "C3"]},
     "p i p i S p", "status"),
    ("ruxiPyr{d}GetBufSize_Gauss5x5", {"d": ["Down", "Up"]}, "i i i p", "status"),
    # template matching and its block kernels
    ("ruxiMatchTemplateGetBufSize_{m}", {"m": _MEASURES}, "S S i p", "status"),
    ("ruxiMatchTemplate_{m}_{t}_C1R",
     {"m": _MEASURES, "t": ["8u32f", "8s32f", "32f"]},
     "p i S p i S p i p", "status"),
    ("m6_rxcvSumPixels_8u_C1", {}, "p i", "u32"),
    ("m6_rxcvSumPixels_8s_C1", {}, "p i", "i32"),
    ("m6_rxcv{k}_8u_C1", {"k": ["CmpBlocksL2", "CrossCorr"]}, "p p i", "u64"),
    ("m6_rxcvCmpBlocksL2_8s_C1", {}, "p p i", "u64"),
    ("m6_rxcvCrossCorr_8s_C1", {}, "p p i", "i64"),
    ("rxcvSumPixels_32f_C1", {}, "p i", "f64"),
    ("rxcv{k}_32f_C1", {"k": ["CmpBlocksL2", "CrossCorr"]}, "p p i", "f64"),
    # motion history, fast arctangent, line sampling
    ("ruxiUpdateMotionHistory_8u32f_C1IR", {}, "p i p i S f f", "status"),
    ("ruxibFastArctan_32f", {}, "p p p i", "status"),
    ("ruxiSampleLine_{t}_{c}R", {"t": ["8u", "32f"], "c": ["C1", "C3"]},
     "p i S p P P", "status"),
]



def _reductions(op, descriptors, sources, results, types=("8u", "8s", "32f")):
    """Signatures of a statistics-shaped family: the sources, an optional
    mask (M), the ROI size, a channel of interest (C3C), result pointers."""
    for d in descriptors:
        args = ("p i " * sources + ("p i " if "M" in d else "") + "S"
                + (" i" if d.startswith("C3C") else "") + " p" * results)
        yield (f"ruxi{op}_{{t}}_{d}R", {"t": list(types)}, args, "status")


def _accumulators(op, sources, extra=""):
    """In-place updates of a 32f accumulator: the sources, an optional mask,
    the accumulator, the ROI size and the operation's own value."""
    for masked in (False, True):
        args = "p i " * sources + ("p i " if masked else "") + "p i S" + extra
        yield (f"ruxi{op}_{{t}}_C1I{'M' if masked else ''}R",
               {"t": ["8u32f", "8s32f", "32f"]}, args, "status")


SIGNATURES += [
    *_accumulators("Add", 1), *_accumulators("AddSquare", 1),
    *_accumulators("AddProduct", 2), *_accumulators("AddWeighted", 1, " f"),
    *_reductions("Mean", ["C1M", "C3CM"], 1, 1),
    *_reductions("Mean_StdDev", ["C1", "C3C", "C1M", "C3CM"], 1, 2),
    *_reductions("MinMaxIndx", ["C1", "C3C", "C1M", "C3CM"], 1, 4),
    *(sig for kind in ("Inf", "L1", "L2") for sig in
      [*_reductions(f"Norm_{kind}", ["C1M", "C3CM"], 1, 1),
       *_reductions(f"NormDiff_{kind}", ["C1M", "C3CM"], 2, 1),
       *_reductions(f"NormRel_{kind}", ["C1M", "C3CM"], 2, 1)]),
]

SIGNATURES += [
    ("ruxiSobelInitAlloc", {}, "i i i i i i p", "status"),
    ("ruxi{k}InitAlloc", {"k": ["Laplace", "Blur"]}, "i i i p", "status"),
    ("ruxiConvolFree", {}, "p", "status"),
    ("ruxi{k}_{t}_C1R", {"k": ["Sobel", "Laplace", "Blur"],
                         "t": ["8u16s", "8s16s", "32f"]},
     "p i p i S* p i", "status"),
    ("ruxiSobel3x3_{d}_{t}_C1R", {"d": ["Dx"], "t": ["8u16s", "8s16s", "32f"]},
     "p i p i S", "status"),
    ("ruxiSobel3x3_{d}_{t}_C1R", {"d": ["Dy"], "t": ["8u16s", "8s16s", "32f"]},
     "p i p i i S", "status"),
    ("ruxiSobel3x3_{d}_{t}_C1R", {"d": ["D2x", "D2y"], "t": ["8u16s", "8s16s"]},
     "p i p i S", "status"),
    ("ruxiSobel3x3_DxDy_{t}_C1R", {"t": ["8u16s", "8s16s"]},
     "p i p i i S", "status"),
    ("ruxiScharr_Dx_{t}_C1R", {"t": ["8u16s", "8s16s", "32f"]},
     "p i p i S i", "status"),
    ("ruxiScharr_Dy_{t}_C1R", {"t": ["8u16s", "8s16s", "32f"]},
     "p i p i i S i", "status"),
]

SIGNATURES += [
    ("ruxiCannyGetSize", {}, "S p", "status"),
    ("ruxiCanny_16s8u_C1R", {}, "p i p i p i S f f p", "status"),
    ("ruxi{n}GetSize", {"n": ["EigenValsVecs", "MinEigenVal"]}, "i i i p",
     "status"),
    ("ruxi{n}_{t}_C1R", {"n": ["EigenValsVecs", "MinEigenVal"],
                         "t": ["8u32f", "8s32f", "32f"]},
     "p i p i S i i p", "status"),
]

functions = {}


def _declare():
    for pattern, choices, args, result in SIGNATURES:
        for name in _names(pattern, **choices):
            f = getattr(lib, name, None)
            if f is None:  # an older library without this family
                continue
            f.argtypes = [_CODES[a] for a in args.split()]
            f.restype = _RESULTS[result]
            functions[name] = f


_declare()


def function(name):
    f = functions.get(name)
    if f is None:
        raise NotImplementedError(f"the loaded derivi6 library has no {name}")
    return f


def call(name, *args):
    """Calls an exported status-returning function and raises on failure;
    returns the status (0, or 1 for a strip with nothing to do)."""
    return check(name, function(name)(*args))
