#!/usr/bin/python3
"""A tracked sunspot series on Dask, the recipe of docs/batch.md: every FITS frame of a folder
counted with its region carried by the Sun's rotation, a block of frames a task, the rows
gathered into one csv.

    /usr/bin/python3 docs/tracked_series_dask.py FOLDER SERIES.csv [WORKERS]

The spot is the docs' synthetic one (docs/sunspot_series.py): at Stonyhurst -75, -12 on
2024-05-01 00:00 UTC; give your own spot's position and time in TRACK."""
import glob
import os
import sys

import pandas as pd
from distributed import Client, LocalCluster

import korvalumetrika as kv

TRACK = (-75, -12, "2024-05-01T00:00:00")
OPTIONS = dict(track=TRACK, size=(150, 150), follow=True, relative=[(0, 0.65), (0.65, 0.9)],
               max_angle=60, rasters=[8, 4, 2, 1])
BLOCK = 64  # frames a task: a task pays its start once for all of them


def count_block(block):
    """The rows of every window of every frame of the block; a refused frame (its centre behind
    the limb or beyond max_angle) is reported and leaves no rows."""
    rows = []
    for path in block:
        try:
            for measurement in kv.count(path, **OPTIONS):  # one Measurement a window
                rows += measurement.rows
        except ValueError as refused:
            print(refused, file=sys.stderr)
    return rows


def main():
    folder, output = sys.argv[1], sys.argv[2]
    workers = int(sys.argv[3]) if len(sys.argv) > 3 else os.cpu_count()
    files = sorted(glob.glob(os.path.join(folder, "*.fits")))
    blocks = [files[k:k + BLOCK] for k in range(0, len(files), BLOCK)]
    with LocalCluster(n_workers=workers, threads_per_worker=1, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        gathered = client.gather(client.map(count_block, blocks))
    pd.DataFrame([row for rows in gathered for row in rows]).to_csv(output, index=False)


if __name__ == "__main__":
    main()
