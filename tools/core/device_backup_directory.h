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

// Where DEVICE's snapshots go: its folder, named after the stable link the
// system knows for it, in the backup directory (backupDirectory, the
// setting; "" for the default under the user's data directory). A backup
// directory that holds a backup of 0.2 (files directly in it) gets no
// folder of snapshots: the place is that directory itself, marked loose, and
// the snapshot store refuses to back up into it.
struct DeviceBackupPlace {
    std::string base;       // the backup directory; "" when there is none (no HOME)
    std::string directory;  // where the snapshots are
    bool looseBase = false;
};
DeviceBackupPlace DeviceBackupPlaceOf(const std::string &backupDirectory, const std::string &device);

}  // namespace core

#endif
