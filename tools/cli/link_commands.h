// The subcommands that talk to the handheld: list, get, put, delete, release,
// text-send and text-recv, each one call of a link export; and backup and
// restore, which move many files.
#ifndef TESSALINK_CLI_LINK_COMMANDS_H
#define TESSALINK_CLI_LINK_COMMANDS_H

#include <string>

#include "request.h"
#include "user_config.h"

namespace cli {

bool IsLinkCommand(const std::string &command);

// What every job that talks to the handheld does first: signals cancel its
// calls from now on, the library's message boxes are off (the tool says what
// is wrong in its own words), and the configuration file is read. False,
// with the failure reported and its exit status in status, when the file is
// malformed.
bool StartLinkJob(const Request &request, core::UserConfig &config, int &status);

// Takes the settings together (command line, environment, configuration),
// runs the request's link subcommand and returns the tool's exit status.
int RunLinkCommand(Request request);

}  // namespace cli

#endif
