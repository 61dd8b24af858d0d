"""korvalumetrika plot SERIES.csv: D over time from a csv in count's own columns, its marks read
back from the picture and set against the data they stand for."""
import csv
import io
import subprocess

import numpy as np
import pytest
from numpy.lib.stride_tricks import sliding_window_view
from PIL import Image

from conftest import BINARY, sunspot
from test_overlay import COLOURS

MU_GREY = (0x80, 0x80, 0x80)
PLOT_BOTTOM = 605  # the plot's frame is at row 600


def count_columns(tmp_path):
    Image.fromarray(sunspot(20, 20).astype(np.uint8)).save(tmp_path / "tiny.png")
    header = subprocess.run([BINARY, "count", tmp_path / "tiny.png", "--format", "csv"], capture_output=True, text=True,
                            check=True).stdout.splitlines()[0]
    return header.split(",")


def write_series(path, columns, frames=50, seed=3):
    """50 frames 20 minutes apart, umbra and penumbra, each with two raster rows (the fit repeated)."""
    rng = np.random.default_rng(seed)
    points = []
    with open(path, "w", newline="") as out:
        writer = csv.DictWriter(out, columns)
        writer.writeheader()
        for k in range(frames):
            date = np.datetime64("2024-05-01T06:00:00") + np.timedelta64(20 * k, "m")
            mu = 0.5 + 0.45 * np.sin(np.pi * k / (frames - 1))
            for window, (low, high), base in (("umbra", (0, 0.65), 1.25), ("penumbra", (0.65, 0.9), 1.62)):
                d, d_se = base + 0.05 * rng.standard_normal(), 0.01 + 0.02 * rng.random()
                points.append((window, date, d, d_se, mu))
                for raster in (4, 2):
                    row = dict.fromkeys(columns, "")
                    row.update(image=f"frame,{k:02d}.fits", window_kind="relative", window_lo=low, window_hi=high,
                               date_obs=str(date) + ".00", raster=raster, d=repr(d), d_se=repr(d_se), mu=repr(mu))
                    writer.writerow(row)
    return points


def marks(canvas, colour, half):
    """The centres of the filled squares of 2 half + 1 pixels of a colour in the plot, above the
    legend."""
    inside = np.all(canvas[:PLOT_BOTTOM] == colour, axis=2)
    full = sliding_window_view(inside, (2 * half + 1, 2 * half + 1)).all(axis=(2, 3))
    ys, xs = np.nonzero(full)
    return sorted(zip(xs + half, ys + half))


def assert_linear(pixels, values):
    """The marks lie where one straight map of the values puts them, to the rounding of a pixel
    (half a pixel about the true map, which the fitted one estimates)."""
    line = np.polyfit(values, pixels, 1)
    assert np.abs(np.array(pixels) - np.polyval(line, values)).max() <= 0.75
    return line


def test_d_over_time_puts_each_mark_where_its_data_puts_it(tmp_path):
    columns = count_columns(tmp_path)
    points = write_series(tmp_path / "series.csv", columns)
    result = subprocess.run([BINARY, "plot", tmp_path / "series.csv", "-o", tmp_path / "d.png"], capture_output=True,
                            text=True)
    assert result.returncode == 0, result.stderr
    canvas = np.asarray(Image.open(tmp_path / "d.png").convert("RGB"))
    assert canvas.shape == (800, 1200, 3)
    seconds = lambda date: (date - np.datetime64("2024-05-01T00:00:00")) / np.timedelta64(1, "s")
    time_maps = []
    for k, window in enumerate(("umbra", "penumbra")):
        data = sorted((seconds(date), d) for name, date, d, _, _ in points if name == window)
        found = sorted(marks(canvas, COLOURS[k], 4))
        assert len(found) == 50, window
        time_maps.append(assert_linear([x for x, _ in found], [t for t, _ in data]))
        # Up the picture is up in D: rows fall as D grows.
        assert assert_linear([y for _, y in found], [d for _, d in data])[0] < 0
    assert np.allclose(time_maps[0], time_maps[1])
    # mu, once a frame, from 0 at the plot's bottom (row 600) to 1 at its top (row 50); a window's
    # mark drawn over one may hide it.
    mu = marks(canvas, MU_GREY, 2)
    mu_data = [(np.polyval(time_maps[0], seconds(date)), m) for name, date, _, _, m in points if name == "umbra"]
    assert len(mu) >= 45
    for x, y in mu:
        column, m = min(mu_data, key=lambda point: abs(point[0] - x))
        assert abs(column - x) <= 0.75 and abs(y - (600 - m * 550)) <= 0.5 + 1e-9, (x, y)


def test_the_time_column_is_chosen_and_the_old_plot_of_a_result_file_stays(tmp_path):
    write_series(tmp_path / "series.csv", count_columns(tmp_path), frames=5)
    text = (tmp_path / "series.csv").read_text().splitlines()
    numbered = [text[0] + ",frame_number"] + [line + f",{i // 4}" for i, line in enumerate(text[1:])]
    (tmp_path / "n.csv").write_text("\n".join(numbered) + "\n")
    result = subprocess.run([BINARY, "plot", tmp_path / "n.csv", "--time", "frame_number", "-o", tmp_path / "n.png"],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert len(marks(np.asarray(Image.open(tmp_path / "n.png").convert("RGB")), COLOURS[0], 4)) == 5
    missing = subprocess.run([BINARY, "plot", tmp_path / "n.csv", "--time", "when", "-o", tmp_path / "x.png"],
                             capture_output=True, text=True)
    assert missing.returncode == 1 and "no column when" in missing.stderr and not (tmp_path / "x.png").exists()
    refused = subprocess.run([BINARY, "plot", "SUN.DAT", "--time", "date_obs", "-o", tmp_path / "x.png"],
                             capture_output=True, text=True)
    assert refused.returncode == 2


@pytest.mark.parametrize("text", ["", "a,b\n1,2\n", "image,window_kind,window_lo,window_hi,date_obs,d\n",
                                  "image,window_kind,window_lo,window_hi,date_obs,d\nx,grey,0,1,yesterday,1.5\n"])
def test_a_csv_without_a_series_is_an_error_and_writes_nothing(tmp_path, text):
    (tmp_path / "s.csv").write_text(text)
    result = subprocess.run([BINARY, "plot", tmp_path / "s.csv", "-o", tmp_path / "x.png"], capture_output=True, text=True)
    assert result.returncode == 1 and result.stderr and not (tmp_path / "x.png").exists()


@pytest.mark.parametrize("d", ["1.5", "1e87", "-1e300"])
def test_a_single_point_of_any_size_is_drawn_in_the_middle(tmp_path, d):
    (tmp_path / "s.csv").write_text("image,window_kind,window_lo,window_hi,date_obs,d\n"
                                    f"x,grey,0,1,2024-05-01T00:00:00,{d}\n")
    result = subprocess.run([BINARY, "plot", tmp_path / "s.csv", "-o", tmp_path / "p.png"], capture_output=True,
                            text=True, timeout=30)
    assert result.returncode == 0, result.stderr
    [(x, y)] = marks(np.asarray(Image.open(tmp_path / "p.png").convert("RGB")), COLOURS[0], 4)
    assert abs(x - (120 + 1080) / 2) <= 1 and abs(y - (50 + 600) / 2) <= 1
