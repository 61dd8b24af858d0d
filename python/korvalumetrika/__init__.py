"""Box-counting (fractal) dimensions of sunspots, measured by the korvalumetrika program's own core.

``count`` measures an image as ``korvalumetrika count`` does, with the same options, defaults and
rules, and gives the same numbers to the last bit: the rows of the command's CSV, and the fit.
``read`` reads an image file as the program reads it. ``count_many`` measures many images on
threads; the core runs without the interpreter's lock, so threads share the work.
"""

from __future__ import annotations

import concurrent.futures
import math
import os
import threading
import warnings
from collections import namedtuple
from typing import Any, Iterable

import numpy as np

from korvalumetrika import _core

__all__ = ["Measurement", "ReadImage", "count", "count_many", "plot_series", "read"]
__version__ = _core.version

# Options of the command line that shape its output or its run rather than the measurement: a
# script has the results as values and its own threads, and the result file that append writes
# is the window program's own, kept by image file; the pictures and masks a script draws from
# Measurement.mask and plot.
_COMMAND_ONLY_OPTIONS = {"format", "no_header", "jobs", "plot", "help", "append", "overlay", "overlay_scale",
                         "overlay_grid", "mask_out", "verbose"}

# The units of the columns that carry one (the rest are counts, logarithms, ratios or texts).
_UNITS = {"x1": "pixel", "y1": "pixel", "x2": "pixel", "y2": "pixel", "cdelt1": "arcsec / pixel",
          "cdelt2": "arcsec / pixel", "hpc_x": "arcsec", "hpc_y": "arcsec", "hgs_lon": "deg", "hgs_lat": "deg",
          "raster": "pixel", "r_arcsec": "arcsec", "r_mm": "Mm"}

# Each window's colour in the pictures, as the command line's --overlay and plot draw it.
WINDOW_COLOURS = ["#%02x%02x%02x" % colour for colour in _core.window_colours]


class Measurement:
    """What ``count`` measured on one image.

    ``rows`` holds one dict a raster, with the columns of ``korvalumetrika count --format csv``
    in their order (None where the CSV is empty). The fit is ``d`` (D = -slope of ln N on ln R),
    ``d_se`` its standard error, ``r2``, ``s`` (the residual standard deviation), ``intercept``
    and ``points``; with origins, ``origins`` is the number of grid origins counted and
    ``d_mean``, ``d_sd``, ``d_min``, ``d_max`` (and with ``origins="all"`` or 16 or more,
    ``d_ci_lo``, ``d_ci_hi``) describe D over them (None without origins); with ``vary``,
    ``d_vary_min`` and ``d_vary_max``, and with a chosen range ``fit_lo`` and ``fit_hi``. Every
    other figure of the command's JSON for the image is an attribute of the same name.
    ``warnings`` lists the codes of what makes D doubtful (few_pixels, few_boxes,
    raster_over_region, flat, two_points, not_straight, edge_bias; empty when nothing does), and
    ``warning_line`` says what was seen; ``count`` also raises each as a ``UserWarning``.

    With ``features=True``, ``features`` is a pandas DataFrame of the selection's features, one
    row each with the columns of the JSON's ``features`` objects, and ``population`` a DataFrame
    of one row, the JSON's ``population`` (both None without ``features``; they need pandas).

    With ``measure="multifractal"`` ``rows`` holds one dict a moment q (``q``, ``tau``, ``d_q``,
    ``alpha``, ``f_alpha``, each with its ``_se``, ``r2``, ...) and ``fit`` is empty; with
    ``measure="lacunarity"`` one dict a raster (``raster``, ``lacunarity``) and ``fit`` holds
    ``lacunarity_slope``. ``to_pandas()`` gives the rows as a DataFrame either way.
    """

    def __init__(self, result: dict[str, Any], source: tuple[Any, ...] | None = None, index: int = 0) -> None:
        self.rows: list[dict[str, Any]] = result["rows"]
        self.image: dict[str, Any] = result["image"]
        self.fit: dict[str, Any] = result["fit"]
        self.over_origins: dict[str, Any] | None = result["over_origins"]
        self.warning_line: str = result["warning_line"]
        self._selection: dict[str, Any] | None = result.get("selection")
        # What plot reads the frame's grey levels from: ("file", path, keywords) or ("array",
        # array, rows_from_bottom, keywords, the mask turned back to the array's rows), and the
        # window's place among the count's windows.
        self._source = source
        self._index = index
        # The features' figures column by column: for each name an array (numbers) or a list.
        self._features: dict[str, Any] | None = result.get("features")
        self._feature_columns: list[str] = result.get("feature_columns", [])
        self._population: dict[str, Any] | None = result.get("population")

    @property
    def features(self) -> Any:
        if self._features is None:
            return None
        import pandas

        if not any(len(values) for values in self._features.values()):
            return pandas.DataFrame([], columns=self._feature_columns)
        return pandas.DataFrame(self._features, columns=self._feature_columns)

    @property
    def population(self) -> Any:
        if self._population is None:
            return None
        import pandas

        return pandas.DataFrame([self._population], columns=list(self._population))

    @property
    def name(self) -> str:
        return self.image["image"]

    @property
    def d(self) -> float | None:
        return self.fit.get("d")

    @property
    def d_se(self) -> float | None:
        return self.fit.get("d_se")

    @property
    def r2(self) -> float | None:
        return self.fit.get("r2")

    @property
    def s(self) -> float | None:
        return self.fit.get("s")

    @property
    def warnings(self) -> list[str]:
        return self.image["warnings"]

    def __getattr__(self, key: str) -> Any:
        # Only called for names that are not attributes of the object itself.
        if key.startswith("__"):
            raise AttributeError(key)
        for group in (self.fit, self.over_origins or {}, self.image):
            if key in group:
                return group[key]
        if key in ("d_mean", "d_sd", "d_min", "d_max", "d_ci_lo", "d_ci_hi") and self.over_origins is None:
            return None
        if key in ("d_vary_min", "d_vary_max"):
            return None  # measured without vary
        raise AttributeError(f"a Measurement has no figure {key!r}")

    def __reduce__(self) -> tuple[Any, ...]:
        # For Dask and multiprocessing, which send results between processes; a file is read
        # again where plot is called, an array stays behind.
        source = self._source if self._source is not None and self._source[0] == "file" else None
        return (Measurement, ({"rows": self.rows, "image": self.image, "fit": self.fit,
                               "over_origins": self.over_origins, "features": self._features,
                               "feature_columns": self._feature_columns, "population": self._population,
                               "warning_line": self.warning_line, "selection": self._selection}, source, self._index))

    @property
    def mask(self) -> np.ndarray:
        """The pixels the window selected in the region, as a 2-D bool array of the image's size:
        in the input's orientation (a map's data, first row the bottom, as given; an array as
        given); for a path, in the orientation of ``read()``'s pixels, the top row first. With
        ``measure="boundary"`` it is still the selection, of which the outline was counted."""
        selection = self._selection
        if selection is None:
            raise AttributeError("this Measurement holds no selection")
        height, width = selection["height"], selection["width"]
        words = np.frombuffer(selection["words"], dtype=np.uint8).reshape(height, -1)
        selected = np.unpackbits(words, axis=1, bitorder="little")[:, :width].astype(bool)
        x1, y1, x2, y2 = selection["region"]
        mask = np.zeros_like(selected)
        mask[y1 - 1:y2, x1 - 1:x2] = selected[y1 - 1:y2, x1 - 1:x2]
        if self._source is not None and self._source[0] == "array" and self._source[4]:
            return mask[::-1]
        return mask

    def _grey_picture(self) -> tuple[np.ndarray, np.ndarray]:
        """The frame's grey levels as the import maps them and its undefined pixels, top row first."""
        if self._source is None:
            raise ValueError("plot needs the image, which stayed in the process that counted it")
        if self._source[0] == "file":
            return _core.grey_levels_of_file(self._source[2], self._source[1])
        return _core.grey_levels_of_array(self._source[3], self._source[1], self._source[2])

    def plot(self, ax: Any = None) -> Any:
        """Draws the frame in its grey levels with the window's selected pixels in its colour, as
        ``count --overlay`` does, undefined pixels in a neutral grey and the region dashed, on a
        matplotlib Axes (a new figure's when None); the axes are the image's pixel numbers, a FITS
        image's first row at the bottom. Returns the Axes."""
        import matplotlib.patches as patches
        import matplotlib.pyplot as plt

        greys, undefined = self._grey_picture()
        picture = np.repeat(greys[:, :, None], 3, axis=2).astype(float) / 255
        picture[undefined] = 0.35
        mask = self.mask
        from_bottom = self._selection["rows_from_bottom"]
        if self._source[0] == "array" and self._source[4]:
            mask = mask[::-1]
        colour = np.array(_core.window_colours[self._index % len(_core.window_colours)]) / 255
        picture[mask] = colour
        height, width = greys.shape
        if ax is None:
            _, ax = plt.subplots(figsize=(8, 8 * height / max(width, 1) + 1))
        extent = (0.5, width + 0.5, 0.5, height + 0.5) if from_bottom else (0.5, width + 0.5, height + 0.5, 0.5)
        ax.imshow(picture, extent=extent, interpolation="nearest", origin="upper")
        x1, y1, x2, y2 = (self.image[key] for key in ("x1", "y1", "x2", "y2"))
        ax.add_patch(patches.Rectangle((x1 - 0.5, y1 - 0.5), x2 - x1 + 1, y2 - y1 + 1, fill=False, edgecolor="white",
                                       linestyle="--", linewidth=1))
        low, high = self.image.get("window_lo"), self.image.get("window_hi")
        window = f"{self.image.get('window_kind', '')} {'' if low is None else low}..{'' if high is None else high}"
        ax.legend(handles=[patches.Patch(color=colour, label=f"{window}: D = {_figure(self.d)} +- {_figure(self.d_se)}")],
                  loc="upper right", fontsize="small")
        ax.set_title(f"{self.name}  {self.image.get('date_obs') or ''}".strip())
        ax.set_xlabel("column (pixel)")
        ax.set_ylabel("row (pixel)")
        return ax

    def to_pandas(self) -> Any:
        """The rows as a pandas DataFrame, the CSV's columns in their order (needs pandas):
        ``date_obs`` as datetime64 in UTC (NaT where the header gives no date), and the units of
        the columns that have one in ``frame.attrs["units"]`` ({"r_arcsec": "arcsec", ...})."""
        return _frame_of(self.rows)

    def __repr__(self) -> str:
        window = ""
        if "window_kind" in self.image:
            low, high = self.image.get("window_lo"), self.image.get("window_hi")
            window = f", {self.image['window_kind']} {'' if low is None else low}..{'' if high is None else high}"
        lines = [f"Measurement of {self.name!r}{window}: D = {_figure(self.d)} +- {_figure(self.d_se)}, "
                 f"R^2 = {_figure(self.r2)}, s = {_figure(self.s)}"]
        if self.image.get("measure") == "multifractal":
            lines[0] = f"Multifractal spectrum of {self.name!r}{window}, weight {self.image.get('weight')}"
            lines.append(f"  {'q':>8} {'tau':>9} {'D_q':>9} {'alpha':>9} {'f(alpha)':>9}")
            for row in self.rows:
                lines.append(f"  {row['q']:>8} {_figure(row['tau']):>9} {_figure(row['d_q']):>9} "
                             f"{_figure(row['alpha']):>9} {_figure(row['f_alpha']):>9}")
            return "\n".join(lines)
        if self.image.get("measure") == "lacunarity":
            lines[0] = (f"Lacunarity of {self.name!r}{window}: slope of ln Lambda on ln r = "
                        f"{_figure(self.fit.get('lacunarity_slope'))}")
            lines.append(f"  {'raster':>8} {'Lambda':>12}")
            for row in self.rows:
                lines.append(f"  {row['raster']:>8} {_figure(row['lacunarity']):>12}")
            return "\n".join(lines)
        lines.append(f"  {'raster':>8} {'N':>12} {'D pair':>9}")
        for row in self.rows:
            lines.append(f"  {row['raster']:>8} {row['n']:>12} {_figure(row.get('d_pair')):>9}")
        return "\n".join(lines)


def _frame_of(rows: list[dict[str, Any]]) -> Any:
    import pandas

    columns = list(rows[0]) if rows else []
    frame = pandas.DataFrame(rows, columns=columns)
    if "date_obs" in frame:
        frame["date_obs"] = pandas.to_datetime(frame["date_obs"], utc=True, errors="coerce")
    frame.attrs["units"] = {column: unit for column, unit in _UNITS.items() if column in frame}
    return frame


def plot_series(frame: Any, ax: Any = None, time: str = "date_obs") -> Any:
    """Draws D against time from a series of measurements, as ``korvalumetrika plot SERIES.csv``
    does: ``frame`` is a DataFrame of count's columns (``pandas.read_csv`` of a count's csv, or
    ``to_pandas()`` of many measurements concatenated), one point for each image and window with
    ``d_se`` as its error bar, one curve per window in its colour, and ``mu`` of each image on a
    second axis from 0 to 1. ``time`` is the column of the times (dates, or numbers). Returns the
    Axes of D (a new figure's when ``ax`` is None)."""
    import matplotlib.pyplot as plt
    import pandas

    table = frame.copy()
    if table[time].dtype == object:
        table[time] = pandas.to_datetime(table[time], utc=True, errors="coerce")
    windows = ["window_kind", "window_lo", "window_hi"]
    points = table.drop_duplicates(["image", *windows]).dropna(subset=[time, "d"])
    if ax is None:
        _, ax = plt.subplots(figsize=(12, 8))
    for k, (key, curve) in enumerate(points.groupby(windows, sort=False, dropna=False)):
        kind, low, high = ("" if isinstance(v, float) and math.isnan(v) else v for v in key)
        ax.errorbar(curve[time], curve["d"], yerr=curve.get("d_se"), fmt="s-", markersize=4, capsize=3,
                    color=WINDOW_COLOURS[k % len(WINDOW_COLOURS)], label=f"{kind} {low}..{high}")
    ax.set_xlabel(f"{time} (UTC)" if pandas.api.types.is_datetime64_any_dtype(points[time]) else time)
    ax.set_ylabel("D")
    ax.legend(loc="upper left")
    if "mu" in points:
        frames = points.drop_duplicates("image")
        second = ax.twinx()
        second.plot(frames[time], frames["mu"], ".", color="grey", label="mu")
        second.set_ylim(0, 1)
        second.set_ylabel("mu of the region's centre")
    return ax


def _figure(value: float | None) -> str:
    return "-" if value is None or (isinstance(value, float) and math.isnan(value)) else f"{value:.4f}"


class ReadImage(namedtuple("ReadImage", ["pixels", "header"])):
    """What ``read`` gives: the pair ``(pixels, header)``, which unpacks as a tuple, and which
    ``count`` takes as the file it was read from: ``count(read(p))`` measures as ``count(p)``
    does, row for row (the same region numbering and grid, the header's coordinates, the path
    as the image's name). ``origin`` is how the file numbers its rows: "lower" (FITS, row 1 at
    the bottom) or "upper"."""

    def __new__(cls, pixels: np.ndarray, header: dict[str, Any], *, path: str = "array",
                origin: str = "upper", header_text: bytes = b"") -> "ReadImage":
        pair = super().__new__(cls, pixels, header)
        pair.path = path
        pair.origin = origin
        pair.header_text = header_text
        return pair

    def __getnewargs_ex__(self) -> tuple[tuple[Any, ...], dict[str, Any]]:
        # For Dask and multiprocessing, which send the pair between processes.
        return ((self.pixels, self.header), {"path": self.path, "origin": self.origin,
                                             "header_text": self.header_text})


def read(path: str | os.PathLike[str], *, hdu: int | str | None = None) -> ReadImage:
    """Reads an image file as the program reads it: returns the pair (pixels, header).

    Any file the program reads: FITS (.fits .fit .fts .fits.gz .fits.fz .fz, tile-compressed ones too), JPEG
    2000, TIFF, PNG, JPEG, PGM/PPM, WebP, .VLS and .PCX. ``pixels`` is a 2-D numpy array with the
    picture's top row first: a FITS image's first row is at the bottom, as the program shows it
    (``pixels[::-1]`` is the order of astropy's ``fits.getdata``). The samples keep their own
    type (uint8, int16, uint16, int32, float32, float64) when they are their physical values;
    samples under BSCALE/BZERO or with a BLANK value come as physical values in float64, NaN
    where undefined. Colour becomes luminance. ``header`` holds the FITS header's keywords and
    values (the first of a repeated keyword; COMMENT and HISTORY as lists of lines); it is empty
    for other formats. The pair is a ReadImage: ``count`` takes it as the file itself. ``hdu``
    chooses the HDU of a FITS file, as the command's ``--hdu``: its number from 0 (the primary
    HDU, as astropy numbers them) or its EXTNAME; without it, the first HDU that holds an image.
    Raises OSError when the file cannot be read, or when its header breaks the FITS standard as
    the command refuses it.
    """
    given = os.fspath(path)
    pixels, header, rows_from_bottom = _core.read_image(given, "" if hdu is None else str(hdu))
    return ReadImage(pixels, _header_dict(header.decode("ascii")), path=given,
                     origin="lower" if rows_from_bottom else "upper", header_text=header)


def _header_dict(text: str) -> dict[str, Any]:
    if not text:
        return {}
    from astropy.io import fits

    try:
        return _cards_dict(fits.Header.fromstring(text).cards)
    except (fits.VerifyError, ValueError, TypeError, KeyError, IndexError):
        pass
    # Card by card: a card that astropy cannot read (the program reads the image beside it) is
    # left out, as the program's own parser leaves it out.
    cards = []
    for start in range(0, len(text) - 79, 80):
        try:
            card = fits.Card.fromstring(text[start:start + 80])
            card.value  # noqa: B018 (astropy parses the value when it is asked for)
        except (fits.VerifyError, ValueError, TypeError, KeyError, IndexError):
            continue
        if card.keyword == "END":
            break
        if card.keyword != "CONTINUE":
            cards.append(card)
    return _cards_dict(cards)


def _cards_dict(cards: Any) -> dict[str, Any]:
    header: dict[str, Any] = {}
    for card in cards:
        if card.keyword in ("COMMENT", "HISTORY"):
            header.setdefault(card.keyword, []).append(str(card.value))
        elif card.keyword and card.keyword not in header:
            header[card.keyword] = card.value
    return header


def _header_text(meta: Any) -> bytes:
    """The FITS header that a map's metadata stands for, as 80-character keyrecords."""
    from astropy.io import fits

    header = fits.Header()
    warnings.simplefilter("ignore", fits.verify.VerifyWarning)
    for key, value in dict(meta).items():
        if not isinstance(value, (str, int, float, np.integer, np.floating)) or isinstance(value, bool):
            continue  # sunpy's own bookkeeping (keycomments, ...)
        try:
            header[str(key).upper()] = value
        except (ValueError, KeyError):
            continue  # not a FITS keyword
    return header.tostring().encode("ascii", errors="replace")


def _keywords(options: dict[str, Any]) -> dict[str, Any]:
    """The keywords of the measurement, which the core reads as they are; those of the command's
    output have no meaning here."""
    for key in options:
        if key in _COMMAND_ONLY_OPTIONS:
            raise ValueError(f"{key} is an option of the command's output, not of the measurement")
    return dict(options)


def _is_map(image: Any) -> bool:
    return not isinstance(image, np.ndarray) and hasattr(image, "data") and hasattr(image, "meta")


def _count(image: Any, name: str | None, options: dict[str, Any], stop: Any) -> Measurement | list[Measurement]:
    results, source = _count_windows(image, name, options, stop)
    measured = [Measurement(result, source, k) for k, result in enumerate(results)]
    for measurement in measured:
        if measurement.warning_line:
            warnings.warn(measurement.warning_line, UserWarning, stacklevel=3)
    return measured[0] if len(measured) == 1 else measured


_ORIGINS = ("upper", "lower")


def _count_windows(image: Any, name: str | None, options: dict[str, Any],
                   stop: Any) -> tuple[list[dict[str, Any]], tuple[Any, ...]]:
    options = dict(options)
    origin = options.pop("origin", None)
    if origin is not None and origin not in _ORIGINS:
        raise ValueError(f"origin is 'upper' (row 0 at the top) or 'lower' (row 0 is FITS row 1), not {origin!r}")
    keywords = _keywords(options)
    if isinstance(image, (str, os.PathLike)):
        if origin is not None:
            raise ValueError("origin is for arrays: a file numbers its rows as its format does")
        path = os.fspath(image)
        return _core.count_file(keywords, path if name is None else name, path, stop), ("file", path, keywords)
    header = b""
    # The mask comes in the orientation of what was given: read()'s pixels top row first.
    given_top_first = isinstance(image, ReadImage)
    if isinstance(image, ReadImage):
        # The picture's top row first, numbered as its file numbers it.
        if origin is not None and origin != image.origin:
            raise ValueError(f"the pixels read from {image.path} are numbered origin={image.origin!r}, as the file")
        origin = image.origin
        header = image.header_text
        if name is None:
            name = image.path
        image = image.pixels[::-1] if origin == "lower" else image.pixels
    elif _is_map(image):
        # A map's data holds the FITS rows, its first row the bottom of the picture, and its
        # metadata the file's header.
        if origin == "upper":
            raise ValueError("a map's data holds FITS rows, row 0 at the bottom: it is always origin='lower'")
        origin = "lower"
        header = _header_text(image.meta)
        if name is None:
            name = str(getattr(image, "name", "map"))
        image = image.data
    if not isinstance(image, np.ndarray):
        raise ValueError(f"count takes a numpy array, a path or a map (.data, .meta), not {type(image).__name__}")
    if isinstance(image, np.ma.MaskedArray):
        raise ValueError("a masked array: give its data with the masked pixels set to NaN, or a boolean selection")
    name = "array" if name is None else name
    rows_from_bottom = origin == "lower"
    if image.dtype == np.bool_:
        # Its picture is the selection itself, in black and white.
        levels = image.astype(np.uint8) * 255
        return (_core.count_selection(keywords, name, image, rows_from_bottom, stop),
                ("array", levels, rows_from_bottom, {}, rows_from_bottom and not given_top_first))
    return (_core.count_array(keywords, name, image, rows_from_bottom, header, stop),
            ("array", image, rows_from_bottom, keywords, rows_from_bottom and not given_top_first))


def count(image: Any, *, name: str | None = None, **options: Any) -> Any:
    """Measures an image as ``korvalumetrika count IMAGE`` does; returns a Measurement, or one for
    each window, in their order, when several are given.

    ``image`` is one of:

    - a path (str or os.PathLike) to any file the program reads, or a name as the command takes
      it (``"sun"`` finds SUN.VLS, SUN.PCX, then sun.fits, ...);
    - a 2-D numpy array of uint8, int16, uint16, int32, float32 or float64 samples; NaN is
      undefined. With ``origin="upper"`` (the default) row 0 is the top of the picture, as numpy,
      PIL, scikit-image and matplotlib draw it, and regions and the grid are laid as on a PNG;
      with ``origin="lower"`` row 0 is FITS row 1 (astropy's ``fits.getdata``, sunpy's
      ``.data``), and regions are FITS pixel coordinates and the grid starts at the region's
      bottom-left corner, as on the FITS file. It is mapped to grey levels as an imported file
      is (``levels``, ``stretch``); views with any strides and big-endian arrays are read where
      they lie;
    - a 2-D boolean array: a selection of pixels (True = selected), such as one's own
      segmentation, counted as given: the window options do not apply; ``origin`` as above;
    - the pair ``read(path)`` gives: counted as the file itself;
    - a sunpy map, or any object with ``.data`` and ``.meta``: its data with its first row at the
      bottom, as a FITS file's (always ``origin="lower"``), and its metadata as the file's header.

    ``options`` are the command's options, named as there with ``_`` for ``-``, with its
    defaults and rules: ``window=(LO, HI)`` (grey levels), ``values=(LO, HI)`` with
    ``abs=True``, ``relative=(LO, HI)`` with ``disk=(X, Y, R)`` and ``min_mu``,
    ``measure="area"``, ``"boundary"``, ``"multifractal"`` (with ``weight="abs"``, ``"value"`` or
    ``"deficit"`` and ``q="-5..5"``, ``"A..B/S"``, a number or a list of numbers) or
    ``"lacunarity"``, ``region=(X1, Y1, X2, Y2)``, ``region_arcsec``,
    ``max_angle``, ``rasters=(8, 4)`` (or ``"2..64"``, ``"auto"``, ``"auto:2..256"``),
    ``grid="cover"`` or ``"seed"``, ``origins="all"``, ``"half"``, a number or ``"seed"``,
    ``boxes="cut"`` or ``"whole"``, ``vary=DELTA``, ``levels=(LO, HI)``, ``stretch=(P1, P2)``,
    ``features=True`` with ``connectivity=8`` or ``4``, ``min_area`` and ``pa_min_area``: every
    option of ``korvalumetrika count --help`` but those of its output (format, no_header, jobs,
    plot, append). A pair is a tuple; an open side is None (``values=(50, None)``); a flag is
    True; a list of pairs gives the option once for each (``relative=[(0, 0.65), (0.65, 0.9)]``
    measures umbra and penumbra). ``name`` is the image column's text (default: the path as
    given, "array", the map's name, the path read).

    Raises ValueError for a bad option, an array that is not 2-D or of another dtype, a region
    beyond the image or a window the image cannot have (a relative window without a disk);
    OSError when the file cannot be found or read; KeyboardInterrupt when Ctrl-C stops the count.

    A list of images (paths, arrays or maps) is measured one after the other with the same
    options, the answer a list in their order: a series, with ``track=(LON, LAT, TIME)`` and
    ``size``, ``size_px`` or ``size_deg`` following a region through it (``count_many`` does
    the same on threads).
    """
    if isinstance(image, list):
        if name is not None:
            raise ValueError("name names one image; a list of images is named by its paths")
        return [_count(each, None, options, None) for each in image]
    return _count(image, name, options, None)


def count_many(images: Iterable[Any], *, jobs: int | None = None,
               **options: Any) -> list[Measurement | list[Measurement]]:
    """``count`` of each image with the same options, on ``jobs`` threads at once (default: one a
    core); the measurements come in the order of the images. The first image that fails raises
    its error, and Ctrl-C stops every count."""
    images = list(images)
    workers = jobs if jobs is not None else (os.cpu_count() or 1)
    if not isinstance(workers, int) or workers < 1:
        raise ValueError(f"jobs is a number of threads of at least 1, not {jobs!r}")
    stopping = threading.Event()
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        futures = [pool.submit(_count, image, None, options, stopping.is_set) for image in images]
        try:
            return [future.result() for future in futures]
        except BaseException:
            stopping.set()
            for future in futures:
                future.cancel()
            raise

