#!/usr/bin/python3
"""The korvalumetrika Python module against the C++ core alone.

    PYTHONPATH=build/python bench/python_binding_bench.py [BUILD_DIR]

1. count of a 512 x 510 float32 sunspot from Python beside korva_bench's count of the same
   array held in memory (BM_HeldImageCount*): the binding's share of the time.
2. The peak memory a count adds on a 4096 x 4096 image, measured in a fresh process: its peak
   resident size during the call (the peak reset just before it) less its resident size before, beside the size of the selection mask (one bit
   a pixel) and of the pixels: float32 under the default grey window, under a window of values
   (values=(None, 0.3)), and a boolean selection.
3. 4 arrays counted on 4 threads against 1 thread (count_many): every origin of the rasters
   2..1024 on 1024 x 1024 sunspots, work of the processor rather than of memory. The load
   average is printed beside it: the speed-up needs 4 free cores.
"""
import json
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
from synthetic_sunspot import synthetic_sunspot  # noqa: E402

import korvalumetrika as kv  # noqa: E402

REQUESTS = {
    "BM_HeldImageCount512": {"window": (20, 150)},
    "BM_HeldImageCountEveryOrigin512": {"window": (20, 150), "origins": "all", "rasters": "2..64"},
}


def median_time(call, repeats=200):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def core_times(build):
    result = subprocess.run([str(build / "korva_bench"), "--benchmark_filter=HeldImage", "--benchmark_format=json",
                             "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                            capture_output=True, text=True, check=True)
    times = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry["aggregate_name"] == "median":
            times[entry["run_name"]] = entry["real_time"] / 1e3  # ms to s
    return times


MEMORY_PROBE = """
import sys, numpy as np, korvalumetrika as kv

def status(key):
    with open("/proc/self/status") as lines:
        return next(int(line.split()[1]) for line in lines if line.startswith(key + ":"))

kind = sys.argv[1]
rng = np.random.default_rng(1)
pixels = rng.random((4096, 4096), dtype=np.float32)
image = pixels < 0.3 if kind == "selection" else pixels
options = {"values": (None, 0.3)} if kind == "float32 values" else {}
kv.count(np.ones((8, 8), bool))  # the module's own start, before the measurement
with open("/proc/self/clear_refs", "w") as clear:
    clear.write("5")  # the peak resident size starts again from the present one
before = status("VmRSS")
kv.count(image, rasters="2..64", **options)
print((status("VmHWM") - before) / 1024)
"""


def added_peak_mb(kind):
    out = subprocess.run([sys.executable, "-c", MEMORY_PROBE, kind], capture_output=True, text=True, check=True)
    return float(out.stdout)


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    sunspot = synthetic_sunspot(512, 510).astype(np.float32)
    core = core_times(build)
    print("512 x 510 float32 sunspot: Python count against the C++ core alone")
    for benchmark, options in REQUESTS.items():
        python = median_time(lambda: kv.count(sunspot, **options))
        print(f"  {options}: {python * 1e3:.3f} ms against {core[benchmark] * 1e3:.3f} ms, "
              f"{python / core[benchmark]:.2f}x")

    mask_mb = 4096 * 4096 / 8 / 2**20
    print(f"4096 x 4096: peak memory added by count (the selection mask: {mask_mb:.0f} MB)")
    for kind, pixels_mb in (("float32", 64), ("float32 values", 64), ("selection", 16)):
        print(f"  {kind} ({pixels_mb} MB of pixels): {added_peak_mb(kind):.0f} MB")

    arrays = [synthetic_sunspot(1024, 1024).astype(np.float32) + np.float32(k) for k in range(4)]
    options = {"window": (20, 150), "origins": "all", "rasters": "2..1024"}
    one = median_time(lambda: kv.count_many(arrays, jobs=1, **options), repeats=7)
    four = median_time(lambda: kv.count_many(arrays, jobs=4, **options), repeats=7)
    print(f"4 arrays of 1024 x 1024: 1 thread {one * 1e3:.0f} ms, 4 threads {four * 1e3:.0f} ms, "
          f"{one / four:.2f}x (load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores)")


if __name__ == "__main__":
    main()
