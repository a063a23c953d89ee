/*
 * Loads and saves the user's settings file. LoadUserConfig hands the file to inih through
 * ReadLine, which counts the lines read, and OnValue, which checks each key and value, stores only
 * those that pass, and records the first problem with its line. The line inih returns then decides
 * which message is given. SaveUserConfig creates the parent directories, writes the stored values
 * in the setting table's order to a temporary file beside the target, and renames it over the
 * target.
 */
#include "user_config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setting_table.h"

namespace core {

namespace {

// What inih is fed, line by line: the line number tells where a problem is.
struct Reading {
    std::FILE *file = nullptr;
    int line = 0;
    // The line of the first problem OnValue found; comparing it with inih's failed line tells a
    // refused setting from a line inih could not parse.
    int problemLine = 0;
    std::string problem;
    UserConfig *config = nullptr;
};

char *ReadLine(char *buffer, int size, void *stream)
{
    auto *reading = static_cast<Reading *>(stream);
    // Only lines actually read are counted, so line is the number of the line inih is handling
    // when it calls OnValue.
    char *got = std::fgets(buffer, size, reading->file);
    if (got != nullptr)
        ++reading->line;
    return got;
}

int OnValue(void *user, const char *section, const char *name, const char *value)
{
    auto *reading = static_cast<Reading *>(user);
    std::string problem;
    // Settings are flat, so any key under a [section] is refused.
    if (*section != '\0')
        problem = "sections are not used: \"" + std::string(name) + "\" stands under [" + section + "]";
    else
        problem = SettingValueProblem(name, value);
    if (problem.empty()) {
        reading->config->values[name] = value;
        return 1;
    }
    // Returning 0 makes inih count this line as an error, and inih reports its first error line;
    // keeping only the first problem lets the two match.
    if (reading->problem.empty()) {
        reading->problem = problem;
        reading->problemLine = reading->line;
    }
    return 0;
}

bool MakeDirectories(const std::string &path)
{
    // The search starts at 1 so the leading '/' of an absolute path gives no empty prefix. Each
    // prefix is made in turn: "/a/b" makes "/a", then "/a/b", which substr gives whole once find
    // returns npos. A part that already exists (EEXIST) is passed over.
    for (size_t at = path.find('/', 1); ; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            return true;
    }
}

// $variable/tessalink/name when the variable is an absolute path, else
// ~/underHome/tessalink/name; "" when neither says where.
std::string UserDirectory(const char *variable, const std::string &underHome, const std::string &name)
{
    // A relative value is ignored and falls through to HOME.
    const char *base = std::getenv(variable);
    if (base != nullptr && base[0] == '/')
        return std::string(base) + "/tessalink/" + name;
    const char *home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return std::string(home) + "/" + underHome + "/tessalink/" + name;
    return "";
}

}  // namespace

std::string UserConfigPath()
{
    return UserDirectory("XDG_CONFIG_HOME", ".config", "config");
}

std::string DefaultBackupDirectory()
{
    return UserDirectory("XDG_DATA_HOME", ".local/share", "backups");
}

std::string LoadUserConfig(UserConfig &config)
{
    config.values.clear();
    if (config.path.empty())
        return "";
    // The deleter closes the file on every return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(config.path.c_str(), "r"), std::fclose);
    if (!file)
        return errno == ENOENT ? "" : config.path + ": " + std::strerror(errno);
    Reading reading;
    reading.file = file.get();
    reading.config = &config;
    const int failedLine = ini_parse_stream(ReadLine, &reading, OnValue, &reading);
    if (failedLine == 0)
        return "";
    if (failedLine < 0)
        return config.path + ": cannot be read";
    const std::string where = config.path + ", line " + std::to_string(failedLine) + ": ";
    if (failedLine == reading.problemLine)
        return where + reading.problem;
    return where + "not a setting: write \"key = value\" (the settings: " + SettingKeyList() + ")";
}

std::string SaveUserConfig(const UserConfig &config)
{
    const size_t slash = config.path.rfind('/');
    // A path without '/' has no directory to create.
    if (config.path.empty() || slash == std::string::npos)
        return "no place for the configuration: set HOME or XDG_CONFIG_HOME";
    if (!MakeDirectories(config.path.substr(0, slash)))
        return config.path.substr(0, slash) + ": " + std::strerror(errno);
    std::string text = "# tessalink settings, written by `tessalink config set`\n";
    // Walking the table rather than the map writes keys in the table's order and only keys the
    // table knows.
    for (const Setting &setting : SettingTable()) {
        const auto found = config.values.find(setting.key);
        if (found != config.values.end())
            text += setting.key + " = " + found->second + "\n";
    }
    // The pid in the name keeps two runs from writing the same temporary file; the rename then
    // swaps the whole file in at once.
    const std::string temporary = config.path + ".new-" + std::to_string(::getpid());
    std::FILE *file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr)
        return temporary + ": " + std::strerror(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    // The rename is tried only when both the write and the close succeeded.
    if (!written || !closed || std::rename(temporary.c_str(), config.path.c_str()) != 0) {
        // errno is taken before remove, which may change it.
        const std::string problem = config.path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return problem;
    }
    return "";
}

}  // namespace core
