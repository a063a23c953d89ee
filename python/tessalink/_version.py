"""The release of the package: the library's, written once in its public
header (TESSALINK_VERSION in tessalink.h). A build or install of the package
copies it into the package as the file VERSION; run from the source tree,
the package reads the header itself."""

import re
from importlib import resources
from pathlib import Path

_FILE = "VERSION"
_HEADER_LINE = re.compile(r'^#define TESSALINK_VERSION "([0-9]+\.[0-9]+\.[0-9]+)"', re.MULTILINE)


def version_in_header(header_text: str) -> str:
    found = _HEADER_LINE.search(header_text)
    if found is None:
        raise RuntimeError("tessalink.h holds no TESSALINK_VERSION")
    return found.group(1)


def read_version() -> str:
    installed = resources.files(__package__).joinpath(_FILE)
    if installed.is_file():
        return installed.read_text(encoding="ascii").strip()
    header = Path(__file__).resolve().parents[2] / "include" / "tessalink.h"
    return version_in_header(header.read_text(encoding="utf-8"))
