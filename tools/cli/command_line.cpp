/*
 * Builds the tool's CLI11 command line: every subcommand binds its options into one Request kept
 * in the ParseOutcome. Setting options store their raw text by key in givenSettings, checked with
 * the same rules as the configuration's values, so that the environment and the file can be merged
 * in later. The help text is assembled from fixed paragraphs and the settings table, wrapped to a
 * fixed width. ParseCommandLine turns a leading "help" word into --help, answers an unknown first
 * word with a suggestion, parses, and then runs CheckRequest for checks that span options and for
 * defaults that depend on other values. run is set only when both the parse and the checks
 * succeed; otherwise exitStatus holds the status to end with.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <limits>

#include <CLI/CLI.hpp>

#include "doctor_command.h"
#include "handheld_list.h"
#include "ports_command.h"
#include "put_names.h"
#include "result_codes.h"
#include "setting_table.h"
#include "tessalink.h"

namespace cli {

using namespace core;

namespace {

// Port numbers run from 1 up to 65535.
constexpr int kMaxPort = std::numeric_limits<uint16_t>::max();
// The width of the label column, subtracted from --width to get the default value width of
// layout-rep.
constexpr int32_t kLabelColumn = 12;

// The width every help paragraph is wrapped to.
constexpr size_t kAboutColumns = 78;

// What the tool does around its calls, told after the settings.
constexpr char kAroundTheCalls[] =
    " \"tessalink detect\" finds the mode the handheld answers "
    "in. TESSALINK_TRACE=FILE (or --trace FILE) makes the library append a line for "
    "each packet, frame and control byte it sends or receives to FILE. What list, "
    "get, text-recv and backup receive replaces a file only once it has arrived "
    "whole. On a terminal, a progress line on standard error shows how a transfer "
    "goes, and what the call waits for when the handheld is silent; Ctrl-C cancels "
    "it (exit status 130), and a second Ctrl-C ends the tool at once. backup and "
    "restore end with a summary of the files, bytes and time on standard output. "
    "\"tessalink ui\" serves the same as a page in the browser, on this machine "
    "only: the page's address, with a fresh token, is the first line it prints. "
    "Its Backups panel keeps snapshots in the directory backup-dir names (by default "
    "$XDG_DATA_HOME/tessalink/backups, else ~/.local/share/tessalink/backups).";

// What the snapshot subcommands' help says after their options.
constexpr char kBackupAbout[] =
    "Each backup is a new snapshot DIR/<UTC time>/ (such as 2026-12-13T112233Z), made in a staging "
    "directory and moved into place only once every file and its manifest are written and synced; a file "
    "unchanged since the previous snapshot is a hard link to it; DIR/latest links to the newest good snapshot. "
    "A stopped or failed backup leaves no new snapshot and every earlier one as it was. When the handheld "
    "lists no file, or fewer than half of the newest good snapshot's, the snapshot is still made but marked, "
    "and never taken for the last good one. A directory with files directly in it (a backup of 0.2) is left "
    "as it is: back up into a new directory. A marked snapshot ends with exit status 0; a file of the "
    "directory that cannot be written, with 4.";
// Each of these paragraphs becomes the footer of its subcommand through SnapshotAbout, which wraps
// it.
constexpr char kWatchAbout[] =
    "The port is open only while a probe (a list) or a backup runs, so other programs can use it in between. "
    "When the handheld answers, one snapshot is made as backup makes it; then the watch only probes until the "
    "handheld leaves link mode (no answer, or the device gone), and backs up again the next time it answers. "
    "Each event is one line on standard output, after the time; with notify-send on the PATH, a backup made or "
    "failed is also a desktop notification. A failed backup does not end the watch. SIGTERM or Ctrl-C ends it "
    "with exit status 0, a running backup cancelled and leaving no new snapshot. See docs/watch.md for a "
    "systemd user unit per device.";
constexpr char kRestoreAbout[] =
    "First the plan (files, bytes, time on the line), then every file hashed against the snapshot's "
    "manifest: a damaged or missing file stops the restore before the port is opened (exit status 9). "
    "A directory with files directly in it (a backup of 0.2) sends its regular files.";
constexpr char kBackupsAbout[] =
    "Columns: the snapshot, its files and bytes, the files added (+), changed (~) and removed (-) since the "
    "snapshot before, and its mark. Exit status: 0; 4 when the directory holds no snapshots or the snapshot "
    "named is not there; 9 when its manifest is damaged.";
constexpr char kVerifyAbout[] =
    "Each damaged or missing file is named on a line of its own. Exit status: 0 when every file is intact; "
    "9 when one is damaged or missing, or a manifest cannot be read; 4 when the directory holds no snapshots.";
constexpr char kPruneAbout[] =
    "Removes every snapshot older than the N-th newest good one (marked ones too); never a good one among "
    "the N newest, never a newer one, never one whose manifest cannot be read. Exit status: 0; 4 when a "
    "snapshot cannot be removed or the directory holds no snapshots.";

// The settings' environment variables, as the settings' table has them.
std::string SettingVariables()
{
    std::string list;
    // A setting with no environment variable is listed by its key, for example
    // "TESSALINK_COM<port> for the device" for a key "device" with an empty variable, so the help
    // names exactly what the table holds.
    for (const Setting &setting : SettingTable())
        list += (list.empty() ? "" : ", ") +
                (setting.variable.empty() ? "TESSALINK_COM<port> for the " + setting.key : setting.variable);
    return list;
}

// The text broken into lines of at most columns, between words.
std::string Wrapped(const std::string &text, size_t columns)
{
    // Words are split at single spaces only, and a run of spaces leaves no empty word, because
    // flush ignores an empty word. A word longer than the width is put on a line of its own, never
    // broken. For example, "aa bb cc" at 5 columns gives "aa bb\ncc": "aa bb" is exactly 5, and
    // adding " cc" would make 8.
    std::string wrapped, line, word;
    const auto flush = [&] {
        if (word.empty())
            return;
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ')
            flush();
        else
            word += c;
    }
    flush();
    // The last line is returned without a newline; the callers add their own.
    return wrapped + line;
}

// What the help says after the subcommands: where the settings come from,
// and what the tool does around its calls.
// A subcommand's footer: each paragraph wrapped, a blank line before each.
std::string Paragraphs(const std::vector<std::string> &paragraphs)
{
    std::string text;
    for (const std::string &paragraph : paragraphs)
        text += "\n" + Wrapped(paragraph, kAboutColumns) + "\n";
    return text;
}

std::string SettingsAbout()
{
    // kAroundTheCalls starts with a space, so it joins the sentence before it as one wrapped
    // paragraph.
    return "\n" + Wrapped("Settings: the mode, the device, the speed, the block sizes and the time-out come from "
                          "the command line, else the environment (" +
                              SettingVariables() +
                              "), else the configuration file ($XDG_CONFIG_HOME/tessalink/config, else "
                              "~/.config/tessalink/config; see \"tessalink config\"), else the defaults. The "
                              "port COM<n> (1 in mode 0, 2 in modes 1 and 2) opens the device named; when "
                              "nothing names one, the tool says so rather than guess." +
                              kAroundTheCalls,
                          kAboutColumns) +
           "\n";
}

// A setting given on the command line, checked as the configuration's value
// would be, and kept by its key until the environment and the file are added.
// option: "--" and the key, unless it sets several keys at once.
CLI::Option *AddSetting(CLI::App &command, Request &request, const std::vector<std::string> &keys,
                        const std::string &option = "", const std::string &description = "")
{
    // The first key must be in the settings table, since the result of FindSetting is dereferenced
    // unchecked. The option's name, its help and its value name all come from that setting.
    const Setting &setting = *FindSetting(keys.front());
    return command
        .add_option_function<std::string>(
            option.empty() ? "--" + setting.key : option,
            [&request, keys](const std::string &value) {
                // Every key receives the same text, so --block-size sets both send-block and
                // recv-block. The values are only collected here; which source wins is decided
                // later.
                for (const std::string &key : keys)
                    request.givenSettings[key] = value;
            },
            description.empty() ? setting.description : description)
        ->check(CLI::Validator([keys](std::string &value) { return SettingValueProblem(keys.front(), value); },
                               "VALUE"))
        ->type_name(setting.valueName);
}

// A snapshot subcommand's help after its options: its own paragraph, then
// for a link subcommand the settings and the table of exit statuses that
// every link subcommand shows (the others state theirs in the paragraph).
std::string SnapshotAbout(const char *about, bool link)
{
    // Link subcommands also repeat where the settings come from and the table of exit statuses;
    // the others end with their own paragraph only.
    return "\n" + Wrapped(about, kAboutColumns) + "\n" + (link ? SettingsAbout() + "\n" + ExitStatusHelp() : "");
}

void AddLinkOptions(CLI::App &command, Request &request)
{
    AddSetting(command, request, {"mode"});
    // --port goes straight into the link settings rather than into givenSettings, and is limited
    // to 1 through kMaxPort.
    command.add_option("--port", request.link.port, "COM port number (default 1 in mode 0, 2 in modes 1 and 2)")
        ->check(CLI::Range(1, kMaxPort));
    AddSetting(command, request, {"device"});
    AddSetting(command, request, {"baud"});
    // One option for both block sizes. The range in its help comes from the library's block-size
    // limits.
    AddSetting(command, request, {"send-block", "recv-block"}, "--block-size",
               "Send and receive block size of the packets, " + std::to_string(KIVO_BLOCK_SIZE_MIN) + "-" +
                   std::to_string(KIVO_BLOCK_SIZE_MAX));
    AddSetting(command, request, {"send-block"});
    AddSetting(command, request, {"recv-block"});
    AddSetting(command, request, {"timeout"});
    // --trace is written straight into the link settings; an empty file name is refused.
    command.add_option("--trace", request.link.traceFile,
                       "Append the library's trace of the conversation (each packet, frame and control "
                       "byte, decoded) to FILE (sets TESSALINK_TRACE)")
        ->type_name("FILE")
        ->check(CLI::Validator(
            [](const std::string &value) { return value.empty() ? std::string("give a file name") : ""; },
            "FILE"));
}

// How put and restore send each file.
void AddVariantOption(CLI::App &command, int &variant)
{
    // Only the range is checked here; CheckRequest refuses variant 2 with a mode other than 2.
    command.add_option("--variant", variant, "1: packets (any mode); 2: size announced, unframed chunks (mode 2 only)")
        ->check(CLI::Range(1, 2));
}

CLI::App *AddLinkCommand(CLI::App &app, Request &request, const std::string &name,
                         const std::string &description)
{
    // Many subcommands bind the same Request fields. This works because the app requires a single
    // subcommand, and the chosen one's name is read from the parse.
    CLI::App *command = app.add_subcommand(name, description);
    AddLinkOptions(*command, request);
    return command;
}

CLI::App *AddConversion(CLI::App &app, Request &request, const std::string &name,
                        const std::string &description)
{
    CLI::App *command = app.add_subcommand(name, description);
    // Both input and output are optional; an absent value or "-" means the standard stream.
    command->add_option("input", request.input, "Input text file (default or \"-\": standard input)");
    command->add_option("-o,--output", request.output, "Output file (default or \"-\": standard output)");
    return command;
}

void AddCommands(CLI::App &app, Request &request)
{
    CLI::App *list = AddLinkCommand(app, request, "list", "Store the handheld's file list");
    // The list argument is sent to the handheld unchanged and defaults to empty.
    list->add_option("argument", request.handheldName,
                     "Argument of the list request, passed to the handheld unchanged (default empty)");
    list->add_option("-o,--output", request.localPath, "Where to store the list (default \"-\": standard output)");

    CLI::App *get = AddLinkCommand(app, request, "get", "Fetch a file from the handheld");
    get->add_option("name", request.handheldName, "Name of the file on the handheld")->required();
    // When no local path is given, CheckRequest fills it in from the handheld name.
    get->add_option("local", request.localPath,
                    "Where to store it (default: the name's last part; \"-\": standard output)");

    CLI::App *put = AddLinkCommand(app, request, "put", "Send one or several files to the handheld");
    // The local files and the --as names are paired in order by CompleteHandheldNames in
    // CheckRequest.
    put->add_option("files", request.localFiles, "Local files to send")->required();
    put->add_option("--as", request.handheldNames,
                    "Names on the handheld, one per file in order (default: the local file names)");
    // A flag: present sets noRelease, absent leaves it as the Request holds it.
    put->add_flag("--no-release", request.noRelease, "Do not send the release after the transfer");
    AddVariantOption(*put, request.variant);

    CLI::App *del = AddLinkCommand(app, request, "delete",
                                   "Delete files on the handheld, one connection each, in order");
    del->add_option("names", request.handheldNames, "Names of the files on the handheld")->required();

    AddLinkCommand(app, request, "release", "Send the release on a connection of its own");

    CLI::App *textSend = AddLinkCommand(app, request, "text-send", "Send a text file as the application text");
    textSend->add_option("file", request.localPath, "Text file to send")->required();

    CLI::App *textRecv = AddLinkCommand(app, request, "text-recv", "Receive the application text");
    textRecv->add_option("file", request.localPath, "Where to store it (default \"-\": standard output)");
    textRecv->add_flag("--keep-end-mark", request.keepEndMark,
                       "Keep the end mark 0x1A that closes the text (dropped by default)");

    CLI::App *backup = AddLinkCommand(app, request, "backup",
                                      "Fetch every file of the handheld into a new snapshot of a directory "
                                      "(made if missing): DIR/<UTC time>/, with a manifest of hashes");
    // The backup directory is required; the help says it is made when missing.
    backup->add_option("directory", request.directory, "Directory of the snapshots")->required();
    backup->add_option("--only", request.onlyPatterns,
                       "Fetch only the files whose names match this shell pattern (*, ?, [...]; any case); "
                       "may be given more than once");
    // PositiveNumber refuses 0, so a keep value of 0 means --keep was not given, which is how
    // RunBackup decides whether to prune.
    backup->add_option("--keep", request.keep,
                       "After a backup that succeeded, remove the snapshots older than the N newest good ones")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    backup->footer(SnapshotAbout(kBackupAbout, true));

    CLI::App *restore = AddLinkCommand(app, request, "restore",
                                       "Send the files of the newest good snapshot (or a directory's files) to "
                                       "the handheld over one connection, then the release");
    // A restore directory may be a backup directory or a directory of loose files; RunRestore
    // tells the two apart by the store's layout.
    restore->add_option("directory", request.directory, "Directory of the snapshots, or of the files")->required();
    // The positional file names fill selectedFiles, which CheckRequest checks as plain names in
    // the directory.
    restore->add_option("files", request.selectedFiles,
                        "Names of the files to send (default: every file of the snapshot, or every regular file)");
    restore->add_option("--snapshot", request.snapshotName, "The snapshot to restore (see \"tessalink backups\")")
        ->type_name("NAME");
    restore->add_option("--only", request.onlyPatterns,
                        "Send only the files whose names match this shell pattern (*, ?, [...]; any case); "
                        "may be given more than once");
    restore->add_flag("--dry-run", request.dryRun,
                      "Show the plan and check the files against the manifest, but open no port");
    AddVariantOption(*restore, request.variant);
    restore->footer(SnapshotAbout(kRestoreAbout, true));

    CLI::App *watch = AddLinkCommand(app, request, "watch",
                                     "Back the handheld up each time it enters link mode: waits for the device, "
                                     "probes it, and makes one snapshot per connection");
    watch->add_option("directory", request.directory,
                      "Directory of the snapshots (default: one per device under backup-dir, named after its "
                      "stable link)");
    // A day at most: a time beyond the clock's range would wrap.
    watch->add_option("--every", request.watchEvery, "Seconds between probes (default 10)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.01, 86400.0));
    // The same 0.01 s to one day bound as --every, for the same reason.
    watch->add_option("--probe-timeout", request.probeTimeout,
                      "Seconds a probe waits for the handheld's answer (default 3)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.01, 86400.0));
    watch->footer(SnapshotAbout(kWatchAbout, true));

    // backups, verify and prune work on the directory only and take no link options.
    CLI::App *backups = app.add_subcommand("backups", "List the snapshots of a backup directory, newest first, "
                                                      "with what changed in each, or one snapshot's files");
    backups->add_option("directory", request.directory, "Directory of the snapshots")->required();
    backups->add_option("snapshot", request.snapshotName, "A snapshot whose files to list");
    backups->add_flag("--json", request.json, "Print JSON instead of a table");
    backups->footer(SnapshotAbout(kBackupsAbout, false));

    CLI::App *verify = app.add_subcommand("verify", "Check every file of every snapshot against its manifest");
    verify->add_option("directory", request.directory, "Directory of the snapshots")->required();
    verify->footer(SnapshotAbout(kVerifyAbout, false));

    CLI::App *prune = app.add_subcommand("prune", "Remove the oldest snapshots, keeping the N newest good ones");
    prune->add_option("directory", request.directory, "Directory of the snapshots")->required();
    // Unlike backup's --keep, this one is required, and it goes into the same Request field.
    prune->add_option("--keep", request.keep, "How many of the newest good snapshots to keep (at least 1)")
        ->type_name("N")
        ->required()
        ->check(CLI::PositiveNumber);
    prune->footer(SnapshotAbout(kPruneAbout, false));

    CLI::App *detect = AddLinkCommand(app, request, "detect",
                                      "Find the link mode the handheld answers in, trying each with a short limit");
    detect->add_flag("--save", request.saveDetected, "Write the mode found into the configuration");

    CLI::App *ports =
        app.add_subcommand("ports", "List the serial ports: which is which, and whether you may open each");
    ports->add_flag("--json", request.portsJson, "Print the list as JSON, for scripts");
    ports->footer(Paragraphs(PortsHelpParagraphs()));
    // doctor takes only the mode, port and device options of a link subcommand, not the full set.
    CLI::App *doctor = app.add_subcommand("doctor", "Say what keeps the port from opening or working, and what "
                                                    "to do about it");
    AddSetting(*doctor, request, {"mode"});
    doctor->add_option("--port", request.link.port, "COM port number (default 1 in mode 0, 2 in modes 1 and 2)")
        ->check(CLI::Range(1, kMaxPort));
    AddSetting(*doctor, request, {"device"});
    doctor->add_flag("--json", request.doctorJson, "Print the findings as JSON, for scripts");
    doctor->footer(Paragraphs(DoctorHelpParagraphs()));

    CLI::App *ui = AddLinkCommand(app, request, "ui",
                                  "Serve the handheld's files as a page in the browser, on this machine only");
    ui->add_option("--listen", request.listen,
                   "Address and port to serve on (default " + core::DefaultPageAddress() + "; port 0: any free one); another "
                   "than this machine's own loopback lets other machines reach the page")
        ->type_name("HOST:PORT");
    ui->add_flag("--no-browser", request.noBrowser, "Print the page's address, but open no browser");

    CLI::App *config = app.add_subcommand("config", "Show or change the settings kept in the configuration file");
    // config needs one of its own subcommands. CheckRequest reads which one was chosen from its
    // name.
    config->require_subcommand(1);
    CLI::App *set = config->add_subcommand("set", "Keep a setting");
    set->add_option("key", request.configKey, "One of: " + SettingKeyList())->required();
    set->add_option("value", request.configValue, "Its value")->required();
    CLI::App *getKey = config->add_subcommand("get", "Print a kept setting (when it is not kept: says so, exit status 1)");
    getKey->add_option("key", request.configKey, "One of: " + SettingKeyList())->required();
    CLI::App *unset = config->add_subcommand("unset", "Forget a kept setting");
    unset->add_option("key", request.configKey, "One of: " + SettingKeyList())->required();
    config->add_subcommand("list", "Print every kept setting, one \"key = value\" a line");

    // Conversion subcommands take only an input and an output, and open no link.
    AddConversion(app, request, "decode43", "Decode a 4-to-3 text into bytes");
    AddConversion(app, request, "hex2bin",
                  "Convert pairs of hexadecimal digits into bytes (line ends closing the input are dropped)");
    AddConversion(app, request, "codemask", "Mask the double-byte codes that the handheld cannot show");
    CLI::App *mem = AddConversion(app, request, "layout-mem",
                                  "Lay out a text (one string per input line) in lines of a width");
    mem->add_option("--width", request.width, "Line width in bytes (0: no wrapping)");
    CLI::App *rep = AddConversion(app, request, "layout-rep",
                                  "Lay out a labelled text (label, tab, value; one string per input line)");
    rep->add_option("--width", request.width, "Width of one-column lines in bytes (0: no wrapping)");
    // When --value-width is absent, CheckRequest derives it from --width.
    rep->add_option("--value-width", request.valueWidth,
                    "Width of the value column (default: width less the 12-byte label column)");
}

// Checks that cross options or take the request's values together, and the
// defaults that depend on other values.
void CheckRequest(const CLI::App &command, Request &request)
{
    // Only a mode given on the command line is compared here; a mode that comes from the
    // environment or the file is not checked against --variant 2.
    const auto mode = request.givenSettings.find("mode");
    if (request.variant == 2 && mode != request.givenSettings.end() && mode->second != "2")
        throw CLI::ValidationError("--variant 2", "runs only in link mode 2 (--mode 2)");
    // Only restore fills selectedFiles. Each entry must pass the local-name check, so it names a
    // file in the directory rather than a path.
    for (const std::string &file : request.selectedFiles) {
        const std::string problem = LocalNameProblem(file);
        if (!problem.empty())
            throw CLI::ValidationError("restore", problem + ": give names of files in the directory");
    }
    if (request.command == "put") {
        // Fills in the missing handheld names from the local files, and refuses a list it cannot
        // complete, before any port is opened.
        const std::string problem = CompleteHandheldNames(request.localFiles, request.handheldNames);
        if (!problem.empty())
            throw CLI::ValidationError("put", problem);
    }
    if (request.command == "config") {
        // The chosen config subcommand's name becomes configAction. list is the only action that
        // takes no key, so the key check is skipped for it.
        request.configAction = command.get_subcommands().front()->get_name();
        if (request.configAction != "list" && !IsSettingKey(request.configKey))
            throw CLI::ValidationError("config " + request.configAction, UnknownSettingProblem(request.configKey));
        if (request.configAction == "set") {
            // A set value is checked by the same rules the setting options use.
            const std::string problem = SettingValueProblem(request.configKey, request.configValue);
            if (!problem.empty())
                throw CLI::ValidationError("config set", problem);
        }
    }
    if (request.command == "get" && request.localPath.empty()) {
        // The default local file is the last part of the handheld name; when that part is empty,
        // the user must name the file.
        request.localPath = LastNamePart(request.handheldName);
        if (request.localPath.empty())
            throw CLI::ValidationError("get", "give the local file: the name has no usable last part");
    }
    if (request.command == "layout-rep" && command.count("--value-width") == 0)
        request.valueWidth = request.width > kLabelColumn ? request.width - kLabelColumn : 0;
    if (request.command == "list" || request.command == "text-recv") {
        // With no path given, list and text-recv write to standard output.
        if (request.localPath.empty())
            request.localPath = "-";
    }
}

bool HasSubcommand(const CLI::App &app, const std::string &name)
{
    // The empty filter returns every subcommand defined on the app, not only the parsed ones,
    // which is what the check before parsing needs.
    for (const CLI::App *command : app.get_subcommands({}))
        if (command->get_name() == name)
            return true;
    return false;
}

// The first word when it names no subcommand: "ls" is taken for "list".
std::string UnknownSubcommandMessage(const CLI::App &app, const std::string &word)
{
    // Common command words from other tools, each mapped to the subcommand it most likely means.
    static const std::vector<std::pair<std::string, std::string>> usual = {
        {"ls", "list"}, {"dir", "list"}, {"rm", "delete"}, {"del", "delete"}, {"send", "put"},
        {"fetch", "get"}, {"receive", "get"}, {"save", "backup"}};
    std::string suggestion;
    for (const auto &[alias, name] : usual)
        if (word == alias)
            suggestion = name;
    // With no alias match, the first subcommand in declaration order whose name starts with the
    // word is suggested: "ba" suggests "backup", which is declared before "backups".
    for (const CLI::App *command : app.get_subcommands({}))
        if (suggestion.empty() && command->get_name().rfind(word, 0) == 0)
            suggestion = command->get_name();
    return "tessalink: no subcommand \"" + word + "\"" +
           (suggestion.empty() ? "" : ": did you mean \"" + suggestion + "\"?") +
           " (tessalink --help lists them)";
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, const char *const argv[])
{
    ParseOutcome outcome;
    CLI::App app("Links this computer to the handheld organizer over a serial line, and converts texts.",
                 "tessalink");
    // --version exits through CLI11's usual path, which ParseCommandLine's handler maps to
    // success.
    app.set_version_flag("--version", std::string("tessalink ") + TESSALINK_VERSION,
                         "Print the version of the tool and its library and exit");
    // One subcommand is required; the settings and exit-status help is shown at the end of the
    // top-level help.
    app.require_subcommand(1);
    app.footer(SettingsAbout() + "\n" + ExitStatusHelp());
    AddCommands(app, outcome.request);
    // "tessalink help [SUBCOMMAND]" is "tessalink [SUBCOMMAND] --help".
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Only the word after "help" is kept, so "help backup extra" becomes "backup --help", and a
    // lone "help" becomes "--help".
    if (!arguments.empty() && arguments.front() == "help") {
        arguments.erase(arguments.begin());
        arguments.resize(std::min<size_t>(arguments.size(), 1));
        arguments.push_back("--help");
    }
    // A first word that is not an option and names no subcommand is answered with a suggestion and
    // a usage status, before CLI11 would report it in its own terms.
    if (!arguments.empty() && arguments.front()[0] != '-' && !HasSubcommand(app, arguments.front())) {
        std::fprintf(stderr, "%s\n", UnknownSubcommandMessage(app, arguments.front()).c_str());
        outcome.exitStatus = kExitUsage;
        return outcome;
    }
    // CLI11's parse of a vector takes the arguments last first (it pops them
    // off the back), unlike its parse of argc and argv.
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
        // The app requires one subcommand, so after a successful parse the front of the parsed
        // list is the one chosen.
        outcome.request.command = app.get_subcommands().front()->get_name();
        // CheckRequest throws CLI11 validation errors, so its refusals are caught and reported
        // below like any parse error.
        CheckRequest(*app.get_subcommands().front(), outcome.request);
        // run is set only here, after both the parse and the checks have passed.
        outcome.run = true;
    } catch (const CLI::ParseError &error) {
        // app.exit prints the help, the version or the error and returns a status. Status 0, from
        // help or version, becomes success; any other status becomes the usage status.
        const int status = app.exit(error);
        outcome.exitStatus = status == 0 ? kExitSuccess : kExitUsage;
    }
    return outcome;
}

}  // namespace cli
