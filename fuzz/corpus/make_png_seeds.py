#!/usr/bin/env python3
"""Writes the seeds of the PNG fuzz target: small PNGs of every colour type and bit depth, with
and without tRNS, plain and Adam7-interlaced, encoded here from the format's own rules.

Each seed is one byte for the target (1: make every chunk's CRC right before reading) and the
file itself."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "png_fuzzer")
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def packed_row(pixels, depth):
    """One row, filter type 0, of pixels given as tuples of samples."""
    samples = [s for pixel in pixels for s in pixel]
    if depth == 16:
        return b"\0" + b"".join(struct.pack(">H", s) for s in samples)
    row, bits, used = bytearray(), 0, 0
    for s in samples:
        bits, used = (bits << depth) | s, used + depth
        if used == 8:
            row.append(bits)
            bits, used = 0, 0
    if used:
        row.append(bits << (8 - used))
    return b"\0" + bytes(row)


def png(width, height, colour, depth, interlaced=False, transparency=False):
    top = (1 << depth) - 1
    pixel = lambda x, y: tuple((x * 37 + y * 101 + c * 53) % (top + 1) for c in range(CHANNELS[colour]))
    if interlaced:
        rows = b""
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, height, dy):
                line = [pixel(x, y) for x in range(x0, width, dx)]
                if line:
                    rows += packed_row(line, depth)
    else:
        rows = b"".join(packed_row([pixel(x, y) for x in range(width)], depth) for y in range(height))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, int(interlaced)))
    if colour == 3:
        out += chunk(b"PLTE", bytes((i * 71 + c * 29) % 256 for i in range(top + 1) for c in range(3)))
        if transparency:
            out += chunk(b"tRNS", bytes(range(0, 256, 256 // (top + 1)))[: (top + 2) // 2])
    elif transparency:
        out += chunk(b"tRNS", b"".join(struct.pack(">H", s) for s in pixel(0, 0)))
    out += chunk(b"tEXt", b"Comment\0seed")
    packed = zlib.compress(rows)
    out += chunk(b"IDAT", packed[: len(packed) // 2]) + chunk(b"IDAT", packed[len(packed) // 2:])
    return out + chunk(b"IEND", b"")


SEEDS = {
    "grey1": (0, 1), "grey2": (0, 2), "grey4": (0, 4), "grey8": (0, 8), "grey16": (0, 16),
    "grey8_trns": (0, 8, False, True), "grey2_trns": (0, 2, False, True), "grey_alpha8": (4, 8),
    "grey_alpha16": (4, 16), "palette1": (3, 1), "palette2_trns": (3, 2, False, True), "palette4": (3, 4),
    "palette8_trns": (3, 8, False, True), "rgb8": (2, 8), "rgb16_trns": (2, 16, False, True), "rgba8": (6, 8),
    "rgba16": (6, 16), "grey4_adam7": (0, 4, True), "palette8_trns_adam7": (3, 8, True, True),
    "rgb16_adam7": (2, 16, True), "grey_alpha8_adam7": (4, 8, True),
}

os.makedirs(HERE, exist_ok=True)
for name, (colour, depth, *rest) in SEEDS.items():
    with open(os.path.join(HERE, name + ".png.seed"), "wb") as out:
        out.write(b"\x01" + png(9, 7, colour, depth, *rest))
