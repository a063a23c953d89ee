/*
 * Draws a link call's progress as one line on standard error, rewritten in place. Each sink call
 * copies the window's figures into m_state, and Draw redraws at most every 100 ms unless told to
 * draw anyway. Finish leaves the last figures on a line of their own, or wipes a line that showed
 * no data.
 */
#include "terminal_line.h"

#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr unsigned kDefaultColumns = 80;

unsigned TerminalColumns()
{
    struct winsize size = {};
    // A failed query, or a width of 0, falls back to 80 columns.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultColumns;
}

}  // namespace

TerminalLine::TerminalLine(bool draw)
    : m_draw(draw), m_start(std::chrono::steady_clock::now()), m_lastDraw(m_start)
{
}

bool TerminalLine::StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void TerminalLine::Take(const core::CallProgress &progress)
{
    m_state.done = progress.bytes;
    m_state.total = progress.total;
    m_state.waiting = progress.waiting;
}

void TerminalLine::Polled(const core::CallProgress &progress, bool)
{
    Take(progress);
    Draw(false);
}

void TerminalLine::Progressed(const core::CallProgress &progress, bool)
{
    Take(progress);
    ++m_state.tick;
    // Drawn anyway once a known total is reached, so the final figures show even within 100 ms of
    // the last drawing.
    Draw(m_state.total != 0 && m_state.done >= m_state.total);
}

void TerminalLine::Draw(bool evenIfRecent)
{
    if (!m_draw)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!evenIfRecent && now - m_lastDraw < kRedrawInterval)
        return;
    // tick also advances on each redraw the interval allows, not only on progress messages.
    if (!evenIfRecent)
        ++m_state.tick;
    m_lastDraw = now;
    m_state.seconds = std::chrono::duration<double>(now - m_start).count();
    // The carriage return goes back to the line's start, and ESC[K erases whatever a longer
    // earlier line left to the right.
    std::fprintf(stderr, "\r%s\033[K", ProgressLine(m_state, TerminalColumns()).c_str());
    std::fflush(stderr);
    m_drawn = true;
}

void TerminalLine::Finish()
{
    if (!m_drawn)
        return;
    m_drawn = false;
    if (m_state.done == 0) {  // only the spinner of a call that moves no data
        std::fputs("\r\033[K", stderr);
        return;
    }
    // A forced draw, so the figures left on screen are the last ones taken.
    Draw(true);
    std::fputc('\n', stderr);
}

}  // namespace cli
