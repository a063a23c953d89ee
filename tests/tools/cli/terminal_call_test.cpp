// A call run from the terminal: Ctrl-C reaches the library as a cancel.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "cancel_signal.h"
#include "terminal_call.h"

namespace {

intptr_t Send(KIVO_HWND window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
{
    return window->proc(window->context, message, wParam, lParam);
}

TEST(TerminalCall, CtrlCTurnsThePollIntoACancel)
{
    cli::InstallCancelHandler();
    cli::TerminalLine line(false);
    cli::RunWithWindow({"mode 2, /dev/null", 0, ""}, 0, line, [](KIVO_HWND window) {
        EXPECT_EQ(Send(window, WM_LINK_POLL), 0);
        std::raise(SIGINT);
        EXPECT_TRUE(cli::CancelRequested());
        EXPECT_NE(Send(window, WM_LINK_POLL), 0);
        EXPECT_NE(Send(window, WM_LINK_POLL), 0);
        return KIVO_CANCELLED;
    });
}

// For the waits in which the library polls no more.
TEST(TerminalCallDeathTest, ASecondCtrlCEndsTheToolAtOnce)
{
    EXPECT_EXIT(
        {
            cli::InstallCancelHandler();
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
