"""count mapped over files on a Dask LocalCluster of two worker processes gives the rows of one
run of the command line over the same files."""
import numpy as np
import pytest
from PIL import Image

import korvalumetrika as kv
from conftest import assert_rows_equal, command_rows, sunspot

distributed = pytest.importorskip("distributed")


def test_a_local_cluster_counts_as_the_command_line(tmp_path):
    paths = []
    for seed in range(6):
        paths.append(tmp_path / f"frame{seed}.png")
        Image.fromarray(sunspot(130, 150, seed).astype(np.uint8)).save(paths[-1])
    expected, columns = command_rows(paths, "--window", "0,120", "--origins", "all", "--rasters", "2..32")
    # Generous timeouts: the workers start and import numpy on a loaded machine.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  death_timeout=120) as cluster, distributed.Client(cluster, timeout=120) as client:
        client.wait_for_workers(2, timeout=120)
        # The Measurements travel back from the workers' processes.
        measured = client.gather(client.map(kv.count, [str(p) for p in paths], window=(0, 120), origins="all",
                                            rasters="2..32"))
        rows = [row for measurement in measured for row in measurement.rows]
    assert_rows_equal(rows, expected, columns)


def test_the_tracked_series_recipe_runs_and_follows_the_spot(tmp_path):
    import subprocess
    import sys
    from pathlib import Path

    import pandas as pd
    docs = Path(__file__).resolve().parents[2] / "docs"
    # Six frames of the documents' synthetic spot, 15 hours apart, from its first position.
    generator = (docs / "sunspot_series.py").read_text().replace("\nmain()\n", "\n")
    names = {}
    exec(compile(generator, "sunspot_series.py", "exec"), names)
    names["FRAMES"], names["HOURS"] = 6, 15.0
    frames = tmp_path / "frames"
    frames.mkdir()
    names["write_frames"](str(frames))
    run = subprocess.run([sys.executable, str(docs / "tracked_series_dask.py"), str(frames), str(tmp_path / "s.csv"), "2"],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    table = pd.read_csv(tmp_path / "s.csv")
    # Frames beyond 60 degrees are refused; each of the others has its umbra and penumbra, their
    # regions on the spot: the carried centre within a box's quarter of the spot's longitude.
    counted = table.drop_duplicates(["image", "window_lo"])
    assert set(counted.window_lo) == {0, 0.65}
    assert counted.image.nunique() >= 3
    for _, row in counted.iterrows():
        hours = 15.0 * int(Path(row.image).stem.split("_")[1])
        assert abs(row.track_lon - names["carried_longitude"](hours)) < 0.01
        assert row.n > 0
