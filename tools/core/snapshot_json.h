// A backup directory's history and a snapshot's files as JSON, the same for
// `tessalink backups --json` and the page.
#ifndef TESSALINK_CORE_SNAPSHOT_JSON_H
#define TESSALINK_CORE_SNAPSHOT_JSON_H

#include <vector>

#include <nlohmann/json.hpp>

#include "snapshot_manifest.h"

namespace core {

// One object per snapshot, newest first: name, made, file_count, bytes, listed,
// marked, mark, good, problem, compared_with, added, changed, removed.
nlohmann::json HistoryJson(const std::vector<SnapshotInfo> &newestFirst);

// The snapshot's object as in HistoryJson, with "files": each file's name,
// size, sha256 and change against the snapshot before ("added", "changed",
// "unchanged").
nlohmann::json SnapshotFilesJson(const SnapshotInfo &snapshot);

// A file's change against the snapshot before, as SnapshotFilesJson and the
// tool's listing name it.
const char *ChangeOf(const SnapshotChanges &changes, const std::string &file);

}  // namespace core

#endif
