"""Builds the korvalumetrika package's extension with CMake, from the same libraries as the program.

`pip install --no-build-isolation .` (or `--user`, `--target DIR`) configures a CMake build in
build-python/ with the running interpreter, builds the package's targets alone and puts the
extension, its reader modules and the decoder beside the package's Python files; nothing is downloaded.
"""

import os
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent


class CMakeExtension(Extension):
    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build = SOURCE / "build-python" / "cmake"
        jobs = os.environ.get("KORVA_BUILD_JOBS", "6")
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DKORVA_PYTHON=ON", "-DKORVA_BENCHMARKS=OFF", f"-DPython_EXECUTABLE={sys.executable}"],
                       check=True)
        subprocess.run(["cmake", "--build", str(build), f"-j{jobs}", "--target", "korva_python"], check=True)
        package = build / "python" / "korvalumetrika"
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(next(package.glob("_core*.so"))), str(target))
        # The reader modules that the extension opens beside itself, and the decoder (an
        # executable) and its module, which the readers run from there.
        for module in [*package.glob("korvalumetrika-*.so"), package / "korva-decode", package / "korva-decode-vips.so"]:
            self.copy_file(str(module), str(target.parent / module.name), preserve_mode=True)


setup(
    packages=["korvalumetrika"],
    package_dir={"": "python"},
    package_data={"korvalumetrika": ["py.typed", "__init__.pyi"]},
    ext_modules=[CMakeExtension("korvalumetrika._core")],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-python"}, "egg_info": {"egg_base": "build-python"}},
    zip_safe=False,
)
