#include "backup_commands.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "file_flows.h"
#include "handheld_list.h"
#include "local_io.h"
#include "progress_text.h"
#include "put_names.h"
#include "result_codes.h"
#include "staged_output.h"
#include "terminal_call.h"
#include "tessalink.h"

namespace cli {

using namespace core;

namespace {

// Counts the files a backup or restore has moved, and prints its summary on
// standard output.
class FileTally {
public:
    using Clock = std::chrono::steady_clock;

    FileTally(const std::string &verb, size_t planned, Clock::time_point start = Clock::now())
        : m_verb(verb), m_planned(planned), m_start(start)
    {
    }
    void Done(uint64_t bytes)
    {
        ++m_files;
        m_bytes += bytes;
    }
    void PrintSummary() const
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        std::printf("%s %s\n", m_verb.c_str(), FilesSummary(m_files, m_planned, m_bytes, seconds).c_str());
        std::fflush(stdout);
    }

private:
    std::string m_verb;
    size_t m_planned;
    size_t m_files = 0;
    uint64_t m_bytes = 0;
    Clock::time_point m_start;
};

// The directory, made if it is not there yet.
std::string MakeDirectory(const std::string &directory)
{
    struct stat status;
    if (::stat(directory.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? "" : "'" + directory + "' is no directory";
    if (::mkdir(directory.c_str(), 0777) != 0)
        return "cannot create the directory '" + directory + "': " + std::strerror(errno);
    return "";
}

// The handheld's file list, through a stage file in the directory.
CallResult FetchFileList(const Request &request, std::string &list, std::string &problem)
{
    StagedOutput stage(request.directory + "/list");
    problem = stage.Create();
    if (!problem.empty())
        return {KIVO_ERR_FILE, {}, 0};
    const CallResult result = CallOnTerminal(request.link, 0, "list", [&](KIVO_HWND window) {
        return KIVO_LinkFileList(stage.StagePath().c_str(), "", window);
    });
    if (result.result == KIVO_OK)
        problem = ReadWhole(stage.StagePath(), list);
    return result;
}

// The listed files that --only selects; "" or what is wrong with a name.
std::string SelectFiles(const Request &request, const std::string &list, std::vector<ListedFile> &selected)
{
    for (const ListedFile &file : ParseFileList(list)) {
        if (!MatchesAny(file.name, request.onlyPatterns))
            continue;
        const std::string problem = LocalNameProblem(file.name);
        if (!problem.empty())
            return problem + "; nothing fetched (leave it out with --only)";
        selected.push_back(file);
    }
    return "";
}

// Stores the files the fetch finished, in list order, each replacing its
// copy in the directory. Returns how many were stored; problem tells why it
// stopped short of done.
size_t StoreFinished(const Request &request, const std::vector<ListedFile> &files, size_t done,
                     const FetchFlow &fetch, FileTally &tally, std::string &problem)
{
    for (size_t i = 0; i < done; ++i) {
        const uint64_t size = FileSize(fetch.PathOf(i));
        const std::string destination = request.directory + "/" + files[i].name;
        if (std::rename(fetch.PathOf(i).c_str(), destination.c_str()) != 0) {
            problem = files[i].name + ": cannot store '" + destination + "': " + std::strerror(errno);
            return i;
        }
        tally.Done(size);
    }
    return done;
}

std::string FilesLabel(size_t count)
{
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

// The list, then every selected file over one more connection. Each file is
// fetched into a private directory and replaces its copy only once whole:
// a stop in the middle of a file leaves that copy as it was.
int RunBackup(const Request &request)
{
    std::string problem = MakeDirectory(request.directory);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    const auto start = FileTally::Clock::now();

    std::string list;
    const CallResult listed = FetchFileList(request, list, problem);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    if (listed.result != KIVO_OK)
        return ReportLinkResult(request.command, request.link, listed, "the file list");
    std::vector<ListedFile> files;
    problem = SelectFiles(request, list, files);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);

    FileTally tally("fetched", files.size(), start);
    if (files.empty()) {
        tally.PrintSummary();
        return kExitSuccess;
    }
    // Beside the destinations: the same file system, so that a whole file
    // moves into place at once.
    TemporaryDirectory staging;
    problem = staging.Create(request.directory);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    std::vector<std::string> names;
    for (const ListedFile &file : files)
        names.push_back(file.name);
    const FetchFlow fetch(names, staging);
    const CallResult result = CallOnTerminal(request.link, KnownTotalSize(files), FilesLabel(files.size()), fetch);

    const size_t stored = StoreFinished(request, files, fetch.Whole(result.result), fetch, tally, problem);
    tally.PrintSummary();
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);
    if (result.result != KIVO_OK)
        return ReportLinkResult(request.command, request.link, result, files[stored].name, files[stored].name);
    return kExitSuccess;
}

int RunRestore(const Request &request)
{
    std::vector<std::string> names = request.selectedFiles;
    if (names.empty()) {
        const std::string problem = RegularFilesIn(request.directory, names);
        if (!problem.empty())
            return ReportFileFailure(request.command, problem);
        if (names.empty())
            return ReportFileFailure(request.command, "'" + request.directory + "' holds no file to send");
    }
    std::vector<std::string> paths;
    for (const std::string &name : names)
        paths.push_back(request.directory + "/" + name);
    std::vector<std::string> handheldNames = names;
    const std::string unsendable = CompleteHandheldNames(paths, handheldNames);
    if (!unsendable.empty())
        return ReportFailure(request.command, unsendable, kExitUsage);
    std::vector<uint64_t> sizes;
    const std::string problem = CheckReadableFiles(paths, sizes);
    if (!problem.empty())
        return ReportFileFailure(request.command, problem);

    FileTally tally("sent", names.size());
    const SendFlow send(paths, names, sizes, request.variant, true);
    const CallResult result = CallOnTerminal(request.link, send.TotalSize(), FilesLabel(names.size()), send);
    const StopPoint stop = send.Stop(result.result, result.bytes);
    for (size_t i = 0; i < stop.file; ++i)
        tally.Done(sizes[i]);
    tally.PrintSummary();
    // -999: no connection, before any file.
    if (result.result == KIVO_OK || result.result == KIVO_ERR_NO_CONNECTION)
        return ReportLinkResult(request.command, request.link, result);
    const std::string &name = names[stop.file];
    return ReportLinkResult(request.command, request.link, result, stop.atBoundary ? name + " (or just after it)" : name);
}

}  // namespace cli
