"""The quiet-Sun window against numpy: a limb-darkened disk of known centre and radius, its
intensity relative to a degree-5 polynomial in mu fitted through each mu bin's point (median mu,
median intensity), counted pixel by pixel."""
import warnings

import numpy as np
import pytest
from astropy.io import fits

import korvalumetrika as kv

CENTRE_X, CENTRE_Y, RADIUS = 140.3, 155.7, 128.0  # 0-based array position of the disk's centre
MIN_MU = 0.1


def disk_frame():
    rng = np.random.default_rng(8)
    rows, columns = np.mgrid[:301, :287]
    distance = np.hypot(columns - CENTRE_X, rows - CENTRE_Y) / RADIUS
    mu = np.sqrt(np.clip(1 - distance ** 2, 0, None))
    intensity = 1000 * (1 - 0.6 * (1 - mu) - 0.2 * (1 - mu) ** 2) * (1 + 0.03 * rng.normal(size=mu.shape))
    intensity[(columns - 100) ** 2 + (rows - 180) ** 2 < 15 ** 2] *= 0.5  # a spot
    intensity[distance >= 1] = np.nan
    return intensity, mu, (distance < 1) & (mu >= MIN_MU)


def relative_intensity(intensity, mu, used, bin_point):
    """I / I_QS(mu), the fit through one point per bin of mu 0.01 wide (the last bin closed) with
    16 pixels or more: the bin's median intensity at the mu `bin_point` gives it."""
    points_mu, points_i = [], []
    for low_percent in range(10, 100):
        low, high = low_percent / 100, (low_percent + 1) / 100
        in_bin = used & (mu >= low) & ((mu < high) if low_percent < 99 else (mu <= high))
        if in_bin.sum() >= 16:
            points_mu.append(bin_point(mu[in_bin], low, high))
            points_i.append(np.median(intensity[in_bin]))
    coefficients = np.polyfit(points_mu, points_i, 5)
    return np.where(used, intensity / np.polyval(coefficients, mu), np.nan)


@pytest.fixture(scope="module")
def frame(tmp_path_factory):
    intensity, mu, used = disk_frame()
    path = tmp_path_factory.mktemp("relative") / "disk.fits"
    fits.PrimaryHDU(intensity).writeto(path)  # array row 0 is FITS row 1
    return path, intensity, mu, used


def selected(relative, used, low, high):
    values = np.nan_to_num(relative, nan=-1.0)
    return int((used & (values >= (-np.inf if low is None else low)) & (values <= high)).sum())


@pytest.mark.parametrize("low, high", [(None, 0.65), (0.95, 1.0), (1.0, 1.03)])
def test_the_quiet_sun_fit_goes_through_each_bins_medians(frame, low, high):
    path, intensity, mu, used = frame
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        measured = kv.count(path, relative=(low, high), disk=(CENTRE_X + 1, CENTRE_Y + 1, RADIUS), rasters=[1])
    expected = relative_intensity(intensity, mu, used, lambda m, lo, hi: np.median(m))
    assert measured.rows[0]["n"] == selected(expected, used, low, high)
    assert measured.rows[0]["n_undefined"] == int((~used).sum())


def test_the_bins_centre_would_select_other_pixels(frame):
    # Otherwise the test above could not tell the bin's median mu from its centre.
    _, intensity, mu, used = frame
    by_median = relative_intensity(intensity, mu, used, lambda m, lo, hi: np.median(m))
    by_centre = relative_intensity(intensity, mu, used, lambda m, lo, hi: (lo + hi) / 2)
    assert selected(by_median, used, 0.95, 1.0) != selected(by_centre, used, 0.95, 1.0)
