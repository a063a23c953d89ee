// A backup directory as a history of snapshots, for the tool, the page and
// any other front end: each backup a new directory DIR/<snapshot name>/ with
// the files and a manifest, made in a staging directory and renamed into
// place only when whole and synced; files unchanged since the previous
// snapshot hard-linked to it; "latest" a link to the newest good snapshot,
// switched by renaming a new link over it. Nothing here changes or removes
// an earlier snapshot, except a prune asked for.
//
// The link calls stay the front end's: SnapshotBackup prepares each call's
// files and takes over after it, the front end runs it with its own window.
#ifndef TESSALINK_CORE_SNAPSHOT_STORE_H
#define TESSALINK_CORE_SNAPSHOT_STORE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_flows.h"
#include "handheld_list.h"
#include "snapshot_manifest.h"
#include "staged_output.h"
#include "temporary_place.h"

namespace core {

enum class StoreLayout {
    kMissing,    // no such directory yet
    kEmpty,      // no file directly in it (leftovers of the tool's, directories)
    kSnapshots,  // snapshots (what else is in it is left alone)
    kLoose,      // files directly in it and no snapshot: a backup of 0.2
};

enum class FileState {
    kIntact,   // its bytes hash to the manifest's
    kDamaged,  // they do not, or its size differs
    kMissing,  // not there, or no regular file
};

struct FileCheck {
    std::string name;
    FileState state = FileState::kIntact;
    std::string detail;  // for a damaged or missing file, in words
};

// The files a restore sends, in the snapshot's order.
struct RestorePlan {
    std::string snapshot;
    std::vector<std::string> names;  // on the handheld
    std::vector<std::string> paths;  // in the snapshot
    std::vector<uint64_t> sizes;

    uint64_t Bytes() const;
};

// The seconds that many bytes take on the line at that speed (10 bits a byte).
double LineSeconds(uint64_t bytes, int32_t baud);

// The directory's lock, held while a backup or prune changes it; another
// run's change is refused rather than mixed with it.
class StoreLock;

class SnapshotStore {
public:
    explicit SnapshotStore(std::string directory);
    ~SnapshotStore();

    const std::string &Directory() const { return m_directory; }
    StoreLayout Layout() const;
    // The words a front end shows for a 0.2 directory: left as it is, and how
    // to go on.
    std::string LooseLayoutAdvice() const;

    // Every snapshot, newest first, each compared with the one before it.
    // Returns what went wrong reading the directory, or "".
    std::string History(std::vector<SnapshotInfo> &newestFirst) const;
    // One snapshot's manifest (the name is checked: a hostile name is refused).
    std::string Read(const std::string &name, Manifest &manifest) const;
    // Whether the snapshot is there but its manifest cannot be read: damaged,
    // as verify tells it, not missing.
    bool IsDamaged(const std::string &name) const;
    // The newest good snapshot's name, "" when there is none.
    static std::string NewestGood(const std::vector<SnapshotInfo> &newestFirst);

    std::string SnapshotPath(const std::string &name) const;

    // Each file of the manifest hashed against it; extra files are not
    // looked at.
    std::vector<FileCheck> Check(const Manifest &manifest) const;

    // The files a restore of the snapshot ("" : the newest good one) sends,
    // those matching one of the patterns (none: every file). Returns what is
    // wrong (no such snapshot, no good one, nothing matches), or "".
    std::string PlanRestore(const std::string &name, const std::vector<std::string> &patterns,
                            RestorePlan &plan) const;
    // The plan's files hashed against the manifest: the ones not intact.
    std::vector<FileCheck> CheckPlan(const RestorePlan &plan) const;

    // Removes the snapshots PruneChoice chooses (each first renamed to a
    // staging name, so that an interrupted prune leaves no half snapshot).
    // removed: the names. Returns what went wrong, or "".
    std::string Prune(size_t keep, std::vector<std::string> &removed);

    // Takes the directory for a change: makes it when missing, refuses a 0.2
    // directory and one another run is changing, and removes what an
    // interrupted run left (the staging names). Held until the store goes.
    std::string OpenForChange();

private:
    std::string m_directory;
    std::unique_ptr<StoreLock> m_lock;
};

// What a backup made.
struct SnapshotMade {
    Manifest manifest;
    SnapshotChanges changes;   // against the previous snapshot
    std::string previous;      // its name, "" for the first
    size_t previousGoodFiles = 0;  // the newest good one's count, for the mark's words
    size_t linked = 0;         // files hard-linked to the previous snapshot
    std::string warning;       // what went wrong after the snapshot was in place ("latest" not switched)
};

// One backup into a store, in steps around the front end's two calls:
//   Prepare; run KIVO_LinkFileList into ListPath(); TakeList;
//   unless Files() is empty, run Fetch(); Finish.
// Whatever stops before Finish succeeds leaves no new snapshot, every
// earlier one as it was, and nothing behind once the object goes (a killed
// run: until the next backup removes its staging names).
class SnapshotBackup {
public:
    explicit SnapshotBackup(SnapshotStore &store);
    ~SnapshotBackup();
    SnapshotBackup(const SnapshotBackup &) = delete;
    SnapshotBackup &operator=(const SnapshotBackup &) = delete;

    // Opens the store for the change and makes the list's stage file.
    std::string Prepare();
    const std::string &ListPath() const;

    // Reads the list the call wrote, keeps the files one of the patterns
    // selects (none: every file), checks their names, and makes the fetch's
    // staging directory.
    std::string TakeList(const std::vector<std::string> &onlyPatterns);
    const std::vector<ListedFile> &Files() const { return m_files; }
    size_t Listed() const { return m_listed; }
    // The fetch of Files() into the staging directory (after TakeList).
    const FetchFlow &Fetch() const { return *m_fetch; }

    // After the fetch succeeded (or with no files): hashes the files, links
    // the unchanged ones to the previous snapshot, writes and syncs the
    // manifest, renames the snapshot into place, then switches "latest"
    // (unless the guard marked it).
    std::string Finish(SnapshotMade &made);

private:
    SnapshotStore &m_store;
    std::unique_ptr<StagedOutput> m_list;
    std::vector<ListedFile> m_files;
    size_t m_listed = 0;
    TemporaryDirectory m_incoming;
    TemporaryDirectory m_staging;
    std::unique_ptr<FetchFlow> m_fetch;
};

}  // namespace core

#endif
