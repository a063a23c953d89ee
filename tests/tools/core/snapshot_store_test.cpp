// A backup directory of snapshots on disk, with the link calls' part played
// by the test: it writes the list and the fetched files where the calls
// would. The tool against the emulator is tested in tests/tools/cli.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include <sys/stat.h>

#include "snapshot_store.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace {

using core::FileState;
using core::SnapshotBackup;
using core::SnapshotInfo;
using core::SnapshotMade;
using core::SnapshotStore;
using core::StoreLayout;

using Contents = std::vector<std::pair<std::string, std::string>>;

// Turns test text into the byte vector that TempDir::Write and Read use.
std::vector<uint8_t> Bytes(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// stat's result is not checked; a failed call leaves the zeroed status, so 0 is returned.
ino_t InodeOf(const std::string &path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_ino;
}

// Each test gets its own temporary directory with "backup" under it, made by the store itself.
class SnapshotStoreTest : public ::testing::Test {
protected:
    std::string Directory() const { return m_temp.Path("backup"); }

    // A backup of a handheld holding the files: what Finish returned.
    std::string Backup(const Contents &handheld, SnapshotMade &made)
    {
        // The calls must come in this order: Prepare, write the list at ListPath, TakeList, write
        // each file at Fetch().PathOf(i), then Finish.
        SnapshotStore store(Directory());
        SnapshotBackup backup(store);
        std::string problem = backup.Prepare();
        if (!problem.empty())
            return problem;
        std::string list;
        for (const auto &[name, bytes] : handheld)
            list += name + "\t" + std::to_string(bytes.size()) + "\r\n";
        // The backup gives absolute paths, while TempDir::Write takes paths relative to its own
        // directory, so Relative cuts the prefix.
        m_temp.Write(Relative(backup.ListPath()), Bytes(list));
        problem = backup.TakeList({});
        if (!problem.empty())
            return problem;
        for (size_t i = 0; i < handheld.size(); ++i)
            m_temp.Write(Relative(backup.Fetch().PathOf(i)), Bytes(handheld[i].second));
        return backup.Finish(made);
    }

    // A path under the test's directory, as TempDir names it.
    std::string Relative(const std::string &path) const { return path.substr(m_temp.Path("").size()); }

    // Fails the test when reading the history reports a problem; the result is newest first.
    std::vector<SnapshotInfo> History() const
    {
        std::vector<SnapshotInfo> history;
        EXPECT_EQ(SnapshotStore(Directory()).History(history), "");
        return history;
    }

    // The directory's entries but the snapshots and "latest".
    std::vector<std::string> Others() const
    {
        std::vector<std::string> others;
        for (const auto &entry : std::filesystem::directory_iterator(Directory())) {
            // The names of entries in the backup directory, read with directory_iterator.
            const std::string name = entry.path().filename();
            if (!core::IsSnapshotName(name) && name != core::kLatestName)
                others.push_back(name);
        }
        return others;
    }

    // Removed with everything in it when the fixture ends.
    TempDir m_temp;
};

// KEEP.TXT is the same in both snapshots, so it is hard-linked and both paths share one inode.
// EDIT.TXT differs, and the first snapshot's copy still holds "before". `latest` is a relative
// link naming the second snapshot. No staging entries remain.
TEST_F(SnapshotStoreTest, SecondBackupSharesUnchangedFilesAndTellsTheChanges)
{
    SnapshotMade first, second;
    ASSERT_EQ(Backup({{"KEEP.TXT", "same"}, {"EDIT.TXT", "before"}, {"GONE.TXT", "x"}}, first), "");
    ASSERT_EQ(Backup({{"KEEP.TXT", "same"}, {"EDIT.TXT", "after!"}, {"NEW.TXT", "new"}}, second), "");
    ASSERT_NE(first.manifest.name, second.manifest.name);
    EXPECT_EQ(second.previous, first.manifest.name);
    EXPECT_EQ(second.changes.added, std::vector<std::string>{"NEW.TXT"});
    EXPECT_EQ(second.changes.changed, std::vector<std::string>{"EDIT.TXT"});
    EXPECT_EQ(second.changes.removed, std::vector<std::string>{"GONE.TXT"});
    EXPECT_EQ(second.linked, 1u);
    const SnapshotStore store(Directory());
    EXPECT_EQ(InodeOf(store.SnapshotPath(first.manifest.name) + "/KEEP.TXT"),
              InodeOf(store.SnapshotPath(second.manifest.name) + "/KEEP.TXT"));
    EXPECT_NE(InodeOf(store.SnapshotPath(first.manifest.name) + "/EDIT.TXT"),
              InodeOf(store.SnapshotPath(second.manifest.name) + "/EDIT.TXT"));
    EXPECT_EQ(TempDir::Read(store.SnapshotPath(first.manifest.name) + "/EDIT.TXT"), Bytes("before"));
    // The manifest's hash: SHA-256 of "same".
    EXPECT_EQ(second.manifest.Find("KEEP.TXT")->sha256,
              "0967115f2813a3541eaef77de9d9d5773f1c0c04314b0bbfe4ff3b3b1c55b5d5");
    EXPECT_EQ(std::filesystem::read_symlink(Directory() + "/latest"), second.manifest.name);
    const auto history = History();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].name, second.manifest.name);
    EXPECT_EQ(history[0].comparedWith, first.manifest.name);
    EXPECT_EQ(history[0].changes.removed, std::vector<std::string>{"GONE.TXT"});
    EXPECT_TRUE(Others().empty());
}

// The inner block ends the stopped backup without Finish, and Others() must then be empty. The
// ".tessalink-99999-…" entries play another run's leftovers, and the next backup's Prepare or
// Finish must clear them.
TEST_F(SnapshotStoreTest, ARunThatStopsBeforeFinishLeavesNothingAndTheNextRemovesAKilledOnesLeftovers)
{
    SnapshotMade first;
    ASSERT_EQ(Backup({{"A.TXT", "a"}}, first), "");
    {
        SnapshotStore store(Directory());
        SnapshotBackup stopped(store);
        ASSERT_EQ(stopped.Prepare(), "");
        m_temp.Write(Relative(stopped.ListPath()), Bytes("B.TXT\t1\r\n"));
        ASSERT_EQ(stopped.TakeList({}), "");
        m_temp.Write(Relative(stopped.Fetch().PathOf(0)), Bytes("h"));
    }
    EXPECT_TRUE(Others().empty());
    // What a killed run leaves: staging names, a file and a directory.
    ::mkdir((Directory() + "/.tessalink-99999-0.part").c_str(), 0700);
    m_temp.Write("backup/.tessalink-99999-0.part/0", Bytes("half"));
    m_temp.Write("backup/.tessalink-99999-1.part", Bytes("list"));
    SnapshotMade second;
    ASSERT_EQ(Backup({{"A.TXT", "a"}}, second), "");
    EXPECT_TRUE(Others().empty());
    EXPECT_EQ(History().size(), 2u);
}

// Two files then none gives a marked snapshot. `latest` stays on the good one, and PlanRestore
// with no name picks the good one too. The second empty run is also marked, since it is compared
// with the good snapshot's 2 files and not with the marked one's 0. Prune(1) keeps the newest good
// snapshot and removes nothing.
TEST_F(SnapshotStoreTest, AnEmptiedHandheldGivesAMarkedSnapshotThatNeitherRestoreNorLatestTakes)
{
    SnapshotMade good, wiped;
    ASSERT_EQ(Backup({{"A.TXT", "a"}, {"B.TXT", "b"}}, good), "");
    ASSERT_EQ(Backup({}, wiped), "");
    EXPECT_TRUE(wiped.manifest.marked);
    EXPECT_EQ(wiped.previousGoodFiles, 2u);
    EXPECT_EQ(std::filesystem::read_symlink(Directory() + "/latest"), good.manifest.name);
    core::RestorePlan plan;
    ASSERT_EQ(SnapshotStore(Directory()).PlanRestore("", {}, plan), "");
    EXPECT_EQ(plan.snapshot, good.manifest.name);
    EXPECT_EQ(plan.names, (std::vector<std::string>{"A.TXT", "B.TXT"}));
    // The next backup after the marked one is compared with the good one.
    SnapshotMade again;
    ASSERT_EQ(Backup({}, again), "");
    EXPECT_TRUE(again.manifest.marked);

    SnapshotStore store(Directory());
    std::vector<std::string> removed;
    ASSERT_EQ(store.Prune(1, removed), "");
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(History().size(), 3u);
}

// A.TXT is rewritten at the same length with different bytes, and C.TXT is removed. Check reports
// in manifest order: damaged, intact, missing. A plan selected by "b*" finds no problem, while the
// whole snapshot finds two.
TEST_F(SnapshotStoreTest, CheckNamesADamagedAndAMissingFileAndRestoreRefusesThem)
{
    SnapshotMade made;
    ASSERT_EQ(Backup({{"A.TXT", "abc"}, {"B.TXT", "def"}, {"C.TXT", "ghi"}}, made), "");
    const SnapshotStore store(Directory());
    const std::string snapshot = store.SnapshotPath(made.manifest.name);
    m_temp.Write("backup/" + made.manifest.name + "/A.TXT", Bytes("abd"));
    std::filesystem::remove(snapshot + "/C.TXT");
    const auto checks = store.Check(made.manifest);
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].state, FileState::kDamaged);
    EXPECT_EQ(checks[1].state, FileState::kIntact);
    EXPECT_EQ(checks[2].state, FileState::kMissing);

    core::RestorePlan plan;
    ASSERT_EQ(store.PlanRestore(made.manifest.name, {"b*"}, plan), "");
    EXPECT_TRUE(store.CheckPlan(plan).empty());
    ASSERT_EQ(store.PlanRestore(made.manifest.name, {}, plan), "");
    EXPECT_EQ(store.CheckPlan(plan).size(), 2u);
}

// The oldest manifest is overwritten with cut JSON, and the history, newest first, shows a problem
// at index 2. Prune(1) keeps the third, removes the second and leaves the damaged first in place.
TEST_F(SnapshotStoreTest, ADamagedManifestIsNamedInTheHistoryAndNeverPruned)
{
    SnapshotMade first, second, third;
    ASSERT_EQ(Backup({{"A.TXT", "a"}}, first), "");
    ASSERT_EQ(Backup({{"A.TXT", "b"}}, second), "");
    ASSERT_EQ(Backup({{"A.TXT", "c"}}, third), "");
    m_temp.Write("backup/" + first.manifest.name + "/" + core::kManifestName, Bytes("{\"format\":"));
    const auto history = History();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_NE(history[2].problem, "");
    SnapshotStore store(Directory());
    std::vector<std::string> removed;
    ASSERT_EQ(store.Prune(1, removed), "");
    EXPECT_EQ(removed, std::vector<std::string>{second.manifest.name});
    EXPECT_TRUE(TempDir::Exists(store.SnapshotPath(first.manifest.name)));
    EXPECT_TRUE(Others().empty());
}

// Each name either leaves the directory, is "latest", or is absolute, so PlanRestore must refuse
// each one.
TEST_F(SnapshotStoreTest, HostileSnapshotNamesAreRefused)
{
    SnapshotMade made;
    ASSERT_EQ(Backup({{"A.TXT", "a"}}, made), "");
    const SnapshotStore store(Directory());
    core::RestorePlan plan;
    for (const std::string &name : std::vector<std::string>{"..", "../backup", "latest", "/etc", made.manifest.name + "/.."})
        EXPECT_NE(store.PlanRestore(name, {}, plan), "") << name;
}

// The entries to create and the layout that Layout() should report for them.
struct LayoutCase {
    std::string name;
    std::vector<std::string> files;        // made in the directory
    std::vector<std::string> directories;  // likewise
    StoreLayout layout;
};
void PrintTo(const LayoutCase &c, std::ostream *out) { *out << c.name; }
class Layouts : public ::testing::TestWithParam<LayoutCase> {};

// The backup directory is created in every case but Missing.
TEST_P(Layouts, AreToldFromTheEntries)
{
    TempDir temp;
    const std::string directory = temp.Path("backup");
    if (GetParam().layout != StoreLayout::kMissing)
        ::mkdir(directory.c_str(), 0700);
    for (const std::string &file : GetParam().files)
        temp.Write("backup/" + file, Bytes("x"));
    for (const std::string &sub : GetParam().directories)
        ::mkdir((directory + "/" + sub).c_str(), 0700);
    const SnapshotStore store(directory);
    EXPECT_EQ(store.Layout(), GetParam().layout);
    // A loose directory is refused by OpenForChange, and its files stay where they are.
    if (GetParam().layout == StoreLayout::kLoose) {
        // A backup of 0.2 is left as it is.
        SnapshotStore changing(directory);
        EXPECT_NE(changing.OpenForChange(), "");
        EXPECT_TRUE(TempDir::Exists(directory + "/" + GetParam().files.front()));
    }
}

// Staging leftovers and plain subdirectories alone still count as empty. Any loose file makes the
// layout loose unless a snapshot directory is present. A snapshot with a stray file still counts
// as snapshots.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layouts,
    ::testing::Values(LayoutCase{"Missing", {}, {}, StoreLayout::kMissing},
                      LayoutCase{"Empty", {}, {}, StoreLayout::kEmpty},
                      LayoutCase{"OnlyLeftovers", {".tessalink-1-0.part"}, {".tessalink-1-1.part"}, StoreLayout::kEmpty},
                      LayoutCase{"FilesOfZeroTwo", {"MEMO.TXT", "B.BIN"}, {}, StoreLayout::kLoose},
                      LayoutCase{"ASubdirectoryIsNoSnapshot", {"MEMO.TXT"}, {"old"}, StoreLayout::kLoose},
                      LayoutCase{"OnlyASubdirectory", {}, {"old"}, StoreLayout::kEmpty},
                      LayoutCase{"Snapshots", {}, {"2026-12-13T112233Z"}, StoreLayout::kSnapshots},
                      LayoutCase{"SnapshotsAndAStrayFile", {"notes.txt"}, {"2026-12-13T112233Z"},
                                 StoreLayout::kSnapshots}),
    CaseName());

// At ten bits a byte, 9600 bytes at 9600 bits a second take 96000 / 9600 = 10 s. A second argument
// of 0 gives 0.0 rather than dividing by zero.
TEST(LineSeconds, CountsTenBitsAByte)
{
    EXPECT_DOUBLE_EQ(core::LineSeconds(9600, 9600), 10.0);
    EXPECT_DOUBLE_EQ(core::LineSeconds(100, 0), 0.0);
}

}  // namespace
