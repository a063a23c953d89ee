/*
 * Runs the doctor subcommand: it reads the configuration file, works out the device from the
 * command line, the environment and the configuration the same way a link call does, and asks
 * DiagnosePort about that device. The diagnosis is printed either as JSON or as one line per
 * finding with its advice indented below. The exit status depends only on the findings, not on how
 * they were printed: none gives success, a port that opens gives kExitPortInTheWay, and one that
 * does not open gives the status of a no-connection result.
 */
#include "doctor_command.h"

#include <cstdio>

#include "port_doctor.h"
#include "port_doctor_json.h"
#include "result_codes.h"
#include "setting_layers.h"
#include "tessalink.h"
#include "user_config.h"

namespace cli {

using namespace core;

namespace {

// Each finding line starts with the device path so that it stands alone; its advice lines follow,
// indented by two spaces.
void PrintFindings(const PortDiagnosis &diagnosis)
{
    if (diagnosis.findings.empty()) {
        std::printf("nothing found wrong with %s\n", diagnosis.device.c_str());
        return;
    }
    for (const PortFinding &finding : diagnosis.findings) {
        std::printf("%s: %s\n", diagnosis.device.c_str(), finding.what.c_str());
        for (const std::string &line : finding.advice)
            std::printf("  %s\n", line.c_str());
    }
}

}  // namespace

std::vector<std::string> DoctorHelpParagraphs()
{
    // The exit figures in the help come from the same constants RunDoctor returns, so the text
    // states the statuses the command really gives.
    return {"Looks at the device of the port that the settings name (--device, else the environment or the "
            "configuration, as a link call takes it): whether it is there and a serial device, whether you may "
            "open it (its group, and whether you are in it in this login), which programs hold it, and whether "
            "ModemManager or brltty may take it, with what to do about each. A call that cannot open its port "
            "says the same.",
            "Exit status: 0 nothing found wrong; " + std::to_string(ExitStatusFor(KIVO_ERR_NO_CONNECTION)) +
                " the port cannot be opened (a link call fails with no connection, result -999); " +
                std::to_string(kExitPortInTheWay) +
                " it opens, but something may get in its way (another program that has it open, ModemManager, "
                "brltty); " +
                std::to_string(kExitUsage) + " the settings name no device, or are malformed."};
}

int RunDoctor(const Request &request)
{
    UserConfig config;
    config.path = UserConfigPath();
    // An empty string means the file loaded; anything else stops the run before any device is
    // looked at.
    const std::string malformed = LoadUserConfig(config);
    if (!malformed.empty())
        return ReportFailure(request.command, malformed, kExitUsage);
    // The settings are resolved into a copy, so the request itself stays as parsed.
    LinkSettings link = request.link;
    const SettingsOutcome settings = ResolveLinkSettings(request.givenSettings, config, link);
    if (!settings.problem.empty())
        return ReportFailure(request.command, settings.problem, kExitUsage);
    const PortDiagnosis diagnosis = DiagnosePort(link.device);
    if (request.doctorJson)
        std::printf("%s\n", PortDiagnosisJson(diagnosis).c_str());
    else
        PrintFindings(diagnosis);
    if (diagnosis.findings.empty())
        return kExitSuccess;
    // With findings present, whether the port opens chooses between the two failure statuses.
    return diagnosis.Opens() ? kExitPortInTheWay : ExitStatusFor(KIVO_ERR_NO_CONNECTION);
}

}  // namespace cli
