"""korvalumetrika.count against the command line: the same rows, to the last bit, for each kind
of image and input, whatever its layout in memory."""
import re
import subprocess
import types

import numpy as np
import pytest
from astropy.io import fits

import korvalumetrika as kv
from korvalumetrika import _core
from conftest import BINARY, assert_rows_equal, command_rows, sunspot

# Each: the keyword arguments, and the same request as the command line's options.
OPTION_SETS = [
    ({}, []),
    ({"window": (1, 120), "rasters": "2..32", "origins": "all"},
     ["--window", "1,120", "--rasters", "2..32", "--origins", "all"]),
    ({"window": (0, 150), "region": (5, 3, 90, 70), "rasters": [16, 8, 4], "grid": "seed"},
     ["--window", "0,150", "--region", "5,3,90,70", "--rasters", "16,8,4", "--grid", "seed"]),
    ({"stretch": (2, 98.5), "window": (0, 90), "origins": 37, "rasters": (12, 6, 3)},
     ["--stretch", "2,98.5", "--window", "0,90", "--origins", "37", "--rasters", "12,6,3"]),
    ({"values": (None, 0.45), "measure": "boundary", "rasters": "1..16"},
     ["--values", ",0.45", "--measure", "boundary", "--rasters", "1..16"]),
]


@pytest.mark.parametrize("kind", ["png", "fits16", "fitsnan"])
@pytest.mark.parametrize("options,arguments", OPTION_SETS)
def test_a_file_counts_as_the_command_counts_it(image_files, kind, options, arguments):
    path = image_files[kind]
    expected, columns = command_rows([path], *arguments)
    assert_rows_equal(kv.count(path, **options).rows, expected, columns)


@pytest.mark.parametrize("kind", ["png", "fits16", "fitsnan"])
def test_the_pixels_read_count_as_their_file(image_files, kind):
    # The pair read() gives is the file; its pixels, top row first, are the file as an array whose
    # rows are numbered as the file numbers them.
    path = image_files[kind]
    options = {"window": (1, 140), "region": (4, 3, 101, 77), "origins": 9, "rasters": "2..16"}
    expected, columns = command_rows([path], "--window", "1,140", "--region", "4,3,101,77", "--origins", "9",
                                     "--rasters", "2..16")
    read = kv.read(path)
    assert_rows_equal(kv.count(read, **options).rows, expected, columns)
    pixels, _ = read
    if read.origin == "lower":
        pixels = pixels[::-1]
    measured = kv.count(pixels, name=str(path), origin=read.origin, **options)
    assert_rows_equal(measured.rows, expected, columns)


def test_a_map_counts_as_its_fits_file_with_regions_from_the_bottom(image_files):
    # astropy's data: FITS rows in file order, big-endian, handed over without a copy.
    path = image_files["fitsnan"]
    with fits.open(path) as hdus:
        frame = types.SimpleNamespace(data=hdus[0].data, meta=dict(hdus[0].header))
        assert frame.data.dtype.byteorder == ">"
        measured = kv.count(frame, name=str(path), region=(3, 2, 60, 50), window=(1, 200), rasters="2..16")
    expected, columns = command_rows([path], "--region", "3,2,60,50", "--window", "1,200", "--rasters", "2..16")
    assert_rows_equal(measured.rows, expected, columns)


def test_a_sunpy_map_of_a_test_frame_counts_as_the_frame():
    sunpy_map = pytest.importorskip("sunpy.map")
    test_data = pytest.importorskip("sunpy.data.test")
    path = f"{test_data.rootdir}/aia_171_level1.fits"
    frame = sunpy_map.Map(path)
    measured = kv.count(frame, name=path, region=(20, 30, 110, 100), window=(40, 255), rasters="2..32", origins=50)
    expected, columns = command_rows([path], "--region", "20,30,110,100", "--window", "40,255", "--rasters", "2..32",
                                     "--origins", "50")
    assert_rows_equal(measured.rows, expected, columns)


def test_several_windows_of_a_map_are_a_measurement_each_as_the_command_counts_them():
    # The map's header gives the disk for the quiet-Sun windows and every row's observation data.
    sunpy_map = pytest.importorskip("sunpy.map")
    test_data = pytest.importorskip("sunpy.data.test")
    path = f"{test_data.rootdir}/resampled_hmi.fits"
    umbra, penumbra = kv.count(sunpy_map.Map(path), name=path, relative=[(0, 0.65), (0.65, 0.9)], rasters="2..16",
                               origins="all")
    expected, columns = command_rows([path], "--relative", "0,0.65", "--relative", "0.65,0.9", "--rasters", "2..16",
                                     "--origins", "all")
    assert_rows_equal(umbra.rows + penumbra.rows, expected, columns)
    assert (umbra.window_kind, umbra.window_hi, penumbra.window_lo) == ("relative", 0.65, 0.65)


def covering_count(selected, raster):
    """The boxes of the covering grid from the top-left corner that hold a selected pixel,
    counted box by box."""
    height, width = selected.shape
    return sum(bool(selected[y:y + raster, x:x + raster].any())
               for y in range(0, height, raster) for x in range(0, width, raster))


def test_a_boolean_selection_is_counted_as_given(tmp_path):
    selected = sunspot(70, 83) < 100
    measured = kv.count(selected, rasters=(16, 8, 4, 2, 1))
    assert [row["n"] for row in measured.rows] == [covering_count(selected, r) for r in (16, 8, 4, 2, 1)]
    # The same selection as an 8-bit picture and the window of its selected values.
    path = tmp_path / "selection.png"
    from PIL import Image
    Image.fromarray(np.where(selected, 255, 0).astype(np.uint8)).save(path)
    expected, columns = command_rows([path], "--values", "1,", "--rasters", "16,8,4,2,1")
    assert_rows_equal(kv.count(selected, name=str(path), rasters=(16, 8, 4, 2, 1)).rows, expected, columns)


def layouts(base):
    """The same pixels laid out otherwise in memory: each beside the contiguous copy it equals."""
    wide = np.zeros((base.shape[0] * 2, base.shape[1] * 3), base.dtype)
    wide[::2, ::3] = base
    fortran = np.asfortranarray(base)
    return {
        "strided": wide[::2, ::3],
        "column-major": fortran,
        "flipped twice": base[::-1][::-1],
        "reversed rows": np.ascontiguousarray(base[::-1])[::-1],
        "big-endian": base.astype(base.dtype.newbyteorder(">")),
        "big-endian strided": wide.astype(wide.dtype.newbyteorder(">"))[::2, ::3],
    }


@pytest.mark.parametrize("dtype", [np.uint8, np.int16, np.uint16, np.int32, np.float32, np.float64])
def test_every_layout_counts_as_its_contiguous_copy(dtype):
    base = (sunspot(45, 52) * (100 if np.dtype(dtype).itemsize > 1 else 1) - (3000 if dtype in (np.int16, np.int32) else 0)).astype(dtype)
    if np.dtype(dtype).kind == "f":
        base[5:9, 3] = np.nan
    # The grey window and the window of values both read the array where it lies.
    for options in ({"window": (1, 100), "origins": "all", "rasters": "2..16"},
                    {"values": (None, float(np.nanmedian(base))), "origins": "all", "rasters": "2..16"}):
        expected = kv.count(np.ascontiguousarray(base), **options).rows
        for layout, pixels in layouts(base).items():
            assert np.array_equal(pixels, base, equal_nan=True)
            assert kv.count(pixels, **options).rows == expected, (layout, options)
    selection = base > base[20, 20]
    assert kv.count(selection[::-1][::-1].T.T, rasters="1..8").rows == kv.count(selection.copy(), rasters="1..8").rows


@pytest.mark.parametrize("image,options,error", [
    (np.zeros((4, 5, 3), np.uint8), {}, ValueError),
    (np.zeros((4,), np.float32), {}, ValueError),
    (np.zeros((0, 5), np.float32), {}, ValueError),
    (np.zeros((4, 5), np.int64), {}, ValueError),
    (np.zeros((4, 5), np.complex64), {}, ValueError),
    ([[1, 2], [3, 4]], {}, ValueError),
    (np.zeros((4, 5), np.uint8), {"window": (300, 2)}, ValueError),
    (np.zeros((4, 5), np.uint8), {"window": True}, ValueError),
    (np.zeros((4, 5), np.uint8), {"rasters": "3..9"}, ValueError),
    (np.zeros((4, 5), np.uint8), {"frobnicate": 3}, ValueError),
    (np.zeros((4, 5), np.uint8), {"format": "json"}, ValueError),
    (np.zeros((4, 5), np.uint8), {"region": (1, 1, 9, 9)}, ValueError),
    (np.zeros((4, 5), np.uint8), {"append": True}, ValueError),
    (np.zeros((4, 5), bool), {"window": (1, 2)}, ValueError),
    (np.zeros((4, 5), np.uint8), {"origins": 30000000, "rasters": [32768]}, ValueError),
    ("no-such-image.fits", {}, OSError),
    ("no_such_image", {}, OSError),
])
def test_bad_requests_raise(image, options, error, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(error):
        kv.count(image, **options)


def test_an_unreadable_file_raises_oserror(tmp_path):
    broken = tmp_path / "broken.fits"
    broken.write_bytes(b"SIMPLE  =                    T" + b" " * 50 + b"garbage" * 20)
    with pytest.raises(OSError, match="broken.fits"):
        kv.count(broken)
    with pytest.raises(OSError):
        kv.read(broken)


def test_threads_give_the_rows_of_a_serial_run():
    images = [sunspot(120, 130, seed) for seed in range(6)]
    options = {"window": (0, 120), "origins": "all", "rasters": "2..32"}
    serial = [kv.count(image, **options).rows for image in images]
    assert [m.rows for m in kv.count_many(images, jobs=4, **options)] == serial
    with pytest.raises(ValueError):
        kv.count_many(images, jobs=0)


def test_the_measurement_carries_the_fit_and_the_table(image_files):
    measured = kv.count(image_files["png"], window=(0, 120), origins="all", rasters="2..32")
    first = measured.rows[0]
    assert (measured.d, measured.d_se, measured.r2, measured.s) == (first["d"], first["d_se"], first["r2"], first["s"])
    assert (measured.d_mean, measured.origins) == (first["d_mean"], 32 * 32)
    frame = measured.to_pandas()
    assert list(frame.columns) == list(first) and len(frame) == 5
    assert "raster" in repr(measured) and f"{measured.d:.4f}" in repr(measured)
    single = kv.count(image_files["png"])
    assert single.d_mean is None and "d_mean" not in single.rows[0]
    with pytest.raises(AttributeError):
        single.no_such_figure


def test_every_option_of_the_command_has_its_keyword_and_every_keyword_its_option():
    help_text = subprocess.run([BINARY, "count", "--help"], capture_output=True, text=True, check=True).stdout
    options = set(re.findall(r"^  --([a-z][a-z-]*)", help_text, re.MULTILINE))
    # The keywords are the options' names with _ for -, but for follow (--track-follow).
    renamed = {"follow": "track-follow"}
    keywords = {renamed.get(keyword, keyword.replace("_", "-")) for keyword in _core.count_keywords()}
    # Each writes a file of the command's own; a script has Measurement.mask and plot instead.
    output_only = {"format", "no-header", "jobs", "plot", "append", "overlay", "overlay-scale", "overlay-grid",
                   "mask-out", "verbose"}
    assert options - output_only == keywords
    for option in output_only:
        with pytest.raises(ValueError, match=option.replace("-", "_")):
            kv.count(np.zeros((4, 4), np.uint8), **{option.replace("-", "_"): 1})


def test_the_package_is_the_program_of_its_version():
    version = subprocess.run([BINARY, "--version"], capture_output=True, text=True, check=True).stdout.split()[1]
    assert kv.__version__ == version
    assert kv.count(np.zeros((4, 4), np.uint8)).rows[0]["version"] == version


@pytest.mark.parametrize("frame", ["float-nan", "int16-blank-scaled"])
@pytest.mark.parametrize("region", [None, (4, 7, 50, 33)])
def test_n_undefined_is_the_frames_undefined_pixels_in_the_region(tmp_path, frame, region):
    """Over the whole frame and over a part, read whole (features) or in blocks (the command):
    the pixels astropy reads as NaN, NaN samples or BLANK ones."""
    rng = np.random.default_rng(7)
    stored = rng.integers(0, 1000, (40, 60))
    holes = rng.random((40, 60)) < 0.1
    path = tmp_path / f"{frame}.fits"
    if frame == "float-nan":
        fits.PrimaryHDU(np.where(holes, np.nan, stored).astype(np.float32)).writeto(path)
    else:
        header = fits.Header({"BLANK": -32768, "BSCALE": 2.0, "BZERO": 10.0})
        fits.PrimaryHDU(np.where(holes, -32768, stored).astype(np.int16), header).writeto(path)
    data = fits.getdata(path)
    expected = np.isnan(data)
    if region is not None:
        x1, y1, x2, y2 = region  # FITS numbering: rows from the bottom, the array's first row
        expected = expected[y1 - 1:y2, x1 - 1:x2]
    keywords = {"region": region} if region else {}
    arguments = ["--region", ",".join(map(str, region))] if region else []
    for measured in (kv.count(str(path), values=(None, 500), features=True, **keywords),
                     kv.count(str(path), values=(None, 500), **keywords)):
        assert measured.rows[0]["n_undefined"] == int(expected.sum())
    rows, _ = command_rows([path], "--values", ",500", *arguments)
    assert int(rows[0]["n_undefined"]) == int(expected.sum())
