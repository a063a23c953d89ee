// The history of a backup directory: backups lists it, verify checks every
// snapshot against its manifest, prune removes the oldest.
#ifndef TESSALINK_CLI_SNAPSHOT_COMMANDS_H
#define TESSALINK_CLI_SNAPSHOT_COMMANDS_H

#include <string>

#include "request.h"
#include "snapshot_store.h"

namespace cli {

bool IsSnapshotCommand(const std::string &command);
// backups, verify or prune.
int RunSnapshotCommand(const Request &request);

// Removes the snapshots older than the request.keep newest good ones, and
// says which.
int PruneSnapshots(const Request &request, core::SnapshotStore &store);

}  // namespace cli

#endif
