from os import PathLike
from typing import BinaryIO, Iterable, Iterator, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

class SettingsError(ValueError): ...
class InputError(ValueError): ...

class Score:
    @property
    def probability(self) -> float: ...
    @property
    def score(self) -> int: ...
    @property
    def length(self) -> int: ...
    @property
    def scored(self) -> bool: ...

class Row(Tuple[object, ...]):
    number: int
    gi: str
    organism: str
    name: str
    length: int
    probability: float
    score: int
    mrs_probability: Optional[float]
    mrs_score: Optional[int]
    sd_probability_error: Optional[float]
    sd: Optional[int]
    mrs_passed: Optional[bool]

class Analysis:
    report: list[str]
    descriptor: str
    sequence: str
    length: int
    strand_window: int
    hairpin_window: int
    abundances: str
    barrel_score: float
    mrs_mean: float
    mrs_sd: float
    z: float
    p_text: str
    hairpin_turns: int
    helices: int
    strand_scores: npt.NDArray[np.float64]
    strand_positions: npt.NDArray[np.float64]
    hairpin_scores: npt.NDArray[np.float64]
    hairpin_positions: npt.NDArray[np.float64]
    strand_list: list[str]
    hairpin_list: list[str]
    @property
    def p_value(self) -> Optional[float]: ...
    def save_plots(self, path: Union[str, PathLike[str]]) -> None: ...

class Batch(Iterator[Row]):
    def __iter__(self) -> Batch: ...
    def __next__(self) -> Row: ...
    def to_csv(self, path: Union[str, PathLike[str]]) -> int: ...
    def to_dataframe(self) -> "pandas.DataFrame": ...  # type: ignore[name-defined]
    def close(self) -> None: ...
    def __enter__(self) -> Batch: ...
    def __exit__(self, *exc: object) -> None: ...

Record = Union[Tuple[str, str], "Bio.SeqRecord.SeqRecord"]  # type: ignore[name-defined]
Source = Union[str, PathLike[str], BinaryIO, Iterable[Record]]

def score(sequence: str, *, strand_window: int = ..., hairpin_window: int = ...,
          abundances: str = ...) -> Score: ...
def analyze(sequence: str, *, seed: Optional[int] = ..., threads: Optional[int] = ...,
            strand_window: int = ..., hairpin_window: int = ...,
            abundances: str = ...) -> Analysis: ...
def batch(source: Source, *, mrs: bool = ..., seed: Optional[int] = ...,
          threads: Optional[int] = ..., header_style: str = ..., strand_window: int = ...,
          hairpin_window: int = ..., abundances: str = ..., max_length: int = ...) -> Batch: ...
