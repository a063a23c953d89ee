#include "call_window.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace core {

namespace {
constexpr unsigned kLibraryWaitSeconds = 360;
}  // namespace

std::string WaitingText(double silence, const WaitPolicy &policy)
{
    // Without a time-out of the caller's, the library's own ends the wait:
    // six minutes of a silent handheld (a few seconds more in mode 1).
    char text[64];
    if (policy.timeoutSeconds > 0)
        std::snprintf(text, sizeof text, "waiting %.0f s of %g", silence, policy.timeoutSeconds);
    else
        std::snprintf(text, sizeof text, "waiting %.0f s of about %u", silence, kLibraryWaitSeconds);
    // What matters first, as a narrow terminal cuts the end.
    return std::string(text) + policy.aside + ": handheld in link mode? " + policy.where;
}

CallWindow::CallWindow(WaitPolicy policy, uint64_t knownTotal, Cancelled cancelled, CallSink &sink,
                       std::function<Clock::time_point()> now)
    : m_record{&CallWindow::Proc, this},
      m_policy(std::move(policy)),
      m_knownTotal(knownTotal),
      m_cancelled(std::move(cancelled)),
      m_sink(sink),
      m_now(std::move(now)),
      m_lastProgress(m_now())
{
    m_progress.total = knownTotal;
}

intptr_t CallWindow::Proc(void *context, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto *window = static_cast<CallWindow *>(context);
    if (message == WM_LINK_POLL)
        return window->Poll() ? 1 : 0;
    if (message == WM_LINK_PROGRESS)
        window->OnProgress(wParam, lParam);
    return 0;
}

bool CallWindow::Poll()
{
    const double silence = std::chrono::duration<double>(m_now() - m_lastProgress).count();
    m_watch.longestSilence = std::max(m_watch.longestSilence, silence);
    bool waitingChanged = false;
    if (silence >= kWaitShownAfterSeconds && !m_policy.where.empty()) {
        std::string waiting = WaitingText(silence, m_policy);
        waitingChanged = waiting != m_progress.waiting;
        m_progress.waiting = std::move(waiting);
    }
    // Once timed out, the call stays cancelled: the library may poll again
    // before it has wound the conversation down.
    if (m_policy.timeoutSeconds > 0 && silence >= m_policy.timeoutSeconds)
        m_watch.timedOut = true;
    m_sink.Polled(m_progress, waitingChanged);
    return m_cancelled() || m_watch.timedOut;
}

void CallWindow::OnProgress(uintptr_t bytes, intptr_t total)
{
    // An empty step is no progress: the text receive reports one after each
    // second of silence, and the silence goes on.
    if (bytes == 0)
        return;
    m_progress.bytes += bytes;
    if (m_knownTotal == 0)
        m_progress.total = total > 0 ? static_cast<uint64_t>(total) : 0;
    m_lastProgress = m_now();
    const bool waitEnded = !m_progress.waiting.empty();
    m_progress.waiting.clear();
    m_sink.Progressed(m_progress, waitEnded);
}

}  // namespace core
