// The routes that run link calls: the files, the release, the text, the
// backup and the restore. Each is a few steps on a JobRoute: it checks what
// the request gives (every name before the port is opened), takes the link
// for its job before anything that leads to a call, receives the body into
// the job's directory, runs the call and answers.
#include <cctype>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "body_file.h"
#include "file_flows.h"
#include "handheld_list.h"
#include "handheld_names.h"
#include "job_route.h"
#include "json_text.h"
#include "link_calls.h"
#include "local_io.h"
#include "text_encoding.h"
#include "ui_server.h"
#include "uploads.h"
#include "zip_files.h"

namespace ui {

using core::FetchFlow;
using core::FileSize;
using core::KnownTotalSize;
using core::ListedFile;
using core::ParseFileList;
using core::PutFileCall;
using core::ReadWhole;
using core::SendFlow;
using core::TextSizeWithoutEndMark;
using core::WriteWhole;

namespace {

// What a text given as UTF-8 may hold: it is converted in memory.
constexpr uint64_t kConvertedTextBound = 16 * 1024 * 1024;
// The most digits a file's size has, as put-file-2 announces it.
const size_t kMostSizeDigits = std::to_string(kHandheldFileBound).size();

// The name on the handheld that the route's path gives, as the page writes it.
std::string PathName(const httplib::Request &request)
{
    // The first capture of the route's pattern, which for the file routes is `[\s\S]*`: it may be
    // empty or hold slashes, and only CheckedName decides whether it is a name.
    return request.matches[1].str();
}

// The name in Shift-JIS, checked for the longest request it goes in.
std::string CheckedName(const std::string &name, const NameRoom &room, const std::string &hint)
{
    std::string handheldName;
    // The page's UTF-8 text stays for labels and answers; the converted bytes that come back are
    // the ones the link call is given.
    const std::string problem = HandheldNameProblem(name, room, handheldName);
    if (!problem.empty())
        throw Refusal{400, problem, hint};
    return handheldName;
}

NameRoom RoomOf(const SettingsView &settings)
{
    // No room is taken besides the name itself. PutRoom's variant 2 uses the second member for the
    // "|" and the size's digits.
    return {settings.link.EffectiveSendBlock(), 0};
}

// The room a put's name has: put-file-2 also carries "|" and the size's
// digits, as many as sizeDigits.
NameRoom PutRoom(const SettingsView &settings, int variant, size_t sizeDigits)
{
    if (variant != 2)
        return RoomOf(settings);
    // For example, a 12345-byte file under put-file-2 takes 1 + 5 = 6 of the block's bytes away
    // from the name.
    return {KIVO_PUT_FILE2_BLOCK_SIZE, static_cast<int32_t>(1 + sizeDigits)};
}

// These defaults are what a query without variant or release gets.
struct PutOptions {
    int variant = 1;
    bool release = true;
};

// ?variant=1|2&release=1|0, checked against the mode.
PutOptions PutOptionsOf(const httplib::Request &request, const SettingsView &settings)
{
    const std::string variantText = request.has_param("variant") ? request.get_param_value("variant") : "1";
    const std::string releaseText = request.has_param("release") ? request.get_param_value("release") : "1";
    // Only these exact texts pass: "02", "true" or "yes" are refused, and a missing parameter
    // counts as "1".
    if ((variantText != "1" && variantText != "2") || (releaseText != "1" && releaseText != "0"))
        throw Refusal{400, "variant is 1 or 2, release 1 or 0"};
    const PutOptions options{variantText == "2" ? 2 : 1, releaseText == "1"};
    // The mode is checked after the syntax, so a malformed query gets the syntax refusal first.
    if (options.variant == 2 && settings.link.mode != 2)
        throw Refusal{400, "variant 2 (put-file-2) runs only in link mode 2",
                      "choose mode 2 in the settings, or variant 1"};
    return options;
}

void RefuseBeyond(uint64_t declared, uint64_t bound, const std::string &error)
{
    // Strictly greater: a body of exactly the bound passes.
    if (declared > bound)
        throw Refusal{413, error};
}

// The handheld's list, fetched into the job's directory and read.
std::vector<ListedFile> FetchList(JobRoute &job)
{
    const std::string path = job.FilePath("list");
    // Zero as the total: the list's size is not known before it arrives.
    job.Call(0, [&](KIVO_HWND window) { return KIVO_LinkFileList(path.c_str(), "", window); });
    std::string list;
    if (!ReadWhole(path, list).empty())
        throw Refusal{500, "the fetched list cannot be read"};
    // The list's names stay in the handheld's Shift-JIS; callers convert them only for what they
    // show.
    return ParseFileList(list);
}

void ListFiles(JobRoute &job)
{
    job.Start("list", "");
    nlohmann::json list = nlohmann::json::array();
    for (const ListedFile &file : FetchList(job))
        list.push_back({{"name", NameInUtf8(file.name)},
                        {"size", file.sizeKnown ? nlohmann::json(file.size) : nlohmann::json(nullptr)}});
    job.Succeed(JsonText(list));
}

void GetFile(JobRoute &job, const httplib::Request &request)
{
    const std::string name = CheckedName(PathName(request), RoomOf(job.Settings()), "give a name the handheld can keep");
    // The job is labelled with the page's UTF-8 name, not the converted one.
    job.Start("get", PathName(request));
    const std::string path = job.FilePath("file");
    job.Call(0, [&](KIVO_HWND window) { return KIVO_LinkGetFile(path.c_str(), name.c_str(), window); },
             PathName(request));
    // The answer is the fetched file itself, named with the page's text for the name.
    job.SucceedWithFile(path, FileSize(path), "application/octet-stream", PathName(request));
}

void PutFile(JobRoute &job, const httplib::Request &request, const httplib::ContentReader &reader)
{
    const PutOptions options = PutOptionsOf(request, job.Settings());
    const uint64_t declared = DeclaredLength(request);
    RefuseBeyond(declared, kHandheldFileBound, "larger than the handheld takes: at most 2 GiB - 1 bytes a file");
    // A body of a declared length arrives with that many bytes or not at all;
    // one of no declared length may have a size of any number of digits.
    const size_t sizeDigits = request.has_header("Content-Length") ? std::to_string(declared).size() : kMostSizeDigits;
    // With Content-Length 12345 the name keeps room for "|12345". With none, it keeps room for the
    // widest size the bound can have, so the check holds whatever length the body turns out to
    // have.
    const std::string name = CheckedName(PathName(request), PutRoom(job.Settings(), options.variant, sizeDigits),
                                         "give a name the handheld can keep");
    job.Start("put", PathName(request));
    // The body goes into the job's directory and is bounded by one handheld file, so a body of no
    // declared length is still held to it.
    BodyFile body(job.FilePath("file"), kHandheldFileBound);
    ReceiveBody(reader, body, job);
    // The received size, not the declared one, is the call's total.
    job.Call(body.Size(),
             [&](KIVO_HWND window) { return PutFileCall(body.Path(), name, options.variant, options.release, window); },
             PathName(request));
    job.Succeed(JsonText({{"name", PathName(request)}, {"size", body.Size()}}));
}

void DeleteFile(JobRoute &job, const httplib::Request &request)
{
    const std::string name = CheckedName(PathName(request), RoomOf(job.Settings()), "give a name the handheld can keep");
    job.Start("delete", PathName(request));
    job.Call(0, [&](KIVO_HWND window) { return KIVO_LinkDelFile(name.c_str(), window); }, PathName(request));
    job.Succeed("{}");
}

void Release(JobRoute &job)
{
    job.Start("release", "");
    // KIVO_LinkRelease is handed over as the call itself, taking the window as the other routes'
    // lambdas do.
    job.Call(0, KIVO_LinkRelease);
    job.Succeed("{}");
}

// The .zip's name: the device's and the day's, as "ttyUSB0-2026-03-14.zip"
// ("pts-3-…" for /dev/pts/3).
std::string ZipNameFor(const std::string &device)
{
    // "/dev/pts/3" becomes "pts/3", and the loop below then makes it "pts-3".
    std::string stem = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    for (char &c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '-';
    // Leading dashes and dots are dropped, so the file name starts with neither. A device of "" or
    // "..." leaves nothing and becomes "handheld".
    const size_t start = stem.find_first_not_of("-.");
    stem = start == std::string::npos ? "handheld" : stem.substr(start);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char day[16] = "";
    // If the local time cannot be had, the day stays empty and the name reads like "ttyUSB0-.zip".
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return stem + "-" + day + ".zip";
}

// Every listed file whose name can be a zip's entry, or those named by
// ?name= (each checked before the port opens), fetched over one connection
// and zipped.
void Backup(JobRoute &job, const httplib::Request &request)
{
    std::set<std::string> wanted;
    for (size_t i = 0; i < request.get_param_value_count("name"); ++i) {
        const std::string name = request.get_param_value("name", i);
        // The converted name is thrown away: only the check matters here. The set keeps each
        // wanted UTF-8 name once.
        CheckedName(name, RoomOf(job.Settings()), "choose files of the list");
        wanted.insert(name);
    }
    job.Start("backup", "");
    std::vector<ListedFile> taken;
    std::vector<std::string> names;
    std::vector<std::string> entries;
    for (const ListedFile &file : FetchList(job)) {
        const std::string entry = NameInUtf8(file.name);
        // Wanted names are compared in UTF-8, as the page wrote them, against the list's names
        // converted the same way.
        if (!ZipEntryNameProblem(entry).empty() || (!wanted.empty() && wanted.count(entry) == 0))
            continue;  // stays out of the zip
        taken.push_back(file);
        names.push_back(file.name);
        entries.push_back(entry);
    }
    // Counts are compared, so a wanted name that is no longer listed, or one that cannot be a zip
    // entry, makes taken shorter than wanted and refuses the whole backup.
    if (taken.size() < wanted.size())
        throw Refusal{404, "some of the files chosen are no longer on the handheld", "read the list again"};
    // Reached with no ?name= when nothing listed can go in a zip.
    if (taken.empty())
        throw Refusal{404, "the handheld holds no files to back up"};
    // The three vectors run by the same index, so fetch.PathOf(i) pairs with taken[i] and
    // entries[i] in the members.
    const FetchFlow fetch(names, *job.Directory());
    job.Call(KnownTotalSize(taken), fetch);
    std::vector<ZipMember> members;
    for (size_t i = 0; i < taken.size(); ++i)
        members.push_back({entries[i], fetch.PathOf(i), taken[i].size});
    const std::string zip = job.FilePath("backup.zip");
    const std::string problem = WriteZip(members, zip);
    if (!problem.empty())
        throw Refusal{500, problem};
    // The download's name comes from the device setting, not from the files.
    job.SucceedWithFile(zip, FileSize(zip), "application/zip", ZipNameFor(job.Settings().link.device));
}

void Restore(JobRoute &job, const httplib::Request &request, const httplib::ContentReader &reader)
{
    const PutOptions options = PutOptionsOf(request, job.Settings());
    const bool multipart = request.is_multipart_form_data();
    const std::string type = request.get_header_value("Content-Type");
    // The type is compared whole, so "application/zip; charset=binary" is refused. Multipart is
    // recognized by the request itself.
    if (!multipart && type != "application/zip" && type != "application/x-zip-compressed")
        throw Refusal{400, "give a zip (application/zip) or files (multipart/form-data)"};
    // The whole body, zip or form, is held to one file's bound.
    RefuseBeyond(DeclaredLength(request), kHandheldFileBound,
                 "larger than the handheld takes: at most 2 GiB - 1 bytes a file");
    job.Start("restore", "");
    const std::vector<ZipMember> members = multipart ? ReceiveParts(reader, job) : ReceiveZip(reader, job);
    std::vector<std::string> paths;
    std::vector<std::string> names;
    std::vector<uint64_t> sizes;
    nlohmann::json sent = nlohmann::json::array();
    for (const ZipMember &member : members) {
        // Each member's room uses its own size's digits, so a variant 2 name check depends on that
        // file's size.
        const NameRoom room = PutRoom(job.Settings(), options.variant, std::to_string(member.size).size());
        try {
            names.push_back(CheckedName(member.entry, room, "give names the handheld can keep"));
        } catch (Refusal &refusal) {
            // The member's name leads the message, so the page can tell which file is refused.
            // Nothing has been sent yet, because the call comes after the loop.
            refusal.error = member.entry + ": " + refusal.error;
            throw;
        }
        paths.push_back(member.path);
        sizes.push_back(member.size);
        sent.push_back(member.entry);
    }
    // All members go over one flow, with the query's variant and release.
    const SendFlow send(paths, names, sizes, options.variant, options.release);
    job.Call(send.TotalSize(), send);
    job.Succeed(JsonText({{"sent", sent}}));
}

bool IsUtf8Text(const std::string &type)
{
    std::string lower;
    for (const char c : type)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The match ignores case: "Text/Plain; Charset=UTF-8" converts, while "charset = utf-8" with
    // spaces does not and goes to the handheld as the bytes it is.
    return lower.rfind("text/plain", 0) == 0 && lower.find("charset=utf-8") != std::string::npos;
}

void SendText(JobRoute &job, const httplib::Request &request, const httplib::ContentReader &reader)
{
    const bool convert = IsUtf8Text(request.get_header_value("Content-Type"));
    // Only text to convert is held to 16 MiB, because it is read whole into memory. Other bodies
    // are sent byte for byte up to the handheld's bound.
    const uint64_t bound = convert ? kConvertedTextBound : kHandheldFileBound;
    RefuseBeyond(DeclaredLength(request), bound, "the text is larger than the handheld takes");
    job.Start("text-send", "");
    BodyFile body(job.FilePath("text"), bound);
    ReceiveBody(reader, body, job);
    if (convert) {
        std::string text;
        std::string converted;
        if (!ReadWhole(body.Path(), text).empty() || !Utf8ToShiftJis(text, converted))
            throw Refusal{400, "the text holds a character that the handheld's Shift-JIS has no code for"};
        // The Shift-JIS text replaces the UTF-8 body in the same file, which is the one the call
        // sends.
        if (!WriteWhole(body.Path(), converted.data(), converted.size()).empty())
            throw Refusal{500, "the text cannot be stored for sending"};
    }
    // The total is measured after conversion, so it is the size of the Shift-JIS bytes actually
    // sent.
    job.Call(FileSize(body.Path()), [&](KIVO_HWND window) { return KIVO_AppTextSend(body.Path().c_str(), window); });
    job.Succeed("{}");
}

void ReceiveText(JobRoute &job)
{
    job.Start("text-recv", "");
    const std::string path = job.FilePath("text");
    job.Call(0, [&](KIVO_HWND window) { return KIVO_AppTextRecv(path.c_str(), window); });
    // The answer stays in Shift-JIS, unlike the names in answers. Its size is
    // TextSizeWithoutEndMark's, not the file's whole size.
    job.SucceedWithFile(path, TextSizeWithoutEndMark(path), "text/plain; charset=Shift_JIS", "");
}

}  // namespace

void MountLinkRoutes(httplib::Server &server, UiContext &context)
{
    using Request = httplib::Request;
    using Response = httplib::Response;
    using Reader = httplib::ContentReader;
    // Every route runs through ServeJob, which hands its function the JobRoute.
    server.Get("/api/files", [&context](const Request &, Response &response) {
        ServeJob(context, response, ListFiles);
    });
    // The pattern takes any characters, slashes included, or none, so every such path reaches the
    // name check.
    server.Get("/api/files/([\\s\\S]*)", [&context](const Request &request, Response &response) {
        ServeJob(context, response, [&](JobRoute &job) { GetFile(job, request); });
    });
    server.Put("/api/files/([\\s\\S]*)", [&context](const Request &request, Response &response, const Reader &reader) {
        ServeJob(context, response, [&](JobRoute &job) { PutFile(job, request, reader); });
    });
    server.Delete("/api/files/([\\s\\S]*)", [&context](const Request &request, Response &response, const Reader &) {
        ServeJob(context, response, [&](JobRoute &job) { DeleteFile(job, request); });
    });
    server.Post("/api/release", [&context](const Request &, Response &response, const Reader &) {
        ServeJob(context, response, Release);
    });
    server.Get("/api/backup.zip", [&context](const Request &request, Response &response) {
        ServeJob(context, response, [&](JobRoute &job) { Backup(job, request); });
    });
    server.Post("/api/restore", [&context](const Request &request, Response &response, const Reader &reader) {
        ServeJob(context, response, [&](JobRoute &job) { Restore(job, request, reader); });
    });
    server.Post("/api/text", [&context](const Request &request, Response &response, const Reader &reader) {
        ServeJob(context, response, [&](JobRoute &job) { SendText(job, request, reader); });
    });
    server.Get("/api/text", [&context](const Request &, Response &response) {
        ServeJob(context, response, ReceiveText);
    });
}

}  // namespace ui
