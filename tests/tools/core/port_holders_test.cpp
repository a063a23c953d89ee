// Which programs hold a device: found through the process table, by the
// device itself whatever path it was opened by.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "port_holders.h"
#include "support/holding_child.h"
#include "support/temp_dir.h"

namespace {

TEST(PortHolders, NamesTheProcessThatHoldsTheDeviceByAnyPath)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    TempDir dir;
    const std::string link = dir.Path("by-id-link");
    std::filesystem::create_symlink(device, link);

    EXPECT_TRUE(core::HoldersOf(device).holders.empty()) << "nobody holds a fresh terminal";
    {
        HoldingChild child(link);
        ASSERT_TRUE(child.Holding());
        const core::PortHolders found = core::HoldersOf(device);
        ASSERT_EQ(found.holders.size(), 1u);
        EXPECT_EQ(found.holders[0].pid, child.Pid());
        EXPECT_EQ(found.holders[0].name, "holder-test");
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
    const core::PortHolders found = core::HoldersOf("/dev/null", proc.Path("."));
    EXPECT_TRUE(found.holders.empty());
    EXPECT_TRUE(found.someHidden);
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

}  // namespace
