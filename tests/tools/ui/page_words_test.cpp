// The tool's advice as the page tells it: never a command line, always the
// page's button or settings field.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <regex>
#include <string>

#include "page_words.h"
#include "port_doctor.h"
#include "result_codes.h"
#include "setting_layers.h"
#include "support/fake_port_facts.h"
#include "system_console.h"
#include "user_config.h"

namespace ui {
namespace {

// What a person could not do on the page: run a command, give an option,
// set a variable; a command marked for a terminal is no such thing.
std::string CommandLineLeft(const std::string &words)
{
    // Removes each backquoted command followed by " (in a terminal)", then returns the first of
    // the three marks still present, in list order, or an empty string if none is left. For
    // example, "`newgrp dialout` (in a terminal)" disappears completely.
    static const std::regex forATerminal(R"(`[^`]*` \(in a terminal\))");
    const std::string rest = std::regex_replace(words, forATerminal, "");
    for (const char *mark : {"`tessalink", "--", "TESSALINK_"})
        if (rest.find(mark) != std::string::npos)
            return mark;
    return "";
}

TEST(PageWords, NamesTheFieldOrButtonInstead)
{
    const struct {
        const char *tool;
        const char *page;
    } cases[] = {
        {"is the handheld in link mode 2? `tessalink detect` finds the mode",
         "is the handheld in link mode 2? try each Link mode in the settings"},
        {"is the name right? see `tessalink list`", "is the name right? press Refresh to read the list"},
        {"try again, or with a smaller --block-size",
         "try again, or with a smaller Send block or Receive block (settings)"},
        {"no device is named for the handheld's port COM2: give --device PATH, or set it once with "
         "`tessalink config set device PATH`, or TESSALINK_COM2=PATH in the environment",
         "no device is named for the handheld's port COM2: name it in the Device field of the settings"},
        {"no answer came in time", "no answer came in time"},
        {"is the adapter plugged in? `tessalink ports` lists the serial ports there are",
         "is the adapter plugged in? the Device field of the settings offers the serial ports there are"},
        {"me is not in the group dialout: add the user with `sudo usermod -aG dialout me`; it takes effect at the "
         "next login (or in one shell at once with `newgrp dialout`)",
         "me is not in the group dialout: add the user with `sudo usermod -aG dialout me` (in a terminal); it takes "
         "effect at the next login (or in one shell at once with `newgrp dialout` (in a terminal))"},
        {"`sudo tessalink doctor --device /dev/ttyUSB0` names every holder; --timeout",
         "`sudo tessalink doctor --device /dev/ttyUSB0` (in a terminal) names every holder; Time-out (settings)"},
    };
    // Each case passes the tool's words through InPageTerms. Commands with a page equivalent
    // become the field or button; "--block-size" and "--timeout" become settings names. A command
    // with no page equivalent is kept and marked "(in a terminal)", and words with no tool terms
    // pass through unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(InPageTerms(c.tool), c.page) << c.tool;
}

// Every word the tool has for a failure, and for settings that name no
// device: the sweep catches advice added later in the tool's terms only.
TEST(PageWords, LeaveNoCommandLineInAnyOfTheToolsWords)
{
    // Every result's message and its next-step advice are checked, so advice added later fails
    // here if InPageTerms leaves a command line in it.
    for (const core::ResultMeaning &meaning : core::ResultTable()) {
        EXPECT_EQ(CommandLineLeft(InPageTerms(meaning.message)), "") << meaning.message;
        EXPECT_EQ(CommandLineLeft(InPageTerms(meaning.next)), "") << meaning.next;
    }
    // With no options, an empty config and each of these environments, ResolveLinkSettings must
    // leave a problem text, and that text is checked too.
    const std::map<std::string, const char *> environments[] = {
        {},
        {{"TESSALINK_COM1", "/dev/ttyS0"}},
        {{"TESSALINK_COM2", "/dev/tty"}},
    };
    for (const auto &variables : environments) {
        core::LinkSettings link;
        const core::SettingsOutcome outcome =
            core::ResolveLinkSettings({}, core::UserConfig{}, link, [&](const std::string &name) -> const char * {
                const auto found = variables.find(name);
                return found == variables.end() ? nullptr : found->second;
            });
        ASSERT_FALSE(outcome.problem.empty());
        EXPECT_EQ(CommandLineLeft(InPageTerms(outcome.problem)), "") << outcome.problem;
    }
}

// The port doctor's words for each trouble it finds, as a failure to open
// tells them.
TEST(PageWords, LeaveNoCommandLineInThePortDoctorsWords)
{
    // Each lambda puts one trouble into otherwise default facts. DiagnosePort must report at least
    // one finding for each, and the summary and every advice line are swept.
    const std::function<void(FakePortFacts &)> troubles[] = {
        [](FakePortFacts &f) { f.node.error = ENOENT; },
        [](FakePortFacts &f) { f.opened.terminal = false; },
        [](FakePortFacts &f) { f.opened.error = EACCES; },
        [](FakePortFacts &f) {
            f.opened.error = EACCES;
            f.databaseGroups.push_back(FakePortFacts::kDialout);
        },
        [](FakePortFacts &f) {
            f.opened.error = EACCES;
            f.loginGroups.push_back(FakePortFacts::kDialout);
        },
        [](FakePortFacts &f) {
            f.opened.error = EACCES;
            f.node.mode = 0600;
        },
        [](FakePortFacts &f) {
            f.opened.error = EWOULDBLOCK;
            f.holders.holders = {{4321, "minicom"}};
            f.holders.someHidden = true;
        },
        [](FakePortFacts &f) { f.holders.holders = {{4321, "cat"}}; },
        [](FakePortFacts &f) { f.opened.error = ENXIO; },
        [](FakePortFacts &f) {
            f.OnUsb();
            f.running.insert("ModemManager");
            f.installed.insert("brltty");
            f.rules = {{"/usr/lib/udev/rules.d/85-brltty.rules", "ENV{PRODUCT}==\"403/6001/*\"\n"}};
        },
    };
    for (const auto &trouble : troubles) {
        FakePortFacts facts;
        trouble(facts);
        const core::PortDiagnosis diagnosis = core::DiagnosePort("/dev/ttyUSB0", facts);
        ASSERT_FALSE(diagnosis.findings.empty());
        EXPECT_EQ(CommandLineLeft(InPageTerms(diagnosis.Summary())), "") << diagnosis.Summary();
        for (const std::string &line : diagnosis.AdviceLines())
            EXPECT_EQ(CommandLineLeft(InPageTerms(line)), "") << line;
    }
}

}  // namespace
}  // namespace ui
