/*
 * Runs the three commands that read or trim a backup directory without the handheld: backups
 * prints the snapshot history or the files of one snapshot, verify checks every file of every
 * snapshot, and prune removes old snapshots. Each first makes sure the directory holds snapshots
 * rather than loose files or nothing. Backups and verify then take the history from the
 * SnapshotStore. For each snapshot it holds the manifest, a problem when the snapshot is damaged,
 * and the changes against the snapshot it was compared with. Damage gives kExitDamaged; the other
 * failures go through ReportFileFailure.
 */
#include "snapshot_commands.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "progress_text.h"
#include "result_codes.h"
#include "snapshot_json.h"

namespace cli {

using namespace core;

namespace {

std::string ChangesColumn(const SnapshotInfo &snapshot)
{
    // A snapshot compared with nothing is shown as the first; otherwise the column gives counts of
    // added, changed and removed files, such as "+2 ~1 -0".
    if (snapshot.comparedWith.empty())
        return "first";
    const SnapshotChanges &changes = snapshot.changes;
    return "+" + std::to_string(changes.added.size()) + " ~" + std::to_string(changes.changed.size()) + " -" +
           std::to_string(changes.removed.size());
}

// The changes column, padded for the mark after it.
std::string PaddedChanges(const SnapshotInfo &snapshot)
{
    std::string column = ChangesColumn(snapshot);
    // Pads to at least 14 characters, the width of the CHANGES column, so the mark lines up; a
    // longer column is kept whole, never cut.
    column.resize(std::max<size_t>(column.size(), 14), ' ');
    return column;
}

// The directory must hold snapshots; a missing one or one of 0.2 is said.
std::string SnapshotsProblem(const SnapshotStore &store)
{
    // Only the missing and loose layouts give a message; every other layout counts as holding
    // snapshots.
    switch (store.Layout()) {
    case StoreLayout::kMissing:
        return "'" + store.Directory() + "' is no directory";
    case StoreLayout::kLoose:
        return "'" + store.Directory() + "' holds files directly (a backup made by tessalink 0.2), no snapshots";
    default:
        return "";
    }
}

// The history of a directory that must hold snapshots. Returns what is
// wrong, or "".
std::string HistoryOf(const SnapshotStore &store, std::vector<SnapshotInfo> &history)
{
    const std::string problem = SnapshotsProblem(store);
    // The history is read only when the layout is usable, and History's own message is passed back
    // unchanged.
    return problem.empty() ? store.History(history) : problem;
}

void PrintHistory(const std::vector<SnapshotInfo> &history)
{
    std::printf("%-22s %6s %12s  %-14s %s\n", "SNAPSHOT", "FILES", "BYTES", "CHANGES", "MARK");
    for (const SnapshotInfo &snapshot : history) {
        // A damaged snapshot keeps its row, with question marks in place of its figures and its
        // problem where the mark would go.
        if (!snapshot.problem.empty()) {
            std::printf("%-22s %6s %12s  %-14s damaged: %s\n", snapshot.name.c_str(), "?", "?", "?",
                        snapshot.problem.c_str());
            continue;
        }
        const Manifest &manifest = snapshot.manifest;
        // The temporary strings built in the arguments live until printf returns, so their c_str
        // pointers stay valid. Without a mark the column is left unpadded, since nothing follows
        // it.
        std::printf("%-22s %6zu %12llu  %s\n", snapshot.name.c_str(), manifest.files.size(),
                    static_cast<unsigned long long>(manifest.Bytes()),
                    manifest.marked ? (PaddedChanges(snapshot) + " marked: " + manifest.mark).c_str()
                                    : ChangesColumn(snapshot).c_str());
    }
}

void PrintSnapshotFiles(const SnapshotInfo &snapshot)
{
    const Manifest &manifest = snapshot.manifest;
    std::printf("snapshot %s, made %s: %zu files, %s%s\n", snapshot.name.c_str(), manifest.made.c_str(),
                manifest.files.size(), ByteCount(manifest.Bytes()).c_str(),
                manifest.marked ? ("; marked: " + manifest.mark).c_str() : "");
    for (const SnapshotFile &file : manifest.files)
        std::printf("  %-9s %12llu  %s\n", snapshot.comparedWith.empty() ? "" : ChangeOf(snapshot.changes, file.name),
                    static_cast<unsigned long long>(file.size), file.name.c_str());
    // Removed files are not in the manifest, so they are listed from the changes, with no size.
    for (const std::string &name : snapshot.changes.removed)
        std::printf("  %-9s %12s  %s\n", "removed", "", name.c_str());
}

int RunBackups(const Request &request)
{
    const SnapshotStore store(request.directory);
    std::vector<SnapshotInfo> history;
    const std::string problem = HistoryOf(store, history);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    // With no name given, the whole history is shown; with a name, only that snapshot's files.
    if (request.snapshotName.empty()) {
        if (request.json)
            std::printf("%s\n", HistoryJson(history).dump(1).c_str());
        else
            PrintHistory(history);
        return kExitSuccess;
    }
    for (const SnapshotInfo &snapshot : history) {
        if (snapshot.name != request.snapshotName)
            continue;
        // A name that is in the history but damaged gives kExitDamaged rather than a listing.
        if (!snapshot.problem.empty())
            return ReportFailure(request.command, snapshot.problem, kExitDamaged);
        if (request.json)
            std::printf("%s\n", SnapshotFilesJson(snapshot).dump(1).c_str());
        else
            PrintSnapshotFiles(snapshot);
        return kExitSuccess;
    }
    // A name missing from the history is read from the store only for the failure message it
    // returns; the manifest is discarded.
    Manifest ignored;
    return ReportFileFailure(request.command, store.Read(request.snapshotName, ignored));
}

int RunVerify(const Request &request)
{
    const SnapshotStore store(request.directory);
    std::vector<SnapshotInfo> history;
    const std::string problem = HistoryOf(store, history);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    // files counts every checked file. bad counts each damaged snapshot once, without looking at
    // its files, plus each file that is not intact.
    size_t files = 0, bad = 0;
    for (const SnapshotInfo &snapshot : history) {
        if (!snapshot.problem.empty()) {
            std::printf("%s: %s\n", store.SnapshotPath(snapshot.name).c_str(), snapshot.problem.c_str());
            ++bad;
            continue;
        }
        for (const FileCheck &check : store.Check(snapshot.manifest)) {
            ++files;
            if (check.state == FileState::kIntact)
                continue;
            ++bad;
            std::printf("%s/%s: %s\n", store.SnapshotPath(snapshot.name).c_str(), check.name.c_str(),
                        check.detail.c_str());
        }
    }
    std::printf("verified %zu snapshots, %zu files: %s\n", history.size(), files,
                bad == 0 ? "all intact" : (std::to_string(bad) + " damaged or missing").c_str());
    // Standard output is flushed so the summary is written out before the failure is reported.
    std::fflush(stdout);
    if (bad != 0)
        return ReportFailure(request.command, "'" + request.directory + "' holds damaged snapshots", kExitDamaged);
    return kExitSuccess;
}

int RunPrune(const Request &request)
{
    SnapshotStore store(request.directory);
    const std::string problem = SnapshotsProblem(store);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    // PruneSnapshots sits outside the anonymous namespace, so it can also be called with a store
    // that was opened elsewhere.
    return PruneSnapshots(request, store);
}

}  // namespace

bool IsSnapshotCommand(const std::string &command)
{
    return command == "backups" || command == "verify" || command == "prune";
}

int RunSnapshotCommand(const Request &request)
{
    static const std::map<std::string, std::function<int(const Request &)>> commands = {
        {"backups", RunBackups}, {"verify", RunVerify}, {"prune", RunPrune}};
    // Only the three names that IsSnapshotCommand accepts are in the map; any other name makes at
    // throw std::out_of_range.
    return commands.at(request.command)(request);
}

int PruneSnapshots(const Request &request, SnapshotStore &store)
{
    std::vector<std::string> removed;
    const std::string problem = store.Prune(request.keep, removed);
    // Removed names are printed even when Prune then reports a problem, so a partial prune is
    // still shown, and they are flushed before the failure is reported.
    for (const std::string &name : removed)
        std::printf("removed snapshot %s\n", name.c_str());
    std::fflush(stdout);
    if (!problem.empty())
        return ReportFileFailure("prune", problem);
    // Nothing removed and no problem still counts as success.
    if (removed.empty())
        std::printf("nothing to prune: no snapshot is older than the %zu newest good ones\n", request.keep);
    return kExitSuccess;
}

}  // namespace cli
