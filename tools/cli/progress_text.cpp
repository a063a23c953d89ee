/*
 * Formats the progress line and the end summary of transfers. ProgressLine puts the label first,
 * then either the waiting text or Figures. When the total is unknown, Figures shows a spinner with
 * the bytes and the rate. Otherwise it shows the share, the bytes, the rate and the time left,
 * with a bar in front only when it fits. ByteCount scales every size into binary units.
 */
#include "progress_text.h"

#include <algorithm>
#include <cstdio>

namespace cli {

namespace {

constexpr size_t kMinBarWidth = 10;
constexpr size_t kMaxBarWidth = 40;
constexpr char kSpinner[] = "|/-\\";

std::string Rate(const ProgressState &state)
{
    // The rate is the mean since the start, done divided by seconds; with no time elapsed it
    // returns nothing rather than dividing by zero.
    if (state.seconds <= 0)
        return "";
    return "  " + ByteCount(static_cast<uint64_t>(static_cast<double>(state.done) / state.seconds)) + "/s";
}

// " 1:05 left", once the rate says something.
std::string TimeLeft(const ProgressState &state)
{
    // No estimate is given before one full second, or when there is nothing done or left. For
    // example, 40000 of 100000 bytes after 4 s is 10000 B/s, which leaves 6 s, shown as "0:06
    // left".
    if (state.total == 0 || state.done == 0 || state.done >= state.total || state.seconds < 1)
        return "";
    const double rate = static_cast<double>(state.done) / state.seconds;
    const auto left = static_cast<unsigned long>(static_cast<double>(state.total - state.done) / rate + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "  %lu:%02lu left", left / 60, left % 60);
    return text;
}

}  // namespace

std::string ByteCount(uint64_t bytes)
{
    static const char *const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    size_t unit = 0;
    // The value is divided until it falls below 1024 or reaches TiB, the last unit: 1536 gives
    // "1.5 KiB", and sizes of 1024 TiB and above stay in TiB.
    while (value >= 1024 && unit + 1 < sizeof units / sizeof units[0]) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

namespace {

std::string Figures(const ProgressState &state, size_t room)
{
    std::string line;
    if (state.total == 0) {
        // tick % 4 steps through the four spinner characters.
        line = std::string(1, kSpinner[state.tick % 4]) + " " + ByteCount(state.done) + Rate(state);
    } else {
        // done is clamped to total, so the share never passes 100% and the bar never overfills.
        const uint64_t done = std::min(state.done, state.total);
        const unsigned percent = static_cast<unsigned>(done * 100 / state.total);
        char share[8];
        std::snprintf(share, sizeof share, "%3u%%", percent);
        const std::string figures =
            std::string(share) + "  " + ByteCount(done) + " / " + ByteCount(state.total) + Rate(state) +
            TimeLeft(state);
        line = figures;
        // The bar needs room for the figures, its two brackets and a space (the 3), plus at least
        // ten cells, and it grows to at most forty. For example, room 60 with 30 figure characters
        // gives width 27, and half done fills 13 cells.
        if (room >= figures.size() + kMinBarWidth + 3) {
            const size_t width = std::min(room - figures.size() - 3, kMaxBarWidth);
            const size_t filled = static_cast<size_t>(done * width / state.total);
            line = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " + figures;
        }
    }
    return line;
}

}  // namespace

std::string ProgressLine(const ProgressState &state, unsigned columns)
{
    // One column is kept free so the line never reaches the terminal's last column; zero columns
    // gives an empty line.
    const size_t room = columns > 0 ? columns - 1 : 0;
    const std::string label = state.label.empty() ? "" : state.label + "  ";
    std::string line = label + (state.waiting.empty() ? Figures(state, room > label.size() ? room - label.size() : 0)
                                                      : state.waiting);
    // This final cut also clips a long label or waiting text.
    if (line.size() > room)
        line.resize(room);
    return line;
}

std::string FilesSummary(size_t filesDone, size_t filesPlanned, uint64_t bytes, double seconds)
{
    std::string text = std::to_string(filesDone);
    if (filesDone != filesPlanned)
        text += " of " + std::to_string(filesPlanned);
    // The plural follows the planned count, so a stopped run reads "1 of 3 files".
    text += filesPlanned == 1 ? " file, " : " files, ";
    // The exact byte count is added only when the size is shown in a unit larger than bytes.
    text += bytes < 1024 ? ByteCount(bytes) : ByteCount(bytes) + " (" + std::to_string(bytes) + " bytes)";
    char time[32];
    std::snprintf(time, sizeof time, " in %.1f s", seconds);
    return text + time;
}

}  // namespace cli
