// The frame of a route that runs a job on the link: it reads the settings
// once for the request, takes the link and a private directory for the job,
// runs its calls, and answers the request once. A refusal is raised where it
// is found, as a Refusal, and the frame answers it: with the job's result
// event too once a job has been taken, so that every page sees how it ended.
#ifndef TESSALINK_UI_JOB_ROUTE_H
#define TESSALINK_UI_JOB_ROUTE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "link_worker.h"
#include "temporary_place.h"
#include "ui_server.h"
#include "ui_settings.h"

namespace httplib {
struct Response;
}  // namespace httplib

namespace ui {

struct Refusal {
    Refusal(int status_, std::string error_, std::string hint_ = "", int32_t result_ = 0)
        : status(status_), error(std::move(error_)), hint(std::move(hint_)), result(result_)
    {
    }

    int status;
    std::string error;
    std::string hint;
    int32_t result;  // a failed call's result; 0: a refusal of the server's own
    // The call was cancelled for the settings' time-out, not by a page.
    bool timedOut = false;
};

class JobRoute {
public:
    JobRoute(UiContext &context, httplib::Response &response);
    JobRoute(const JobRoute &) = delete;
    JobRoute &operator=(const JobRoute &) = delete;

    // The settings of the request, read once at its start.
    const SettingsView &Settings() const { return m_settings; }

    // Takes the link for a job and makes the job's directory.
    void Start(const std::string &kind, const std::string &name);
    bool Cancelled() const { return m_ticket->Cancelled(); }
    // A job cancelled while its body arrived ends as a cancelled call.
    void StopIfCancelled();
    const std::shared_ptr<core::TemporaryDirectory> &Directory() const { return m_directory; }
    std::string FilePath(const std::string &name) const { return m_directory->FilePath(name); }

    // Runs the call with the job's window; a failure is raised as the
    // refusal that tells it in the tool's words. name: the file it is about.
    // Returns the bytes the call moved.
    uint64_t Call(uint64_t knownTotal, const std::function<int32_t(KIVO_HWND)> &call, const std::string &name = "");

    // Ends the job well, answering with json, or with the file at path (of
    // the job's directory, which lives until the answer's last byte is sent).
    void Succeed(const std::string &json);
    void SucceedWithFile(const std::string &path, uint64_t size, const std::string &type,
                         const std::string &downloadName);

    // The one answer to a refusal.
    void Answer(const Refusal &refusal);

private:
    Refusal FailedCall(int32_t result, const core::CallWatch &watch, const std::string &name) const;

    UiContext &m_context;
    httplib::Response &m_response;
    SettingsView m_settings;
    std::unique_ptr<JobTicket> m_ticket;
    std::shared_ptr<core::TemporaryDirectory> m_directory;
};

// Answers with the file at path as its body, read as it is sent; keep (the
// file's directory, say) lives until the answer's last byte is sent. With a
// downloadName, the file is an attachment of that name. False when the file
// cannot be opened (nothing is answered then).
bool SendFileAnswer(httplib::Response &response, const std::string &path, uint64_t size, const std::string &type,
                    const std::string &downloadName, std::shared_ptr<const void> keep);

// Runs handler on a fresh frame, answering what it raises.
void ServeJob(UiContext &context, httplib::Response &response, const std::function<void(JobRoute &)> &handler);

}  // namespace ui

#endif
