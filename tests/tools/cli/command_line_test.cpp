// The command line: what is refused as wrong usage, and the settings a link
// subcommand takes from it.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>

#include "command_line.h"
#include "support/case_name.h"
#include "link_settings.h"
#include "result_codes.h"
#include "setting_layers.h"

namespace {

cli::ParseOutcome Parse(std::vector<std::string> words)
{
    // The program name goes first as argv[0], as a shell would pass it; the c_str pointers stay
    // valid because words, taken by value, outlives the call.
    words.insert(words.begin(), "tessalink");
    std::vector<const char *> argv;
    for (const std::string &word : words)
        argv.push_back(word.c_str());
    return cli::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Parsed, then taken together with an empty configuration and the
// environment (which names no device for the tests: a device is given).
cli::ParseOutcome ParseResolved(std::vector<std::string> words)
{
    // The device goes after the case's own words, so every case names one.
    words.insert(words.end(), {"--device", "/dev/pts/77"});
    cli::ParseOutcome outcome = Parse(words);
    // Only a parse that would run is resolved, and only to check that resolving reports no
    // problem; the outcome returned is the one Parse gave.
    if (outcome.run) {
        const core::SettingsOutcome settings =
            core::ResolveLinkSettings(outcome.request.givenSettings, core::UserConfig(), outcome.request.link);
        EXPECT_EQ(settings.problem, "");
    }
    return outcome;
}

// name is the instance name that CaseName gives googletest and that PrintTo shows, so each name
// must be unique in its suite and made only of letters, digits and underscores.
struct UsageCase {
    std::string name;
    std::vector<std::string> words;
};

// Found by argument-dependent lookup, this makes googletest show a failing case by its name
// instead of its bytes.
void PrintTo(const UsageCase &c, std::ostream *out) { *out << c.name; }

class WrongUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(WrongUsage, IsRefusedWithTheUsageStatus)
{
    // Each case must be both not run and given the usage status, not merely refused.
    const cli::ParseOutcome outcome = Parse(GetParam().words);
    EXPECT_FALSE(outcome.run);
    EXPECT_EQ(outcome.exitStatus, core::kExitUsage);
}

// Some of these parse as numbers yet are refused, such as 65536 for a port and 1e300 seconds for
// watch; "ls" shows that a subcommand is never matched by a shorter name.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongUsage,
    ::testing::Values(UsageCase{"NoSubcommand", {}},
                      UsageCase{"UnknownSubcommand", {"fetch", "x"}},
                      UsageCase{"ModeAboveTwo", {"list", "--mode", "3"}},
                      UsageCase{"ModeNotANumber", {"list", "--mode", "two"}},
                      UsageCase{"PortZero", {"list", "--port", "0"}},
                      UsageCase{"PortAbove16Bits", {"list", "--port", "65536"}},
                      UsageCase{"BlockSizeTooSmall", {"list", "--block-size", "3"}},
                      UsageCase{"BlockSizeTooLarge", {"list", "--block-size", "8193"}},
                      UsageCase{"BaudZero", {"list", "--baud", "0"}},
                      UsageCase{"TraceWithoutAFileName", {"list", "--trace", ""}},
                      UsageCase{"GetWithoutName", {"get"}},
                      UsageCase{"GetOfANameWithoutLastPart", {"get", "dir/"}},
                      UsageCase{"DeleteWithoutName", {"delete"}},
                      UsageCase{"PutWithoutFiles", {"put"}},
                      UsageCase{"PutNamesDoNotMatchFiles", {"put", "a", "b", "--as", "x"}},
                      UsageCase{"PutVariantTwoOutsideModeTwo", {"put", "--mode", "1", "--variant", "2", "a"}},
                      UsageCase{"PutVariantThree", {"put", "--variant", "3", "a"}},
                      UsageCase{"TextSendWithoutFile", {"text-send"}},
                      UsageCase{"LinkOptionOnAConversion", {"hex2bin", "--mode", "1"}},
                      UsageCase{"WidthNotANumber", {"layout-mem", "--width", "wide"}},
                      UsageCase{"BackupWithoutDirectory", {"backup"}},
                      UsageCase{"RestoreWithoutDirectory", {"restore"}},
                      UsageCase{"RestoreOfAPathInsteadOfAName", {"restore", "dir", "sub/file"}},
                      UsageCase{"RestoreOfDotDot", {"restore", "dir", ".."}},
                      UsageCase{"RestoreVariantTwoOutsideModeTwo", {"restore", "dir", "--mode", "0", "--variant", "2"}},
                      UsageCase{"OnlyWithoutPattern", {"restore", "dir", "--only"}},
                      UsageCase{"PruneWithoutKeep", {"prune", "dir"}},
                      UsageCase{"PruneKeepingNone", {"prune", "dir", "--keep", "0"}},
                      UsageCase{"BackupKeepingNone", {"backup", "dir", "--keep", "0"}},
                      UsageCase{"VerifyWithoutDirectory", {"verify"}},
                      UsageCase{"WatchEveryZero", {"watch", "--every", "0"}},
                      UsageCase{"WatchEveryBeyondTheClock", {"watch", "--every", "1e300"}},
                      UsageCase{"WatchProbeTimeoutNotANumber", {"watch", "--probe-timeout", "soon"}},
                      UsageCase{"WatchOfTwoDirectories", {"watch", "a", "b"}},
                      UsageCase{"LinkOptionOnBackups", {"backups", "dir", "--mode", "1"}},
                      UsageCase{"EmptyDevice", {"list", "--device", ""}},
                      UsageCase{"TimeoutZero", {"list", "--timeout", "0"}},
                      UsageCase{"TimeoutNotANumber", {"list", "--timeout", "soon"}},
                      UsageCase{"ConfigWithoutAction", {"config"}},
                      UsageCase{"ConfigSetOfAnUnknownKey", {"config", "set", "mdoe", "1"}},
                      UsageCase{"ConfigSetOfABadValue", {"config", "set", "send-block", "2"}},
                      UsageCase{"ConfigGetOfAnUnknownKey", {"config", "get", "colour"}},
                      UsageCase{"ShortNameOfASubcommand", {"ls"}}),
    CaseName());

TEST(CommandLine, HelpIsNoError)
{
    // Help, before or after a subcommand, runs nothing but exits with success, unlike wrong usage.
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"put", "--help"}}) {
        const cli::ParseOutcome outcome = Parse(words);
        EXPECT_FALSE(outcome.run);
        EXPECT_EQ(outcome.exitStatus, core::kExitSuccess);
    }
}

struct PortCase {
    std::string name;
    std::vector<std::string> words;
    // mode and port are the values expected after resolution; port is compared with
    // EffectivePort().
    int mode;
    int port;
};

void PrintTo(const PortCase &c, std::ostream *out) { *out << c.name; }

class LinkPort : public ::testing::TestWithParam<PortCase> {};

TEST_P(LinkPort, IsTheGivenOneOrTheModesOwn)
{
    const PortCase &c = GetParam();
    const cli::ParseOutcome outcome = ParseResolved(c.words);
    ASSERT_TRUE(outcome.run);
    EXPECT_EQ(outcome.request.link.mode, c.mode);
    EXPECT_EQ(outcome.request.link.EffectivePort(), c.port);
}

// Without --mode the mode is 2 on port 2; mode 0 uses port 1, mode 1 port 2, and --port 7
// overrides the mode's port.
INSTANTIATE_TEST_SUITE_P(Cases, LinkPort,
                         ::testing::Values(PortCase{"DefaultModeTwo", {"list"}, 2, 2},
                                           PortCase{"ModeZero", {"release", "--mode", "0"}, 0, 1},
                                           PortCase{"ModeOne", {"delete", "x", "--mode", "1"}, 1, 2},
                                           PortCase{"GivenPort", {"get", "x", "--mode", "0", "--port", "7"}, 0, 7}),
                         CaseName());

// --device points the chosen port's variable at the device, for this process.
TEST_P(LinkPort, DeviceSetsTheVariableOfThatPort)
{
    const PortCase &c = GetParam();
    const cli::ParseOutcome outcome = ParseResolved(c.words);
    ASSERT_TRUE(outcome.run);
    // The variables of ports 1 to 8 are cleared first, since an earlier instance in this process
    // may have set one and would otherwise pass the check below.
    for (int port = 1; port <= 8; ++port)
        ::unsetenv(core::PortDeviceVariable(port).c_str());
    ASSERT_EQ(core::ApplyLinkSettings(outcome.request.link), "");
    for (int port = 1; port <= 8; ++port) {
        // The name is built by hand rather than with PortDeviceVariable, so the test also pins its
        // form: port 7 reads "TESSALINK_COM7".
        const char *value = std::getenv(("TESSALINK_COM" + std::to_string(port)).c_str());
        if (port == c.port) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, "/dev/pts/77");
        } else {
            // Streaming the port names the one that was wrongly set.
            EXPECT_EQ(value, nullptr) << port;
        }
    }
}

TEST(CommandLine, PutTakesFilesNamesAndVariant)
{
    const cli::ParseOutcome outcome =
        Parse({"put", "dir/a.txt", "b.bin", "--as", "A", "B", "--no-release", "--variant", "2"});
    ASSERT_TRUE(outcome.run);
    EXPECT_EQ(outcome.request.command, "put");
    EXPECT_EQ(outcome.request.localFiles, (std::vector<std::string>{"dir/a.txt", "b.bin"}));
    EXPECT_EQ(outcome.request.handheldNames, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(outcome.request.noRelease);
    EXPECT_EQ(outcome.request.variant, 2);
}

TEST(CommandLine, BackupAndRestoreTakeADirectory)
{
    const cli::ParseOutcome backup =
        ParseResolved({"backup", "saved", "--only", "*.TXT", "--only", "M*", "--mode", "1"});
    ASSERT_TRUE(backup.run);
    EXPECT_EQ(backup.request.command, "backup");
    EXPECT_EQ(backup.request.directory, "saved");
    EXPECT_EQ(backup.request.onlyPatterns, (std::vector<std::string>{"*.TXT", "M*"}));
    EXPECT_EQ(backup.request.link.mode, 1);

    // A name with a backslash is taken as one handheld name, while "sub/file" is refused as a path
    // in RestoreOfAPathInsteadOfAName.
    const cli::ParseOutcome restore = Parse({"restore", "saved", "A.TXT", "DIR\\B.TXT", "--variant", "2"});
    ASSERT_TRUE(restore.run);
    EXPECT_EQ(restore.request.directory, "saved");
    EXPECT_EQ(restore.request.selectedFiles, (std::vector<std::string>{"A.TXT", "DIR\\B.TXT"}));
    EXPECT_EQ(restore.request.variant, 2);

    const cli::ParseOutcome snapshot =
        Parse({"restore", "saved", "--snapshot", "2026-12-13T112233Z", "--only", "*.TXT", "--dry-run"});
    ASSERT_TRUE(snapshot.run);
    EXPECT_EQ(snapshot.request.snapshotName, "2026-12-13T112233Z");
    EXPECT_EQ(snapshot.request.onlyPatterns, std::vector<std::string>{"*.TXT"});
    EXPECT_TRUE(snapshot.request.dryRun);

    const cli::ParseOutcome prune = Parse({"prune", "saved", "--keep", "3"});
    ASSERT_TRUE(prune.run);
    // keep is compared with an unsigned 3.
    EXPECT_EQ(prune.request.keep, 3u);
    const cli::ParseOutcome backups = Parse({"backups", "saved", "2026-12-13T112233Z", "--json"});
    ASSERT_TRUE(backups.run);
    EXPECT_EQ(backups.request.snapshotName, "2026-12-13T112233Z");
    EXPECT_TRUE(backups.request.json);
}

TEST(CommandLine, ReceivedDataGoesToTheNamesLastPartOrStandardOutput)
{
    // With one name, get writes to its part after the last '/': "docs/memo.txt" gives "memo.txt";
    // a second word replaces it, and commands without a file name get "-", standard output.
    EXPECT_EQ(Parse({"get", "docs/memo.txt"}).request.localPath, "memo.txt");
    EXPECT_EQ(Parse({"get", "memo.txt", "here.txt"}).request.localPath, "here.txt");
    EXPECT_EQ(Parse({"list"}).request.localPath, "-");
    EXPECT_EQ(Parse({"text-recv"}).request.localPath, "-");
}

// The value column fills the line beside the 12-byte label column unless given.
TEST(CommandLine, LabelledLayoutValueWidth)
{
    // Width 20 less the 12-byte label column leaves 8; width 12 leaves 0, as does no width;
    // --value-width replaces the derived value, and even -1 is kept as given.
    EXPECT_EQ(Parse({"layout-rep", "--width", "20"}).request.valueWidth, 8);
    EXPECT_EQ(Parse({"layout-rep", "--width", "12"}).request.valueWidth, 0);
    EXPECT_EQ(Parse({"layout-rep"}).request.valueWidth, 0);
    EXPECT_EQ(Parse({"layout-rep", "--width", "20", "--value-width", "5"}).request.valueWidth, 5);
    EXPECT_EQ(Parse({"layout-rep", "--width", "20", "--value-width", "-1"}).request.valueWidth, -1);
}

}  // namespace
