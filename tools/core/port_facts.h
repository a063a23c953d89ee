// What the port doctor needs to know about a device, the user and the
// machine, each fact behind one query: the system answers them in
// SystemPortFacts, and tests answer them with facts of their own.
#ifndef TESSALINK_CORE_PORT_FACTS_H
#define TESSALINK_CORE_PORT_FACTS_H

#include <string>
#include <sys/types.h>
#include <vector>

#include "port_holders.h"

namespace core {

// The device node, as the file system has it (links followed).
struct NodeFacts {
    int error = 0;  // errno when it cannot be looked at (ENOENT: not there)
    bool character = false;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;  // the permission bits
};

// Opening the device as the library opens a port.
struct OpenFacts {
    int error = 0;          // errno; EWOULDBLOCK: another opener holds the lock
    bool terminal = false;  // when it opened: whether it is a terminal
};

// What udev knows of the device.
struct UdevFacts {
    bool known = false;        // udev has the device (a pseudo-terminal has none)
    std::string vendorId;      // of the USB device it is on, e.g. "0403"; "": not on USB
    std::string productId;     // e.g. "6001"
    bool modemManagerIgnores = false;  // the property ID_MM_DEVICE_IGNORE is 1
};

// A udev rule file in force, and its text.
struct RuleFile {
    std::string path;
    std::string text;
};

class PortFacts {
public:
    virtual ~PortFacts() = default;

    virtual NodeFacts Node(const std::string &device) const = 0;
    virtual OpenFacts TryOpen(const std::string &device) const = 0;
    virtual PortHolders Holders(const std::string &device) const = 0;
    virtual UdevFacts Udev(const std::string &device) const = 0;

    // This user's name ("" when the user database has none).
    virtual std::string UserName() const = 0;
    virtual std::string GroupName(gid_t group) const = 0;
    // The groups of this login (the process's), and those the group
    // database gives the user now, which a new login would have.
    virtual std::vector<gid_t> LoginGroups() const = 0;
    virtual std::vector<gid_t> DatabaseGroups() const = 0;

    // Whether a process of that name runs.
    virtual bool ProcessRunning(const std::string &name) const = 0;
    // Whether the program is installed (found in the usual program folders).
    virtual bool ProgramInstalled(const std::string &name) const = 0;
    // The udev rule files in force: those of /usr/lib/udev/rules.d and
    // /lib/udev/rules.d that a file of /etc/udev/rules.d of the same name
    // does not replace, and those of /etc/udev/rules.d.
    virtual std::vector<RuleFile> UdevRules() const = 0;
};

}  // namespace core

#endif
