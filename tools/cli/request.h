// One run of the tool, as the command line asked for it.
#ifndef TESSALINK_CLI_REQUEST_H
#define TESSALINK_CLI_REQUEST_H

#include <cstdint>
#include <string>
#include <vector>

#include "link_settings.h"
#include "page_address.h"
#include "setting_layers.h"

namespace cli {

struct Request {
    std::string command;
    // --port and --trace as given; the rest once the settings are taken
    // together.
    core::LinkSettings link;
    // The settings as the command line gave them, before the environment and
    // the file are added.
    core::GivenSettings givenSettings;

    // config: the action (set, get, unset, list), its key and value
    std::string configAction;
    std::string configKey;
    std::string configValue;

    // detect: write the mode found into the configuration
    bool saveDetected = false;

    // ports: print the list as JSON
    bool portsJson = false;
    // doctor: print the findings as JSON
    bool doctorJson = false;

    // list: the list request's argument; get: the name on the handheld.
    std::string handheldName;
    // list, get, text-recv: where to store; text-send: what to send ("-" is
    // standard output for the stores).
    std::string localPath;

    // backup, restore, watch: the directory the files are kept in (watch: ""
    // for one per device under the backup directory)
    std::string directory;
    // backup: shell patterns of the names to fetch (none: every file)
    std::vector<std::string> onlyPatterns;
    // restore: the files of the directory to send (none: every regular file)
    std::vector<std::string> selectedFiles;
    // restore, backups: the snapshot named ("": the newest good one; backups: the history)
    std::string snapshotName;
    // restore: the plan and the check only, no port opened
    bool dryRun = false;
    // backups: JSON instead of the table
    bool json = false;
    // prune, backup: how many of the newest good snapshots to keep (0: backup does not prune)
    size_t keep = 0;

    // watch: seconds between probes, and how long a probe waits for an answer
    double watchEvery = 10;
    double probeTimeout = 3;

    // put: the files to send and their names on the handheld; delete: the
    // names to delete.
    std::vector<std::string> localFiles;
    std::vector<std::string> handheldNames;
    bool noRelease = false;
    // text-recv: keep the stream's end mark 0x1A in what is stored
    bool keepEndMark = false;
    int variant = 1;  // put, restore

    // ui: the address the page is served on, and whether to open a browser
    std::string listen = core::DefaultPageAddress();
    bool noBrowser = false;

    // conversions ("-" is standard input or output)
    std::string input = "-";
    std::string output = "-";
    int32_t width = 0;
    int32_t valueWidth = 0;
};

}  // namespace cli

#endif
