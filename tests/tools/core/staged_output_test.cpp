// What a receiving subcommand leaves at its destination.
#include <gtest/gtest.h>

#include <fstream>

#include "support/run_tool.h"
#include "staged_output.h"
#include "support/temp_dir.h"

namespace {

// The stream is a temporary, so it is flushed and closed at the end of this statement, before the
// next line reads or commits the file.
void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Create and Commit report success as an empty string; the new bytes are written only to the stage
// path, and committing moves them onto the destination.
TEST(StagedOutput, ACommitReplacesTheDestination)
{
    TempDir dir;
    const std::string destination = dir.Write("file", {'o', 'l', 'd'});
    {
        core::StagedOutput output(destination);
        ASSERT_EQ(output.Create(), "");
        // A separate stage path keeps the destination untouched until Commit.
        EXPECT_NE(output.StagePath(), destination);
        WriteBytes(output.StagePath(), "new");
        EXPECT_EQ(output.Commit(), "");
    }
    EXPECT_EQ(TempDir::Read(destination), (std::vector<uint8_t>{'n', 'e', 'w'}));
    // Only "file" remains, so no staged file is left beside the destination.
    EXPECT_EQ(DirectoryEntries(dir.Path("")), std::vector<std::string>{"file"});
}

TEST(StagedOutput, WithoutACommitTheDestinationStaysAsItWas)
{
    TempDir dir;
    const std::string destination = dir.Write("file", {'o', 'l', 'd'});
    {
        core::StagedOutput output(destination);
        ASSERT_EQ(output.Create(), "");
        // The partial "pa" stays in the stage; when output goes out of scope uncommitted, the old
        // bytes must remain and the stage must be gone.
        WriteBytes(output.StagePath(), "pa");
    }
    EXPECT_EQ(TempDir::Read(destination), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(DirectoryEntries(dir.Path("")), std::vector<std::string>{"file"});
}

TEST(StagedOutput, ADestinationInAMissingDirectoryFailsAtOnce)
{
    TempDir dir;
    core::StagedOutput output(dir.Path("missing/file"));
    // Create itself fails, and its message carries the system's error text.
    EXPECT_NE(output.Create().find("No such file or directory"), std::string::npos);
}

}  // namespace
