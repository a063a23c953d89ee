#include "detect_command.h"

#include <cstdio>

#include "setting_table.h"

#include "kept_device.h"
#include "link_report.h"
#include "link_settings.h"
#include "result_codes.h"
#include "serial_ports.h"
#include "setting_layers.h"
#include "staged_output.h"
#include "terminal_call.h"
#include "tessalink.h"

namespace cli {

using namespace core;

namespace {

struct Attempt {
    std::string problem;  // the settings could not be used: why
    LinkSettings link;
    CallResult call{KIVO_ERR_NO_CONNECTION, {}, 0};
};

// A speed kept in the configuration file or TESSALINK_BAUD is meant for the
// mode found before; detect tries each mode at that mode's own speed. Only a
// --baud given now holds for every mode (and is named when nothing answers).
const char *EnvironmentWithoutSpeed(const std::string &variable)
{
    return variable == EnvironmentVariableOf("baud", 0) ? nullptr : ProcessEnvironment(variable);
}

std::string ModeDefaultSpeed(int mode)
{
    static const int32_t speeds[] = {KIVO_MODE0_DEFAULT_BAUD, KIVO_MODE1_DEFAULT_BAUD, KIVO_MODE2_DEFAULT_BAUD};
    return std::to_string(speeds[mode]);
}

// device: the port to try ("": the one the settings name for the mode).
Attempt TryMode(const Request &parsed, const UserConfig &config, int mode, const std::string &device)
{
    Attempt attempt;
    GivenSettings given = parsed.givenSettings;
    given["mode"] = std::to_string(mode);
    if (!device.empty())
        given["device"] = device;
    attempt.link = parsed.link;
    UserConfig withoutSpeed = config;
    withoutSpeed.values.erase("baud");
    const SettingsOutcome settings = ResolveLinkSettings(given, withoutSpeed, attempt.link, EnvironmentWithoutSpeed);
    if (!settings.problem.empty()) {
        attempt.problem = settings.problem;
        return attempt;
    }
    if (given.count("timeout") == 0)
        attempt.link.timeoutSeconds = kDetectLimitSeconds;
    attempt.problem = ApplyLinkSettings(attempt.link);
    if (!attempt.problem.empty())
        return attempt;
    StagedOutput list("-");
    attempt.problem = list.Create();
    if (!attempt.problem.empty())
        return attempt;
    // Quiet: no line is drawn, and no wait is told while each mode has its try.
    TerminalLine quiet(false);
    attempt.call = RunWithWindow({"", attempt.link.timeoutSeconds, ""}, 0, quiet, [&](KIVO_HWND window) {
        return KIVO_LinkFileList(list.StagePath().c_str(), "", window);
    });
    return attempt;
}

// What one failed try says: "mode 0 on /dev/ttyUSB0 at 9600 bit/s: no answer in 3 s".
void SayFailedTry(const Request &request, const Attempt &attempt, int mode)
{
    const int32_t result = attempt.call.result;
    const bool silent = result == KIVO_CANCELLED && attempt.call.watch.timedOut;
    const std::string speed = attempt.link.baud != 0 ? std::to_string(attempt.link.baud) : ModeDefaultSpeed(mode);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", attempt.link.timeoutSeconds);
    const std::string what = silent ? "no answer in " + std::string(seconds) + " s"
                                    : DescribeLinkFailure(request.command, attempt.link, result, "",
                                                          attempt.call.watch)
                                          .what;
    std::fprintf(stderr, "mode %d on %s at %s bit/s: %s\n", mode, attempt.link.device.c_str(), speed.c_str(),
                 what.c_str());
}

// The handheld answered: says so and, with --save, keeps the mode and the
// device (under its stable name) found.
int KeepFound(const Request &request, UserConfig &config, const Attempt &attempt, int mode, bool deviceFound)
{
    std::printf("the handheld answers in mode %d on %s\n", mode, attempt.link.device.c_str());
    if (!request.saveDetected)
        return kExitSuccess;
    config.values["mode"] = std::to_string(mode);
    // The speed found is the mode's own, unless --baud gave it.
    if (request.givenSettings.count("baud") != 0)
        config.values["baud"] = request.givenSettings.at("baud");
    else
        config.values.erase("baud");
    KeptDevice kept{attempt.link.device, ""};
    if (deviceFound || request.givenSettings.count("device") != 0) {
        kept = DeviceToKeep(attempt.link.device);
        config.values["device"] = kept.name;
    }
    const std::string problem = SaveUserConfig(config);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    std::printf("saved in %s\n", config.path.c_str());
    if (!kept.note.empty())
        std::printf("device: %s\n", kept.note.c_str());
    return kExitSuccess;
}

enum class Outcome { kAnswered, kNoAnswer, kStopped };

// Tries each mode on one device ("": each mode's own). devicesTried gets the
// devices a try reached.
Outcome TryEachMode(const Request &request, UserConfig &config, const std::string &device,
                    std::vector<std::string> &devicesTried, int &status)
{
    for (int mode = 0; mode <= 2; ++mode) {
        const Attempt attempt = TryMode(request, config, mode, device);
        if (!attempt.problem.empty()) {
            std::fprintf(stderr, "mode %d: not tried: %s\n", mode, attempt.problem.c_str());
            continue;
        }
        devicesTried.push_back(attempt.link.device);
        const int32_t result = attempt.call.result;
        if (result == KIVO_CANCELLED && !attempt.call.watch.timedOut) {
            status = ReportLinkResult(request.command, attempt.link, attempt.call);  // Ctrl-C or a signal
            return Outcome::kStopped;
        }
        if (result != KIVO_OK) {
            SayFailedTry(request, attempt, mode);
            continue;
        }
        status = KeepFound(request, config, attempt, mode, !device.empty());
        return Outcome::kAnswered;
    }
    return Outcome::kNoAnswer;
}

// Whether anything names a device for some mode: the command line, a port's
// variable, the configuration.
bool SomeDeviceNamed(const Request &request, const UserConfig &config)
{
    for (int mode = 0; mode <= 2; ++mode) {
        GivenSettings given = request.givenSettings;
        given["mode"] = std::to_string(mode);
        LinkSettings link = request.link;
        ResolveLinkSettings(given, config, link, EnvironmentWithoutSpeed);
        if (!link.device.empty())
            return true;
    }
    return false;
}

}  // namespace

int RunDetect(const Request &request, UserConfig &config)
{
    std::vector<std::string> devices;
    int status = kExitSuccess;
    if (SomeDeviceNamed(request, config)) {
        if (TryEachMode(request, config, "", devices, status) != Outcome::kNoAnswer)
            return status;
    } else {
        // Nothing names a device: every serial port of the machine, in turn.
        const std::vector<SerialPort> ports = ListSerialPorts();
        if (ports.empty())
            return ReportFailure(request.command,
                                 "no serial port found (`tessalink ports` says what to check), and nothing names "
                                 "a device: plug in the adapter, or give --device PATH",
                                 kExitNotDetected);
        for (const SerialPort &port : ports) {
            std::fprintf(stderr, "trying %s\n", port.path.c_str());
            if (TryEachMode(request, config, port.path, devices, status) != Outcome::kNoAnswer)
                return status;
        }
    }
    return ReportFailure(request.command,
                         devices.empty()
                             ? std::string("no mode could be tried: name the device with --device PATH")
                             : request.givenSettings.count("baud") != 0
                                   ? "the handheld answered in no mode at the speed --baud " +
                                         request.givenSettings.at("baud") +
                                         " forces on every mode: try without --baud, each mode at its own speed"
                                   : std::string("the handheld answered in no mode, each tried at its own speed: is "
                                                 "it on, in link mode, and on this cable? Then try again (a longer "
                                                 "--timeout gives it more time)"),
                         kExitNotDetected);
}

}  // namespace cli
