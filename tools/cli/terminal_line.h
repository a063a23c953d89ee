// The sink of a link call's window on the terminal: the progress line on
// standard error (only when that is a terminal), redrawn at most every
// 100 ms, and ended when the call returns.
#ifndef TESSALINK_CLI_TERMINAL_LINE_H
#define TESSALINK_CLI_TERMINAL_LINE_H

#include <chrono>
#include <string>

#include "call_window.h"
#include "progress_text.h"

namespace cli {

class TerminalLine : public core::CallSink {
public:
    explicit TerminalLine(bool draw);

    // What the line shows first, e.g. the files that move now.
    void SetLabel(const std::string &label) { m_state.label = label; }

    void Polled(const core::CallProgress &progress, bool waitingChanged) override;
    void Progressed(const core::CallProgress &progress, bool waitEnded) override;

    // Ends the line, if one was drawn.
    void Finish();

    // Whether progress lines belong on standard error.
    static bool StandardErrorIsTerminal();

private:
    void Take(const core::CallProgress &progress);
    void Draw(bool evenIfRecent);

    ProgressState m_state;
    bool m_draw;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
};

}  // namespace cli

#endif
