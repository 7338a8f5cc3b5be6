"""The README's example runs and prints what it says it prints."""

import os
import pathlib
import re
import subprocess
import sys

README = pathlib.Path(__file__).resolve().parents[1] / "README.md"


def test_readme_example_runs(tmp_path):
    code = re.search(r"```python\n(.*?)```", README.read_text(), re.S).group(1)
    package = str(README.parent)
    run = subprocess.run([sys.executable, "-c", code], cwd=tmp_path,
                         capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": package})
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == "best match at x = 140 y = 140"
    header = (tmp_path / "derivi6-example.pgm").read_bytes()[:15]
    assert header == b"P5 768 256 255\n"

