#!/usr/bin/env python3
"""Writes the seeds of the import fuzz target (needs numpy, astropy and ImageMagick's convert).

Each seed is one byte that names the file's kind for the target (0 FITS, 1 PNG, 2 TIFF) and the
file itself."""
import os
import subprocess
import tempfile

import numpy as np
from astropy.io import fits

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "import_fuzzer")

with tempfile.TemporaryDirectory() as work:
    def path(name):
        return os.path.join(work, name)

    levels = np.arange(48, dtype=np.int16).reshape(6, 8)
    reals = np.linspace(-1, 1, 48, dtype=np.float32).reshape(6, 8)
    reals[1, 1] = np.nan
    reals[2, 2] = np.inf
    fits.PrimaryHDU(levels).writeto(path("int16.fits"))
    fits.PrimaryHDU(reals).writeto(path("float.fits"))
    fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(levels)]).writeto(path("tiled.fits"))
    with open(path("grey.pgm"), "wb") as f:
        f.write(b"P5\n8 6\n255\n" + bytes(range(0, 240, 5)))
    for command in ("convert grey.pgm grey.png", "convert grey.pgm -type TrueColor rgb.png",
                    "convert grey.pgm grey.tif", "convert grey.pgm -depth 16 grey16.tif"):
        subprocess.check_call(command, shell=True, cwd=work)
    for kind, name in ((0, "int16.fits"), (0, "float.fits"), (0, "tiled.fits"), (1, "grey.png"), (1, "rgb.png"),
                       (2, "grey.tif"), (2, "grey16.tif")):
        with open(os.path.join(HERE, name + ".seed"), "wb") as out, open(path(name), "rb") as source:
            out.write(bytes([kind]) + source.read())
