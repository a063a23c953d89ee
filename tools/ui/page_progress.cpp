/*
 * Rate-limits a call's progress reports for the page: Progressed reports when 100 ms have passed
 * since the last report or a wait ended, Polled only when the waiting text changes, and Flush
 * sends the final state once.
 */
#include "page_progress.h"

#include <utility>

namespace ui {

PageProgress::PageProgress(Report report) : m_report(std::move(report)), m_lastReport() {}

void PageProgress::Polled(const core::CallProgress &progress, bool waitingChanged)
{
    if (waitingChanged)
        Tell(progress, std::chrono::steady_clock::now());
}

void PageProgress::Progressed(const core::CallProgress &progress, bool waitEnded)
{
    const auto now = std::chrono::steady_clock::now();
    if (waitEnded || now - m_lastReport >= kReportInterval)
        Tell(progress, now);
}

void PageProgress::Tell(const core::CallProgress &progress, std::chrono::steady_clock::time_point now)
{
    m_lastReport = now;
    m_told = progress;
    m_report(progress);
}

void PageProgress::Flush(core::CallProgress progress)
{
    progress.waiting.clear();
    // Reports only if the page would otherwise be left with stale counts or a waiting text.
    if (progress.bytes != m_told.bytes || progress.total != m_told.total || !m_told.waiting.empty())
        Tell(progress, std::chrono::steady_clock::now());
}

}  // namespace ui
