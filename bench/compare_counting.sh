#!/usr/bin/env bash
# Times the counting core against the per-pixel scan through ReadPixel and against a numpy
# reshape-and-any count of the same grids, on the same synthetic 512 x 510 sunspot through the
# window 20..150, and prints the times side by side with their ratios; then V headless at 8/4
# and 2/1, the presents V makes in a real window, and the core's growth to 4096 x 4096.
# The counts of both sides are compared too: the script fails when they differ.
#
#   bench/compare_counting.sh [BUILD_DIR]      (default: build/ beside bench/)
#
# PYTHON names a Python with numpy (default: Debian's /usr/bin/python3 with python3-numpy);
# MIN_TIME is Google Benchmark's --benchmark_min_time in seconds (default 0.2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
python=${PYTHON:-/usr/bin/python3}
min_time=${MIN_TIME:-0.2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" "$here/synthetic_sunspot.py" 512 510 "$work/sunspot.raw"
for pair in 32,16 8,4 2,1; do
  "$python" "$here/numpy_box_count.py" "$work/sunspot.raw" 512 510 20 150 "$pair" seed >"$work/numpy_${pair/,/_}.json"
done
"$python" "$here/numpy_box_count.py" "$work/sunspot.raw" 512 510 20 150 32,16 all --repeat 2 >"$work/numpy_all.json"
"$build/korva_bench" --benchmark_filter='^BM_(PairCore|PairReadPixelScan|AllOriginsCore|AllOriginsReadPixelScan|Growth|MeasureSunspot)' \
  --benchmark_format=json --benchmark_min_time="$min_time" >"$work/bench.json" 2>/dev/null

"$python" - "$work" <<'EOF'
import json
import sys

work = sys.argv[1]
bench = {}
for b in json.load(open(f"{work}/bench.json"))["benchmarks"]:
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    b["us"] = b["real_time"] * scale
    bench[b["name"].split("/iterations")[0]] = b


def numpy(name):
    return json.load(open(f"{work}/numpy_{name}.json"))


def fmt(us):
    return f"{us:9.1f} us" if us < 1000 else f"{us / 1000:9.2f} ms"


failed = False
print("Counting on the synthetic 512 x 510 sunspot, window 20..150, whole image (one run)\n")
print(f"{'case':<22}{'core':>13}{'ReadPixel scan':>16}{'numpy':>13}{'scan/core':>11}{'numpy/core':>12}  counts")
for r1, r2 in [(32, 16), (8, 4), (2, 1)]:
    core, scan = bench[f"BM_PairCore/{r1}/{r2}"], bench[f"BM_PairReadPixelScan/{r1}/{r2}"]
    np_run = numpy(f"{r1}_{r2}")
    np_us = np_run["seconds"] * 1e6
    ours = (int(core["N1"]), int(core["N2"]))
    theirs = (np_run["rasters"][str(r1)]["count"], np_run["rasters"][str(r2)]["count"])
    same = ours == theirs == (int(scan["N1"]), int(scan["N2"]))
    failed |= not same
    print(f"{f'rasters {r1}+{r2}':<22}{fmt(core['us']):>13}{fmt(scan['us']):>16}{fmt(np_us):>13}"
          f"{scan['us'] / core['us']:>10.1f}x{np_us / core['us']:>11.1f}x  {ours[0]}, {ours[1]}"
          f"{'' if same else f'  DIFFER: numpy {theirs}'}")

core, scan, np_run = bench["BM_AllOriginsCore/32/16"], bench["BM_AllOriginsReadPixelScan/32/16"], numpy("all")
np_us = np_run["seconds"] * 1e6
same = all(int(core[f"R{k}_{s}"]) == np_run["rasters"][r][t] == int(scan[f"R{k}_{s}"])
           for k, r in [(1, "32"), (2, "16")] for s, t in [("sum", "sum"), ("min", "min"), ("max", "max")])
failed |= not same
print(f"{'all origins of 32/16':<22}{fmt(core['us']):>13}{fmt(scan['us']):>16}{fmt(np_us):>13}"
      f"{scan['us'] / core['us']:>10.1f}x{np_us / core['us']:>11.1f}x  "
      f"32: {int(core['R1_min'])}..{int(core['R1_max'])}, 16: {int(core['R2_min'])}..{int(core['R2_max'])}"
      f"{'' if same else '  DIFFER'}")
print("  (1024 counts of raster 32 and 256 of raster 16; the core builds its mask once per run,")
print("   numpy thresholds once per run)")

print("\nV over the whole image (count, status line, results panel, two records)")
v84, v21 = bench["BM_MeasureSunspotHeadless/8/4"], bench["BM_MeasureSunspotHeadless/2/1"]
print(f"  headless     V 8/4 {fmt(v84['us'])}   V 2/1 {fmt(v21['us'])}   V 2/1 / V 8/4 = {v21['us'] / v84['us']:.2f}")
for pair in ["8/4", "2/1"]:
    w = bench.get(f"BM_MeasureSunspotInWindow/{pair}")
    if w is None or w.get("error_occurred"):
        print(f"  real window  V {pair}: no window could be opened")
        continue
    print(f"  real window  V {pair} {fmt(w['us'])}   presents made by V: {w['presents_per_V']:.4f} per V,"
          f" {w['presents_per_16ms_of_V']:.3f} per 16 ms of its work")

print("\nGrowth of the core with the image (raster 32), per pixel")
for stage, label in [(0, "mask"), (1, "seed count"), (2, "all origins")]:
    small, large = bench[f"BM_Growth/512/32/{stage}"], bench[f"BM_Growth/4096/32/{stage}"]
    per_small, per_large = small["us"] * 1e3 / (512 * 510), large["us"] * 1e3 / (4096 * 4096)
    print(f"  {label:<12} 512 x 510 {fmt(small['us'])} ({per_small:.3f} ns/pixel)   "
          f"4096 x 4096 {fmt(large['us'])} ({per_large:.3f} ns/pixel)")

sys.exit(1 if failed else 0)
EOF
