#!/usr/bin/python3
"""Every ratio of the FITS count against its floor, in one interleaved run.

Each round starts every command once, in an order of its own, so that a machine whose speed
drifts slows all rows alike; a row's figure is the median of its wall times over the rounds,
and a ratio is the median of the per-round ratios of its two rows. Peak memory is the largest
resident set GNU time reports for the row. The rows:

- count of a 4096 x 4096 and an 8192 x 8192 16-bit FITS frame and of a 4096 x 4096 32-bit float
  frame, with a --values window (one pass over the samples) and with the grey window 0..60 (the
  frame's extremes first), against `cat` of the same file from the page cache;
- count of a 512 x 512 16-bit FITS frame against a C program that does nothing;
- the RICE-compressed 4096 x 4096 frame against `funpack -S` of it, where fpack is installed;
- `count --jobs 8` against `--jobs 1` over 64 frames of 2048 x 2048;
- the peak memory of counts of one window (the bit mask alone grows with the frame) and of those
  that hold the frame whole (`--relative`, a RICE frame: the decoded frame and 16 MiB).

    bench/fits_ratios.py [--build DIR] [--rounds N] [--quick]

DIR is the build tree (default: build/ beside bench/). N defaults to 11. --quick leaves out
the 8192 x 8192 frame and the 64 frames, for a run of some seconds.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from startup_bench import spawn_and_wait  # noqa: E402 (one timer for every process bench)

PYTHON = "/usr/bin/python3"
TIME = "/usr/bin/time"


def peak_mib(argv, env):
    """The largest resident set of the process in MiB, as GNU time reports it."""
    result = subprocess.run([TIME, "-f", "%M", *argv], env=env, capture_output=True, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1]) / 1024


def make_frames(work, quick):
    """Synthetic solar frames: a limb-darkened disk with a spot and NaN or 0 around it."""
    script = """
import sys
import numpy as np
from astropy.io import fits
def frame(side, dtype):
    y, x = np.ogrid[0:side, 0:side]
    r = np.hypot(x - side / 2, y - side / 2) / (0.45 * side)
    disk = 40000 * (1 - 0.6 * (1 - np.sqrt(np.clip(1 - r * r, 0, 1))))
    disk[np.hypot(x - 0.6 * side, y - 0.55 * side) < side / 40] *= 0.3
    disk[r >= 1] = 0
    return disk.astype(dtype)
sides = [int(s) for s in sys.argv[1:]]
for side in sides:
    fits.PrimaryHDU((frame(side, np.float64) / 2).astype(np.int16)).writeto(f'i16_{side}.fits', overwrite=True)
fits.PrimaryHDU(frame(4096, np.float32)).writeto('f32_4096.fits', overwrite=True)
"""
    sides = ["512", "2048", "4096"] + ([] if quick else ["8192"])
    subprocess.run([PYTHON, "-c", script, *sides], cwd=work, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, os.pardir, "build"))
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--quick", action="store_true")
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    program = os.path.join(build, "korvalumetrika")
    nothing = os.path.join(build, "bench", "do_nothing")
    cat = shutil.which("cat")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.environ.get("HOME", "/tmp")}

    with tempfile.TemporaryDirectory(prefix="korva-fits-ratios-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None) as work:
        make_frames(work, arguments.quick)
        path = lambda name: os.path.join(work, name)  # noqa: E731
        values = ["--values", "1000,8000", "--rasters", "8,4", "--format", "csv"]
        grey = ["--window", "0,60", "--rasters", "8,4", "--format", "csv"]
        rows = {
            "cat 4096 16-bit": [cat, path("i16_4096.fits")],
            "count 4096 16-bit --values": [program, "count", path("i16_4096.fits"), *values],
            "count 4096 16-bit grey 0..60": [program, "count", path("i16_4096.fits"), *grey],
            "cat 4096 float32": [cat, path("f32_4096.fits")],
            "count 4096 float32 --values": [program, "count", path("f32_4096.fits"), *values],
            "count 4096 float32 grey 0..60": [program, "count", path("f32_4096.fits"), *grey],
            "do nothing": [nothing],
            "count 512 16-bit --values": [program, "count", path("i16_512.fits"), *values],
        }
        ratios = [("count 4096 16-bit --values", "cat 4096 16-bit", "2.5x"),
                  ("count 4096 16-bit grey 0..60", "cat 4096 16-bit", "3.5x"),
                  ("count 4096 float32 --values", "cat 4096 float32", "3x"),
                  ("count 4096 float32 grey 0..60", "cat 4096 float32", "4x"),
                  ("count 512 16-bit --values", "do nothing", "5x")]
        # Peak memory of a row, and its bound: a window's mask only, or the decoded frame (2 bytes
        # a pixel) and 16 MiB for what holds the frame whole.
        frame_mib = lambda side: side * side * 2 / 2**20  # noqa: E731
        memory = [("count 4096 16-bit --values", "32 MiB at 8192"), ("count 4096 16-bit grey 0..60", "32 MiB at 8192")]
        rows["count 4096 16-bit --relative"] = [program, "count", path("i16_4096.fits"), "--relative", "0,0.65",
                                                "--disk", "2049,2049,1843", "--rasters", "8,4", "--format", "csv"]
        memory.append(("count 4096 16-bit --relative", f"{frame_mib(4096) + 16:.0f} MiB"))
        if not arguments.quick:
            rows["cat 8192 16-bit"] = [cat, path("i16_8192.fits")]
            rows["count 8192 16-bit --values"] = [program, "count", path("i16_8192.fits"), *values]
            rows["count 8192 16-bit grey 0..60"] = [program, "count", path("i16_8192.fits"), *grey]
            ratios.append(("count 8192 16-bit --values", "cat 8192 16-bit", "2.5x"))
            memory += [("count 8192 16-bit --values", "32 MiB"), ("count 8192 16-bit grey 0..60", "32 MiB")]
            frames = []
            for k in range(64):
                name = path(f"frame_{k:02d}.fits")
                os.link(path("i16_2048.fits"), name)
                frames.append(name)
            rows["count 64 x 2048 --jobs 1"] = [program, "count", *frames, *values, "--jobs", "1"]
            rows["count 64 x 2048 --jobs 8"] = [program, "count", *frames, *values, "--jobs", "8"]
            ratios.append(("count 64 x 2048 --jobs 1", "count 64 x 2048 --jobs 8", "6x"))
        if shutil.which("fpack") and shutil.which("funpack"):
            subprocess.run(["fpack", "-r", "-O", path("rice_4096.fits"), path("i16_4096.fits")], check=True)
            rows["funpack -S 4096 RICE"] = [shutil.which("funpack"), "-S", path("rice_4096.fits")]
            rows["count 4096 RICE --values"] = [program, "count", path("rice_4096.fits"), *values]
            ratios.append(("count 4096 RICE --values", "funpack -S 4096 RICE", "1.1x"))
            memory.append(("count 4096 RICE --values", f"{frame_mib(4096) + 16:.0f} MiB"))

        times = {name: [] for name in rows}
        order = list(rows)
        for _ in range(arguments.rounds):
            random.shuffle(order)
            for name in order:
                times[name].append(spawn_and_wait(rows[name], env))

        print(f"{'row':40} {'median ms':>10}")
        for name in rows:
            print(f"{name:40} {statistics.median(times[name]):10.1f}")
        print()
        print(f"{'ratio':64} {'median':>7} {'goal':>6}")
        for numerator, denominator, goal in ratios:
            ratio = statistics.median(a / b for a, b in zip(times[numerator], times[denominator]))
            print(f"{numerator + ' / ' + denominator:64} {ratio:6.2f}x {goal:>6}")
        if os.path.exists(TIME):
            print()
            for name, bound in memory:
                print(f"peak memory, {name:40} {peak_mib(rows[name], env):8.1f} MiB   goal {bound}")


if __name__ == "__main__":
    main()
