"""What sunpy and astropy say about a solar frame's coordinates, for the tests of
image/solar_coordinates: python3 sunpy_expectations.py CASE prints

  header <the header's keyrecords, 80 characters each, on one line>
  text KEY VALUE                      DATE-OBS (else T_OBS), TELESCOP, ... as sunpy's meta has them
  scale CDELT1 CDELT2                 arcsec per pixel along the columns and the rows (astropy)
  disk X Y RADIUS                     the disk's centre (FITS pixels) and radius (pixels)
  pixel X Y TX TY LON LAT MU          at FITS pixel (X, Y); LON LAT MU are nan off the disk
  corner TX TY X Y                    world_to_pixel of a helioprojective point, in FITS pixels
  raster R ARCSEC MM                  a raster of R pixels in arcsec and megametres

CASE is hmi, aia or eit (the frames sunpy ships for its tests) or one of the synthetic frames below.
Every number comes from sunpy's and astropy's own transforms."""
import sys
import warnings

import numpy as np
import astropy.units as u
from astropy.coordinates import SkyCoord
from astropy.io import fits
from astropy.wcs import WCS

warnings.simplefilter("ignore")

import sunpy.map  # noqa: E402
from sunpy.coordinates import Heliocentric, HeliographicStonyhurst  # noqa: E402
import sunpy.data.test  # noqa: E402

TEST_DATA = sunpy.data.test.rootdir


def synthetic(cards):
    header = fits.Header()
    header["SIMPLE"] = True
    header["BITPIX"] = -32
    header["NAXIS"] = 2
    header["NAXIS1"] = 1024
    header["NAXIS2"] = 1000
    for key, value in cards.items():
        header[key] = value
    return header


OBSERVER = {"DATE-OBS": "2020-06-01T12:00:00.000", "DSUN_OBS": 1.51e11, "HGLN_OBS": 2.5, "HGLT_OBS": 6.8,
            "RSUN_REF": 696000000, "TELESCOP": "SYNTH/TEST", "INSTRUME": "IMAGER", "WAVELNTH": 6173,
            "BUNIT": "G"}

CASES = {
    # B0 = 6.8 degrees, the frame rotated by CROTA2 = 30 degrees, centre off the reference pixel.
    "rotated": lambda: synthetic({"CTYPE1": "HPLN-TAN", "CTYPE2": "HPLT-TAN", "CUNIT1": "arcsec",
                                  "CUNIT2": "arcsec", "CDELT1": 2.1, "CDELT2": 2.1, "CRPIX1": 512.5,
                                  "CRPIX2": 500.5, "CRVAL1": 120.0, "CRVAL2": -240.0, "CROTA2": 30.0,
                                  "RSUN_OBS": 950.0, **OBSERVER}),
    # A PC matrix in degrees, observer below the equator, no RSUN_OBS (the radius from
    # RSUN_REF and DSUN_OBS), T_OBS in place of DATE-OBS.
    "pc-degrees": lambda: synthetic({"CTYPE1": "HPLN-TAN", "CTYPE2": "HPLT-TAN", "CUNIT1": "deg",
                                     "CUNIT2": "deg", "CDELT1": 2.0 / 3600, "CDELT2": 2.0 / 3600,
                                     "CRPIX1": 300.0, "CRPIX2": 700.0,
                                     "CRVAL1": -50.0 / 3600, "CRVAL2": 30.0 / 3600,
                                     "PC1_1": np.cos(np.radians(-170)), "PC1_2": -np.sin(np.radians(-170)),
                                     "PC2_1": np.sin(np.radians(-170)), "PC2_2": np.cos(np.radians(-170)),
                                     "T_OBS": "2021-03-04T05:06:07.5", "DSUN_OBS": 1.48e11,
                                     "HGLN_OBS": -1.0, "HGLT_OBS": -7.1, "RSUN_REF": 695700000}),
    # A CD matrix in arcsec, RSUN_REF absent (the nominal radius), no HGLN_OBS (longitude 0).
    "cd-matrix": lambda: synthetic({"CTYPE1": "HPLN-TAN", "CTYPE2": "HPLT-TAN", "CUNIT1": "arcsec",
                                    "CUNIT2": "arcsec", "CRPIX1": 512.0, "CRPIX2": 480.0,
                                    "CRVAL1": 0.0, "CRVAL2": 0.0,
                                    "CD1_1": 1.9 * np.cos(np.radians(12)), "CD1_2": -1.9 * np.sin(np.radians(12)),
                                    "CD2_1": 1.9 * np.sin(np.radians(12)), "CD2_2": 1.9 * np.cos(np.radians(12)),
                                    "DATE-OBS": "2019-01-01T00:00:00", "DSUN_OBS": 1.47e11,
                                    "HGLN_OBS": 0.0, "HGLT_OBS": -3.0}),
}


def load(case):
    if case == "hmi":
        return fits.getheader(f"{TEST_DATA}/resampled_hmi.fits")
    if case == "aia":
        return fits.getheader(f"{TEST_DATA}/aia_171_level1.fits")
    if case == "eit":  # SOHO's old keys: Solar-X, CDELT without CUNIT, SOLAR_R, HEC_X/Y/Z
        return fits.getheader(f"{TEST_DATA}/EIT/efz20040301.000010_s.fits")
    return CASES[case]()


def main():
    case = sys.argv[1]
    header = load(case)
    m = sunpy.map.Map(np.zeros((header["NAXIS2"], header["NAXIS1"])), header)
    frame = m.coordinate_frame
    print("header", header.tostring())

    for key in ("DATE-OBS", "T_OBS", "TELESCOP", "INSTRUME", "WAVELNTH", "BUNIT"):
        if key in header and str(header[key]).strip():
            print("text", key, header[key])

    # sunpy's own reading of the header where astropy's would not know the SOHO keys.
    wcs = m.wcs if case == "eit" else WCS(header)
    # Column lengths of the pixel-to-world matrix at the reference pixel (astropy).
    matrix = wcs.pixel_scale_matrix * 3600
    print("scale", np.hypot(*matrix[:, 0]), np.hypot(*matrix[:, 1]))

    centre = m.world_to_pixel(SkyCoord(0 * u.arcsec, 0 * u.arcsec, frame=frame))
    radius = (m.rsun_obs / m.scale.axis1).to_value(u.pix)
    print("disk", centre.x.value + 1, centre.y.value + 1, radius)

    width, height = header["NAXIS1"], header["NAXIS2"]
    xs = np.linspace(0, width - 1, 9)
    ys = np.linspace(0, height - 1, 9)
    points = [(x, y) for x in xs for y in ys]
    points += [(centre.x.value + dx, centre.y.value + dy) for dx, dy in ((0, 0), (0.4 * radius, -0.7 * radius),
                                                                          (-0.99 * radius, 0.05 * radius),
                                                                          (0.1 * radius, 0.998 * radius))]
    px = np.array([p[0] for p in points])
    py = np.array([p[1] for p in points])
    seen = m.pixel_to_world(px * u.pix, py * u.pix)
    hgs = seen.transform_to(HeliographicStonyhurst(obstime=m.date))
    hcc = seen.transform_to(Heliocentric(observer=m.observer_coordinate, obstime=m.date))
    mu = (hcc.z / m.rsun_meters).decompose().value
    for k in range(len(points)):
        lon = hgs.lon.wrap_at(180 * u.deg).to_value(u.deg)[k]
        print("pixel", px[k] + 1, py[k] + 1, seen.Tx.to_value(u.arcsec)[k], seen.Ty.to_value(u.arcsec)[k],
              lon, hgs.lat.to_value(u.deg)[k], mu[k])

    for tx, ty in ((-300.0, 200.0), (150.0, -420.0), (-300.0, -420.0), (150.0, 200.0), (0.0, 0.0), (800.0, 500.0)):
        at = m.world_to_pixel(SkyCoord(tx * u.arcsec, ty * u.arcsec, frame=frame))
        print("corner", tx, ty, at.x.value + 1, at.y.value + 1)

    for raster in (1, 8, 64):
        arcsec = raster * m.scale.axis1.to_value(u.arcsec / u.pix)
        megametres = ((arcsec * u.arcsec).to_value(u.rad) * m.dsun).to_value(u.Mm)
        print("raster", raster, arcsec, megametres)


if __name__ == "__main__":
    main()
