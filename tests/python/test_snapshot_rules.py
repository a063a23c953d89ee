"""The rules of tessalink.snapshots that touch no handheld, held to the
tool's: the names and their order, the guard, a damaged manifest."""

import json

import pytest

from tessalink import _snapshots as rules

# 1797160953: 2026-12-13 11:22:33 UTC.
NOW = 1797160953


@pytest.mark.parametrize("newest, expected", [
    ("", "2026-12-13T112233Z"),
    ("2026-12-13T112200Z", "2026-12-13T112233Z"),
    ("2026-12-13T112233Z", "2026-12-13T112233Z-2"),
    ("2026-12-13T112233Z-9", "2026-12-13T112233Z-10"),
    ("2027-01-01T000000Z", "2027-01-01T000000Z-2"),  # the clock set back
])
def test_a_new_name_sorts_after_the_newest(newest, expected):
    assert rules.next_snapshot_name(newest, NOW) == expected
    assert rules.is_snapshot_name(expected)


@pytest.mark.parametrize("name, valid", [
    ("2026-12-13T112233Z", True), ("2026-12-13T112233Z-2", True), ("2026-12-13T112233Z-1", False),
    ("2026-12-13T112233Z-02", False), ("latest", False), ("..", False), ("2026-12-13T11:22:33Z", False),
])
def test_only_the_tools_names_are_snapshots(name, valid):
    assert rules.is_snapshot_name(name) == valid


@pytest.mark.parametrize("previous_good, listed, marked", [
    (0, 0, False), (3, 0, True), (4, 2, False), (4, 1, True), (5, 2, True), (5, 3, False), (2, 40, False),
])
def test_the_guard_marks_none_or_under_half(previous_good, listed, marked):
    assert bool(rules.guard_mark(previous_good, listed)) == marked


def sample():
    return rules.manifest_text("2026-12-13T112233Z", "2026-12-13T11:22:33Z", 2, "",
                               [rules.SnapshotFile("MEMO.TXT", 3, "a" * 64),
                                rules.SnapshotFile("\udc83\udc81.TXT", 0, "b" * 64)])


def test_a_manifest_reads_back_names_of_any_bytes_included():
    fields, files = rules.read_manifest(sample())
    assert fields["listed"] == 2 and not fields["marked"]
    assert [file.name for file in files] == ["MEMO.TXT", "\udc83\udc81.TXT"]


@pytest.mark.parametrize("change", [
    lambda m: m.pop("files"),
    lambda m: m.update(format="tessalink-snapshot 9"),
    lambda m: m["files"][0].update(size=-3),
    lambda m: m["files"][0].update(size="3"),
    lambda m: m["files"][0].update(sha256="abc"),
    lambda m: m["files"][0].update(name="../../etc/passwd"),
    lambda m: m["files"][0].update(name=".tessalink-manifest.json"),
    lambda m: m["files"][1].update(name_hex=b"MEMO.TXT".hex()),
    lambda m: m.update(name="../x"),
], ids=["no-files", "format", "negative-size", "size-as-text", "short-hash", "path", "manifest-name",
        "name-twice", "snapshot-name"])
def test_a_damaged_manifest_is_refused(change):
    manifest = json.loads(sample())
    change(manifest)
    with pytest.raises(ValueError):
        rules.read_manifest(json.dumps(manifest).encode())
