/*
 * Handles the config subcommand: it loads the user configuration file, then either prints from it
 * (list, get) or changes one key and saves the whole file (set; any other action removes the key).
 * Only setting the device key passes the value through DeviceToKeep, so only then can a note
 * follow the save.
 */
#include "config_command.h"

#include <cstdio>

#include "kept_device.h"
#include "result_codes.h"
#include "setting_table.h"
#include "user_config.h"

namespace cli {

using namespace core;

int RunConfigCommand(const Request &request)
{
    const std::string command = "config " + request.configAction;
    UserConfig config;
    config.path = UserConfigPath();
    // An unparsable file stops every action, list and get included, with the usage exit code; an
    // empty string means it loaded.
    const std::string malformed = LoadUserConfig(config);
    if (!malformed.empty())
        return ReportFailure(command, malformed, kExitUsage);
    if (request.configAction == "list") {
        // Walks the setting table, not the file, so output follows the table's order and file keys
        // the table lacks are not listed.
        for (const Setting &setting : SettingTable()) {
            const auto found = config.values.find(setting.key);
            if (found != config.values.end())
                std::printf("%s = %s\n", setting.key.c_str(), found->second.c_str());
        }
        return kExitSuccess;
    }
    if (request.configAction == "get") {
        const auto found = config.values.find(request.configKey);
        if (found == config.values.end())
            // Said on standard error, so that a script reading standard output
            // still gets nothing, as from git config.
            return ReportFailure(command, request.configKey + " is not set in " + config.path,
                                 kExitUnexpectedResult);
        std::printf("%s\n", found->second.c_str());
        return kExitSuccess;
    }
    // By default a set value is stored as given, with no note.
    KeptDevice kept{request.configValue, ""};
    if (request.configAction == "set" && request.configKey == "device")
        kept = DeviceToKeep(request.configValue);
    if (request.configAction == "set")
        config.values[request.configKey] = kept.name;
    else
        config.values.erase(request.configKey);
    const std::string problem = SaveUserConfig(config);
    if (!problem.empty())
        return ReportFileFailure(command, problem);
    if (!kept.note.empty())
        std::printf("device: %s\n", kept.note.c_str());
    return kExitSuccess;
}

}  // namespace cli
