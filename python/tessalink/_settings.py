"""The settings a Link takes when the program does not give them, as the
command-line tool takes them: the environment over the user's configuration
file, the file over the defaults (the program's own arguments win over
both).

The file is ``$XDG_CONFIG_HOME/tessalink/config`` (an absolute
XDG_CONFIG_HOME only), else ``~/.config/tessalink/config``: one
``key = value`` (or ``key: value``) a line, comments after ``#`` or ``;`` at
the start of a line and after `` ;`` within one, a line indented under a
setting continues it (its last line counts), and a key given again takes the
later value. The keys and their variables: mode (TESSALINK_MODE), device
(TESSALINK_COM<port>, the port's own, which the library reads), baud,
send-block, recv-block, timeout and backup-dir, the page's backup directory
(TESSALINK_BAUD...). A value the tool
would refuse is refused here with the tool's words, naming where it came
from.
"""

import configparser
import functools
import os
import re
from typing import Dict, Iterable, Iterator, List, Mapping, NamedTuple, Optional, Tuple

KEYS = ("mode", "device", "baud", "send-block", "recv-block", "timeout", "backup-dir")
_KEY_LIST = ", ".join(KEYS)
_BLOCK_SIZES = (4, 8192)  # what the packets take
_INT32_MAX = 2**31 - 1
_MAX_TIMEOUT_SECONDS = 24 * 3600
_DECIMAL = re.compile(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
# The name of the part before any section header: no line of a text file
# can be this header.
_TOP = "\0"


def config_path(environment: Mapping[str, str] = os.environ) -> Optional[str]:
    """The configuration file's path; None when neither XDG_CONFIG_HOME nor
    HOME says where it is."""
    config_home = environment.get("XDG_CONFIG_HOME", "")
    if config_home.startswith("/"):
        return f"{config_home}/tessalink/config"
    home = environment.get("HOME", "")
    return f"{home}/.config/tessalink/config" if home else None


def environment_variable(key: str, port: int) -> str:
    """TESSALINK_MODE, TESSALINK_SEND_BLOCK...; the device's is the port's,
    TESSALINK_COM<port>."""
    return f"TESSALINK_COM{port}" if key == "device" else "TESSALINK_" + key.upper().replace("-", "_")


def _whole_number_problem(value: str, low: int, high: int, problem: str) -> str:
    if re.fullmatch(r"[0-9]{1,12}", value) and low <= int(value) <= high:
        return ""
    return problem


def value_problem(key: str, value: str) -> str:
    """What is wrong with the value for the key, in the tool's words, or ""."""
    if key == "mode":
        return _whole_number_problem(value, 0, 2, f"link mode {value} does not exist: the modes are 0, 1 and 2")
    if key == "device":
        return "the device is empty: give the path of the serial device or pseudo-terminal" if not value else ""
    if key == "baud":
        return _whole_number_problem(value, 1, _INT32_MAX, f"speed {value} is not a whole number of bit/s above 0")
    if key in ("send-block", "recv-block"):
        low, high = _BLOCK_SIZES
        return _whole_number_problem(value, low, high,
                                     f"unusable block size {value}: the packets take {low} to {high} bytes")
    if key == "timeout":
        if _DECIMAL.fullmatch(value) and 0 < float(value) <= _MAX_TIMEOUT_SECONDS:
            return ""
        return f"time-out {value} is not a number of seconds above 0 (at most a day)"
    if key == "backup-dir":
        if not value.startswith("/"):
            return f"backup directory {value} is no absolute path: give one that starts with /"
        if any(ord(c) < 0x20 or ord(c) == 0x7F for c in value):
            return "the backup directory holds a control character"
        return ""
    return f'unknown setting "{key}" (the settings: {_KEY_LIST})'


class _Given(NamedTuple):
    section: str
    key: str
    parts: List[str]  # the value's lines: one, or more where indented lines continue it
    line: int


class _Reading:
    """The file's lines as the parser reads them, behind the header of the
    part before any section; and every value the parser takes, with the line
    it was on: the tool's words name the line of a value it refuses."""

    def __init__(self, lines: Iterable[str]) -> None:
        self._lines = lines
        self.line = 0
        self.given: List[_Given] = []

    def __iter__(self) -> Iterator[str]:
        yield f"[{_TOP}]\n"
        for self.line, text in enumerate(self._lines, start=1):
            yield text


class _Options(dict):
    """The parser's dictionary of sections and of each section's options.
    While it reads, a value is the list of its lines (continuation lines are
    appended to it), which is noted as given."""

    def __init__(self, reading: _Reading) -> None:
        super().__init__()
        self._reading = reading
        self.section = ""

    def __setitem__(self, key: str, value) -> None:
        super().__setitem__(key, value)
        if isinstance(value, _Options):
            value.section = key
        elif isinstance(value, list):
            self._reading.given.append(_Given(self.section, key, value, self._reading.line))


def _problems(given: _Given) -> Iterator[Tuple[int, str]]:
    if given.section != _TOP:
        yield given.line, f'sections are not used: "{given.key}" stands under [{given.section}]'
    for offset, part in enumerate(given.parts):
        problem = value_problem(given.key, part)
        if problem:
            yield given.line + offset, problem


def read_config(path: Optional[str]) -> Dict[str, str]:
    """The settings of the file, by key; a missing file (or none) holds
    none. The first line the tool would refuse raises ValueError in its
    words: "<path>, line 3: unknown setting "mdoe" (...)"."""
    values: Dict[str, str] = {}
    if path is None:
        return values
    try:
        with open(path, encoding="utf-8-sig", errors="surrogateescape") as file:
            lines = file.readlines()
    except FileNotFoundError:
        return values
    except OSError as error:
        raise ValueError(f"{path}: {error.strerror or error}") from error

    reading = _Reading(lines)
    parser = configparser.RawConfigParser(
        dict_type=functools.partial(_Options, reading), delimiters=("=", ":"), comment_prefixes=("#", ";"),
        inline_comment_prefixes=(";",), strict=False, empty_lines_in_values=False,
        default_section=_TOP + "defaults")
    parser.optionxform = str  # keys keep their case, as the tool's
    problems = []
    try:
        parser.read_file(reading, path)
    except configparser.ParsingError as error:
        problems += [(line - 1, f'not a setting: write "key = value" (the settings: {_KEY_LIST})')
                     for line, _text in error.errors]
    for given in reading.given:
        problems += _problems(given)
        values[given.key] = given.parts[-1]
    if problems:
        line, problem = min(problems)
        raise ValueError(f"{path}, line {line}: {problem}")
    return values


class Outside:
    """The environment and the configuration file, as a Link takes them
    when the program does not give a setting. The file is read once, when
    made."""

    def __init__(self, environment: Mapping[str, str] = os.environ) -> None:
        self._environment = environment
        self._path = config_path(environment)
        self._file = read_config(self._path)

    def value(self, key: str, port: int = 0) -> Optional[str]:
        """The key's value from the environment (an empty variable is not
        set), else from the file; None when neither has it."""
        variable = environment_variable(key, port)
        value, source = self._environment.get(variable, ""), variable
        if not value:
            value, source = self._file.get(key), self._path
        if value is None:
            return None
        problem = value_problem(key, value)
        if problem:
            raise ValueError(f"{source}: {problem}")
        return value
