#!/usr/bin/env python3
"""Writes the seeds of the decoder fuzz target (needs libvips' command line and openjpeg's
opj_compress).

Each seed is one byte that names the file for the target (0 F.jp2, 1 F.tif) and the file itself:
JPEG 2000 files and code streams, whole and cut short; TIFF files in strips and in tiles, of 8
and 16 bits and of reals, and the reproducer of a tiled TIFF whose tile in the last row fails to
decode, which libvips' threads once read one way one time and another the next."""
import os
import struct
import subprocess
import tempfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "decoder_fuzzer")


def tile_offsets(tiff: bytes) -> list[int]:
    directory = struct.unpack("<I", tiff[4:8])[0]
    entries = struct.unpack("<H", tiff[directory:directory + 2])[0]
    for entry in range(entries):
        at = directory + 2 + 12 * entry
        tag, _, count, value = struct.unpack("<HHII", tiff[at:at + 12])
        if tag == 324:
            return [struct.unpack("<I", tiff[value + 4 * i:value + 4 * i + 4])[0] for i in range(count)]
    raise ValueError("no tile offsets")


with tempfile.TemporaryDirectory() as work:
    def run(command):
        subprocess.check_call(command, shell=True, cwd=work)

    def read(name):
        with open(os.path.join(work, name), "rb") as f:
            return f.read()

    with open(os.path.join(work, "grey.pgm"), "wb") as f:
        f.write(b"P5\n16 12\n255\n" + bytes((x * 13 + y * 7) % 256 for y in range(12) for x in range(16)))
    run("vips cast grey.pgm grey16.v ushort && vips linear grey16.v grey16s.v 200 7 --uchar=false && vips cast grey16s.v wide.v ushort")
    run("opj_compress -i grey.pgm -o grey.jp2 -n 2 >/dev/null && opj_compress -i grey.pgm -o grey.j2k -n 2 -r 8 >/dev/null")
    run("vips tiffsave grey.pgm grey.tif && vips tiffsave wide.v wide.tif --compression deflate")
    run("vips cast grey.pgm real.v float && vips tiffsave real.v real.tif")
    run("vips gaussnoise noise.v 128 128 --mean 30000 --sigma 8000 && vips cast noise.v noise16.v ushort")
    run("vips tiffsave noise16.v tiled.tif --tile --tile-width 32 --tile-height 32 --compression deflate")
    run("vips jp2ksave noise16.v tiles.jp2 --lossless --tile-width 64 --tile-height 64")

    tiled = bytearray(read("tiled.tif"))
    last_row = tile_offsets(bytes(tiled))[13]
    for i in range(30):
        tiled[last_row + 20 + i * 11] = (i * 37 + 11) % 256
    tiles = read("tiles.jp2")
    seeds = {
        "grey.jp2": (0, read("grey.jp2")),
        "grey.j2k": (0, read("grey.j2k")),
        "tiles.jp2": (0, tiles),
        "cut.jp2": (0, tiles[:len(tiles) // 2]),
        "grey.tif": (1, read("grey.tif")),
        "wide.tif": (1, read("wide.tif")),
        "real.tif": (1, read("real.tif")),
        "tiled.tif": (1, read("tiled.tif")),
        "damaged-tile.tif": (1, bytes(tiled)),
    }
    os.makedirs(HERE, exist_ok=True)
    for name, (kind, data) in seeds.items():
        with open(os.path.join(HERE, name + ".seed"), "wb") as f:
            f.write(bytes([kind]) + data)
