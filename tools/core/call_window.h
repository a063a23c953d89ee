// The window a front end hands a link export: it counts the bytes the call
// moves, notes how long the handheld stays silent, says what the call waits
// for, and answers the library's poll with a cancel, the front end's own or
// that of the time-out. A sink shows the news: the terminal's progress line,
// or the page's events.
#ifndef TESSALINK_CORE_CALL_WINDOW_H
#define TESSALINK_CORE_CALL_WINDOW_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "tessalink.h"

namespace core {

// What a window says while the handheld is silent, and when it gives up.
struct WaitPolicy {
    // e.g. "mode 2, /dev/pts/3, 115200 bit/s": where the handheld is awaited;
    // "": the window says nothing of the wait.
    std::string where;
    double timeoutSeconds = 0;  // > 0: cancel after so long without progress
    std::string aside;          // said after the figures, e.g. " (Ctrl-C cancels)"
};

// What a window says after silence seconds without progress: "waiting 5 s
// of 30<aside>: handheld in link mode? <where>".
std::string WaitingText(double silence, const WaitPolicy &policy);

// What a call's window saw: the words of a failure take it into account.
struct CallWatch {
    double longestSilence = 0;  // seconds without progress, the longest stretch
    bool timedOut = false;      // the window cancelled for the time-out
};

struct CallProgress {
    uint64_t bytes = 0;
    uint64_t total = 0;    // 0: not known
    std::string waiting;   // "" while the handheld is not silent
};

class CallSink {
public:
    virtual ~CallSink() = default;
    // At every poll of the library; waitingChanged: progress.waiting is new.
    virtual void Polled(const CallProgress &progress, bool waitingChanged) = 0;
    // At every progress message; waitEnded: the call was waiting until now.
    virtual void Progressed(const CallProgress &progress, bool waitEnded) = 0;
};

class CallWindow {
public:
    using Clock = std::chrono::steady_clock;
    using Cancelled = std::function<bool()>;

    // knownTotal: the bytes the whole call moves, when the caller knows better
    // than each message (several files); 0 to take the messages' totals.
    // cancelled: asked at each poll. now: the clock (tests give their own).
    CallWindow(WaitPolicy policy, uint64_t knownTotal, Cancelled cancelled, CallSink &sink,
               std::function<Clock::time_point()> now = Clock::now);
    CallWindow(const CallWindow &) = delete;
    CallWindow &operator=(const CallWindow &) = delete;

    KIVO_HWND Handle() { return &m_record; }
    const CallProgress &Progress() const { return m_progress; }
    const CallWatch &Watch() const { return m_watch; }

    // After this long without progress, the window says what it waits for.
    static constexpr double kWaitShownAfterSeconds = 2;

private:
    static intptr_t Proc(void *context, uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool Poll();
    void OnProgress(uintptr_t bytes, intptr_t total);

    KIVO_WINDOW m_record;
    WaitPolicy m_policy;
    uint64_t m_knownTotal;
    Cancelled m_cancelled;
    CallSink &m_sink;
    std::function<Clock::time_point()> m_now;
    CallProgress m_progress;
    CallWatch m_watch;
    Clock::time_point m_lastProgress;
};

}  // namespace core

#endif
