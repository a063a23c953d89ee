/*
 * Derives a per-device directory name from a device path: the last part of a /dev/serial/by-id
 * link when there is one, else the whole path flattened, "/dev/ttyS0" giving "dev_ttyS0".
 */
#include "watch_directory.h"

namespace core {

namespace {

constexpr char kByIdFolder[] = "/dev/serial/by-id/";

bool IsByIdLink(const std::string &path)
{
    // The length check refuses the folder itself, with no name after it.
    return path.rfind(kByIdFolder, 0) == 0 && path.size() > sizeof kByIdFolder - 1;
}

}  // namespace

std::string WatchDirectoryName(const std::string &device, const std::string &stableName)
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
    // A prefix "_" turns "" into "_" and ".." into "_..".
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

}  // namespace core
