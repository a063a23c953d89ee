"""Link.backup and tessalink.snapshots against the emulated handheld: the
snapshots they make are the tool's (its verify and backups read them), what
two backups share and tell, the guard's mark, and a backup of 0.2 left
alone."""

import json
import os
import subprocess

import pytest

import tessalink

from conftest import CLI


@pytest.fixture
def link(handheld):
    return tessalink.Link(handheld.mode, device=handheld.device)


@pytest.fixture
def handheld_files(handheld):
    """The handheld's storage emptied before and after the test."""
    def empty():
        for entry in handheld.files.iterdir():
            entry.unlink()
    empty()
    yield handheld.files
    empty()


def test_two_backups_share_unchanged_files_and_tell_the_changes(link, handheld_files, tmp_path):
    (handheld_files / "KEEP.TXT").write_bytes(b"unchanged\r\n")
    (handheld_files / "EDIT.TXT").write_bytes(b"first\r\n")
    (handheld_files / "GONE.BIN").write_bytes(os.urandom(2000))
    backup = tmp_path / "backup"
    first = link.backup(backup)
    assert first.good and first.compared_with == ""
    assert sorted(file.name for file in first.files) == ["EDIT.TXT", "GONE.BIN", "KEEP.TXT"]
    for file in first.files:
        assert (backup / first.name / file.name).read_bytes() == (handheld_files / file.name).read_bytes()

    (handheld_files / "EDIT.TXT").write_bytes(b"second, longer\r\n")
    (handheld_files / "GONE.BIN").unlink()
    (handheld_files / "NEW.TXT").write_bytes(b"new\r\n")
    second = link.backup(backup)
    assert (second.added, second.changed, second.removed) == (("NEW.TXT",), ("EDIT.TXT",), ("GONE.BIN",))
    assert os.stat(backup / first.name / "KEEP.TXT").st_ino == os.stat(backup / second.name / "KEEP.TXT").st_ino
    assert os.readlink(backup / "latest") == second.name
    assert [snapshot.name for snapshot in tessalink.snapshots(backup)] == [second.name, first.name]
    assert not [name for name in os.listdir(backup) if name.startswith(".")]

    # The tool reads what the package wrote.
    assert subprocess.run([CLI, "verify", str(backup)], capture_output=True).returncode == 0
    listed = json.loads(subprocess.run([CLI, "backups", str(backup), "--json"], capture_output=True,
                                       check=True).stdout)
    assert (listed[0]["added"], listed[0]["changed"], listed[0]["removed"]) == (["NEW.TXT"], ["EDIT.TXT"],
                                                                                ["GONE.BIN"])


def test_an_emptied_handheld_gives_a_marked_snapshot(link, handheld_files, tmp_path):
    (handheld_files / "A.TXT").write_bytes(b"a")
    (handheld_files / "B.TXT").write_bytes(b"b")
    backup = tmp_path / "backup"
    good = link.backup(backup)
    for entry in handheld_files.iterdir():
        entry.unlink()
    wiped = link.backup(backup)
    assert wiped.marked and not wiped.good
    assert "listed 0 files" in wiped.mark and "2" in wiped.mark
    assert os.readlink(backup / "latest") == good.name


def test_a_backup_of_the_older_kind_is_left_alone(link, handheld_files, tmp_path):
    (handheld_files / "A.TXT").write_bytes(b"new")
    old = tmp_path / "old"
    old.mkdir()
    (old / "A.TXT").write_bytes(b"old copy")
    with pytest.raises(tessalink.LocalFileError, match="new directory"):
        link.backup(old)
    assert os.listdir(old) == ["A.TXT"] and (old / "A.TXT").read_bytes() == b"old copy"
    assert tessalink.snapshots(tmp_path / "none") == []


def test_a_damaged_manifest_is_told_not_trusted(link, handheld_files, tmp_path):
    (handheld_files / "A.TXT").write_bytes(b"a")
    backup = tmp_path / "backup"
    made = link.backup(backup)
    (backup / made.name / ".tessalink-manifest.json").write_bytes(b'{"format": "tessalink-snapshot 1"')
    [snapshot] = tessalink.snapshots(backup)
    assert snapshot.problem and not snapshot.good
