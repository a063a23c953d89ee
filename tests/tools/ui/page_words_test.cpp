// The tool's advice as the page tells it: never a command line, always the
// page's button or settings field.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "page_words.h"
#include "result_codes.h"
#include "setting_layers.h"
#include "system_console.h"
#include "user_config.h"

namespace ui {
namespace {

// What a person could not do on the page: run a command, give an option,
// set a variable.
std::string CommandLineLeft(const std::string &words)
{
    for (const char *mark : {"`tessalink", "--", "TESSALINK_"})
        if (words.find(mark) != std::string::npos)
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
    };
    for (const auto &c : cases)
        EXPECT_EQ(InPageTerms(c.tool), c.page) << c.tool;
}

// Every word the tool has for a failure, and for settings that name no
// device: the sweep catches advice added later in the tool's terms only.
TEST(PageWords, LeaveNoCommandLineInAnyOfTheToolsWords)
{
    for (const core::ResultMeaning &meaning : core::ResultTable()) {
        EXPECT_EQ(CommandLineLeft(InPageTerms(meaning.message)), "") << meaning.message;
        EXPECT_EQ(CommandLineLeft(InPageTerms(meaning.next)), "") << meaning.next;
    }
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

}  // namespace
}  // namespace ui
