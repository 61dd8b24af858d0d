"""Where the covering grid lies, on every way into a count: a FITS file, the pair read() gives, an
array with origin="lower" and a sunpy map number their rows from the bottom and lay the grid from
the region's bottom-left corner (X1, Y1); a PNG, a .VLS and an array with the default
origin="upper" lay it from the top-left corner; a JPEG 2000 frame follows the FITS rule when an XML
box holds its FITS header. Each against a box counter written here from the
documented rule."""
import shutil
import struct
import subprocess
import warnings

import numpy as np
import pytest
from astropy.io import fits
from PIL import Image

import korvalumetrika as kv
from conftest import BINARY, assert_rows_equal, command_rows

RASTERS = (5, 3, 2)
PLASTIC = 1.3247179572447460  # the real root of g^3 = g + 1


def literal_count(mask, region, raster, dx=0, dy=0):
    """The rule's words: with the mask indexed [row - 1, column - 1] in the numbering the region is
    given in, boxes of raster R have corners (X1 - dx + kR, Y1 - dy + jR) and are cut to the region;
    a box counts when one of its region pixels is selected."""
    x1, y1, x2, y2 = region
    boxes = set()
    for row in range(y1, y2 + 1):
        for column in range(x1, x2 + 1):
            if mask[row - 1, column - 1]:
                boxes.add(((column - x1 + dx) // raster, (row - y1 + dy) // raster))
    return len(boxes)


def spread_origins(count, side):
    """The first `count` origins of --origins N (all distinct here): origin k at
    (floor(frac(k / g) side), floor(frac(k / g^2) side))."""
    return [(int((k / PLASTIC) % 1 * side), int((k / PLASTIC ** 2) % 1 * side)) for k in range(count)]


def asymmetric_masks():
    """Pictures, top row first, whose sides are multiples of none of the rasters."""
    rng = np.random.default_rng(23)
    blobs = rng.random((37, 23)) < 0.08
    corner = np.zeros((19, 31), bool)
    corner[-2:, 0] = corner[0, -1] = True  # two pixels at the bottom-left, one at the top-right
    wedge = np.tri(29, 41, k=-9, dtype=bool)
    stripe = np.zeros((43, 17), bool)
    stripe[-4:, 3:15] = True  # a band near the bottom only
    return {"blobs": blobs, "corner": corner, "wedge": wedge, "stripe": stripe}


MASKS = asymmetric_masks()
SOLAR_FRAME = {"CTYPE1": "HPLN-TAN", "CTYPE2": "HPLT-TAN", "CUNIT1": "arcsec", "CUNIT2": "arcsec",
               "CDELT1": 0.6, "CDELT2": 0.6, "CRPIX1": 1.0, "CRPIX2": 1.0, "CRVAL1": 100.0, "CRVAL2": 50.0,
               "DATE-OBS": "2014-03-29T17:00:00", "DSUN_OBS": 1.49e11, "HGLN_OBS": 0.0, "HGLT_OBS": -6.0}
REGIONS = {"whole": None, "inside": (2, 3, -2, -1)}


def region_of(picture, kind):
    height, width = picture.shape
    if REGIONS[kind] is None:
        return (1, 1, width, height)
    x1, y1, x2, y2 = REGIONS[kind]
    return (x1, y1, width + x2, height + y2)


def jp2_files(png, folder, picture):
    """The picture as a JPEG 2000 file (openjpeg's encoder), plain and with a FITS header in an XML
    box after its code stream, as solar archives carry one; nothing without the encoder."""
    if shutil.which("opj_compress") is None:
        return {}
    plain = folder / (png.stem + ".jp2")
    subprocess.run(["opj_compress", "-i", str(png), "-o", str(plain), "-n", "2"], check=True, capture_output=True)
    height, width = picture.shape
    xml = (f'<?xml version="1.0"?><meta><fits><NAXIS1>{width}</NAXIS1><NAXIS2>{height}</NAXIS2>'
           "<TELESCOP>TEST</TELESCOP></fits></meta>").encode()
    with_header = folder / (png.stem + "_fits.jp2")
    with_header.write_bytes(plain.read_bytes() + struct.pack(">I4s", 8 + len(xml), b"xml ") + xml)
    return {"jp2": plain, "jp2 fits": with_header}


def import_vls(png, folder):
    subprocess.run([BINARY, "import", str(png)], cwd=folder, check=True, capture_output=True)
    return folder / (png.stem.upper() + ".VLS")


@pytest.fixture(scope="module")
def entries(tmp_path_factory):
    """Each mask as a FITS file (its top row the picture's), a PNG and the .VLS imported from it."""
    folder = tmp_path_factory.mktemp("orientation")
    files = {}
    for name, picture in MASKS.items():
        levels = np.where(picture, 255, 0).astype(np.uint8)
        fits_path, png_path = folder / f"{name}.fits", folder / f"{name}.png"
        hdu = fits.PrimaryHDU(levels[::-1])  # FITS row 1 is the picture's bottom row
        hdu.header.update(SOLAR_FRAME)  # for sunpy's map
        hdu.writeto(fits_path)
        Image.fromarray(levels).save(png_path)
        files[name] = {"fits": fits_path, "png": png_path, "vls": import_vls(png_path, folder),
                       **jp2_files(png_path, folder, picture)}
    return files


def counts_of(measured, origins):
    if origins:
        return [(row["n_min"], row["n_mean"], row["n_max"]) for row in measured.rows]
    return [row["n"] for row in measured.rows]


def expected_counts(mask, region, origins):
    if not origins:
        return [literal_count(mask, region, r) for r in RASTERS]
    shifts = spread_origins(origins, RASTERS[0])
    figures = []
    for r in RASTERS:
        counts = [literal_count(mask, region, r, dx % r, dy % r) for dx, dy in shifts]
        figures.append((min(counts), float(np.mean(counts)), max(counts)))
    return figures


def fits_order_entries(files, picture, region, options):
    """The four ways in that number rows from the bottom, each counted with the same options."""
    sunpy_map = pytest.importorskip("sunpy.map")
    fits_rows = picture[::-1]
    levels = np.where(fits_rows, 255, 0).astype(np.uint8)
    path = files["fits"]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        frame = sunpy_map.Map(str(path))
    entries = {
        "fits file": kv.count(path, values=(1, None), region=region, **options),
        "read() pair": kv.count(kv.read(path), values=(1, None), region=region, **options),
        "origin=lower": kv.count(levels, origin="lower", values=(1, None), region=region, **options),
        "origin=lower selection": kv.count(fits_rows, origin="lower", region=region, **options),
        "sunpy map": kv.count(frame, values=(1, None), region=region, **options),
    }
    if "jp2 fits" in files:  # its rows in the header's order: the first the header's top row
        entries["jp2 with a fits header"] = kv.count(files["jp2 fits"], values=(1, None), region=region, **options)
    return entries


def top_down_entries(files, picture, region, options):
    levels = np.where(picture, 255, 0).astype(np.uint8)
    entries = {
        "png": kv.count(files["png"], values=(1, None), region=region, **options),
        "read() pair of the png": kv.count(kv.read(files["png"]), values=(1, None), region=region, **options),
        ".vls": kv.count(files["vls"], values=(1, None), region=region, **options),
        "origin=upper (default)": kv.count(levels, values=(1, None), region=region, **options),
        "selection": kv.count(picture, region=region, **options),
    }
    if "jp2" in files:
        entries["jp2"] = kv.count(files["jp2"], values=(1, None), region=region, **options)
    return entries


@pytest.mark.parametrize("origins", [0, 3])
@pytest.mark.parametrize("region_kind", list(REGIONS))
@pytest.mark.parametrize("mask_name", list(MASKS))
def test_each_entry_lays_the_grid_from_the_corner_of_its_numbering(entries, mask_name, region_kind, origins):
    picture = MASKS[mask_name]
    region = region_of(picture, region_kind)
    options = {"rasters": RASTERS, **({"origins": origins} if origins else {})}
    from_bottom = expected_counts(picture[::-1], region, origins)
    from_top = expected_counts(picture, region, origins)
    for entry, measured in fits_order_entries(entries[mask_name], picture, region, options).items():
        assert counts_of(measured, origins) == from_bottom, entry
        assert measured.rows[0]["grid_corner"] == "bottom-left", entry
    for entry, measured in top_down_entries(entries[mask_name], picture, region, options).items():
        assert counts_of(measured, origins) == from_top, entry
        assert measured.rows[0]["grid_corner"] == "top-left", entry


def test_the_two_rules_differ_on_these_masks():
    # Otherwise the test above could not tell one corner from the other.
    differing = [name for name, picture in MASKS.items()
                 if expected_counts(picture[::-1], region_of(picture, "whole"), 0)
                 != expected_counts(picture, region_of(picture, "whole"), 0)]
    assert len(differing) == len(MASKS)


def test_the_seed_grid_stays_the_windows_on_a_fits_file(entries):
    # V's grid: laid from the top-left corner as the window shows the frame, whatever the format.
    picture = MASKS["blobs"]
    on_fits = kv.count(entries["blobs"]["fits"], values=(1, None), grid="seed", rasters=RASTERS)
    on_png = kv.count(entries["blobs"]["png"], values=(1, None), grid="seed", rasters=RASTERS)
    assert [r["n"] for r in on_fits.rows] == [r["n"] for r in on_png.rows]
    assert on_fits.rows[0]["grid_corner"] == "top-left"
    assert picture.shape == (37, 23)


def test_the_read_pair_counts_as_its_file_row_for_row(entries):
    for path in (entries["wedge"]["fits"], entries["wedge"]["png"]):
        options = ["--values", "1,", "--region", "3,2,30,20", "--rasters", "5,3,2", "--origins", "7"]
        expected, columns = command_rows([path], *options)
        measured = kv.count(kv.read(path), values=(1, None), region=(3, 2, 30, 20), rasters=(5, 3, 2), origins=7)
        assert_rows_equal(measured.rows, expected, columns)


@pytest.mark.parametrize("image,origin", [
    ("map", "upper"),
    ("path", "lower"),
    ("array", "sideways"),
    ("read fits", "upper"),
])
def test_an_origin_that_contradicts_the_image_is_refused(entries, image, origin):
    sunpy_map = pytest.importorskip("sunpy.map")
    path = entries["corner"]["fits"]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        given = {"map": lambda: sunpy_map.Map(str(path)), "path": lambda: path,
                 "array": lambda: MASKS["corner"], "read fits": lambda: kv.read(path)}[image]()
    with pytest.raises(ValueError, match="origin"):
        kv.count(given, origin=origin, rasters=RASTERS)


def every_origin_figures(mask, region, rasters):
    """Per raster the smallest, mean and largest count and the D of each origin's fit, over every
    origin 0 <= dx, dy < the largest raster, raster r laid at (dx mod r, dy mod r)."""
    side = max(rasters)
    table = np.array([[literal_count(mask, region, r, dx % r, dy % r) for r in rasters]
                      for dy in range(side) for dx in range(side)], float)
    log_r = np.log(rasters)
    slopes = [np.polyfit(log_r, np.log(row), 1)[0] for row in table]
    return table.min(0), table.mean(0), table.max(0), -np.array(slopes)


@pytest.mark.parametrize("rasters, alike", [((8, 4, 2), True), ((5, 3, 2), False)])
def test_every_origin_from_either_corner(entries, rasters, alike):
    # Every origin from either corner gives the same figures only when each raster divides the
    # largest; otherwise the extremes agree and the means and the D over origins do not.
    picture = MASKS["blobs"]
    region = region_of(picture, "whole")
    from_bottom = every_origin_figures(picture[::-1], region, rasters)
    from_top = every_origin_figures(picture, region, rasters)
    for measured, (low, mean, high, d) in [
            (kv.count(entries["blobs"]["fits"], values=(1, None), rasters=rasters, origins="all"), from_bottom),
            (kv.count(entries["blobs"]["png"], values=(1, None), rasters=rasters, origins="all"), from_top)]:
        assert [row["n_min"] for row in measured.rows] == list(low)
        assert [row["n_max"] for row in measured.rows] == list(high)
        assert [row["n_mean"] for row in measured.rows] == pytest.approx(list(mean), rel=1e-12)
        assert measured.rows[0]["d_mean"] == pytest.approx(d.mean(), rel=1e-12)
        assert measured.rows[0]["d_min"] == pytest.approx(d.min(), rel=1e-12)
    assert np.array_equal(from_bottom[0], from_top[0]) and np.array_equal(from_bottom[2], from_top[2])
    assert np.allclose(from_bottom[1], from_top[1], rtol=1e-12) == alike
    assert np.isclose(from_bottom[3].mean(), from_top[3].mean(), rtol=1e-12) == alike
