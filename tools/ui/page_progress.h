// The sink of a job's call window on the page's server: it passes the call's
// progress on to the page's events, at most every 100 ms, and at once when
// the handheld falls silent or speaks again.
#ifndef TESSALINK_UI_PAGE_PROGRESS_H
#define TESSALINK_UI_PAGE_PROGRESS_H

#include <chrono>
#include <functional>

#include "call_window.h"

namespace ui {

class PageProgress : public core::CallSink {
public:
    // report: called on the link thread with the news.
    using Report = std::function<void(const core::CallProgress &)>;
    explicit PageProgress(Report report);

    void Polled(const core::CallProgress &progress, bool waitingChanged) override;
    void Progressed(const core::CallProgress &progress, bool waitEnded) override;

    // After the call: reports the last progress, if it was not told yet,
    // with no waiting text.
    void Flush(core::CallProgress progress);

    static constexpr auto kReportInterval = std::chrono::milliseconds(100);

private:
    void Tell(const core::CallProgress &progress, std::chrono::steady_clock::time_point now);

    Report m_report;
    core::CallProgress m_told;
    std::chrono::steady_clock::time_point m_lastReport;  // long ago: the first progress is told at once
};

}  // namespace ui

#endif
