"""The judgement of a measurement through the module, against numpy counting and fitting by the
words of each rule: counts of cut and whole boxes at each grid origin, the percentiles of D over
origins, the chosen fit range, D with the window's bounds moved, and the warnings."""
import itertools
import math
import warnings

import numpy as np
import pytest

import korvalumetrika as kv


def box_count(mask, r, dx=0, dy=0, whole=False):
    """The boxes r x r with corners at column -dx + i r and row -dy + j r (from the top-left
    pixel, 0-based) that hold a selected pixel; whole: only those lying wholly in the array."""
    h, w = mask.shape
    ys, xs = np.nonzero(mask)
    i, j = (xs + dx) // r, (ys + dy) // r
    if whole:
        left, top = i * r - dx, j * r - dy
        keep = (left >= 0) & (left + r <= w) & (top >= 0) & (top + r <= h)
        i, j = i[keep], j[keep]
    return len(set(zip(i.tolist(), j.tolist())))


def slope_d(rasters, counts):
    """D = -slope of numpy's least-squares line of ln N on ln R, over the rasters with boxes."""
    kept = [(r, n) for r, n in zip(rasters, counts) if n > 0]
    x = np.log([r for r, _ in kept])
    y = np.log([n for _, n in kept])
    return -np.polyfit(x, y, 1)[0]


def blobs(height, width, seed, fill=0.5):
    rng = np.random.default_rng(seed)
    smooth = rng.normal(size=(height, width))
    for _ in range(3):
        smooth = (smooth + np.roll(smooth, 1, 0) + np.roll(smooth, 1, 1) + np.roll(smooth, -1, 0) + np.roll(smooth, -1, 1)) / 5
    return smooth > np.quantile(smooth, fill)


@pytest.mark.parametrize("boxes", ["cut", "whole"])
def test_counts_at_the_half_origins_are_those_of_each_rasters_four_shifts(boxes):
    mask = blobs(67, 83, 3)
    rasters = (16, 9, 4, 2, 1)
    m = kv.count(mask, rasters=rasters, origins="half", boxes=boxes)
    for row in m.rows:
        r, h = row["raster"], row["raster"] // 2
        counts = [box_count(mask, r, dx, dy, boxes == "whole") for dx, dy in itertools.product((0, h), repeat=2)]
        assert (row["n_min"], row["n_mean"], row["n_max"]) == (min(counts), np.mean(counts), max(counts)), r
    assert m.origins == 4 and m.d_ci_lo is None


@pytest.mark.parametrize("boxes", ["cut", "whole"])
def test_every_origin_gives_the_counts_and_the_percentiles_of_d_that_numpy_finds(boxes):
    mask = blobs(58, 71, 11, fill=0.6)
    rasters = (8, 4, 2, 1)
    m = kv.count(mask, rasters=rasters, origins="all", boxes=boxes)
    table = {(dx, dy): [box_count(mask, r, dx % r, dy % r, boxes == "whole") for r in rasters]
             for dx in range(8) for dy in range(8)}
    for k, row in enumerate(m.rows):
        counts = [c[k] for c in table.values()]
        assert row["n"] == min(counts) and row["n_mean"] == pytest.approx(np.mean(counts), rel=1e-12)
    per_origin = [slope_d(rasters, c) for c in table.values()]
    assert m.d_mean == pytest.approx(np.mean(per_origin), rel=1e-12)
    assert m.d_ci_lo == pytest.approx(np.percentile(per_origin, 2.5), rel=1e-12)
    assert m.d_ci_hi == pytest.approx(np.percentile(per_origin, 97.5), rel=1e-12)


def test_whole_boxes_leave_the_default_cover_as_it_was():
    mask = blobs(40, 50, 5)
    default, cut = kv.count(mask, rasters=(8, 4, 2), origins=9), kv.count(mask, rasters=(8, 4, 2), origins=9, boxes="cut")
    assert default.rows == cut.rows
    for row in default.rows:
        assert row["n"] == box_count(mask, row["raster"]) or default.origins > 1


def straightest_run(rasters, counts):
    """The rule of the chosen range by its words: of the runs of 4 or more consecutive rasters,
    all with boxes and ending at a raster of 4 or more, the one of the smallest residual deviation
    (equal within 1e-12: the longest, then the one of the smaller rasters); else from any raster."""
    for smallest in (4, 1):
        best = None
        for begin in range(len(rasters)):
            for end in range(begin + 4, len(rasters) + 1):
                if rasters[end - 1] < smallest or min(counts[begin:end]) <= 0:
                    continue
                x, y = np.log(rasters[begin:end]), np.log(counts[begin:end])
                line = np.polyfit(x, y, 1)
                s = math.sqrt(np.sum((y - np.polyval(line, x)) ** 2) / (end - begin - 2))
                key = (s, -(end - begin), -end)
                if best is None or key[0] < best[0][0] - 1e-12 or (abs(key[0] - best[0][0]) <= 1e-12 and key[1:] < best[0][1:]):
                    best = (key, begin, end)
        if best:
            return best[1], best[2]
    return 0, len(rasters)


def carpet(level):
    idx = np.arange(3 ** level)
    x, y = np.meshgrid(idx, idx)
    kept = np.ones(x.shape, bool)
    for k in range(level):
        kept &= ~(((x // 3 ** k) % 3 == 1) & ((y // 3 ** k) % 3 == 1))
    return kept


@pytest.mark.parametrize("case", ["carpet", "blobs", "triangle"])
def test_the_chosen_range_is_the_straightest_run_by_the_rule(case):
    mask = {"carpet": carpet(5), "blobs": blobs(300, 260, 2, fill=0.8),
            "triangle": np.bitwise_and(*np.meshgrid(np.arange(256), np.arange(256))) == 0}[case]
    m = kv.count(mask, rasters="auto")
    rasters = [row["raster"] for row in m.rows]
    shorter = min(mask.shape)
    assert rasters == [2 ** k for k in range(20) if 4 * 2 ** k <= shorter][::-1]
    counts = [box_count(mask, r) for r in rasters]
    assert [row["n"] for row in m.rows] == counts
    begin, end = straightest_run(rasters, counts)
    assert (m.fit_hi, m.fit_lo) == (rasters[begin], rasters[end - 1])
    assert m.points == end - begin
    assert m.d == pytest.approx(slope_d(rasters[begin:end], counts[begin:end]), rel=1e-12)


def test_powers_of_three_find_the_carpets_dimension_exactly():
    m = kv.count(carpet(6), rasters="auto:1,3,9,27,81,243")
    assert (m.fit_lo, m.fit_hi) == (9, 243)
    assert m.d == pytest.approx(math.log(8) / math.log(3), abs=1e-12)


def test_vary_gives_the_range_of_d_over_the_windows_with_their_bounds_moved():
    rng = np.random.default_rng(8)
    yy, xx = np.mgrid[0:90, 0:110]
    field = 100 * np.exp(-((xx - 55) ** 2 + (yy - 45) ** 2) / 500.0) + rng.normal(0, 6, (90, 110))
    rasters = (16, 8, 4, 2, 1)
    m = kv.count(field, values=(40, 80), rasters=rasters, vary=7.5)
    expected = []
    for low, high in ((40, 80), (32.5, 80), (47.5, 80), (40, 72.5), (40, 87.5)):
        selected = (field >= low) & (field <= high)
        expected.append(slope_d(rasters, [box_count(selected, r) for r in rasters]))
    assert m.d == pytest.approx(expected[0], rel=1e-12)
    assert m.d_vary_min == pytest.approx(min(expected), rel=1e-12)
    assert m.d_vary_max == pytest.approx(max(expected), rel=1e-12)
    assert kv.count(field, values=(40, 80), rasters=rasters).d_vary_min is None
    with pytest.raises(ValueError, match="no window option"):
        kv.count(field > 50, vary=1)


def test_a_tiny_umbra_is_warned_of_and_a_clean_square_is_not():
    umbra = np.zeros((40, 40), bool)
    umbra[20, 18:21] = umbra[21, 18:22] = True
    with pytest.warns(UserWarning, match="few_pixels"):
        m = kv.count(umbra, rasters=(16, 8, 4, 2, 1))
    assert m.warnings == ["few_pixels", "few_boxes", "flat", "not_straight"]
    assert "7 selected pixels" in m.warning_line
    assert m.rows[0]["warnings"] == m.warnings

    square = np.zeros((96, 96), bool)
    square[16:80, 16:80] = True
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        clean = kv.count(square, rasters=(16, 8, 4, 2))
    assert clean.warnings == [] and clean.warning_line == ""
    assert clean.d == pytest.approx(2, abs=1e-12)


@pytest.mark.parametrize("origin", ["upper", "lower"])
def test_cut_boxes_are_those_of_the_grid_from_its_own_corner(origin):
    # 10 rows, raster 4: from the grid's corner, array row 0 on, the boxes of rows 0-3 and 4-7 are
    # whole and rows 8-9 lie in a cut box, whichever way the rows are numbered.
    for row, cut in ((0, False), (7, False), (8, True)):
        mask = np.zeros((10, 12), bool)
        mask[row, 2:6] = True
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            m = kv.count(mask, origin=origin, rasters=(4, 2, 1))
        assert ("edge_bias" in m.warnings) == cut, (row, m.warning_line)
