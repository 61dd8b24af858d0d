"""count's features (features=True, --features) against scipy.ndimage.label and
skimage.measure.regionprops, a literal count of pixel edges, and the sphere geometry of sunpy."""
import csv
import io
import json
import pickle
import subprocess
import warnings

import numpy as np
import pandas as pd
import pytest
from astropy.io import fits
from scipy import ndimage
from skimage.measure import regionprops

import korvalumetrika
from conftest import BINARY

STRUCTURE = {8: np.ones((3, 3), bool), 4: ndimage.generate_binary_structure(2, 1)}


def literal_edges(labels):
    """For each label, its pixel sides whose neighbour holds another label or lies outside the
    image, and its pixels with such a side: the perimeter and the outline, counted side by side."""
    padded = np.pad(labels, 1)
    inner = padded[1:-1, 1:-1]
    open_sides = np.zeros(labels.shape, int)
    for shifted in (padded[:-2, 1:-1], padded[2:, 1:-1], padded[1:-1, :-2], padded[1:-1, 2:]):
        open_sides += shifted != inner
    count = labels.max() + 1
    perimeter = np.bincount(inner.ravel(), weights=open_sides.ravel(), minlength=count)[1:]
    boundary = np.bincount(inner.ravel(), weights=(open_sides > 0).ravel(), minlength=count)[1:]
    return perimeter.astype(int), boundary.astype(int)


def expect_scipy_features(features, mask, connectivity, rows_from_bottom=False):
    """Our features are scipy's labels of the same mask, in the same order (the first pixel of each
    in the array's order), with skimage's areas, boxes and centroids, coordinates from 1."""
    labels, count = ndimage.label(mask, structure=STRUCTURE[connectivity])
    props = regionprops(labels)
    assert len(features) == count
    if count == 0:
        return
    perimeter, boundary = literal_edges(labels)
    assert list(features["feature"]) == list(range(1, count + 1))
    assert list(features["area_px"]) == [p.area for p in props]
    rows0 = np.array([p.bbox[0] for p in props]) + 1
    rows1 = np.array([p.bbox[2] for p in props])
    assert list(features["x1"]) == [p.bbox[1] + 1 for p in props]
    assert list(features["x2"]) == [p.bbox[3] for p in props]
    # A FITS image's rows count from the bottom, as the array's rows do.
    assert list(features["y1"]) == list(rows0) and list(features["y2"]) == list(rows1)
    np.testing.assert_allclose(features["cx"], [p.centroid[1] + 1 for p in props], rtol=0, atol=1e-9)
    np.testing.assert_allclose(features["cy"], [p.centroid[0] + 1 for p in props], rtol=0, atol=1e-9)
    assert list(features["perimeter_px"]) == list(perimeter)
    assert list(features["boundary_px"]) == list(boundary)


@pytest.mark.parametrize("connectivity", [8, 4])
@pytest.mark.parametrize("density", [0.02, 0.15, 0.4, 0.55, 0.7, 0.93])
def test_random_masks_match_scipy_and_skimage(connectivity, density):
    rng = np.random.default_rng(int(density * 1000) + connectivity)
    mask = rng.random((83, 141)) < density
    m = korvalumetrika.count(mask, features=True, connectivity=connectivity, min_area=1, rasters=(2, 1))
    expect_scipy_features(m.features, mask, connectivity)
    population = m.population.iloc[0]
    assert population["n_features"] == len(m.features) and population["n_small"] == 0
    assert population["area_total_px"] == mask.sum()


def test_small_features_are_left_out_and_counted():
    rng = np.random.default_rng(3)
    mask = rng.random((60, 70)) < 0.3
    m = korvalumetrika.count(mask, features=True, min_area=5)
    labels, count = ndimage.label(mask, structure=STRUCTURE[8])
    areas = np.bincount(labels.ravel())[1:]
    assert list(m.features["area_px"]) == [a for a in areas if a >= 5]
    assert m.population.iloc[0]["n_small"] == int((areas < 5).sum())
    assert list(m.features["feature"]) == list(range(1, int((areas >= 5).sum()) + 1))
    # Sent between processes (Dask, multiprocessing), a measurement keeps its features.
    sent = pickle.loads(pickle.dumps(m))
    assert sent.features.equals(m.features) and sent.population.equals(m.population)


@pytest.mark.parametrize("frame, window", [("aia_171_level1.fits", {"values": (1000, None)}),
                                           ("resampled_hmi.fits", {"values": (None, 48000)})])
@pytest.mark.parametrize("connectivity", [8, 4])
def test_thresholded_real_frames_match_scipy(frame, window, connectivity):
    import sunpy.data.test

    path = str(sunpy.data.test.rootdir / frame)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        data = fits.getdata(path).astype(float)
    low, high = window["values"]
    mask = np.isfinite(data) & (data >= (low if low is not None else -np.inf)) & (data <= (high if high is not None else np.inf))
    m = korvalumetrika.count(path, features=True, connectivity=connectivity, min_area=1, **window)
    assert len(m.features) > 3
    expect_scipy_features(m.features, mask, connectivity)
    labels, count = ndimage.label(mask, structure=STRUCTURE[connectivity])
    index = np.arange(1, count + 1)
    np.testing.assert_allclose(m.features["value_sum"], ndimage.sum(data, labels, index), rtol=1e-12)
    np.testing.assert_array_equal(m.features["value_min"], ndimage.minimum(data, labels, index))
    np.testing.assert_array_equal(m.features["value_max"], ndimage.maximum(data, labels, index))


# A synthetic full disk: 4 arcsec pixels at 1 AU, B0 = 5 degrees.
DISK_HEADER = {"CTYPE1": "HPLN-TAN", "CTYPE2": "HPLT-TAN", "CUNIT1": "arcsec", "CUNIT2": "arcsec",
               "CDELT1": 4.0, "CDELT2": 4.0, "CRPIX1": 256.5, "CRPIX2": 256.5, "CRVAL1": 0.0, "CRVAL2": 0.0,
               "DSUN_OBS": 1.495978707e11, "RSUN_REF": 695700000.0, "HGLN_OBS": 0.0, "HGLT_OBS": 5.0,
               "DATE-OBS": "2020-06-01T12:00:00.000"}
SPOT_MU = (1.0, 0.8, 0.6, 0.4, 0.3, 0.2)
SPOT_RADIUS = 0.06  # radians on the sphere: a cap of (1 - cos 0.06) 1e6 = 1799 MSH


def sunpy_map(data, header):
    import sunpy.map

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return sunpy.map.Map(data, fits.Header(header))


def sphere_points(solar_map, x, y):
    """The heliocentric Cartesian points (metres) that sunpy sees at 0-based pixels (x, y)."""
    import astropy.units as u
    from sunpy.coordinates import Heliocentric

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        seen = solar_map.pixel_to_world(np.asarray(x) * u.pix, np.asarray(y) * u.pix)
        hcc = seen.transform_to(Heliocentric(observer=solar_map.observer_coordinate, obstime=solar_map.date))
    return np.stack([hcc.x.to_value(u.m), hcc.y.to_value(u.m), hcc.z.to_value(u.m)], axis=-1)


def spotted_frame(header, shape, spot_radius, magnetogram=False, spot_mu=SPOT_MU):
    """Caps of spot_radius centred at the mu of spot_mu, each the pixels whose centre sunpy puts
    inside the cap, at 0.2 on a disk of 1.0 (a magnetogram: 1500 G in them, 0 outside)."""
    blank = sunpy_map(np.zeros(shape), header)
    y, x = np.mgrid[0:shape[0], 0:shape[1]]
    points = sphere_points(blank, x, y)
    unit = points / np.linalg.norm(points, axis=-1, keepdims=True)
    data = np.full(shape, 0.0 if magnetogram else 1.0)
    for k, mu in enumerate(spot_mu):
        angle = np.arccos(mu)
        around = 2 * np.pi * k / len(spot_mu) + 0.4
        centre = np.array([np.sin(angle) * np.cos(around), np.sin(angle) * np.sin(around), mu])
        inside = np.nan_to_num(unit @ centre, nan=-1) > np.cos(spot_radius)
        data[inside] = 1500.0 if magnetogram else 0.2
    return data


def spotted_disk(tmp_path, magnetogram=False):
    header = dict(DISK_HEADER, BUNIT="Gauss" if magnetogram else "DN")
    data = spotted_frame(header, (512, 512), SPOT_RADIUS, magnetogram)
    path = tmp_path / ("magnetogram.fits" if magnetogram else "spots.fits")
    fits.PrimaryHDU(data, fits.Header(header)).writeto(path)
    return path, data, header


def spherical_triangle_areas(a, b, c):
    """L'Huilier's theorem over the arcs between unit vectors (a different road from ours)."""
    def arc(p, q):
        return 2 * np.arcsin(np.linalg.norm(p - q, axis=-1) / 2)

    sa, sb, sc = arc(b, c), arc(c, a), arc(a, b)
    s = (sa + sb + sc) / 2
    product = np.tan(s / 2) * np.tan((s - sa) / 2) * np.tan((s - sb) / 2) * np.tan((s - sc) / 2)
    return 4 * np.arctan(np.sqrt(np.maximum(product, 0)))


def integrated_msh(solar_map, labels, count, radius):
    """Each labelled pixel's four corners taken to the sphere by sunpy, its area the two spherical
    triangles of its corners, summed per label in millionths of the hemisphere."""
    rows, columns = np.nonzero(labels)
    corners = [sphere_points(solar_map, columns + dx, rows + dy) for dx, dy in
               ((-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5))]
    units = [p / np.linalg.norm(p, axis=-1, keepdims=True) for p in corners]
    excess = spherical_triangle_areas(units[0], units[1], units[2]) + spherical_triangle_areas(units[0], units[2], units[3])
    return np.bincount(labels[rows, columns], weights=excess, minlength=count + 1)[1:] / (2 * np.pi) * 1e6


def test_area_msh_is_the_integral_of_pixel_areas_on_the_sphere_and_keeps_a_spot_true_area(tmp_path):
    path, data, header = spotted_disk(tmp_path)
    m = korvalumetrika.count(str(path), features=True, values=(None, 0.5))
    features = m.features
    assert len(features) == len(SPOT_MU)
    labels, count = ndimage.label(data <= 0.5, structure=STRUCTURE[8])
    solar_map = sunpy_map(data, header)
    oracle = integrated_msh(solar_map, labels, count, header["RSUN_REF"])
    assert (features["area_px"] >= 50).all()
    # Far within the 0.5 % asked: the same perspective geometry, summed another way.
    np.testing.assert_allclose(features["area_msh"], oracle, rtol=1e-9)
    np.testing.assert_allclose(features["area_mm2"],
                               features["area_msh"] * 1e-6 * 2 * np.pi * (header["RSUN_REF"] / 1e6) ** 2, rtol=1e-12)
    # The same spot from disk centre to mu 0.3 keeps its area; its pixels fall about as mu.
    true_msh = (1 - np.cos(SPOT_RADIUS)) * 1e6
    by_mu = features.sort_values("mu", ascending=False)
    for row in by_mu.itertuples():
        if row.mu >= 0.29:
            assert row.area_msh == pytest.approx(true_msh, rel=0.03), row.mu
    central, far = by_mu.iloc[0], by_mu[by_mu["mu"] > 0.25].iloc[-1]
    assert far.area_px < 0.45 * central.area_px
    np.testing.assert_allclose(by_mu["mu"], sorted(SPOT_MU, reverse=True), atol=0.02)
    assert m.population.iloc[0]["area_total_msh"] == pytest.approx(features["area_msh"].sum(), rel=1e-12)


def real_header(name):
    import sunpy.data.test

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        header = fits.getheader(str(sunpy.data.test.rootdir / name))
    return dict(header), (header["NAXIS2"], header["NAXIS1"])


SYNTHETIC = dict(DISK_HEADER, CRPIX1=260.3, CRPIX2=250.8)


@pytest.mark.parametrize("header, spot_radius, spot_mu", [
    # The frames sunpy ships: AIA (turned a little), HMI (turned half a turn), EIT (SOHO's keys, a
    # patch at disk centre).
    (real_header("aia_171_level1.fits"), 0.2, SPOT_MU),
    (real_header("resampled_hmi.fits"), 0.2, SPOT_MU),
    (real_header("EIT/efz20040301.000010_s.fits"), 0.02, (1.0, 0.998, 0.996, 0.993)),
    # Turned by CROTA2, pointed off the Sun's centre; pixels of unequal sides through a PC matrix.
    ((dict(SYNTHETIC, CRVAL1=-150.0, CRVAL2=260.0, CROTA2=33.0), (512, 512)), 0.06, SPOT_MU),
    ((dict(SYNTHETIC, CDELT2=4.3, PC1_1=0.998, PC1_2=0.06, PC2_1=-0.06, PC2_2=0.998), (512, 512)), 0.06, SPOT_MU),
    # Another projection than TAN, measured through WCSLIB alone.
    ((dict(SYNTHETIC, CTYPE1="HPLN-ARC", CTYPE2="HPLT-ARC", CROTA2=-20.0), (512, 512)), 0.06, SPOT_MU),
], ids=["aia", "hmi", "eit", "rotated-off-centre", "unequal-pixel-sides", "arc-projection"])
def test_area_msh_is_the_sunpy_integral_on_frames_of_every_kind(tmp_path, header, spot_radius, spot_mu):
    header, shape = header
    # The frame's geometry, not its storage: the data written here are reals.
    storage = ("COMMENT", "HISTORY", "", "SIMPLE", "EXTEND", "BITPIX", "BSCALE", "BZERO", "BLANK")
    header = {k: v for k, v in header.items() if k not in storage and not k.startswith("NAXIS")}
    data = spotted_frame(header, shape, spot_radius, spot_mu=spot_mu)
    path = tmp_path / "spots.fits"
    fits.PrimaryHDU(data.astype(np.float32), fits.Header(header)).writeto(path)
    features = korvalumetrika.count(str(path), features=True, values=(None, 0.5), min_area=1).features
    labels, count = ndimage.label(data <= 0.5, structure=STRUCTURE[8])
    assert len(features) == count and count >= 4
    oracle = integrated_msh(sunpy_map(data, header), labels, count, None)
    np.testing.assert_allclose(features["area_msh"], oracle, rtol=1e-9)


def test_flux_is_b_times_the_pixels_area_on_the_sphere_in_square_centimetres(tmp_path):
    path, data, header = spotted_disk(tmp_path, magnetogram=True)
    m = korvalumetrika.count(str(path), features=True, values=(1000, None))
    features = m.features
    # 1 Mm^2 = 1e16 cm^2; every pixel holds 1500 G.
    np.testing.assert_allclose(features["flux_mx"], 1500 * features["area_mm2"] * 1e16, rtol=1e-12)
    np.testing.assert_allclose(features["flux_abs_mx"], features["flux_mx"], rtol=1e-12)
    # Not a magnetogram: no flux.
    plain = korvalumetrika.count(str(spotted_disk(tmp_path)[0]), features=True, values=(None, 0.5))
    assert plain.features["flux_mx"].isna().all() and plain.features["area_msh"].notna().all()


def test_d_pa_of_squares_is_exactly_one_and_of_discs_tends_to_one():
    mask = np.zeros((400, 400), bool)
    corner = 2
    for side in range(2, 40, 4):
        mask[5:5 + side, corner:corner + side] = True
        corner += side + 3
    squares = korvalumetrika.count(mask, features=True, pa_min_area=1).population.iloc[0]
    assert squares["d_pa"] == pytest.approx(1.0, abs=1e-12) and squares["d_pa_n"] == 10

    discs = np.zeros((800, 800), bool)
    y, x = np.mgrid[0:800, 0:800]
    centre = 30
    for radius in (8, 12, 18, 27, 40, 60, 90):
        discs |= np.hypot(x - centre - radius, y - 400) <= radius
        centre += 2 * radius + 4
    m = korvalumetrika.count(discs, features=True)
    labels, count = ndimage.label(discs, structure=STRUCTURE[8])
    perimeter, _ = literal_edges(labels)
    area = np.bincount(labels.ravel())[1:]
    slope, intercept = np.polyfit(np.log(area), np.log(perimeter), 1)
    residuals = np.log(perimeter) - (slope * np.log(area) + intercept)
    population = m.population.iloc[0]
    assert population["d_pa"] == pytest.approx(2 * slope, rel=1e-12)
    assert population["d_pa_r2"] == pytest.approx(1 - (residuals ** 2).sum() / ((np.log(perimeter) - np.log(perimeter).mean()) ** 2).sum(), rel=1e-10)
    # A digital disc's edges run as 8 r, its area as pi r^2: P grows as A^(1/2), slowly reached.
    assert abs(population["d_pa"] - 1) < 0.05


def test_nested_windows_give_each_outer_feature_its_inner_features():
    image = np.full((60, 90), 200, np.uint8)
    image[5:30, 5:30] = 100   # a penumbra with two umbrae
    image[8:12, 8:12] = 20
    image[20:26, 20:26] = 20
    image[35:55, 50:80] = 100  # a penumbra with one
    image[40:44, 60:70] = 20
    image[50:58, 5:9] = 100    # a pore without an umbra
    penumbra, umbra = korvalumetrika.count(image, features=True, window=[(0, 150), (0, 60)])
    outer = penumbra.features
    assert list(outer["inner"]) == ["1 2", "3", ""]
    assert list(outer["inner_area_px"]) == [16 + 36, 40, 0]
    assert list(umbra.features["inner"].isna()) == [True] * 3


def command_features(path, *options):
    result = subprocess.run([BINARY, "count", str(path), "--format", "csv", "--features", *options],
                            capture_output=True, text=True, check=True)
    return list(csv.DictReader(io.StringIO(result.stdout))), result.stdout.splitlines()[0].split(",")


def test_the_command_writes_a_row_a_feature_and_one_for_the_population(tmp_path):
    path, data, header = spotted_disk(tmp_path)
    rows, columns = command_features(path, "--values", ",0.5")
    assert len(columns) == len(set(columns))
    assert "raster" not in columns and columns.index("feature") > columns.index("mu")
    features = [r for r in rows if r["feature"] != ""]
    population = [r for r in rows if r["feature"] == ""]
    assert len(features) == len(SPOT_MU) and len(population) == 1
    m = korvalumetrika.count(str(path), features=True, values=(None, 0.5))
    for ours, theirs in zip(m.features.itertuples(), features):
        assert int(theirs["area_px"]) == ours.area_px
        assert float(theirs["area_msh"]) == ours.area_msh
        assert int(theirs["feature_x1"]) == ours.x1 and float(theirs["feature_mu"]) == ours.mu
    assert int(population[0]["n_features"]) == len(SPOT_MU) and population[0]["area_px"] == ""
    refused = subprocess.run([BINARY, "count", str(path), "--min-area", "3"], capture_output=True, text=True)
    assert refused.returncode == 2 and "--features" in refused.stderr
    refused = subprocess.run([BINARY, "count", str(path), "--features", "--connectivity", "6"],
                             capture_output=True, text=True)
    assert refused.returncode == 2


def test_the_features_frame_is_the_json_features_read_by_pandas(tmp_path):
    """Column by column as the module hands them over, the figures, their empty cells and their
    types are those pandas reads from the command's json: numbers, text, lists and nothing."""
    path, data, header = spotted_disk(tmp_path)
    windows = [(None, 0.5), (None, 0.25)]
    measured = korvalumetrika.count(str(path), features=True, values=windows)
    result = subprocess.run([BINARY, "count", str(path), "--format", "json", "--features", "--values", ",0.5",
                             "--values", ",0.25"], capture_output=True, text=True, check=True)
    for ours, written in zip(measured, json.loads(result.stdout)):
        expected = pd.DataFrame(written["features"], columns=ours.features.columns)
        pd.testing.assert_frame_equal(ours.features, expected)
    empty = korvalumetrika.count(np.zeros((8, 8), bool), features=True).features
    assert len(empty) == 0 and list(empty.columns) == list(measured[0].features.columns)


def test_a_selection_of_more_features_than_the_most_is_refused_clearly(tmp_path):
    """A 2048 x 2048 checkerboard holds 2,097,152 features under four neighbours, past the
    2,000,000 measured one by one; under eight it is one feature, and measured."""
    y, x = np.indices((2048, 2048))
    board = (x + y) % 2 == 0
    with pytest.raises(ValueError, match="more than 2000000 features.*--connectivity 8"):
        korvalumetrika.count(board, features=True, connectivity=4)
    assert len(korvalumetrika.count(board, features=True, connectivity=8, rasters=(2, 1)).features) == 1
    path = tmp_path / "board.fits"
    fits.PrimaryHDU(board.astype(np.uint8)).writeto(path)
    refused = subprocess.run([BINARY, "count", str(path), "--values", "1,", "--features", "--connectivity", "4"],
                             capture_output=True, text=True)
    assert refused.returncode == 1 and refused.stdout == ""
    assert "values 1..: the selection holds more than 2000000 features" in refused.stderr


@pytest.mark.parametrize("kind", ["float-nan", "int16-scaled-blank"])
def test_the_command_counting_in_blocks_gives_the_features_of_the_frame_read_whole(tmp_path, kind):
    """The command reads a plain FITS frame a block of rows at a time and takes the features'
    values as the blocks pass; Python holds the frame whole. Every figure of every feature of two
    nested windows is the same, to the last bit."""
    rng = np.random.default_rng(11)
    data = np.where(rng.random((300, 256)) < 0.02, 1.0, 0.0)
    data = ndimage.binary_dilation(data, iterations=3) * rng.uniform(100, 900, data.shape) + rng.uniform(0, 50, data.shape)
    # Runs across a mask word's edge, and up to the last column of rows a whole number of words long.
    data[200:210, 50:140] = rng.uniform(650, 900, (10, 90))
    data[100:140, -7:] = rng.uniform(650, 900, (40, 7))
    holes = rng.random(data.shape) < 0.01
    path = tmp_path / "frame.fits"
    if kind == "float-nan":
        fits.PrimaryHDU(np.where(holes, np.nan, data).astype(np.float32)).writeto(path)
    else:
        header = fits.Header({"BLANK": -32768, "BSCALE": 0.5, "BZERO": 3.0})
        fits.PrimaryHDU(np.where(holes, -32768, np.round((data - 3.0) / 0.5)).astype(np.int16), header).writeto(path)
    windows = [(300, None), (600, None)]
    held = korvalumetrika.count(str(path), features=True, values=windows, min_area=1)
    rows, _ = command_features(path, "--values", "300,", "--values", "600,", "--min-area", "1")
    written = [r for r in rows if r["feature"] != ""]
    assert len(written) == sum(len(m.features) for m in held) > 20
    renamed = {name: "feature_" + name for name in ("x1", "y1", "x2", "y2", "hpc_x", "hpc_y", "hgs_lon", "hgs_lat", "mu",
                                                     "warnings")}
    at = 0
    for measured in held:
        for row in measured.features.itertuples(index=False):
            line = written[at]
            at += 1
            for name, value in row._asdict().items():
                text = line[renamed.get(name, name)]
                if isinstance(value, (float, np.floating)) and np.isnan(value):
                    assert text == "", name
                elif isinstance(value, (int, float, np.integer, np.floating)):
                    assert float(text) == value, name
    assert any(line["value_min"] != line["value_max"] for line in written)
