// The settings: the table's checks and shown values, the layers (the front
// end's own over the environment, the environment over the file, the file
// over the defaults), and the configuration file that keeps them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "setting_layers.h"
#include "setting_table.h"
#include "support/case_name.h"
#include "support/temp_dir.h"
#include "user_config.h"

namespace {

// One row for the table test. The key and value go to SettingValueProblem, and `shown` is compared
// only when the row is accepted, so refused rows carry "".
struct ValueCase {
    std::string name;
    std::string key;
    std::string value;
    bool accepted;
    std::string shown;  // when accepted: how the settings show it once stored
};

// With this, gtest prints a failing row by its name and not as the struct's raw bytes.
void PrintTo(const ValueCase &c, std::ostream *out) { *out << c.name; }

class SettingValue : public ::testing::TestWithParam<ValueCase> {};

// An empty problem text counts as acceptance. Refused rows return before StoreSetting, so only
// values the table accepted are ever stored here.
TEST_P(SettingValue, IsCheckedStoredAndShownByTheTable)
{
    const ValueCase &c = GetParam();
    const std::string problem = core::SettingValueProblem(c.key, c.value);
    // Streaming the problem puts the table's own refusal text in the failure message.
    EXPECT_EQ(problem.empty(), c.accepted) << problem;
    if (!c.accepted)
        return;
    // A fresh LinkSettings for each row, so the shown value comes from this one store and nothing
    // else.
    core::LinkSettings link;
    core::StoreSetting(c.key, c.value, link);
    // Every accepted row uses a key that the table knows, so FindSetting finds it here. Storing
    // and then showing must give back the expected text, e.g. "2.5" for the timeout.
    EXPECT_EQ(core::FindSetting(c.key)->show(link), c.shown);
}

// The rows sit on the edges. Block sizes run from 4 to 8192, so 3 and 8193 are refused. 2147483648
// is one past the largest int32. 86401 is one second past a day of 86400. "+1" is refused though
// its number is in range. A relative directory or one with a line break is refused. CaseName()
// names each instance by its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingValue,
    ::testing::Values(ValueCase{"ModeZero", "mode", "0", true, "0"}, ValueCase{"ModeThree", "mode", "3", false, ""},
                      ValueCase{"ModeSigned", "mode", "+1", false, ""},
                      ValueCase{"Device", "device", "/dev/ttyUSB0", true, "/dev/ttyUSB0"},
                      ValueCase{"DeviceEmpty", "device", "", false, ""},
                      ValueCase{"Baud", "baud", "115200", true, "115200"},
                      ValueCase{"BaudZero", "baud", "0", false, ""},
                      ValueCase{"BaudBeyondInt32", "baud", "2147483648", false, ""},
                      ValueCase{"BlockSmallest", "send-block", "4", true, "4"},
                      ValueCase{"BlockBelow", "send-block", "3", false, ""},
                      ValueCase{"BlockLargest", "recv-block", "8192", true, "8192"},
                      ValueCase{"BlockAbove", "recv-block", "8193", false, ""},
                      ValueCase{"TimeoutFraction", "timeout", "2.5", true, "2.5"},
                      ValueCase{"TimeoutZero", "timeout", "0", false, ""},
                      ValueCase{"TimeoutBeyondADay", "timeout", "86401", false, ""},
                      ValueCase{"TimeoutNotANumber", "timeout", "soon", false, ""},
                      ValueCase{"BackupDirectory", "backup-dir", "/srv/memo backups", true, "/srv/memo backups"},
                      ValueCase{"BackupDirectoryRelative", "backup-dir", "backups", false, ""},
                      ValueCase{"BackupDirectoryWithALineBreak", "backup-dir", "/srv/a\nb = 1", false, ""},
                      ValueCase{"UnknownKey", "speed", "9600", false, ""}),
    CaseName());

// The key list is in the table's order. Most keys map to TESSALINK_ plus the upper-cased key with
// '-' as '_', and the number is ignored (send-block with 2 gives no digit). Only the device takes
// the port number, giving COM1 or COM2.
TEST(SettingTable, NamesEachKeysVariableTheDevicesBeingThePortsOwn)
{
    EXPECT_EQ(core::SettingKeyList(), "mode, device, baud, send-block, recv-block, timeout, backup-dir");
    EXPECT_EQ(core::EnvironmentVariableOf("send-block", 2), "TESSALINK_SEND_BLOCK");
    EXPECT_EQ(core::EnvironmentVariableOf("device", 1), "TESSALINK_COM1");
    EXPECT_EQ(core::EnvironmentVariableOf("device", 2), "TESSALINK_COM2");
    // A misspelt key's problem quotes the key as given, so the user sees their own typo.
    EXPECT_NE(core::SettingValueProblem("mdoe", "2").find("unknown setting \"mdoe\""), std::string::npos);
}

// The backup directory's default lies under the user's data directory; a
// relative XDG_DATA_HOME is ignored, as the base directory rules say.
TEST(DefaultBackupDirectory, IsUnderTheUsersDataDirectory)
{
    // One environment for DefaultBackupDirectory: each variable either set to the text or unset.
    struct Case {
        const char *dataHome;  // nullptr: not set
        const char *home;
        std::string expected;
    };
    // Four cases. An absolute XDG_DATA_HOME is used as it is. With it unset, HOME/.local/share is
    // used. A relative one falls back the same way. With neither variable set the result is "".
    const Case cases[] = {
        {"/data", "/home/ann", "/data/tessalink/backups"},
        {nullptr, "/home/ann", "/home/ann/.local/share/tessalink/backups"},
        {"relative", "/home/ann", "/home/ann/.local/share/tessalink/backups"},
        {nullptr, nullptr, ""},
    };
    // HOME is copied into a string before setenv, since a later setenv may change what the getenv
    // pointer shows. It is put back after the loop.
    const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    for (const Case &c : cases) {
        // The conditional operator is used only for its side effect; both arms return int.
        c.dataHome != nullptr ? ::setenv("XDG_DATA_HOME", c.dataHome, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home != nullptr ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        // The streamed XDG value tells which case failed.
        EXPECT_EQ(core::DefaultBackupDirectory(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(SettingTable, ShowsWhatWasNotGivenAsEmpty)
{
    // A default-constructed LinkSettings stands for nothing given in any layer.
    const core::LinkSettings notGiven;
    for (const core::Setting &setting : core::SettingTable()) {
        // Mode is skipped, because it alone is not expected to show empty when not given.
        if (setting.key != "mode") {
            EXPECT_EQ(setting.show(notGiven), "") << setting.key;
        }
    }
}

// The layers, each case giving each layer's values by key (the environment's
// by variable).
struct LayersCase {
    // Front end's values by key.
    std::string name;
    std::map<std::string, std::string> given;
    // The environment by variable name, as read through the lookup given to ResolveLinkSettings.
    std::map<std::string, std::string> environment;
    // The configuration file's values by key.
    std::map<std::string, std::string> file;
    // Expected mode, device and baud after resolving; they are checked only when problemHolds is
    // "".
    int mode;
    std::string device;
    int32_t baud;
    // A substring of the expected problem text, so the full message can change without failing the
    // case.
    std::string problemHolds;  // "": usable
};

void PrintTo(const LayersCase &c, std::ostream *out) { *out << c.name; }

class SettingLayers : public ::testing::TestWithParam<LayersCase> {};

// The file gets a fixed path so that problems from the file can be matched by it. The lookup
// returns nullptr for an absent variable, and otherwise a pointer into the case's own map, which
// outlives the call.
TEST_P(SettingLayers, TakeEachValueFromTheStrongestLayerThatHasIt)
{
    const LayersCase &c = GetParam();
    core::UserConfig config;
    config.path = "/home/me/.config/tessalink/config";
    config.values = c.file;
    core::LinkSettings link;
    const core::SettingsOutcome outcome =
        core::ResolveLinkSettings(c.given, config, link, [&](const std::string &variable) -> const char * {
            const auto found = c.environment.find(variable);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
    // On a problem, only the text and a non-zero exit status are checked; the link's values are
    // not.
    if (!c.problemHolds.empty()) {
        EXPECT_NE(outcome.problem.find(c.problemHolds), std::string::npos) << outcome.problem;
        EXPECT_NE(outcome.exitStatus, 0);
        return;
    }
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(link.mode, c.mode);
    EXPECT_EQ(link.device, c.device);
    EXPECT_EQ(link.baud, c.baud);
}

// Traces: for baud the front end gives 1200, the environment 2400 and the file 4800, so the result
// is 1200. An empty TESSALINK_BAUD counts as unset and the file's 4800 wins. Mode 0 takes
// TESSALINK_COM1 and the default mode 2 takes COM2. Baud stays 0 when no layer sets it.
// /dev/console is refused when only the environment names it, but taken when given.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingLayers,
    ::testing::Values(
        LayersCase{"GivenOverEnvironmentOverFile",
                   {{"baud", "1200"}, {"device", "/dev/a"}},
                   {{"TESSALINK_BAUD", "2400"}},
                   {{"baud", "4800"}},
                   2, "/dev/a", 1200, ""},
        LayersCase{"EnvironmentOverFile", {{"device", "/dev/a"}}, {{"TESSALINK_BAUD", "2400"}}, {{"baud", "4800"}},
                   2, "/dev/a", 2400, ""},
        LayersCase{"FileOverDefault", {{"device", "/dev/a"}}, {}, {{"baud", "4800"}, {"mode", "1"}}, 1, "/dev/a",
                   4800, ""},
        LayersCase{"AnEmptyVariableIsNotSet", {{"device", "/dev/a"}}, {{"TESSALINK_BAUD", ""}}, {{"baud", "4800"}},
                   2, "/dev/a", 4800, ""},
        LayersCase{"TheDeviceIsTheModesPortVariable", {{"mode", "0"}}, {{"TESSALINK_COM1", "/dev/one"},
                   {"TESSALINK_COM2", "/dev/two"}}, {}, 0, "/dev/one", 0, ""},
        LayersCase{"TheModeOfTheFileChoosesThePort", {}, {{"TESSALINK_COM1", "/dev/one"}}, {{"mode", "0"}}, 0,
                   "/dev/one", 0, ""},
        LayersCase{"NoDeviceSaysWhereToNameOne", {}, {}, {}, 2, "", 0, "no device is named for the handheld's port COM2"},
        LayersCase{"NoDeviceHintsAtTheOtherPort", {}, {{"TESSALINK_COM1", "/dev/one"}}, {}, 2, "", 0,
                   "TESSALINK_COM1 is set"},
        LayersCase{"ABadValueNamesItsLayer", {{"device", "/dev/a"}}, {{"TESSALINK_SEND_BLOCK", "2"}}, {}, 2, "", 0,
                   "TESSALINK_SEND_BLOCK: unusable block size 2"},
        LayersCase{"ABadValueInTheFileNamesTheFile", {{"device", "/dev/a"}}, {}, {{"mode", "5"}}, 2, "", 0,
                   "/home/me/.config/tessalink/config: link mode 5"},
        LayersCase{"TheConsoleFromTheEnvironmentAloneIsRefused", {}, {{"TESSALINK_COM2", "/dev/console"}}, {}, 2, "",
                   0, "this machine's own console"},
        LayersCase{"TheConsoleGivenIsTaken", {{"device", "/dev/console"}}, {}, {}, 2, "/dev/console", 0, ""}),
    CaseName());

// The configuration file: read with its checks, written whole.
class ConfigurationFile : public ::testing::Test {
protected:
    // The temporary ofstream is flushed and closed at the end of its statement, before any load
    // reads the file. The returned config has only its path; loading is left to the test.
    core::UserConfig ConfigWith(const std::string &text)
    {
        std::ofstream(dir.Path("config")) << text;
        core::UserConfig config;
        config.path = dir.Path("config");
        return config;
    }

    // A fresh directory for each test, so no test sees another's file.
    TempDir dir;
};

// A missing directory and file give no problem and no values, not an error.
TEST_F(ConfigurationFile, AMissingFileIsAnEmptyConfiguration)
{
    core::UserConfig config;
    config.path = dir.Path("none/config");
    EXPECT_EQ(core::LoadUserConfig(config), "");
    EXPECT_TRUE(config.values.empty());
}

TEST_F(ConfigurationFile, ReadsKeysValuesAndComments)
{
    // Lines starting with '#' or ';' are comments. Values is a std::map, so the comparison ignores
    // the order of lines in the file.
    core::UserConfig config = ConfigWith("# kept\nmode = 1\n; also a comment\ndevice = /dev/ttyUSB0\n");
    EXPECT_EQ(core::LoadUserConfig(config), "");
    EXPECT_EQ(config.values, (std::map<std::string, std::string>{{"device", "/dev/ttyUSB0"}, {"mode", "1"}}));
}

TEST_F(ConfigurationFile, AWrongLineIsNamedWithItsNumber)
{
    // Each problem names the file, as the path ends, and the line counted from 1: an unknown key,
    // a refused value, a section header, and a key with no "=".
    const struct {
        std::string text;
        std::string problemHolds;
    } cases[] = {
        {"mode = 1\nmdoe = 2\n", "config, line 2: unknown setting \"mdoe\""},
        {"baud = 0\n", "config, line 1: speed 0"},
        {"[link]\nmode = 1\n", "config, line 2: sections are not used"},
        {"mode = 1\nmode\n", "config, line 2: not a setting"},
    };
    for (const auto &c : cases) {
        core::UserConfig config = ConfigWith(c.text);
        EXPECT_NE(core::LoadUserConfig(config).find(c.problemHolds), std::string::npos) << c.text;
    }
}

// Saving creates the missing parent directories. Loading back must give the same map.
TEST_F(ConfigurationFile, ASavedFileReadsBackTheSameMadeWithItsDirectory)
{
    core::UserConfig config;
    config.path = dir.Path("made/for/it/config");
    config.values = {{"timeout", "30"}, {"mode", "0"}, {"device", "/dev/ttyS0"}};
    ASSERT_EQ(core::SaveUserConfig(config), "");
    core::UserConfig read;
    read.path = config.path;
    ASSERT_EQ(core::LoadUserConfig(read), "");
    EXPECT_EQ(read.values, config.values);
    std::ifstream in(config.path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Lines are written in the table's order (mode, device, then timeout), not the map's order. An
    // absent line's find gives npos, which fails these comparisons.
    EXPECT_LT(text.find("mode = 0"), text.find("device = /dev/ttyS0")) << "in the table's order";
    EXPECT_LT(text.find("device = /dev/ttyS0"), text.find("timeout = 30"));
}

}  // namespace
