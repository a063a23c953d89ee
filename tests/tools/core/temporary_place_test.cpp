// The one way the tools make a temporary place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

#include "support/temp_dir.h"
#include "temporary_place.h"

namespace {

// MakeFreshPlace returns 0 on success and fills the path; a second call in the same directory gets
// another name, and a missing parent gives a nonzero result.
TEST(TemporaryPlace, IsFreshExclusiveAndNamedByTheStageRule)
{
    TempDir dir;
    std::string file, directory;
    ASSERT_EQ(core::MakeFreshPlace(dir.Path(""), core::PlaceKind::kFile, file), 0);
    ASSERT_EQ(core::MakeFreshPlace(dir.Path(""), core::PlaceKind::kDirectory, directory), 0);
    EXPECT_NE(file, directory) << "a name taken is passed over";
    // The text after the last '/' is the base name, e.g. "/tmp/d/abc" gives "abc".
    EXPECT_TRUE(core::IsStagingName(file.substr(file.rfind('/') + 1)));
    EXPECT_TRUE(core::IsStagingName(directory.substr(directory.rfind('/') + 1)));
    struct stat status;
    ASSERT_EQ(::stat(directory.c_str(), &status), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    std::string none;
    EXPECT_NE(core::MakeFreshPlace(dir.Path("missing"), core::PlaceKind::kFile, none), 0);
}

TEST(TemporaryPlace, ADirectoryGoesWithEverythingInIt)
{
    std::string path;
    {
        core::TemporaryDirectory directory;
        ASSERT_EQ(directory.Create(core::TemporaryRoot()), "");
        // The path is copied out because the object, and its directory with "inside", is gone
        // after the scope.
        path = directory.Path();
        std::ofstream(directory.FilePath("inside")) << "x";
        ASSERT_TRUE(TempDir::Exists(directory.FilePath("inside")));
    }
    EXPECT_FALSE(TempDir::Exists(path));
}

TEST(TemporaryPlace, TheRootIsAnAbsoluteTmpdirElseTmp)
{
    // Copied into kept because the pointer getenv returns may not survive the setenv calls below.
    const char *saved = std::getenv("TMPDIR");
    const std::string kept = saved != nullptr ? saved : "";
    const struct {
        const char *value;
        std::string root;
    } cases[] = {{"/var/tmp", "/var/tmp"}, {"relative/dir", "/tmp"}, {"", "/tmp"}, {nullptr, "/tmp"}};
    for (const auto &c : cases) {
        if (c.value != nullptr)
            ::setenv("TMPDIR", c.value, 1);
        else
            ::unsetenv("TMPDIR");
        EXPECT_EQ(core::TemporaryRoot(), c.root) << (c.value != nullptr ? c.value : "unset");
    }
    // Restores the caller's TMPDIR so later tests see it unchanged.
    if (saved != nullptr)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

}  // namespace
