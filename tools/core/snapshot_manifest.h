// What a snapshot of a backup directory records about itself, and the pure
// rules over it: the snapshot's name, its manifest (each file's name, size
// and SHA-256, the handheld's count and the guard's mark) as JSON text, the
// differences between two snapshots, the guard against a wiped or swapped
// handheld, and which snapshots a prune removes.
#ifndef TESSALINK_CORE_SNAPSHOT_MANIFEST_H
#define TESSALINK_CORE_SNAPSHOT_MANIFEST_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace core {

// The manifest's file name inside a snapshot directory. A handheld file of
// this name is refused, as the staging names are.
constexpr char kManifestName[] = ".tessalink-manifest.json";
// The link in the backup directory to the newest good snapshot.
constexpr char kLatestName[] = "latest";

// A snapshot's name: its UTC time of making, "2026-12-13T112233Z", with
// "-2", "-3", ... when several fall in the same second. Sortable, and safe on
// every file system (no colon).
std::string SnapshotName(std::time_t made, int sequence = 1);
// Whether a name is one of SnapshotName's (a hostile name is not).
bool IsSnapshotName(const std::string &name);
// Whether snapshot name a was made before b (both IsSnapshotName).
bool MadeBefore(const std::string &a, const std::string &b);
// The name of a snapshot made at that time after the newest one ("" for
// none): its time's, unless that would not sort after the newest (a clock
// set back, the same second), then the newest's time with the next sequence.
std::string NextSnapshotName(const std::string &newest, std::time_t made);

struct SnapshotFile {
    std::string name;
    uint64_t size = 0;
    std::string sha256;  // 64 lowercase hexadecimal digits

    bool operator==(const SnapshotFile &other) const
    {
        return name == other.name && size == other.size && sha256 == other.sha256;
    }
};

struct Manifest {
    std::string name;      // the snapshot's name
    std::string made;      // its UTC time, "2026-12-13T11:22:33Z"
    size_t listed = 0;     // the files the handheld listed (before --only)
    bool marked = false;   // the guard found the handheld wiped or swapped
    std::string mark;      // why, in words ("" when not marked)
    std::vector<SnapshotFile> files;  // in the handheld's list order

    uint64_t Bytes() const;
    // The file of that name, or nullptr.
    const SnapshotFile *Find(const std::string &file) const;
};

// The manifest as JSON text.
std::string ManifestText(const Manifest &manifest);
// Reads a manifest's text, checking every field (a file name that could not
// be a file of the snapshot, a bad hash, a name twice: damaged). Returns what
// is wrong, or "".
std::string ParseManifest(const std::string &text, Manifest &manifest);

// What changed from one snapshot's files to the next's, names in byte order.
struct SnapshotChanges {
    std::vector<std::string> added;
    std::vector<std::string> changed;
    std::vector<std::string> removed;

    bool None() const { return added.empty() && changed.empty() && removed.empty(); }
};
SnapshotChanges CompareFiles(const std::vector<SnapshotFile> &before, const std::vector<SnapshotFile> &after);

// The guard: a handheld that lists no file, or fewer than half the files of
// the newest good snapshot, while that one had some, looks wiped or swapped.
// Returns the mark's words, or "" when the new snapshot is good.
std::string GuardMark(size_t previousGood, size_t listed);

// A snapshot as the history shows it.
struct SnapshotInfo {
    std::string name;
    Manifest manifest;        // when its manifest could be read
    std::string problem;      // why it could not, or ""
    std::string comparedWith; // the older snapshot the changes are against ("" for the oldest)
    SnapshotChanges changes;

    // Readable and not marked: one a restore or the guard may rely on.
    bool Good() const { return problem.empty() && !manifest.marked; }
};

// The snapshots a prune that keeps the keep (at least 1) newest good ones
// removes, from a history newest first: every snapshot older than the
// keep-th newest good one, except those whose manifest cannot be read (kept,
// for a person to look at). Newer ones, marked or not, stay. None when there
// are fewer good ones than keep.
std::vector<std::string> PruneChoice(const std::vector<SnapshotInfo> &newestFirst, size_t keep);

}  // namespace core

#endif
