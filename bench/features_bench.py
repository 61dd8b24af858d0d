#!/usr/bin/env python3
"""count --features on a 4096 x 4096 full-disk frame with 2,000 spots, against scipy's labelling
and skimage's region properties in one Python process, and against the same count without
--features.

    PYTHONPATH=build/python /usr/bin/python3 bench/features_bench.py build/korvalumetrika [--runs N]

Writes the frame (a FITS with a solar header: 1 arcsec pixels at 1 AU, the disk 1919 pixels
across; spots are discs of 2 to 14 pixels' radius at 0.3 on a disk of 1.0, off the disk NaN) in
a scratch folder, then times, best of N runs (default 3):

- python: korvalumetrika.count(path, values=(None, 0.5), features=True) (the labelling, every
  feature's figures, its own D over the rasters 8 and 4, the sphere areas) against
  fits.getdata + (data <= 0.5) + scipy.ndimage.label + skimage.measure.regionprops with the
  intensity image, reading each region's area, bbox, centroid, mean and extreme intensities and
  perimeter (skimage's own perimeter estimate) - fewer figures than ours, and no sphere;
- the same two on the frame without its solar header (no sphere areas, positions or mu: the
  figures scipy and skimage give too);
- command: the whole process `korvalumetrika count FRAME --values ,0.5 --features --format csv`
  against the same without --features.
"""
import os
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np
from astropy.io import fits

SIDE = 4096
SPOTS = 2000


def frame(path):
    rng = np.random.default_rng(2000)
    header = fits.Header({"CTYPE1": "HPLN-TAN", "CTYPE2": "HPLT-TAN", "CUNIT1": "arcsec", "CUNIT2": "arcsec",
                          "CDELT1": 1.0, "CDELT2": 1.0, "CRPIX1": 2048.5, "CRPIX2": 2048.5, "CRVAL1": 0.0,
                          "CRVAL2": 0.0, "DSUN_OBS": 1.495978707e11, "RSUN_REF": 695700000.0,
                          "DATE-OBS": "2020-06-01T12:00:00", "BUNIT": "DN"})
    y, x = np.mgrid[0:SIDE, 0:SIDE].astype(np.float32)
    data = np.ones((SIDE, SIDE), np.float32)
    radius = 959.6
    data[np.hypot(x - 2047.5, y - 2047.5) > radius] = np.nan
    placed = 0
    while placed < SPOTS:
        r = rng.uniform(2, 14)
        cx, cy = rng.uniform(2048 - 0.9 * radius, 2048 + 0.9 * radius, 2)
        if np.hypot(cx - 2047.5, cy - 2047.5) > 0.9 * radius:
            continue
        x0, x1, y0, y1 = int(cx - r - 1), int(cx + r + 2), int(cy - r - 1), int(cy + r + 2)
        box = data[y0:y1, x0:x1]
        inside = np.hypot(x[y0:y1, x0:x1] - cx, y[y0:y1, x0:x1] - cy) <= r
        # Spots keep apart, so that there are as many features as spots.
        if (box[np.hypot(x[y0:y1, x0:x1] - cx, y[y0:y1, x0:x1] - cy) <= r + 2] < 0.5).any():
            continue
        box[inside] = 0.3
        placed += 1
    fits.PrimaryHDU(data, header).writeto(path)


def best(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = work()
        times.append(time.perf_counter() - start)
    return min(times), result


def scipy_features(path):
    from scipy import ndimage
    from skimage.measure import regionprops

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        data = fits.getdata(path)
    labels, count = ndimage.label(np.nan_to_num(data, nan=1.0) <= 0.5, structure=np.ones((3, 3), bool))
    rows = [(p.area, p.bbox, p.centroid, p.intensity_mean, p.intensity_min, p.intensity_max, p.perimeter)
            for p in regionprops(labels, intensity_image=data)]
    return len(rows)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 3
    import korvalumetrika

    warnings.simplefilter("ignore")  # the fit's warnings of the whole frame, which is not timed here

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "disk.fits")
        frame(path)
        plain = os.path.join(folder, "plain.fits")
        fits.PrimaryHDU(fits.getdata(path)).writeto(plain)
        for name, frame_path in (("solar header", path), ("no header", plain)):
            ours, measured = best(runs, lambda: korvalumetrika.count(frame_path, values=(None, 0.5), features=True))
            theirs, count = best(runs, lambda: scipy_features(frame_path))
            print(f"{name}: features found: ours {len(measured.features)}, scipy {count}")
            print(f"  python, one process: korvalumetrika {ours:.3f} s, scipy.ndimage.label + regionprops"
                  f" {theirs:.3f} s, ratio {theirs / ours:.1f}x")
            command = [binary, "count", frame_path, "--values", ",0.5", "--format", "csv"]
            with_features, _ = best(runs, lambda: subprocess.run(command + ["--features"], check=True,
                                                                 capture_output=True))
            without, _ = best(runs, lambda: subprocess.run(command, check=True, capture_output=True))
            print(f"  command, whole process: --features {with_features:.3f} s, without {without:.3f} s,"
                  f" ratio {with_features / without:.2f}")


if __name__ == "__main__":
    main()
