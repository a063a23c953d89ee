/*
 * Runs one link call with a CallWindow as its handle and gathers what the window saw.
 * CallOnTerminal adds the Ctrl-C handler and a progress line on standard error around that run.
 * ReportLinkResult turns a failed result into one line and an exit status.
 */
#include "terminal_call.h"

#include "cancel_signal.h"
#include "link_report.h"
#include "result_codes.h"

namespace cli {

CallResult RunWithWindow(const core::WaitPolicy &policy, uint64_t knownTotal, TerminalLine &line,
                         const LinkCall &call)
{
    // CancelRequested is asked at each poll, so a requested cancel stops the call at the library's
    // next poll.
    core::CallWindow window(policy, knownTotal, CancelRequested, line);
    CallResult outcome;
    outcome.result = call(window.Handle());
    // Watch and bytes are read after the call has returned, so they cover the whole call.
    outcome.watch = window.Watch();
    outcome.bytes = window.Progress().bytes;
    return outcome;
}

CallResult CallOnTerminal(const core::LinkSettings &link, uint64_t knownTotal, const std::string &label,
                          const LinkCall &call)
{
    // Installed before the call, so that CancelRequested can report a Ctrl-C pressed during it.
    InstallCancelHandler();
    TerminalLine line(TerminalLine::StandardErrorIsTerminal());
    line.SetLabel(label);
    const CallResult outcome =
        RunWithWindow({core::WhereAwaited(link), link.timeoutSeconds, " (Ctrl-C cancels)"}, knownTotal, line, call);
    // The line is ended before the caller can report a failure, so that message starts on a line
    // of its own.
    line.Finish();
    return outcome;
}

int ReportLinkResult(const std::string &command, const core::LinkSettings &link, const CallResult &call,
                     const std::string &subject, const std::string &name)
{
    if (call.result == KIVO_OK)
        return core::kExitSuccess;
    const std::string message = core::DescribeLinkFailure(command, link, call.result, name, call.watch).Line();
    // Without a subject the message stands alone; with one it reads "<subject>: <message>".
    return core::ReportFailure(command, subject.empty() ? message : subject + ": " + message,
                               core::LinkExitStatus(command, link, call.result, name, call.watch));
}

}  // namespace cli
