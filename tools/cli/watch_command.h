// tessalink watch: keeps the handheld backed up without being asked. It
// waits for the device, probes it at an interval with a list (the port
// closed between probes, for other programs), and makes one snapshot each
// time the handheld enters link mode.
#ifndef TESSALINK_CLI_WATCH_COMMAND_H
#define TESSALINK_CLI_WATCH_COMMAND_H

#include "request.h"

namespace cli {

// Runs until SIGTERM, SIGINT or SIGHUP (exit status 0, a running backup
// cancelled and gone without a trace); a failed backup is told and the
// watch goes on. Only settings it cannot use end it early.
int RunWatch(Request request);

}  // namespace cli

#endif
