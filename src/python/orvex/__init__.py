"""ORVEX-1 telemetry logs in Python.

``orvex`` reads telemetry logs exactly as the ``orvex-decode`` command-line tool and the desktop
program do (the same loader, input checks, clock-reference timing and decoding), and hands the
decoded values to NumPy and pandas without a text round trip::

    import orvex
    log = orvex.load("orvex1-sample.log")        # files, folders, several logs as one
    times, volts = log.series(33)                 # datetime64[ms] and float64 arrays
    df = log.table([33, 37, 69])                  # a pandas DataFrame indexed by frame time

Main entries:

* :func:`load` -- load one log, several logs or a folder of logs as one timeline.
* :class:`Log` -- the loaded log: ``frames``, ``load_report``, ``parameters``, ``series``,
  ``table``, ``current``, ``beacons``, ``time_frames``, ``excursions``, ``explain``,
  ``frame_bytes`` and ``follow``.
* :func:`parameters` -- the 136 parameters (index, caption, unit, page, packet); a Log's
  ``parameters`` add the derived ones of the file given as ``load(..., derived=FILE)``.
* :class:`LoadError` -- a log that cannot be loaded, with the path and the reason.

Texts (``current``, ``beacons``, ``time_frames``, ``explain``, the excursions' fields) are those
``orvex-decode`` prints; values and times are typed arrays.
"""

import os
import time as _time
import warnings as _warnings
from typing import Any, Callable, Dict, Iterator, List, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as _np

from . import _orvex

__all__ = [
    "Excursion",
    "Log",
    "LoadError",
    "LoadReport",
    "LoadWarning",
    "Parameter",
    "load",
    "parameters",
]

PathLike = Union[str, bytes, "os.PathLike[str]"]


class LoadError(OSError):
    """A log that cannot be loaded.

    ``path`` is the operand the reason names (the first one given when it names none) and
    ``reason`` the message ``orvex-decode`` prints for it (without the program's name).
    """

    def __init__(self, path: str, reason: str) -> None:
        super().__init__(reason)
        self.path = path
        self.reason = reason

    def __str__(self) -> str:
        return self.reason


class Parameter(NamedTuple):
    """One telemetry parameter, as ``orvex-decode parameters`` lists it."""

    index: int
    caption: str
    unit: str
    page: str
    packet: str  #: "type/subtype", e.g. "02/19"; "derived" for a derived parameter
    expression: Optional[str] = None  #: the formula of a derived parameter, else None


class LoadWarning(NamedTuple):
    """A line the load warned about: its file (empty for a single log), line number and why."""

    file: str
    line: int
    reason: str


class LoadReport(NamedTuple):
    """What the load met on the way.

    ``lines`` are the warning lines ``orvex-decode`` prints on standard error (without the
    ``warning:`` prefix); ``warnings`` the first few lines warned about, with file and line;
    ``limits`` the problems of the limits file given to :func:`load` (the shipped limits are used
    then, as ``orvex-decode limits`` does); ``derived`` those of the derived-parameters file
    (``FILE:LINE: reason``, that entry left out) and then one line per derived parameter that
    had frames without a sample because its result was no finite number.
    """

    frames: int
    warnings: List[LoadWarning]
    lines: List[str]
    limits: List[str]
    unreadable_receive_times: int
    bad_reference_frames: int
    duplicates_dropped: int
    derived: List[str]


class Excursion(NamedTuple):
    """A stretch of one parameter's frames outside its limits (``orvex-decode limits``)."""

    index: int
    caption: str
    state: str
    start: str  #: frame time text of the first frame
    end: str  #: frame time text of the last frame
    worst: str  #: value text of the worst value
    frames: int
    first_row: int  #: frame slots (1-based), as explain() takes them
    last_row: int
    worst_row: int


def parameters() -> List[Parameter]:
    """The 136 parameters in index order."""
    return [Parameter(*p) for p in _orvex.parameters()]


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        return None
    return pandas


def _operand(path: Any) -> bytes:
    """A path as the file system's bytes: a file name need not be UTF-8."""
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError(f"a log is a path, not {type(path).__name__}")
    return os.fsencode(path)


def _failed_path(paths: Sequence[str], reason: str) -> str:
    for p in paths:
        if p and p in reason:
            return p
    return paths[0] if paths else ""


def load(
    *paths: PathLike,
    recursive: bool = False,
    keep_duplicates: bool = False,
    limits: Optional[PathLike] = None,
    derived: Optional[PathLike] = None,
    progress: Optional[Callable[[float], Any]] = None,
) -> "Log":
    """Load one log, several logs or a folder as ``orvex-decode`` takes them.

    Several logs, or a folder (its ``*.log`` files; with ``recursive`` those of its sub-folders
    too), are read as one timeline: their lines merged by receive time, and a frame another log
    holds within 10 s dropped unless ``keep_duplicates``. ``"-"`` reads standard input.

    ``limits`` is a limits file overriding the shipped limits entry by entry (for
    :meth:`Log.excursions`; it may set limits on derived indices). ``derived`` is a
    derived-parameters file (TOML, as ``orvex-decode --derived FILE`` reads it): its parameters
    (indices 1000-1999) are then taken by every accessor like the decoded ones. The problems of
    both files are issued as warnings (:class:`UserWarning`) and kept in
    :attr:`Log.load_report`. ``progress``, when given, is called now and then with the share
    read so far (0 to 1) and at the end with 1.0.

    The interpreter's lock is released while the log is read and decoded, so other threads run.

    Raises :class:`LoadError` when the logs, or the derived-parameters file, cannot be read,
    with the reason ``orvex-decode`` gives.
    """
    operands = [_operand(p) for p in paths]
    if not operands:
        raise TypeError("load() takes at least one log")
    limits_file = b"" if limits is None else _operand(limits)
    derived_file = b"" if derived is None else _operand(derived)
    core = _orvex.load(operands, bool(recursive), bool(keep_duplicates), limits_file,
                       derived_file, progress)
    if core.error:
        reason = os.fsdecode(core.error)
        if derived_file and reason.startswith(f"Cannot read {os.fsdecode(derived_file)}: "):
            raise LoadError(os.fsdecode(derived_file), reason)
        raise LoadError(_failed_path([os.fsdecode(p) for p in operands], reason), reason)
    log = Log(core)
    report = log.load_report
    for line in report.limits + report.derived:
        _warnings.warn(line, stacklevel=2)
    return log


_LAST = "last"


class Log:
    """A loaded log: the frames, their decoded values and the window's lists.

    Made by :func:`load`. Arrays it returns stay valid after the Log is gone.
    """

    def __init__(self, core: Any) -> None:
        self._core = core

    def __repr__(self) -> str:
        return f"<orvex.Log {self.path!r}: {self.frames} frames>"

    @property
    def frames(self) -> int:
        """The number of stored frames."""
        return int(self._core.frames)

    @property
    def path(self) -> str:
        """The log, or the folder (or first log) of several loaded as one."""
        return os.fsdecode(self._core.path)

    @property
    def load_report(self) -> LoadReport:
        """The warnings of the load (see :class:`LoadReport`)."""
        r = self._core.report()
        return LoadReport(
            frames=r["frames"],
            warnings=[LoadWarning(os.fsdecode(file), line, reason)
                      for file, line, reason in r["warnings"]],
            lines=list(r["lines"]),
            limits=list(r["limits"]),
            unreadable_receive_times=r["unreadable_receive_times"],
            bad_reference_frames=r["bad_reference_frames"],
            duplicates_dropped=r["duplicates_dropped"],
            derived=list(r["derived"]),
        )

    @property
    def parameters(self) -> List[Parameter]:
        """The parameters this log can be asked for: the 136 of :func:`parameters`, then the
        derived ones by index (page "Derived", packet "derived", with their ``expression``), as
        ``orvex-decode parameters --derived FILE`` lists them."""
        return parameters() + [Parameter(*p) for p in self._core.derived_parameters()]

    def series(self, index: int) -> Tuple[_np.ndarray, _np.ndarray]:
        """Every value of one parameter: ``(times, values)``.

        ``times`` are the frame times as ``datetime64[ms]``; ``values`` are float64, int64 for a
        parameter of whole numbers, or fixed-width unicode for flag words and hex bytes. The rows
        are those ``orvex-decode series LOG INDEX`` prints. A derived parameter's values are
        float64, one per frame where it has a sample. Raises IndexError for an index no
        parameter has (nor a derived one of this log).
        """
        times, values, _ = self._core.series(_index(index))
        return times, values

    def series_rows(self, index: int) -> _np.ndarray:
        """The frame slots (1-based, as :meth:`explain` takes them) of :meth:`series`' rows."""
        return self._core.series(_index(index))[2]

    def table(self, indices: Optional[Sequence[int]] = None) -> Any:
        """The decoded values as a table, one row per frame of the parameters' packets.

        A pandas DataFrame indexed by frame time (``time``) with the columns ``row`` (the
        frame's slot), ``packet_kind`` and one per parameter index, NaN (or "") where a row holds
        no value; without pandas, a dict of the same arrays with the times under ``"time"``.
        ``indices`` defaults to every parameter (the rows ``orvex-decode table`` prints): 136
        columns of every row, then the derived ones, some gigabytes for a mission archive, so
        name the ones you need. A derived index's column holds its samples (float64, NaN
        elsewhere); its rows are those where it has a sample.
        """
        return self._table(indices, 1)

    def _table(self, indices: Optional[Sequence[int]], first_row: int) -> Any:
        wanted = ([p.index for p in self.parameters] if indices is None
                  else [_index(i) for i in indices])
        times, rows, kinds, values = self._core.table_columns(wanted, first_row)
        columns: Dict[Any, _np.ndarray] = {"row": rows, "packet_kind": kinds}
        columns.update(zip(wanted, values))
        pandas = _pandas()
        if pandas is None:
            return {"time": times, **columns}
        return pandas.DataFrame(columns, index=pandas.DatetimeIndex(times, name="time"),
                                copy=False)

    def current(self) -> Dict[int, str]:
        """The current-value text of every parameter, the derived ones after the 136, as
        ``orvex-decode current`` prints it."""
        return dict(self._core.current())

    def beacons(self) -> List[str]:
        """The beacon lines, as ``orvex-decode beacons`` prints them."""
        return list(self._core.beacons())

    def time_frames(self) -> List[str]:
        """The clock-reference lines, as ``orvex-decode timeframes`` prints them."""
        return list(self._core.time_frames())

    def excursions(self) -> List[Excursion]:
        """Stretches beyond the limits, as ``orvex-decode limits`` lists them: the decoded
        parameters', then the derived ones' (limits on derived indices come from the limits file
        given to :func:`load`)."""
        return [Excursion(*e) for e in self._core.excursions()]

    def explain(self, index: int, row: Union[int, str]) -> str:
        """The bytes and arithmetic behind one value (``orvex-decode explain``).

        ``row`` is a frame's slot from 1 on, or ``"last"`` for the parameter's last frame (a
        derived parameter's last sample). For a derived parameter: its expression, each input's
        value with its frame slot and time, and each input's own explanation down to the bytes.
        Raises IndexError for an index no parameter has or a row beyond the frames, ValueError
        for a row of another packet's frame (for a derived parameter, a frame without a sample).
        """
        if isinstance(row, str):
            if row != _LAST:
                raise ValueError('row is a frame slot from 1 on, or "last"')
            slot = 0
        else:
            slot = _whole(row, "row")
            if not 1 <= slot <= self.frames:
                raise IndexError(f"row {slot} is not a frame slot: the log's frames are 1 to "
                                 f"{self.frames}")
        return str(self._core.explain(_index(index), slot))

    def frame_bytes(self) -> _np.ndarray:
        """The 32 bytes of every frame as a read-only ``(frames, 32)`` uint8 view, not a copy."""
        return self._core.frame_bytes()

    def follow(self, indices: Optional[Sequence[int]] = None,
               interval: float = 0.2, timeout: Optional[float] = None) -> Iterator[Any]:
        """Follow the log as it grows: yield a table (see :meth:`table`) of each batch of new
        frames, looking every ``interval`` seconds.

        The Log itself follows too: ``frames``, ``series`` and the rest include the new frames.
        Ends on KeyboardInterrupt, or after ``timeout`` seconds without a new frame when given.
        Derived parameters are extended with the appended frames, as
        ``orvex-decode series --follow`` extends them. Raises LoadError when the file is deleted
        or cannot be read. The Log must come from one
        file (not several logs, a folder or standard input); it is read again from the start
        when following begins, and again when the file shrinks or is replaced (then the whole
        table comes as one batch). Frames received before the log's first clock-reference frame
        get new times when it arrives; batches already yielded keep the old ones.
        """
        seen = self.frames
        self._core.start_follow()
        if self._core.error:
            raise LoadError(self.path, os.fsdecode(self._core.error))
        try:
            idle_since = _time.monotonic()
            while True:
                if self.frames > seen:
                    batch = self._table(indices, seen + 1)
                    seen = self.frames
                    idle_since = _time.monotonic()
                    yield batch
                    continue
                if timeout is not None and _time.monotonic() - idle_since >= timeout:
                    return
                _time.sleep(interval)
                kind, message, _ = self._core.poll_follow()
                if kind in ("deleted", "failed"):
                    raise LoadError(self.path, message)
                if kind == "reloaded":
                    seen = 0
        except KeyboardInterrupt:
            return
        finally:
            self._core.stop_follow()


def _whole(value: Any, what: str) -> int:
    if isinstance(value, bool) or not isinstance(value, (int, _np.integer)):
        raise TypeError(f"{what} is a whole number, not {type(value).__name__}")
    return int(value)


def _index(index: Any) -> int:
    i = _whole(index, "index")
    if not (1 <= i <= 363 or 1000 <= i <= 1999):  # the core tells which derived ones exist
        raise IndexError(f"no parameter has the index {i}; parameters have the indices "
                         f"{_orvex.index_ranges()}")
    return i
