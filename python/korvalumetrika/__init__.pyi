import os
from typing import Any, Iterable, Sequence, Union

import numpy as np
import pandas

# A pair of the command line (window, levels, ...): a tuple, None for an open side.
Pair = tuple[float | None, float | None]
OptionValue = Union[bool, int, float, str, Sequence[Any], list[Sequence[Any]], None]
Image = Union[str, os.PathLike[str], np.ndarray, Any]

class Measurement:
    rows: list[dict[str, Any]]
    image: dict[str, Any]
    fit: dict[str, Any]
    over_origins: dict[str, Any] | None
    warning_line: str
    def __init__(self, result: dict[str, Any], source: tuple[Any, ...] | None = ..., index: int = ...) -> None: ...
    @property
    def mask(self) -> np.ndarray: ...
    def plot(self, ax: Any = ...) -> Any: ...
    @property
    def name(self) -> str: ...
    @property
    def d(self) -> float | None: ...
    @property
    def d_se(self) -> float | None: ...
    @property
    def r2(self) -> float | None: ...
    @property
    def s(self) -> float | None: ...
    @property
    def warnings(self) -> list[str]: ...
    intercept: float | None
    points: int
    origins: int
    d_mean: float | None
    d_sd: float | None
    d_min: float | None
    d_max: float | None
    def __getattr__(self, key: str) -> Any: ...
    def to_pandas(self) -> pandas.DataFrame: ...
    @property
    def features(self) -> pandas.DataFrame | None: ...
    @property
    def population(self) -> pandas.DataFrame | None: ...

WINDOW_COLOURS: list[str]

def plot_series(frame: pandas.DataFrame, ax: Any = ..., time: str = ...) -> Any: ...
class ReadImage(tuple[np.ndarray, dict[str, Any]]):
    pixels: np.ndarray
    header: dict[str, Any]
    path: str
    origin: str
    header_text: bytes
    def __new__(
        cls, pixels: np.ndarray, header: dict[str, Any], *, path: str = ..., origin: str = ..., header_text: bytes = ...
    ) -> ReadImage: ...

def read(path: str | os.PathLike[str]) -> ReadImage: ...
def count(
    image: Image,
    *,
    name: str | None = ...,
    origin: str | None = ...,
    window: Pair | list[Pair] | None = ...,
    values: Pair | list[Pair] | None = ...,
    abs: bool = ...,
    relative: Pair | list[Pair] | None = ...,
    disk: tuple[float, float, float] | None = ...,
    min_mu: float | None = ...,
    measure: str | None = ...,
    weight: str | None = ...,
    q: Sequence[float] | float | str | None = ...,
    region: tuple[int, int, int, int] | None = ...,
    region_arcsec: tuple[float, float, float, float] | None = ...,
    max_angle: float | None = ...,
    rasters: Sequence[int] | str | None = ...,
    origins: int | str | None = ...,
    grid: str | None = ...,
    boxes: str | None = ...,
    vary: float | None = ...,
    levels: Pair | None = ...,
    stretch: Pair | None = ...,
    features: bool = ...,
    connectivity: int | None = ...,
    min_area: int | None = ...,
    pa_min_area: int | None = ...,
    **options: OptionValue,
) -> Measurement | list[Measurement]: ...
def count_many(
    images: Iterable[Image], *, jobs: int | None = ..., **options: OptionValue
) -> list[Measurement | list[Measurement]]: ...
