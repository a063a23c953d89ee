"""The build of the package takes two things of the project's tree into it:
the results table of the messages/ folder (the English messages its
exceptions carry, the same table the command-line tool is built from), and
the release, written once in the library's public header. The rest is in
pyproject.toml."""

import os
import re
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py

TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
TABLE = os.path.join(TREE, "messages", "results.tsv")
HEADER = os.path.join(TREE, "include", "tessalink.h")


def header_version() -> str:
    if not os.path.isfile(HEADER):
        raise SystemExit(f"the library's header {os.path.normpath(HEADER)} is missing: build from the project's tree")
    with open(HEADER, encoding="utf-8") as header:
        found = re.search(r'^#define TESSALINK_VERSION "([0-9]+\.[0-9]+\.[0-9]+)"', header.read(), re.MULTILINE)
    if found is None:
        raise SystemExit(f"{os.path.normpath(HEADER)} holds no TESSALINK_VERSION")
    return found.group(1)


class BuildWithTheResultsTable(build_py):
    def run(self) -> None:
        super().run()
        if not os.path.isfile(TABLE):
            raise SystemExit(f"the results table {os.path.normpath(TABLE)} is missing: build from the project's tree")
        package = os.path.join(self.build_lib, "tessalink")
        shutil.copyfile(TABLE, os.path.join(package, "results.tsv"))
        with open(os.path.join(package, "VERSION"), "w", encoding="ascii") as version:
            version.write(header_version() + "\n")


setup(version=header_version(), cmdclass={"build_py": BuildWithTheResultsTable})
