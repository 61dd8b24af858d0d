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
    """tau, alpha and f at each q from the box sums at the origin (sides divisible by the rasters):
    slopes of ln Z, sum mu(q) ln mu and sum mu(q) ln mu(q) against ln R."""
    ln_r = np.log(rasters)
    lines = {"tau": [], "alpha": [], "f_alpha": []}
    for r in rasters:
        h, w = weights.shape
        mu = weights.reshape(h // r, r, w // r, r).sum(axis=(1, 3)).ravel()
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
