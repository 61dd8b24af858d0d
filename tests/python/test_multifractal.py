"""The multifractal spectrum and the lacunarity of korvalumetrika.count against literal numpy
computations of their rules, and against the command line."""
import numpy as np
import pytest

import korvalumetrika as kv
from conftest import assert_rows_equal, command_rows


def numpy_lacunarity(selected, r):
    """<M^2> / <M>^2 of the selected pixels in every r x r box wholly inside the array."""
    boxes = np.lib.stride_tricks.sliding_window_view(selected.astype(np.int64), (r, r)).sum(axis=(2, 3))
    return (boxes.astype(float) ** 2).mean() / boxes.mean() ** 2


def carpet(side):
    y, x = np.mgrid[0:side, 0:side]
    hole = np.zeros((side, side), bool)
    while (x > 0).any() or (y > 0).any():
        hole |= (x % 3 == 1) & (y % 3 == 1)
        x, y = x // 3, y // 3
    return ~hole


@pytest.mark.parametrize("kind", ["random", "carpet"])
def test_lacunarity_is_the_gliding_box_computed_with_numpy(kind):
    rng = np.random.default_rng(4)
    selected = rng.random((61, 47)) < 0.35 if kind == "random" else carpet(81)
    rasters = [27, 9, 6, 3, 2, 1]
    measured = kv.count(selected, measure="lacunarity", rasters=rasters)
    expected = [numpy_lacunarity(selected, r) for r in rasters]
    assert [row["raster"] for row in measured.rows] == rasters
    np.testing.assert_allclose([row["lacunarity"] for row in measured.rows], expected, rtol=1e-12)
    slope = np.polyfit(np.log(rasters), np.log(expected), 1)[0]
    assert measured.fit["lacunarity_slope"] == pytest.approx(slope, rel=1e-9, abs=1e-12)
    assert all(row["lacunarity_slope"] == measured.fit["lacunarity_slope"] for row in measured.rows)


def numpy_spectrum(weights, rasters, q):
    """tau, alpha and f at each q from the box sums of the grid from weights[0, 0], the boxes at the
    far edges cut (the array padded with zeros there): slopes of ln Z, sum mu(q) ln mu and
    sum mu(q) ln mu(q) against ln R."""
    ln_r = np.log(rasters)
    lines = {"tau": [], "alpha": [], "f_alpha": []}
    for r in rasters:
        h, w = -(-weights.shape[0] // r) * r, -(-weights.shape[1] // r) * r
        padded = np.zeros((h, w))
        padded[: weights.shape[0], : weights.shape[1]] = weights
        mu = padded.reshape(h // r, r, w // r, r).sum(axis=(1, 3)).ravel()
        mu = mu[mu > 0] / mu.sum()
        powers = mu[None, :] ** np.asarray(q)[:, None]
        z = powers.sum(axis=1)
        weighted = powers / z[:, None]
        lines["tau"].append(np.log(z))
        lines["alpha"].append((weighted * np.log(mu)).sum(axis=1))
        lines["f_alpha"].append((weighted * np.log(weighted)).sum(axis=1))
    return {name: np.polyfit(ln_r, np.array(values), 1)[0] for name, values in lines.items()}


def test_the_spectrum_of_a_random_measure_is_the_numpy_computation():
    rng = np.random.default_rng(9)
    weights = rng.lognormal(0, 1.5, (96, 64)) * (rng.random((96, 64)) < 0.7)
    q = np.arange(-3, 3.5, 0.5)
    rasters = [32, 16, 8, 4, 2, 1]
    measured = kv.count(weights, measure="multifractal", q="-3..3", rasters=rasters)
    expected = numpy_spectrum(weights, rasters, q)
    frame = measured.to_pandas()
    np.testing.assert_allclose(frame["q"], q)
    for name in ("alpha", "f_alpha"):
        np.testing.assert_allclose(frame[name], expected[name], rtol=1e-9, atol=1e-9)
    not_one = q != 1
    np.testing.assert_allclose(frame["tau"][not_one], expected["tau"][not_one], rtol=1e-9, atol=1e-9)
    np.testing.assert_allclose(frame["d_q"][not_one], expected["tau"][not_one] / (q[not_one] - 1), rtol=1e-9)
    assert frame["d_q"][q == 1].item() == pytest.approx(frame["alpha"][q == 1].item())


def test_value_weighs_only_what_lies_above_zero():
    rng = np.random.default_rng(2)
    field = rng.normal(0, 100, (64, 64))
    signed = kv.count(field, measure="multifractal", weight="value", q=[-1, 0, 2], rasters="1..16")
    clipped = kv.count(np.maximum(field, 0), measure="multifractal", weight="abs", q=[-1, 0, 2], rasters="1..16")
    for ours, theirs in zip(signed.rows, clipped.rows):
        for column in ("tau", "d_q", "alpha", "f_alpha"):
            assert ours[column] == pytest.approx(theirs[column], rel=1e-12)
    assert signed.image["weight"] == "value"


def test_the_module_gives_the_commands_rows(tmp_path):
    from astropy.io import fits

    rng = np.random.default_rng(1)
    path = tmp_path / "field.fits"
    fits.writeto(path, rng.normal(0, 50, (40, 56)).astype(np.float32))
    for options, arguments in [
        ({"measure": "multifractal", "q": "-2..2/1", "rasters": "1..8", "origins": "all"},
         ["--measure", "multifractal", "--q", "-2..2/1", "--rasters", "1..8", "--origins", "all"]),
        ({"measure": "lacunarity", "values": (20, None), "abs": True, "rasters": [9, 3, 1]},
         ["--measure", "lacunarity", "--values", "20,", "--abs", "--rasters", "9,3,1"]),
    ]:
        expected, columns = command_rows([path], *arguments)
        assert_rows_equal(kv.count(str(path), **options).rows, expected, columns)


def test_deficit_weighs_the_quiet_sun_less_the_intensity_on_the_spot():
    # A disk darkening as 0.4 + 0.6 mu (which the fitted quiet-Sun polynomial follows) with a spot
    # of sharp edge at mid-disk, its umbra and penumbra at 0.3 and 0.6 of the quiet Sun; the
    # deficit I_QS(mu) - I of the spot's pixels, written out, weighed as its own |value|.
    side, radius = 256, 120.0
    y, x = np.mgrid[0:side, 0:side].astype(float)
    d2 = (x - 127.5) ** 2 + (y - 127.5) ** 2
    mu = np.sqrt(np.clip(1 - d2 / radius**2, 0, None))
    quiet = 1000 * (0.4 + 0.6 * mu)
    spot2 = (x - 190) ** 2 + (y - 100) ** 2
    ratio = np.where(spot2 < 6**2, 0.3, np.where(spot2 < 14**2, 0.6, 1.0))
    image = np.where(d2 < radius**2, quiet * ratio, 0.0)
    options = {"measure": "multifractal", "q": "-2..2/1", "rasters": [16, 8, 4, 2, 1], "region": (160, 70, 223, 133)}
    measured = kv.count(image, relative=(None, 0.9), disk=(128.5, 128.5, radius), weight="deficit", **options)
    selected = (d2 < radius**2) & (ratio < 0.9)
    literal = kv.count(np.where(selected, quiet - image, 0.0), **options)
    for ours, theirs in zip(measured.rows, literal.rows):
        for column in ("tau", "d_q", "alpha", "f_alpha"):
            # The fitted profile follows the disk to about a millionth.
            assert ours[column] == pytest.approx(theirs[column], rel=1e-4, abs=1e-9), (ours["q"], column)
    assert measured.image["weight"] == "deficit"


def test_on_a_fits_file_the_grid_starts_at_the_bottom_left_corner(tmp_path):
    from astropy.io import fits

    rng = np.random.default_rng(6)
    data = rng.lognormal(0, 1, (37, 45))  # FITS rows: data[0] is the bottom row
    path = tmp_path / "cut.fits"
    fits.writeto(path, data)
    q = np.array([-2.0, 0.0, 2.0])
    rasters = [16, 8, 4, 2, 1]
    frame = kv.count(str(path), measure="multifractal", q=list(q), rasters=rasters).to_pandas()
    expected = numpy_spectrum(data, rasters, q)
    np.testing.assert_allclose(frame["tau"], expected["tau"], rtol=1e-9)
    np.testing.assert_allclose(frame["f_alpha"], expected["f_alpha"], rtol=1e-9)


def test_each_moment_carries_the_box_counts_warnings_and_its_own_straightness():
    rng = np.random.default_rng(12)
    weights = rng.lognormal(0, 2, (64, 64)) * (rng.random((64, 64)) < 0.5)
    rows = kv.count(weights, measure="multifractal", q="-4..4/1", rasters="1..32").rows
    for row in rows:
        assert ("not_straight" in row["warnings"]) == (row["r2"] < 0.99), row["q"]
    assert any("not_straight" in row["warnings"] for row in rows) and not all("not_straight" in row["warnings"] for row in rows)
    few = np.zeros((64, 64))
    few[10:14, 20:23] = 5.0  # 12 pixels
    for row in kv.count(few, measure="multifractal", q=[0, 2], rasters="1..8").rows:
        assert row["warnings"][0] == "few_pixels"
