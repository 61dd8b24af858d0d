#!/usr/bin/python3
"""The pictures of docs/count.md and docs/python.md of what a count selected, from the synthetic
sunspot frames of docs/sunspot_series.py (512 x 512, 4 arcsec pixels, umbra and penumbra by the
intensity relative to the quiet Sun):

    PYTHONPATH=build/python /usr/bin/python3 docs/selection_pictures.py build/korvalumetrika docs

writes overlay.png (count --overlay of a cut-out around the spot of a frame near disk centre,
with the boxes of raster 8), overlay-compass.png (the same cut-out with a header that turns it by
30 degrees: drawn as stored, with north and east arrows), series-plot.png (korvalumetrika plot
of the 50 frames' csv) and python-plot.png (Measurement.plot and plot_series)."""
import os
import subprocess
import sys
import tempfile

import matplotlib
from astropy.io import fits
from astropy.nddata import Cutout2D
from astropy.wcs import WCS
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sunspot_series  # noqa: E402
from sunspot_series import frame, frame_header, measure_series  # noqa: E402


def close_up(folder):
    """A frame of 2048 x 2048 pixels of 1 arcsec, the spot at 30 degrees east, cut to 400 x 400
    pixels around it with its world coordinates; and the same cut-out with a header that turns it by
    30 degrees."""
    size, cdelt = sunspot_series.SIZE, sunspot_series.CDELT
    sunspot_series.SIZE, sunspot_series.CDELT = 2048, 1.0
    try:
        hdu = fits.PrimaryHDU(frame(-30.0, 11))
        frame_header(hdu.header, 40.0)
    finally:
        sunspot_series.SIZE, sunspot_series.CDELT = size, cdelt
    wcs = WCS(hdu.header)
    centre = wcs.world_to_pixel_values(-465.0 / 3600, -200.0 / 3600)  # degrees
    cut = Cutout2D(hdu.data, centre, (400, 400), wcs=wcs)
    for name, crota2 in (("close.fits", 0.0), ("turned.fits", 30.0)):
        header = hdu.header.copy()
        header.update(cut.wcs.to_header())
        header["CROTA2"] = crota2
        fits.PrimaryHDU(cut.data, header).writeto(os.path.join(folder, name))


def main():
    binary, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as folder:
        close_up(folder)
        for image, picture, more in (("close.fits", "overlay.png", ["--overlay-grid", "16", "--region", "80,80,330,330"]),
                                     ("turned.fits", "overlay-compass.png", [])):
            subprocess.run([binary, "count", image, "--relative", "0,0.65", "--relative", "0.65,0.9",
                            "--rasters", "1,2,4,8,16", "--overlay", os.path.join(out, picture),
                            *more], cwd=folder, check=True, capture_output=True)
        os.mkdir(os.path.join(folder, "series"))
        series = measure_series(binary, os.path.join(folder, "series"))  # writes the 50 frames there
        subprocess.run([binary, "plot", series, "-o", os.path.join(out, "series-plot.png")], check=True)

        import korvalumetrika as kv
        import pandas as pd
        umbra, penumbra = kv.count(os.path.join(folder, "close.fits"), name="close.fits", region=(80, 80, 330, 330),
                                   relative=[(0, 0.65), (0.65, 0.9)], rasters=(1, 2, 4, 8, 16))
        figure, (left, right) = plt.subplots(1, 2, figsize=(14, 6))
        penumbra.plot(ax=left)
        kv.plot_series(pd.read_csv(series), ax=right)
        figure.autofmt_xdate()
        figure.tight_layout()
        figure.savefig(os.path.join(out, "python-plot.png"), dpi=80)


main()
