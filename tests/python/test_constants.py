"""The package's numbers are the public header's: each constant of
tessalink.link against the KIVO_* macro of the same name, and the version
against TESSALINK_VERSION."""

import re
from pathlib import Path

import pytest

import tessalink

HEADER = Path(__file__).resolve().parents[2] / "include" / "tessalink.h"


def header_macros():
    macros = {}
    for name, value in re.findall(r"^#define (\w+)\s+(0x[0-9A-Fa-f]+|[0-9]+|\"[^\"]*\")", HEADER.read_text(), re.M):
        macros[name] = value.strip('"') if value.startswith('"') else int(value, 0)
    return macros


MACROS = header_macros()


@pytest.mark.parametrize("name", ["MODE_COUNT", "BLOCK_SIZE_MIN", "BLOCK_SIZE_MAX", "BLOCK_SIZE_DEFAULT",
                                  "PUT_FILE2_BLOCK_SIZE", "FILE_SIZE_MAX"])
def test_a_number_is_the_headers(name):
    assert getattr(tessalink, name) == MACROS["KIVO_" + name]


def test_each_modes_defaults_are_the_headers():
    assert tessalink.MODE_COUNT == len(tessalink.DEFAULT_PORT) == len(tessalink.DEFAULT_BAUD)
    for mode in range(tessalink.MODE_COUNT):
        assert tessalink.DEFAULT_PORT[mode] == MACROS[f"KIVO_MODE{mode}_DEFAULT_PORT"]
        assert tessalink.DEFAULT_BAUD[mode] == MACROS[f"KIVO_MODE{mode}_DEFAULT_BAUD"]


def test_the_version_is_the_headers():
    assert tessalink.__version__ == MACROS["TESSALINK_VERSION"]
