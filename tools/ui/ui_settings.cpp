/*
 * Keeps the layers of connection settings behind one mutex: the command line's given values, its
 * other link settings, the saved user configuration and a snapshot of TESSALINK_* variables.
 * Current resolves them into a view through core::ResolveLinkSettings, with the snapshot standing
 * in for the live environment, and renders each setting for the page. Update checks all changes
 * first, writes the configuration file, and only then changes the layers in memory, so a failed
 * write leaves them as they were.
 */
#include "ui_settings.h"

#include <utility>

#include "kept_device.h"
#include "setting_table.h"

// POSIX leaves environ for the program to declare; TessalinkEnvironment walks it directly.
extern char **environ;

namespace ui {

UiSettings::UiSettings(core::GivenSettings given, core::LinkSettings link, core::UserConfig config,
                       std::map<std::string, std::string> environment)
    : m_given(std::move(given)),
      m_link(std::move(link)),
      m_config(std::move(config)),
      m_environment(std::move(environment))
{
}

SettingsView UiSettings::Current()
{
    // The lock is held through the whole resolution, so an Update cannot change a layer halfway
    // through a read.
    const std::lock_guard<std::mutex> hold(m_lock);
    SettingsView view;
    // Resolution works on a copy, so m_link keeps only what the command line gave.
    view.link = m_link;
    view.problem = core::ResolveLinkSettings(m_given, m_config, view.link,
                                             [this](const std::string &variable) -> const char * {
                                                 const auto found = m_environment.find(variable);
                                                 return found == m_environment.end() ? nullptr
                                                                                     : found->second.c_str();
                                             })
                       .problem;
    // Every row of the setting table gets an entry, rendered from the resolved link settings.
    for (const core::Setting &setting : core::SettingTable())
        view.values[setting.key] = setting.show(view.link);
    return view;
}

std::string UiSettings::Update(const std::map<std::string, std::string> &changes)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // All changes are checked before anything is written, so one bad key or value rejects the
    // whole batch. An empty value skips the value check because it means forgetting the key.
    for (const auto &[key, value] : changes) {
        if (!core::IsSettingKey(key))
            return core::UnknownSettingProblem(key);
        const std::string problem = value.empty() ? "" : core::SettingValueProblem(key, value);
        if (!problem.empty())
            return key + ": " + problem;
    }
    // A device is kept under its stable name when it has one, as by
    // `tessalink config set device`.
    std::map<std::string, std::string> kept = changes;
    const auto device = kept.find("device");
    if (device != kept.end() && !device->second.empty())
        device->second = core::DeviceToKeep(device->second).name;
    // The changes are applied to a copy, so a failed save leaves m_config untouched.
    core::UserConfig config = m_config;
    for (const auto &[key, value] : kept) {
        if (value.empty())
            config.values.erase(key);
        else
            config.values[key] = value;
    }
    // An empty string means the file was written.
    const std::string saved = core::SaveUserConfig(config);
    if (!saved.empty())
        return saved;
    m_config = config;
    // A value cleared on the page is given no more: the next call takes the
    // environment's, or the library's default, again.
    for (const auto &[key, value] : kept) {
        if (value.empty())
            m_given.erase(key);
        else
            m_given[key] = value;
    }
    return "";
}

std::map<std::string, std::string> TessalinkEnvironment()
{
    // A text shorter than the prefix simply fails the compare.
    static const std::string prefix = "TESSALINK_";
    std::map<std::string, std::string> variables;
    // The environ array ends with a null pointer. Entries without '=' are skipped, and the split
    // is at the first '=', so "TESSALINK_X=a=b" gives the key TESSALINK_X and the value "a=b".
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos && text.compare(0, prefix.size(), prefix) == 0)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return variables;
}

}  // namespace ui
