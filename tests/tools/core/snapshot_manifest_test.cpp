// The rules over snapshots that touch no file: names and their order, the
// manifest's text and what makes it damaged, the differences, the guard and
// the choice of a prune.
#include <gtest/gtest.h>

#include <ostream>

#include "snapshot_manifest.h"
#include "support/case_name.h"

namespace {

using core::Manifest;
using core::SnapshotFile;
using core::SnapshotInfo;

// 64 lowercase hex characters, the length of a SHA-256 digest in hex. Upper case is refused, as
// UppercaseHash shows.
const std::string kHashA(64, 'a');
const std::string kHashB(64, 'b');

TEST(SnapshotName, IsTheUtcTimeWithoutColonsAndASequenceWhenTaken)
{
    // 2026-12-13 11:22:33 UTC
    const std::time_t made = 1797160953;
    // The first snapshot in a second has no suffix; a second one made in the same second gets
    // "-2".
    EXPECT_EQ(core::SnapshotName(made), "2026-12-13T112233Z");
    EXPECT_EQ(core::SnapshotName(made, 2), "2026-12-13T112233Z-2");
}

// A text and whether IsSnapshotName should accept it.
struct NameCase {
    std::string name;
    std::string text;
    bool snapshot;
};
void PrintTo(const NameCase &c, std::ostream *out) { *out << c.name; }
class SnapshotNames : public ::testing::TestWithParam<NameCase> {};

// Only exact spellings are accepted. Anything else in the directory, such as "latest", must not be
// taken for a snapshot.
TEST_P(SnapshotNames, AreOnlyTheToolsOwn)
{
    EXPECT_EQ(core::IsSnapshotName(GetParam().text), GetParam().snapshot);
}

// "-1" is never written, since the first has no suffix. A leading zero is refused, so each
// sequence has one spelling. Names with "..", a slash or colons are refused, and so is a sequence
// too large to be a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotNames,
    ::testing::Values(NameCase{"Plain", "2026-12-13T112233Z", true}, NameCase{"Second", "2026-12-13T112233Z-2", true},
                      NameCase{"Tenth", "2026-12-13T112233Z-10", true},
                      NameCase{"SequenceOneNeverWritten", "2026-12-13T112233Z-1", false},
                      NameCase{"LeadingZero", "2026-12-13T112233Z-02", false},
                      NameCase{"Latest", "latest", false}, NameCase{"DotDot", "..", false},
                      NameCase{"EscapesUpward", "2026-12-13T112233Z/../..", false},
                      NameCase{"WithColons", "2026-12-13T11:22:33Z", false},
                      NameCase{"TrailingText", "2026-12-13T112233Zx", false},
                      NameCase{"HugeSequence", "2026-12-13T112233Z-99999999999999999999", false},
                      NameCase{"Empty", "", false}),
    CaseName());

// Sequences compare as numbers: "-2" comes before "-10" though as text '1' sorts before '2'. A
// name with no suffix comes before "-2", and any sequence sorts before the next second.
TEST(SnapshotName, OrdersByTimeThenBySequenceAsANumber)
{
    EXPECT_TRUE(core::MadeBefore("2026-12-13T112233Z", "2026-12-13T112233Z-2"));
    EXPECT_TRUE(core::MadeBefore("2026-12-13T112233Z-2", "2026-12-13T112233Z-10"));
    EXPECT_TRUE(core::MadeBefore("2026-12-13T112233Z-10", "2026-12-13T112234Z"));
    EXPECT_FALSE(core::MadeBefore("2026-12-13T112234Z", "2026-12-13T112233Z"));
}

// An empty newest means no snapshot exists yet.
struct NextCase {
    std::string name;
    std::string newest;
    std::time_t now;
    std::string next;
};
void PrintTo(const NextCase &c, std::ostream *out) { *out << c.name; }
class NextName : public ::testing::TestWithParam<NextCase> {};

// Whatever the clock says, the new name must sort after the newest.
TEST_P(NextName, SortsAfterTheNewestEvenWhenTheClockWentBack)
{
    const NextCase &c = GetParam();
    const std::string next = core::NextSnapshotName(c.newest, c.now);
    EXPECT_EQ(next, c.next);
    EXPECT_TRUE(c.newest.empty() || core::MadeBefore(c.newest, next));
}

// 1797160953: 2026-12-13 11:22:33 UTC.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextName,
    ::testing::Values(NextCase{"First", "", 1797160953, "2026-12-13T112233Z"},
                      NextCase{"Later", "2026-12-13T112200Z", 1797160953, "2026-12-13T112233Z"},
                      NextCase{"SameSecond", "2026-12-13T112233Z", 1797160953, "2026-12-13T112233Z-2"},
                      NextCase{"SameSecondAgain", "2026-12-13T112233Z-9", 1797160953, "2026-12-13T112233Z-10"},
                      NextCase{"ClockSetBack", "2027-01-01T000000Z", 1797160953, "2027-01-01T000000Z-2"}),
    CaseName());

// Listed is 3 though only two files are kept. The second file's name is a run of non-ASCII bytes
// with size 0, so Bytes() should total 12 + 0 = 12.
Manifest SampleManifest()
{
    Manifest manifest;
    manifest.name = "2026-12-13T112233Z";
    manifest.made = "2026-12-13T11:22:33Z";
    manifest.listed = 3;
    manifest.files = {{"MEMO.TXT", 12, kHashA}, {"\x83\x81\x83\x82.TXT", 0, kHashB}};
    return manifest;
}

// Writing and parsing must keep the name bytes exactly and leave marked false when it was not set.
TEST(Manifest, ReadsBackWhatItWroteNamesOfAnyBytesIncluded)
{
    Manifest read;
    ASSERT_EQ(core::ParseManifest(core::ManifestText(SampleManifest()), read), "");
    EXPECT_EQ(read.name, "2026-12-13T112233Z");
    EXPECT_EQ(read.made, "2026-12-13T11:22:33Z");
    EXPECT_EQ(read.listed, 3u);
    EXPECT_FALSE(read.marked);
    EXPECT_EQ(read.files, SampleManifest().files);
    EXPECT_EQ(read.Bytes(), 12u);
}

// One damage: the first occurrence of `from` in the sample's text is replaced by `to`.
struct DamageCase {
    std::string name;
    std::string from;  // a part of the sample's text
    std::string to;    // what replaces it
};
void PrintTo(const DamageCase &c, std::ostream *out) { *out << c.name; }
class DamagedManifest : public ::testing::TestWithParam<DamageCase> {};

// `read.name` is set beforehand to catch a parse that fills in part of the output before refusing.
TEST_P(DamagedManifest, IsRefusedWithoutChangingWhatWasRead)
{
    std::string text = core::ManifestText(SampleManifest());
    const size_t at = text.find(GetParam().from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, GetParam().from.size(), GetParam().to);
    Manifest read;
    read.name = "untouched";
    EXPECT_NE(core::ParseManifest(text, read), "");
    EXPECT_EQ(read.name, "untouched");
}

// These cover a cut text, text that is not JSON, an unknown format line, and sizes that are
// missing, given as text or negative. They also cover hashes that are short or upper case, file
// names that are paths, the manifest's own name or a staging name, bad name hex, and a snapshot
// name that leaves the directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedManifest,
    ::testing::Values(DamageCase{"CutShort", "\"files\"", ""}, DamageCase{"NotJson", "{", "x"},
                      DamageCase{"UnknownFormat", "tessalink-snapshot 1", "tessalink-snapshot 9"},
                      DamageCase{"MissingSize", "\"size\": 12,", ""},
                      DamageCase{"SizeAsText", "\"size\": 12", "\"size\": \"12\""},
                      DamageCase{"NegativeSize", "\"size\": 12", "\"size\": -12"},
                      DamageCase{"ShortHash", kHashA, "abc"}, DamageCase{"UppercaseHash", kHashA, std::string(64, 'A')},
                      DamageCase{"NameWithSlash", "\"MEMO.TXT\"", "\"../../etc/passwd\""},
                      DamageCase{"NameDotDot", "\"MEMO.TXT\"", "\"..\""},
                      DamageCase{"NameOfTheManifest", "\"MEMO.TXT\"", "\".tessalink-manifest.json\""},
                      DamageCase{"StagingName", "\"MEMO.TXT\"", "\".tessalink-1-0.part\""},
                      DamageCase{"NameTwice", "838183822e545854", "4d454d4f2e545854"},
                      DamageCase{"BadNameHex", "838183822e545854", "zz"},
                      DamageCase{"SnapshotNameEscapes", "\"name\": \"2026-12-13T112233Z\"", "\"name\": \"../x\""}),
    CaseName());

// Every file gets size 1, so only the name and the hash tell files apart.
std::vector<SnapshotFile> Files(const std::vector<std::pair<std::string, std::string>> &nameAndHash)
{
    std::vector<SnapshotFile> files;
    for (const auto &[name, hash] : nameAndHash)
        files.push_back({name, 1, hash});
    return files;
}

// Files are matched by name whatever their order. B keeps its name but changes its hash, so it
// counts as changed. Comparing with an empty list counts all three files as added.
TEST(CompareFiles, TellsAddedChangedAndRemovedByName)
{
    const auto before = Files({{"A", kHashA}, {"B", kHashA}, {"C", kHashA}});
    const auto after = Files({{"D", kHashA}, {"B", kHashB}, {"A", kHashA}});
    const core::SnapshotChanges changes = core::CompareFiles(before, after);
    EXPECT_EQ(changes.added, std::vector<std::string>{"D"});
    EXPECT_EQ(changes.changed, std::vector<std::string>{"B"});
    EXPECT_EQ(changes.removed, std::vector<std::string>{"C"});
    EXPECT_TRUE(core::CompareFiles(before, before).None());
    EXPECT_EQ(core::CompareFiles({}, after).added.size(), 3u);
}

// previousGood is the file count of the last good snapshot; listed is the count on the handheld
// now.
struct GuardCase {
    std::string name;
    size_t previousGood;
    size_t listed;
    bool marked;
};
void PrintTo(const GuardCase &c, std::ostream *out) { *out << c.name; }
class Guard : public ::testing::TestWithParam<GuardCase> {};

// A snapshot is marked exactly when GuardMark returns non-empty text.
TEST_P(Guard, MarksAHandheldWithNoneOrUnderHalfTheFiles)
{
    EXPECT_EQ(!core::GuardMark(GetParam().previousGood, GetParam().listed).empty(), GetParam().marked);
}

// With no earlier good snapshot (0), nothing is marked. Otherwise 0 files are marked. Half or more
// is not: 4 then 2 is not marked, 4 then 1 is. With 5, 2 is marked because 2×2 < 5, and 3 is not.
INSTANTIATE_TEST_SUITE_P(Cases, Guard,
                         ::testing::Values(GuardCase{"FirstBackupEmpty", 0, 0, false},
                                           GuardCase{"FirstBackup", 0, 5, false},
                                           GuardCase{"Emptied", 3, 0, true},
                                           GuardCase{"EmptiedFromOne", 1, 0, true},
                                           GuardCase{"ExactlyHalf", 4, 2, false},
                                           GuardCase{"UnderHalf", 4, 1, true},
                                           GuardCase{"UnderHalfOfAnOddCount", 5, 2, true},
                                           GuardCase{"OverHalfOfAnOddCount", 5, 3, false},
                                           GuardCase{"Grown", 2, 40, false}),
                         CaseName());

// The mark text must hold both counts, so the user sees 0 against 12.
TEST(Guard, SaysTheNumbers)
{
    const std::string mark = core::GuardMark(12, 0);
    EXPECT_NE(mark.find("0 files"), std::string::npos) << mark;
    EXPECT_NE(mark.find("12"), std::string::npos) << mark;
}

// A history newest first, one letter a snapshot: G good, M marked, D a
// manifest that cannot be read; named by position.
std::vector<SnapshotInfo> History(const std::string &letters)
{
    // Names run s0, s1 and so on, so s0 is the newest.
    std::vector<SnapshotInfo> history;
    for (size_t i = 0; i < letters.size(); ++i) {
        SnapshotInfo info;
        info.name = "s" + std::to_string(i);
        // 'G' gives neither flag: an unmarked snapshot with no problem.
        info.manifest.marked = letters[i] == 'M';
        if (letters[i] == 'D')
            info.problem = "damaged";
        history.push_back(info);
    }
    return history;
}

// `removed` is the exact list PruneChoice must return, newest first.
struct PruneCase {
    std::string name;
    std::string history;  // newest first
    size_t keep;
    std::vector<std::string> removed;
};
void PrintTo(const PruneCase &c, std::ostream *out) { *out << c.name; }
class Prune : public ::testing::TestWithParam<PruneCase> {};

// PruneChoice only chooses names; no file is touched.
TEST_P(Prune, RemovesOnlyWhatIsOlderThanTheKeptGoodOnes)
{
    EXPECT_EQ(core::PruneChoice(History(GetParam().history), GetParam().keep), GetParam().removed);
}

// The newest `keep` good snapshots stay, and good or marked ones older than them go. Marked
// snapshots are not counted as kept: with MGG and keep 1, s1 stays and s2 goes. Damaged ones
// always stay. Keep 0 acts as 1, and no good snapshot means nothing is removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Prune,
    ::testing::Values(PruneCase{"KeepOne", "GGG", 1, {"s1", "s2"}}, PruneCase{"KeepTwo", "GGG", 2, {"s2"}},
                      PruneCase{"KeepAll", "GGG", 3, {}}, PruneCase{"KeepMoreThanThere", "GG", 5, {}},
                      PruneCase{"MarkedNewestStaysAndTheGoodOneBelowIt", "MGG", 1, {"s2"}},
                      PruneCase{"OnlyMarkedOnesRemoveNothing", "MM", 1, {}},
                      PruneCase{"MarkedOlderOnesGo", "GMG", 1, {"s1", "s2"}},
                      PruneCase{"DamagedStays", "GDG", 1, {"s2"}}, PruneCase{"ZeroIsOne", "GG", 0, {"s1"}},
                      PruneCase{"Empty", "", 1, {}}),
    CaseName());

}  // namespace
