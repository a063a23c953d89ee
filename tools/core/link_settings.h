// The connection a link call uses, and how it is handed to the library.
#ifndef TESSALINK_CORE_LINK_SETTINGS_H
#define TESSALINK_CORE_LINK_SETTINGS_H

#include <cstdint>
#include <string>

#include "port_device.h"

namespace core {

// The connection settings once the command line (or the page), the
// environment and the configuration file have been taken together. Zero in
// port, baud, the block sizes and the time-out means "not given".
struct LinkSettings {
    int mode = 2;
    int port = 0;
    std::string device;  // "": none named
    int32_t baud = 0;
    int32_t sendBlock = 0;
    int32_t recvBlock = 0;
    double timeoutSeconds = 0;
    // --trace: the library's trace file for this run ("": TESSALINK_TRACE as
    // the environment has it).
    std::string traceFile;
    // The directory of the page's backups ("": BackupDirectoryOf's default).
    // No connection setting, but one of the table's keys as they are.
    std::string backupDirectory;

    // The given port, else the mode's usual one: 1 in mode 0, 2 in modes 1 and 2.
    int EffectivePort() const;
    // The given send block size, else the library's default.
    int32_t EffectiveSendBlock() const;
};

// Selects the mode, its port, speed and the block sizes (those not given:
// their defaults, whatever an earlier call of the process set); with a
// device, points the port's variable at it for this process, and with a
// trace file, the library's trace variable. Returns what went wrong, or "".
std::string ApplyLinkSettings(const LinkSettings &link);

// "mode 2, /dev/pts/3" (and the speed when one was given): where a waiting
// call says the handheld is awaited.
std::string WhereAwaited(const LinkSettings &link);

}  // namespace core

#endif
