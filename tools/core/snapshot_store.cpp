/*
 * Keeps the snapshots of a backup directory on disk: SnapshotStore reads the layout, history and
 * manifests, checks files against their hashes, plans restores and prunes, while SnapshotBackup
 * turns one fetch from the handheld into a new snapshot. Every change goes through OpenForChange,
 * which takes an exclusive flock on the directory, held by the store, and clears the staging names
 * a killed run left. A backup runs Prepare, then the file at ListPath is filled, then TakeList
 * sets up the fetch, then Finish. Finish hashes the fetched files, hard-links unchanged ones to
 * the previous snapshot, writes and syncs the manifest, and renames the staging directory to the
 * snapshot's name.
 */
#include "snapshot_store.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "durable_files.h"
#include "local_io.h"

namespace core {

namespace {

// Used by LineSeconds: 960 bytes at 9600 baud take 960 * 10 / 9600 = 1 second.
constexpr int kBitsPerByte = 10;  // a start bit, 8 data bits, a stop bit

// The names in a directory, "." and ".." left out.
std::string NamesIn(const std::string &directory, std::vector<std::string> &names)
{
    DIR *handle = ::opendir(directory.c_str());
    if (handle == nullptr)
        return "cannot read the directory '" + directory + "': " + std::strerror(errno);
    // Appends to names without clearing it; only a failure to open the directory is reported.
    while (const dirent *entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(handle);
    return "";
}

bool IsDirectory(const std::string &path)
{
    struct stat status;
    // lstat does not follow links, so the "latest" link is never taken for a snapshot directory.
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string Joined(const std::string &directory, const std::string &name)
{
    return directory + "/" + name;
}

std::string UtcText(std::time_t when)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// A point of a backup at which a test has the tool kill itself, to show what
// a crash there leaves: TESSALINK_TEST_KILL_AT names it. Read by nothing else.
void KillHereForTest(const char *point)
{
    const char *wanted = std::getenv("TESSALINK_TEST_KILL_AT");
    // SIGKILL cannot be caught, so no destructor or cleanup runs, just as after a crash.
    if (wanted != nullptr && std::strcmp(wanted, point) == 0)
        std::raise(SIGKILL);
}

// The snapshot's file at path and the previous snapshot's file are the same
// bytes: the previous one still hashes to its manifest's hash, which the new
// one has.
bool SameAsPrevious(const std::string &previousPath, const SnapshotFile *previous, const SnapshotFile &file)
{
    // The previous entry must have the same name, size and hash; the earlier copy is then hashed
    // again on disk, so a copy damaged since it was stored is not reused.
    if (previous == nullptr || !(*previous == SnapshotFile{file.name, file.size, file.sha256}))
        return false;
    std::string hex;
    uint64_t size = 0;
    return Sha256OfFile(previousPath, hex, size).empty() && hex == previous->sha256 && size == previous->size;
}

// Switches "latest" to the snapshot: a new link under a staging name,
// renamed over the old one, so that "latest" is always one or the other.
std::string PointLatestAt(const std::string &directory, const std::string &name)
{
    const std::string latest = Joined(directory, kLatestName);
    struct stat status;
    // Anything at "latest" other than a symbolic link is refused rather than replaced.
    if (::lstat(latest.c_str(), &status) == 0 && !S_ISLNK(status.st_mode))
        return "'" + latest + "' is no link of the tool's, so it was left alone";
    std::string fresh;
    const int error = MakeFreshPlace(directory, PlaceKind::kFile, fresh);
    if (error != 0)
        return "cannot switch '" + latest + "': " + std::strerror(error);
    ::unlink(fresh.c_str());
    // Whatever MakeFreshPlace put at the staging name is unlinked first because symlink fails on
    // an existing name; the link holds the bare snapshot name, which resolves inside the backup
    // directory, and rename swaps it over "latest" in one step.
    if (::symlink(name.c_str(), fresh.c_str()) != 0 || std::rename(fresh.c_str(), latest.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(fresh.c_str());
        return "cannot switch '" + latest + "': " + why;
    }
    // The directory is synced so that the switched link survives a power loss.
    return SyncPath(directory);
}

}  // namespace

class StoreLock {
public:
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    std::string Take(const std::string &directory)
    {
        // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs the tool starts;
        // the lock lasts until the destructor closes the descriptor.
        m_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return "cannot open the directory '" + directory + "': " + std::strerror(errno);
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return "";
        return errno == EWOULDBLOCK ? "another tessalink is backing up into or pruning '" + directory + "'; try again once it has finished"
                                    : "cannot lock the directory '" + directory + "': " + std::strerror(errno);
    }

private:
    int m_fd = -1;
};

uint64_t RestorePlan::Bytes() const
{
    uint64_t bytes = 0;
    for (const uint64_t size : sizes)
        bytes += size;
    return bytes;
}

double LineSeconds(uint64_t bytes, int32_t baud)
{
    // A baud of zero or less gives 0 rather than a division by it.
    return baud > 0 ? static_cast<double>(bytes) * kBitsPerByte / baud : 0;
}

SnapshotStore::SnapshotStore(std::string directory) : m_directory(std::move(directory)) {}

SnapshotStore::~SnapshotStore() = default;

StoreLayout SnapshotStore::Layout() const
{
    std::vector<std::string> names;
    // A directory that is absent or cannot be listed counts as missing.
    if (!IsDirectory(m_directory) || !NamesIn(m_directory, names).empty())
        return StoreLayout::kMissing;
    bool loose = false;
    for (const std::string &name : names) {
        // One snapshot directory or a "latest" entry decides at once; staging leftovers and
        // entries that are not regular files never make the layout loose.
        if ((IsSnapshotName(name) && IsDirectory(Joined(m_directory, name))) || name == kLatestName)
            return StoreLayout::kSnapshots;
        struct stat status;
        if (!IsStagingName(name) && ::stat(Joined(m_directory, name).c_str(), &status) == 0 &&
            S_ISREG(status.st_mode))
            loose = true;
    }
    return loose ? StoreLayout::kLoose : StoreLayout::kEmpty;
}

std::string SnapshotStore::LooseLayoutAdvice() const
{
    return "'" + m_directory + "' holds files directly (a backup made by tessalink 0.2), which stay as they are: "
           "back up into a new directory (or an empty one); `tessalink restore " + m_directory +
           "` still sends the old files";
}

std::string SnapshotStore::SnapshotPath(const std::string &name) const
{
    return Joined(m_directory, name);
}

std::string SnapshotStore::Read(const std::string &name, Manifest &manifest) const
{
    // The name is checked before it goes into a path, so a name such as ".." never reaches the
    // file system.
    if (!IsSnapshotName(name))
        return "\"" + name + "\" is no snapshot name (such as 2026-12-13T112233Z)";
    if (!IsDirectory(SnapshotPath(name)))
        return "'" + m_directory + "' has no snapshot " + name;
    std::string text;
    if (!ReadWhole(Joined(SnapshotPath(name), kManifestName), text).empty())
        return "snapshot " + name + " has no readable manifest";
    std::string problem = ParseManifest(text, manifest);
    // A manifest that names another snapshot, e.g. a directory copied under a new name, counts as
    // a problem.
    if (problem.empty() && manifest.name != name)
        problem = "the manifest is of snapshot " + manifest.name;
    return problem.empty() ? "" : "snapshot " + name + ": " + problem;
}

bool SnapshotStore::IsDamaged(const std::string &name) const
{
    Manifest manifest;
    // False for a name that is no snapshot or has no directory: only an existing snapshot with an
    // unreadable manifest is damaged.
    return IsSnapshotName(name) && IsDirectory(SnapshotPath(name)) && !Read(name, manifest).empty();
}

std::string SnapshotStore::History(std::vector<SnapshotInfo> &newestFirst) const
{
    newestFirst.clear();
    // A directory not made yet has an empty history, not an error.
    if (!IsDirectory(m_directory))
        return "";
    std::vector<std::string> names;
    const std::string problem = NamesIn(m_directory, names);
    if (!problem.empty())
        return problem;
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string &name) {
                                   return !IsSnapshotName(name) || !IsDirectory(SnapshotPath(name));
                               }),
                names.end());
    // MadeBefore with its arguments swapped sorts newest first.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) { return MadeBefore(b, a); });
    for (const std::string &name : names) {
        SnapshotInfo info;
        info.name = name;
        info.problem = Read(name, info.manifest);
        newestFirst.push_back(std::move(info));
    }
    // Each against the next older one whose manifest could be read.
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        // Unreadable snapshots get no comparison and are skipped on the older side as well.
        if (!newestFirst[i].problem.empty())
            continue;
        for (size_t older = i + 1; older < newestFirst.size(); ++older)
            if (newestFirst[older].problem.empty()) {
                newestFirst[i].comparedWith = newestFirst[older].name;
                newestFirst[i].changes = CompareFiles(newestFirst[older].manifest.files, newestFirst[i].manifest.files);
                break;
            }
        // With no readable older snapshot, every file counts as added.
        if (newestFirst[i].comparedWith.empty())
            newestFirst[i].changes = CompareFiles({}, newestFirst[i].manifest.files);
    }
    return "";
}

std::string SnapshotStore::NewestGood(const std::vector<SnapshotInfo> &newestFirst)
{
    for (const SnapshotInfo &info : newestFirst)
        if (info.Good())
            return info.name;
    return "";
}

std::vector<FileCheck> SnapshotStore::Check(const Manifest &manifest) const
{
    std::vector<FileCheck> checks;
    for (const SnapshotFile &file : manifest.files) {
        const std::string path = Joined(SnapshotPath(manifest.name), file.name);
        FileCheck check{file.name, FileState::kIntact, ""};
        struct stat status;
        std::string hex;
        uint64_t size = 0;
        // A symbolic link or other non-regular entry counts as missing, as does a file that cannot
        // be hashed; size is compared before hash so that the detail can give both sizes.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            check.state = FileState::kMissing;
            check.detail = "missing";
        } else if (!Sha256OfFile(path, hex, size).empty()) {
            check.state = FileState::kMissing;
            check.detail = "cannot be read";
        } else if (size != file.size) {
            check.state = FileState::kDamaged;
            check.detail = "damaged: " + std::to_string(size) + " bytes, the manifest says " + std::to_string(file.size);
        } else if (hex != file.sha256) {
            check.state = FileState::kDamaged;
            check.detail = "damaged: its bytes differ from the manifest's SHA-256";
        }
        checks.push_back(std::move(check));
    }
    return checks;
}

std::string SnapshotStore::PlanRestore(const std::string &name, const std::vector<std::string> &patterns,
                                       RestorePlan &plan) const
{
    std::string chosen = name;
    // Without a name, the newest snapshot that is readable and not marked is restored.
    if (chosen.empty()) {
        std::vector<SnapshotInfo> history;
        const std::string problem = History(history);
        if (!problem.empty())
            return problem;
        chosen = NewestGood(history);
        if (chosen.empty())
            return "'" + m_directory + "' has no good snapshot to restore; name one with --snapshot (see `tessalink backups " +
                   m_directory + "`)";
    }
    Manifest manifest;
    const std::string problem = Read(chosen, manifest);
    if (!problem.empty())
        return problem;
    plan = RestorePlan{};
    plan.snapshot = chosen;
    // names, paths and sizes are parallel vectors and keep the manifest's order.
    for (const SnapshotFile &file : manifest.files) {
        if (!MatchesAny(file.name, patterns))
            continue;
        plan.names.push_back(file.name);
        plan.paths.push_back(Joined(SnapshotPath(chosen), file.name));
        plan.sizes.push_back(file.size);
    }
    // An empty plan is an error either way; the message tells an empty snapshot apart from
    // patterns that matched nothing.
    if (plan.names.empty())
        return manifest.files.empty() ? "snapshot " + chosen + " holds no file"
                                      : "no file of snapshot " + chosen + " matches --only";
    return "";
}

std::vector<FileCheck> SnapshotStore::CheckPlan(const RestorePlan &plan) const
{
    Manifest manifest;
    // The manifest is read again, so a snapshot changed since the plan was made is checked as it
    // is now.
    if (!Read(plan.snapshot, manifest).empty())
        return {FileCheck{kManifestName, FileState::kDamaged, "the manifest cannot be read"}};
    Manifest planned = manifest;
    planned.files.clear();
    for (const std::string &name : plan.names) {
        const SnapshotFile *file = manifest.Find(name);
        // A planned name that the manifest no longer lists ends the check with that single entry.
        if (file == nullptr)
            return {FileCheck{name, FileState::kMissing, "not in the manifest"}};
        planned.files.push_back(*file);
    }
    std::vector<FileCheck> bad;
    for (FileCheck &check : Check(planned))
        if (check.state != FileState::kIntact)
            bad.push_back(std::move(check));
    // Only failing files are returned; an empty result means every planned file is intact.
    return bad;
}

std::string SnapshotStore::OpenForChange()
{
    // The lock is kept once taken, so later calls on the same store return at once.
    if (m_lock)
        return "";
    const StoreLayout layout = Layout();
    if (layout == StoreLayout::kLoose)
        return LooseLayoutAdvice();
    // EEXIST is accepted because the directory may appear between the layout check and mkdir.
    if (layout == StoreLayout::kMissing && ::mkdir(m_directory.c_str(), 0777) != 0 && errno != EEXIST)
        return "cannot create the directory '" + m_directory + "': " + std::strerror(errno);
    if (!IsDirectory(m_directory))
        return "'" + m_directory + "' is no directory";
    auto lock = std::make_unique<StoreLock>();
    std::string problem = lock->Take(m_directory);
    if (!problem.empty())
        return problem;
    m_lock = std::move(lock);
    // Under the lock, every staging name is what a killed run left.
    std::vector<std::string> names;
    // Only staging names are removed; a listing failure is returned after the loop.
    problem = NamesIn(m_directory, names);
    for (const std::string &name : names) {
        if (!IsStagingName(name))
            continue;
        std::error_code error;
        std::filesystem::remove_all(Joined(m_directory, name), error);
        if (error)
            return "cannot remove what an interrupted run left, '" + Joined(m_directory, name) + "': " + error.message();
    }
    return problem;
}

std::string SnapshotStore::Prune(size_t keep, std::vector<std::string> &removed)
{
    removed.clear();
    std::string problem = OpenForChange();
    if (!problem.empty())
        return problem;
    std::vector<SnapshotInfo> history;
    // History is read under the lock, so no backup can add a snapshot while the choice is carried
    // out.
    problem = History(history);
    if (!problem.empty())
        return problem;
    for (const std::string &name : PruneChoice(history, keep)) {
        // Out of sight at once, then removed: a stop in between leaves a
        // staging name, which the next change removes.
        std::string doomed;
        const int error = MakeFreshPlace(m_directory, PlaceKind::kDirectory, doomed);
        if (error != 0)
            return "cannot prune '" + m_directory + "': " + std::strerror(error);
        // When the rename fails, the fresh empty directory is removed again so that no staging
        // name is left.
        if (std::rename(SnapshotPath(name).c_str(), doomed.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            ::rmdir(doomed.c_str());
            return "cannot remove snapshot " + name + ": " + why;
        }
        std::error_code ignored;
        // Errors are ignored here: the snapshot is already out of sight, and what remains is
        // cleared by the next OpenForChange.
        std::filesystem::remove_all(doomed, ignored);
        removed.push_back(name);
    }
    // One sync after all the renames makes the removals survive a power loss.
    return SyncPath(m_directory);
}

SnapshotBackup::SnapshotBackup(SnapshotStore &store) : m_store(store) {}

SnapshotBackup::~SnapshotBackup() = default;

std::string SnapshotBackup::Prepare()
{
    // The lock taken here stays with the store, so it covers TakeList and Finish too.
    const std::string problem = m_store.OpenForChange();
    if (!problem.empty())
        return problem;
    // Never committed: read, then removed with the object.
    m_list = std::make_unique<StagedOutput>(m_store.SnapshotPath("list"));
    return m_list->Create();
}

const std::string &SnapshotBackup::ListPath() const
{
    return m_list->StagePath();
}

std::string SnapshotBackup::TakeList(const std::vector<std::string> &onlyPatterns)
{
    std::string list;
    std::string problem = ReadWhole(ListPath(), list);
    if (!problem.empty())
        return problem;
    // The list has been read, so its staged file goes before fetching starts.
    m_list.reset();
    const std::vector<ListedFile> listed = ParseFileList(list);
    // m_listed counts every listed file before the --only filter, because the guard compares what
    // the handheld holds.
    m_listed = listed.size();
    m_files.clear();
    for (const ListedFile &file : listed) {
        if (!MatchesAny(file.name, onlyPatterns))
            continue;
        // A single name that cannot be stored locally stops the whole backup before any transfer.
        problem = LocalNameProblem(file.name);
        if (!problem.empty())
            return problem + "; nothing fetched (leave it out with --only)";
        m_files.push_back(file);
    }
    problem = m_incoming.Create(m_store.Directory());
    if (problem.empty())
        problem = m_staging.Create(m_store.Directory());
    if (!problem.empty())
        return problem;
    std::vector<std::string> names;
    for (const ListedFile &file : m_files)
        names.push_back(file.name);
    // FetchFlow gets the names in m_files order, so in Finish PathOf(i) is the fetched copy of
    // m_files[i].
    m_fetch = std::make_unique<FetchFlow>(names, m_incoming);
    return "";
}

std::string SnapshotBackup::Finish(SnapshotMade &made)
{
    made = SnapshotMade{};
    std::vector<SnapshotInfo> history;
    std::string problem = m_store.History(history);
    if (!problem.empty())
        return problem;
    // The newest readable snapshot, marked or not, is the one files are linked from and compared
    // with; the guard instead uses the newest good one.
    const SnapshotInfo *previous = nullptr;
    for (const SnapshotInfo &info : history)
        if (info.problem.empty()) {
            previous = &info;
            break;
        }
    // previousGoodFiles takes that snapshot's handheld count, not its stored files, to match
    // m_listed on the new side.
    const std::string newestGood = SnapshotStore::NewestGood(history);
    for (const SnapshotInfo &info : history)
        if (info.name == newestGood)
            made.previousGoodFiles = info.manifest.listed;

    // A name that sorts after every snapshot's, so that the history's order
    // is the order of making.
    Manifest &manifest = made.manifest;
    const std::time_t now = std::time(nullptr);
    // history.front() is the newest snapshot directory, readable or not, so the new name sorts
    // after every one of them.
    manifest.name = NextSnapshotName(history.empty() ? "" : history.front().name, now);
    manifest.made = UtcText(now);
    manifest.listed = m_listed;
    manifest.mark = GuardMark(made.previousGoodFiles, m_listed);
    manifest.marked = !manifest.mark.empty();

    std::vector<std::string> earlierPaths;
    for (size_t i = 0; i < m_files.size(); ++i) {
        SnapshotFile file{m_files[i].name, 0, ""};
        problem = Sha256OfFile(m_fetch->PathOf(i), file.sha256, file.size);
        if (!problem.empty())
            return problem;
        const SnapshotFile *before = previous != nullptr ? previous->manifest.Find(file.name) : nullptr;
        const std::string beforePath =
            previous != nullptr ? Joined(m_store.SnapshotPath(previous->name), file.name) : std::string();
        // An empty entry means the fetched copy is stored; a path means the identical earlier copy
        // is linked instead.
        earlierPaths.push_back(SameAsPrevious(beforePath, before, file) ? beforePath : "");
        manifest.files.push_back(std::move(file));
    }
    for (size_t i = 0; i < m_files.size(); ++i) {
        const std::string kept = m_staging.FilePath(m_files[i].name);
        // A hard link shares the earlier copy's storage, so an unchanged file takes no new space,
        // and its fetched copy is not moved.
        if (!earlierPaths[i].empty() && ::link(earlierPaths[i].c_str(), kept.c_str()) == 0) {
            ++made.linked;
            continue;
        }
        // The new copy (also where the link failed: a file system without
        // hard links).
        if (std::rename(m_fetch->PathOf(i).c_str(), kept.c_str()) != 0)
            return m_files[i].name + ": cannot store '" + kept + "': " + std::strerror(errno);
    }
    const std::string manifestPath = m_staging.FilePath(kManifestName);
    const std::string text = ManifestText(manifest);
    problem = WriteWhole(manifestPath, text.data(), text.size());
    // The files, the manifest and the staging directory on the disk before
    // the rename: one sync of the file system, which costs one commit of its
    // journal where a sync of each file costs one each.
    if (problem.empty())
        problem = SyncFileSystemOf(m_staging.Path());
    if (!problem.empty())
        return problem;

    KillHereForTest("before-rename");
    // Only from this step on does the new snapshot carry its final name and appear in History.
    problem = RenameToNew(m_staging.Path(), m_store.SnapshotPath(manifest.name));
    if (!problem.empty())
        return problem;
    m_staging.Release();
    // In place: what fails from here on is told, but the snapshot is made.
    made.warning = SyncPath(m_store.Directory());
    // The changes are worked out as History would for the new snapshot: against the newest
    // readable one, or all added when there is none.
    if (previous != nullptr) {
        made.previous = previous->name;
        made.changes = CompareFiles(previous->manifest.files, manifest.files);
    } else {
        made.changes = CompareFiles({}, manifest.files);
    }
    // "latest" moves only to an unmarked snapshot and only when the directory sync succeeded, so a
    // marked backup leaves it on the earlier snapshot.
    if (!manifest.marked && made.warning.empty())
        made.warning = PointLatestAt(m_store.Directory(), manifest.name);
    return "";
}

}  // namespace core
