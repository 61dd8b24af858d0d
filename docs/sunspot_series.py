#!/usr/bin/python3
"""The example of "Measuring a sunspot series" in docs/batch.md: 50 synthetic continuum frames of
one sunspot carried across the disk by the Sun's differential rotation (placed by sunpy's
solar_rotate_coordinate), measured by one `korvalumetrika count --track` over all of them with
relative windows for umbra and penumbra, and D(t) plotted with its standard errors.

    /usr/bin/python3 docs/sunspot_series.py build/korvalumetrika docs/sunspot-series.png

Each frame is 512 x 512 pixels of 4 arcsec, the disk 240 pixels in radius, limb-darkened as
I = I0 (1 - 0.6 (1 - mu)), the spot's umbra at 0.3 and penumbra at 0.75 of the local intensity,
their outlines ragged on the sphere and foreshortened by the projection; the header holds
the world coordinates, DATE-OBS and DSUN_OBS, so that count finds the disk, carries the spot's
first position to each frame's time and places its region there itself."""
import os
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd
from astropy.io import fits

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SIZE, CDELT, RSUN = 512, 4.0, 960.0
DSUN = 695700000.0 / np.sin(np.radians(RSUN / 3600))
FRAMES, HOURS = 50, 5.0
LATITUDE, FIRST_LONGITUDE = -12.0, -75.0
START = "2024-05-01T00:00:00"


def carried_longitude(hours):
    """The spot's Stonyhurst longitude `hours` after START, as sunpy rotates it (Howard et al.)."""
    import warnings
    import astropy.units as u
    from astropy.coordinates import SkyCoord
    from astropy.time import Time
    from sunpy.coordinates import frames
    from sunpy.physics.differential_rotation import solar_rotate_coordinate
    start, end = Time(START), Time(START) + hours * u.hour
    seen_from = SkyCoord(FIRST_LONGITUDE * u.deg, 0 * u.deg, DSUN * u.m, frame=frames.HeliographicStonyhurst, obstime=start)
    spot = SkyCoord(FIRST_LONGITUDE * u.deg, LATITUDE * u.deg, 695700 * u.km, frame=frames.HeliographicStonyhurst,
                    obstime=start).transform_to(frames.Helioprojective(observer=seen_from, obstime=start))
    observer = SkyCoord(0 * u.deg, 0 * u.deg, DSUN * u.m, frame=frames.HeliographicStonyhurst, obstime=end)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        carried = solar_rotate_coordinate(spot, observer=observer)
        return carried.transform_to(frames.HeliographicStonyhurst(obstime=end)).lon.deg


def ragged(angle, base, seed):
    """A radius that wanders about `base` with the angle around the spot's centre."""
    rng = np.random.default_rng(seed)
    r = np.ones_like(angle)
    for k in range(2, 24):
        r += rng.normal(0, 0.35 / k) * np.cos(k * angle + rng.uniform(0, 2 * np.pi))
    return base * r


def frame(longitude, seed):
    c = (SIZE + 1) / 2
    y, x = np.mgrid[1:SIZE + 1, 1:SIZE + 1].astype(float)
    radius = RSUN / CDELT
    u, v = (x - c) / radius, (y - c) / radius
    on = u * u + v * v < 1
    mu = np.sqrt(np.clip(1 - u * u - v * v, 0, 1))
    lat = np.degrees(np.arcsin(np.clip(v, -1, 1)))
    lon = np.degrees(np.arctan2(u, mu))
    dlon = (lon - longitude) * np.cos(np.radians(LATITUDE))
    dlat = lat - LATITUDE
    distance = np.hypot(dlon, dlat)
    angle = np.arctan2(dlat, dlon)
    local = 50000 * (1 - 0.6 * (1 - mu))
    relative = np.where(distance < ragged(angle, 5.5, seed), 0.75, 1.0)
    relative = np.where(distance < ragged(angle, 2.6, seed + 1), 0.3, relative)
    noise = np.random.default_rng(seed + 2).normal(0, 0.004, local.shape)
    return np.where(on, local * relative * (1 + noise), np.nan).astype(np.float32)


def frame_header(header, hours):
    """The world coordinates and the observation of a frame taken `hours` after START."""
    for key, value in (("CTYPE1", "HPLN-TAN"), ("CTYPE2", "HPLT-TAN"), ("CUNIT1", "arcsec"),
                       ("CUNIT2", "arcsec"), ("CDELT1", CDELT), ("CDELT2", CDELT),
                       ("CRPIX1", (SIZE + 1) / 2), ("CRPIX2", (SIZE + 1) / 2), ("CRVAL1", 0.0),
                       ("CRVAL2", 0.0), ("RSUN_OBS", RSUN), ("RSUN_REF", 695700000.0), ("DSUN_OBS", DSUN),
                       ("HGLN_OBS", 0.0), ("HGLT_OBS", 0.0), ("TELESCOP", "SYNTHETIC"), ("BUNIT", "DN/s"),
                       ("DATE-OBS", str(np.datetime64(START) + np.timedelta64(int(hours * 60), "m")))):
        header[key] = value


def write_frames(folder):
    for k in range(FRAMES):
        hours = k * HOURS
        longitude = carried_longitude(hours)
        hdu = fits.PrimaryHDU(frame(longitude, 100 + k))
        frame_header(hdu.header, hours)
        hdu.writeto(os.path.join(folder, "spot_%02d.fits" % k), overwrite=True)


def measure_series(binary, folder):
    """Writes the frames into `folder`, counts them in one run and writes the rows to
    folder/series.csv, which it returns."""
    write_frames(folder)
    frames = sorted(name for name in os.listdir(folder) if name.endswith(".fits"))
    # One run over the series: the region follows the spot from its position in the first frame.
    run = subprocess.run([os.path.abspath(binary), "count", *frames,
                          "--track", "%g,%g@%s" % (FIRST_LONGITUDE, LATITUDE, START), "--size", "150,150",
                          "--relative", "0,0.65", "--relative", "0.65,0.9", "--max-angle", "60",
                          "--rasters", "1,2,4,8", "--format", "csv"], cwd=folder, capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stderr.strip(), file=sys.stderr)
    with open(os.path.join(folder, "series.csv"), "w") as out:
        out.write(run.stdout)
    return os.path.join(folder, "series.csv")


def main():
    binary, picture = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        table = pd.read_csv(measure_series(binary, folder), parse_dates=["date_obs"])
    fits_ = table.drop_duplicates(["image", "window_lo"])
    figure, axes = plt.subplots(figsize=(8, 4.5), dpi=100)
    for (low, high), label in (((0.0, 0.65), "umbra, I/I_QS 0-0.65"), ((0.65, 0.9), "penumbra, I/I_QS 0.65-0.9")):
        part = fits_[fits_.window_lo == low]
        axes.errorbar(part.date_obs, part.d, yerr=part.d_se, fmt="o", ms=3, capsize=2, label=label)
    axes.set_ylabel("D (box counting, rasters 1-8)")
    axes.set_xlabel("DATE-OBS")
    axes.set_title("A sunspot carried across the disk, frames within 60 degrees of disk centre")
    axes.legend()
    figure.autofmt_xdate()
    figure.tight_layout()
    figure.savefig(picture)
    print("%d frames measured, %d within --max-angle 60" % (FRAMES, fits_.image.nunique()))


if __name__ == "__main__":
    main()
