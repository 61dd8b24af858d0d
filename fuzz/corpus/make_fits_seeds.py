#!/usr/bin/env python3
"""Writes the seeds of the FITS fuzz target (needs numpy and astropy).

Small tile-compressed images of every compression CFITSIO decodes, a quantized float image with
undefined pixels, a plain image, and the files whose lying headers once crashed CFITSIO: tile
sides of 0, HCOMPRESS tiles narrower than 4 pixels, a table of the wrong number of rows, a heap
that runs past the file, a tile whose data lie outside the heap, and tile streams of another
size than their tile."""
import os
import struct

import numpy as np
from astropy.io import fits

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fits_fuzzer")
BLOCK = 2880


def compressed(data, compression, **options):
    return fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(data, compression_type=compression, **options)])


def to_bytes(hdus):
    path = os.path.join(HERE, ".scratch.fits")
    hdus.writeto(path, overwrite=True)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    os.remove(path)
    return data


def header_end(data, start):
    """The offset after the header that starts at `start`."""
    at = start
    while data[at:at + 8] != b"END     ":
        at += 80
    return (at // BLOCK + 1) * BLOCK


def edited(data, changes):
    """The bytes with the cards of the second header's keywords given new values."""
    data = bytearray(data)
    end = header_end(data, BLOCK)
    for key, value in changes.items():
        for at in range(BLOCK, end, 80):
            if data[at:at + 8] == key.ljust(8).encode():
                data[at:at + 80] = (key.ljust(8) + "= " + str(value).rjust(20)).ljust(80).encode()
                break
        else:
            raise KeyError(key)
    return data


def with_table_bytes(data, at, new):
    """The bytes with the table's data changed at `at` (counted from the table's first row)."""
    data = bytearray(data)
    start = header_end(data, BLOCK) + at
    data[start:start + len(new)] = new
    return data


def heap_start(data):
    hdus = fits.open(__import__("io").BytesIO(bytes(data)), disable_image_compression=True)
    header = hdus[1].header
    return header.get("THEAP", header["NAXIS1"] * header["NAXIS2"])


y, x = np.mgrid[0:12, 0:16]
levels = ((x * 7 + y * 3) % 40).astype(np.int16)
reals = (x * 0.37 - y * 1.5).astype(np.float32)
reals[3, 4] = np.nan

seeds = {
    "gzip1.fits": to_bytes(compressed(levels, "GZIP_1")),
    "gzip2.fits": to_bytes(compressed(levels.astype(np.int32) * 1000, "GZIP_2")),
    "rice.fits": to_bytes(compressed(levels, "RICE_1")),
    "rice_bytes.fits": to_bytes(compressed(levels.astype(np.uint8), "RICE_1")),
    "hcompress.fits": to_bytes(compressed(levels, "HCOMPRESS_1", tile_shape=(4, 16))),
    "plio.fits": to_bytes(compressed(levels, "PLIO_1")),
    "quantized.fits": to_bytes(compressed(reals, "RICE_1")),
    "plain.fits": to_bytes(fits.HDUList([fits.PrimaryHDU(levels)])),
}
rice, plio, hcompress = seeds["rice.fits"], seeds["plio.fits"], seeds["hcompress.fits"]
seeds.update({
    "crash_rice_tile0.fits": edited(rice, {"ZTILE1": 0}),
    "crash_plio_tile0.fits": edited(plio, {"ZTILE1": 0}),
    "crash_hcompress_width1.fits": edited(hcompress, {"ZNAXIS1": 1}),
    "crash_hcompress_width3.fits": edited(hcompress, {"ZNAXIS1": 3}),
    "lie_rows.fits": edited(rice, {"NAXIS2": 11}),
    "lie_heap_past_file.fits": edited(rice, {"PCOUNT": 100000}),
    "lie_tile_outside_heap.fits": with_table_bytes(rice, 4, struct.pack(">I", 90000)),
    "lie_hcompress_stream.fits": with_table_bytes(hcompress, heap_start(hcompress) + 2, struct.pack(">i", 64)),
    "lie_plio_length.fits": with_table_bytes(plio, heap_start(plio) + 6, struct.pack(">h", 30000)),
})
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)
