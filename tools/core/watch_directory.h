// Where `tessalink watch` keeps a device's snapshots when no directory is
// given: one sub-directory of the backup directory per device, so that
// several handhelds, each watched on its own port, keep apart histories.
#ifndef TESSALINK_CORE_WATCH_DIRECTORY_H
#define TESSALINK_CORE_WATCH_DIRECTORY_H

#include <string>

namespace core {

// The sub-directory's name: the last part of the device's stable
// /dev/serial/by-id link (stableName, or the device itself when it is such a
// link), which stays the same whichever socket the adapter is in; else the
// device's path with its '/' made '_' ("dev_ttyS0"). Never empty, "." or
// "..", never holding a '/'.
std::string WatchDirectoryName(const std::string &device, const std::string &stableName);

}  // namespace core

#endif
