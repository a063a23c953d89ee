#include "device_backup_directory.h"

#include "serial_ports.h"

namespace core {

namespace {

constexpr char kByIdFolder[] = "/dev/serial/by-id/";

bool IsByIdLink(const std::string &path)
{
    return path.rfind(kByIdFolder, 0) == 0 && path.size() > sizeof kByIdFolder - 1;
}

}  // namespace

std::string DeviceDirectoryName(const std::string &device, const std::string &stableName)
{
    const std::string &named = IsByIdLink(device) || stableName.empty() ? device : stableName;
    std::string name;
    if (IsByIdLink(named)) {
        name = named.substr(named.rfind('/') + 1);
    } else {
        const size_t start = named.find_first_not_of('/');
        name = start == std::string::npos ? "" : named.substr(start);
        for (char &c : name)
            if (c == '/')
                c = '_';
    }
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

std::string DeviceBackupDirectory(const std::string &base, const std::string &device)
{
    std::string directory = base;
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    if (directory != "/")
        directory += '/';
    return directory + DeviceDirectoryName(device, StableDeviceName(device));
}

}  // namespace core
