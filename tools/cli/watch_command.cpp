/*
 * Runs the watch command. RunWatch resolves the link settings and the per-device backup directory,
 * then a Watch loops until a cancel is requested. On each turn the Watcher's step is first told as
 * a timestamped line, then carried out: sleeping in Wait, probing with a list, or running a full
 * backup. Its outcome goes back to the Watcher with the time it ended. Whether the device path
 * exists is checked after each sleep, and backups also raise a desktop notification through
 * notify-send, whose processes are reaped after each sleep.
 */
#include "watch_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ctime>
#include <vector>

#include "backup_commands.h"
#include "cancel_signal.h"
#include "device_backup_directory.h"
#include "device_events.h"
#include "link_commands.h"
#include "link_report.h"
#include "result_codes.h"
#include "serial_ports.h"
#include "setting_layers.h"
#include "snapshot_store.h"
#include "staged_output.h"
#include "terminal_call.h"
#include "tessalink.h"
#include "user_config.h"
#include "watcher.h"

extern char **environ;

namespace cli {

using namespace core;

namespace {

using Clock = Watcher::Clock;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// One line on standard output, after the local time.
void Say(const std::string &text)
{
    const std::time_t now = std::time(nullptr);
    // If localtime_r fails, the stamp stays empty and the line starts with a single space.
    char stamp[32] = "";
    std::tm local;
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::printf("%s %s\n", stamp, text.c_str());
    std::fflush(stdout);
}

// A desktop notification, when notify-send is on the PATH; one that cannot
// be shown is no concern of the watch. Its process is reaped later (Reap),
// so that a slow notification never holds the watch.
void Notify(const std::string &summary, const std::string &body)
{
    std::vector<std::string> words = {"notify-send", "--app-name=tessalink", summary, body};
    std::vector<char *> argv;
    // argv points into words, which lives until the spawn has returned.
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The output and errors of notify-send go to /dev/null, so nothing it prints mixes with the
    // watch's lines.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH; a failure, such as notify-send not being installed, is ignored.
    static_cast<void>(posix_spawnp(&pid, "notify-send", &actions, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&actions);
}

void ReapNotifications()
{
    // WNOHANG returns at once when no child has finished; the loop reaps every finished child of
    // the process, not only notifications.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

std::string Plural(size_t count, const char *one, const char *many)
{
    // e.g. Plural(1, "file", "files") gives "1 file"; 0 or 3 take the plural.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "snapshot 2026-12-13T112233Z: 3 files, 1 added" for the newest snapshot.
std::string NewestSnapshotText(const std::string &directory)
{
    SnapshotStore store(directory);
    std::vector<SnapshotInfo> history;
    // An error from History, or an empty history, leaves only the directory to name.
    if (!store.History(history).empty() || history.empty())
        return "a snapshot in " + directory;
    const SnapshotInfo &newest = history.front();
    std::string text = "snapshot " + store.SnapshotPath(newest.name) + ": " +
                       Plural(newest.manifest.files.size(), "file", "files");
    // Without a snapshot it was compared with, the change counts are left out.
    if (newest.comparedWith.empty())
        return text + ", the first";
    const SnapshotChanges &changes = newest.changes;
    if (changes.None())
        return text + ", no change";
    return text + ", " + std::to_string(changes.added.size()) + " added, " + std::to_string(changes.changed.size()) +
           " changed, " + std::to_string(changes.removed.size()) + " removed";
}

Clock::duration IntervalOf(const Request &request)
{
    // watchEvery is in seconds as a double: e.g. 2.5 becomes 2500 ms in the clock's units.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(request.watchEvery));
}

// One watch session. It keeps a reference to the request, which must outlive it, as RunWatch's
// request does.
class Watch {
public:
    Watch(const Request &request, std::string directory)
        : m_request(request), m_directory(std::move(directory)), m_device(request.link.device),
          m_watcher(IntervalOf(request)),
          m_events(m_device)
    {
        // The signals that end the watch, blocked in Wait around its cancel check.
        sigemptyset(&m_ending);
        for (int signalNumber : kEndingSignals)
            sigaddset(&m_ending, signalNumber);
    }

    void Run()
    {
        m_exists = DevicePathExists(m_device);
        // The first step depends only on whether the device path exists now.
        WatchStep step = m_watcher.Start(m_exists, Clock::now());
        while (!CancelRequested()) {
            Tell(step.news);
            // A wait yields the next step itself, with no outcome of its own to report.
            if (step.action == WatchAction::kWait) {
                step = Wait();
                continue;
            }
            // The outcome first: the time is that of its end.
            const WatchEvent outcome = step.action == WatchAction::kProbe ? Probe() : BackUp();
            step = m_watcher.On(outcome, Clock::now());
        }
        Say("stopped");
    }

private:
    // Sleeps until the next probe is due, the device appears or goes, or a
    // signal ends the watch. While the device is absent it is also looked at
    // every interval, for a path whose directory neither udev nor inotify
    // reports on.
    WatchStep Wait()
    {
        sigset_t before;
        ::sigprocmask(SIG_BLOCK, &m_ending, &before);
        if (!CancelRequested()) {
            const Clock::time_point now = Clock::now();
            // A WakeAt at its maximum means nothing is due; the wait then lasts one interval, so
            // an absent device is still looked at.
            const Clock::time_point until =
                m_watcher.WakeAt() == Clock::time_point::max() ? now + IntervalOf(m_request) : m_watcher.WakeAt();
            // Rounded up, so the wait never ends just before the due time: e.g. 1.2 ms left
            // becomes 2 ms.
            m_events.Wait(std::chrono::ceil<std::chrono::milliseconds>(until - now), before);
        }
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        // Notifications started on earlier turns are reaped here, once per wait.
        ReapNotifications();
        const bool exists = DevicePathExists(m_device);
        if (exists != m_exists) {
            m_exists = exists;
            const WatchStep step =
                m_watcher.On(exists ? WatchEvent::kDeviceAppeared : WatchEvent::kDeviceGone, Clock::now());
            // A device change the Watcher has no step for falls through to the time event, so a
            // due probe still happens.
            if (!(step == WatchStep{}))
                return step;
        }
        return m_watcher.On(WatchEvent::kTime, Clock::now());
    }

    // A list under the probe's time-out, its output thrown away.
    WatchEvent Probe()
    {
        // Create returns a reason when the staged output cannot be used; then no call is made at
        // all.
        StagedOutput list("-");
        m_unusable = list.Create();
        if (!m_unusable.empty())
            return WatchEvent::kProbeUnusable;
        // Never draws: the probe runs without a progress line.
        TerminalLine quiet(false);
        // An empty where keeps the window from composing waiting text; only the probe time-out and
        // a cancel end the call.
        const CallResult call = RunWithWindow({"", m_request.probeTimeout, ""}, 0, quiet, [&](KIVO_HWND window) {
            return KIVO_LinkFileList(list.StagePath().c_str(), "", window);
        });
        if (call.result == KIVO_OK)
            return WatchEvent::kProbeAnswered;
        // No connection while the path is gone means the device left; with the path still there,
        // the port itself cannot be used, and the reason is kept for Tell.
        if (call.result == KIVO_ERR_NO_CONNECTION) {
            if (!DevicePathExists(m_device)) {
                // Updated here, so the next Wait does not report the same removal again.
                m_exists = false;
                return WatchEvent::kDeviceGone;
            }
            m_unusable = DescribeLinkFailure("watch", m_request.link, call.result, "", call.watch).what;
            return WatchEvent::kProbeUnusable;
        }
        // Silence, or an answer that makes no sense: no handheld in link mode.
        return WatchEvent::kProbeSilent;
    }

    WatchEvent BackUp()
    {
        // A copy of the watch request, turned into a backup into the device's directory.
        Request backup = m_request;
        backup.command = "backup";
        backup.directory = m_directory;
        const int status = RunBackup(backup);
        if (status == kExitSuccess)
            return WatchEvent::kBackupDone;
        // Kept for Tell, which prints it and sends it as a notification.
        m_failure = LastReportedFailure();
        return WatchEvent::kBackupFailed;
    }

    void Tell(WatchNews news)
    {
        char every[32];
        // %g keeps the interval short: 5 prints as 5, 2.5 as 2.5.
        std::snprintf(every, sizeof every, "%g", m_request.watchEvery);
        switch (news) {
        case WatchNews::kNone:
            return;
        case WatchNews::kWaitingForDevice:
            Say("waiting for " + m_device + " to appear");
            return;
        case WatchNews::kDeviceThere:
            Say(m_device + " is there: probing for the handheld in link mode " + std::to_string(m_request.link.mode) +
                " every " + std::string(every) + " s");
            return;
        case WatchNews::kFound:
            Say("found the handheld on " + m_device + ": backing up into " + m_directory);
            return;
        case WatchNews::kBackedUp: {
            // The newest snapshot is read back from the directory after the backup; the same text
            // goes to standard output and to the notification.
            const std::string made = NewestSnapshotText(m_directory);
            Say("backed up: " + made + "; the next backup when the handheld enters link mode again");
            Notify("Handheld backed up", made);
            return;
        }
        case WatchNews::kBackupFailed:
            Say("backup failed: " + m_failure +
                "; no snapshot made, the earlier ones are as they were. Next: take the handheld out of link mode "
                "and back in to try again");
            Notify("Handheld backup failed", m_failure);
            return;
        case WatchNews::kLeftLinkMode:
            // Whether the device path still existed when last looked at decides which of the two
            // lines is printed.
            Say(m_exists ? "the handheld left link mode: watching for its return"
                         : m_device + " is gone: the handheld left link mode; waiting for the device");
            return;
        case WatchNews::kPortUnusable:
            Say("cannot probe: " + m_unusable + "; trying again every " + std::string(every) + " s");
            return;
        }
    }

    const Request &m_request;
    std::string m_directory;
    std::string m_device;
    Watcher m_watcher;
    DeviceEvents m_events;
    sigset_t m_ending;
    // Whether the device path existed when last looked at; Wait reports a change only against this
    // value.
    bool m_exists = false;
    std::string m_failure;   // the failed backup's words
    std::string m_unusable;  // why the port could not be probed
};

}  // namespace

int RunWatch(Request request)
{
    UserConfig config;
    int status = kExitSuccess;
    // On false, status holds the exit status to return.
    if (!StartLinkJob(request, config, status))
        return status;
    const SettingsOutcome settings = ResolveLinkSettings(request.givenSettings, config, request.link);
    if (!settings.problem.empty())
        return ReportFailure(request.command, settings.problem, settings.exitStatus);
    const std::string problem = ApplyLinkSettings(request.link);
    if (!problem.empty())
        return ReportFailure(request.command, problem, kExitUsage);
    std::string directory = request.directory;
    if (directory.empty()) {
        // Without a DIR given, the place is derived from backup-dir (or the default) and the
        // device.
        const DeviceBackupPlace place = DeviceBackupPlaceOf(request.link.backupDirectory, request.link.device);
        if (place.base.empty())
            return ReportFailure(request.command, "no backup directory: give DIR, or set backup-dir", kExitUsage);
        // The watch probes a loose one for nothing: said at once instead.
        if (place.looseBase)
            return ReportFileFailure(request.command, SnapshotStore(place.base).LooseLayoutAdvice());
        // The backup directory itself may not exist yet (the first watch of
        // the user); each device's own directory the first backup makes.
        std::error_code error;
        // The error_code overload reports failure through error instead of throwing; a directory
        // that already exists is no error.
        std::filesystem::create_directories(place.base, error);
        if (error)
            return ReportFileFailure(request.command, "cannot create the backup directory '" + place.base + "': " +
                                                          error.message());
        directory = place.directory;
    }
    // Run returns only once a cancel is requested, so a watch that has started always exits with
    // success.
    Watch(request, directory).Run();
    return kExitSuccess;
}

}  // namespace cli
