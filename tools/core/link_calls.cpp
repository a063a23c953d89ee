/*
 * Maps a put's two choices onto one of four library exports, for one file or many, and builds the
 * CR-separated lists that the multi-file exports read.
 */
#include "link_calls.h"

namespace core {

int32_t PutFileCall(const std::string &path, const std::string &name, int variant, bool release, KIVO_HWND window)
{
    // variant 2 selects the put-file-2 exports and any other value the packet ones; release true
    // selects the plain export, and false the Ex one.
    if (variant == 2)
        return release ? KIVO_LinkPutFile2(path.c_str(), name.c_str(), window)
                       : KIVO_LinkPutFile2Ex(path.c_str(), name.c_str(), window);
    return release ? KIVO_LinkPutFile(path.c_str(), name.c_str(), window)
                   : KIVO_LinkPutFileEx(path.c_str(), name.c_str(), window);
}

int32_t PutFilesCall(const std::string &paths, const std::string &names, int variant, bool release,
                     KIVO_HWND window)
{
    if (variant == 2)
        return release ? KIVO_LinkPutFiles2(paths.c_str(), names.c_str(), window)
                       : KIVO_LinkPutFiles2Ex(paths.c_str(), names.c_str(), window);
    return release ? KIVO_LinkPutFiles(paths.c_str(), names.c_str(), window)
                   : KIVO_LinkPutFilesEx(paths.c_str(), names.c_str(), window);
}

std::string JoinWithCr(const std::vector<std::string> &entries)
{
    std::string joined;
    for (const std::string &entry : entries) {
        // A CR goes only between entries: {"a","b"} gives "a\rb", one entry gives itself, and none
        // gives "". An empty first entry adds no separator and shifts every later entry's
        // position, which is why entries must not be empty.
        if (!joined.empty())
            joined += '\r';
        joined += entry;
    }
    return joined;
}

}  // namespace core
