// The port doctor's facts as a test states them: a device that opens and is
// a terminal, a user "me" in no group, nothing running, nothing installed;
// each test changes what its case needs.
#ifndef TESSALINK_TESTS_SUPPORT_FAKE_PORT_FACTS_H
#define TESSALINK_TESTS_SUPPORT_FAKE_PORT_FACTS_H

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "port_facts.h"

// Each override returns the matching public field as it stands and ignores the path it is given,
// so a test changes a field before the doctor runs and every device the doctor asks about shows
// that fact.
struct FakePortFacts : core::PortFacts {
    FakePortFacts()
    {
        node.character = true;
        node.group = kDialout;
        // Owner and group may read and write, others nothing; the user's groups default to kUsers
        // alone, so by default the user is outside the device's group kDialout.
        node.mode = 0660;
        opened.terminal = true;
    }

    // Both ids are keys of groupNames, so GroupName turns them into "dialout" and "users".
    static constexpr gid_t kDialout = 20;
    static constexpr gid_t kUsers = 100;

    core::NodeFacts node;
    core::OpenFacts opened;
    core::PortHolders holders;
    core::UdevFacts udev;
    std::string user = "me";
    std::map<gid_t, std::string> groupNames = {{0, "root"}, {kDialout, "dialout"}, {kUsers, "users"}};
    // The login and database group lists are separate fields, so a test can give them different
    // contents.
    std::vector<gid_t> loginGroups = {kUsers};
    std::vector<gid_t> databaseGroups = {kUsers};
    std::set<std::string> running;
    std::set<std::string> installed;
    std::vector<core::RuleFile> rules;

    // A USB adapter 0403:6001 that udev knows.
    void OnUsb()
    {
        udev.known = true;
        udev.vendorId = "0403";
        udev.productId = "6001";
    }

    core::NodeFacts Node(const std::string &) const override { return node; }
    core::OpenFacts TryOpen(const std::string &) const override { return opened; }
    core::PortHolders Holders(const std::string &) const override { return holders; }
    core::UdevFacts Udev(const std::string &) const override { return udev; }
    std::string UserName() const override { return user; }
    std::string GroupName(gid_t group) const override
    {
        const auto found = groupNames.find(group);
        // An id missing from groupNames gives an empty name rather than failing: with the
        // defaults, GroupName(5) returns "".
        return found == groupNames.end() ? "" : found->second;
    }
    std::vector<gid_t> LoginGroups() const override { return loginGroups; }
    std::vector<gid_t> DatabaseGroups() const override { return databaseGroups; }
    // Membership is by exact name in the set; both sets start empty.
    bool ProcessRunning(const std::string &name) const override { return running.count(name) != 0; }
    bool ProgramInstalled(const std::string &name) const override { return installed.count(name) != 0; }
    std::vector<core::RuleFile> UdevRules() const override { return rules; }
};

#endif
