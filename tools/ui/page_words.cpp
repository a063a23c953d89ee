/*
 * Rewrites the tool's failure words for the page with an ordered list of regex replacements,
 * applied only to the text between shell commands, which are copied unchanged.
 */
#include "page_words.h"

#include <regex>
#include <vector>

namespace ui {

namespace {

struct Rewrite {
    std::regex pattern;
    const char *replacement;
};

// The whole phrases first, then what is left of a command, an option or a
// variable, word by word.
const std::vector<Rewrite> &Rewrites()
{
    // Order matters: each rule replaces every match before the next runs, so "give --mode 2"
    // becomes "choose Link mode 2 in the settings" only because its rule comes before the bare
    // --mode one, which would give "give Link mode (settings) 2".
    static const std::vector<Rewrite> rewrites = {
        {std::regex(R"(give --device PATH.*in the environment)"), "name it in the Device field of the settings"},
        {std::regex(R"(with --device PATH or `tessalink config set device PATH`)"),
         "in the Device field of the settings"},
        {std::regex(R"(give --device (\S+) to use it all the same)"),
         "name $1 in the Device field to use it all the same"},
        {std::regex(R"((TESSALINK_COM\d+) is set: for COM(\d+))"), "a device is set for COM$2"},
        {std::regex(R"(check the mode with `tessalink detect`)"), "try each Link mode in the settings"},
        {std::regex(R"(`tessalink detect` finds the mode)"), "try each Link mode in the settings"},
        {std::regex(R"(`tessalink detect`)"), "each Link mode in the settings"},
        {std::regex(R"(see `tessalink list`)"), "press Refresh to read the list"},
        {std::regex(R"(`tessalink ports` lists the serial ports there are)"),
         "the Device field of the settings offers the serial ports there are"},
        {std::regex(R"(`tessalink config[^`]*`)"), "the settings below"},
        {std::regex(R"(give --mode (\d))"), "choose Link mode $1 in the settings"},
        {std::regex(R"(--block-size)"), "Send block or Receive block (settings)"},
        {std::regex(R"(--send-block)"), "Send block (settings)"},
        {std::regex(R"(--recv-block)"), "Receive block (settings)"},
        {std::regex(R"(--timeout)"), "Time-out (settings)"},
        {std::regex(R"(--baud)"), "Speed (settings)"},
        {std::regex(R"(--mode)"), "Link mode (settings)"},
        {std::regex(R"(--device( PATH)?)"), "Device (settings)"},
        {std::regex(R"(TESSALINK_COM\d+(=PATH)?)"), "Device (settings)"},
    };
    return rewrites;
}

// A command for the system's shell (`sudo usermod -aG dialout me`): the page
// cannot run it, so it stays as it is, to be run in a terminal.
const std::regex &ShellCommand()
{
    // Matches a backticked command that starts with sudo, newgrp or ls and a space; a `tessalink
    // ...` command does not match, so it is rewritten.
    static const std::regex command(R"(`(?:sudo|newgrp|ls) [^`]*`)");
    return command;
}

std::string Rewritten(std::string text)
{
    // $1 and $2 in a replacement take the rule's capture groups, e.g. "give --device /dev/ttyUSB0
    // to use it all the same" keeps /dev/ttyUSB0.
    for (const Rewrite &rewrite : Rewrites())
        text = std::regex_replace(text, rewrite.pattern, rewrite.replacement);
    return text;
}

}  // namespace

std::string InPageTerms(const std::string &words)
{
    std::string text;
    auto rest = words.cbegin();
    // Each piece of text before a shell command is rewritten on its own, so a phrase that spans a
    // command is not matched; the command itself gets " (in a terminal)" appended.
    for (std::sregex_iterator command(words.begin(), words.end(), ShellCommand()), end; command != end; ++command) {
        text += Rewritten(std::string(rest, (*command)[0].first)) + command->str() + " (in a terminal)";
        rest = (*command)[0].second;
    }
    // The text after the last command, or all of it when there is none, is rewritten last.
    return text + Rewritten(std::string(rest, words.cend()));
}

}  // namespace ui
