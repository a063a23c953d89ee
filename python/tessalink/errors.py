"""The library's failures as exceptions, with the messages the tool prints.

Every failed result of a link call becomes a :class:`TessalinkError` (or the
subclass for its kind) that carries the result's number as ``code`` and the
words ``tessalink`` prints for it: ``message``, what happened, completed with
the call's file name, device and mode, and ``next_step``.
"""

from importlib import resources
from pathlib import Path
from typing import Dict, NamedTuple, Optional, Tuple, Type

__all__ = [
    "TessalinkError",
    "NoConnection",
    "LocalFileError",
    "Cancelled",
    "ProtocolError",
    "BlockError",
    "TimedOut",
    "message_for",
]


_TABLE = "results.tsv"


def _table_text() -> str:
    # The table of the project's messages/ folder, which the command-line
    # tool is built from: copied into the package when it is built or
    # installed, read from the source tree when the package runs from there.
    installed = resources.files(__package__).joinpath(_TABLE)
    if installed.is_file():
        return installed.read_text(encoding="utf-8")
    return (Path(__file__).resolve().parents[2] / "messages" / _TABLE).read_text(encoding="utf-8")


class _Words(NamedTuple):
    message: str
    next_step: str


def _read_table() -> Dict[Tuple[int, str], _Words]:
    # One row per line, five fields separated by tabs: result, when (* for
    # any call, a call of the tool's such as get, "silent", "timeout"), the
    # tool's exit status, message, next step (- for none); '#' comments.
    table = {}
    for line in _table_text().splitlines():
        fields = line.split("\t")
        if not line.startswith("#") and len(fields) == 5:
            table[(int(fields[0]), fields[1])] = _Words(fields[3], "" if fields[4] == "-" else fields[4])
    return table


_TABLE_ROWS = _read_table()


class Circumstances(NamedTuple):
    """What a failed call was doing, which chooses and completes its words as
    the tool chooses them."""

    call: str = ""       # the tool's name for the call: list, get, put, delete...
    name: str = ""       # the file on the handheld it was about, if one
    device: str = ""     # the port's device
    mode: Optional[int] = None
    silent: bool = False  # the handheld was silent long before the failure
    timeout: float = 0    # > 0: the caller's time-out ended the call


def _row(code: int, circumstances: Circumstances) -> Optional[_Words]:
    # The caller's time-out, then the call's own words in its mode, then the
    # call's own words about a name, then a long silence, then the result's
    # own row.
    whens = []
    if circumstances.timeout > 0:
        whens.append("timeout")
    if circumstances.call and circumstances.mode is not None:
        whens.append(f"{circumstances.call}@{circumstances.mode}")
    if circumstances.call and circumstances.name:
        whens.append(circumstances.call)
    if circumstances.silent:
        whens.append("silent")
    whens.append("*")
    return next((_TABLE_ROWS[(code, when)] for when in whens if (code, when) in _TABLE_ROWS), None)


def _fill(text: str, circumstances: Circumstances) -> str:
    fields = {"{name}": circumstances.name, "{device}": circumstances.device or "the port",
              "{mode}": "?" if circumstances.mode is None else str(circumstances.mode),
              "{timeout}": f"{circumstances.timeout:g}"}
    for field, value in fields.items():
        text = text.replace(field, value)
    return text


def message_for(code: int) -> str:
    """The English message for a result, as ``tessalink`` says it."""
    row = _row(code, Circumstances())
    return row.message if row is not None else "unexpected result"


class TessalinkError(Exception):
    """A link call failed with result ``code``.

    ``message`` says what happened in the words ``tessalink`` prints for it,
    with the call's file name, device and mode where the words name them (for
    -999, the device and what the tool's port doctor finds wrong with it);
    ``next_step`` is the tool's likely next step ("" for none; for -999 the
    doctor's advice, one line each); ``detail``
    (may be empty) tells more, such as the local file concerned. ``name``,
    ``device`` and ``mode`` are the call's, None where not known.

    ``str()`` reads as the tool's line: ``"<message> (result <code>)"`` (the
    message alone for the ``Link``'s time-out, as the tool says it), then
    ``": <detail>"`` when there is one, else ``": <next step>"`` when there
    is one; a next step of several lines follows on lines of its own, each
    indented by two spaces, as the tool prints it.
    """

    def __init__(self, code: int, message: Optional[str] = None, detail: str = "",
                 next_step: Optional[str] = None, *, circumstances: Circumstances = Circumstances()) -> None:
        row = _row(code, circumstances)
        if message is None:
            message = _fill(row.message, circumstances) if row is not None else "unexpected result"
            if code == -999 and circumstances.device:  # a POSIX device: named on POSIX only
                from ._port_doctor import port_words
                problem, advice = port_words(circumstances.device)
                message = f"no connection: {problem}" if problem else message
                if advice and next_step is None:
                    next_step = "\n".join(advice)
        if next_step is None:
            next_step = _fill(row.next_step, circumstances) if row is not None else ""
        self.code = code
        self.message = message
        self.detail = detail
        self.next_step = next_step
        self.name = circumstances.name or None
        self.device = circumstances.device or None
        self.mode = circumstances.mode
        self._circumstances = circumstances
        super().__init__(code, self.message)

    def _about(self, name: str) -> "TessalinkError":
        """The same failure, told about the file ``name`` on the handheld."""
        return type(self)(self.code, detail=self.detail, circumstances=self._circumstances._replace(name=name))

    def __str__(self) -> str:
        # The caller's time-out is no result of the library's: the tool, too,
        # tells it without the cancel's code.
        timed_out = self.code == 999 and self._circumstances.timeout > 0
        text = self.message if timed_out else f"{self.message} (result {self.code})"
        more = self.detail or self.next_step
        if "\n" in more:  # several lines of advice: each on a line of its own
            return text + "".join(f"\n  {line}" for line in more.split("\n"))
        return f"{text}: {more}" if more else text


class NoConnection(TessalinkError):
    """-999: the port could not be opened, is no serial device or is in use,
    a setting is unusable, or the device went away during the call."""


class LocalFileError(TessalinkError):
    """-500: a local file could not be opened, read or written."""


class Cancelled(TessalinkError):
    """999: the call was cancelled by the progress callback or Ctrl-C."""


class TimedOut(Cancelled):
    """999: the Link's ``timeout`` ended the call: nothing came from the
    handheld for that many seconds."""


class ProtocolError(TessalinkError):
    """-100 to -103: the packet exchange with the handheld failed."""


class BlockError(TessalinkError):
    """-1 to -6: the block exchange of link mode 1 failed."""


def _kind_of(code: int, circumstances: Circumstances) -> Type[TessalinkError]:
    if code == -999:
        return NoConnection
    if code == -500:
        return LocalFileError
    if code == 999:
        return TimedOut if circumstances.timeout > 0 else Cancelled
    if -103 <= code <= -100:
        return ProtocolError
    if -6 <= code <= -1:
        return BlockError
    return TessalinkError


def error_for(code: int, detail: str = "", circumstances: Circumstances = Circumstances()) -> TessalinkError:
    """The exception for a failed result: the subclass of its kind, in the
    tool's words for the circumstances."""
    return _kind_of(code, circumstances)(code, detail=detail, circumstances=circumstances)
