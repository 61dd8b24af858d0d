"""What the tests of the korvalumetrika package share: the command line to compare with, and
small images of each kind written as files."""
import csv
import io
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest
from astropy.io import fits
from PIL import Image

BINARY = os.environ.get("KORVA_BINARY", str(Path(__file__).resolve().parents[2] / "build" / "korvalumetrika"))


def command_rows(paths, *options, cwd=None):
    """The rows of `korvalumetrika count PATHS --format csv OPTIONS`, each a dict of the CSV's
    texts, and the header's column names."""
    result = subprocess.run([BINARY, "count", *map(str, paths), "--format", "csv", "--jobs", "1", *options],
                            capture_output=True, text=True, cwd=cwd, check=True)
    reader = csv.DictReader(io.StringIO(result.stdout))
    return list(reader), reader.fieldnames


def assert_rows_equal(module_rows, csv_rows, csv_columns):
    """The module's rows hold the CSV's columns in their order and the same values to the last
    bit: a CSV number is written in round-trip precision, so it reads back as the very double."""
    assert len(module_rows) == len(csv_rows) and module_rows
    for ours, theirs in zip(module_rows, csv_rows):
        assert list(ours) == csv_columns
        for column, text in theirs.items():
            value = ours[column]
            if isinstance(value, list):
                assert ";".join(value) == text, column
            elif text == "":
                assert value is None, column
            elif isinstance(value, str):
                assert value == text, column
            elif isinstance(value, int):
                assert value == int(text), column
            else:
                assert isinstance(value, float) and value == float(text), (column, value, text)


def sunspot(height=90, width=110, seed=7):
    """A dark spot with a ragged penumbra on a bright, noisy disk: levels 0..255 as floats."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:height, 0:width]
    r = np.hypot(x - 0.55 * width, y - 0.45 * height) + 4 * rng.standard_normal((height, width))
    return np.clip(np.where(r < 12, 30, np.where(r < 28, 110, 200)) + 15 * rng.standard_normal((height, width)), 0, 255)


@pytest.fixture(scope="session")
def image_files(tmp_path_factory):
    """A grey PNG, a 16-bit FITS (unsigned, through BZERO) and a float FITS with NaN pixels."""
    folder = tmp_path_factory.mktemp("images")
    spot = sunspot()
    files = {"png": folder / "spot.png", "fits16": folder / "spot16.fits", "fitsnan": folder / "spotnan.fits"}
    Image.fromarray(spot.astype(np.uint8)).save(files["png"])
    fits.PrimaryHDU((spot * 200 + 1000).astype(np.uint16)).writeto(files["fits16"])
    real = (spot / 255).astype(np.float32)
    real[:6, :9] = np.nan  # off the disk, say: the first FITS rows, at the bottom
    real[40, 50] = np.nan
    fits.PrimaryHDU(real).writeto(files["fitsnan"])
    return files
