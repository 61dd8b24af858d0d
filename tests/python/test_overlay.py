"""count --overlay and --mask-out against masks computed here with numpy from the pixels as
astropy and PIL read them: every coloured pixel, the undefined pixels, the region's outline, the
boxes of a raster, the orientation of FITS frames, and the mask FITS's world coordinates."""
import subprocess

import numpy as np
import pytest
from astropy.io import fits
from astropy.wcs import WCS
from PIL import Image

from conftest import BINARY, sunspot

# The windows' colours in their order, undefined pixels' checkerboard, the neutral lines.
COLOURS = np.array([(0xE6, 0x9F, 0x00), (0x56, 0xB4, 0xE9), (0x22, 0x88, 0x33), (0xCC, 0x79, 0xA7)], np.uint8)
UNDEFINED = np.array([(0x30, 0x30, 0x30), (0x70, 0x70, 0x70)], np.uint8)
WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def run(*arguments, cwd=None):
    return subprocess.run([BINARY, "count", *map(str, arguments)], capture_output=True, text=True, cwd=cwd)


def picture(path):
    return np.asarray(Image.open(path).convert("RGB"))


def frame_at(canvas, width, height):
    """The frame's top-left pixel: the white axes' rectangle lies two pixels outside it (its bottom
    edge one pixel below)."""
    white = np.all(canvas == WHITE, axis=2)
    for top, left in zip(*np.nonzero(white)):
        t, l = top + 2, left + 2
        if (t + height + 1 < canvas.shape[0] and l + width + 2 <= canvas.shape[1]
                and white[top, left:l + width + 2].all() and white[top:t + height + 2, left].all()
                and white[t + height + 1, left:l + width + 2].all()):
            return t, l
    raise AssertionError("no frame found")


def shown(canvas, width, height):
    top, left = frame_at(canvas, width, height)
    return canvas[top:top + height, left:left + width], (top, left)


def expected_colours(selections, undefined, region, shape):
    """The frame as the overlay must colour it: the first window that selects a pixel of the region
    gives its colour, an undefined pixel shows the checkerboard; -1 elsewhere (a grey)."""
    height, width = shape
    x1, y1, x2, y2 = region
    inside = np.zeros(shape, bool)
    inside[y1 - 1:y2, x1 - 1:x2] = True
    which = np.full(shape, -1)
    for k in reversed(range(len(selections))):
        which[selections[k] & inside] = k
    return which


def ring_of(region, shape):
    """The frame pixels just outside the region, on which its outline is drawn."""
    x1, y1, x2, y2 = region
    ring = np.zeros((shape[0] + 2, shape[1] + 2), bool)
    ring[y1 - 1:y2 + 2, x1 - 1:x2 + 2] = True
    ring[y1:y2 + 1, x1:x2 + 1] = False
    return ring[1:-1, 1:-1]


def assert_frame(frame, which, undefined, ring):
    """Each window's colour exactly where it selects, the checkerboard where a pixel is undefined,
    greys elsewhere but on the outline; gives those greys in the frame's order."""
    yy, xx = np.indices(which.shape)
    which = np.where(ring, -2, which)
    for k in range(which.max() + 1):
        assert (np.all(frame == COLOURS[k], axis=2) == (which == k)).all(), f"window {k}"
    checker = UNDEFINED[(xx + yy) & 1]
    hole = undefined & (which == -1)
    assert (np.all(frame == checker, axis=2) | ~hole).all() and hole.any() == undefined.any()
    rest = (which == -1) & ~hole
    assert (frame[rest][:, 0] == frame[rest][:, 1]).all() and (frame[rest][:, 1] == frame[rest][:, 2]).all()
    return frame[rest][:, 0]


def assert_outline(canvas, top, left, region):
    """The dashed black and white line one pixel outside the region, all around it."""
    x1, y1, x2, y2 = region
    ring = np.concatenate([canvas[top + y1 - 2, left + x1 - 2:left + x2 + 1], canvas[top + y2, left + x1 - 2:left + x2 + 1],
                           canvas[top + y1 - 2:top + y2 + 1, left + x1 - 2], canvas[top + y1 - 2:top + y2 + 1, left + x2]])
    is_white, is_black = np.all(ring == WHITE, axis=1), np.all(ring == BLACK, axis=1)
    assert (is_white | is_black).all() and is_white.any() and is_black.any()


@pytest.mark.parametrize("height,width", [(90, 110), (1000, 1100)])
def test_a_grey_picture_shows_each_window_in_its_colour_over_its_own_greys(tmp_path, height, width):
    # The larger picture is deflated in strips on several threads.
    levels = sunspot(height, width).astype(np.uint8)
    Image.fromarray(levels).save(tmp_path / "spot.png")
    region = (20, 10, 100, 80)
    result = run(tmp_path / "spot.png", "--window", "0,60", "--window", "40,130", "--region", ",".join(map(str, region)),
                 "--overlay", tmp_path / "o.png")
    assert result.returncode == 0, result.stderr
    canvas = picture(tmp_path / "o.png")
    frame, (top, left) = shown(canvas, levels.shape[1], levels.shape[0])
    # The windows overlap at 40..60: the first one's colour shows there.
    selections = [(levels >= 0) & (levels <= 60), (levels >= 40) & (levels <= 130)]
    which = expected_colours(selections, np.zeros(levels.shape, bool), region, levels.shape)
    ring = ring_of(region, levels.shape)
    greys = assert_frame(frame, which, np.zeros(levels.shape, bool), ring)
    assert (greys == levels[(which < 0) & ~ring]).all()  # an 8-bit picture's grey levels are its values
    assert_outline(canvas, top, left, region)


def nan_frame(size=96):
    """A float frame with NaN off a disk and a dark spot, and its header with north up."""
    y, x = np.mgrid[0:size, 0:size]
    data = (sunspot(size, size) + 10).astype(np.float32)
    data[np.hypot(x - size / 2, y - size / 2) > size * 0.45] = np.nan
    header = fits.Header()
    for key, value in (("CTYPE1", "HPLN-TAN"), ("CTYPE2", "HPLT-TAN"), ("CUNIT1", "arcsec"), ("CUNIT2", "arcsec"),
                       ("CDELT1", 20.0), ("CDELT2", 20.0), ("CRPIX1", size / 2 + 0.5), ("CRPIX2", size / 2 + 0.5),
                       ("CRVAL1", 0.0), ("CRVAL2", 0.0), ("DSUN_OBS", 1.5e11), ("RSUN_OBS", 960.0),
                       ("HGLN_OBS", 0.0), ("HGLT_OBS", 0.0), ("DATE-OBS", "2024-05-01T10:00:00.000")):
        header[key] = value
    return data, header


@pytest.mark.parametrize("crota2,turn", [(0.0, lambda a: a[::-1]), (179.95, lambda a: a[:, ::-1]), (35.0, lambda a: a[::-1])])
def test_a_fits_frame_is_shown_north_up_when_its_header_allows(tmp_path, crota2, turn):
    # astropy's rows are FITS's, the first at the bottom: north up shows them upside down; near
    # 180 degrees (as HMI) both axes are reversed; at other angles the frame is drawn as stored.
    data, header = nan_frame()
    header["CROTA2"] = crota2
    fits.PrimaryHDU(data, header).writeto(tmp_path / "f.fits")
    region = (10, 15, 80, 70)  # FITS pixels, the first row at the bottom
    result = run(tmp_path / "f.fits", "--values", "0,70", "--values", "150,", "--region", ",".join(map(str, region)),
                 "--overlay", tmp_path / "o.png")
    assert result.returncode == 0, result.stderr
    selections = [turn((data >= 0) & (data <= 70)), turn(data >= 150)]
    undefined = turn(np.isnan(data))
    inside = np.zeros(data.shape, bool)
    inside[region[1] - 1:region[3], region[0] - 1:region[2]] = True
    inside = turn(inside)
    rows, columns = np.nonzero(inside)
    shown_region = (columns.min() + 1, rows.min() + 1, columns.max() + 1, rows.max() + 1)
    canvas = picture(tmp_path / "o.png")
    frame, (top, left) = shown(canvas, data.shape[1], data.shape[0])
    which = expected_colours(selections, undefined, shown_region, data.shape)
    ring = ring_of(shown_region, data.shape)
    greys = assert_frame(frame, which, undefined, ring)
    # The greys keep the values' order.
    values = turn(data)[(which < 0) & ~undefined & ~ring]
    order = np.argsort(values, kind="stable")
    assert (np.diff(greys[order].astype(int)) >= 0).all()
    assert_outline(canvas, top, left, shown_region)
    # North and east arrows only where north is not up: text to the right of the frame.
    beside = canvas[top:top + data.shape[0], left + data.shape[1] + 3:]
    assert np.all(beside == WHITE, axis=2).any() == (crota2 == 35.0)


def test_a_shrunk_frame_colours_a_pixel_where_a_selected_pixel_lies_under_it(tmp_path):
    levels = sunspot(91, 105).astype(np.uint8)  # sides that the factor does not divide
    Image.fromarray(levels).save(tmp_path / "spot.png")
    result = run(tmp_path / "spot.png", "--window", "0,60", "--region", "7,5,100,88", "--overlay-scale", "3",
                 "--overlay", tmp_path / "o.png")
    assert result.returncode == 0, result.stderr
    selected = (levels <= 60)
    inside = np.zeros(levels.shape, bool)
    inside[4:88, 6:100] = True
    padded = np.zeros((93, 105), bool)
    padded[:91] = selected & inside
    blocks = padded.reshape(31, 3, 35, 3).any(axis=(1, 3))
    canvas = picture(tmp_path / "o.png")
    frame, _ = shown(canvas, 35, 31)
    assert (np.all(frame == COLOURS[0], axis=2) == blocks).all()
    # The other pixels are the mean grey of the block, rounded.
    sums = np.zeros((93, 105))
    sums[:91] = levels
    counts = np.zeros((93, 105))
    counts[:91] = 1
    mean = np.floor(sums.reshape(31, 3, 35, 3).sum(axis=(1, 3)) / counts.reshape(31, 3, 35, 3).sum(axis=(1, 3)) + 0.5)
    # The outline runs around the shown pixels of the region's corners, 2..33 across and 1..29 down.
    grey = ~blocks & ~ring_of((3, 2, 34, 30), blocks.shape)
    assert (frame[grey][:, 0] == mean[grey]).all()


@pytest.mark.parametrize("kind", ["png", "fits"])
def test_the_occupied_boxes_of_a_raster_are_outlined(tmp_path, kind):
    # 40 rows, which boxes of 8 tile either way; the region's 36 rows do not: the covering grid
    # starts at its top-left corner on a picture, at its bottom-left (FITS numbering) on FITS.
    levels = np.full((40, 48), 200, np.uint8)  # rows from the top as shown
    levels[9:14, 21:23] = 10
    levels[30, 5] = 10
    levels[0, 0] = 250  # outside the region: a FITS frame's 200 is not mapped to white
    if kind == "png":
        Image.fromarray(levels).save(tmp_path / "dots.png")
        image = tmp_path / "dots.png"
    else:
        _, header = nan_frame(48)
        header["CROTA2"] = 0.0
        fits.PrimaryHDU(levels[::-1].astype(np.float32), header).writeto(tmp_path / "dots.fits")
        image = tmp_path / "dots.fits"
    result = run(image, "--values" if kind == "fits" else "--window", "0,50", "--region", "1,1,48,36",
                 "--rasters", "8,4", "--overlay-grid", "8", "--overlay", tmp_path / "o.png")
    assert result.returncode == 0, result.stderr
    canvas = picture(tmp_path / "o.png")
    frame, _ = shown(canvas, 48, 40)
    white = np.all(frame == WHITE, axis=2)
    # The region's rows as shown: 0..35 for the picture, 4..39 for FITS (its rows 1..36 at the bottom).
    top, bottom = (0, 35) if kind == "png" else (4, 39)
    edges = [(top + 8 * j, min(top + 8 * j + 7, bottom)) for j in range(5)] if kind == "png" else \
            [(max(bottom - 8 * j - 7, top), bottom - 8 * j) for j in range(5)]
    boxes = {(bx, rows) for bx in range(6) for rows in edges
             if (levels[rows[0]:rows[1] + 1, bx * 8:bx * 8 + 8] <= 50).any()}
    assert len(boxes) == 2
    for bx in range(6):
        for rows in edges:
            r0, r1 = rows
            edge = np.concatenate([white[r0, bx * 8:bx * 8 + 8], white[r1, bx * 8:bx * 8 + 8],
                                   white[r0:r1 + 1, bx * 8], white[r0:r1 + 1, bx * 8 + 7]])
            assert edge.all() == ((bx, rows) in boxes), (bx, rows)


def test_the_mask_fits_holds_each_window_as_a_bit_with_the_frames_world_coordinates(tmp_path):
    sunpy_map = pytest.importorskip("sunpy.map")
    data, header = nan_frame()
    header["CROTA2"] = 0.5
    fits.PrimaryHDU(data, header).writeto(tmp_path / "f.fits")
    region = (10, 15, 80, 70)
    result = run(tmp_path / "f.fits", "--values", "0,70", "--values", "60,", "--region", ",".join(map(str, region)),
                 "--mask-out", tmp_path / "m.fits")
    assert result.returncode == 0, result.stderr
    with fits.open(tmp_path / "m.fits") as hdus:
        mask, mask_header = hdus[0].data, hdus[0].header
    expected = np.zeros(data.shape, np.uint8)
    inside = np.zeros(data.shape, bool)
    inside[region[1] - 1:region[3], region[0] - 1:region[2]] = True
    expected[inside & (data >= 0) & (data <= 70)] |= 1
    expected[inside & (data >= 60)] |= 2
    expected[inside & np.isnan(data)] = 255
    assert mask.dtype == np.uint8 and (mask == expected).all()
    source, ours = WCS(header), WCS(mask_header)
    height, width = data.shape
    for x, y in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)):
        a, b = source.pixel_to_world_values(x, y), ours.pixel_to_world_values(x, y)
        assert np.allclose(a, b, rtol=0, atol=1e-9)
    assert mask_header["KV_NWIN"] == 2 and mask_header["KV_W1KND"] == "values" and mask_header["KV_W2LO"] == 60
    assert mask_header["KV_X1"] == 10 and mask_header["DATE-OBS"] == header["DATE-OBS"] and "KV_VERS" in mask_header
    built = sunpy_map.Map(tmp_path / "m.fits")
    assert built.data.shape == data.shape and str(built.date.isot).startswith("2024-05-01T10:00:00")


def test_a_picture_without_a_header_gets_its_mask_as_a_png(tmp_path):
    levels = sunspot().astype(np.uint8)
    Image.fromarray(levels).save(tmp_path / "spot.png")
    result = run(tmp_path / "spot.png", "--window", "0,60", "--region", "3,4,90,70", "--mask-out", tmp_path / "m.fits")
    assert result.returncode == 0, result.stderr
    mask = np.asarray(Image.open(tmp_path / "m.png"))
    expected = np.zeros(levels.shape, np.uint8)
    expected[3:70, 2:90] = levels[3:70, 2:90] <= 60
    assert (mask == expected).all() and not (tmp_path / "m.fits").exists()


def test_several_images_name_their_pictures_by_pattern_or_folder(tmp_path):
    for name in ("a", "b"):
        Image.fromarray(sunspot(30, 40).astype(np.uint8)).save(tmp_path / f"{name}.png")
    images = [tmp_path / "a.png", tmp_path / "b.png"]
    refused = run(*images, "--overlay", tmp_path / "one.png")
    assert refused.returncode == 2 and "{name}" in refused.stderr and not (tmp_path / "one.png").exists()
    (tmp_path / "out").mkdir()
    result = run(*images, "--overlay", tmp_path / "{stem}-seen.png", "--mask-out", tmp_path / "out")
    assert result.returncode == 0, result.stderr
    for name in ("a", "b"):
        assert (tmp_path / f"{name}-seen.png").exists() and (tmp_path / "out" / f"{name}-mask.png").exists()


@pytest.mark.parametrize("arguments,message", [
    (["--window", "0,1"] * 5 + ["--overlay", "o.png"], "at most 4 windows"),
    (["--window", "0,1"] * 8 + ["--mask-out", "m.fits"], "at most 7 windows"),
    (["--overlay-grid", "4"], "--overlay"),
    (["--overlay", "o.png", "--overlay-scale", "0"], "--overlay-scale"),
])
def test_requests_the_pictures_cannot_hold_are_refused(tmp_path, arguments, message):
    Image.fromarray(sunspot(30, 40).astype(np.uint8)).save(tmp_path / "a.png")
    result = run("a.png", *arguments, cwd=tmp_path)
    assert result.returncode == 2 and message in result.stderr, result.stderr
    assert not (tmp_path / "o.png").exists() and not (tmp_path / "m.fits").exists()
