// The routes of the page's Backups panel: the device's folder in the backup
// directory of the settings (backup-dir), the one `tessalink watch` fills, as
// a history of snapshots, backed up into over the link, looked at, checked,
// restored to the handheld and downloaded as a zip.
// The store does the work; the link calls run as jobs like the others, and a
// snapshot's name from a request is taken only when it is one of the store's.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "device_backup_directory.h"
#include "file_flows.h"
#include "handheld_list.h"
#include "job_route.h"
#include "json_text.h"
#include "local_io.h"
#include "mode_defaults.h"
#include "snapshot_json.h"
#include "snapshot_store.h"
#include "temporary_place.h"
#include "text_encoding.h"
#include "ui_server.h"
#include "zip_files.h"

namespace ui {

using core::FileCheck;
using core::FileState;
using core::SnapshotBackup;
using core::SnapshotInfo;
using core::SnapshotStore;

namespace {

// Where the panel's snapshots are: the device's folder, the one a watch of
// it fills.
core::DeviceBackupPlace BackupPlaceOf(const SettingsView &settings)
{
    core::DeviceBackupPlace place = core::DeviceBackupPlaceOf(settings.link.backupDirectory, settings.link.device);
    if (place.base.empty())
        throw Refusal{500, "no backup directory: neither HOME nor XDG_DATA_HOME is set",
                      "set the backup directory in the Backups panel"};
    if (settings.link.device.empty())
        throw Refusal{409, "no device is set: each device keeps its own snapshots", "name the device in the settings"};
    return place;
}

std::string BackupDirectoryOf(const SettingsView &settings)
{
    return BackupPlaceOf(settings).directory;
}

// The snapshot the route's path names, refused unless it is a name the store
// gives (no path, no "..": nothing outside the backup directory).
std::string SnapshotNameOf(const httplib::Request &request)
{
    const std::string name = request.matches[1].str();
    if (!core::IsSnapshotName(name))
        throw Refusal{400, "no snapshot name: " + name, "choose a snapshot of the history"};
    return name;
}

const char *LayoutName(core::StoreLayout layout)
{
    switch (layout) {
    case core::StoreLayout::kMissing: return "missing";
    case core::StoreLayout::kEmpty: return "empty";
    case core::StoreLayout::kSnapshots: return "snapshots";
    case core::StoreLayout::kLoose: return "loose";
    }
    return "";
}

const char *StateName(FileState state)
{
    switch (state) {
    case FileState::kIntact: return "intact";
    case FileState::kDamaged: return "damaged";
    case FileState::kMissing: return "missing";
    }
    return "";
}

nlohmann::json NamesInUtf8(const std::vector<std::string> &names)
{
    nlohmann::json shown = nlohmann::json::array();
    for (const std::string &name : names)
        shown.push_back(NameInUtf8(name));
    return shown;
}

// The snapshot's names as the file list shows them, from the handheld's
// Shift-JIS: the store keeps them as the handheld gave them.
void ShowNamesInUtf8(const SnapshotInfo &snapshot, nlohmann::json &shown)
{
    shown["added"] = NamesInUtf8(snapshot.changes.added);
    shown["changed"] = NamesInUtf8(snapshot.changes.changed);
    shown["removed"] = NamesInUtf8(snapshot.changes.removed);
    if (!shown.contains("files"))
        return;
    for (size_t i = 0; i < shown["files"].size() && i < snapshot.manifest.files.size(); ++i)
        shown["files"][i]["name"] = NameInUtf8(snapshot.manifest.files[i].name);
}

// The store's words for a directory of 0.2 name the command line; these
// name the page's own ways on.
std::string LooseLayoutAdvice(const SnapshotStore &store)
{
    return "'" + store.Directory() +
           "' holds files directly (a backup made by tessalink 0.2), which stay as they are: choose a new or "
           "empty backup directory for snapshots; the old files go back to the handheld with Restore… above";
}

std::vector<SnapshotInfo> HistoryOf(const SnapshotStore &store)
{
    std::vector<SnapshotInfo> history;
    const std::string problem = store.History(history);
    if (!problem.empty())
        throw Refusal{500, problem, "check the backup directory"};
    return history;
}

// The files not intact, refused with their names: nothing of a damaged
// snapshot is sent or handed out.
void RefuseDamaged(const std::string &snapshot, const std::vector<FileCheck> &damaged)
{
    if (damaged.empty())
        return;
    std::string names;
    for (const FileCheck &check : damaged)
        names += (names.empty() ? "" : ", ") + NameInUtf8(check.name) + " (" + check.detail + ")";
    throw Refusal{422, "snapshot " + snapshot + " is damaged: " + names,
                  "choose another snapshot; the damaged files are as the disk holds them"};
}

// The routes that run no link call answer their refusals themselves.
void ServeLocal(httplib::Response &response, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const Refusal &refusal) {
        SendRefusal(response, refusal.status, refusal.error, refusal.hint);
    }
}

void ShowHistory(UiContext &context, httplib::Response &response)
{
    const SettingsView settings = context.settings.Current();
    const core::DeviceBackupPlace place = BackupPlaceOf(settings);
    const SnapshotStore store(place.directory);
    const core::StoreLayout layout = store.Layout();
    nlohmann::json answer = {{"base", place.base},
                             {"device", settings.link.device},
                             {"directory", place.directory},
                             {"layout", LayoutName(layout)},
                             {"advice", layout == core::StoreLayout::kLoose ? LooseLayoutAdvice(store) : ""},
                             {"snapshots", nlohmann::json::array()},
                             {"newest_good", ""}};
    if (layout != core::StoreLayout::kLoose) {
        const std::vector<SnapshotInfo> history = HistoryOf(store);
        answer["snapshots"] = core::HistoryJson(history);
        for (size_t i = 0; i < history.size(); ++i)
            ShowNamesInUtf8(history[i], answer["snapshots"][i]);
        answer["newest_good"] = SnapshotStore::NewestGood(history);
    }
    SendJson(response, JsonText(answer));
}

void ShowSnapshot(UiContext &context, const httplib::Request &request, httplib::Response &response)
{
    const std::string name = SnapshotNameOf(request);
    const SnapshotStore store(BackupDirectoryOf(context.settings.Current()));
    for (const SnapshotInfo &snapshot : HistoryOf(store)) {
        if (snapshot.name != name)
            continue;
        nlohmann::json answer = core::SnapshotFilesJson(snapshot);
        ShowNamesInUtf8(snapshot, answer);
        if (snapshot.problem.empty()) {
            const std::vector<FileCheck> checks = store.Check(snapshot.manifest);
            for (size_t i = 0; i < checks.size() && i < answer["files"].size(); ++i) {
                answer["files"][i]["state"] = StateName(checks[i].state);
                answer["files"][i]["detail"] = checks[i].detail;
            }
        }
        return SendJson(response, JsonText(answer));
    }
    throw Refusal{404, "no snapshot " + name + " in " + store.Directory(), "read the history again"};
}

core::RestorePlan PlanOf(const SnapshotStore &store, const std::string &name)
{
    core::RestorePlan plan;
    const std::string problem = store.PlanRestore(name, {}, plan);
    if (!problem.empty())
        throw Refusal{404, problem, "read the history again"};
    return plan;
}

void ShowPlan(UiContext &context, const httplib::Request &request, httplib::Response &response)
{
    const std::string name = SnapshotNameOf(request);
    const SettingsView settings = context.settings.Current();
    const SnapshotStore store(BackupDirectoryOf(settings));
    const core::RestorePlan plan = PlanOf(store, name);
    const int32_t baud = settings.link.baud != 0 ? settings.link.baud : core::DefaultsOfMode(settings.link.mode).baud;
    nlohmann::json files = nlohmann::json::array();
    for (size_t i = 0; i < plan.names.size(); ++i)
        files.push_back({{"name", NameInUtf8(plan.names[i])}, {"size", plan.sizes[i]}});
    nlohmann::json damaged = nlohmann::json::array();
    for (const FileCheck &check : store.CheckPlan(plan))
        damaged.push_back({{"name", NameInUtf8(check.name)}, {"state", StateName(check.state)}, {"detail", check.detail}});
    SendJson(response, JsonText({{"snapshot", name},
                                 {"files", files},
                                 {"bytes", plan.Bytes()},
                                 {"baud", baud},
                                 {"seconds", core::LineSeconds(plan.Bytes(), baud)},
                                 {"damaged", damaged}}));
}

// Lists the handheld's files and fetches them into a new snapshot, each
// step the store's; a failure at any step leaves no new snapshot.
void BackUpNow(JobRoute &job)
{
    SnapshotStore store(BackupDirectoryOf(job.Settings()));
    if (store.Layout() == core::StoreLayout::kLoose)
        throw Refusal{409, LooseLayoutAdvice(store), "choose another backup directory in the Backups panel"};
    job.Start("backup", "");
    // The default lies a few levels down the user's data directory, which
    // may not have them yet.
    std::error_code ignored;
    std::filesystem::create_directories(store.Directory(), ignored);
    SnapshotBackup backup(store);
    std::string problem = backup.Prepare();
    if (!problem.empty())
        throw Refusal{409, problem, "check the backup directory"};
    job.Call(0, [&](KIVO_HWND window) { return KIVO_LinkFileList(backup.ListPath().c_str(), "", window); });
    problem = backup.TakeList({});
    if (!problem.empty())
        throw Refusal{422, problem};
    if (!backup.Files().empty())
        job.Call(core::KnownTotalSize(backup.Files()), std::cref(backup.Fetch()));
    core::SnapshotMade made;
    problem = backup.Finish(made);
    if (!problem.empty())
        throw Refusal{500, problem, "check the backup directory"};
    job.Succeed(JsonText({{"snapshot", made.manifest.name},
                          {"file_count", made.manifest.files.size()},
                          {"bytes", made.manifest.Bytes()},
                          {"added", made.changes.added},
                          {"changed", made.changes.changed},
                          {"removed", made.changes.removed},
                          {"marked", made.manifest.marked},
                          {"mark", made.manifest.mark},
                          {"linked", made.linked},
                          {"warning", made.warning}}));
}

// Sends the snapshot's files over one connection, the release after the
// last, once each has been hashed against the manifest.
void RestoreSnapshot(JobRoute &job, const httplib::Request &request)
{
    const std::string name = SnapshotNameOf(request);
    const SnapshotStore store(BackupDirectoryOf(job.Settings()));
    job.Start("restore", "");
    const core::RestorePlan plan = PlanOf(store, name);
    RefuseDamaged(name, store.CheckPlan(plan));
    const core::SendFlow send(plan.paths, plan.names, plan.sizes, 1, true);
    job.Call(send.TotalSize(), send);
    nlohmann::json sent = nlohmann::json::array();
    for (const std::string &file : plan.names)
        sent.push_back(NameInUtf8(file));
    job.Succeed(JsonText({{"snapshot", name}, {"sent", sent}, {"bytes", plan.Bytes()}}));
}

// The snapshot's files, checked, in a zip made in a private directory that
// lives until the answer's last byte is sent.
void DownloadSnapshot(UiContext &context, const httplib::Request &request, httplib::Response &response)
{
    const std::string name = SnapshotNameOf(request);
    const SnapshotStore store(BackupDirectoryOf(context.settings.Current()));
    core::Manifest manifest;
    const std::string problem = store.Read(name, manifest);
    if (!problem.empty())
        throw Refusal{404, problem, "read the history again"};
    std::vector<FileCheck> damaged;
    for (const FileCheck &check : store.Check(manifest))
        if (check.state != FileState::kIntact)
            damaged.push_back(check);
    RefuseDamaged(name, damaged);
    // As in the handheld's .zip, only names that can be plain files at a
    // zip's top level: what the page's restore of a .zip takes back.
    std::vector<ZipMember> members;
    for (const core::SnapshotFile &file : manifest.files)
        if (ZipEntryNameProblem(NameInUtf8(file.name)).empty())
            members.push_back({NameInUtf8(file.name), store.SnapshotPath(name) + "/" + file.name, file.size});
    if (members.empty())
        throw Refusal{404, "snapshot " + name + " holds no file to put in a zip"};
    auto directory = std::make_shared<core::TemporaryDirectory>();
    if (!directory->Create(context.workRoot).empty())
        throw Refusal{500, "cannot make a temporary directory", "check the space in $TMPDIR"};
    const std::string zip = directory->FilePath("snapshot.zip");
    const std::string written = WriteZip(members, zip);
    if (!written.empty())
        throw Refusal{500, written};
    if (!SendFileAnswer(response, zip, core::FileSize(zip), "application/zip", "backup-" + name + ".zip", directory))
        throw Refusal{500, "the zip cannot be read"};
}

}  // namespace

void MountBackupRoutes(httplib::Server &server, UiContext &context)
{
    using Request = httplib::Request;
    using Response = httplib::Response;
    using Reader = httplib::ContentReader;
    server.Get("/api/backups", [&context](const Request &, Response &response) {
        ServeLocal(response, [&] { ShowHistory(context, response); });
    });
    server.Post("/api/backups", [&context](const Request &, Response &response, const Reader &) {
        ServeJob(context, response, BackUpNow);
    });
    // Before the snapshot's own path, which would match it too.
    server.Get("/api/backups/([^/]+)\\.zip", [&context](const Request &request, Response &response) {
        ServeLocal(response, [&] { DownloadSnapshot(context, request, response); });
    });
    server.Get("/api/backups/([^/]+)", [&context](const Request &request, Response &response) {
        ServeLocal(response, [&] { ShowSnapshot(context, request, response); });
    });
    server.Get("/api/backups/([^/]+)/plan", [&context](const Request &request, Response &response) {
        ServeLocal(response, [&] { ShowPlan(context, request, response); });
    });
    server.Post("/api/backups/([^/]+)/restore", [&context](const Request &request, Response &response, const Reader &) {
        ServeJob(context, response, [&](JobRoute &job) { RestoreSnapshot(job, request); });
    });
}

}  // namespace ui
