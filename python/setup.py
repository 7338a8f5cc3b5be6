# SPDX-License-Identifier: BSD-3-Clause
"""Ships the library inside the package: the one DERIVI6_LIBRARY names, else
the one built in this tree (build/src). Without either, the installed package
finds the library on the system loader path."""

import os
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py

LIBRARY = "libderivi6.so.2"


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        here = os.path.dirname(os.path.abspath(__file__))
        library = os.environ.get("DERIVI6_LIBRARY") or os.path.join(
            here, os.pardir, "build", "src", LIBRARY)
        if os.path.exists(library):
            shutil.copyfile(os.path.realpath(library),
                            os.path.join(self.build_lib, "derivi6", LIBRARY))


setup(cmdclass={"build_py": BuildWithLibrary})
