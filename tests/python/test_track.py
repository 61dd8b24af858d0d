"""A region carried through a series by the Sun's differential rotation (count --track), held
against sunpy's solar_rotate_coordinate and against boxes placed by the spots' true positions."""
import subprocess
import warnings

import astropy.units as u
import numpy as np
import pytest
from astropy.coordinates import SkyCoord
from astropy.io import fits
from astropy.time import Time
from astropy.wcs import WCS

import korvalumetrika as kv
from conftest import BINARY

sunpy_coordinates = pytest.importorskip("sunpy.coordinates")
import sunpy.map  # noqa: E402
from sunpy.physics.differential_rotation import solar_rotate_coordinate  # noqa: E402

HGS = sunpy_coordinates.frames.HeliographicStonyhurst
HPC = sunpy_coordinates.frames.Helioprojective
AU = 1.495978707e11
RSUN = 695700000.0
TRACK_TIME = "2014-01-01T00:00:00"


def frame_header(date, b0=0.0, lon0=0.0, distance=AU, size=64, cdelt=40.0):
    """A helioprojective frame of size x size pixels centred on the disk, seen from (lon0, b0)."""
    header = fits.Header()
    for key, value in [("CTYPE1", "HPLN-TAN"), ("CTYPE2", "HPLT-TAN"), ("CUNIT1", "arcsec"), ("CUNIT2", "arcsec"),
                       ("CDELT1", cdelt), ("CDELT2", cdelt), ("CRPIX1", (size + 1) / 2), ("CRPIX2", (size + 1) / 2),
                       ("CRVAL1", 0.0), ("CRVAL2", 0.0), ("DSUN_OBS", distance), ("HGLN_OBS", lon0),
                       ("HGLT_OBS", b0), ("RSUN_REF", RSUN), ("DATE-OBS", date)]:
        header[key] = value
    return header


def sunpy_carried(lon, lat, header):
    """Where sunpy's solar_rotate_coordinate carries (lon, lat) at TRACK_TIME for the frame's
    observer: Stonyhurst degrees at the frame's time, and the FITS pixel it falls on."""
    start, end = Time(TRACK_TIME), Time(header["DATE-OBS"])
    seen_from = SkyCoord(lon * u.deg, 0 * u.deg, AU * u.m, frame=HGS, obstime=start)
    start_point = SkyCoord(lon * u.deg, lat * u.deg, RSUN * u.m, frame=HGS, obstime=start).transform_to(
        HPC(observer=seen_from, obstime=start))
    observer = SkyCoord(header["HGLN_OBS"] * u.deg, header["HGLT_OBS"] * u.deg, header["DSUN_OBS"] * u.m,
                        frame=HGS, obstime=end)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        carried = solar_rotate_coordinate(start_point, observer=observer)
        stonyhurst = carried.transform_to(HGS(obstime=end))
    x, y = WCS(header).world_to_pixel_values(carried.Tx.to_value(u.deg), carried.Ty.to_value(u.deg))
    return stonyhurst.lon.wrap_at(180 * u.deg).deg, stonyhurst.lat.deg, x + 1, y + 1


CASES = [  # (latitude, hours from the track time to the frame, observer's B0, HGLN_OBS, distance in AU)
    (lat, hours, b0, lon0, distance)
    for lat, hours, b0, lon0, distance in [
        (0, 1, 0, 0, 1.0), (15, 6, -3, 0, 0.983), (-15, 24, 7.2, 0, 1.0167), (30, 48, -7.2, 0, 1.0),
        (-30, 72, 0, 12, 1.0), (45, 120, 4, -20, 0.99), (-45, 168, -5, 0, 1.01), (60, 24, 7, 0, 1.0),
        (-60, 168, -7, 30, 1.0), (30, -48, 2, 0, 1.0), (-10, -168, 0, 0, 0.3),
    ]
]


@pytest.mark.parametrize("lat,hours,b0,lon0,distance", CASES)
def test_the_carried_centre_is_where_sunpy_rotates_it(lat, hours, b0, lon0, distance, tmp_path):
    lon = -40 if hours > 0 else 40
    date = (Time(TRACK_TIME) + hours * u.hour).isot
    header = frame_header(date, b0, lon0, distance * AU, cdelt=40.0 if distance > 0.5 else 130.0)
    path = tmp_path / "frame.fits"
    fits.writeto(path, np.zeros((64, 64), np.float32), header)
    row = kv.count(path, track=(lon, lat, TRACK_TIME), size_px=(5, 5)).rows[0]
    expected_lon, expected_lat, x, y = sunpy_carried(lon, lat, header)
    assert abs(row["track_lon"] - expected_lon) < 0.01 and abs(row["track_lat"] - expected_lat) < 0.01
    # The box of 5 x 5 whole pixels is centred on the pixel nearest the carried centre.
    assert (row["x1"] + row["x2"]) / 2 == np.floor(x + 0.5)
    assert (row["y1"] + row["y2"]) / 2 == np.floor(y + 0.5)


@pytest.mark.parametrize("frame", ["aia_171_level1.fits", "resampled_hmi.fits"])
def test_the_carried_centre_on_real_frames(frame):
    path = sunpy_coordinates.__file__.replace("coordinates/__init__.py", "data/test/") + frame
    header = fits.getheader(path)
    date = header["DATE-OBS"]
    start = (Time(date) - 1 * u.day).isot
    measured = kv.count(path, track=(-5, 10, start), size_px=(3, 3))
    row = (measured[0] if isinstance(measured, list) else measured).rows[0]
    # The Stonyhurst position a point is carried to does not depend on who sees it; sunpy's map
    # gives the frame's observer all the same (from HGLN_OBS or the Carrington keys).
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        observer = sunpy.map.Map(path).observer_coordinate
    observer = SkyCoord(observer.lon, observer.lat, observer.radius, frame=HGS, obstime=Time(date))
    seen_from = SkyCoord(-5 * u.deg, 0 * u.deg, AU * u.m, frame=HGS, obstime=Time(start))
    point = SkyCoord(-5 * u.deg, 10 * u.deg, RSUN * u.m, frame=HGS, obstime=Time(start)).transform_to(
        HPC(observer=seen_from, obstime=Time(start)))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        carried = solar_rotate_coordinate(point, observer=observer).transform_to(HGS(obstime=Time(date)))
    assert abs(row["track_lon"] - carried.lon.wrap_at(180 * u.deg).deg) < 0.01
    assert abs(row["track_lat"] - carried.lat.deg) < 0.01


def spot_frame(date, lon, lat, extra_shift=(0, 0), size=256, cdelt=8.0):
    """A frame with one dark square spot of 7 x 7 pixels (and a smaller one beside it) where the
    point (lon, lat) lies at its time as sunpy rotates it from TRACK_TIME, moved by extra_shift
    pixels; returns the header, the data and the spot's FITS pixel centre."""
    header = frame_header(date, b0=-3.0, size=size, cdelt=cdelt)
    _, _, x, y = sunpy_carried(lon, lat, header)
    cx, cy = int(np.floor(x + 0.5)) + extra_shift[0], int(np.floor(y + 0.5)) + extra_shift[1]
    data = np.full((size, size), 1.0, np.float32)
    data[cy - 1 - 3:cy - 1 + 4, cx - 1 - 3:cx - 1 + 4] = 0.2
    data[cy - 1 - 1:cy - 1 + 2, cx - 1 + 5:cx - 1 + 8] = 0.2
    return header, data, (cx, cy)


def test_a_tracked_box_holds_a_rotating_spot_and_counts_as_the_box_at_its_true_place(tmp_path):
    frames = []
    for day in range(6):
        date = (Time(TRACK_TIME) + (day * 19 + 3) * u.hour).isot
        header, data, centre = spot_frame(date, -30, 20)
        path = tmp_path / f"frame{day}.fits"
        fits.writeto(path, data, header)
        frames.append((path, centre))
    tracked = kv.count_many([p for p, _ in frames], track=(-30, 20, TRACK_TIME), size_px=(21, 21), values=(None, 0.5),
                            rasters=[4, 2, 1])
    for (path, (cx, cy)), measured in zip(frames, tracked):
        row = measured.rows[0]
        assert row["x1"] <= cx - 3 and cx + 7 <= row["x2"] and row["y1"] <= cy - 3 and cy + 3 <= row["y2"]
        placed = kv.count(path, region=(row["x1"], row["y1"], row["x2"], row["y2"]), values=(None, 0.5),
                          rasters=[4, 2, 1])
        assert [r["n"] for r in measured.rows] == [r["n"] for r in placed.rows]
        assert measured.rows[-1]["n"] == 49 + 9


def test_follow_keeps_a_spot_that_drifts_on_its_own(tmp_path):
    date = (Time(TRACK_TIME) + 40 * u.hour).isot
    # The spot's own drift takes the small one partly out of the box placed by the rotation alone.
    header, data, (cx, cy) = spot_frame(date, -30, 20, extra_shift=(4, -3))
    path = tmp_path / "drifted.fits"
    fits.writeto(path, data, header)
    options = dict(track=(-30, 20, TRACK_TIME), size_px=(21, 21), values=(None, 0.5), rasters=[1])
    plain = kv.count(path, **options).rows[0]
    followed = kv.count(path, follow=True, **options).rows[0]
    assert plain["n"] < 49 + 9 and (plain["track_dx"], plain["track_dy"]) == (0, 0)
    assert followed["n"] == 49 + 9
    assert (followed["track_dx"], followed["track_dy"]) == (5, -3)
    assert followed["x1"] <= cx - 3 and cx + 7 <= followed["x2"]


def test_a_centre_behind_the_limb_refuses_its_frame_and_the_others_are_counted(tmp_path):
    near = tmp_path / "near.fits"
    far = tmp_path / "far.fits"
    fits.writeto(near, np.ones((64, 64), np.float32), frame_header((Time(TRACK_TIME) + 1 * u.day).isot))
    fits.writeto(far, np.ones((64, 64), np.float32), frame_header((Time(TRACK_TIME) + 12 * u.day).isot))
    run = subprocess.run([BINARY, "count", str(near), str(far), "--track", f"-30,10@{TRACK_TIME}", "--size-px", "5,5",
                          "--format", "csv"], capture_output=True, text=True)
    assert run.returncode == 1
    assert "far.fits" in run.stderr and "behind the limb" in run.stderr
    assert "near.fits" in run.stdout and "far.fits" not in run.stdout


@pytest.mark.parametrize("options", [
    ["--track", f"0,0@{TRACK_TIME}", "--size-px", "5,5", "--region", "1,1,4,4"],
    ["--track", f"0,0@{TRACK_TIME}", "--size-px", "5,5", "--region-arcsec", "0,0,10,10"],
    ["--track", f"0,0@{TRACK_TIME}"],
    ["--track", f"0,0@{TRACK_TIME}", "--size-px", "5,5", "--size", "100,100"],
    ["--size-px", "5,5"],
    ["--track-follow"],
    ["--track", "0,0@yesterday", "--size-px", "5,5"],
    ["--track", "0,95@2014-01-01", "--size-px", "5,5"],
    ["--track", f"0,0@{TRACK_TIME}", "--size-px", "5,5", "--rotation", "rigid"],
])
def test_track_options_that_do_not_go_together_are_bad_usage(options, tmp_path):
    path = tmp_path / "frame.fits"
    fits.writeto(path, np.zeros((64, 64), np.float32), frame_header(TRACK_TIME))
    run = subprocess.run([BINARY, "count", str(path), *options], capture_output=True, text=True)
    assert run.returncode == 2, run.stderr


def test_a_degree_patch_shrinks_towards_the_limb(tmp_path):
    widths = []
    for hours in (0, 96, 150):
        path = tmp_path / f"patch{hours}.fits"
        fits.writeto(path, np.zeros((256, 256), np.float32),
                     frame_header((Time(TRACK_TIME) + hours * u.hour).isot, size=256, cdelt=8.0))
        row = kv.count(path, track=(0, 0, TRACK_TIME), size_deg=(10, 10)).rows[0]
        widths.append(row["x2"] - row["x1"] + 1)
    # 10 degrees at disk centre are about 10 * pi / 180 * 959 arcsec / 8 arcsec = 21 pixels.
    assert 19 <= widths[0] <= 23
    assert widths[0] > widths[1] > widths[2]
