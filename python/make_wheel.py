"""Makes the wheel of the package tessalink from an installed copy of it:
what `cmake --install` puts beside the library (the results table, where the
library went) goes into the wheel as it is, so that pip installs the same
package into any virtual environment, without network, setuptools or wheel.

    python3 make_wheel.py PACKAGE_DIR PYPROJECT VERSION OUT_DIR

A wheel is a zip file with the package and a .dist-info folder: METADATA (the
project's fields of pyproject.toml), WHEEL (its format and tags) and RECORD
(every file with its hash and size).
"""

import base64
import hashlib
import sys
import tomllib
import zipfile
from pathlib import Path
from typing import List, Tuple

# Every entry gets the same date, so that one input gives the same wheel.
_ENTRY_DATE = (1980, 1, 1, 0, 0, 0)


def _metadata(project: dict, version: str) -> str:
    fields = [("Metadata-Version", "2.1"), ("Name", project["name"]), ("Version", version),
              ("Summary", project["description"]), ("Requires-Python", project["requires-python"])]
    fields += [("Classifier", classifier) for classifier in project.get("classifiers", [])]
    return "".join(f"{key}: {value}\n" for key, value in fields)


_WHEEL = "Wheel-Version: 1.0\nGenerator: tessalink make_wheel.py\nRoot-Is-Purelib: true\nTag: py3-none-any\n"


def _record_line(name: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return f"{name},sha256={digest},{len(data)}\n"


def _package_files(package: Path) -> List[Tuple[str, bytes]]:
    return [(f"{package.name}/{path.relative_to(package).as_posix()}", path.read_bytes())
            for path in sorted(package.rglob("*"))
            if path.is_file() and "__pycache__" not in path.parts and path.suffix != ".pyc"]


def make_wheel(package: Path, pyproject: Path, version: str, out: Path) -> Path:
    project = tomllib.loads(pyproject.read_text(encoding="utf-8"))["project"]
    name = project["name"]
    dist_info = f"{name}-{version}.dist-info"
    entries = _package_files(package)
    entries += [(f"{dist_info}/METADATA", _metadata(project, version).encode("utf-8")),
                (f"{dist_info}/WHEEL", _WHEEL.encode("ascii"))]
    record_name = f"{dist_info}/RECORD"
    record = "".join(_record_line(entry, data) for entry, data in entries) + f"{record_name},,\n"
    entries.append((record_name, record.encode("utf-8")))

    out.mkdir(parents=True, exist_ok=True)
    wheel = out / f"{name}-{version}-py3-none-any.whl"
    with zipfile.ZipFile(wheel, "w", zipfile.ZIP_DEFLATED) as archive:
        for entry, data in entries:
            info = zipfile.ZipInfo(entry, _ENTRY_DATE)
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    return wheel


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("\n\n")[1])
    print(make_wheel(Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], Path(sys.argv[4])))
