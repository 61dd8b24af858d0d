#!/usr/bin/python3
"""Times whole processes of the program against their floors, side by side in one run.

Each round starts every command once, in an order of its own, so that a machine whose speed
drifts slows all rows alike; a row's figure is the median over the rounds of its wall time from the start of
the process to its end. The rows: a C program that does nothing (the floor of any process),
`count --help`, `count` with every origin over rasters 32 and 16 on the synthetic 512 x 510
sunspot as a .VLS, a PNG and a FITS file, `cat` and `vips copy` of the PNG; and, under Xvfb,
the window program's start to its first frame against a minimal SDL2 program's, both ended
at that frame by bench/startup/end_at_first_frame.c.

    bench/startup_bench.py [--build DIR] [--rounds N]

DIR is the build tree (default: build/ beside bench/), which holds the program and the
helpers of bench/startup/. N defaults to 41; the test command runs 3.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"


def spawn_and_wait(argv, env):
    """Wall milliseconds of one process from its start to its end, its output thrown away."""
    devnull = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0) for fd in (1, 2)]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=devnull)
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter_ns() - start) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed with {os.waitstatus_to_exitcode(status)}")
    return elapsed


def make_images(build, work):
    """The synthetic sunspot as sun.VLS (the program's T image is another picture, so the
    store is written through the import), sun.png and sun.fits in `work`."""
    subprocess.run([PYTHON, os.path.join(HERE, "synthetic_sunspot.py"), "512", "510", "sun.raw"], cwd=work, check=True)
    subprocess.run(["convert", "-size", "512x510", "-depth", "8", "gray:sun.raw", "sun.png"], cwd=work, check=True)
    subprocess.run([PYTHON, "-c", "import numpy as np; from astropy.io import fits; "
                    "a = np.fromfile('sun.raw', np.uint8).reshape(510, 512)[::-1].astype(np.int16); "
                    "fits.PrimaryHDU(a).writeto('sun.fits')"], cwd=work, check=True)
    subprocess.run([os.path.join(build, "korvalumetrika"), "import", "sun.png", "--name", "SUN"], cwd=work,
                   check=True, stdout=subprocess.DEVNULL)


class Xvfb:
    """An X server of its own for the window rows, or None when Xvfb is missing."""

    def __enter__(self):
        self.process = None
        if shutil.which("Xvfb") is None:
            return None
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "640x480x24",
                                         "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        return f":{number}" if number else None

    def __exit__(self, *_):
        if self.process is not None:
            self.process.terminate()
            self.process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--rounds", type=int, default=41)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "korvalumetrika")
    helpers = os.path.join(build, "bench")
    env = dict(os.environ)

    with tempfile.TemporaryDirectory() as work, Xvfb() as display:
        make_images(build, work)
        os.chdir(work)
        count = [program, "count", "--origins", "all", "--rasters", "32,16"]
        # (name, argv, environment, goal in ms or None)
        rows = [
            ("a C program that does nothing", [os.path.join(helpers, "do_nothing")], env, None),
            ("count --help", [program, "count", "--help"], env, 5),
            ("count SUN.VLS, all origins, 32,16", count[:2] + ["SUN.VLS"] + count[2:], env, 8),
            ("count sun.png, all origins, 32,16", count[:2] + ["sun.png"] + count[2:], env, 12),
            ("count sun.fits, all origins, 32,16", count[:2] + ["sun.fits"] + count[2:], env, None),
            ("cat sun.png", [shutil.which("cat"), "sun.png"], env, None),
        ]
        if shutil.which("vips"):
            rows.append(("vips copy sun.png sun.v", [shutil.which("vips"), "copy", "sun.png", "sun.v"], env, None))
        window_rows = []
        if display is not None:
            window_env = dict(env, DISPLAY=display, LD_PRELOAD=os.path.join(helpers, "end_at_first_frame.so"))
            window_env.pop("SDL_VIDEODRIVER", None)
            window_rows = [
                ("minimal SDL2 program, start to first frame", [os.path.join(helpers, "minimal_sdl_window")], window_env, None),
                ("window program, start to first frame", [program], window_env, None),
            ]
        all_rows = rows + window_rows
        times = [[] for _ in all_rows]
        # Each round runs the rows in an order of its own (the same every run), so that no row
        # always follows the same one and inherits what it leaves behind.
        order = list(range(len(all_rows)))
        shuffle = random.Random(1).shuffle
        for _ in range(args.rounds):
            shuffle(order)
            for i in order:
                _, argv, row_env, _ = all_rows[i]
                times[i].append(spawn_and_wait(argv, row_env))

    floor = statistics.median(times[0])
    print(f"Whole processes, wall time, medians of {args.rounds} interleaved rounds\n")
    print(f"{'':<46}{'median':>10}{'min':>10}{'/ floor':>9}   goal")
    for (name, _, _, goal), row in zip(all_rows, times):
        median = statistics.median(row)
        verdict = "" if goal is None else f"at most {goal} ms: {'met' if median <= goal else 'NOT met'}"
        print(f"{name:<46}{median:>8.2f}ms{min(row):>8.2f}ms{median / floor:>8.1f}x   {verdict}")
    if window_rows:
        minimal, window = times[-2], times[-1]
        ratio = statistics.median(w / m for w, m in zip(window, minimal))
        print(f"\nwindow / minimal SDL2, median of the rounds' ratios: {ratio:.2f} (goal: at most 1.10: "
              f"{'met' if ratio <= 1.10 else 'NOT met'})")
    else:
        print("\n(no Xvfb: the window rows were left out)")


if __name__ == "__main__":
    main()
