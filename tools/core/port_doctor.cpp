/*
 * Works out why a serial device will not open, or what may interfere once it does, as a list of
 * findings, each with a short description, advice lines and whether it blocks opening.
 * DiagnosePort asks PortFacts about the node first and stops at anything that rules the device
 * out: missing, not readable, not a character device, or not a terminal. Otherwise it sorts the
 * open error into a permission, busy or cannot-open finding, or looks for unlocked sharers when
 * the open succeeded. The udev-based ModemManager and brltty checks then follow, and PortDiagnosis
 * turns the list into a verdict, a one-line summary and advice lines.
 */
#include "port_doctor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>

#include <fnmatch.h>
#include <sys/stat.h>

#include "system_port_facts.h"

namespace core {

namespace {

// Shared by the gone finding and the no-port-answers case of DiagnosePort.
const char kToolsPortList[] = "`tessalink ports` lists the serial ports there are";
// Ends the ModemManager and brltty advice, because a changed rule acts on the adapter only once
// udev has reloaded its rules and sees the adapter added again.
const char kReplug[] = "then `sudo udevadm control --reload` and plug the adapter in again";

bool Holds(const std::vector<gid_t> &groups, gid_t group)
{
    // Used on both the login's group list and the database's group list in Permission.
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

std::string ModeText(mode_t mode)
{
    char text[8];
    // Keeps only the permission and special bits, as four octal digits: a character node with mode
    // 020660 gives "0660".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string Lower(std::string text)
{
    // Goes through unsigned char so that bytes above 127 never reach tolower as negative values;
    // rule patterns and USB ids are compared in lower case.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A USB id as udev patterns may write it: "0403", or without the leading
// zeros as the kernel's PRODUCT value does ("403").
std::string WithoutLeadingZeros(const std::string &id)
{
    // "0403" gives "403"; an all-zero id such as "0000" keeps a single "0" rather than becoming
    // empty.
    const size_t first = id.find_first_not_of('0');
    return first == std::string::npos ? "0" : id.substr(first);
}

bool GlobMatches(const std::string &pattern, const std::string &text)
{
    // The rule's value is the pattern, with udev's glob characters such as * and ?. Only the
    // pattern is lowered here, so callers pass text that is already lower case; fnmatch returns 0
    // on a match.
    return ::fnmatch(Lower(pattern).c_str(), text.c_str(), 0) == 0;
}

// Whether a line of a udev rule names the USB device vendor:product, by its
// attributes (ATTRS{idVendor}=="0403" with ATTRS{idProduct}=="6001") or by
// the kernel's PRODUCT value (ENV{PRODUCT}=="403/6001/*"). Empty ids: any.
bool RuleLineNamesUsb(const std::string &line, const std::string &vendor, const std::string &product)
{
    static const std::regex productValue(R"re(ENV\{PRODUCT\}\s*==\s*"([^"/]*)/([^"/]*)(/[^"]*)?")re");
    // The optional S accepts both ATTR and ATTRS.
    static const std::regex vendorAttribute(R"re(ATTRS?\{idVendor\}\s*==\s*"([^"]*)")re");
    static const std::regex productAttribute(R"re(ATTRS?\{idProduct\}\s*==\s*"([^"]*)")re");
    std::smatch match;
    // A PRODUCT match decides on its own. Its fields have no leading zeros, so the ids are
    // stripped too: vendor "0403" is compared as "403".
    if (std::regex_search(line, match, productValue))
        return vendor.empty() || (GlobMatches(match[1], WithoutLeadingZeros(Lower(vendor))) &&
                                  GlobMatches(match[2], WithoutLeadingZeros(Lower(product))));
    std::smatch vendorMatch, productMatch;
    // Both attributes must appear on the same line; a line naming only the vendor does not count
    // as naming the device.
    if (std::regex_search(line, vendorMatch, vendorAttribute) &&
        std::regex_search(line, productMatch, productAttribute))
        return vendor.empty() ||
               (GlobMatches(vendorMatch[1], Lower(vendor)) && GlobMatches(productMatch[1], Lower(product)));
    // Lines with neither form, including those with a vendor attribute alone, never match.
    return false;
}

// The first brltty rule in force that claims the USB device (any USB device
// for empty ids): its file, or "".
std::string BrlttyRuleFor(const std::vector<RuleFile> &rules, const std::string &vendor, const std::string &product)
{
    // Files are tried in the order UdevRules gives them, and that order decides which file is
    // reported when several match.
    for (const RuleFile &rule : rules) {
        // Only files that mention brltty in their path or text, in any case, are searched, so a
        // rule naming the same ids that mentions no brltty is not reported.
        if (Lower(rule.path + rule.text).find("brltty") == std::string::npos)
            continue;
        std::istringstream lines(rule.text);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t text = line.find_first_not_of(" \t");
            // Blank lines, and lines whose first non-blank character is #, are comments in udev
            // rules and are skipped.
            if (text != std::string::npos && line[text] != '#' && RuleLineNamesUsb(line, vendor, product))
                return rule.path;
        }
    }
    return "";
}

std::string BaseName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    // Names the link in /etc/udev/rules.d that masks a rule: /usr/lib/udev/rules.d/x.rules gives
    // x.rules.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

PortFinding Gone()
{
    // Blocks the open; DiagnosePort adds only the brltty check after this.
    return {"gone", "not there (no such file)",
            {std::string("is the adapter plugged in? Its name may change when it is plugged into another socket: ") +
             kToolsPortList},
            true};
}

PortFinding Permission(const std::string &device, const NodeFacts &node, const PortFacts &facts)
{
    // The group can grant access only when it has both read and write, and a node whose group is 0
    // is treated as having no usable group. For example, mode 0660 with group 20 passes, while
    // 0600, or 0660 with group 0, gets the udev-rule advice.
    const bool groupMayUse = (node.mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP) && node.group != 0;
    if (!groupMayUse)
        return {"permission",
                "permission denied (mode " + ModeText(node.mode) + ")",
                {"its rights leave no group of users in: a udev rule that gives it a group with read and write "
                 "(GROUP=\"dialout\", MODE=\"0660\") lets that group's members open it"},
                true};
    // When the databases have no name, the number and $USER are used instead, so the advice still
    // reads as a command to complete.
    std::string group = facts.GroupName(node.group);
    if (group.empty())
        group = std::to_string(node.group);
    std::string user = facts.UserName();
    if (user.empty())
        user = "$USER";
    PortFinding finding{"permission", "permission denied (group " + group + ")", {}, true};
    // There are three cases, checked in order. If the login already has the group, something else
    // refuses, such as an access list. If only the group database has it, the login began before
    // the change. Otherwise the user is in neither.
    if (Holds(facts.LoginGroups(), node.group))
        finding.advice.push_back("this login is in the group " + group +
                                 ", yet the system refuses: look at the device's rights with `ls -l " + device +
                                 "` (a + after them: an access list decides)");
    else if (Holds(facts.DatabaseGroups(), node.group))
        finding.advice.push_back(user + " joined the group " + group +
                                 " after this login began, which has the groups of its start: log out and back in "
                                 "(or run `newgrp " + group + "` for one shell)");
    else
        finding.advice.push_back(user + " is not in the group " + group + ": add the user with `sudo usermod -aG " +
                                 group + " " + user +
                                 "`; it takes effect at the next login (or in one shell at once with `newgrp " +
                                 group + "`)");
    return finding;
}

std::string SeeAllHolders(const std::string &device)
{
    return "other users' programs cannot be looked at from this login: `sudo tessalink doctor --device " + device +
           "` names every holder";
}

PortFinding Busy(const std::string &device, const PortFacts &facts)
{
    // someHidden means that some processes' open files could not be inspected.
    const PortHolders found = facts.Holders(device);
    PortFinding finding{"busy", "busy: another program has it open", {}, true};
    // With holders found, they are named. With none found and none hidden, the lock was released
    // after the failed open, so a retry is advised. With some hidden, the sudo advice is added in
    // either case.
    if (!found.holders.empty()) {
        finding.what = "busy: held by " + DescribeHolders(found.holders);
        finding.advice.push_back(std::string(found.holders.size() == 1 ? "end that program" : "end those programs") +
                                 " or close the port in it, then try again");
    } else if (!found.someHidden) {
        finding.advice.push_back("no program holds it now: try again");
    }
    if (found.someHidden)
        finding.advice.push_back(SeeAllHolders(device));
    return finding;
}

// A port that opened: whether other programs have it open all the same
// (without a lock), where they would take the handheld's bytes.
void CheckShared(const std::string &device, const PortFacts &facts, std::vector<PortFinding> &findings)
{
    // This runs only after a successful locked open, so any holder found has the device open
    // without holding that lock.
    const PortHolders found = facts.Holders(device);
    if (found.holders.empty())
        return;
    findings.push_back({"shared",
                        "also open in " + DescribeHolders(found.holders),
                        {"a program that reads the port takes the handheld's bytes: end it, then try again"},
                        false});
}

// ModemManager opens new USB serial adapters to look for a modem, sending
// them bytes for some seconds after they are plugged in: the port is busy
// meanwhile, and the handheld receives what it never asked for.
void CheckModemManager(const UdevFacts &udev, const PortFacts &facts, std::vector<PortFinding> &findings)
{
    // The advice writes a rule by vendor and product, so it needs udev to know the device and a
    // USB vendor id. A device already marked ID_MM_DEVICE_IGNORE, or a machine where ModemManager
    // is not running, gives no finding.
    if (!udev.known || udev.vendorId.empty() || udev.modemManagerIgnores || !facts.ProcessRunning("ModemManager"))
        return;
    findings.push_back(
        {"modem-manager",
         "ModemManager may probe it",
         {"ModemManager runs and probes new USB adapters for a modem, holding the port and sending it bytes: to "
          "make it leave this one alone, put the line `ATTRS{idVendor}==\"" +
              udev.vendorId + "\", ATTRS{idProduct}==\"" + udev.productId +
              "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"` in a file under /etc/udev/rules.d/ (such as "
              "99-tessalink.rules), " +
              kReplug},
         false});
}

// brltty, the braille display service, claims the USB adapters whose makers
// also build braille displays, and takes them away: the port vanishes a
// moment after the adapter is plugged in.
void CheckBrltty(const UdevFacts &udev, bool gone, const PortFacts &facts, std::vector<PortFinding> &findings)
{
    // A present device that is not on USB is skipped. A gone device is still checked, without ids.
    if (!gone && udev.vendorId.empty())
        return;
    // Without the program installed, no finding is made, even if a brltty rule file is in force.
    if (!facts.ProgramInstalled("brltty"))
        return;
    // For a gone device, the empty vendor makes RuleLineNamesUsb accept any USB rule line;
    // otherwise only a line naming this vendor and product counts.
    const std::string rule = BrlttyRuleFor(facts.UdevRules(), gone ? "" : udev.vendorId, udev.productId);
    if (rule.empty())
        return;
    const std::string claims =
        gone ? "claims some USB serial adapters (" + rule + "): if the port vanishes a moment after the adapter is "
                                                            "plugged in, brltty took it"
             : "claims USB adapters " + udev.vendorId + ":" + udev.productId + " (" + rule + ") and takes them away";
    // This finding never blocks: the port may still open now.
    findings.push_back({"brltty",
                        gone ? "brltty may have taken it" : "brltty may take it",
                        {"brltty, for braille displays, is installed and " + claims +
                             ". Without a braille display, remove it (`sudo apt remove brltty` on Debian and "
                             "Ubuntu); else turn its rule off with `sudo ln -s /dev/null /etc/udev/rules.d/" +
                             BaseName(rule) + "`, " + kReplug},
                        false});
}

}  // namespace

bool PortDiagnosis::Opens() const
{
    // Also true when there are no findings.
    return std::none_of(findings.begin(), findings.end(), [](const PortFinding &f) { return f.blocks; });
}

std::string PortDiagnosis::Summary() const
{
    // When any finding blocks, the first finding is that one, because DiagnosePort adds at most
    // one blocking finding and always adds it first.
    return findings.empty() ? "" : device + ": " + findings.front().what;
}

std::vector<std::string> PortDiagnosis::AdviceLines() const
{
    std::vector<std::string> lines;
    // The first finding's advice is given bare, since Summary already names it. Each later
    // finding's first advice line is prefixed with its what: permission followed by modem-manager
    // gives the group advice, then "ModemManager may probe it: ModemManager runs…". A finding with
    // no advice contributes no lines.
    for (size_t i = 0; i < findings.size(); ++i) {
        const PortFinding &finding = findings[i];
        for (size_t j = 0; j < finding.advice.size(); ++j)
            lines.push_back(i > 0 && j == 0 ? finding.what + ": " + finding.advice[j] : finding.advice[j]);
    }
    return lines;
}

PortDiagnosis DiagnosePort(const std::string &device, const PortFacts &facts)
{
    PortDiagnosis diagnosis;
    diagnosis.device = device;
    std::vector<PortFinding> &findings = diagnosis.findings;
    const NodeFacts node = facts.Node(device);
    // ENOTDIR counts as well: a path through something that is not a folder is just as absent.
    if (node.error == ENOENT || node.error == ENOTDIR) {
        findings.push_back(Gone());
        // Empty UdevFacts with gone set: brltty is checked against any USB device.
        CheckBrltty({}, true, facts, findings);
        return diagnosis;
    }
    // Any other lookup error, such as EACCES on a parent folder, blocks with the system's words
    // and no advice.
    if (node.error != 0) {
        findings.push_back({"cannot-open", std::strerror(node.error), {}, true});
        return diagnosis;
    }
    // A folder or regular file is refused before any open is tried.
    if (!node.character) {
        findings.push_back({"not-serial", "not a serial device", {}, true});
        return diagnosis;
    }
    const OpenFacts opened = facts.TryOpen(device);
    // A character device that opens but is not a terminal, such as /dev/null, is refused like a
    // non-character device, and nothing further is checked.
    if (opened.error == 0 && !opened.terminal) {
        findings.push_back({"not-serial", "not a serial device", {}, true});
        return diagnosis;
    }
    // EPERM is taken with EACCES, and EBUSY with EWOULDBLOCK.
    if (opened.error == EACCES || opened.error == EPERM)
        findings.push_back(Permission(device, node, facts));
    else if (opened.error == EWOULDBLOCK || opened.error == EBUSY)
        findings.push_back(Busy(device, facts));
    else if (opened.error == ENXIO || opened.error == ENODEV || opened.error == EIO)
        findings.push_back({"cannot-open",
                            std::strerror(opened.error),
                            {std::string("no port answers to this name: ") + kToolsPortList},
                            true});
    else if (opened.error != 0)
        findings.push_back({"cannot-open", std::strerror(opened.error), {}, true});
    else
        CheckShared(device, facts, findings);
    // Reached after every open outcome except a non-terminal device, so a refused port still gets
    // the ModemManager and brltty warnings after its blocking finding.
    const UdevFacts udev = facts.Udev(device);
    CheckModemManager(udev, facts, findings);
    CheckBrltty(udev, false, facts, findings);
    return diagnosis;
}

PortDiagnosis DiagnosePort(const std::string &device)
{
    // Builds the system's facts for each call; tests pass their own PortFacts to the other
    // overload.
    return DiagnosePort(device, SystemPortFacts());
}

}  // namespace core
