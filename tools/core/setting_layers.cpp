/*
 * Resolves a run's connection settings: for each key, the first value found in the front end's
 * given settings, then the environment, then the user's configuration file, is checked and stored.
 * The mode is resolved first because it fixes the port, and the port chooses the environment
 * variable of the device. The other keys follow in setting-table order. The environment is read
 * through the EnvironmentReader passed in, so a caller can supply another one than the process's.
 */
#include "setting_layers.h"

#include <cstdlib>

#include "link_settings.h"
#include "result_codes.h"
#include "setting_table.h"
#include "system_console.h"

namespace core {

namespace {

constexpr int kExitNoDevice = 3;  // as no connection: nothing was opened

struct Layer {
    std::string source;  // for messages: "--mode", "TESSALINK_MODE", the file
    std::string value;
};

// The value of a key from the strongest layer that has one.
bool Lookup(const GivenSettings &givenSettings, const UserConfig &config, const EnvironmentReader &read,
            const std::string &key, int port, Layer &found)
{
    // A given setting wins even when its value is empty; whether it is valid is checked
    // afterwards.
    const auto given = givenSettings.find(key);
    if (given != givenSettings.end()) {
        found = {"--" + key, given->second};
        return true;
    }
    const std::string variable = EnvironmentVariableOf(key, port);
    const char *environment = read(variable);
    // A variable set to "" counts as unset and falls through to the file.
    if (environment != nullptr && *environment != '\0') {
        found = {variable, environment};
        return true;
    }
    const auto inFile = config.values.find(key);
    if (inFile != config.values.end()) {
        found = {config.path, inFile->second};
        return true;
    }
    return false;
}

// Another port's variable that is set: the handheld may be in another mode.
std::string OtherPortHint(int port, const EnvironmentReader &read)
{
    // Only ports 1 and 2 are looked at; the first other port whose variable is set is named, and
    // its hint goes at the end of the no-device message.
    for (int other = 1; other <= 2; ++other) {
        const char *value = read(PortDeviceVariable(other));
        if (other != port && value != nullptr && *value != '\0')
            return " (" + PortDeviceVariable(other) + " is set: for COM" + std::to_string(other) +
                   (other == 1 ? ", which mode 0 uses: give --mode 0" : ", which modes 1 and 2 use: give --mode 2") +
                   ")";
    }
    return "";
}

}  // namespace

const char *ProcessEnvironment(const std::string &variable)
{
    return std::getenv(variable.c_str());
}

SettingsOutcome ResolveLinkSettings(const GivenSettings &given, const UserConfig &config, LinkSettings &link,
                                    const EnvironmentReader &environment)
{
    Layer layer;
    // Port 0 is passed because only the device key's variable depends on the port; the mode has a
    // fixed variable of its own.
    if (Lookup(given, config, environment, "mode", 0, layer)) {
        const std::string problem = SettingValueProblem("mode", layer.value);
        if (!problem.empty())
            return {layer.source + ": " + problem, kExitUsage};
        StoreSetting("mode", layer.value, link);
    }
    // Read after the mode is stored, so the device is looked up under the variable of that mode's
    // port.
    const int port = link.EffectivePort();
    for (const Setting &setting : SettingTable()) {
        const std::string &key = setting.key;
        if (key == "mode" || !Lookup(given, config, environment, key, port, layer))
            continue;
        const std::string problem = SettingValueProblem(key, layer.value);
        if (!problem.empty())
            return {layer.source + ": " + problem, kExitUsage};
        setting.store(layer.value, link);
        // Only a console named by the port's environment variable is refused; the same path given
        // by --device or by the file is used as it stands.
        if (key == "device" && layer.source == PortDeviceVariable(port) && IsSystemConsole(link.device))
            return {layer.source + " names " + link.device +
                        ", this machine's own console or terminal: give --device " + link.device +
                        " to use it all the same",
                    kExitNoDevice};
    }
    // Reached when no layer names a device; the message names this port's variable and, through
    // OtherPortHint, another port's variable that is set.
    if (link.device.empty())
        return {"no device is named for the handheld's port COM" + std::to_string(port) +
                    ": give --device PATH, or set it once with `tessalink config set device PATH`, or " +
                    PortDeviceVariable(port) + "=PATH in the environment" + OtherPortHint(port, environment),
                kExitNoDevice};
    // An empty problem with status 0 means the settings can be used.
    return {};
}

}  // namespace core
