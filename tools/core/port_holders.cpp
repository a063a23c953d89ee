/*
 * Finds the processes that have a character device open. It walks the numeric entries of a
 * process-table folder and stats every entry of each process's fd folder, comparing device numbers
 * so that any path to the same device counts. A process whose fd folder cannot be opened, for a
 * reason other than having ended, sets someHidden instead. Each holder's name comes from its comm
 * file, and its command line marks a tessalink watch. The holders are then sorted by pid, and
 * DescribeHolders joins them into one line.
 */
#include "port_holders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <fstream>
#include <memory>

namespace core {

namespace {

bool IsNumber(const char *text)
{
    // An empty name, or one with any non-digit such as "self" or ".", is neither a process nor a
    // descriptor, so the later stol only ever sees digits.
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text)
        if (!std::isdigit(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

std::string ProgramName(const std::string &processDir)
{
    // Empty when the file cannot be read, as when the process ended in the meantime.
    std::ifstream comm(processDir + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Whether the process is `tessalink watch`: its subcommand, the first
// argument that is no option, is "watch".
bool IsWatch(const std::string &processDir, const std::string &name)
{
    if (name != "tessalink")
        return false;
    std::ifstream file(processDir + "/cmdline", std::ios::binary);
    std::string argument;
    bool first = true;
    // cmdline is NUL-separated. The first argument and every argument starting with - are skipped,
    // and the first other argument decides: "tessalink -v watch" gives true, and "tessalink
    // backup" gives false.
    while (std::getline(file, argument, '\0')) {
        if (first || (!argument.empty() && argument[0] == '-')) {
            first = false;
            continue;
        }
        return argument == "watch";
    }
    return false;
}

// Whether any open file of the process is the device; false with hidden set
// when its open files cannot be read.
bool HoldsDevice(const std::string &processDir, dev_t device, bool &hidden)
{
    const std::string fdDir = processDir + "/fd";
    std::unique_ptr<DIR, int (*)(DIR *)> files(::opendir(fdDir.c_str()), ::closedir);
    if (!files) {
        // A process that ended meanwhile hides nothing; one whose files
        // cannot be read (another user's) may.
        hidden = errno != ENOENT;
        return false;
    }
    while (const dirent *entry = ::readdir(files.get())) {
        if (!IsNumber(entry->d_name))
            continue;
        struct stat target;
        // stat follows the fd link to the open file, so st_rdev is the number of the device it
        // refers to; entries that vanish or fail to stat are passed over.
        if (::stat((fdDir + "/" + entry->d_name).c_str(), &target) == 0 && S_ISCHR(target.st_mode) &&
            target.st_rdev == device)
            return true;
    }
    return false;
}

}  // namespace

PortHolders HoldersOf(const std::string &device, const std::string &procRoot)
{
    PortHolders found;
    struct stat node;
    // A missing node, or one that is not a character device, has no holders, and someHidden stays
    // false.
    if (::stat(device.c_str(), &node) != 0 || !S_ISCHR(node.st_mode))
        return found;
    std::unique_ptr<DIR, int (*)(DIR *)> processes(::opendir(procRoot.c_str()), ::closedir);
    // An unreadable process table also gives an empty answer.
    if (!processes)
        return found;
    const std::string self = std::to_string(::getpid());
    while (const dirent *entry = ::readdir(processes.get())) {
        // Skipping this process's own pid keeps a tool that has the port open itself off the list.
        if (!IsNumber(entry->d_name) || self == entry->d_name)
            continue;
        const std::string processDir = procRoot + "/" + entry->d_name;
        bool hidden = false;
        if (HoldsDevice(processDir, node.st_rdev, hidden)) {
            const std::string name = ProgramName(processDir);
            found.holders.push_back({static_cast<pid_t>(std::stol(entry->d_name)), name, IsWatch(processDir, name)});
        }
        else if (hidden)
            found.someHidden = true;
    }
    // readdir order is unspecified; sorting by pid gives a stable listing.
    std::sort(found.holders.begin(), found.holders.end(),
              [](const PortHolder &a, const PortHolder &b) { return a.pid < b.pid; });
    return found;
}

std::string DescribeHolders(const std::vector<PortHolder> &holders)
{
    std::string text;
    for (const PortHolder &holder : holders) {
        if (!text.empty())
            text += ", ";
        // A watch is named by what it does rather than by its comm: two holders give "1234
        // (minicom), 1300 (tessalink watch, backing up or probing: …)".
        text += std::to_string(holder.pid) + " (" +
                (holder.watch ? "tessalink watch, backing up or probing: it lets go within seconds" : holder.name) +
                ")";
    }
    return text;
}

}  // namespace core
