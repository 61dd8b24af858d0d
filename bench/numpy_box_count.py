#!/usr/bin/python3
"""Box counting the numpy way (reshape and any), as a yardstick for the counting core.

    bench/numpy_box_count.py IMAGE WIDTH HEIGHT LOW HIGH RASTERS MODE [options]

IMAGE is raw grey bytes, WIDTH x HEIGHT, rows top to bottom with no padding. LOW..HIGH is the
brightness window (both included). RASTERS is a comma-separated list such as 32,16. MODE is
  seed  the seed grid: nx = round-half-away((x2 - x1) / r) boxes from the region's corner (and
        ny likewise); boxes reaching past the region read the image there, pixels beyond the
        image never count;
  all   the covering grid at every origin (dx, dy), 0 <= dx, dy < r: box corners at
        (x1 - dx + k r, y1 - dy + j r), each box cut to the region, only region pixels count.
Options:
  --region X1,Y1,X2,Y2   inclusive, counted from 1 (default: the whole image)
  --repeat N             time N runs and report the fastest (default 5)
  --counts               also print every count of mode all

One run thresholds the image once and counts every raster, so its time compares with the
counting core building its mask once and counting. Prints one JSON object: the seconds of the
fastest run, and per raster the count (seed) or the sum, least and greatest count over all
origins (all).
"""
import argparse
import json
import time

import numpy as np


def seed_count(mask, region, r):
    x1, y1, x2, y2 = region
    nx = (2 * (x2 - x1) + r) // (2 * r)
    ny = (2 * (y2 - y1) + r) // (2 * r)
    if nx == 0 or ny == 0:
        return 0
    boxes = mask[y1 - 1:y1 - 1 + ny * r, x1 - 1:x1 - 1 + nx * r]
    if boxes.shape != (ny * r, nx * r):  # the last boxes reach past the image
        padded = np.zeros((ny * r, nx * r), dtype=bool)
        padded[:boxes.shape[0], :boxes.shape[1]] = boxes
        boxes = padded
    return int(boxes.reshape(ny, r, nx, r).any(axis=(1, 3)).sum())


def all_origin_counts(mask, region, r):
    x1, y1, x2, y2 = region
    inside = mask[y1 - 1:y2, x1 - 1:x2]
    h, w = inside.shape
    # The region with r empty pixels on every side: origin (dx, dy) starts r - dx, r - dy in.
    padded = np.zeros((h + 2 * r, w + 2 * r), dtype=bool)
    padded[r:r + h, r:r + w] = inside
    counts = np.zeros((r, r), dtype=np.int64)
    for dy in range(r):
        ny = (h + dy + r - 1) // r
        for dx in range(r):
            nx = (w + dx + r - 1) // r
            boxes = padded[r - dy:r - dy + ny * r, r - dx:r - dx + nx * r]
            counts[dy, dx] = boxes.reshape(ny, r, nx, r).any(axis=(1, 3)).sum()
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("image")
    parser.add_argument("width", type=int)
    parser.add_argument("height", type=int)
    parser.add_argument("low", type=int)
    parser.add_argument("high", type=int)
    parser.add_argument("rasters")
    parser.add_argument("mode", choices=["seed", "all"])
    parser.add_argument("--region")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--counts", action="store_true")
    args = parser.parse_args()

    image = np.fromfile(args.image, dtype=np.uint8)
    if image.size != args.width * args.height:
        parser.error(f"{args.image} holds {image.size} bytes, not {args.width} x {args.height}")
    image = image.reshape(args.height, args.width)
    rasters = [int(r) for r in args.rasters.split(",")]
    if any(r < 1 for r in rasters):
        parser.error("rasters are at least 1")
    region = (1, 1, args.width, args.height)
    if args.region:
        region = tuple(int(v) for v in args.region.split(","))
        x1, y1, x2, y2 = region
        if not (1 <= x1 <= x2 <= args.width and 1 <= y1 <= y2 <= args.height):
            parser.error("the region must lie in the image with x1 <= x2 and y1 <= y2")

    def run():
        mask = (image >= args.low) & (image <= args.high)
        if args.mode == "seed":
            return [seed_count(mask, region, r) for r in rasters]
        return [all_origin_counts(mask, region, r) for r in rasters]

    best = float("inf")
    for _ in range(max(args.repeat, 1)):
        start = time.perf_counter()
        results = run()
        best = min(best, time.perf_counter() - start)

    report = {"mode": args.mode, "seconds": best, "rasters": {}}
    for r, result in zip(rasters, results):
        if args.mode == "seed":
            report["rasters"][str(r)] = {"count": result}
        else:
            entry = {"sum": int(result.sum()), "min": int(result.min()), "max": int(result.max())}
            if args.counts:
                entry["counts"] = result.reshape(-1).tolist()  # index dy * r + dx
            report["rasters"][str(r)] = entry
    print(json.dumps(report))


if __name__ == "__main__":
    main()
