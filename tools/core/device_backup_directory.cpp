/*
 * Maps a serial device to the directory its backups go into. The base is backup-dir or the
 * default. Under it, each device gets its own directory, named from the device path or its stable
 * name, unless the base holds the loose layout, which is used as it stands.
 */
#include "device_backup_directory.h"

#include "serial_ports.h"
#include "snapshot_store.h"
#include "user_config.h"

namespace core {

namespace {

constexpr char kByIdFolder[] = "/dev/serial/by-id/";

bool IsByIdLink(const std::string &path)
{
    // The path must go on past the folder; the folder itself is not taken as a link.
    return path.rfind(kByIdFolder, 0) == 0 && path.size() > sizeof kByIdFolder - 1;
}

}  // namespace

std::string DeviceDirectoryName(const std::string &device, const std::string &stableName)
{
    // A by-id path is already stable; otherwise the stable name is preferred when there is one.
    const std::string &named = IsByIdLink(device) || stableName.empty() ? device : stableName;
    std::string name;
    if (IsByIdLink(named)) {
        name = named.substr(named.rfind('/') + 1);
    } else {
        const size_t start = named.find_first_not_of('/');
        // Leading slashes are dropped and the rest joined by underscores: e.g. "/dev/ttyUSB0"
        // becomes "dev_ttyUSB0".
        name = start == std::string::npos ? "" : named.substr(start);
        for (char &c : name)
            if (c == '/')
                c = '_';
    }
    // Names that would not make a usable directory get a leading underscore: "" becomes "_", ".."
    // becomes "_..".
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

DeviceBackupPlace DeviceBackupPlaceOf(const std::string &backupDirectory, const std::string &device)
{
    DeviceBackupPlace place;
    place.base = backupDirectory.empty() ? DefaultBackupDirectory() : backupDirectory;
    // With no base at all, the place stays empty, and RunWatch refuses to start.
    if (place.base.empty())
        return place;
    if (SnapshotStore(place.base).Layout() == StoreLayout::kLoose) {
        place.directory = place.base;
        place.looseBase = true;
        return place;
    }
    std::string directory = place.base;
    // Trailing slashes are trimmed but "/" itself is kept: e.g. "/backups//" gives "/backups/"
    // followed by the device's name.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    if (directory != "/")
        directory += '/';
    place.directory = directory + DeviceDirectoryName(device, StableDeviceName(device));
    return place;
}

}  // namespace core
