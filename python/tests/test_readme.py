# SPDX-License-Identifier: BSD-3-Clause
"""The READMEs' Python examples run as written and print what they say."""

import os
import pathlib
import re
import subprocess
import sys

import pytest

PACKAGE = pathlib.Path(__file__).resolve().parents[1]
READMES = [PACKAGE / "README.md", PACKAGE.parent / "README.md"]


@pytest.mark.parametrize("readme", READMES, ids=["python/README.md", "README.md"])
def test_readme_example_runs(tmp_path, readme):
    code, = re.findall(r"```python\n(.*?)```", readme.read_text(), re.S)
    run = subprocess.run([sys.executable, "-c", code], cwd=tmp_path,
                         capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": str(PACKAGE)})
    assert run.returncode == 0, run.stderr
    printed = re.search(r"# (best match at .*)", code).group(1)
    assert run.stdout.strip() == printed == "best match at row 140 col 140"
    header = (tmp_path / "derivi6-example.pgm").read_bytes()[:15]
    assert header == b"P5 768 256 255\n"
