#!/usr/bin/env python3
"""The count command's benchmarks beside the numpy count of the same grids, in one run.

    python3 bench/compare_count_command.py build/korva_bench [--quick]

Runs korva_bench's count benchmarks (every origin of the rasters 2..64 on a 512 x 510 and a
4096 x 4096 sunspot; 64 images on one thread and on every core), which also write the raw
pictures, then bench/numpy_box_count.py on the same pictures with the same window and rasters
in mode all, and prints the times side by side with their ratios and the speed-up of the jobs.
--quick leaves out numpy's 4096 x 4096 run, which takes some tens of seconds. numpy needs the
interpreter that runs this script to have it (Debian's python3-numpy).
"""
import json
import os
import subprocess
import sys
import tempfile

RASTERS = "64,32,16,8,4,2"
LOW, HIGH = 20, 150
SIZES = [(512, 510), (4096, 4096)]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    quick = "--quick" in sys.argv[2:]
    numpy_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "numpy_box_count.py")
    with tempfile.TemporaryDirectory() as images:
        env = dict(os.environ, KORVA_BENCH_IMAGES=images)
        ran = subprocess.run(
            [bench, "--benchmark_filter=BM_CountEveryOrigin|BM_CountImageFileEveryOrigin|BM_JobsOverImages",
             "--benchmark_format=json", "--benchmark_min_time=0.5"],
            env=env, check=True, capture_output=True, text=True)
        results = {b["name"]: b for b in json.loads(ran.stdout)["benchmarks"]}

        print(f"every origin of the rasters {RASTERS}, window {LOW}..{HIGH} (times in ms)")
        print(f"{'image':>12} {'core':>10} {'count file':>11} {'numpy':>11} {'numpy/core':>11}  n_min(2): core numpy")
        for width, height in SIZES:
            core = results[f"BM_CountEveryOrigin/{width}/{height}"]
            whole = results[f"BM_CountImageFileEveryOrigin/{width}/{height}"]
            numpy_ms, numpy_min = "-", "-"
            if not (quick and width == 4096):
                raw = os.path.join(images, f"spot_{width}x{height}.gray")
                out = subprocess.run(
                    [sys.executable, numpy_script, raw, str(width), str(height), str(LOW), str(HIGH), RASTERS, "all",
                     "--repeat", "1" if width > 512 else "3"],
                    check=True, capture_output=True, text=True).stdout
                report = json.loads(out)
                numpy_ms = 1000 * report["seconds"]
                numpy_min = report["rasters"]["2"]["min"]
            ratio = f"{numpy_ms / core['real_time']:.0f}x" if numpy_ms != "-" else "-"
            numpy_text = f"{numpy_ms:.1f}" if numpy_ms != "-" else "-"
            print(f"{width:>5} x {height:<4} {core['real_time']:>10.2f} {whole['real_time']:>11.2f} {numpy_text:>11} "
                  f"{ratio:>11}  {int(core['n_min_2'])} {numpy_min}")

        jobs = results["BM_JobsOverImages"]
        print(f"\n64 images of about 512 x 510, every origin of {RASTERS}: one thread {jobs['one_thread_ms']:.0f} ms, "
              f"{int(jobs['threads'])} threads {jobs['all_cores_ms']:.0f} ms, speed-up {jobs['speedup']:.2f}x")


if __name__ == "__main__":
    main()
