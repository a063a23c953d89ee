// Ctrl-C, SIGTERM and SIGHUP during a link subcommand: the handler only
// notes the request; the link window hands it to the library at its next
// poll, and the library ends the conversation and closes the port; the tool
// then cleans up as after any failure (no stage file is left behind).
#ifndef TESSALINK_CLI_CANCEL_SIGNAL_H
#define TESSALINK_CLI_CANCEL_SIGNAL_H

namespace cli {

// From now on, SIGINT, SIGTERM and SIGHUP request a cancel (SIGHUP unless
// it was ignored when the tool started); a second one removes the stage files
// and ends the tool at once, for the waits in which the library no longer
// polls.
void InstallCancelHandler();

bool CancelRequested();

// Once the job has cleaned up: a SIGTERM or SIGHUP that asked for the cancel
// ends the tool by that signal, as its sender expects; SIGINT (or none)
// returns, and the tool ends with its status.
void EndAsSignalled();

}  // namespace cli

#endif
