# SPDX-License-Identifier: BSD-3-Clause
"""The documentation runs: every docstring example gives what it shows,
every public function has one, and help(derivi6) lists the families."""

import doctest
import importlib
import inspect
import pydoc
import re

import numpy as np
import pytest

import derivi6

FAMILIES = ["frame", "absdiff", "accumulators", "statistics", "minmax", "norms",
            "filters", "features", "morphology", "distance_fill", "pyramids",
            "matching", "motion_geometry"]

PUBLIC = [name for name in derivi6.__all__
          if callable(getattr(derivi6, name))
          and not (inspect.isclass(getattr(derivi6, name))
                   and issubclass(getattr(derivi6, name), Exception))]

# functions that take or return points, anchors or boxes
POINTS = ["min_max_loc", "flood_fill", "sample_line", "match_template", "erode",
          "dilate", "MorphologyStream", "FillResult"]


@pytest.mark.parametrize("family", FAMILIES)
def test_docstring_examples_run_as_written(family):
    module = importlib.import_module(f"derivi6._{family}")
    result = doctest.testmod(module, extraglobs={"np": np, "derivi6": derivi6},
                             optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0


@pytest.mark.parametrize("name", PUBLIC)
def test_every_public_function_has_an_example(name):
    obj = getattr(derivi6, name)
    if name in ("lib", "Version"):
        pytest.skip("not a function of the package")
    assert obj.__doc__ and (">>>" in obj.__doc__ or name == "FillResult")
    assert obj.__module__ in {f"derivi6._{f}" for f in FAMILIES}


@pytest.mark.parametrize("name", POINTS)
def test_docstrings_with_points_say_row_col(name):
    assert "(row, col" in getattr(derivi6, name).__doc__


def test_help_lists_the_families():
    text = pydoc.render_doc(derivi6, renderer=pydoc.plaintext)
    for family in FAMILIES:
        assert re.search(rf"^ +{family} +\w", text, re.M), family
    assert "(row, col)" in text
