/*
 * Answers the port doctor's questions from the live system: each method reads one source (a stat
 * of the node, a trial open, libudev, the passwd and group databases, /proc or the udev rule
 * folders) and returns plain facts. Most failures come back as empty or default results; Node and
 * TryOpen keep the errno. No state is kept between calls, and every directory stream, udev context
 * and udev device is released by its unique_ptr deleter.
 */
#include "system_port_facts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include <dirent.h>
#include <grp.h>
#include <libudev.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "port_device.h"

namespace core {

namespace {

// A rule file is a few kilobytes; more is read no further.
constexpr size_t kRuleFileLimit = 1 << 20;

using Directory = std::unique_ptr<DIR, int (*)(DIR *)>;
using UdevContext = std::unique_ptr<udev, udev *(*)(udev *)>;
using UdevDevice = std::unique_ptr<udev_device, udev_device *(*)(udev_device *)>;

// Reads in 4096-byte chunks while under limit, so the text can pass limit by less than one chunk;
// a missing or unreadable file gives "".
std::string FileText(const std::string &path, size_t limit)
{
    std::ifstream file(path, std::ios::binary);
    std::string text;
    char chunk[4096];
    while (text.size() < limit && file.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<size_t>(file.gcount()));
    return text;
}

// The device's udev entry, found by its device number: the link
// /sys/dev/char/MAJOR:MINOR names its folder in sysfs. The link is read
// here, as a plain link, and not through libudev's lookup by number or
// realpath(), which a mocked sysfs (umockdev) does not serve.
UdevDevice FindDevice(udev *context, const std::string &device)
{
    UdevDevice none(nullptr, ::udev_device_unref);
    struct stat node;
    // Only a character device has a /sys/dev/char entry; a missing path or another kind of file
    // gets no udev device.
    if (::stat(device.c_str(), &node) != 0 || !S_ISCHR(node.st_mode))
        return none;
    const std::string numbers = "/sys/dev/char/" + std::to_string(major(node.st_rdev)) + ":" +
                                std::to_string(minor(node.st_rdev));
    char target[PATH_MAX];
    // readlink() adds no NUL, so its length is kept and one byte is left spare; length 0 or an
    // error means no entry.
    const ssize_t length = ::readlink(numbers.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return none;
    // The link is relative to /sys/dev/char: e.g. "../../devices/X/tty/ttyUSB0" joined and
    // normalized gives "/sys/devices/X/tty/ttyUSB0".
    const std::string folder =
        (std::filesystem::path("/sys/dev/char") / std::string(target, static_cast<size_t>(length)))
            .lexically_normal()
            .string();
    return UdevDevice(::udev_device_new_from_syspath(context, folder.c_str()), ::udev_device_unref);
}

}  // namespace

NodeFacts SystemPortFacts::Node(const std::string &device) const
{
    NodeFacts facts;
    struct stat node;
    if (::stat(device.c_str(), &node) != 0) {
        facts.error = errno;
        return facts;
    }
    facts.character = S_ISCHR(node.st_mode);
    facts.owner = node.st_uid;
    facts.group = node.st_gid;
    // Keeps the permission bits with setuid, setgid and sticky, dropping the file type bits.
    facts.mode = node.st_mode & 07777;
    return facts;
}

OpenFacts SystemPortFacts::TryOpen(const std::string &device) const
{
    OpenFacts facts;
    // The port is opened only to learn whether it can be and whether IsSerialDevice accepts the
    // descriptor; it is closed at once.
    const int fd = OpenPortDevice(device.c_str());
    if (fd < 0) {
        facts.error = errno;
        return facts;
    }
    facts.terminal = IsSerialDevice(fd);
    ::close(fd);
    return facts;
}

PortHolders SystemPortFacts::Holders(const std::string &device) const
{
    return HoldersOf(device);
}

UdevFacts SystemPortFacts::Udev(const std::string &device) const
{
    UdevFacts facts;
    const UdevContext context(::udev_new(), ::udev_unref);
    if (!context)
        return facts;
    const UdevDevice found = FindDevice(context.get(), device);
    if (!found)
        return facts;
    facts.known = true;
    // The mark may sit on the terminal or on a device it belongs to; the
    // parents are the child's, not referenced of their own.
    for (udev_device *at = found.get(); at != nullptr; at = ::udev_device_get_parent(at)) {
        const char *ignore = ::udev_device_get_property_value(at, "ID_MM_DEVICE_IGNORE");
        if (ignore != nullptr && std::string(ignore) == "1")
            facts.modemManagerIgnores = true;
    }
    // The USB device above the terminal, if any, is owned like the parents by found; its ids are
    // taken only when both can be read.
    udev_device *usb = ::udev_device_get_parent_with_subsystem_devtype(found.get(), "usb", "usb_device");
    if (usb != nullptr) {
        const char *vendor = ::udev_device_get_sysattr_value(usb, "idVendor");
        const char *product = ::udev_device_get_sysattr_value(usb, "idProduct");
        if (vendor != nullptr && product != nullptr) {
            facts.vendorId = vendor;
            facts.productId = product;
        }
    }
    return facts;
}

std::string SystemPortFacts::UserName() const
{
    const passwd *user = ::getpwuid(::getuid());
    return user != nullptr ? user->pw_name : "";
}

std::string SystemPortFacts::GroupName(gid_t group) const
{
    const struct group *entry = ::getgrgid(group);
    return entry != nullptr ? entry->gr_name : "";
}

std::vector<gid_t> SystemPortFacts::LoginGroups() const
{
    // The first call counts the supplementary groups; the list is cut to what the second call
    // returns, and left empty on -1.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(static_cast<size_t>(std::max(count, 0)));
    // The effective group is added because the supplementary list need not hold it; it may then
    // appear twice.
    groups.push_back(::getegid());
    return groups;
}

std::vector<gid_t> SystemPortFacts::DatabaseGroups() const
{
    const passwd *user = ::getpwuid(::getuid());
    if (user == nullptr)
        return {};
    const std::string name = user->pw_name;
    const gid_t primary = user->pw_gid;
    std::vector<gid_t> groups(32);
    int count = static_cast<int>(groups.size());
    // With too small a buffer getgrouplist() returns -1 and sets count to the size needed; e.g. 40
    // groups fail with 32 slots, the buffer grows to 40 and the call repeats.
    while (::getgrouplist(name.c_str(), primary, groups.data(), &count) < 0) {
        // A failure that asks for no more room than there is cannot be cured by growing, so no
        // groups are reported.
        if (count <= static_cast<int>(groups.size()))
            return {};
        groups.resize(static_cast<size_t>(count));
    }
    groups.resize(static_cast<size_t>(count));
    return groups;
}

bool SystemPortFacts::ProcessRunning(const std::string &name) const
{
    Directory processes(::opendir("/proc"), ::closedir);
    if (!processes)
        return false;
    while (const dirent *entry = ::readdir(processes.get())) {
        // Only names starting with 1 to 9 are process ids; ".", ".." and the other entries of
        // /proc are passed over.
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
        std::string program;
        if (std::getline(comm, program) && program == name)
            return true;
    }
    return false;
}

bool SystemPortFacts::ProgramInstalled(const std::string &name) const
{
    // access() checks execution by the real user; the first folder holding an executable of that
    // name answers true.
    for (const char *folder : {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"})
        if (::access((std::string(folder) + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::vector<RuleFile> SystemPortFacts::UdevRules() const
{
    // A file of an earlier folder replaces the one of the same name in a
    // later folder (a link to /dev/null turns it off).
    std::vector<RuleFile> rules;
    std::set<std::string> seen;
    for (const char *folder : {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"}) {
        Directory files(::opendir(folder), ::closedir);
        if (!files)
            continue;
        // Names are gathered per folder in a std::set, so each folder's files come out sorted and
        // the result runs folder by folder.
        std::set<std::string> names;
        while (const dirent *entry = ::readdir(files.get())) {
            const std::string name = entry->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".rules") == 0)
                names.insert(name);
        }
        for (const std::string &name : names)
            if (seen.insert(name).second) {
                const std::string path = std::string(folder) + "/" + name;
                rules.push_back({path, FileText(path, kRuleFileLimit)});
            }
    }
    return rules;
}

}  // namespace core
