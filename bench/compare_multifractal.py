"""Times korvalumetrika.count(..., measure="multifractal") beside a vectorised numpy computation
of the same rows in one process: a 4096 x 4096 synthetic magnetogram, weight |B|, the 21 moments
-5..5 over the rasters 1..64, and the box count of the same rasters. The spectrum runs on all the
processors, so the machine's load is printed beside the figures. Prints the medians and the
ratios; --side N takes a smaller square (a power of two of at least 64).

    PYTHONPATH=build/python python3 bench/compare_multifractal.py
"""
import argparse
import os
import time

import numpy as np

import korvalumetrika as kv


def magnetogram(side):
    rng = np.random.default_rng(1)
    y, x = np.mgrid[0:side, 0:side].astype(np.float32)
    field = rng.normal(0, 10, (side, side)).astype(np.float32)
    for _ in range(20):
        cx, cy = rng.uniform(0.05 * side, 0.95 * side, 2)
        size = rng.uniform(0.005, 0.02) * side
        field += rng.uniform(500, 3000) * rng.choice([-1, 1]) * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * size**2))
    return field


def numpy_spectrum(weights, rasters, q):
    """The rows' tau, alpha and f_alpha, box sums from reshaped views, one power of all boxes at a time."""
    ln_r = np.log(rasters)
    lines = np.empty((3, len(rasters), len(q)))
    for k, r in enumerate(rasters):
        side = weights.shape[0]
        sums = weights.reshape(side // r, r, side // r, r).sum(axis=(1, 3)).ravel()
        mu = sums[sums > 0] / sums.sum()
        ln_mu = np.log(mu)
        for j, moment in enumerate(q):
            powers = mu**moment
            z = powers.sum()
            mean_ln_mu = (powers * ln_mu).sum() / z
            lines[:, k, j] = np.log(z), mean_ln_mu, moment * mean_ln_mu - np.log(z)
    return [np.polyfit(ln_r, lines[i], 1)[0] for i in range(3)]


def median_seconds(run, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return float(np.median(times))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--side", type=int, default=4096)
    parser.add_argument("--repeats", type=int, default=3)
    arguments = parser.parse_args()
    field = magnetogram(arguments.side)
    rasters = [64, 32, 16, 8, 4, 2, 1]
    q = np.arange(-5, 5.25, 0.5)
    spectrum = kv.count(field, measure="multifractal", rasters=rasters)
    tau, alpha, f = numpy_spectrum(np.abs(field.astype(np.float64)), rasters, q)
    frame = spectrum.to_pandas()
    worst = max(np.max(np.abs(frame["alpha"] - alpha)), np.max(np.abs(frame["f_alpha"] - f)),
                np.max(np.abs(frame["tau"][q != 1] - tau[q != 1])))
    ours = median_seconds(lambda: kv.count(field, measure="multifractal", rasters=rasters), arguments.repeats)
    boxes = median_seconds(lambda: kv.count(field, rasters=rasters), arguments.repeats)
    theirs = median_seconds(lambda: numpy_spectrum(np.abs(field.astype(np.float64)), rasters, q), 1)
    print(f"{arguments.side} x {arguments.side}, 21 moments, rasters 1..64 (largest difference from numpy {worst:.1e})")
    print(f"  {os.cpu_count()} processors, load average {os.getloadavg()[0]:.1f} (the spectrum takes them all)")
    print(f"  multifractal rows  {ours * 1e3:9.1f} ms")
    print(f"  box count          {boxes * 1e3:9.1f} ms   spectrum / count {ours / boxes:6.1f}x")
    print(f"  numpy              {theirs * 1e3:9.1f} ms   numpy / spectrum {theirs / ours:6.1f}x")


if __name__ == "__main__":
    main()
