"""Every failed result as its exception: the subclass of its kind, its code,
and the English message the command-line tool prints for it."""

import re
import subprocess
from pathlib import Path

import pytest

import tessalink
from tessalink.errors import Circumstances, error_for

from conftest import CLI

HEADER = Path(__file__).resolve().parents[2] / "include" / "tessalink.h"


def header_failures():
    """The failed results the public header defines (every KIVO_ERR_* and KIVO_CANCELLED)."""
    text = HEADER.read_text()
    return sorted(int(code) for code in
                  re.findall(r"#define KIVO_(?:ERR_\w+|CANCELLED)\s+\(?(-?\d+)\)?", text))


KINDS = {-999: tessalink.NoConnection, -500: tessalink.LocalFileError, 999: tessalink.Cancelled,
         -100: tessalink.ProtocolError, -101: tessalink.ProtocolError, -102: tessalink.ProtocolError,
         -103: tessalink.ProtocolError, -1: tessalink.BlockError, -2: tessalink.BlockError,
         -3: tessalink.BlockError, -4: tessalink.BlockError, -5: tessalink.BlockError,
         -6: tessalink.BlockError}


def test_every_failure_of_the_header_has_its_kind():
    assert header_failures() == sorted(KINDS)
    for code, kind in KINDS.items():
        error = error_for(code)
        assert type(error) is kind and isinstance(error, tessalink.TessalinkError)
        assert error.code == code and error.args == (code, error.message)


def test_a_result_outside_the_table_is_the_base_error():
    error = error_for(12345)
    assert type(error) is tessalink.TessalinkError
    assert str(error) == "unexpected result (result 12345)"


def test_the_messages_are_the_tools_words():
    if not CLI:
        pytest.skip("TESSALINK_CLI names no tool")
    help_text = subprocess.run([CLI, "--help"], capture_output=True, text=True, check=True).stdout
    tool_says = dict((int(code), message) for code, message in
                     re.findall(r"^ +\d+  result (-?\d+): (.*)$", help_text, re.MULTILINE))
    assert sorted(tool_says) == sorted(KINDS)
    for code, message in tool_says.items():
        assert error_for(code).message == message == tessalink.message_for(code)


# The circumstances choose the row as the tool chooses it: the caller's
# time-out, then the call's own words about its file, then a long silence,
# then the result's own row; the next step follows as in the tool's line.
@pytest.mark.parametrize("code, circumstances, kind, line", [
    (-100, Circumstances("get", "MEMO.TXT", "/dev/pts/9", 2), tessalink.ProtocolError,
     "the handheld did not send MEMO.TXT (result -100): is the name right? see `tessalink list`"),
    (-100, Circumstances("get", "", "/dev/pts/9", 2), tessalink.ProtocolError,
     "the handheld's reply was not the one expected (result -100): is the handheld in link mode 2? "
     "`tessalink detect` finds the mode"),
    (-101, Circumstances("delete", "OLD.TXT", "/dev/pts/9", 0), tessalink.ProtocolError,
     "the handheld did not delete OLD.TXT (result -101): is the name right? see `tessalink list`"),
    (-100, Circumstances("list", "", "/dev/pts/9", 0, silent=True), tessalink.ProtocolError,
     "no answer in mode 0 on /dev/pts/9 (result -100): check the mode with `tessalink detect`"),
    (-100, Circumstances("get", "MEMO.TXT", "/dev/pts/9", 1, silent=True), tessalink.ProtocolError,
     "the handheld did not send MEMO.TXT (result -100): is the name right? see `tessalink list`"),
    (999, Circumstances("get", "MEMO.TXT", "/dev/pts/9", 1, silent=True, timeout=2.5), tessalink.TimedOut,
     "no answer came in time: nothing from the handheld for 2.5 s on /dev/pts/9 in mode 1: "
     "is the handheld in link mode 1 and on this cable? `tessalink detect` finds the mode"),
    (999, Circumstances("get", "MEMO.TXT", "/dev/pts/9", 1), tessalink.Cancelled, "cancelled (result 999)"),
    (-1, Circumstances("text-recv", "", "/dev/pts/9", 2, silent=True), tessalink.BlockError,
     "no text came from the handheld for six minutes on /dev/pts/9 in mode 2 (result -1): start the sending "
     "of the text on the handheld, in link mode 2; --timeout SECONDS gives up sooner"),
    (-103, Circumstances("put", "NEW.TXT", "", None), tessalink.ProtocolError,
     "the handheld cancelled the packet exchange (result -103): see the handheld's screen, then try again"),
], ids=["get-names-the-file", "get-without-a-name", "delete-names-the-file", "silent", "the-call-before-silence",
        "timeout-first", "cancelled", "text-in-a-raw-mode", "no-row-for-the-call"])
def test_the_circumstances_choose_and_complete_the_words(code, circumstances, kind, line):
    error = error_for(code, circumstances=circumstances)
    assert type(error) is kind
    assert str(error) == line
    assert (error.name, error.device, error.mode) == (circumstances.name or None, circumstances.device or None,
                                                      circumstances.mode)


def test_a_detail_takes_the_place_of_the_next_step():
    error = error_for(-500, detail="memo.txt: No such file or directory")
    assert str(error) == ("a local file could not be opened, read or written (result -500): "
                          "memo.txt: No such file or directory")
    assert error.next_step == "check the file's name and permissions"


def test_advice_of_several_lines_follows_on_lines_of_its_own():
    error = tessalink.NoConnection(-999, message="no connection: /dev/ttyUSB0: busy: held by 77 (ModemManager)",
                                   next_step="end that program\nModemManager may probe it: put the line")
    assert str(error) == ("no connection: /dev/ttyUSB0: busy: held by 77 (ModemManager) (result -999)\n"
                          "  end that program\n  ModemManager may probe it: put the line")
