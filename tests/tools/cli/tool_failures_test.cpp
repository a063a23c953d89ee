// How the program fails: the message on standard error and the exit status.
#include <gtest/gtest.h>

#include <ostream>

#include "support/case_name.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

// A path under a directory that does not exist, so every attempt to connect fails without any
// hardware attached.
const std::string kNoDevice = "/nonexistent/tessalink-test-tty";

// exitStatus must match exactly. messageHolds only has to appear somewhere in standard error.
struct FailureCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string input;
    int exitStatus;
    std::string messageHolds;
};

void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }

class ToolFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ToolFailure, SaysWhatFailedAndExitsWithItsStatus)
{
    const FailureCase &c = GetParam();
    const ToolRun run = RunTool(c.arguments, c.input);
    // Standard error is printed on a mismatch so the failure shows what the tool said.
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    EXPECT_NE(run.err.find(c.messageHolds), std::string::npos) << run.err;
    // On failure nothing may reach standard output, even partial results.
    EXPECT_EQ(run.out, "");
}

const std::string kNoConnection = "tessalink list: no connection";

// The cases give these exit statuses: 2 for bad arguments, 3 for a failed connection, 4 for a
// local file that cannot be used and 5 for a zero byte in conversion input.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolFailure,
    ::testing::Values(
        FailureCase{"ListOnAPortThatCannotBeOpened", {"list", "--device", kNoDevice}, "", 3,
                    "tessalink list: no connection: " + kNoDevice + ": not there (no such file) (result -999)"
                        ": is the adapter plugged in? Its name may change when it is plugged into another socket: "
                        "`tessalink ports` lists the serial ports there are"},
        FailureCase{"ListOnADirectory", {"list", "--device", "/tmp"}, "", 3,
                    "tessalink list: no connection: /tmp: not a serial device (result -999): name the handheld's port with --device PATH or `tessalink config set device PATH`\n"},
        FailureCase{"BlockSizeOutsideTheUsableRange", {"list", "--block-size", "8193"}, "", 2,
                    "--block-size: unusable block size 8193: the packets take 4 to 8192 bytes"},
        FailureCase{"ReleaseInModeOne", {"release", "--mode", "1", "--device", kNoDevice}, "", 3, "(result -999)"},
        FailureCase{"DeleteInModeZero", {"delete", "x", "--mode", "0", "--device", kNoDevice}, "", 3, "(result -999)"},
        FailureCase{"PutOfAMissingFile", {"put", "/nonexistent/file.txt", "--device", kNoDevice}, "", 4,
                    "tessalink put: a local file could not be opened, read or written (result -500)"},
        FailureCase{"TextSendOfAMissingFile", {"text-send", "/nonexistent/file.txt", "--device", kNoDevice}, "",
                    4, "(result -500)"},
        FailureCase{"BadMode", {"list", "--mode", "7"}, "", 2, "--mode"},
        FailureCase{"MissingArgument", {"get"}, "", 2, "name is required"},
        FailureCase{"ConversionInputWithAZeroByte", {"hex2bin"}, std::string("41\0" "42", 5), 5,
                    "zero byte at offset 2"},
        FailureCase{"ConversionInputFileMissing", {"decode43", "/nonexistent/in.txt"}, "", 4,
                    "'/nonexistent/in.txt': No such file or directory"},
        FailureCase{"DecodeIntoAMissingDirectory", {"hex2bin", "-o", "/nonexistent/dir/out.bin"}, "4142", 4,
                    "tessalink hex2bin: a local file could not be opened, read or written (result -500)"}),
    CaseName());

// The tool turns the library's own line off (KIVO_SetMessageBoxes(0)) and
// says the failure once: one line that names the device and the system's
// reason, and no other (issue 28).
TEST(ToolFailures, AnUnopenablePortGivesOneLineOfTheToolsOnly)
{
    // The whole of standard error is compared, so a second line from anywhere fails the test.
    const ToolRun run = RunTool({"delete", "X", "--device", "/tmp"});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.err,
              "tessalink delete: no connection: /tmp: not a serial device (result -999): name the handheld's port with --device PATH or `tessalink config set device PATH`\n");
}

TEST(ToolIdentity, VersionIsTheLibrarysVersion)
{
    // TESSALINK_EXPECTED_VERSION is a string literal macro joined to the surrounding literals at
    // compile time.
    const ToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The version line goes to standard output and ends in one newline.
    EXPECT_EQ(run.out, "tessalink " TESSALINK_EXPECTED_VERSION "\n");
}

// A file missing from a list is found before the connection: the list would
// otherwise send the files before it, and no release.
TEST(ToolFailures, PutOfSeveralChecksEveryFileBeforeConnecting)
{
    TempDir dir;
    const std::string present = dir.Write("present.txt", {'x'});
    // Only the second file is missing. With the device also missing, exit status 4 rather than 3
    // shows the local check ran before any connection attempt.
    const ToolRun run = RunTool({"put", present, dir.Path("absent.txt"), "--device", kNoDevice});
    EXPECT_EQ(run.exitStatus, 4) << run.err;
    EXPECT_NE(run.err.find("absent.txt': No such file or directory"), std::string::npos) << run.err;
}

// The library empties its output file before it connects; the tool keeps the
// destination as it was when nothing arrived.
TEST(ToolFailures, FailedReceiveLeavesTheDestinationAsItWas)
{
    // Each command takes the destination as its next argument. After the connection fails with
    // status 3, the file must still hold "keep".
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{"get", "memo.txt"}, std::vector<std::string>{"list", "-o"},
          std::vector<std::string>{"text-recv"}}) {
        TempDir dir;
        const std::string destination = dir.Write("keep.txt", {'k', 'e', 'e', 'p'});
        std::vector<std::string> arguments = command;
        arguments.insert(arguments.end(), {destination, "--device", kNoDevice});
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.exitStatus, 3) << command[0] << ": " << run.err;
        EXPECT_EQ(TempDir::Read(destination), (std::vector<uint8_t>{'k', 'e', 'e', 'p'})) << command[0];
        // The directory must list only the destination, so the run may leave no temporary or
        // partial file behind.
        EXPECT_EQ(DirectoryEntries(dir.Path("")), std::vector<std::string>{"keep.txt"}) << command[0];
    }
}

}  // namespace
