/*
 * Turns snapshot records into JSON for listings: SummaryJson builds one object per snapshot,
 * HistoryJson lists them, and SnapshotFilesJson adds each file with the change that ChangeOf gives
 * it. Both public builders dump their result with bad UTF-8 replaced and parse it back. The JSON
 * they return therefore holds only valid UTF-8 and can be dumped again without throwing.
 */
#include "snapshot_json.h"

#include <algorithm>

namespace core {

namespace {

bool Holds(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

nlohmann::json SummaryJson(const SnapshotInfo &snapshot)
{
    const Manifest &manifest = snapshot.manifest;
    nlohmann::json json = {{"name", snapshot.name},
                           {"good", snapshot.Good()},
                           {"problem", snapshot.problem},
                           {"compared_with", snapshot.comparedWith},
                           {"added", snapshot.changes.added},
                           {"changed", snapshot.changes.changed},
                           {"removed", snapshot.changes.removed}};
    // Manifest fields are added only when the manifest could be read; an unreadable snapshot keeps
    // just its name, good flag, problem and empty changes.
    if (snapshot.problem.empty()) {
        json["made"] = manifest.made;
        json["file_count"] = manifest.files.size();
        json["bytes"] = manifest.Bytes();
        json["listed"] = manifest.listed;
        json["marked"] = manifest.marked;
        json["mark"] = manifest.mark;
    }
    return json;
}

// A JSON text can hold only UTF-8: names that are not show with
// replacement characters.
std::string Printable(const nlohmann::json &json)
{
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

const char *ChangeOf(const SnapshotChanges &changes, const std::string &file)
{
    // Added is checked first; a name in neither list is unchanged, and removed files never reach
    // here since they are not in the snapshot's own file list.
    if (Holds(changes.added, file))
        return "added";
    return Holds(changes.changed, file) ? "changed" : "unchanged";
}

nlohmann::json HistoryJson(const std::vector<SnapshotInfo> &newestFirst)
{
    nlohmann::json list = nlohmann::json::array();
    for (const SnapshotInfo &snapshot : newestFirst)
        list.push_back(SummaryJson(snapshot));
    return nlohmann::json::parse(Printable(list));
}

nlohmann::json SnapshotFilesJson(const SnapshotInfo &snapshot)
{
    nlohmann::json json = SummaryJson(snapshot);
    nlohmann::json files = nlohmann::json::array();
    for (const SnapshotFile &file : snapshot.manifest.files)
        files.push_back({{"name", file.name},
                         {"size", file.size},
                         {"sha256", file.sha256},
                         {"change", ChangeOf(snapshot.changes, file.name)}});
    json["files"] = files;
    return nlohmann::json::parse(Printable(json));
}

}  // namespace core
