// The names a put gives its files on the handheld.
#include <gtest/gtest.h>

#include <ostream>

#include "support/case_name.h"
#include "put_names.h"

namespace {

struct NamesCase {
    std::string name;
    std::vector<std::string> files;
    // Empty means the names are taken from the files.
    std::vector<std::string> given;
    std::vector<std::string> expected;  // when accepted
    std::string problemHolds;           // empty: accepted
};

void PrintTo(const NamesCase &c, std::ostream *out) { *out << c.name; }

class HandheldNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(HandheldNames, AreGivenOrTakenFromTheFiles)
{
    const NamesCase &c = GetParam();
    std::vector<std::string> names = c.given;
    // Names are completed in place; the returned text is empty when they are accepted.
    const std::string problem = core::CompleteHandheldNames(c.files, names);
    if (c.problemHolds.empty()) {
        EXPECT_EQ(problem, "");
        EXPECT_EQ(names, c.expected);
    } else {
        // Only a phrase of the problem is checked, not its whole wording.
        EXPECT_NE(problem.find(c.problemHolds), std::string::npos) << problem;
    }
}

// Given names must match the files one to one; no name may be empty or hold a carriage return, nor
// may a file; a file without a last name part needs --as.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandheldNames,
    ::testing::Values(
        NamesCase{"DefaultsToTheLastParts", {"dir/a.txt", "b", "/x/y/c"}, {}, {"a.txt", "b", "c"}, ""},
        NamesCase{"GivenNamesInOrder", {"a", "b"}, {"X", "Y"}, {"X", "Y"}, ""},
        NamesCase{"FewerNamesThanFiles", {"a", "b"}, {"X"}, {}, "one name for each file"},
        NamesCase{"MoreNamesThanFiles", {"a"}, {"X", "Y"}, {}, "one name for each file"},
        NamesCase{"EmptyNameWouldBeSkipped", {"a", "b"}, {"", "Y"}, {}, "empty name"},
        NamesCase{"CarriageReturnInAName", {"a"}, {"X\rY"}, {}, "carriage return"},
        NamesCase{"CarriageReturnInAFile", {"a\rb"}, {"X"}, {}, "carriage return"},
        NamesCase{"FileWithoutALastPart", {"dir/"}, {}, {}, "--as"},
        NamesCase{"DotDotIsNoName", {".."}, {}, {}, "--as"}),
    CaseName());

TEST(PutNames, LastNamePart)
{
    // Both "/" and "\" separate parts, so a path with a drive letter works too.
    EXPECT_EQ(core::LastNamePart("a/b/c.txt"), "c.txt");
    EXPECT_EQ(core::LastNamePart("A:\\dir\\d.txt"), "d.txt");
    EXPECT_EQ(core::LastNamePart("plain"), "plain");
    // A trailing "." and an empty path both give an empty last part.
    EXPECT_EQ(core::LastNamePart("dir/."), "");
    EXPECT_EQ(core::LastNamePart(""), "");
}

}  // namespace
