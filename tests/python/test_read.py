"""korvalumetrika.read: the pixels as the program reads them, beside astropy's and PIL's reading
of the same files."""
import numpy as np
import pytest
from astropy.io import fits
from PIL import Image

import korvalumetrika as kv


@pytest.mark.parametrize("kind,dtype", [("fits16", np.uint16), ("fitsnan", np.float32)])
def test_a_fits_image_comes_with_its_first_row_at_the_bottom(image_files, kind, dtype):
    pixels, header = kv.read(image_files[kind])
    expected = fits.getdata(image_files[kind])
    assert pixels.dtype == dtype and pixels.shape == expected.shape
    assert np.array_equal(pixels, expected[::-1], equal_nan=True)
    assert (header["NAXIS1"], header["NAXIS2"]) == (expected.shape[1], expected.shape[0])


def test_scaled_samples_come_as_their_physical_values(tmp_path):
    stored = np.arange(-6, 6, dtype=np.int16).reshape(3, 4)
    hdu = fits.PrimaryHDU(stored)
    hdu.header.update(BSCALE=0.5, BZERO=10.0, BLANK=-6)
    hdu.header.add_history("scaled by hand")
    path = tmp_path / "scaled.fits"
    hdu.writeto(path)
    pixels, header = kv.read(path)
    expected = np.where(stored == -6, np.nan, stored * 0.5 + 10.0)
    assert pixels.dtype == np.float64
    assert np.array_equal(pixels, expected[::-1], equal_nan=True)
    assert header["BSCALE"] == 0.5 and header["HISTORY"] == ["scaled by hand"]


def test_a_png_comes_as_pil_reads_it_without_a_header(image_files):
    pixels, header = kv.read(image_files["png"])
    assert np.array_equal(pixels, np.asarray(Image.open(image_files["png"])))
    assert pixels.dtype == np.uint8 and header == {}


def test_pictures_decoded_apart_read_as_pil_reads_them_and_a_damaged_one_raises(tmp_path):
    # TIFF and JPEG 2000 are decoded by libvips in the decoder's process: a damaged file is an
    # OSError there, and the interpreter reads on.
    spot = (np.arange(40 * 30).reshape(30, 40) * 7 % 251).astype(np.uint8)
    Image.fromarray(spot).save(tmp_path / "spot.tif")
    Image.fromarray(spot).save(tmp_path / "spot.jp2")
    whole = (tmp_path / "spot.jp2").read_bytes()
    (tmp_path / "cut.jp2").write_bytes(whole[: len(whole) // 2])
    for name in ("spot.tif", "spot.jp2"):
        pixels, header = kv.read(tmp_path / name)
        assert np.array_equal(pixels, np.asarray(Image.open(tmp_path / name))) and header == {}
    with pytest.raises(OSError, match="cut.jp2: cannot be read"):
        kv.read(tmp_path / "cut.jp2")
    assert np.array_equal(kv.read(tmp_path / "spot.tif")[0], spot)


def test_a_missing_file_raises_oserror(tmp_path):
    with pytest.raises(OSError, match="missing.fits"):
        kv.read(tmp_path / "missing.fits")
