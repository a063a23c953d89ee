// The one window of every front end's link calls: progress in, the wait told,
// cancel and time-out out. Time is the test's own: no test waits for a
// silence or a time-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_window.h"

namespace {

using Clock = core::CallWindow::Clock;

// Calls the window's procedure directly with its own context, delivering a message without any
// message loop.
intptr_t Send(KIVO_HWND window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
{
    return window->proc(window->context, message, wParam, lParam);
}

// What the window told its sink, one entry per message.
struct RecordingSink : core::CallSink {
    // One entry per sink call. poll tells a Polled call from a Progressed one.
    struct News {
        bool poll;
        core::CallProgress progress;
        bool flag;  // waitingChanged for a poll, waitEnded for progress
    };
    std::vector<News> news;

    void Polled(const core::CallProgress &progress, bool waitingChanged) override
    {
        news.push_back({true, progress, waitingChanged});
    }
    void Progressed(const core::CallProgress &progress, bool waitEnded) override
    {
        news.push_back({false, progress, waitEnded});
    }
};

// A window on a clock that moves only when the test says.
struct WindowOnTestClock {
    // The cancel callback reads *cancel only when a flag was given. The clock callback returns the
    // test's own now, so time moves only through PollAfter.
    explicit WindowOnTestClock(core::WaitPolicy policy, uint64_t knownTotal = 0, bool *cancel = nullptr)
        : window(std::move(policy), knownTotal, [cancel] { return cancel != nullptr && *cancel; }, sink,
                 [this] { return now; })
    {
    }
    // Advances the test clock, then polls. A nonzero result is the window asking the library to
    // cancel.
    intptr_t PollAfter(double seconds)
    {
        now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        return Send(window.Handle(), WM_LINK_POLL);
    }

    // now and sink are declared before window, so they are constructed before the window's
    // constructor receives them.
    Clock::time_point now{};
    RecordingSink sink;
    core::CallWindow window;
};

const core::WaitPolicy kPolicy{"mode 2, /dev/pts/3", 0, " (Ctrl-C cancels)"};

TEST(CallWindow, AddsUpTheBytesOfEveryStep)
{
    WindowOnTestClock test(kPolicy);
    // wParam is the bytes of one step and lParam the total. The steps add up to 253 + 0 + 747 =
    // 1000.
    EXPECT_EQ(Send(test.window.Handle(), WM_LINK_PROGRESS, 253, 1000), 0);
    EXPECT_EQ(Send(test.window.Handle(), WM_LINK_PROGRESS, 0, 0), 0);
    EXPECT_EQ(Send(test.window.Handle(), WM_LINK_PROGRESS, 747, 1000), 0);
    EXPECT_EQ(test.window.Progress().bytes, 1000u);
    EXPECT_EQ(test.window.Progress().total, 1000u);
}

TEST(CallWindow, AKnownTotalStandsOverTheMessagesTotals)
{
    WindowOnTestClock test(kPolicy, 5000);
    // The known total of 5000 overrides the message's 300. Without one, the latest message total
    // wins, so the later 0 replaces the 300.
    Send(test.window.Handle(), WM_LINK_PROGRESS, 100, 300);
    EXPECT_EQ(test.window.Progress().total, 5000u);
    WindowOnTestClock unknown(kPolicy);
    Send(unknown.window.Handle(), WM_LINK_PROGRESS, 100, 300);
    Send(unknown.window.Handle(), WM_LINK_PROGRESS, 100, 0);
    EXPECT_EQ(unknown.window.Progress().total, 0u);
}

TEST(CallWindow, SaysWhatItWaitsForAfterTwoSecondsOfSilenceUntilTheHandheldSpeaks)
{
    WindowOnTestClock test(kPolicy);
    EXPECT_EQ(test.PollAfter(1.9), 0);
    EXPECT_EQ(test.window.Progress().waiting, "");
    EXPECT_FALSE(test.sink.news.back().flag);
    // After 2.1 s of silence the wait text appears, and the flag is set because the words changed.
    // At 2.2 s it still reads "2 s", so the flag is clear; at 3.2 s it reads "3 s" and the flag is
    // set again.
    EXPECT_EQ(test.PollAfter(0.2), 0);
    EXPECT_EQ(test.window.Progress().waiting, "waiting 2 s of about 360 (Ctrl-C cancels): handheld in link mode? mode 2, /dev/pts/3");
    EXPECT_TRUE(test.sink.news.back().flag);
    test.PollAfter(0.1);
    EXPECT_FALSE(test.sink.news.back().flag) << "the same words are no news";
    test.PollAfter(1);
    EXPECT_TRUE(test.sink.news.back().flag);

    // Progress with bytes clears the wait text and reports the end of the wait once. The next
    // progress reports no end.
    Send(test.window.Handle(), WM_LINK_PROGRESS, 10, 0);
    EXPECT_EQ(test.window.Progress().waiting, "");
    EXPECT_FALSE(test.sink.news.back().poll);
    EXPECT_TRUE(test.sink.news.back().flag) << "the wait ended";
    Send(test.window.Handle(), WM_LINK_PROGRESS, 10, 0);
    EXPECT_FALSE(test.sink.news.back().flag);
    // The silence count restarted at the progress, so 1.5 s later no wait text shows.
    EXPECT_EQ(test.PollAfter(1.5), 0);
    EXPECT_EQ(test.window.Progress().waiting, "") << "the silence counts from the last progress";
}

TEST(CallWindow, WithoutAPlaceToNameSaysNothingOfTheWait)
{
    // With an empty place, the wait is never told, even after 10 s.
    WindowOnTestClock test({"", 0, ""});
    test.PollAfter(10);
    EXPECT_EQ(test.window.Progress().waiting, "");
    EXPECT_FALSE(test.sink.news.back().flag);
}

TEST(CallWindow, TheTimeOutCancelsAfterSoLongWithoutProgressAndStaysSo)
{
    WindowOnTestClock test({"mode 0, /dev/ttyS0", 30, ""});
    EXPECT_EQ(test.PollAfter(29), 0);
    Send(test.window.Handle(), WM_LINK_PROGRESS, 1, 0);
    // After progress, 29.9 s of silence still polls 0, and the shown seconds read 30.
    EXPECT_EQ(test.PollAfter(29.9), 0) << "progress starts the count again";
    EXPECT_EQ(test.window.Progress().waiting, "waiting 30 s of 30: handheld in link mode? mode 0, /dev/ttyS0");
    // Reaching 30 s without progress makes the poll cancel, and the time-out stays set: later
    // progress and a poll at zero elapsed time still cancel.
    EXPECT_NE(test.PollAfter(0.1), 0);
    EXPECT_TRUE(test.window.Watch().timedOut);
    Send(test.window.Handle(), WM_LINK_PROGRESS, 1, 0);
    EXPECT_NE(test.PollAfter(0), 0);
}

TEST(CallWindow, NotesTheLongestSilence)
{
    WindowOnTestClock test(kPolicy);
    // Polls alone do not end a silence. 5 + 7 = 12 s of silence passes before the progress, which
    // makes the later 3 s the shorter one.
    test.PollAfter(5);
    test.PollAfter(7);
    Send(test.window.Handle(), WM_LINK_PROGRESS, 1, 0);
    test.PollAfter(3);
    EXPECT_DOUBLE_EQ(test.window.Watch().longestSilence, 12);
    EXPECT_FALSE(test.window.Watch().timedOut);
}

TEST(CallWindow, TheFrontEndsCancelAnswersThePoll)
{
    bool cancel = false;
    WindowOnTestClock test(kPolicy, 0, &cancel);
    EXPECT_EQ(test.PollAfter(0), 0);
    cancel = true;
    // A cancel from the front end is answered at once, but it is not recorded as a time-out.
    EXPECT_NE(test.PollAfter(0), 0);
    EXPECT_FALSE(test.window.Watch().timedOut);
}

// The text receive reports a step of 0 bytes after each second of silence:
// that is silence, not progress (issue 28).
TEST(CallWindow, AnEmptyStepIsNoProgressTheSilenceGoesOn)
{
    WindowOnTestClock test({"mode 2, /dev/pts/3", 3, ""});
    for (int second = 1; second <= 2; ++second) {
        // Each second of silence is followed by a step of zero bytes. After 2 s the text reads "2
        // s of 3", and the third second reaches the 3 s time-out.
        EXPECT_EQ(test.PollAfter(1), 0);
        Send(test.window.Handle(), WM_LINK_PROGRESS, 0, 0);
    }
    EXPECT_EQ(test.window.Progress().waiting, "waiting 2 s of 3: handheld in link mode? mode 2, /dev/pts/3")
        << "the wait is told through the empty steps";
    EXPECT_NE(test.PollAfter(1), 0) << "the time-out counts the silence, empty steps and all";
    EXPECT_TRUE(test.window.Watch().timedOut);
    EXPECT_EQ(test.window.Progress().bytes, 0u);
}

// However long a transfer lasts, it is never cut off while bytes flow.
TEST(CallWindow, ATransferThatKeepsMovingIsNeverCutOff)
{
    WindowOnTestClock test({"mode 1, /dev/pts/3", 5, ""});
    // 100 polls 0.5 s apart make 50 s, ten times the 5 s time-out. No poll may cancel because each
    // step brings bytes, and 100 steps of 100 bytes add up to 10000.
    for (int step = 0; step < 100; ++step) {
        ASSERT_EQ(test.PollAfter(0.5), 0) << "after " << (step + 1) * 0.5 << " s of a moving transfer";
        Send(test.window.Handle(), WM_LINK_PROGRESS, 100, 10000);
    }
    EXPECT_FALSE(test.window.Watch().timedOut);
    EXPECT_EQ(test.window.Progress().bytes, 10000u);
}

}  // namespace
