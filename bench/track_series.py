#!/usr/bin/python3
"""The cost of --track over a series: FRAMES FITS frames of SIZE x SIZE 16-bit pixels (a
limb-darkened disk with a dark spot where the rotation carries it) counted once with the region
tracked and once with a fixed region of the same size, each run timed whole; prints both medians
and their ratio.

    /usr/bin/python3 bench/track_series.py BUILD/korvalumetrika [FRAMES] [SIZE] [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from astropy.io import fits

START = "2024-05-01T00:00:00"


def write_frames(folder, frames, size):
    cdelt = 2 * 1000.0 / size
    y, x = np.mgrid[0:size, 0:size]
    r = np.hypot(x - size / 2, y - size / 2) / (960 / cdelt)
    disk = np.where(r < 1, 20000 * (1 - 0.6 * (1 - np.sqrt(np.clip(1 - r * r, 0, 1)))), 0).astype(np.int16)
    for k in range(frames):
        data = disk.copy()
        cx = int(size / 2 - 200 / cdelt + k * size / 2000)
        data[size // 2 - 10:size // 2 + 10, cx - 10:cx + 10] = 3000
        header = fits.Header()
        for key, value in [("CTYPE1", "HPLN-TAN"), ("CTYPE2", "HPLT-TAN"), ("CUNIT1", "arcsec"), ("CUNIT2", "arcsec"),
                           ("CDELT1", cdelt), ("CDELT2", cdelt), ("CRPIX1", size / 2 + 0.5), ("CRPIX2", size / 2 + 0.5),
                           ("CRVAL1", 0.0), ("CRVAL2", 0.0), ("DSUN_OBS", 1.496e11), ("HGLN_OBS", 0.0), ("HGLT_OBS", 0.0),
                           ("RSUN_REF", 695700000.0),
                           ("DATE-OBS", str(np.datetime64(START) + np.timedelta64(k * 3, "m")))]:
            header[key] = value
        fits.writeto(os.path.join(folder, "frame_%03d.fits" % k), data, header)


def timed(command, cwd):
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    binary = os.path.abspath(sys.argv[1])
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 2048
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    with tempfile.TemporaryDirectory() as folder:
        write_frames(folder, frames, size)
        names = sorted(os.listdir(folder))
        common = [binary, "count", *names, "--values", ",5000", "--rasters", "1..16", "--format", "csv"]
        tracked = common + ["--track", "-10,0@" + START, "--size", "200,200"]
        half = int(200 / (2 * 1000.0 / size) / 2)
        fixed = common + ["--region", "%d,%d,%d,%d" % (size // 2 - 200 - half, size // 2 - half, size // 2 - 200 + half,
                                                      size // 2 + half)]
        times = {"tracked": [], "fixed": []}
        for _ in range(rounds):  # interleaved, so that a drift of the machine's speed hits both
            times["tracked"].append(timed(tracked, folder))
            times["fixed"].append(timed(fixed, folder))
    t, f = statistics.median(times["tracked"]), statistics.median(times["fixed"])
    print(f"{frames} frames of {size} x {size}: --track {t:.3f} s, fixed region {f:.3f} s, ratio {t / f:.3f}")


if __name__ == "__main__":
    main()
