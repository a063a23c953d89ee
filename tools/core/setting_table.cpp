/*
 * Defines every connection setting a user can give. For each key it holds the environment
 * variable, the help words, a check that returns a problem text or "", a store that writes a
 * checked value into LinkSettings, and a read that turns the stored value back into text. The
 * table is built once, on first use, and lookups by key walk it in order. The stores do no
 * checking of their own, so a value is checked before it is stored.
 */
#include "setting_table.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "tessalink.h"

namespace core {

namespace {

// One day in seconds, the largest time-out that is accepted.
constexpr double kMaxTimeoutSeconds = 24 * 3600;
// Digits enough for any value a setting takes, few enough that no number
// read overflows.
constexpr size_t kMostDigits = 12;

bool WholeNumber(const std::string &value, long long &number)
{
    // Digits only, so a sign, spaces or "0x" are refused; with at most 12 digits the value stays
    // below 10^12, so stoll cannot throw out_of_range.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > kMostDigits)
        return false;
    number = std::stoll(value);
    return true;
}

std::string NumberProblem(const std::string &value, long long low, long long high, const std::string &what)
{
    long long number = 0;
    if (WholeNumber(value, number) && number >= low && number <= high)
        return "";
    // The caller's own message is returned for every failure, whether the value is no number or
    // out of range.
    return what;
}

std::string Number(long long value)
{
    // Zero is the unset value and reads back as "": baud 0 gives "", baud 9600 gives "9600".
    return value == 0 ? std::string() : std::to_string(value);
}

int32_t Int32(const std::string &value)
{
    // Called only on values that passed their check, whose ranges all lie within int32_t.
    return static_cast<int32_t>(std::atol(value.c_str()));
}

std::string BlockSizeProblem(const std::string &value)
{
    return NumberProblem(value, KIVO_BLOCK_SIZE_MIN, KIVO_BLOCK_SIZE_MAX,
                         "unusable block size " + value + ": the packets take " +
                             std::to_string(KIVO_BLOCK_SIZE_MIN) + " to " + std::to_string(KIVO_BLOCK_SIZE_MAX) +
                             " bytes");
}

std::string BlockSizeRange()
{
    return std::to_string(KIVO_BLOCK_SIZE_MIN) + "-" + std::to_string(KIVO_BLOCK_SIZE_MAX);
}

std::string BackupDirectoryProblem(const std::string &value)
{
    // Only absolute paths are accepted: "~/backups" and "backups" are both refused.
    if (value.empty() || value[0] != '/')
        return "backup directory " + value + " is no absolute path: give one that starts with /";
    for (const unsigned char c : value)
        if (c < 0x20 || c == 0x7F)
            return "the backup directory holds a control character";
    return "";
}

std::vector<Setting> MakeTable()
{
    // This order is the order of SettingKeyList and of the loop in ResolveLinkSettings, with mode
    // first.
    return {
        {"mode", "TESSALINK_MODE", "0|1|2", "Link mode 0, 1 or 2 (default 2)",
         [](const std::string &value) {
             // The top is KIVO_MODE_COUNT - 1, so the accepted modes follow the library's count.
             return NumberProblem(value, 0, KIVO_MODE_COUNT - 1,
                                  "link mode " + value + " does not exist: the modes are 0, 1 and 2");
         },
         [](const std::string &value, LinkSettings &link) { link.mode = std::atoi(value.c_str()); },
         [](const LinkSettings &link) { return std::to_string(link.mode); }},
        {"device", "", "PATH", "Serial device or pseudo-terminal to open as the port (sets TESSALINK_COM<port>)",
         [](const std::string &value) {
             // Any non-empty path passes; the device's variable is empty in the table because
             // EnvironmentVariableOf chooses it by port.
             return value.empty() ? std::string("the device is empty: give the path of the serial device or "
                                                "pseudo-terminal")
                                  : std::string();
         },
         [](const std::string &value, LinkSettings &link) { link.device = value; },
         [](const LinkSettings &link) { return link.device; }},
        {"baud", "TESSALINK_BAUD", "N", "Line speed in bit/s (default: the mode's own)",
         [](const std::string &value) {
             // The top is int32_t's maximum because the store converts the value through Int32.
             return NumberProblem(value, 1, std::numeric_limits<int32_t>::max(),
                                  "speed " + value + " is not a whole number of bit/s above 0");
         },
         [](const std::string &value, LinkSettings &link) { link.baud = Int32(value); },
         [](const LinkSettings &link) { return Number(link.baud); }},
        {"send-block", "TESSALINK_SEND_BLOCK", "N", "Send block size of the packets, " + BlockSizeRange(),
         BlockSizeProblem, [](const std::string &value, LinkSettings &link) { link.sendBlock = Int32(value); },
         [](const LinkSettings &link) { return Number(link.sendBlock); }},
        {"recv-block", "TESSALINK_RECV_BLOCK", "N", "Receive block size of the packets, " + BlockSizeRange(),
         BlockSizeProblem, [](const std::string &value, LinkSettings &link) { link.recvBlock = Int32(value); },
         [](const LinkSettings &link) { return Number(link.recvBlock); }},
        {"timeout", "TESSALINK_TIMEOUT", "SECONDS",
         "Give up when the handheld has sent nothing for this many seconds (default: the library's own waits, up "
         "to six minutes)",
         [](const std::string &value) {
             char *end = nullptr;
             errno = 0;
             const double seconds = std::strtod(value.c_str(), &end);
             // *end catches trailing text ("5s"), errno an overflow ("1e999"), and !(seconds > 0)
             // also refuses NaN, which compares false: "90" passes, while "0" and "86401" fail.
             if (value.empty() || *end != '\0' || errno != 0 || !(seconds > 0) || seconds > kMaxTimeoutSeconds)
                 return "time-out " + value + " is not a number of seconds above 0 (at most a day)";
             return std::string();
         },
         [](const std::string &value, LinkSettings &link) { link.timeoutSeconds = std::strtod(value.c_str(), nullptr); },
         [](const LinkSettings &link) {
             // Zero means no time-out was set and reads back as "", like the other numbers.
             if (link.timeoutSeconds == 0)
                 return std::string();
             char text[32];
             std::snprintf(text, sizeof text, "%g", link.timeoutSeconds);
             return std::string(text);
         }},
        {"backup-dir", "TESSALINK_BACKUP_DIR", "DIR",
         "Directory of the page's backup snapshots (default $XDG_DATA_HOME/tessalink/backups, else "
         "~/.local/share/tessalink/backups)",
         BackupDirectoryProblem,
         [](const std::string &value, LinkSettings &link) { link.backupDirectory = value; },
         [](const LinkSettings &link) { return link.backupDirectory; }},
    };
}

}  // namespace

const std::vector<Setting> &SettingTable()
{
    // Built on the first call and kept for the process, so pointers into it from FindSetting stay
    // valid.
    static const std::vector<Setting> table = MakeTable();
    return table;
}

const Setting *FindSetting(const std::string &key)
{
    // A linear walk in table order; the first setting whose key matches is returned.
    for (const Setting &setting : SettingTable())
        if (setting.key == key)
            return &setting;
    return nullptr;
}

bool IsSettingKey(const std::string &key)
{
    return FindSetting(key) != nullptr;
}

std::string SettingKeyList()
{
    std::string list;
    for (const Setting &setting : SettingTable())
        list += (list.empty() ? "" : ", ") + setting.key;
    return list;
}

std::string UnknownSettingProblem(const std::string &key)
{
    return "unknown setting \"" + key + "\" (the settings: " + SettingKeyList() + ")";
}

std::string EnvironmentVariableOf(const std::string &key, int port)
{
    const Setting *setting = FindSetting(key);
    if (setting == nullptr)
        return "";
    // Only device has no fixed variable, so its variable changes with the port; an unknown key
    // gives "".
    return setting->variable.empty() ? PortDeviceVariable(port) : setting->variable;
}

std::string SettingValueProblem(const std::string &key, const std::string &value)
{
    const Setting *setting = FindSetting(key);
    // An unknown key is itself the problem, and the message lists the known keys.
    return setting == nullptr ? UnknownSettingProblem(key) : setting->problem(value);
}

void StoreSetting(const std::string &key, const std::string &value, LinkSettings &link)
{
    // An unknown key is ignored; ResolveLinkSettings checks each value with SettingValueProblem
    // before it stores it.
    if (const Setting *setting = FindSetting(key))
        setting->store(value, link);
}

}  // namespace core
