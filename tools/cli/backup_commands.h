// backup and restore: every file of the handheld into a directory, and the
// files of a directory back onto the handheld.
#ifndef TESSALINK_CLI_BACKUP_COMMANDS_H
#define TESSALINK_CLI_BACKUP_COMMANDS_H

#include "request.h"

namespace cli {

// Lists the handheld's files and fetches each (that --only selects) over one
// more connection into a new snapshot of the directory, which appears only
// once whole; then prunes, with --keep. A failure names the file and leaves
// no new snapshot. A directory of 0.2 (files directly in it) is refused.
int RunBackup(const Request &request);

// Sends the newest good snapshot's files (or the named snapshot's; those
// --only or the names select) over one connection, each under its name,
// with the release after the last; each file is first checked against the
// manifest, and a damaged one stops the restore before the port is opened.
// A directory of 0.2 sends its regular files as before. Stops at the first
// failure, naming the file; what was sent before stays.
int RunRestore(const Request &request);

}  // namespace cli

#endif
