// The connection settings of a run, taken together: the command line wins
// over the environment, the environment over the configuration file, the
// file over the defaults.
#ifndef TESSALINK_CORE_SETTING_LAYERS_H
#define TESSALINK_CORE_SETTING_LAYERS_H

#include <functional>
#include <map>
#include <string>

#include "link_settings.h"
#include "user_config.h"

namespace core {

struct SettingsOutcome {
    std::string problem;  // "" when the settings can be used
    int exitStatus = 0;   // when there is a problem
};

// Reads a variable of the environment: nullptr when it is not set.
using EnvironmentReader = std::function<const char *(const std::string &variable)>;

// The process's own environment.
const char *ProcessEnvironment(const std::string &variable);

// The settings given by the front end itself (the command line's options, the
// page's changes), by key ("mode", "device"...).
using GivenSettings = std::map<std::string, std::string>;

// Fills link from the given settings, the environment and the configuration
// (what link holds already, the port and the trace file, stays). A device
// named by none of them, or the system console named by the environment
// alone, is a problem that says what to do.
SettingsOutcome ResolveLinkSettings(const GivenSettings &given, const UserConfig &config, LinkSettings &link,
                                    const EnvironmentReader &environment = ProcessEnvironment);

}  // namespace core

#endif
