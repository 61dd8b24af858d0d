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
