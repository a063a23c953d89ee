/*
 * Turns a failed call's result into words and an exit status. ContextOf gathers the command, the
 * port's device, the mode, and whether the handheld stayed silent for a long time. For a cancel
 * caused by the time-out, it also records the time-out. WhatHappened, NextStep and ExitStatusFor
 * read that context. For -999 with a known device, DescribeLinkFailure also asks the port doctor,
 * whose findings and advice replace the generic words.
 */
#include "link_report.h"

#include "port_doctor.h"
#include "result_codes.h"
#include "tessalink.h"

namespace core {

namespace {

// A failure after this long without a byte from the handheld is told as
// "no answer": the handheld is most likely not listening in this mode.
constexpr double kLongSilenceSeconds = 20;

FailureContext ContextOf(const std::string &command, const LinkSettings &link, int32_t result,
                         const std::string &name, const CallWatch &watch)
{
    FailureContext context;
    context.command = command;
    context.name = name;
    context.device = PortDevicePath(link.EffectivePort());
    context.mode = link.mode;
    // A silence counts once it reaches 20 seconds: 20.0 does, 19.9 does not.
    context.silent = watch.longestSilence >= kLongSilenceSeconds;
    // The time-out is recorded only when the result is a cancel and the window saw the time-out
    // end the call.
    if (result == KIVO_CANCELLED && watch.timedOut)
        context.timeout = link.timeoutSeconds;
    return context;
}

}  // namespace

std::string LinkFailureWords::Line() const
{
    // A single-line next step gives "what: next", and an empty one gives what alone.
    if (next.find('\n') == std::string::npos)
        return next.empty() ? what : what + ": " + next;
    std::string line = what;
    size_t start = 0;
    // Each piece before a '\n' goes on its own line, indented two spaces, and the piece after the
    // last '\n' is added after the loop. So "a\nb" gives "what\n  a\n  b".
    for (size_t end; (end = next.find('\n', start)) != std::string::npos; start = end + 1)
        line += "\n  " + next.substr(start, end - start);
    return line + "\n  " + next.substr(start);
}

LinkFailureWords DescribeLinkFailure(const std::string &command, const LinkSettings &link, int32_t result,
                                     const std::string &name, const CallWatch &watch)
{
    const FailureContext context = ContextOf(command, link, result, name, watch);
    LinkFailureWords words{WhatHappened(result, context), NextStep(result, context)};
    if (result == KIVO_ERR_NO_CONNECTION && !context.device.empty()) {
        const PortDiagnosis diagnosis = DiagnosePort(context.device);
        // The findings and the advice are checked separately, so either can replace its part while
        // the other keeps the generic words.
        if (!diagnosis.findings.empty())
            words.what = "no connection: " + diagnosis.Summary() + " (result " + std::to_string(result) + ")";
        const std::vector<std::string> advice = diagnosis.AdviceLines();
        if (!advice.empty()) {
            words.next.clear();
            for (const std::string &line : advice)
                words.next += (words.next.empty() ? "" : "\n") + line;
        }
    }
    return words;
}

int LinkExitStatus(const std::string &command, const LinkSettings &link, int32_t result, const std::string &name,
                   const CallWatch &watch)
{
    return ExitStatusFor(result, ContextOf(command, link, result, name, watch));
}

}  // namespace core
