// The page's settings: its changes win over the rest and are kept in the
// configuration; a value cleared on the page is given no more, so that the
// next call takes the environment's, or the library's default, again.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/temp_dir.h"
#include "ui_settings.h"

namespace ui {
namespace {

// Each test builds its UiSettings over a configuration file inside the fixture's own temporary
// directory, so values kept by one test never reach another.
class PageSettings : public ::testing::Test {
protected:
    // The environment is passed in rather than read from the process, so a test can set
    // TESSALINK_BAUD without touching the real environment.
    UiSettings Settings(const std::map<std::string, std::string> &environment = {})
    {
        core::UserConfig config;
        config.path = dir.Path("config");
        // The first map fixes the device, so the view built from these settings names one without
        // the environment or the file having to.
        return UiSettings({{"device", "/dev/pts/9"}}, core::LinkSettings(), config, environment);
    }

    TempDir dir;
};

TEST_F(PageSettings, ASpeedClearedOnThePageIsTheModesDefaultAgain)
{
    UiSettings settings = Settings();
    ASSERT_EQ(settings.Update({{"baud", "9600"}}), "");
    EXPECT_EQ(settings.Current().link.baud, 9600);
    // An empty value is a clear, not a value: it drops the page's baud rather than keeping an
    // empty string as the speed.
    ASSERT_EQ(settings.Update({{"baud", ""}}), "");
    const SettingsView view = settings.Current();
    // Baud 0 is how "not given" reaches the link settings; the mode's own speed is chosen further
    // down the line.
    EXPECT_EQ(view.link.baud, 0) << "not given: the call hands the library the mode's own";
    EXPECT_EQ(view.values.at("baud"), "");
    EXPECT_EQ(view.problem, "");
}

TEST_F(PageSettings, AValueClearedOnThePageLeavesTheEnvironmentsInForce)
{
    // The environment's 19200 is in force before the page says anything, the page's 2400 then
    // overrides it, and clearing the page's value brings 19200 back.
    UiSettings settings = Settings({{"TESSALINK_BAUD", "19200"}});
    EXPECT_EQ(settings.Current().link.baud, 19200);
    ASSERT_EQ(settings.Update({{"baud", "2400"}}), "");
    EXPECT_EQ(settings.Current().link.baud, 2400);
    ASSERT_EQ(settings.Update({{"baud", ""}}), "");
    EXPECT_EQ(settings.Current().link.baud, 19200);
}

TEST_F(PageSettings, ChangesAreCheckedAllBeforeAnyIsKept)
{
    UiSettings settings = Settings();
    // "mode 1" is valid on its own, but it comes in the same update as a bad block size, so the
    // whole update is refused.
    EXPECT_NE(settings.Update({{"mode", "1"}, {"send-block", "3"}}).find("send-block: unusable block size 3"),
              std::string::npos);
    // Mode 2 is still in force, which shows the valid "mode 1" of the refused update was not kept
    // either.
    EXPECT_EQ(settings.Current().link.mode, 2);
    EXPECT_NE(settings.Update({{"speed", "1"}}).find("unknown setting \"speed\""), std::string::npos);
    // Neither refused update wrote anything: the configuration file does not exist yet.
    EXPECT_FALSE(TempDir::Exists(dir.Path("config")));

    ASSERT_EQ(settings.Update({{"mode", "1"}, {"timeout", "30"}}), "");
    const SettingsView view = settings.Current();
    EXPECT_EQ(view.link.mode, 1);
    EXPECT_EQ(view.values.at("timeout"), "30");
    core::UserConfig kept;
    kept.path = dir.Path("config");
    ASSERT_EQ(core::LoadUserConfig(kept), "");
    // The file holds exactly the two keys of the accepted update, read back through the loader
    // that the settings themselves use.
    EXPECT_EQ(kept.values, (std::map<std::string, std::string>{{"mode", "1"}, {"timeout", "30"}}));
}

}  // namespace
}  // namespace ui
