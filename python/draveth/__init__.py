"""Draveth: how likely a protein is to fold into a transmembrane beta-barrel.

The scoring engine of the ``draveth`` command line, in Python:

* :func:`score` -- the barrel score and probability of one sequence, as a batch row has them;
* :func:`analyze` -- the single-sequence analysis of ``draveth analyze``: the five report lines,
  the randomized test, hairpin turns, helices, and the strand and hairpin score profiles as
  numpy arrays, with :meth:`Analysis.save_plots` for the picture of ``--plot``;
* :func:`batch` -- the rows of ``draveth batch`` for a whole proteome, streamed in input order
  from a file (plain, gzip or BGZF), an open binary file, (header, sequence) pairs or Biopython
  ``SeqRecord`` objects; :meth:`Batch.to_csv` writes the command's exact results file.

Every number is the one the command line writes. Bad settings raise :class:`SettingsError`,
bad input :class:`InputError` (both ``ValueError``), files that cannot be read or written
``OSError``. The engine works with the GIL released, on threads of its own; Ctrl+C stops a
batch promptly and leaves no partial file.
"""

from __future__ import annotations

import os
import shutil
import subprocess
import threading
from typing import Iterable, Iterator, Optional

from . import _engine
from ._engine import InputError, Row, Score, SettingsError

__all__ = [
    "score",
    "analyze",
    "batch",
    "Analysis",
    "Batch",
    "Row",
    "Score",
    "SettingsError",
    "InputError",
]

_UINT64_END = 1 << 64
_INT_LIMIT = 1 << 31


def _whole(name: str, value, refusal: Optional[str] = None) -> int:
    """`value` as an int (TypeError when it is none); SettingsError when it does not fit."""
    if isinstance(value, bool) or not hasattr(value, "__index__"):
        raise TypeError(f"{name}: expected a whole number, got {type(value).__name__}")
    number = value.__index__()
    if not -_INT_LIMIT <= number < _INT_LIMIT:
        raise SettingsError(refusal or f"{name}: {number} is out of range")
    return number


def _seed(seed) -> Optional[int]:
    if seed is None:
        return None
    if isinstance(seed, bool) or not hasattr(seed, "__index__"):
        raise TypeError(f"seed: expected a whole number, got {type(seed).__name__}")
    number = seed.__index__()
    if not 0 <= number < _UINT64_END:
        raise SettingsError(f"seed: expected 0 to 18446744073709551615, got {number}")
    return number


def score(sequence: str, *, strand_window: int = 10, hairpin_window: int = 5,
          abundances: str = "CISA") -> Score:
    """The barrel score and probability of one protein sequence.

    The numbers are those of a ``draveth batch`` row for the sequence: the whole-numbered
    barrel score and its probability to three decimals. ``sequence`` holds one-letter residue
    codes (either case; the ambiguous B, J, O, U and Z are read as D, M, K, C and E); anything
    else raises :class:`InputError`. A sequence shorter than 60 residues, or than the windows
    need, gets the batch's default 0.046 (0) with ``scored`` False.

    ``strand_window`` W runs from 6 to 20, ``hairpin_window`` H from -W to W-3; ``abundances``
    is ``"CISA"`` or ``"ABLA"``. Other values raise :class:`SettingsError`.

    >>> draveth.score("YVYVYVYVYVGGGGG" * 4 + "X" * 40)
    Score(probability=0.791, score=95, length=100, scored=True)
    """
    try:
        return _engine.score(sequence, strand_window, hairpin_window, abundances)
    except TypeError:
        # Only now, off the quick path: name the argument, refuse a number too large to pass.
        _whole("strand_window", strand_window, "ERROR: Strand window invalid.")
        _whole("hairpin_window", hairpin_window, "ERROR: Hairpin window invalid.")
        raise


def _plot_program() -> str:
    """draveth-plot: $DRAVETH_PLOT, else the one installed with this package, else on PATH."""
    named = os.environ.get("DRAVETH_PLOT")
    if named:
        return named
    try:
        from ._locations import PLOT_PROGRAM
    except ImportError:
        PLOT_PROGRAM = ""
    if PLOT_PROGRAM and os.access(PLOT_PROGRAM, os.X_OK):
        return PLOT_PROGRAM
    found = shutil.which("draveth-plot")
    if not found:
        raise FileNotFoundError("draveth-plot, the program that draws the plots, was not found "
                                "(set DRAVETH_PLOT to its path)")
    return found


class Analysis:
    """The analysis of one sequence, as ``draveth analyze`` makes it.

    Attributes: ``report`` (the five report lines, exactly as the command prints them),
    ``descriptor`` and ``sequence`` (the FASTA descriptor and the cleaned sequence), ``length``,
    ``barrel_score`` (unrounded), ``mrs_mean``, ``mrs_sd``, ``z`` and ``p_value`` (the
    randomized test with 1000 shuffles; ``p_value`` is None for "P > 0.05", see ``p_text``),
    ``hairpin_turns``, ``helices``; the profiles as numpy arrays: ``strand_scores`` with
    ``strand_positions`` (window centres) and ``hairpin_scores`` with ``hairpin_positions``;
    ``strand_list`` and ``hairpin_list`` (the lines of the command's --strand-list and
    --hairpin-list files).
    """

    def __init__(self, native):
        self._native = native

    def __getattr__(self, name):
        return getattr(self._native, name)

    @property
    def p_value(self) -> Optional[float]:
        """The P value as the report writes it; None when the report says "P > 0.05"."""
        text = self._native.p_text
        return float(text[4:]) if text.startswith("P = ") else None

    def save_plots(self, path) -> None:
        """Writes the picture of ``draveth analyze --plot`` (both score plots) to ``path``.

        The file name ends in .bmp or .png. The picture is drawn by the helper program
        draveth-plot, as for the command; an existing file is replaced only once the picture
        is complete. Raises OSError when the picture could not be written.
        """
        target = os.fspath(path)
        picture_format = _engine._plot_format(target)
        if picture_format is None:
            raise ValueError(f"the picture's name must end in .bmp or .png: {target}")
        program = _plot_program()
        done = subprocess.run(
            [program, "--strand-window", str(self.strand_window), "--hairpin-window",
             str(self.hairpin_window), "--abundances", self.abundances, "--format",
             picture_format],
            input=self.sequence.encode(), capture_output=True, check=False)
        if done.returncode != 0 or not done.stdout:
            message = done.stderr.decode(errors="replace").strip()
            raise OSError(message or f"{program} could not draw the picture for '{target}'")
        _engine._write_file(target, done.stdout)

    def __repr__(self) -> str:
        return f"<draveth.Analysis of {self.length} residues: {self.report[0]}>"


def analyze(sequence: str, *, seed: Optional[int] = None, threads: Optional[int] = 1,
            strand_window: int = 10, hairpin_window: int = 5,
            abundances: str = "CISA") -> Analysis:
    """Analyses one sequence as ``draveth analyze`` does.

    ``sequence`` is the text the command reads: a bare sequence or one FASTA record (its
    descriptor, accession titles and blanks are removed); it must hold 60 to 5000 residue
    letters, else :class:`InputError` with the command's message. ``seed`` makes the
    randomized test repeatable (0 to 2**64-1); without it the shuffles are seeded from the
    clock. ``strand_window`` runs from 7 to 19, ``hairpin_window`` from -W up, within the
    sequence's length.

    The work runs with the GIL released. With ``threads=1`` (the default) it stays on the
    calling thread, so that Python threads -- one analysis each, e.g. from a
    ``concurrent.futures.ThreadPoolExecutor`` -- share the cores among themselves: on two
    free cores, two threads take about half the time of one doing both. ``threads=None``
    lets one analysis spread its randomized test over all cores (quicker for a single long
    sequence, from about 2100 residues), ``threads=N`` over at most N (1 to 4096). The
    numbers are the same for every ``threads``.
    """
    return Analysis(_engine.analyze(
        sequence, _whole("strand_window", strand_window, "Inappropriate beta-strand window. Value must be > 6 and < 20."),
        _whole("hairpin_window", hairpin_window), abundances, _seed(seed),
        None if threads is None else _whole("threads", threads, "threads: expected 1 to 4096")))


class _Feed:
    """Bytes of an input that is not a file name, handed to the engine through a pipe."""

    def __init__(self, chunks: Iterator[bytes], name: str):
        self.name = name
        self.error: Optional[BaseException] = None
        self._read, self._write = os.pipe()
        self.path = f"/proc/self/fd/{self._read}"
        self._thread = threading.Thread(target=self._run, args=(chunks,), daemon=True,
                                        name="draveth input")
        self._thread.start()

    def _run(self, chunks):
        try:
            for chunk in chunks:
                view = memoryview(chunk)
                while view:
                    view = view[os.write(self._write, view):]
        except BrokenPipeError:
            pass  # the job stopped reading
        except BaseException as error:  # noqa: BLE001 - handed to the consumer
            # The pipe stays open: the job must not take the input's end for a complete one.
            self.error = error
            return
        os.close(self._write)
        self._write = -1

    def failed(self) -> bool:
        return self.error is not None

    def close(self):
        """Once the job has let go of the pipe: ends the feeder and frees the pipe."""
        os.close(self._read)
        self._thread.join()
        if self._write >= 0:
            os.close(self._write)
            self._write = -1

    def rename(self, error: BaseException) -> BaseException:
        if isinstance(error, OSError) and self.path in str(error):
            return type(error)(str(error).replace(self.path, self.name))
        return error


def _file_chunks(file) -> Iterator[bytes]:
    while True:
        chunk = file.read(1 << 20)
        if not chunk:
            return
        if not isinstance(chunk, (bytes, bytearray, memoryview)):
            raise TypeError("batch: the file must be opened in binary mode ('rb')")
        yield chunk


def _record_chunks(records) -> Iterator[bytes]:
    lines = []
    size = 0
    for number, record in enumerate(records, 1):
        if hasattr(record, "seq") and hasattr(record, "id"):
            header = record.description or record.id
            if record.id and not header.startswith(record.id):
                header = f"{record.id} {header}"
            sequence = str(record.seq)
        else:
            try:
                header, sequence = record
            except (TypeError, ValueError):
                raise TypeError(f"batch: record {number}: expected a (header, sequence) pair or "
                                f"a SeqRecord, got {type(record).__name__}") from None
            if not isinstance(header, str) or not isinstance(sequence, str):
                raise TypeError(f"batch: record {number}: header and sequence must be str")
        if "\n" in header or "\r" in header:
            raise InputError(f"record {number}: the header holds a line break")
        if ">" in sequence or "\n" in sequence or "\r" in sequence:
            raise InputError(f"record {number}: the sequence holds '>' or a line break")
        text = f">{header}\n{sequence}\n".encode()
        lines.append(text)
        size += len(text)
        if size >= 1 << 20:
            yield b"".join(lines)
            lines, size = [], 0
    if lines:
        yield b"".join(lines)


class Batch:
    """The rows of a batch job, an iterator of :class:`Row` in input order.

    Made by :func:`batch`; the job starts with the first row asked for and runs on the
    engine's threads while the rows are read. Use one of: iteration, :meth:`to_csv` or
    :meth:`to_dataframe` (the input is read once). ``close()`` (or leaving a ``with`` block)
    stops a job that is not read to its end.
    """

    def __init__(self, source, settings: dict):
        _engine.check_batch_settings(**settings)
        self._settings = settings
        self._source = source
        self._stream = None
        self._feed: Optional[_Feed] = None
        self._rows: list = []
        self._used = False

    def _input(self) -> str:
        if self._used:
            raise RuntimeError("this batch has been read already; call draveth.batch() again")
        self._used = True
        source = self._source
        if isinstance(source, (str, os.PathLike)):
            return os.fspath(source)
        if hasattr(source, "read"):
            self._feed = _Feed(_file_chunks(source), repr(getattr(source, "name", "<file>")).strip("'"))
        elif isinstance(source, Iterable) and not isinstance(source, (bytes, bytearray)):
            self._feed = _Feed(_record_chunks(source), "<records>")
        else:
            raise TypeError("batch: expected a path, a binary file or an iterable of records, "
                            f"got {type(source).__name__}")
        return self._feed.path

    def _abort(self) -> bool:
        return self._feed is not None and self._feed.failed()

    def _finish(self, error: Optional[BaseException] = None):
        """Ends the job's use of the input; raises the feeder's error, or `error` renamed."""
        if self._stream is not None:
            self._stream.close()
            self._stream = None
        feed, self._feed = self._feed, None
        if feed is None:
            if error is not None:
                raise error
            return
        feed.close()
        if feed.error is not None:
            raise feed.error
        if error is not None:
            raise feed.rename(error) from None

    def __iter__(self) -> "Batch":
        return self

    def __next__(self) -> Row:
        if not self._rows:
            if self._stream is None:
                if self._used:
                    raise StopIteration
                self._stream = _engine.RowStream(self._input(), **self._settings)
            try:
                self._rows = self._stream.next_rows(self._abort)
            except BaseException as error:
                self._finish(error)
                raise
            if not self._rows:
                self._finish()
                raise StopIteration
            self._rows.reverse()
        return self._rows.pop()

    def to_csv(self, path) -> int:
        """Writes the results file of ``draveth batch -o path``, byte for byte, and returns the
        number of records. The file is written beside its target and put in place only when
        complete: after an error or Ctrl+C an existing file keeps its contents and no partial
        file is left."""
        target = os.fspath(path)
        source = self._input()
        try:
            records = _engine.write_csv(source, target, abort=self._abort, **self._settings)
        except BaseException as error:
            self._finish(error)
            raise
        self._finish()
        return records

    def to_dataframe(self):
        """The rows as a pandas DataFrame, one column per :class:`Row` field (needs pandas)."""
        try:
            import pandas
        except ImportError as error:
            raise ImportError("to_dataframe() needs pandas (Debian: python3-pandas)") from error
        return pandas.DataFrame.from_records(list(self), columns=Row.__match_args__)

    def close(self) -> None:
        """Stops the job (if it runs) and frees its input."""
        self._used = True
        self._rows = []
        self._finish()

    def __enter__(self) -> "Batch":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self):
        try:
            self.close()
        except BaseException:  # noqa: BLE001 - nothing to report to at collection
            pass


def batch(source, *, mrs: bool = False, seed: Optional[int] = None,
          threads: Optional[int] = None, header_style: str = "genbank",
          strand_window: int = 10, hairpin_window: int = 5, abundances: str = "CISA",
          max_length: int = 4000) -> Batch:
    """Scores every record of a multi-record input as ``draveth batch`` does.

    ``source`` is a file name or path (plain text, gzip or BGZF; ``"-"`` is standard input),
    an open binary file (``open(name, "rb")``, also of compressed data), or an iterable of
    ``(header, sequence)`` pairs or Biopython ``SeqRecord`` objects.

    Returns a :class:`Batch`: iterate it for :class:`Row` tuples in input order, or call its
    ``to_csv(path)`` or ``to_dataframe()``. ``mrs`` adds the randomized-score test (100
    shuffles per record) and its fields; ``seed`` (0 to 2**64-1) makes it repeatable for any
    ``threads`` (1 to 4096; None: all cores). ``header_style`` (``"genbank"``, ``"pdb"``,
    ``"uniprot"``) says how the organism and name are read from the headers; ``max_length``
    (0: no limit) is the longest sequence scored, longer ones get the default row.
    Bad settings raise :class:`SettingsError` at once.
    """
    settings = dict(
        mrs=bool(mrs), seed=_seed(seed),
        threads=None if threads is None else _whole("threads", threads, "threads: expected 1 to 4096"),
        header_style=header_style,
        strand_window=_whole("strand_window", strand_window, "ERROR: Strand window invalid."),
        hairpin_window=_whole("hairpin_window", hairpin_window, "ERROR: Hairpin window invalid."),
        abundances=abundances,
        max_length=_whole("max_length", max_length,
                          "max_length: expected 0 (no limit) to 2147483647"))
    return Batch(source, settings)
