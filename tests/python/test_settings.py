"""The settings a Link takes when the program gives none, as the tool takes
them: the configuration file read to the same values, or refused with the
same words, as `tessalink config list` reads it; the environment over the
file; the program's arguments over both."""

import os
import subprocess

import pytest

import tessalink
from tessalink import _settings

from conftest import CLI

CONFIGS = {
    "plain": "mode = 1\ndevice = /dev/ttyUSB0\nbaud = 38400\nsend-block = 512\nrecv-block = 64\ntimeout = 2.5\n",
    "as-the-tool-writes-it": "# tessalink settings, written by `tessalink config set`\nmode = 0\ndevice = /dev/pts/4\n",
    "colon-spaces-and-comments": "; a comment\n  mode:2\n# another\ndevice=/dev/a b ; after a space\n\n",
    "hash-is-no-inline-comment": "mode = 1 # one\n",
    "a-key-given-again": "baud = 9600\nbaud = 19200\n",
    "a-refused-value-given-again": "mode = 7\nmode = 1\n",
    "continued-on-an-indented-line": "device = /dev/one\n  /dev/two\n",
    "byte-order-mark-and-cr-lf": "\ufeffmode = 2\r\ntimeout = 1e1\r\n",
    "keys-keep-their-case": "Mode = 1\n",
    "unknown-key": "mode = 1\nmdoe = 2\n",
    "a-section": "mode = 1\n[link]\nbaud = 9600\n",
    "the-default-section": "[DEFAULT]\nbaud = 9600\n",
    "no-delimiter": "mode = 1\njust words\nmode = 9\n",
    "empty-device": "device =\n",
    "signed-speed": "baud = +5\n",
    "block-too-small": "send-block = 3\n",
    "timeout-zero": "timeout = 0\n",
    "timeout-over-a-day": "timeout = 86401\n",
    "leading-zero": "mode = 01\n",
    "backup-directory": "backup-dir = /srv/memo backups\n",
    "relative-backup-directory": "backup-dir = backups\n",
    "empty": "",
}


def tool_reads(config_home):
    found = subprocess.run([CLI, "config", "list"], capture_output=True, text=True,
                           env={**os.environ, "XDG_CONFIG_HOME": str(config_home)})
    if found.returncode != 0:
        return found.stderr.strip().removeprefix("tessalink config list: ")
    return dict(line.split(" = ", 1) for line in found.stdout.splitlines())


@pytest.mark.parametrize("text", CONFIGS.values(), ids=CONFIGS.keys())
def test_the_file_reads_as_the_tool_reads_it(text, tmp_path):
    if not CLI:
        pytest.skip("TESSALINK_CLI names no tool")
    (tmp_path / "tessalink").mkdir()
    path = tmp_path / "tessalink" / "config"
    path.write_bytes(text.encode("utf-8"))
    try:
        python_reads = _settings.read_config(str(path))
    except ValueError as error:
        python_reads = str(error)
    assert python_reads == tool_reads(tmp_path)


@pytest.mark.parametrize("environment, path", [
    ({"XDG_CONFIG_HOME": "/x/config", "HOME": "/home/me"}, "/x/config/tessalink/config"),
    ({"XDG_CONFIG_HOME": "relative", "HOME": "/home/me"}, "/home/me/.config/tessalink/config"),
    ({"HOME": "/home/me"}, "/home/me/.config/tessalink/config"),
    ({}, None),
])
def test_where_the_file_is(environment, path):
    assert _settings.config_path(environment) == path


@pytest.fixture
def config(tmp_path, monkeypatch):
    """Writes the user's configuration file; the environment holds none of
    the settings' variables."""
    for variable in ("TESSALINK_MODE", "TESSALINK_BAUD", "TESSALINK_SEND_BLOCK", "TESSALINK_RECV_BLOCK",
                     "TESSALINK_TIMEOUT", "TESSALINK_COM1", "TESSALINK_COM2"):
        monkeypatch.delenv(variable, raising=False)
    monkeypatch.setenv("XDG_CONFIG_HOME", str(tmp_path))
    (tmp_path / "tessalink").mkdir()

    def write(text):
        (tmp_path / "tessalink" / "config").write_text(text)
        return tmp_path / "tessalink" / "config"
    return write


FILE = "mode = 0\ndevice = /dev/from-file\nbaud = 38400\nsend-block = 512\nrecv-block = 64\ntimeout = 2.5\n"


@pytest.mark.parametrize("environment, arguments, expected", [
    ({}, {}, dict(mode=0, device="/dev/from-file", baud=38400, send_block=512, recv_block=64, timeout=2.5)),
    ({"TESSALINK_MODE": "2", "TESSALINK_BAUD": "57600", "TESSALINK_TIMEOUT": "7", "TESSALINK_RECV_BLOCK": ""},
     {}, dict(mode=2, device="/dev/from-file", baud=57600, send_block=512, recv_block=64, timeout=7.0)),
    ({"TESSALINK_COM1": "/dev/from-environment", "TESSALINK_COM2": "/dev/of-port-2"}, {},
     dict(mode=0, device="/dev/from-environment")),
    ({"TESSALINK_COM1": "/dev/of-port-1"}, {"port": 2}, dict(port=2, device="/dev/from-file")),
    ({"TESSALINK_MODE": "2", "TESSALINK_COM1": "/dev/x"},
     dict(mode=1, device="/dev/given", baud=9600, send_block=256, recv_block=128, timeout=1),
     dict(mode=1, device="/dev/given", baud=9600, send_block=256, recv_block=128, timeout=1)),
], ids=["the-file", "the-environment-over-the-file", "the-ports-own-variable", "the-port-given",
        "the-arguments-over-both"])
def test_the_layers(config, monkeypatch, environment, arguments, expected):
    config(FILE)
    for variable, value in environment.items():
        monkeypatch.setenv(variable, value)
    link = tessalink.Link(**arguments)
    assert {key: getattr(link, key) for key in expected} == expected


def test_without_a_file_or_a_variable_the_defaults(config):
    link = tessalink.Link()
    assert (link.mode, link.device, link.baud, link.timeout) == (2, None, None, None)


@pytest.mark.parametrize("variable, value, words", [
    ("TESSALINK_MODE", "3", "TESSALINK_MODE: link mode 3 does not exist: the modes are 0, 1 and 2"),
    ("TESSALINK_SEND_BLOCK", "9000", "TESSALINK_SEND_BLOCK: unusable block size 9000: the packets take 4 to 8192 bytes"),
    ("TESSALINK_TIMEOUT", "soon", "TESSALINK_TIMEOUT: time-out soon is not a number of seconds above 0 (at most a day)"),
])
def test_a_variable_the_tool_would_refuse(config, monkeypatch, variable, value, words):
    monkeypatch.setenv(variable, value)
    with pytest.raises(ValueError) as raised:
        tessalink.Link()
    assert str(raised.value) == words


def test_a_file_the_tool_would_refuse(config):
    path = config("mode = 1\nspeed = 9600\n")
    with pytest.raises(ValueError) as raised:
        tessalink.Link(mode=2)
    assert str(raised.value) == (f'{path}, line 2: unknown setting "speed" (the settings: mode, device, baud, '
                                 'send-block, recv-block, timeout, backup-dir)')
