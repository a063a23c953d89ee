/*
 * Runs the backup and restore subcommands over the snapshot store. A backup prepares a
 * SnapshotBackup, lists the handheld's files in one call, selects them with --only, fetches the
 * selection in a second call through the backup's fetch flow, and only then has Finish make the
 * snapshot; a failure on the line leaves no snapshot, and a successful backup can end by pruning.
 * A restore first resolves a path that is itself a snapshot, falls back to sending a directory's
 * loose files when the store holds no snapshots, then plans, narrows to named files, prints an
 * estimate and hashes every file before any port is opened. Both end through SendFiles or the
 * fetch with a FileTally summary on standard output.
 */
#include "backup_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "file_flows.h"
#include "handheld_list.h"
#include "local_io.h"
#include "mode_defaults.h"
#include "progress_text.h"
#include "put_names.h"
#include "result_codes.h"
#include "snapshot_commands.h"
#include "snapshot_store.h"
#include "terminal_call.h"
#include "tessalink.h"

namespace cli {

using namespace core;

namespace {

// Counts the files a backup or restore has moved, and prints its summary on
// standard output.
class FileTally {
public:
    using Clock = std::chrono::steady_clock;

    // RunBackup passes its own start time, so the summary's seconds include the list call and the
    // preparation, not just the fetch.
    FileTally(const std::string &verb, size_t planned, Clock::time_point start = Clock::now())
        : m_verb(verb), m_planned(planned), m_start(start)
    {
    }
    // Called once for each file that arrived or was sent whole; a file cut off partway is never
    // counted.
    void Done(uint64_t bytes)
    {
        ++m_files;
        m_bytes += bytes;
    }
    void PrintSummary() const
    {
        // The seconds run from the start time to this call. FilesSummary sets the files done
        // against the files planned, so a partial transfer shows how far it got.
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        std::printf("%s %s\n", m_verb.c_str(), FilesSummary(m_files, m_planned, m_bytes, seconds).c_str());
        std::fflush(stdout);
    }

private:
    std::string m_verb;
    size_t m_planned;
    size_t m_files = 0;
    uint64_t m_bytes = 0;
    Clock::time_point m_start;
};

std::string PluralOf(size_t count, const std::string &one, const std::string &many)
{
    // count 1 gives "1 file"; 0 and 2 give "0 files" and "2 files".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "1 added, 1 changed, 1 removed", "no change", or "the first".
std::string ChangesText(const SnapshotChanges &changes, bool first)
{
    // A first snapshot has nothing to compare with, so its changes are never counted.
    if (first)
        return "the first";
    if (changes.None())
        return "no change";
    std::string text;
    // Zero counts are left out, and the comma goes only between parts: 2 added, 0 changed and 1
    // removed gives "2 added, 1 removed".
    const auto add = [&](size_t count, const char *what) {
        if (count != 0)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    };
    add(changes.added.size(), "added");
    add(changes.changed.size(), "changed");
    add(changes.removed.size(), "removed");
    return text;
}

int32_t BaudOf(const core::LinkSettings &link)
{
    // Baud 0 means not given, so the mode's default speed is used and the restore estimate matches
    // the speed the line will really run at.
    return link.baud != 0 ? link.baud : DefaultsOfMode(link.mode).baud;
}


}  // namespace

// The list, then every selected file over one more connection, into a new
// snapshot that appears only once whole (see SnapshotBackup).
int RunBackup(const Request &request)
{
    // Taken before Prepare, so the time in the summary covers the whole backup.
    const auto start = FileTally::Clock::now();
    SnapshotStore store(request.directory);
    SnapshotBackup backup(store);
    // A store that cannot be prepared ends the backup before any port is opened.
    std::string problem = backup.Prepare();
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);

    // The list's size is not known in advance, so the progress total is 0. The list is written to
    // a file the backup owns, and TakeList reads it from there.
    const CallResult listed = CallOnTerminal(request.link, 0, "list", [&](KIVO_HWND window) {
        return KIVO_LinkFileList(backup.ListPath().c_str(), "", window);
    });
    if (listed.result != KIVO_OK)
        return ReportLinkResult(request.command, request.link, listed, "the file list");
    // TakeList reads the stored list and keeps only the names the --only patterns match; an empty
    // pattern list keeps them all.
    problem = backup.TakeList(request.onlyPatterns);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);

    const std::vector<ListedFile> &files = backup.Files();
    FileTally tally("fetched", files.size(), start);
    if (!files.empty()) {
        // Every selected file goes over this one connection. Its total size drives the progress
        // line, and the label reads, for example, "3 files".
        const CallResult result =
            CallOnTerminal(request.link, KnownTotalSize(files), PluralOf(files.size(), "file", "files"), backup.Fetch());
        if (result.result != KIVO_OK) {
            // Whole gives the number of files fully fetched before the failure. Those are counted
            // from their sizes on disk, and files[whole] is the file the line stopped in, which
            // the report names.
            const size_t whole = backup.Fetch().Whole(result.result);
            for (size_t i = 0; i < whole; ++i)
                tally.Done(FileSize(backup.Fetch().PathOf(i)));
            tally.PrintSummary();
            // The fetch flow is dropped without Finish, so the new snapshot is never moved into
            // place.
            std::fprintf(stderr, "tessalink backup: no snapshot made; the earlier ones are as they were\n");
            return ReportLinkResult(request.command, request.link, result, files[whole].name, files[whole].name);
        }
        // Each size is read from the fetched file on disk, not from the list, so the bytes in the
        // summary are what actually arrived.
        for (size_t i = 0; i < files.size(); ++i)
            tally.Done(FileSize(backup.Fetch().PathOf(i)));
    }
    SnapshotMade made;
    // Finish writes the manifest and moves the snapshot into place. The summary is printed whether
    // or not it succeeds, because the files were fetched either way.
    problem = backup.Finish(made);
    tally.PrintSummary();
    if (!problem.empty())
        return ReportFileFailure(request.command, problem + "; no snapshot made");
    // There is no text when there is no previous snapshot; otherwise, for example, " (5 unchanged,
    // shared with <previous name>)".
    const std::string shared =
        made.previous.empty() ? "" : " (" + std::to_string(made.linked) + " unchanged, shared with " + made.previous + ")";
    std::printf("snapshot %s: %s, %s%s\n", made.manifest.name.c_str(),
                PluralOf(made.manifest.files.size(), "file", "files").c_str(),
                ChangesText(made.changes, made.previous.empty()).c_str(), shared.c_str());
    std::fflush(stdout);
    // A marked snapshot is never the last good one, so the message points to the newest good
    // snapshot in the history and gives the restore command for it. When there is no good
    // snapshot, the hint is left out.
    if (made.manifest.marked) {
        std::vector<SnapshotInfo> history;
        store.History(history);
        const std::string good = SnapshotStore::NewestGood(history);
        std::fprintf(stderr,
                     "tessalink backup: snapshot %s is marked: %s. It is kept, but never taken for the last good "
                     "one%s\n",
                     made.manifest.name.c_str(), made.manifest.mark.c_str(),
                     good.empty() ? "" : ("; to put snapshot " + good + " back on the handheld: tessalink restore " +
                                          request.directory + " --snapshot " + good)
                                             .c_str());
    }
    // A warning does not undo the snapshot: it is reported, and the status stays successful unless
    // pruning fails.
    if (!made.warning.empty())
        std::fprintf(stderr, "tessalink backup: snapshot %s is made, but %s\n", made.manifest.name.c_str(),
                     made.warning.c_str());
    // Prune runs only after a snapshot was made, and the exit status is the prune's own.
    if (request.keep > 0)
        return PruneSnapshots(request, store);
    return kExitSuccess;
}

namespace {

// Sends the files over one connection, then the release.
int SendFiles(const Request &request, const std::vector<std::string> &paths, const std::vector<std::string> &names,
              const std::vector<uint64_t> &sizes)
{
    // Nothing is counted until the send returns; the tally is rebuilt from the stop point.
    FileTally tally("sent", names.size());
    const SendFlow send(paths, names, sizes, request.variant, true);
    const CallResult result = CallOnTerminal(request.link, send.TotalSize(), PluralOf(names.size(), "file", "files"), send);
    // Stop turns the library's result and the bytes moved into the file the send stopped in. Every
    // file before it arrived whole, so each is counted at its known size.
    const StopPoint stop = send.Stop(result.result, result.bytes);
    for (size_t i = 0; i < stop.file; ++i)
        tally.Done(sizes[i]);
    tally.PrintSummary();
    // -999: no connection, before any file.
    if (result.result == KIVO_OK || result.result == KIVO_ERR_NO_CONNECTION)
        return ReportLinkResult(request.command, request.link, result);
    const std::string &name = names[stop.file];
    // A stop exactly at a boundary between files cannot be placed in one or the other, so the
    // report names the file before it and says it may have been the next.
    return ReportLinkResult(request.command, request.link, result, stop.atBoundary ? name + " (or just after it)" : name);
}

// A directory of files directly in it, as before snapshots.
int RestoreLooseFiles(const Request &request)
{
    // Names given on the command line are sent in the order given and are not filtered. Otherwise
    // every regular file in the directory that --only selects is sent.
    std::vector<std::string> names = request.selectedFiles;
    if (names.empty()) {
        std::vector<std::string> all;
        const std::string problem = RegularFilesIn(request.directory, all);
        if (!problem.empty())
            return ReportFileFailure(request.command, problem);
        for (const std::string &name : all)
            if (MatchesAny(name, request.onlyPatterns))
                names.push_back(name);
        // When the patterns leave nothing, this is reported rather than opening the port for an
        // empty send.
        if (names.empty())
            return ReportFileFailure(request.command, "'" + request.directory + "' holds no file to send");
    }
    std::vector<std::string> paths;
    for (const std::string &name : names)
        paths.push_back(request.directory + "/" + name);
    std::vector<std::string> handheldNames = names;
    // Checks that every file can be given a name on the handheld. A name that cannot is a usage
    // error, reported before any file is read.
    const std::string unsendable = CompleteHandheldNames(paths, handheldNames);
    if (!unsendable.empty())
        return ReportFailure(request.command, unsendable, kExitUsage);
    std::vector<uint64_t> sizes;
    // Fills in each file's size and refuses an unreadable file, all before the port is opened.
    const std::string problem = CheckReadableFiles(paths, sizes);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    // A dry run lists the name and size of each file and opens no port.
    if (request.dryRun) {
        for (size_t i = 0; i < names.size(); ++i)
            std::printf("  %s  %s\n", names[i].c_str(), ByteCount(sizes[i]).c_str());
        return kExitSuccess;
    }
    return SendFiles(request, paths, names, sizes);
}

// The plan narrowed to the files named on the command line, each of which
// must be in it.
std::string KeepNamed(const std::vector<std::string> &wanted, RestorePlan &plan)
{
    // With no names on the command line, the plan stays as it was.
    if (wanted.empty())
        return "";
    RestorePlan kept;
    kept.snapshot = plan.snapshot;
    // The result follows the order of the names given; a name given twice is sent twice.
    for (const std::string &name : wanted) {
        const auto found = std::find(plan.names.begin(), plan.names.end(), name);
        if (found == plan.names.end())
            return "snapshot " + plan.snapshot + " holds no file \"" + name + "\" (see `tessalink backups DIR " +
                   plan.snapshot + "`)";
        // The index is shared by the parallel names, paths and sizes vectors, so all three stay
        // aligned.
        const size_t index = static_cast<size_t>(found - plan.names.begin());
        kept.names.push_back(plan.names[index]);
        kept.paths.push_back(plan.paths[index]);
        kept.sizes.push_back(plan.sizes[index]);
    }
    // The plan is replaced only once every name was found. On a missing name it is left untouched,
    // and the message suggests the listing command.
    plan = kept;
    return "";
}

// Whether the path is a snapshot's directory (its manifest in it): then its
// backup directory and its name.
bool SnapshotOfPath(const std::string &path, std::string &directory, std::string &name)
{
    struct stat status;
    // Only a directory holding a manifest can be a snapshot.
    if (::stat((path + "/" + kManifestName).c_str(), &status) != 0)
        return false;
    std::error_code error;
    // canonical resolves a link such as DIR/latest to the snapshot it points at, so the name taken
    // is the real snapshot's name, and its parent is the real backup directory.
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error || !IsSnapshotName(real.filename().string()))
        return false;
    directory = real.parent_path().string();
    name = real.filename().string();
    return true;
}

}  // namespace

// The newest good snapshot (or the one named): the plan, every file checked
// against the manifest before the port is opened, then one send.
int RunRestore(const Request &request)
{
    // Both values start as given; SnapshotOfPath may overwrite them when the directory turns out
    // to be a snapshot itself.
    std::string directory = request.directory, snapshot = request.snapshotName;
    // A snapshot named by its own path (DIR/latest, DIR/<name>) is restored
    // as one, checked against its manifest.
    if (snapshot.empty() && SnapshotOfPath(request.directory, directory, snapshot))
        std::printf("restoring %s as snapshot %s of %s\n", request.directory.c_str(), snapshot.c_str(),
                    directory.c_str());
    SnapshotStore store(directory);
    // When the store holds no snapshots, a snapshot asked for by name cannot be found, while a
    // plain directory restore falls back to sending its loose files.
    if (store.Layout() != StoreLayout::kSnapshots) {
        if (!snapshot.empty())
            return ReportFileFailure(request.command, "'" + directory + "' holds no snapshot");
        return RestoreLooseFiles(request);
    }
    RestorePlan plan;
    std::string problem = store.PlanRestore(snapshot, request.onlyPatterns, plan);
    // Narrowing to named files happens only when the plan itself succeeded, so a planning problem
    // is never hidden.
    if (problem.empty())
        problem = KeepNamed(request.selectedFiles, plan);
    if (!problem.empty()) {
        // A plan that failed on a damaged snapshot gets the damaged exit status rather than that
        // of an ordinary file failure.
        if (store.IsDamaged(snapshot))
            return ReportFailure(request.command,
                                 "snapshot " + snapshot + " is damaged, nothing was sent: " + problem, kExitDamaged);
        return ReportFileFailure(request.command, problem);
    }
    // The estimate uses the effective baud rate, the mode's default when none was given;
    // LineSeconds turns the plan's bytes at that speed into seconds.
    const int32_t baud = BaudOf(request.link);
    std::printf("restore snapshot %s: %s, %s, about %.1f s on the line at %d baud\n", plan.snapshot.c_str(),
                PluralOf(plan.names.size(), "file", "files").c_str(), ByteCount(plan.Bytes()).c_str(),
                LineSeconds(plan.Bytes(), baud), static_cast<int>(baud));
    std::fflush(stdout);
    // CheckPlan hashes each planned file against the manifest. Every bad file is printed before
    // the single failure, so one run names them all.
    const std::vector<FileCheck> bad = store.CheckPlan(plan);
    for (const FileCheck &check : bad)
        std::fprintf(stderr, "tessalink restore: %s/%s: %s\n", store.SnapshotPath(plan.snapshot).c_str(),
                     check.name.c_str(), check.detail.c_str());
    if (!bad.empty())
        return ReportFailure(request.command,
                             "snapshot " + plan.snapshot + " is damaged; nothing was sent (`tessalink verify " +
                                 request.directory + "` checks every snapshot)",
                             kExitDamaged);
    // The dry run comes after the check, so it also reports damage without opening a port.
    if (request.dryRun) {
        for (size_t i = 0; i < plan.names.size(); ++i)
            std::printf("  %s  %s\n", plan.names[i].c_str(), ByteCount(plan.sizes[i]).c_str());
        return kExitSuccess;
    }
    std::vector<std::string> handheldNames = plan.names;
    // A snapshot file whose name cannot be sent stops the restore as a usage error, still before
    // the port is opened.
    const std::string unsendable = CompleteHandheldNames(plan.paths, handheldNames);
    if (!unsendable.empty())
        return ReportFailure(request.command, unsendable, kExitUsage);
    return SendFiles(request, plan.paths, plan.names, plan.sizes);
}

}  // namespace cli
