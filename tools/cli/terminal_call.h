// A link call run from the terminal: its window counts and draws the
// progress, and cancels for Ctrl-C or the settings' time-out; a failure is
// told as one line on standard error.
#ifndef TESSALINK_CLI_TERMINAL_CALL_H
#define TESSALINK_CLI_TERMINAL_CALL_H

#include <cstdint>
#include <functional>
#include <string>

#include "call_window.h"
#include "link_settings.h"
#include "terminal_line.h"

namespace cli {

using LinkCall = std::function<int32_t(KIVO_HWND)>;

// How a call ended, and what its window saw.
struct CallResult {
    int32_t result = KIVO_OK;
    core::CallWatch watch;
    uint64_t bytes = 0;  // the bytes it moved
};

// Runs call with a window of the policy that reports to line and cancels for
// Ctrl-C (when the handler is installed) or the time-out.
CallResult RunWithWindow(const core::WaitPolicy &policy, uint64_t knownTotal, TerminalLine &line,
                         const LinkCall &call);

// Runs call as a link subcommand does: Ctrl-C cancels it, and the progress
// line (first showing label) is drawn when standard error is a terminal.
// knownTotal: the bytes of the whole call, when known better than each
// message; 0 otherwise.
CallResult CallOnTerminal(const core::LinkSettings &link, uint64_t knownTotal, const std::string &label,
                          const LinkCall &call);

// Prints "tessalink <command>: [<subject>: ]<message>" on standard error when
// the result is a failure, and returns its exit status.
int ReportLinkResult(const std::string &command, const core::LinkSettings &link, const CallResult &call,
                     const std::string &subject = "", const std::string &name = "");

}  // namespace cli

#endif
