/*
 * Serialises every link call onto one thread owned by LinkWorker, with at most one job holding the
 * link at a time. A request takes a JobTicket with Take, calls Run for each call and ends with
 * Finish; destroying the ticket releases the link. Run hands a closure to the link thread through
 * the m_call and m_callResult slot and waits for it. All shared state sits under m_lock, with
 * m_changed as the one condition variable for both the handoff and stopping. Events are published
 * outside the lock, since StateJson takes it again.
 */
#include "link_worker.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "json_text.h"
#include "page_progress.h"

namespace ui {

namespace {

nlohmann::json JobObject(const JobInfo &job)
{
    return {{"id", job.id},
            {"kind", job.kind},
            {"name", job.name},
            {"bytes", job.progress.bytes},
            {"total", job.progress.total},
            {"waiting", job.progress.waiting}};
}

}  // namespace

JobTicket::JobTicket(LinkWorker &worker, JobInfo info) : m_worker(worker), m_info(std::move(info))
{
}

JobTicket::~JobTicket()
{
    m_worker.Release(*this);
}

CallOutcome JobTicket::Run(const core::LinkSettings &link, uint64_t knownTotal,
                           const std::function<int32_t(KIVO_HWND)> &call)
{
    // The sink runs on the link thread and forwards each report to Progressed, which publishes it
    // under this job's id.
    PageProgress progress([this](const core::CallProgress &news) { m_worker.Progressed(news); });
    core::CallWindow window({core::WhereAwaited(link), link.timeoutSeconds, ""}, knownTotal,
                            [this] { return m_cancel.load(); }, progress);
    CallOutcome outcome;
    // A job cancelled before this call never reaches the link thread; it ends as a cancelled call
    // with no bytes.
    if (Cancelled()) {
        outcome.result = KIVO_CANCELLED;
        return outcome;
    }
    outcome.result = m_worker.RunOnLinkThread([&] {
        // Link settings are applied on the link thread before each call; if they cannot be, the
        // call is not made and fails as no connection.
        if (!core::ApplyLinkSettings(link).empty())
            return static_cast<int32_t>(KIVO_ERR_NO_CONNECTION);
        return call(window.Handle());
    });
    outcome.watch = window.Watch();
    outcome.bytes = window.Progress().bytes;
    // The final progress is flushed after the outcome is read, so the page ends on the last byte
    // count with no waiting text.
    progress.Flush(window.Progress());
    return outcome;
}

void JobTicket::Finish(int32_t code, const std::string &message, const std::string &hint, bool timedOut)
{
    m_worker.m_events.Publish("result", JsonText({{"job", m_info.id},
                                                  {"kind", m_info.kind},
                                                  {"code", code},
                                                  {"timedOut", timedOut},
                                                  {"message", message},
                                                  {"hint", hint}}));
}

// m_thread is the last member, so the lock, the condition variable and the slots exist before the
// link thread starts waiting on them.
LinkWorker::LinkWorker(EventHub &events) : m_events(events), m_thread([this] { LinkThread(); })
{
}

LinkWorker::~LinkWorker()
{
    Stop();
}

std::unique_ptr<JobTicket> LinkWorker::Take(const std::string &kind, const std::string &name, JobInfo &busyWith)
{
    std::unique_ptr<JobTicket> ticket;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // A second Take while a ticket lives refuses with a copy of the holder's info; after Stop
        // it refuses with a made-up job of kind "stopping".
        if (m_current != nullptr) {
            busyWith = m_current->m_info;
            return nullptr;
        }
        if (m_stopping) {
            busyWith = JobInfo{0, "stopping", "", {}};
            return nullptr;
        }
        JobInfo info;
        // Ids count up from 1, one per taken job.
        info.id = ++m_lastId;
        info.kind = kind;
        info.name = name;
        ticket.reset(new JobTicket(*this, info));
        m_current = ticket.get();
    }
    // Published after the lock is dropped, because StateJson takes m_lock again through Current.
    m_events.Publish("state", StateJson());
    return ticket;
}

void LinkWorker::Release(JobTicket &ticket)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // Only the current ticket clears the slot, so releasing any other ticket changes nothing.
        if (m_current == &ticket)
            m_current = nullptr;
    }
    // Wakes the link thread, which may be waiting for the link to be free before it ends during
    // Stop.
    m_changed.notify_all();
    m_events.Publish("state", StateJson());
}

bool LinkWorker::Cancel()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_current == nullptr)
        return false;
    // Only sets the flag: the running call sees it through its window's cancel check, and later
    // Run calls return cancelled at once.
    m_current->m_cancel = true;
    return true;
}

std::optional<JobInfo> LinkWorker::Current()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_current == nullptr)
        return std::nullopt;
    return m_current->m_info;
}

std::string LinkWorker::StateJson()
{
    const std::optional<JobInfo> job = Current();
    return JsonText({{"busy", job.has_value()}, {"job", job ? JobObject(*job) : nlohmann::json(nullptr)}});
}

void LinkWorker::Progressed(const core::CallProgress &progress)
{
    bool waitingChanged = false;
    uint64_t id = 0;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_current == nullptr)
            return;
        // The state event is sent again only when the waiting text changes, since the state's job
        // object carries it; byte counts go out as progress events alone.
        waitingChanged = m_current->m_info.progress.waiting != progress.waiting;
        m_current->m_info.progress = progress;
        id = m_current->m_info.id;
    }
    m_events.Publish("progress", JsonText({{"job", id}, {"bytes", progress.bytes}, {"total", progress.total}}));
    if (waitingChanged)
        m_events.Publish("state", StateJson());
}

int32_t LinkWorker::RunOnLinkThread(const std::function<int32_t()> &call)
{
    // Only the ticket holder calls this, so one slot suffices; the lock is dropped inside wait
    // while the link thread runs the call, and once the link thread has ended the call is not run
    // and counts as cancelled.
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_threadEnded)
        return KIVO_CANCELLED;
    m_call = call;
    m_callResult.reset();
    m_changed.notify_all();
    // m_callResult stays set after this returns, which keeps the link thread from running the same
    // call again until the next handoff resets it.
    m_changed.wait(hold, [this] { return m_callResult.has_value(); });
    m_call = nullptr;
    return *m_callResult;
}

void LinkWorker::LinkThread()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        // Wakes for a call not yet answered, or to end once stopping with no ticket held, so a job
        // in progress runs its calls first.
        m_changed.wait(hold, [this] { return (m_call && !m_callResult) || (m_stopping && m_current == nullptr); });
        if (m_call && !m_callResult) {
            const std::function<int32_t()> call = m_call;
            // The call runs unlocked so that Progressed, Cancel, Take and Current can take the
            // lock meanwhile.
            hold.unlock();
            const int32_t result = call();
            hold.lock();
            m_callResult = result;
            m_changed.notify_all();
            continue;
        }
        // Marked under the lock, so a later RunOnLinkThread returns cancelled instead of waiting
        // for a thread that is gone.
        m_threadEnded = true;
        return;
    }
}

void LinkWorker::Stop()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // A second Stop, such as the destructor's after an explicit one, returns at once without
        // joining.
        if (m_stopping)
            return;
        m_stopping = true;
        if (m_current != nullptr)
            m_current->m_cancel = true;
    }
    m_changed.notify_all();
    // join returns only when the link thread ends, and the thread waits for the holder of any
    // ticket to release it.
    m_thread.join();
}

}  // namespace ui
