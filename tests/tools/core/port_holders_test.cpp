// Which programs hold a device: found through the process table, by the
// device itself whatever path it was opened by.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "port_holders.h"
#include "support/holding_child.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace {

TEST(PortHolders, NamesTheProcessThatHoldsTheDeviceByAnyPath)
{
    // A fresh pseudo-terminal, as the diagnosis tests use; the symlink below gives it a second
    // path for the child to open.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    TempDir dir;
    const std::string link = dir.Path("by-id-link");
    std::filesystem::create_symlink(device, link);

    // Holders are matched by the device itself, so the holder must be found through the link, and
    // none before the child exists.
    EXPECT_TRUE(core::HoldersOf(device).holders.empty()) << "nobody holds a fresh terminal";
    {
        // The child opens the device through the link; leaving this scope ends it, so the later
        // check expects no holder again.
        HoldingChild child(link);
        ASSERT_TRUE(child.Holding());
        const core::PortHolders found = core::HoldersOf(device);
        ASSERT_EQ(found.holders.size(), 1u);
        EXPECT_EQ(found.holders[0].pid, child.Pid());
        EXPECT_EQ(found.holders[0].name, "holder-test");
        // DescribeHolders writes each holder as "pid (name)".
        EXPECT_EQ(core::DescribeHolders(found.holders), std::to_string(child.Pid()) + " (holder-test)");
    }
    EXPECT_TRUE(core::HoldersOf(device).holders.empty()) << "the holder has ended";
    ::close(master);
}

TEST(PortHolders, SaysWhenSomeProcessesCouldNotBeRead)
{
    TempDir proc;
    // A process whose open files cannot be listed (its fd folder is no folder).
    std::filesystem::create_directories(proc.Path("4321"));
    std::ofstream(proc.Path("4321/fd")) << "";
    std::ofstream(proc.Path("4321/comm")) << "other-user\n";
    // The second argument is used as the process table root in place of the real one.
    const core::PortHolders found = core::HoldersOf("/dev/null", proc.Path("."));
    EXPECT_TRUE(found.holders.empty());
    EXPECT_TRUE(found.someHidden);
    // A table root that does not exist hides nothing.
    EXPECT_FALSE(core::HoldersOf("/dev/null", proc.Path("missing")).someHidden);
}

TEST(PortHolders, AProcessThatEndedMeanwhileHidesNothing)
{
    TempDir proc;
    // Listed, then gone before its open files were looked at.
    std::filesystem::create_directories(proc.Path("4322"));
    const core::PortHolders found = core::HoldersOf("/dev/null", proc.Path("."));
    EXPECT_TRUE(found.holders.empty());
    EXPECT_FALSE(found.someHidden);
}

struct CommandLineCase {
    std::string name;
    std::string comm;
    std::string cmdline;  // the arguments, each ended by a zero byte
    bool watch;
};

void PrintTo(const CommandLineCase &c, std::ostream *out) { *out << c.name; }

using namespace std::string_literals;

class WatchHolder : public ::testing::TestWithParam<CommandLineCase> {};

// A process table of one process holding /dev/null, with the case's name
// and command line.
TEST_P(WatchHolder, IsNamedAsAWatchByItsSubcommand)
{
    const CommandLineCase &c = GetParam();
    TempDir proc;
    // A one-process table: fd 3 links to /dev/null, and cmdline is written in binary so its zero
    // bytes stay in place.
    std::filesystem::create_directories(proc.Path("1234/fd"));
    std::filesystem::create_symlink("/dev/null", proc.Path("1234/fd/3"));
    std::ofstream(proc.Path("1234/comm")) << c.comm << "\n";
    std::ofstream(proc.Path("1234/cmdline"), std::ios::binary) << c.cmdline;
    const core::PortHolders found = core::HoldersOf("/dev/null", proc.Path("."));
    ASSERT_EQ(found.holders.size(), 1u);
    EXPECT_EQ(found.holders[0].watch, c.watch);
    const std::string described = core::DescribeHolders(found.holders);
    // A watch holder's description begins with "1234 (tessalink watch"; any other holder's
    // description never contains those words.
    EXPECT_EQ(described.find("1234 (tessalink watch"), c.watch ? 0 : std::string::npos) << described;
}

// Watch needs comm "tessalink" and "watch" as the first argument after the program that is not an
// option; after another subcommand it is only an argument, and an empty command line is never a
// watch.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchHolder,
    ::testing::Values(
        CommandLineCase{"Watch", "tessalink", "tessalink\0watch\0--device\0/dev/ttyUSB0\0"s, true},
        CommandLineCase{"WatchByFullPathAfterAnOption", "tessalink",
                        "/usr/bin/tessalink\0--quiet\0watch\0"s, true},
        CommandLineCase{"OtherSubcommand", "tessalink", "tessalink\0ui\0"s, false},
        CommandLineCase{"WatchAsADirectory", "tessalink", "tessalink\0backup\0watch\0"s,
                        false},
        CommandLineCase{"OtherProgram", "minicom", "minicom\0watch\0"s, false},
        CommandLineCase{"NoCommandLine", "tessalink", "", false}),
    CaseName());

}  // namespace
