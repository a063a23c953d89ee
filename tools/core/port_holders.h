// Which programs have a device open: every process whose open files include
// the device node (the same character device, by any path). Read from
// /proc, which shows another user's processes only to root: an unprivileged
// user sees its own programs, and the answer says when others may be hidden.
#ifndef TESSALINK_CORE_PORT_HOLDERS_H
#define TESSALINK_CORE_PORT_HOLDERS_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace core {

struct PortHolder {
    pid_t pid = 0;
    std::string name;  // the program's name as the system shows it (comm)
    bool watch = false;  // a `tessalink watch`, which holds the port while it probes or backs up
};

struct PortHolders {
    std::vector<PortHolder> holders;
    // Some processes' open files could not be read (another user's): a
    // program among them may hold the device unseen.
    bool someHidden = false;
};

// The processes holding device open, this process left out. procRoot is
// where the process table is mounted (tests give a folder of their own).
PortHolders HoldersOf(const std::string &device, const std::string &procRoot = "/proc");

// "1234 (minicom)", several joined by ", "; a watch is named as one: "1234
// (tessalink watch, backing up or probing: it lets go within seconds)".
std::string DescribeHolders(const std::vector<PortHolder> &holders);

}  // namespace core

#endif
