#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into the folders beside this script."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data)


# --- PCX files ---

def pcx_header(width, height, bytes_per_line, bits=8, planes=1, xmin=0, ymin=0):
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, bits])
    struct.pack_into("<hhhh", header, 4, xmin, ymin, xmin + width - 1, ymin + height - 1)
    header[65] = planes
    struct.pack_into("<h", header, 66, bytes_per_line)
    return bytes(header)


def encode_row(row):
    out = bytearray()
    k = 0
    while k < len(row):
        run = 1
        while k + run < len(row) and row[k + run] == row[k] and run < 63:
            run += 1
        if run > 1 or row[k] >= 192:
            out += bytes([192 + run, row[k]])
        else:
            out.append(row[k])
        k += run
    return bytes(out)


def pcx_file(width, height, bytes_per_line=None, **fields):
    bytes_per_line = bytes_per_line or width
    rows = b"".join(
        encode_row([(3 * x + 7 * y) % 256 if (x // 4 + y) % 3 else 250 for x in range(bytes_per_line)])
        for y in range(height))
    palette = bytes([12]) + bytes(v for k in range(256) for v in (255 - k,) * 3)
    return pcx_header(width, height, bytes_per_line, **fields) + rows + palette


write("pcx_fuzzer", "small.pcx", pcx_file(16, 8))
write("pcx_fuzzer", "odd_width.pcx", pcx_file(15, 5, bytes_per_line=16, xmin=3, ymin=2))
write("pcx_fuzzer", "wider_than_image.pcx", pcx_file(600, 2))
write("pcx_fuzzer", "four_bit.pcx", pcx_header(16, 8, 8, bits=4) + bytes(64))
write("pcx_fuzzer", "truncated.pcx", pcx_file(32, 32)[:300])
colour_palette = bytes([12]) + bytes(v for k in range(256) for v in (k, (k * 3) % 256, 255 - k))
write("pcx_fuzzer", "colour_palette.pcx",
      pcx_header(12, 6, 12) + b"".join(bytes((x * 9 + y * 5) % 192 for x in range(12)) for y in range(6)) + colour_palette)
uncompressed = bytearray(pcx_header(12, 6, 12))
uncompressed[2] = 0
write("pcx_fuzzer", "uncompressed.pcx",
      bytes(uncompressed) + b"".join(bytes((x * 37 + y * 11) % 256 for x in range(12)) for y in range(6)) + colour_palette)

# --- Result files: (ln R, ln N) pairs as 6-byte reals ---

def real6(value):
    if value == 0:
        return bytes(6)
    m, e = math.frexp(abs(value))
    fraction = round(m * 2 ** 40) - 2 ** 39
    exponent = e - 1 + 129
    if fraction == 2 ** 39:
        fraction, exponent = 0, exponent + 1
    body = fraction | ((1 << 39) if value < 0 else 0)
    return bytes([exponent]) + body.to_bytes(5, "little")


def records(pairs):
    return b"".join(real6(a) + real6(b) for a, b in pairs)


measurements = [(math.log(r), math.log(n)) for r, n in ((8, 300), (4, 1000), (16, 90), (2, 3500), (32, 25), (1, 12000))]
write("dat_fuzzer", "six.dat", records(measurements))
write("dat_fuzzer", "one.dat", records(measurements[:1]))
write("dat_fuzzer", "many.dat", records(measurements * 9))
write("dat_fuzzer", "partial_tail.dat", records(measurements[:3]) + b"\x81\x00\x00")
write("dat_fuzzer", "level_line.dat", records([(1, 2), (2, 2), (3, 2)]))
write("dat_fuzzer", "far_values.dat", records([(-1e30, 1e30), (1e-30, -5), (200, 200)]))

# --- Result files to append to and take back from: the first byte 1 has another program's
# pair appended between V and U ---

def off_by(value, units):
    data = bytearray(real6(value))
    fraction = int.from_bytes(data[1:6], "little") + units
    data[1:6] = fraction.to_bytes(5, "little")
    return bytes(data)


for flag in (0, 1):
    write("result_append_fuzzer", f"empty_{flag}", bytes([flag]))
    write("result_append_fuzzer", f"three_{flag}.dat", bytes([flag]) + records(measurements))
    write("result_append_fuzzer", f"cut_short_{flag}.dat", bytes([flag]) + records(measurements[:4]) + b"\x81\x00\x00")
write("result_append_fuzzer", "precious.txt", b"\0precious")
write("result_append_fuzzer", "text.txt", b"\0" + (b"The observations of the night, by hand.\n" * 100)[:4000])
write("result_append_fuzzer", "odd_records.dat", b"\0" + records(measurements[:3]))
write("result_append_fuzzer", "tail_alone.dat", b"\0\x81\x00\x00\x00\x00")
write("result_append_fuzzer", "rounded.dat",
      b"\1" + off_by(math.log(8), 8) + off_by(math.log(1000), -8) + off_by(math.log(4), 12) + off_by(math.log(3000), 20))
write("result_append_fuzzer", "largest.dat", b"\0" + records([(math.log(32768), 0), (0, math.log(2 ** 27))]))
write("result_append_fuzzer", "zeros.dat", bytes(1 + 48))
write("result_append_fuzzer", "half_raster.dat", b"\0" + records([(math.log(8.5), math.log(10)), (math.log(4), math.log(3))]))

# --- Key sequences, typed after the image "vlastny" is selected ---

extended = {"Up": 72, "Down": 80, "Left": 75, "Right": 77, "Home": 71, "End": 79, "PgUp": 73, "PgDn": 81}

def keys(*parts):
    out = bytearray()
    for part in parts:
        if part in extended:
            out += bytes([0, extended[part]])
        elif part in ("Enter", "Esc", "Backspace"):
            out.append({"Enter": 13, "Esc": 27, "Backspace": 8}[part])
        else:
            out += part.encode()
    return bytes(out)


write("keys_fuzzer", "measure.keys", keys("R", "16", "Enter", "4", "Enter", "Z", "A", "V", "L", "PgDn", "PgUp", "Esc", "G", "Enter"))
write("keys_fuzzer", "region.keys", keys("O", "Home", "Home", "Up", "Enter", "End", "PgDn", "PgDn", "Down", "Enter", "V", "Z"))
write("keys_fuzzer", "filter.keys", keys("F", "40", "Enter", "200", "Enter", "J", "Right", "Down", "Esc", "P"))
write("keys_fuzzer", "images.keys", keys("T", "N", "vlastny", "Enter", "S", "Enter", "Nb", "Enter", "V", "G", " ", "Q"))
write("keys_fuzzer", "edges.keys", keys("O", *["PgUp"] * 30, *["Home"] * 30, "Enter", "Enter", "R", "300", "Enter", "0", "Enter", "x", "Esc"))
# Two measurements taken back, a third U with none left, then another image's file: found by a long run.
write("keys_fuzzer", "take-back.keys", keys("V", "R", "16", "Enter", "4", "Enter", "V", "U", "A", "U", "A", "U", "A", "Nb", "Enter", "U", "A"))
# The highlight's status after an unknown key (0xd5), then the graph: found by a long run.
write("keys_fuzzer", "highlight-unknown-key.keys", b"W\xd5G\xd5")
