"""Backups as a history of snapshots, in the same form as ``tessalink
backup``: each a directory ``DIR/<UTC time>/`` (such as
``2026-12-13T112233Z``) with the files and a manifest
``.tessalink-manifest.json`` (each file's name, size and SHA-256), made under
a staging name and renamed into place only once whole and synced; files
unchanged since the previous snapshot are hard links to it; ``DIR/latest``
links to the newest good snapshot.

:func:`snapshots` lists a directory's history; :meth:`tessalink.Link.backup`
makes a snapshot.
"""

import contextlib
import errno
import fcntl
import hashlib
import json
import os
import re
import shutil
import time
from typing import Iterator, List, NamedTuple, Optional, Sequence, Tuple, Union

from .errors import LocalFileError

__all__ = ["Snapshot", "SnapshotFile", "snapshots"]

MANIFEST_NAME = ".tessalink-manifest.json"
LATEST_NAME = "latest"
_FORMAT = "tessalink-snapshot 1"
_NAME = re.compile(r"^\d{4}-\d{2}-\d{2}T\d{6}Z(?:-([1-9]\d{0,8}))?$")
_STAGING = re.compile(r"^\.tessalink-.*\.part$")
_SHA256 = re.compile(r"^[0-9a-f]{64}$")
_CHUNK = 64 * 1024

Path = Union[str, "os.PathLike[str]"]


class SnapshotFile(NamedTuple):
    """A file of a snapshot as its manifest records it. The name is bytes
    decoded with surrogate escapes: a name of any bytes stays a name."""

    name: str
    size: int
    sha256: str


class Snapshot(NamedTuple):
    """One snapshot of a backup directory, with what changed against the one
    before it. ``problem`` is why its manifest cannot be read ("" when it
    can); ``good``: readable and not marked."""

    name: str
    path: str
    made: str
    listed: int
    marked: bool
    mark: str
    files: Tuple[SnapshotFile, ...]
    problem: str
    compared_with: str
    added: Tuple[str, ...]
    changed: Tuple[str, ...]
    removed: Tuple[str, ...]

    @property
    def good(self) -> bool:
        return not self.problem and not self.marked

    @property
    def bytes(self) -> int:
        return sum(file.size for file in self.files)


def is_snapshot_name(name: str) -> bool:
    match = _NAME.match(name)
    return match is not None and (match.group(1) is None or int(match.group(1)) >= 2)


def _order(name: str) -> Tuple[str, int]:
    match = _NAME.match(name)
    return name[:18], int(match.group(1)) if match and match.group(1) else 1


def snapshot_name(made: float, sequence: int = 1) -> str:
    name = time.strftime("%Y-%m-%dT%H%M%SZ", time.gmtime(made))
    return name if sequence <= 1 else f"{name}-{sequence}"


def next_snapshot_name(newest: str, made: float) -> str:
    """The name of a snapshot made at that time after the newest one: its
    time's, unless that would not sort after the newest (a clock set back,
    the same second), then the newest's time with the next sequence."""
    name = snapshot_name(made)
    if not newest or _order(newest) < _order(name):
        return name
    return f"{newest[:18]}-{_order(newest)[1] + 1}"


def name_problem(name: str) -> str:
    """Why a name cannot be a file of a snapshot, or ""."""
    if name in ("", ".", "..") or "/" in name or "\0" in name or "\r" in name:
        return f"{name!r} cannot be the name of a file"
    if _STAGING.match(name) or name == MANIFEST_NAME:
        return f"{name!r} is a name the tool keeps for its own files"
    return ""


def read_manifest(text: bytes) -> Tuple[dict, List[SnapshotFile]]:
    """The manifest's fields and files; ValueError when it is damaged."""
    try:
        manifest = json.loads(text)
        if not isinstance(manifest, dict) or manifest.get("format") != _FORMAT:
            raise ValueError("the manifest is of an unknown format")
        fields = {key: manifest[key] for key in ("name", "made", "listed", "marked", "mark")}
        files, seen = [], set()
        for entry in manifest["files"]:
            name = entry["name"]
            if "name_hex" in entry:
                name = os.fsdecode(bytes.fromhex(entry["name_hex"]))
            size, sha256 = entry["size"], entry["sha256"]
            if not isinstance(size, int) or isinstance(size, bool) or size < 0 or not isinstance(sha256, str) \
                    or not _SHA256.match(sha256) or name_problem(name) or name in seen:
                raise ValueError(f"the manifest's entry of {name!r} is damaged")
            seen.add(name)
            files.append(SnapshotFile(name, size, sha256))
    except (KeyError, TypeError, AttributeError, json.JSONDecodeError, UnicodeDecodeError) as error:
        raise ValueError(f"the manifest is damaged: {error}") from None
    if not isinstance(fields["name"], str) or not is_snapshot_name(fields["name"]):
        raise ValueError("the manifest's snapshot name is not one of the tool's")
    return fields, files


def manifest_text(name: str, made: str, listed: int, mark: str, files: Sequence[SnapshotFile]) -> bytes:
    entries = []
    for file in files:
        raw = os.fsencode(file.name)
        entry = {"name": raw.decode("utf-8", "replace"), "size": file.size, "sha256": file.sha256}
        try:
            raw.decode("utf-8")
        except UnicodeDecodeError:
            entry["name_hex"] = raw.hex()
        entries.append(entry)
    manifest = {"format": _FORMAT, "name": name, "made": made, "listed": listed, "marked": bool(mark),
                "mark": mark, "files": entries}
    return (json.dumps(manifest, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def _changes(before: Sequence[SnapshotFile], after: Sequence[SnapshotFile]):
    old = {file.name: file for file in before}
    new = {file.name: file for file in after}
    added = tuple(sorted(name for name in new if name not in old))
    changed = tuple(sorted(name for name in new if name in old and old[name] != new[name]))
    removed = tuple(sorted(name for name in old if name not in new))
    return added, changed, removed


def guard_mark(previous_good: int, listed: int) -> str:
    """The mark of a snapshot whose handheld looks wiped or swapped: no
    file, or fewer than half the newest good snapshot's; "" otherwise."""
    if previous_good == 0 or (listed > 0 and listed * 2 >= previous_good):
        return ""
    return (f"the handheld listed {listed} {'file' if listed == 1 else 'files'}, the newest good snapshot "
            f"has {previous_good}: it looks wiped or swapped")


def snapshots(directory: Path) -> List[Snapshot]:
    """The snapshots of a backup directory, newest first, each compared with
    the one before it. A directory that is not there has none."""
    directory = os.fspath(directory)
    try:
        names = [name for name in os.listdir(directory)
                 if is_snapshot_name(name) and os.path.isdir(os.path.join(directory, name))
                 and not os.path.islink(os.path.join(directory, name))]
    except FileNotFoundError:
        return []
    read = []
    for name in sorted(names, key=_order, reverse=True):
        path = os.path.join(directory, name)
        try:
            with open(os.path.join(path, MANIFEST_NAME), "rb") as file:
                fields, files = read_manifest(file.read())
            problem = "" if fields["name"] == name else "the manifest is of another snapshot"
        except OSError:
            fields, files, problem = {}, [], "no readable manifest"
        except ValueError as error:
            fields, files, problem = {}, [], str(error)
        read.append((name, path, fields if not problem else {}, files if not problem else [], problem))
    history = []
    for index, (name, path, fields, files, problem) in enumerate(read):
        older = next((entry for entry in read[index + 1:] if not entry[4]), None)
        compared_with = older[0] if older and not problem else ""
        added, changed, removed = _changes(older[3] if compared_with else [], files) if not problem else ((), (), ())
        history.append(Snapshot(name, path, fields.get("made", ""), fields.get("listed", 0),
                                bool(fields.get("marked", False)), fields.get("mark", ""), tuple(files), problem,
                                compared_with, added, changed, removed))
    return history


def _sha256_of(path: str) -> Tuple[str, int]:
    digest, size = hashlib.sha256(), 0
    with open(path, "rb") as file:
        for chunk in iter(lambda: file.read(_CHUNK), b""):
            digest.update(chunk)
            size += len(chunk)
    return digest.hexdigest(), size


def _sync(path: str) -> None:
    descriptor = os.open(path, os.O_RDONLY)
    try:
        os.fsync(descriptor)
    finally:
        os.close(descriptor)


def _local_error(path: str, error: OSError) -> LocalFileError:
    return LocalFileError(-500, detail=f"{path}: {error.strerror or error}")


def _fresh_place(directory: str, make) -> str:
    """A new name of the staging rule (".tessalink-<pid>-<n>.part"), made by
    make(path), which fails with FileExistsError when it is taken."""
    for attempt in range(100):
        path = os.path.join(directory, f".tessalink-{os.getpid()}-{attempt}.part")
        try:
            make(path)
            return path
        except FileExistsError:
            continue
    raise LocalFileError(-500, detail=f"{directory}: no free staging name")


class SnapshotMaker:
    """One backup into a directory: opened (locked, a 0.2 directory refused,
    an interrupted run's leftovers removed), then the list's and the fetch's
    staging paths, then finish() after the fetch. Leaving the context
    without finish() leaves no new snapshot."""

    def __init__(self, directory: Path) -> None:
        self.directory = os.fspath(directory)
        self._lock: Optional[int] = None
        self._stack = contextlib.ExitStack()

    def __enter__(self) -> "SnapshotMaker":
        directory = self.directory
        try:
            entries = os.listdir(directory)
        except FileNotFoundError:
            entries = []
            try:
                os.mkdir(directory)
            except OSError as error:
                raise _local_error(directory, error) from None
        except OSError as error:
            raise _local_error(directory, error) from None
        has_snapshots = any(is_snapshot_name(name) or name == LATEST_NAME for name in entries)
        loose = [name for name in entries
                 if not _STAGING.match(name) and os.path.isfile(os.path.join(directory, name))]
        if loose and not has_snapshots:
            raise LocalFileError(-500, detail=(
                f"{directory} holds files directly (a backup made by tessalink 0.2), which stay as they are: "
                "back up into a new directory"))
        try:
            self._lock = os.open(directory, os.O_RDONLY)
            fcntl.flock(self._lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as error:
            if error.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
                raise LocalFileError(-500, detail=f"{directory}: another backup or prune is changing it") from None
            raise _local_error(directory, error) from None
        for name in os.listdir(directory):
            if _STAGING.match(name):
                path = os.path.join(directory, name)
                if os.path.isdir(path) and not os.path.islink(path):
                    shutil.rmtree(path, ignore_errors=True)
                else:
                    with contextlib.suppress(FileNotFoundError):
                        os.unlink(path)
        self.incoming = self._staging_directory()
        self.staging = self._staging_directory()
        return self

    def _staging_directory(self) -> str:
        path = _fresh_place(self.directory, lambda candidate: os.mkdir(candidate, 0o700))
        self._stack.callback(shutil.rmtree, path, True)
        return path

    def __exit__(self, *exc) -> None:
        self._stack.close()
        if self._lock is not None:
            os.close(self._lock)

    def finish(self, names: Sequence[str], fetched: Sequence[str], listed: int) -> Snapshot:
        history = snapshots(self.directory)
        previous = next((snapshot for snapshot in history if not snapshot.problem), None)
        good = next((snapshot for snapshot in history if snapshot.good), None)
        made = time.time()
        name = next_snapshot_name(history[0].name if history else "", made)
        mark = guard_mark(good.listed if good else 0, listed)
        before = {file.name: file for file in previous.files} if previous else {}
        files = []
        for local, stage in zip(names, fetched):
            sha256, size = _sha256_of(stage)
            file = SnapshotFile(local, size, sha256)
            kept = os.path.join(self.staging, local)
            if before.get(local) == file and _sha256_of(os.path.join(previous.path, local)) == (sha256, size):
                try:
                    os.link(os.path.join(previous.path, local), kept)
                    files.append(file)
                    continue
                except OSError:
                    pass
            _sync(stage)
            os.replace(stage, kept)
            files.append(file)
        manifest = os.path.join(self.staging, MANIFEST_NAME)
        with open(manifest, "wb") as out:
            out.write(manifest_text(name, time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(made)), listed, mark,
                                    files))
            out.flush()
            os.fsync(out.fileno())
        _sync(self.staging)
        target = os.path.join(self.directory, name)
        os.rename(self.staging, target)
        _sync(self.directory)
        if not mark:
            link = _fresh_place(self.directory, lambda candidate: os.symlink(name, candidate))
            os.replace(link, os.path.join(self.directory, LATEST_NAME))
            _sync(self.directory)
        return next(snapshot for snapshot in snapshots(self.directory) if snapshot.name == name)
