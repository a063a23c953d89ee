/*
 * Turns a library result into the words, next step and exit status the tool reports, from a
 * tab-separated table built in as kResultTableText and parsed once, on first use. Each lookup goes
 * through Find, which picks the row that best fits a FailureContext and falls back to the result's
 * "*" row. Fill then puts the context's values into the row's placeholders. ReportFailure prints
 * the line on standard error and keeps the message for LastReportedFailure. ExitStatusHelp merges
 * the tool's own statuses with the table's.
 */
#include "result_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "result_table_text.h"
#include "tessalink.h"

namespace core {

namespace {

// Keeps empty fields, so a field count stays exact: "a\t\tb" gives three parts, and "" gives one
// empty part.
std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return parts;
        at = end + 1;
    }
}

std::vector<ResultMeaning> ParseTable(const std::string &text)
{
    std::vector<ResultMeaning> table;
    for (const std::string &line : Split(text, '\n')) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = Split(line, '\t');
        // A row needs exactly five fields (result, when, exit status, message, next step); a line
        // with any other count is skipped without a message.
        if (fields.size() != 5)
            continue;
        ResultMeaning row;
        row.result = static_cast<int32_t>(std::strtol(fields[0].c_str(), nullptr, 10));
        row.when = fields[1];
        // "-" stores -1, which the second pass below replaces with the status of the result's "*"
        // row.
        row.exitStatus = fields[2] == "-" ? -1 : std::atoi(fields[2].c_str());
        row.message = fields[3];
        row.next = fields[4] == "-" ? "" : fields[4];
        table.push_back(row);
    }
    // A row for one circumstance takes the exit status of the result's own row.
    for (ResultMeaning &row : table) {
        if (row.exitStatus >= 0)
            continue;
        for (const ResultMeaning &general : table)
            if (general.result == row.result && general.when == "*")
                row.exitStatus = general.exitStatus;
    }
    return table;
}

const ResultMeaning *Row(int32_t result, const std::string &when)
{
    // The first matching row wins, and the pointer is into the static table, so it stays valid for
    // the whole process.
    for (const ResultMeaning &row : ResultTable())
        if (row.result == result && row.when == when)
            return &row;
    return nullptr;
}

// The row that fits the circumstances best: the tool's time-out, then the
// subcommand's own words in its mode ("text-recv@2"), then the subcommand's
// own words about a name, then a long silence, then the result's own row.
const ResultMeaning *Find(int32_t result, const FailureContext &context)
{
    const ResultMeaning *row = nullptr;
    // The tool's time-out outranks every other circumstance: with timeout 30 and a "timeout" row
    // for the result, that row is used even when the command and mode are known.
    if (context.timeout > 0)
        row = Row(result, "timeout");
    // E.g. command "text-recv" in mode 2 looks for the row "text-recv@2"; mode -1 skips this step.
    if (row == nullptr && !context.command.empty() && context.mode >= 0)
        row = Row(result, context.command + "@" + std::to_string(context.mode));
    if (row == nullptr && !context.command.empty() && !context.name.empty())
        row = Row(result, context.command);
    if (row == nullptr && context.silent)
        row = Row(result, "silent");
    return row != nullptr ? row : Row(result, "*");
}

std::string Fill(std::string text, const FailureContext &context)
{
    char seconds[32];
    // %g prints 30.0 as "30" and 2.5 as "2.5", with no trailing zeros.
    std::snprintf(seconds, sizeof seconds, "%g", context.timeout);
    const std::pair<std::string, std::string> fields[] = {
        {"{name}", context.name},
        {"{device}", context.device.empty() ? "the port" : context.device},
        {"{mode}", context.mode >= 0 ? std::to_string(context.mode) : "?"},
        {"{timeout}", seconds},
    };
    // Searching resumes after the inserted value, so a value that itself holds a placeholder (a
    // name "{name}") is not replaced again and the loop ends.
    for (const auto &[field, value] : fields)
        for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
            text.replace(at, field.size(), value);
    return text;
}

}  // namespace

const std::vector<ResultMeaning> &ResultTable()
{
    // A function-local static, so the text is parsed once, on the first call, and the
    // initialisation is thread-safe.
    static const std::vector<ResultMeaning> table = ParseTable(kResultTableText);
    return table;
}

int ExitStatusFor(int32_t result, const FailureContext &context)
{
    const ResultMeaning *meaning = Find(result, context);
    // Find returns null only when the result has neither a fitting row nor a "*" row.
    return meaning != nullptr ? meaning->exitStatus : kExitUnexpectedResult;
}

std::string WhatHappened(int32_t result, const FailureContext &context)
{
    const ResultMeaning *meaning = Find(result, context);
    const std::string text = meaning != nullptr ? Fill(meaning->message, context) : "unexpected result";
    // The tool's own time-out is no result of the library's: the cancel's
    // code would only mislead.
    if (meaning != nullptr && meaning->when == "timeout")
        return text;
    return text + " (result " + std::to_string(result) + ")";
}

std::string NextStep(int32_t result, const FailureContext &context)
{
    const ResultMeaning *meaning = Find(result, context);
    return meaning != nullptr ? Fill(meaning->next, context) : "";
}

std::string MessageFor(int32_t result, const FailureContext &context)
{
    const std::string next = NextStep(result, context);
    // E.g. "<what happened> (result N): <next step>"; when there is no next step, no colon is
    // added.
    return WhatHappened(result, context) + (next.empty() ? "" : ": " + next);
}

int ReportResult(const std::string &command, int32_t result)
{
    if (result == KIVO_OK)
        return kExitSuccess;
    // With the default, empty context, Find can reach only the result's "*" row.
    return ReportFailure(command, MessageFor(result), ExitStatusFor(result));
}

namespace {

// Shared by every ReportFailure in the process; LastReportedFailure returns it by reference, so a
// kept reference sees later failures.
std::string g_lastReportedFailure;

}  // namespace

const std::string &LastReportedFailure()
{
    return g_lastReportedFailure;
}

int ReportFailure(const std::string &command, const std::string &message, int exitStatus)
{
    g_lastReportedFailure = message;
    std::fprintf(stderr, "tessalink %s: %s\n", command.c_str(), message.c_str());
    return exitStatus;
}

int ReportFileFailure(const std::string &command, const std::string &detail)
{
    // Uses the words of the KIVO_ERR_FILE row with the detail after a colon, and leaves out that
    // row's next step.
    return ReportFailure(command, WhatHappened(KIVO_ERR_FILE) + ": " + detail, ExitStatusFor(KIVO_ERR_FILE));
}

std::string ExitStatusHelp()
{
    // The tool's own statuses first; the loop below adds one line for success, one for each
    // result's "*" row and one for each "timeout" row, while rows for a subcommand, mode or
    // silence add none.
    std::vector<std::pair<int, std::string>> lines = {
        {kExitUnexpectedResult, "any other result"},
        {kExitUsage, "wrong usage: unknown option, missing or invalid argument, or a malformed configuration"},
        {kExitBadInput, "a conversion's input holds a zero byte"},
        {kExitNotDetected, "detect: the handheld answered in no mode"},
        {kExitCannotListen, "ui: the page cannot be served on the address (in use, or not this machine's)"},
        {kExitPortInTheWay, "doctor: the port opens, but something may get in its way"},
        {kExitDamaged, "verify, restore, backups: a snapshot's file or manifest is damaged or missing"},
    };
    for (const ResultMeaning &meaning : ResultTable()) {
        if (meaning.result == KIVO_OK)
            lines.emplace_back(meaning.exitStatus, "success");
        else if (meaning.when == "*")
            lines.emplace_back(meaning.exitStatus,
                               "result " + std::to_string(meaning.result) + ": " + meaning.message);
        else if (meaning.when == "timeout")
            lines.emplace_back(meaning.exitStatus, "--timeout: no answer came in time");
    }
    // Pairs sort by status, then by text, so equal statuses keep a fixed order.
    std::sort(lines.begin(), lines.end());
    std::string text = "Exit status:\n";
    for (const auto &[status, what] : lines) {
        char number[8];
        // %5d right-aligns statuses of up to five characters, so the descriptions line up in one
        // column.
        std::snprintf(number, sizeof number, "%5d", status);
        text += std::string(number) + "  " + what + "\n";
    }
    return text;
}

}  // namespace core
