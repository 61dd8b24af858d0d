"""The package's views of a measurement: its mask against one computed here with numpy, in each
input's orientation; the plot's pixels; the DataFrame's dates and units; D over time."""
import pickle
import types

import matplotlib
matplotlib.use("Agg")
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import pytest  # noqa: E402
from astropy.io import fits  # noqa: E402

import korvalumetrika as kv  # noqa: E402
from test_overlay import nan_frame  # noqa: E402

REGION = (10, 15, 80, 70)  # FITS numbering for the frame, the first row at the bottom


@pytest.fixture()
def frame_file(tmp_path):
    data, header = nan_frame()
    fits.PrimaryHDU(data, header).writeto(tmp_path / "f.fits")
    return tmp_path / "f.fits", data, header


def window_mask(data, low, high, region, from_bottom):
    """The window's pixels of the region in the orientation of `data`; the region counts rows
    from the bottom when `from_bottom`, as FITS does."""
    x1, y1, x2, y2 = region
    inside = np.zeros(data.shape, bool)
    if from_bottom:
        height = data.shape[0]
        inside[height - y2:height - y1 + 1, x1 - 1:x2] = True
    else:
        inside[y1 - 1:y2, x1 - 1:x2] = True
    with np.errstate(invalid="ignore"):
        return inside & (data >= low) & (data <= high)


def test_the_mask_is_in_the_orientation_of_each_input(frame_file):
    path, data, header = frame_file
    pixels, _ = kv.read(path)
    # A path: read()'s pixels, top row first, the FITS region from the bottom.
    by_path = kv.count(path, values=(0, 70), region=REGION)
    assert by_path.mask.dtype == np.bool_ and (by_path.mask == window_mask(pixels, 0, 70, REGION, True)).all()
    # A pair of read(): as read()'s pixels, as the path.
    assert (kv.count(kv.read(path), values=(0, 70), region=REGION).mask == by_path.mask).all()
    # A map: its data as FITS stores it, first row the bottom.
    a_map = types.SimpleNamespace(data=data, meta=dict(header))
    by_map = kv.count(a_map, values=(0, 70), region=REGION)
    assert (by_map.mask == by_path.mask[::-1]).all()
    # An array: as given, row 0 the top and the region so numbered.
    umbra, penumbra = kv.count(pixels, values=[(0, 70), (150, None)], region=REGION)
    assert (umbra.mask == window_mask(pixels, 0, 70, REGION, False)).all()
    assert (penumbra.mask == window_mask(pixels, 150, np.inf, REGION, False)).all()
    # A selection: the pixels given, within the region.
    chosen = np.zeros((30, 40), bool)
    chosen[5:9, 3:30] = True
    assert (kv.count(chosen, region=(1, 1, 20, 30)).mask == (chosen & (np.arange(40) < 20))).all()
    # A measurement sent to another process keeps its mask.
    assert (pickle.loads(pickle.dumps(by_path)).mask == by_path.mask).all()


def test_plot_shows_the_selection_over_the_frame(frame_file):
    path, data, _ = frame_file
    umbra, penumbra = kv.count(path, values=[(0, 70), (150, None)], region=REGION)
    for k, measured in enumerate((umbra, penumbra)):
        ax = measured.plot()
        shown = np.asarray(ax.get_images()[0].get_array())
        colour = np.array(matplotlib.colors.to_rgb(kv.WINDOW_COLOURS[k]))
        assert (np.all(np.isclose(shown, colour), axis=2) == measured.mask).all()
        assert tuple(ax.get_images()[0].get_extent()) == (0.5, 96.5, 0.5, 96.5)  # FITS rows, the first at the bottom
        assert "D = " in ax.get_legend().get_texts()[0].get_text()
    # A measurement sent from another process reads its file again.
    assert pickle.loads(pickle.dumps(umbra)).plot() is not None
    # The grey levels are the import's: the frame's order of values where nothing is selected.
    grey = np.asarray(umbra.plot().get_images()[0].get_array())[:, :, 0]
    pixels, _ = kv.read(path)
    free = ~umbra.mask & ~np.isnan(pixels)
    order = np.argsort(pixels[free], kind="stable")
    assert (np.diff(grey[free][order]) >= 0).all()


def test_to_pandas_gives_dates_in_utc_and_units(frame_file):
    path, _, _ = frame_file
    frame = kv.count(path, values=(0, 70), rasters=(8, 4, 2)).to_pandas()
    assert str(frame["date_obs"].dtype) == "datetime64[ns, UTC]"
    assert (frame["date_obs"] == pd.Timestamp("2024-05-01T10:00:00", tz="UTC")).all()
    assert frame.attrs["units"]["r_arcsec"] == "arcsec" and frame.attrs["units"]["hpc_x"] == "arcsec"
    assert frame.attrs["units"]["hgs_lat"] == "deg" and frame.attrs["units"]["r_mm"] == "Mm"
    assert frame["r_arcsec"].tolist() == [160.0, 80.0, 40.0]  # 20 arcsec pixels
    undated = kv.count(np.zeros((8, 8), np.uint8)).to_pandas()
    assert undated["date_obs"].isna().all()


def test_plot_series_draws_each_window_where_its_data_lies():
    rng = np.random.default_rng(5)
    rows = []
    for k in range(50):
        date = f"2024-05-01T{k // 3:02d}:{20 * (k % 3):02d}:00"
        for kind, low, high, d in (("relative", 0.0, 0.65, 1.3), ("relative", 0.65, 0.9, 1.6)):
            value = d + 0.05 * rng.standard_normal()
            for raster in (4, 2):
                rows.append(dict(image=f"f{k}.fits", window_kind=kind, window_lo=low, window_hi=high, date_obs=date,
                                 raster=raster, d=value, d_se=0.02, mu=0.5 + k / 200))
    frame = pd.DataFrame(rows)
    ax = kv.plot_series(frame)
    curves = [bars.lines[0] for bars in ax.containers]
    assert len(curves) == 2
    points = frame.drop_duplicates(["image", "window_lo"])
    for line, low in zip(curves, (0.0, 0.65)):
        expected = points[points.window_lo == low]
        assert np.allclose(np.asarray(line.get_ydata(), float), expected.d)
        assert line.get_color() == kv.WINDOW_COLOURS[[0.0, 0.65].index(low)]
        dates = pd.to_datetime(np.asarray(line.get_xdata()), utc=True)
        assert list(dates) == list(pd.to_datetime(expected.date_obs, utc=True))
    mu_axis = [other for other in ax.figure.axes if other is not ax][0]
    assert np.allclose(np.asarray(mu_axis.get_lines()[0].get_ydata(), float), points.drop_duplicates("image").mu)
