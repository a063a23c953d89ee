// Where a device's snapshots go when no directory is named: one folder per
// device under the backup directory, so that several handhelds, each watched
// on its own port, keep apart histories. `tessalink watch` and the page's
// Backups panel both take it, so that the page shows what a watch made.
#ifndef TESSALINK_CORE_DEVICE_BACKUP_DIRECTORY_H
#define TESSALINK_CORE_DEVICE_BACKUP_DIRECTORY_H

#include <string>

namespace core {

// The folder's name: the last part of the device's stable
// /dev/serial/by-id link (stableName, or the device itself when it is such a
// link), which stays the same whichever socket the adapter is in; else the
// device's path with its '/' made '_' ("dev_ttyS0"). Never empty, "." or
// "..", never holding a '/'.
std::string DeviceDirectoryName(const std::string &device, const std::string &stableName);

// The folder of DEVICE's snapshots under the backup directory BASE, named
// after the stable link the system knows for it.
std::string DeviceBackupDirectory(const std::string &base, const std::string &device);

}  // namespace core

#endif
