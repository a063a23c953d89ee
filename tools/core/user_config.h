// The user's configuration file: $XDG_CONFIG_HOME/tessalink/config, else
// ~/.config/tessalink/config. Lines "key = value" (the keys of
// setting_table.h), comments after '#' or ';' at the start of a line; read
// with inih. `tessalink config set` rewrites the file whole.
#ifndef TESSALINK_CORE_USER_CONFIG_H
#define TESSALINK_CORE_USER_CONFIG_H

#include <map>
#include <string>

namespace core {

// The file's path; "" when neither XDG_CONFIG_HOME nor HOME is set.
std::string UserConfigPath();

// The backup directory when the settings name none: under the user's data
// directory, $XDG_DATA_HOME/tessalink/backups, else
// ~/.local/share/tessalink/backups; "" when neither is set.
std::string DefaultBackupDirectory();

struct UserConfig {
    std::string path;
    std::map<std::string, std::string> values;  // by key; only checked values
};

// Reads the file; a missing file is an empty configuration. Returns what is
// wrong, as one line naming the file and the line: "<path>, line 3: unknown
// setting "mdoe" (...)", or "".
std::string LoadUserConfig(UserConfig &config);

// Writes the values to the file (made, with its directory, if missing).
// Returns what went wrong, or "".
std::string SaveUserConfig(const UserConfig &config);

}  // namespace core

#endif
