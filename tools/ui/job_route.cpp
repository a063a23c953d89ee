/*
 * Gives each job route one frame that reads the settings once, takes the link worker's ticket and
 * a temporary directory in Start, runs link calls through the ticket and answers the HTTP
 * response. ServeJob builds the frame and catches every Refusal a handler throws, so any step can
 * stop the job by throwing. Answer then turns the Refusal into a JSON error and, once a ticket is
 * held, into the job's result event. Success goes through Succeed or SucceedWithFile, which
 * publish the result themselves. The ticket is released when the frame is destroyed at the end of
 * ServeJob.
 */
#include "job_route.h"

#include <cstdio>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "json_text.h"
#include "page_words.h"
#include "link_report.h"

namespace ui {

namespace {

// RFC 5987's form of a file name, for Content-Disposition.
std::string PercentEncoded(const std::string &text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    // Each byte of the UTF-8 name is kept when it is a letter, a digit or one of the listed marks,
    // and otherwise written as % and two upper-case hex digits, so a space becomes %20.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || std::string("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string::npos) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    return encoded;
}

}  // namespace

JobRoute::JobRoute(UiContext &context, httplib::Response &response)
    : m_context(context), m_response(response), m_settings(context.settings.Current())
{
}

void JobRoute::Start(const std::string &kind, const std::string &name)
{
    // A problem found in the settings refuses the job before the link is taken, so no result event
    // is published for it.
    if (!m_settings.problem.empty())
        throw Refusal{400, m_settings.problem, "set the device in the settings"};
    JobInfo busy;
    // On refusal Take fills busy with the job that holds the link, giving e.g. "busy: get a.txt
    // runs"; an empty busy.name leaves the name out.
    m_ticket = m_context.worker.Take(kind, name, busy);
    if (!m_ticket)
        throw Refusal{409, "busy: " + busy.kind + (busy.name.empty() ? "" : " " + busy.name) + " runs",
                      "wait for it to end, or cancel it"};
    // The directory is made after the ticket is taken, so a failure here is answered with a result
    // event too; Create returns an error text, which is empty on success.
    m_directory = std::make_shared<core::TemporaryDirectory>();
    if (!m_directory->Create(m_context.workRoot).empty())
        throw Refusal{500, "cannot make a temporary directory", "check the space in $TMPDIR"};
}

void JobRoute::StopIfCancelled()
{
    // Raised as a cancelled call, so the page gets the same 502 words and result code as a call
    // cancelled part-way.
    if (Cancelled())
        throw FailedCall(KIVO_CANCELLED, {}, "");
}

Refusal JobRoute::FailedCall(int32_t result, const core::CallWatch &watch, const std::string &name) const
{
    // Needs a ticket: the words are built from the job's kind, the link settings, the result code,
    // the file name and what the call window watched.
    const core::LinkFailureWords words =
        core::DescribeLinkFailure(m_ticket->Info().kind, m_settings.link, result, name, watch);
    Refusal refusal{502, InPageTerms(words.what), InPageTerms(words.next), result};
    // timedOut is set only for a cancel that the window's time-out made, so the result event can
    // tell it apart from a page's Cancel.
    refusal.timedOut = result == KIVO_CANCELLED && watch.timedOut;
    return refusal;
}

uint64_t JobRoute::Call(uint64_t knownTotal, const std::function<int32_t(KIVO_HWND)> &call, const std::string &name)
{
    // Blocks until the call has run on the link thread; the bytes returned are those the window
    // counted.
    const CallOutcome outcome = m_ticket->Run(m_settings.link, knownTotal, call);
    if (outcome.result != KIVO_OK)
        throw FailedCall(outcome.result, outcome.watch, name);
    return outcome.bytes;
}

void JobRoute::Succeed(const std::string &json)
{
    // The result event goes out before the JSON answer is sent.
    m_ticket->Finish(KIVO_OK, "done", "");
    SendJson(m_response, json);
}

void JobRoute::SucceedWithFile(const std::string &path, uint64_t size, const std::string &type,
                               const std::string &downloadName)
{
    // The provider holds the directory until the last byte has gone.
    if (!SendFileAnswer(m_response, path, size, type, downloadName, m_directory))
        throw Refusal{500, "the fetched file cannot be read"};
    m_ticket->Finish(KIVO_OK, "done", "");
}

void JobRoute::Answer(const Refusal &refusal)
{
    // code is null for a refusal of the server's own (result 0), and the failed call's result
    // otherwise.
    nlohmann::json body = {{"error", refusal.error},
                           {"code", refusal.result != 0 ? nlohmann::json(refusal.result) : nlohmann::json(nullptr)},
                           {"hint", refusal.hint}};
    if (m_ticket) {
        // A refusal of the server's own is told to the pages as the failure
        // of a local file, as the tool would exit.
        m_ticket->Finish(refusal.result != 0 ? refusal.result : KIVO_ERR_FILE, refusal.error, refusal.hint,
                         refusal.timedOut);
        // The job id ties the error answer to the result event just published.
        body["job"] = m_ticket->Info().id;
    }
    SendJson(m_response, JsonText(body), refusal.status);
}

bool SendFileAnswer(httplib::Response &response, const std::string &path, uint64_t size, const std::string &type,
                    const std::string &downloadName, std::shared_ptr<const void> keep)
{
    // The file is shared by the provider and releaser lambdas, so it stays open until httplib
    // drops both, and the deleter closes it once.
    auto file = std::shared_ptr<std::FILE>(std::fopen(path.c_str(), "rb"), [](std::FILE *f) {
        if (f != nullptr)
            std::fclose(f);
    });
    if (!file)
        return false;
    if (!downloadName.empty())
        response.set_header("Content-Disposition", "attachment; filename*=UTF-8''" + PercentEncoded(downloadName));
    response.set_content_provider(
        size, type,
        [file, keep](size_t offset, size_t length, httplib::DataSink &sink) {
            char buffer[65536];
            // Each chunk is asked for by offset, so it seeks before reading; at most 64 KiB is
            // read per call, and later calls ask for the rest.
            if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
                return false;
            const size_t got = std::fread(buffer, 1, std::min(length, sizeof buffer), file.get());
            // Returning false, when nothing was read or the sink refused the bytes, ends the
            // answer.
            return got > 0 && sink.write(buffer, got);
        },
        [file, keep](bool) {});
    return true;
}

void ServeJob(UiContext &context, httplib::Response &response, const std::function<void(JobRoute &)> &handler)
{
    JobRoute route(context, response);
    try {
        // Only a Refusal is caught; the route is destroyed on return either way, which releases
        // its ticket.
        handler(route);
    } catch (const Refusal &refusal) {
        route.Answer(refusal);
    }
}

}  // namespace ui
