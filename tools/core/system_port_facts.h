// The port doctor's facts as this machine has them: the file system, the
// user and group databases, the process table, udev (through libudev) and
// the udev rule folders.
#ifndef TESSALINK_CORE_SYSTEM_PORT_FACTS_H
#define TESSALINK_CORE_SYSTEM_PORT_FACTS_H

#include "port_facts.h"

namespace core {

class SystemPortFacts : public PortFacts {
public:
    NodeFacts Node(const std::string &device) const override;
    OpenFacts TryOpen(const std::string &device) const override;
    PortHolders Holders(const std::string &device) const override;
    UdevFacts Udev(const std::string &device) const override;
    std::string UserName() const override;
    std::string GroupName(gid_t group) const override;
    std::vector<gid_t> LoginGroups() const override;
    std::vector<gid_t> DatabaseGroups() const override;
    bool ProcessRunning(const std::string &name) const override;
    bool ProgramInstalled(const std::string &name) const override;
    std::vector<RuleFile> UdevRules() const override;
};

}  // namespace core

#endif
