"""Frames for the tests of `korvalumetrika count` and what numpy, astropy and sunpy say of them:
python3 count_expectations.py KIND FOLDER writes the frames into FOLDER and prints one line per
expectation, fields separated by '|':

  values    FILE|MEASURE|REGION|OPTIONS|N_UNDEFINED|N8,N4,N2,N1
            box counts of windows of physical values, numpy's own thresholds and boxes
  shipped   the same for sunpy's own AIA and HMI test frames
  relative  FILE|MEASURE|REGION|OPTIONS|N_UNDEFINED|N8,N4,N2,N1
            a limb-darkened disk with spots whose parts are known by construction
  header    FILE|REGION|COLUMN|VALUE    the header's columns as sunpy gives them (of a JPEG 2000
                                      frame: from its XML box's header)
            FILE|TEXT|COLUMN|VALUE      the header's texts as astropy reads them (empty: none)
            FILE|ARCSEC|X1,Y1,X2,Y2    the box around world_to_pixel of the four corners

REGION is X1,Y1,X2,Y2 in FITS pixel coordinates, or '-' for the whole frame; OPTIONS are the
window options of one set of rows, separated by spaces. The covering grid is laid from the
region's bottom-left corner in FITS numbering (X1, Y1): boxes [X1 + kR, X1 + (k+1)R) x
[Y1 + jR, Y1 + (j+1)R), so numpy's array, row 0 the file's first row, is cut from its first
row and column."""
import os
import shutil
import sys
import warnings

import numpy as np
from astropy.io import fits

warnings.simplefilter("ignore")

RASTERS = (8, 4, 2, 1)


def cover_count(mask, r):
    """Boxes of r x r from the corner mask[0, 0], cut at the far edges, that hold a True."""
    h, w = mask.shape
    padded = np.zeros(((h + r - 1) // r * r, (w + r - 1) // r * r), dtype=bool)
    padded[:h, :w] = mask
    return int(padded.reshape(padded.shape[0] // r, r, padded.shape[1] // r, r).any(axis=(1, 3)).sum())


def outline(selected):
    """Selected pixels with a four-neighbour not selected or outside the frame."""
    p = np.pad(selected, 1, constant_values=False)
    inner = p[:-2, 1:-1] & p[2:, 1:-1] & p[1:-1, :-2] & p[1:-1, 2:]
    return selected & ~inner


def in_region(array, region):
    """The region of an array indexed [y - 1, x - 1], its row Y1 first."""
    if region == "-":
        return array
    x1, y1, x2, y2 = map(int, region.split(","))
    return array[y1 - 1:y2, x1 - 1:x2]


def report(name, selected, defined, cases):
    for measure in ("area", "boundary"):
        counted = outline(selected) if measure == "boundary" else selected
        for region in cases:
            inside = in_region(counted, region)
            undefined = int((~in_region(defined, region)).sum())
            counts = ",".join(str(cover_count(inside, r)) for r in RASTERS)
            yield measure, region, undefined, counts


def values(folder):
    rng = np.random.default_rng(17)
    height, width = 45, 61
    yy, xx = np.mgrid[0:height, 0:width]
    # A signed field, a bipole with noise, stored as 16-bit integers scaled by BSCALE/BZERO, the
    # blank value on a corner and a stripe.
    field = 900 * np.exp(-((xx - 20) ** 2 + (yy - 15) ** 2) / 60.0) - 700 * np.exp(-((xx - 42) ** 2 + (yy - 30) ** 2) / 90.0)
    field += rng.normal(0, 20, field.shape)
    bscale, bzero, blank = 0.25, 10.0, -32768
    raw = np.round((field - bzero) / bscale).astype(np.int16)
    raw[:6, :9] = blank
    raw[30:33, :] = blank
    hdu = fits.PrimaryHDU(raw)
    hdu.header["BSCALE"], hdu.header["BZERO"], hdu.header["BLANK"] = bscale, bzero, blank
    hdu.writeto(os.path.join(folder, "scaled.fits"), overwrite=True)
    physical = raw.astype(float) * bscale + bzero
    defined = raw != blank

    # The same field as 32-bit reals with NaN where the integers are blank.
    real = np.where(defined, physical, np.nan).astype(np.float32)
    fits.PrimaryHDU(real).writeto(os.path.join(folder, "float.fits"), overwrite=True)

    windows = [("--values 50,", lambda v: v >= 50), ("--values ,-100.25", lambda v: v <= -100.25),
               ("--values -50,50", lambda v: (v >= -50) & (v <= 50)),
               ("--values 50, --abs", lambda v: np.abs(v) >= 50),
               ("--values 10.25,10.25", lambda v: v == 10.25)]
    regions = ["-", "5,3,57,40"]
    for name, values_ in (("scaled.fits", physical), ("float.fits", real.astype(float))):
        for option, rule in windows:
            with np.errstate(invalid="ignore"):
                selected = rule(values_) & defined
            for measure, region, undefined, counts in report(name, selected, defined, regions):
                print("|".join((name, measure, region, option, str(undefined), counts)))


def shipped(folder):
    """The AIA and HMI frames sunpy ships for its tests, their values as astropy reads them."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from sunpy_expectations import TEST_DATA

    frames = {"aia_171_level1.fits": ([("--values 500,", lambda v: v >= 500), ("--values 200,900", lambda v: (v >= 200) & (v <= 900))],
                                      ["-", "5,9,120,101", "2,3,77,54"]),
              "resampled_hmi.fits": ([("--values ,45000", lambda v: v <= 45000), ("--values 52000,58000", lambda v: (v >= 52000) & (v <= 58000))],
                                     ["-", "13,7,98,93"])}
    for name, (windows, regions) in frames.items():
        shutil.copy(os.path.join(TEST_DATA, name), os.path.join(folder, name))
        physical = fits.getdata(os.path.join(folder, name)).astype(float)
        defined = np.isfinite(physical)
        for option, rule in windows:
            with np.errstate(invalid="ignore"):
                selected = rule(physical) & defined
            for measure, region, undefined, counts in report(name, selected, defined, regions):
                print("|".join((name, measure, region, option, str(undefined), counts)))


def disk_frame(folder):
    """A disk I = 50000 (1 - 0.6 (1 - mu)), umbrae at 0.3 and penumbrae at 0.75 of it, noise of
    at most 1 %, NaN off the disk; its header places the disk through CRPIX and RSUN_OBS."""
    height, width, cdelt, rsun = 300, 320, 4.0, 560.0
    cx, cy, radius = 161.5, 148.0, rsun / cdelt  # FITS pixels
    y, x = np.mgrid[1:height + 1, 1:width + 1].astype(float)
    d2 = ((x - cx) ** 2 + (y - cy) ** 2) / radius ** 2
    on = d2 < 1
    mu = np.sqrt(np.clip(1 - d2, 0, 1))
    part = np.where(on, 1, 0)  # 0 off, 1 quiet, 2 penumbra, 3 umbra
    for sx, sy, ru, rp in ((cx, cy, 5, 11), (cx - 90, cy + 10, 4, 9), (cx + 20, cy - 100, 3, 8), (cx + 118, cy + 5, 3, 6)):
        s2 = (x - sx) ** 2 + (y - sy) ** 2
        part = np.where(on & (s2 <= rp * rp), 2, part)
        part = np.where(on & (s2 <= ru * ru), 3, part)
    rng = np.random.default_rng(5)
    local = 50000 * (1 - 0.6 * (1 - mu)) * np.choose(part, [0, 1, 0.75, 0.3])
    intensity = np.where(on, local * (1 + rng.uniform(-0.01, 0.01, local.shape)), np.nan).astype(np.float32)
    hdu = fits.PrimaryHDU(intensity)
    for key, value in (("CTYPE1", "HPLN-TAN"), ("CTYPE2", "HPLT-TAN"), ("CUNIT1", "arcsec"), ("CUNIT2", "arcsec"),
                       ("CDELT1", cdelt), ("CDELT2", cdelt), ("CRPIX1", cx), ("CRPIX2", cy), ("CRVAL1", 0.0),
                       ("CRVAL2", 0.0), ("RSUN_OBS", rsun), ("RSUN_REF", 695700000.0),
                       # The observer at the distance from which the Sun's radius is RSUN_OBS.
                       ("DSUN_OBS", 695700000.0 / np.sin(np.radians(rsun / 3600)))):
        hdu.header[key] = value
    hdu.writeto(os.path.join(folder, "disk.fits"), overwrite=True)
    return part, mu, on, (cx, cy, radius)


def relative(folder):
    part, mu, on, (cx, cy, radius) = disk_frame(folder)
    regions = ["-", "20,30,200,290"]
    for min_mu in (0.1, 0.3):
        defined = on & (mu >= min_mu)
        for option, parts in (("--relative 0,0.65", (3,)), ("--relative 0.65,0.9", (2,)), ("--relative ,0.9", (2, 3))):
            selected = np.isin(part, parts) & defined
            options = option + ("" if min_mu == 0.1 else " --min-mu %g" % min_mu)
            for measure, region, undefined, counts in report("disk.fits", selected, defined, regions):
                print("|".join(("disk.fits", measure, region, options, str(undefined), counts)))
    # The same disk given by hand.
    selected = (part == 3) & on & (mu >= 0.1)
    for measure, region, undefined, counts in report("disk.fits", selected, on & (mu >= 0.1), ["-"]):
        print("|".join(("disk.fits", measure, region, "--relative 0,0.65 --disk %r,%r,%r" % (cx, cy, radius),
                        str(undefined), counts)))


def jp2_header(path):
    """The FITS header of a JPEG 2000 frame's XML box, read with the standard library's XML parser
    and typed as sunpy types it (digits an integer, a number a real, else a string)."""
    from xml.etree import ElementTree

    data = open(path, "rb").read()
    start = data.index(b"<?xml")
    root = ElementTree.fromstring(data[start:data.index(b"</meta>", start) + len(b"</meta>")])
    header = fits.Header()
    for element in root.find("fits"):
        text = (element.text or "").strip()
        if element.tag in ("COMMENT", "HISTORY") or len(element.tag) > 8 or len(element):
            continue
        try:
            value = int(text) if text.isdigit() else float(text)
        except ValueError:
            value = "".join(c for c in text if " " <= c <= "~")  # a long text's line breaks
        if isinstance(value, float) and not np.isfinite(value):
            continue  # no FITS value
        header[element.tag] = value
    return header


def header(folder):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import astropy.units as u
    from astropy.coordinates import SkyCoord
    import sunpy
    import sunpy.map
    from sunpy.coordinates import Heliocentric, HeliographicStonyhurst
    from sunpy_expectations import TEST_DATA, load

    sunpy.log.setLevel("ERROR")  # its notes go to standard output, among the expectations

    frames = {"hmi": ("resampled_hmi.fits", ["30,20,70,50", "1,1,100,100"], (-300.0, -200.0, 250.0, 330.0)),
              "aia": ("aia_171_level1.fits", ["40,60,90,110"], (-400.0, 100.0, 200.0, 500.0)),
              "eit": ("EIT/efz20040301.000010_s.fits", ["20,30,70,90"], (-100.0, -50.0, 60.0, 100.0)),
              "jp2": ("2013_06_24__17_31_30_84__SDO_AIA_AIA_193.jp2", ["1000,1200,1500,1700"],
                      (-600.0, -500.0, -300.0, -200.0)),
              "rotated": (None, ["300,350,420,480"], (-200.0, -500.0, 100.0, -260.0)),
              "pc-degrees": (None, ["100,200,180,260", "260,660,300,720"], (-350.0, 150.0, -100.0, 400.0)),
              "cd-matrix": (None, ["600,500,700,560"], (50.0, -300.0, 300.0, -100.0))}
    for case, (shipped, regions, arcsec) in frames.items():
        name = case + (".jp2" if case == "jp2" else ".fits")
        path = os.path.join(folder, name)
        head = jp2_header(os.path.join(TEST_DATA, shipped)) if case == "jp2" else load(case)
        if shipped:
            shutil.copy(os.path.join(TEST_DATA, shipped), path)
        else:
            fits.PrimaryHDU(np.zeros((head["NAXIS2"], head["NAXIS1"]), dtype=np.float32), head).writeto(path)
        m = sunpy.map.Map(np.zeros((head["NAXIS2"], head["NAXIS1"]), dtype=np.uint8), head)
        for column, keys in (("date_obs", ("DATE-OBS", "T_OBS")), ("telescope", ("TELESCOP",)),
                             ("instrument", ("INSTRUME",)), ("wavelength", ("WAVELNTH",)), ("bunit", ("BUNIT",))):
            written = [str(head[k]).strip() for k in keys if k in head and str(head[k]).strip()]
            print("|".join((name, "TEXT", column, written[0] if written else "")))
        for region in regions:
            x1, y1, x2, y2 = map(float, region.split(","))
            # The centre in FITS pixels; sunpy counts from 0.
            seen = m.pixel_to_world(((x1 + x2) / 2 - 1) * u.pix, ((y1 + y2) / 2 - 1) * u.pix)
            hgs = seen.transform_to(HeliographicStonyhurst(obstime=m.date))
            hcc = seen.transform_to(Heliocentric(observer=m.observer_coordinate, obstime=m.date))
            scale = m.scale.axis1.to_value(u.arcsec / u.pix)
            # mu in the image plane: the distance from the disk's centre (where Tx = Ty = 0) in
            # units of the disk's radius in pixels.
            centre = m.world_to_pixel(SkyCoord(0 * u.arcsec, 0 * u.arcsec, frame=m.coordinate_frame))
            radius = (m.rsun_obs / m.scale.axis1).to_value(u.pix)
            d2 = (((x1 + x2) / 2 - 1 - centre.x.value) ** 2 + ((y1 + y2) / 2 - 1 - centre.y.value) ** 2) / radius ** 2
            columns = {"hpc_x": seen.Tx.to_value(u.arcsec), "hpc_y": seen.Ty.to_value(u.arcsec),
                       "hgs_lon": hgs.lon.wrap_at(180 * u.deg).to_value(u.deg), "hgs_lat": hgs.lat.to_value(u.deg),
                       "mu": (hcc.z / m.rsun_meters).decompose().value,
                       "mu_plane": np.sqrt(1 - d2) if d2 < 1 else np.nan,
                       "cdelt1": scale, "cdelt2": m.scale.axis2.to_value(u.arcsec / u.pix),
                       "r_arcsec": 8 * scale,
                       "r_mm": ((8 * scale * u.arcsec).to_value(u.rad) * m.dsun).to_value(u.Mm)}
            for column, value in columns.items():
                print("|".join((name, region, column, repr(float(value)))))
        tx1, ty1, tx2, ty2 = arcsec
        corners = SkyCoord([tx1, tx1, tx2, tx2] * u.arcsec, [ty1, ty2, ty1, ty2] * u.arcsec, frame=m.coordinate_frame)
        px, py = m.world_to_pixel(corners)
        # FITS pixels from 1, rounded to the nearest, halves up.
        fx, fy = np.floor(px.value + 1 + 0.5).astype(int), np.floor(py.value + 1 + 0.5).astype(int)
        print("|".join((name, "ARCSEC", "%r,%r,%r,%r" % arcsec, "%d,%d,%d,%d" % (fx.min(), fy.min(), fx.max(), fy.max()))))


{"values": values, "shipped": shipped, "relative": relative, "header": header}[sys.argv[1]](sys.argv[2])
