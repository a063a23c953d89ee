// tessalink: links this computer to the handheld organizer, from the command
// line or as a page in the browser, through the library's exports. The
// command line is parsed once; "ui" goes to the page's server, every other
// subcommand to the command-line front end, so that neither includes the
// other.
#include "cancel_signal.h"
#include "command_line.h"
#include "config_command.h"
#include "convert_commands.h"
#include "doctor_command.h"
#include "link_commands.h"
#include "ports_command.h"
#include "result_codes.h"
#include "snapshot_commands.h"
#include "ui_command.h"
#include "watch_command.h"

namespace {

ui::UiOptions UiOptionsOf(const cli::Request &request)
{
    ui::UiOptions options;
    options.listen = request.listen;
    options.noBrowser = request.noBrowser;
    options.given = request.givenSettings;
    options.link = request.link;
    return options;
}

}  // namespace

int main(int argc, char *argv[])
{
    const cli::ParseOutcome outcome = cli::ParseCommandLine(argc, argv);
    if (!outcome.run)
        return outcome.exitStatus;
    const cli::Request &request = outcome.request;
    if (request.command == "ui")
        return ui::RunUi(UiOptionsOf(request));
    // A signal ends a watch with exit status 0: being stopped is how it ends.
    if (request.command == "watch")
        return cli::RunWatch(request);
    if (cli::IsLinkCommand(request.command)) {
        const int status = cli::RunLinkCommand(request);
        cli::EndAsSignalled();  // a SIGTERM or SIGHUP ends the tool by itself, once it has cleaned up
        return status;
    }
    if (request.command == "ports")
        return cli::RunPortsCommand(request);
    if (request.command == "doctor")
        return cli::RunDoctor(request);
    if (cli::IsSnapshotCommand(request.command))
        return cli::RunSnapshotCommand(request);
    if (request.command == "config")
        return cli::RunConfigCommand(request);
    if (cli::IsConversion(request.command))
        return cli::RunConversion(request);
    return core::ReportFailure(request.command, "unknown subcommand", core::kExitUsage);
}
