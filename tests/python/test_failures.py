"""Failures that need no handheld: ports that cannot be used, local files
that cannot be read or written, and arguments the library cannot take, which
are refused before the library is called."""

import fcntl
import os
import subprocess

import pytest

import tessalink
from conftest import CLI


@pytest.fixture
def busy_terminal():
    """A pseudo-terminal that another opener holds locked, as a port is held."""
    controller, terminal = os.openpty()
    fcntl.flock(terminal, fcntl.LOCK_EX)
    yield os.ttyname(terminal)
    os.close(terminal)
    os.close(controller)


@pytest.mark.parametrize("mode", [0, 1, 2])
@pytest.mark.parametrize("kind", ["not-serial", "missing", "a-directory", "busy"])
def test_a_device_that_cannot_be_the_port_is_named_with_the_reason_as_the_tool_does(mode, kind, tmp_path,
                                                                                   busy_terminal, capfd):
    device = {"not-serial": "/dev/null", "missing": str(tmp_path / "no-such-tty"), "a-directory": str(tmp_path),
              "busy": busy_terminal}[kind]
    capfd.readouterr()
    with pytest.raises(tessalink.NoConnection) as raised:
        tessalink.Link(mode, device=device).list()
    # Told once, by the exception: the library's own line is turned off
    # (KIVO_SetMessageBoxes(0)).
    assert capfd.readouterr().err == ""
    assert raised.value.code == -999 and raised.value.device == device and raised.value.mode == mode
    assert raised.value.message.startswith(f"no connection: {device}: ")
    if kind == "busy":  # the port doctor's words: it names the holder, this process
        assert raised.value.message == f"no connection: {device}: busy: held by {os.getpid()} ({_program_name()})"
    if not CLI:
        pytest.skip("TESSALINK_CLI names no tool")
    tool = subprocess.run([CLI, "list", "--mode", str(mode), "--device", device], capture_output=True, text=True)
    assert tool.stderr == f"tessalink list: {raised.value}\n"


def _program_name() -> str:
    with open(f"/proc/{os.getpid()}/comm", encoding="utf-8") as comm:
        return comm.read().strip()


@pytest.mark.parametrize("tool", ["/nonexistent/tessalink", "/bin/false"], ids=["missing", "failing"])
def test_without_a_tool_to_ask_a_busy_port_is_told_in_simpler_words(tool, busy_terminal, monkeypatch):
    monkeypatch.setenv("TESSALINK_TOOL", tool)
    with pytest.raises(tessalink.NoConnection) as raised:
        tessalink.Link(2, device=busy_terminal).list()
    assert raised.value.message == f"no connection: {busy_terminal}: busy: another program has it open"


def test_the_tool_is_found_in_the_install_that_holds_the_library(tmp_path, monkeypatch):
    from tessalink import _port_doctor
    (tmp_path / "lib" / "x86_64-linux-gnu").mkdir(parents=True)
    (tmp_path / "bin").mkdir()
    installed_tool = tmp_path / "bin" / "tessalink"
    installed_tool.write_text("#!/bin/sh\n")
    installed_tool.chmod(0o755)
    monkeypatch.delenv("TESSALINK_TOOL", raising=False)
    monkeypatch.setenv("PATH", str(tmp_path / "empty"))
    monkeypatch.setattr(_port_doctor, "installed_library",
                        lambda: [str(tmp_path / "lib" / "x86_64-linux-gnu" / "libTessalink.so.0")])
    assert _port_doctor.tool() == str(installed_tool)
    monkeypatch.setattr(_port_doctor, "installed_library", lambda: [])
    assert _port_doctor.tool() is None


def test_local_files_that_cannot_be_used(tmp_path):
    link = tessalink.Link(2, device="/nonexistent/tty")
    with pytest.raises(tessalink.LocalFileError) as raised:
        link.put(tmp_path / "missing.bin", "MISSING.BIN")
    assert raised.value.code == -500
    assert str(tmp_path / "missing.bin") in raised.value.detail
    with pytest.raises(tessalink.LocalFileError) as raised:
        link.put(tmp_path, "A-DIRECTORY")
    assert str(tmp_path) in str(raised.value)
    with pytest.raises(tessalink.LocalFileError):
        link.get("MEMO.TXT", tmp_path / "no-such-dir" / "memo.txt")


@pytest.mark.parametrize("call", [
    lambda link: link.put(b"x", "BAD\rNAME"),
    lambda link: link.put(b"x", ""),
    lambda link: link.put_many([(b"x", "A"), ("bad\rpath", "B")]),
    lambda link: link.get("A\0B"),
    lambda link: link.send_text(b"a\0b"),
    lambda link: link.put(b"x", "X", variant=3),
    lambda link: link.put(b"x", "X", variant=2),  # a mode-0 link
    lambda link: link.put(b"x", "\u20ac.TXT"),  # not in the code page
], ids=["cr-in-name", "empty-name", "cr-in-path", "zero-in-name", "zero-in-text", "variant-3",
        "variant-2-in-mode-0", "name-outside-the-code-page"])
def test_arguments_the_library_cannot_take(call):
    # A call that reached the library would fail with NoConnection here.
    with pytest.raises(ValueError):
        call(tessalink.Link(0, device="/nonexistent/tty"))


@pytest.mark.parametrize("settings", [
    {"mode": 3}, {"mode": True}, {"mode": 2, "port": 65536}, {"mode": 2, "port": -1},
    {"mode": 2, "baud": 0}, {"mode": 2, "baud": 2**31}, {"mode": 2, "send_block": 2**31},
])
def test_settings_outside_their_range(settings):
    with pytest.raises(ValueError):
        tessalink.Link(**settings)
