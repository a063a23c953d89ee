// The multi-file flows: the lists they hand the library, and where a send
// stopped.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "file_flows.h"
#include "link_calls.h"
#include "support/case_name.h"

namespace {

TEST(LinkCalls, JoinsEntriesWithCarriageReturns)
{
    // Puts a carriage return between entries, none after the last. A single entry comes back
    // unchanged.
    EXPECT_EQ(core::JoinWithCr({"a", "b", "c"}), "a\rb\rc");
    EXPECT_EQ(core::JoinWithCr({"a"}), "a");
}

// Which file a multi-file put names when it stops, from the bytes it moved.
struct StopCase {
    std::string name;
    std::vector<uint64_t> sizes;
    uint64_t bytesDone;
    // file is the index of the file the put names when it stops.
    size_t file;
    // atBoundary tells that bytesDone ends exactly at the end of that file rather than inside it.
    bool atBoundary;
};

void PrintTo(const StopCase &c, std::ostream *out) { *out << c.name; }

class FileBeingSent : public ::testing::TestWithParam<StopCase> {};

TEST_P(FileBeingSent, IsTheFirstNotWhollySentOrTheOneJustSent)
{
    // The cases set the rule. For sizes {4, 0, 7}, 4 bytes name file 0 at its end, not the empty
    // file 1. More bytes than the total name the last file, and an empty list gives file 0 at a
    // boundary.
    const core::StopPoint stop = core::FileBeingSent(GetParam().sizes, GetParam().bytesDone);
    EXPECT_EQ(stop.file, GetParam().file);
    EXPECT_EQ(stop.atBoundary, GetParam().atBoundary);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileBeingSent,
                         ::testing::Values(StopCase{"NothingMoved", {10, 20}, 0, 0, false},
                                           StopCase{"InsideTheFirst", {10, 20}, 9, 0, false},
                                           StopCase{"FirstWhollySentAwaitsItsAnswer", {10, 20}, 10, 0, true},
                                           StopCase{"InsideTheSecond", {10, 20, 5}, 29, 1, false},
                                           StopCase{"EmptyFirstFile", {0, 7}, 0, 0, true},
                                           StopCase{"InsideAfterEmptyFiles", {0, 0, 7}, 3, 2, false},
                                           StopCase{"EmptyFileAfterASentOne", {4, 0, 7}, 4, 0, true},
                                           StopCase{"AllSentNamesTheLast", {4, 7}, 11, 1, true},
                                           StopCase{"MoreBytesThanFiles", {4, 7}, 12, 1, true},
                                           StopCase{"NoFiles", {}, 0, 0, true}),
                         CaseName());

// After a stop, the files the library began tell how far the fetch got: all
// but the last are whole.
TEST(FetchFlow, TheFilesBegunButTheLastAreWhole)
{
    core::TemporaryDirectory into;
    // Create returns an empty string on success, so a nonempty result is the reason it failed.
    ASSERT_EQ(into.Create(core::TemporaryRoot()), "");
    const core::FetchFlow fetch({"A", "B", "C"}, into);
    // Files inside the directory are named by their index, so index 1 is the file named "1".
    EXPECT_EQ(fetch.PathOf(1), into.FilePath("1"));
    EXPECT_EQ(fetch.Whole(KIVO_ERR_NO_CONNECTION), 0u);
    std::ofstream(fetch.PathOf(0)) << "whole";
    // With only the first file begun, a failure counts no file as whole, since the last file begun
    // may be partial.
    EXPECT_EQ(fetch.Whole(KIVO_ERR_WRONG_REPLY), 0u);
    std::ofstream(fetch.PathOf(1)) << "part";
    // After a cancel with two files begun, all but the last, so one, count as whole. On success
    // all three count, whatever exists on disk.
    EXPECT_EQ(fetch.Whole(KIVO_CANCELLED), 1u);
    EXPECT_EQ(fetch.Whole(KIVO_OK), 3u);
}

TEST(SendFlow, StopsPastTheLastFileOnSuccessElseWhereTheBytesEnd)
{
    // The total is 10 + 20 = 30. Success stops at index 2, past the last file, and a packet error
    // after 15 bytes stops inside file 1.
    const core::SendFlow send({"/a", "/b"}, {"A", "B"}, {10, 20}, 1, true);
    EXPECT_EQ(send.TotalSize(), 30u);
    EXPECT_EQ(send.Stop(KIVO_OK, 30).file, 2u);
    EXPECT_EQ(send.Stop(KIVO_ERR_PACKET, 15).file, 1u);
}

}  // namespace
