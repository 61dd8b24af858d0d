#!/usr/bin/python3
"""Writes the benchmarks' synthetic sunspot as raw bytes (rows top to bottom, no padding).

The same image as SyntheticSunspot() in bench/synthetic_sunspot.cpp, in the same integer
arithmetic, so that numpy and the C++ benchmarks count the same pixels.

    bench/synthetic_sunspot.py WIDTH HEIGHT OUT.raw
"""
import sys

import numpy as np



def splitmix64(z):
    z = z + np.uint64(0x9E3779B97F4A7C15)
    z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
    z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
    return z ^ (z >> np.uint64(31))


def synthetic_sunspot(width, height):
    y, x = np.indices((height, width), dtype=np.int64)
    size = min(width, height)
    cx, cy = width * 45 // 100, height * 52 // 100
    px, py = width * 75 // 100, height * 30 // 100
    umbra, penumbra, pore = size * 8 // 100, size * 19 // 100, size * 3 // 100
    cells_per_row = (width + 7) // 8
    with np.errstate(over="ignore"):
        hashed = splitmix64(np.uint64(1) + (y * width + x).astype(np.uint64))
        noise = (hashed >> np.uint64(56)).astype(np.int64)
        speck = ((hashed >> np.uint64(40)) & np.uint64(0xFFFF)) < np.uint64(16)
        cell_index = ((y // 8) * cells_per_row + x // 8).astype(np.uint64)
        cell = (splitmix64(np.uint64(1 << 40) + cell_index) >> np.uint64(56)).astype(np.int64)
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    p2 = (x - px) ** 2 + (y - py) ** 2
    image = np.where(speck, 140, 152 + noise % 78)
    in_pore = p2 < pore * pore * 7 // 8 + cell * pore * pore // 1024
    in_penumbra = d2 < penumbra * penumbra * 7 // 8 + cell * penumbra * penumbra // 1024
    in_umbra = d2 < umbra * umbra * 7 // 8 + cell * umbra * umbra // 1024
    image = np.where(in_pore, 30 + noise % 40, image)
    image = np.where(in_penumbra, 70 + noise % 60, image)
    image = np.where(in_umbra, 5 + noise % 25, image)
    return image.astype(np.uint8)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    width, height = int(sys.argv[1]), int(sys.argv[2])
    synthetic_sunspot(width, height).tofile(sys.argv[3])


if __name__ == "__main__":
    main()
