// The launch logic over the fake seam: which files are looked for, what is
// started with which parameters, and which message is shown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "fake_launcher_system.h"
#include "launcher/launch.h"

namespace {

// "ソ" in code page 932: its trail byte is a backslash.
const std::string kSo = "\x83\x5c";
// A launcher named with this must still find ソフト.INI beside it and name it in the message, though
// the first character's trail byte is a backslash.
const std::string kSoFuto = kSo + "\x83\x74\x83\x67";  // "ソフト"

const std::string kLauncher = "C:\\Tev\\Tevlaunch.exe";
const std::string kSettings = "C:\\Tev\\Tevlaunch.INI";
const std::string kInstaller = "C:\\Tev\\TEV_INST32.EXE";
const std::string kLibrary = "C:\\Tev\\Tessalink.DLL";
// The start event expected when everything lies beside the launcher: the installer path, then the
// settings path in quotes.
const std::string kStartBeside = "start " + kInstaller + " \"" + kSettings + "\"";

// One launch: what the fake system reports and holds, and the events it must record in order.
struct LaunchCase {
    const char *name;
    // What the fake reports as the launcher's own path; the settings name comes from it with the
    // extension replaced by .INI, as Setup.exe gives Setup.INI, tevlaunch gives tevlaunch.INI and
    // an empty path gives .INI.
    std::string ownPath;
    // Paths that exist in the fake, with their contents.
    std::map<std::string, std::string> files;
    // Events such as start, wait and message, compared whole and in order.
    std::vector<std::string> expected;
    bool startSucceeds = true;
    // Windows conventions unless a case names the POSIX ones.
    const LauncherConventions *conventions = &kWindowsConventions;
};

// Settings, installer and library all beside kLauncher, with the given settings text.
std::map<std::string, std::string> AllBeside(const std::string &settingsText)
{
    return {{kSettings, settingsText}, {kInstaller, ""}, {kLibrary, ""}};
}

// A directory from INST32 gets exactly one separator whether or not it already ends in a
// backslash, and one ending in ソ still gets its own, since the 0x5c there is a trail byte. With
// the settings found, a missing installer is reported before a missing library, and an INST32
// directory lacking the files gives an error instead of a look beside the launcher.
std::vector<LaunchCase> Cases()
{
    return {
        {"NoOptionSectionLooksBesideTheLauncher", kLauncher,
         AllBeside("[Other]\r\nINST32=D:\\Elsewhere\r\n"), {kStartBeside, "wait"}},
        {"NoDirectoryKeyLooksBesideTheLauncher", kLauncher,
         AllBeside("[Option]\r\nOther=D:\\Elsewhere\r\n"), {kStartBeside, "wait"}},
        {"EmptyDirectoryValueLooksBesideTheLauncher", kLauncher, AllBeside("[Option]\r\nINST32=\r\n"),
         {kStartBeside, "wait"}},
        {"DirectoryWithoutTrailingBackslash", kLauncher,
         {{kSettings, "[Option]\r\nINST32=D:\\Inst\r\n"},
          {"D:\\Inst\\TEV_INST32.EXE", ""},
          {"D:\\Inst\\Tessalink.DLL", ""}},
         {"start D:\\Inst\\TEV_INST32.EXE \"" + kSettings + "\"", "wait"}},
        {"DirectoryWithTrailingBackslash", kLauncher,
         {{kSettings, "[Option]\r\nINST32=D:\\Inst\\\r\n"},
          {"D:\\Inst\\TEV_INST32.EXE", ""},
          {"D:\\Inst\\Tessalink.DLL", ""}},
         {"start D:\\Inst\\TEV_INST32.EXE \"" + kSettings + "\"", "wait"}},
        {"DirectoryEndingInDoubleByteCharacterWithBackslashTrailByte", kLauncher,
         {{kSettings, "[Option]\r\nINST32=D:\\" + kSo + "\r\n"},
          {"D:\\" + kSo + "\\TEV_INST32.EXE", ""},
          {"D:\\" + kSo + "\\Tessalink.DLL", ""}},
         {"start D:\\" + kSo + "\\TEV_INST32.EXE \"" + kSettings + "\"", "wait"}},
        {"ArgumentQuotedAlsoWithSpaces", "C:\\Program Files\\Tev\\Tevlaunch.exe",
         {{"C:\\Program Files\\Tev\\Tevlaunch.INI", "[Option]\r\n"},
          {"C:\\Program Files\\Tev\\TEV_INST32.EXE", ""},
          {"C:\\Program Files\\Tev\\Tessalink.DLL", ""}},
         {"start C:\\Program Files\\Tev\\TEV_INST32.EXE \"C:\\Program Files\\Tev\\Tevlaunch.INI\"",
          "wait"}},
        {"CopyUnderAnotherNameUsesItsOwnSettings", "C:\\Tev\\Setup.exe",
         {{"C:\\Tev\\Setup.INI", "[Option]\r\n"}, {kInstaller, ""}, {kLibrary, ""}},
         {"start " + kInstaller + " \"C:\\Tev\\Setup.INI\"", "wait"}},
        {"CopyUnderAnotherNameWithoutItsOwnSettings", "C:\\Tev\\Setup.exe", AllBeside("[Option]\r\n"),
         {"message エラー: Setup.INI が見つかりません!!"}},
        {"SettingsMissing", kLauncher, {{kInstaller, ""}, {kLibrary, ""}},
         {"message エラー: Tevlaunch.INI が見つかりません!!"}},
        {"SettingsOfDoubleByteNameMissing", "C:\\Tev\\" + kSoFuto + ".exe", {},
         {"message エラー: ソフト.INI が見つかりません!!"}},
        {"OwnPathUnknown", "", AllBeside("[Option]\r\n"), {"message エラー: .INI が見つかりません!!"}},
        {"InstallerAndLibraryMissingReportsOnlyTheInstaller", kLauncher, {{kSettings, "[Option]\r\n"}},
         {"message エラー: TEV_INST32.EXE が見つかりません!!"}},
        {"LibraryMissing", kLauncher, {{kSettings, "[Option]\r\n"}, {kInstaller, ""}},
         {"message エラー: Tessalink.DLL が見つかりません!!"}},
        {"DirectoryWithoutTheFilesDoesNotFallBack", kLauncher,
         AllBeside("[Option]\r\nINST32=D:\\Empty\r\n"),
         {"message エラー: TEV_INST32.EXE が見つかりません!!"}},
        {"StartFailing", kLauncher, AllBeside("[Option]\r\n"),
         {kStartBeside, "message エラー: TEV_INST32.EXE が起動できません!!"}, false},
        {"PosixPathsWithDotInDirectoryAndNoExtension", "/opt/tev.d/tevlaunch",
         {{"/opt/tev.d/tevlaunch.INI", "[option]\ninst32=/srv/inst\n"},
          {"/srv/inst/TEV_INST32.EXE", ""},
          {"/srv/inst/Tessalink.DLL", ""}},
         {"start /srv/inst/TEV_INST32.EXE \"/opt/tev.d/tevlaunch.INI\"", "wait"}, true,
         &kPosixConventions},
        {"PosixMessageInUtf8", "/opt/tev/tevlaunch", {{"/opt/tev/tevlaunch.INI", "[Option]\n"}},
         {"message エラー: TEV_INST32.EXE が見つかりません!!"}, true, &kPosixConventions},
    };
}

class LaunchTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTest, DoesWhatTheFilesCallFor)
{
    const LaunchCase &c = GetParam();
    // The fake applies the path conventions of the case.
    FakeLauncherSystem system(*c.conventions);
    system.ownPath = c.ownPath;
    system.files = c.files;
    system.startSucceeds = c.startSucceeds;

    RunLauncher(system);

    // An extra, missing or reordered event fails the case; a failed start shows as its start event
    // followed by the message.
    EXPECT_EQ(system.events, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Launcher, LaunchTest, ::testing::ValuesIn(Cases()), CaseName());

}  // namespace
