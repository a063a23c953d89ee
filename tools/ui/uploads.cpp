/*
 * Receives upload bodies into files in the job's directory and turns each failure into a thrown
 * Refusal with an HTTP status. A plain body streams into one BodyFile. A multipart body gets one
 * BodyFile per part, with all parts sharing one byte budget. A zip body is first stored whole,
 * then unpacked by UnpackZip, and the archive is removed. The reader callbacks stop on
 * job.Cancelled, and StopIfCancelled runs after reading, before the body is judged incomplete.
 */
#include "uploads.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <httplib.h>

namespace ui {

namespace {

// The most files one request takes, both as multipart parts and as zip entries.
constexpr size_t kRestoreEntryBound = 4096;

}  // namespace

uint64_t DeclaredLength(const httplib::Request &request)
{
    const std::string length = request.get_header_value("Content-Length");
    if (length.empty())
        return 0;
    // 19 digits always fit in a uint64_t, so stoull cannot throw. A longer value or any non-digit,
    // such as "12a", gives UINT64_MAX, which is past every bound.
    if (length.size() > 19 || length.find_first_not_of("0123456789") != std::string::npos)
        return UINT64_MAX;
    return std::stoull(length);
}

void ReceiveBody(const httplib::ContentReader &reader, BodyFile &file, JobRoute &job)
{
    // Reading stops as soon as the job is cancelled or Append refuses a chunk.
    reader([&](const char *data, size_t length) { return !job.Cancelled() && file.Append(data, length); });
    const bool whole = file.Close();
    // Size is checked first, so an oversized body answers 413 even if the job was cancelled.
    if (file.TooLarge())
        throw Refusal{413, "larger than the handheld takes: at most 2 GiB - 1 bytes a file"};
    job.StopIfCancelled();
    if (!whole)
        throw Refusal{400, "the body did not arrive whole"};
}

std::vector<ZipMember> ReceiveParts(const httplib::ContentReader &reader, JobRoute &job)
{
    std::vector<ZipMember> members;
    std::unique_ptr<BodyFile> current;
    uint64_t total = 0;
    std::string problem;
    bool tooLarge = false;
    // Closes the part that is open, stores its size in the last member and records the first part
    // that did not arrive whole. It runs when the next part begins and once more after reading.
    const auto closeCurrent = [&] {
        if (current && !current->Close() && problem.empty())
            problem = "a file did not arrive whole";
        if (current)
            members.back().size = current->Size();
        current.reset();
    };
    reader(
        [&](const httplib::MultipartFormData &part) {
            closeCurrent();
            if (!problem.empty() || job.Cancelled())
                return false;
            if (part.filename.empty()) {
                problem = "every part is a file with its name";
                return false;
            }
            // The loop goes on after a match, but the problem already set refuses the part.
            for (const ZipMember &member : members)
                if (member.entry == part.filename)
                    problem = "the file " + part.filename + " is given twice";
            // The comma expression sets "too many files at once" only when no other problem is
            // set; both branches stop the reading.
            if (!problem.empty() || members.size() >= kRestoreEntryBound)
                return problem.empty() ? (problem = "too many files at once", false) : false;
            // Each part is stored under its index, so the third part goes to FilePath("2"), and
            // its own file name is kept only as the entry.
            members.push_back({part.filename, job.FilePath(std::to_string(members.size())), 0});
            // Each new file may hold only what is left of the shared bound. After 1 GiB in earlier
            // parts, the next part may hold the bound minus 1 GiB, and std::min keeps the
            // subtraction from wrapping.
            current = std::make_unique<BodyFile>(members.back().path,
                                                 kHandheldFileBound - std::min(total, kHandheldFileBound));
            return true;
        },
        [&](const char *data, size_t length) {
            if (!current || job.Cancelled())
                return false;
            if (!current->Append(data, length)) {
                tooLarge = current->TooLarge();
                return false;
            }
            // Only accepted bytes count toward the shared total.
            total += length;
            return true;
        });
    // Closes the last part, which no following part header closes.
    closeCurrent();
    // A refused size answers 413 before a cancel is checked. After that, any recorded problem or
    // an empty body answers 400.
    if (tooLarge)
        throw Refusal{413, "larger than the handheld takes: at most 2 GiB - 1 bytes in all"};
    job.StopIfCancelled();
    if (!problem.empty() || members.empty())
        throw Refusal{400, problem.empty() ? "the body holds no files" : problem};
    return members;
}

std::vector<ZipMember> ReceiveZip(const httplib::ContentReader &reader, JobRoute &job)
{
    // The zip is stored whole within the handheld's bound before it is unpacked.
    BodyFile body(job.FilePath("restore.zip"), kHandheldFileBound);
    ReceiveBody(reader, body, job);
    const std::string unpacked = job.FilePath("files");
    // Mode 0700 keeps the directory to its owner. mkdir also fails when the path already exists.
    if (::mkdir(unpacked.c_str(), 0700) != 0)
        throw Refusal{500, "cannot make a temporary directory"};
    // Unpacking is bounded by kHandheldFileBound and by kRestoreEntryBound for the number of
    // entries.
    UnpackedZip zip = UnpackZip(body.Path(), unpacked, {kHandheldFileBound, kHandheldFileBound, kRestoreEntryBound});
    // The archive is removed before its result is checked, so it is gone whether unpacking worked
    // or not.
    std::remove(body.Path().c_str());
    if (!zip.problem.empty())
        throw Refusal{zip.tooLarge ? 413 : 400, zip.problem, "give a zip of plain files"};
    return std::move(zip.members);
}

}  // namespace ui
