// The settings a user can keep, in one table: each key with its environment
// variable, the check of its values, where a value goes in the connection
// settings, how the settings show it, and what the help says of it. The
// command line's options, the configuration file, the page and the help all
// read this table.
#ifndef TESSALINK_CORE_SETTING_TABLE_H
#define TESSALINK_CORE_SETTING_TABLE_H

#include <string>
#include <vector>

#include "link_settings.h"

namespace core {

struct Setting {
    std::string key;          // "send-block": the file's key; "--send-block" on the command line
    std::string variable;     // "TESSALINK_SEND_BLOCK"; "" for the device: the port's own variable
    std::string valueName;    // what the help calls a value: "N", "PATH"...
    std::string description;  // the option's help
    // What is wrong with a value, or "".
    std::string (*problem)(const std::string &value);
    // Stores a checked value.
    void (*store)(const std::string &value, LinkSettings &link);
    // The value in force, "" when it is the library's default.
    std::string (*show)(const LinkSettings &link);
};

// "mode", "device", "baud", "send-block", "recv-block", "timeout",
// "backup-dir", in this order.
const std::vector<Setting> &SettingTable();

// The row of a key; nullptr for a key that is no setting.
const Setting *FindSetting(const std::string &key);
bool IsSettingKey(const std::string &key);

// "mode, device, baud, ...": for messages.
std::string SettingKeyList();
// "unknown setting "mdoe" (the settings: mode, device, ...)".
std::string UnknownSettingProblem(const std::string &key);

// The environment variable of a key: TESSALINK_MODE, TESSALINK_SEND_BLOCK...
// The device's is the port's own, TESSALINK_COM<port>, which the library reads.
std::string EnvironmentVariableOf(const std::string &key, int port);

// What is wrong with the value for the key (an unknown key included), or "".
std::string SettingValueProblem(const std::string &key, const std::string &value);

// Stores a checked value into the settings.
void StoreSetting(const std::string &key, const std::string &value, LinkSettings &link);

}  // namespace core

#endif
