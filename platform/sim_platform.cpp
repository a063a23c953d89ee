/*
 * Implements the platform over a virtual millisecond clock and a map from port number to port
 * entries. Handles are port numbers offset by 0x10000, and every serial call resolves through
 * LineOf, which first applies any due vanishing and then compares the line's loss count with the
 * count taken at open. The clock moves only through Advance, reached from Sleep, WaitReadable and
 * stalled writes, and each step tells every attached peer. Files delegate to POSIX calls, except
 * append files, which are kept in memory by path.
 */
#include "sim_platform.h"

#include <cstdio>
#include <cstdlib>

#include "mode_text.h"
#include "output_drain.h"
#include "posix_file.h"
#include "window_record.h"

namespace {
// One day: 86,400,000 ms, which fits in 32 bits.
constexpr uint32_t kDefaultTimeLimitMs = 24u * 60u * 60u * 1000u;
}  // namespace

SimPlatform::SimPlatform(uint32_t startTime)
    : m_now(startTime), m_start(startTime), m_timeLimit(kDefaultTimeLimitMs), m_readWaits(0)
{
}

void SimPlatform::AttachPort(int port, SimLine *line)
{
    // Attaching again replaces the entry and marks it closed.
    m_ports[port] = Port{line, false, 0};
}

void SimPlatform::AddPlainFile(int port)
{
    m_ports[port] = Port{nullptr, false, 0};
}

void SimPlatform::Advance(uint32_t ms)
{
    m_now += ms;
    // The unsigned difference survives the wrap: from a start of 0xFFFFFF00, a clock of 0x100 is
    // 512 ms on.
    if (m_now - m_start > m_timeLimit) {
        std::fprintf(stderr, "simulated platform: %u ms of virtual time passed; stopping a test "
                             "that would wait for ever\n", m_now - m_start);
        std::abort();
    }
    for (auto &entry : m_ports) {
        SimLine *line = entry.second.line;
        // The line is updated before its peer hears the time, so a vanishing due now has already
        // happened when the peer runs.
        if (line != nullptr)
            line->Update(m_now);
        if (line != nullptr && line->Peer() != nullptr)
            line->Peer()->OnTime(*line, m_now);
    }
}

// Handles are the port numbers, offset so that none is all bits set.
SimPlatform::Port *SimPlatform::Find(PortHandle handle)
{
    // Closed ports resolve to null as unknown ones do.
    auto it = m_ports.find(static_cast<int>(handle - 0x10000));
    if (it == m_ports.end() || !it->second.open)
        return nullptr;
    return &it->second;
}

SimLine *SimPlatform::LineOf(PortHandle handle)
{
    Port *port = Find(handle);
    if (port == nullptr || port->line == nullptr || Gone(*port))
        return nullptr;
    return port->line;
}

bool SimPlatform::Gone(Port &port)
{
    if (port.line == nullptr)
        return false;
    port.line->Update(m_now);
    // Replug never resets the loss count, so once this differs the open port stays gone.
    return port.line->Losses() != port.lossesAtOpen;
}

PortHandle SimPlatform::OpenPort(int port)
{
    auto it = m_ports.find(port);
    // Only one open handle per port at a time.
    if (it == m_ports.end() || it->second.open)
        return kInvalidPort;
    SimLine *line = it->second.line;
    if (line != nullptr) {
        line->Update(m_now);
        if (!line->Present())
            return kInvalidPort;
        it->second.lossesAtOpen = line->Losses();
        line->Open(m_now);
    }
    it->second.open = true;
    // Port 3 gives handle 0x10003.
    return static_cast<PortHandle>(port) + 0x10000;
}

bool SimPlatform::IsCharDevice(PortHandle handle)
{
    Port *port = Find(handle);
    return port != nullptr && port->line != nullptr;
}

namespace {

class SimOutputQueue final : public OutputQueue {
public:
    SimOutputQueue(SimPlatform &platform, SimLine &line) : m_platform(platform), m_line(line) {}
    bool Queued(uint32_t &bytes) override
    {
        // While CTS holds, each poll rebases the held count.
        bytes = m_line.HeldInDriver(m_platform.Now());
        return true;
    }
    uint32_t NowMs() override { return m_platform.Now(); }
    void SleepMs(uint32_t ms) override { m_platform.Sleep(ms); }

private:
    SimPlatform &m_platform;
    SimLine &m_line;
};

}  // namespace

bool SimPlatform::DrainOutput(PortHandle handle)
{
    SimLine *line = LineOf(handle);
    if (line == nullptr)
        return false;
    // The counts are taken before the drain, whose sleeps go through Sleep and move the clock, so
    // the drain record spans its virtual duration.
    const uint32_t start = m_now;
    const size_t signals = line->Signals().size();
    const size_t states = line->States().size();
    SimOutputQueue queue(*this, *line);
    const bool emptied = ::DrainOutput(queue, line->m_state.BaudRate);
    line->NoteDrain(start, m_now, signals, states);
    return emptied;
}

void SimPlatform::ClosePort(PortHandle handle)
{
    Port *port = Find(handle);
    if (port == nullptr)
        return;
    port->open = false;
    // Closing drops bytes still held in the driver, and it also works on a port whose device has
    // gone.
    if (port->line != nullptr)
        port->line->Close(m_now);
}

bool SimPlatform::BuildLineState(const char *modeText, LineState &state)
{
    return ParseModeText(modeText, state);
}

int SimPlatform::SetLineState(PortHandle handle, const LineState &state)
{
    SimLine *line = LineOf(handle);
    if (line == nullptr)
        return 0;
    line->ApplyState(m_now, state);
    return 1;
}

int SimPlatform::GetLineState(PortHandle handle, LineState &state)
{
    SimLine *line = LineOf(handle);
    if (line == nullptr)
        return 0;
    state = line->m_state;
    return 1;
}

// Nothing to set: simulated reads return at once.
void SimPlatform::SetTimeouts(PortHandle) {}

int SimPlatform::ReadPort(PortHandle handle, void *buffer, uint32_t count, uint32_t *got)
{
    *got = 0;
    SimLine *line = LineOf(handle);
    // An injected read failure leaves the device present, so DeviceGone stays false.
    if (line == nullptr || line->m_failReads)
        return 0;
    *got = static_cast<uint32_t>(line->Read(m_now, static_cast<uint8_t *>(buffer), count));
    return 1;
}

int SimPlatform::WritePort(PortHandle handle, const void *data, uint32_t count, uint32_t *written)
{
    *written = 0;
    SimLine *line = LineOf(handle);
    if (line == nullptr)
        return 0;
    // Each failing call uses up one of the count set by FailWrites.
    if (line->m_failedWritesLeft > 0) {
        --line->m_failedWritesLeft;
        return 0;
    }
    bool ctsHeld = line->m_state.fOutxCtsFlow && !line->m_cts;
    // Stalled or CTS-held writes cost the full write limit of virtual time and succeed with
    // nothing written, as a write time-out does.
    if (line->m_stallWrites || ctsHeld) {
        Advance(kWriteLimitMs);
        return 1;
    }
    uint32_t n = count;
    if (line->m_writeLimit != 0 && n > line->m_writeLimit)
        n = static_cast<uint32_t>(line->m_writeLimit);
    line->Write(m_now, static_cast<const uint8_t *>(data), n);
    *written = n;
    return 1;
}

bool SimPlatform::DeviceGone(PortHandle handle)
{
    Port *port = Find(handle);
    return port != nullptr && Gone(*port);
}

void SimPlatform::WaitReadable(PortHandle handle, uint32_t ms)
{
    ++m_readWaits;
    SimLine *line = LineOf(handle);
    if (line != nullptr && line->Readable(m_now) > 0)
        return;
    uint32_t step = ms;
    uint32_t arrival;
    // Waits only until the next queued byte arrives if that is sooner; with no line or no queued
    // bytes the whole ms passes.
    if (line != nullptr && line->NextArrival(&arrival) && arrival - m_now < step)
        step = arrival - m_now;
    Advance(step);
}

int SimPlatform::EscapeFunction(PortHandle handle, LineSignal signal)
{
    SimLine *line = LineOf(handle);
    if (line == nullptr)
        return 0;
    bool isDtr = signal == kSetDtr || signal == kClrDtr;
    // Set and clear of each line are told apart by the signal value, so kClrDtr gives DTR off.
    bool on = signal == kSetDtr || signal == kSetRts;
    line->SetSignal(m_now, isDtr, on);
    return 1;
}

int SimPlatform::Purge(PortHandle handle, uint32_t flags)
{
    SimLine *line = LineOf(handle);
    if (line == nullptr)
        return 0;
    // Only receive flags act; transmit flags are accepted and ignored.
    if ((flags & (kPurgeRxAbort | kPurgeRxClear)) != 0)
        line->PurgeInput(m_now);
    return 1;
}

int SimPlatform::QueryStatus(PortHandle handle, bool *ctsHold)
{
    *ctsHold = false;
    SimLine *line = LineOf(handle);
    if (line == nullptr || line->m_failStatus)
        return 0;
    *ctsHold = line->m_state.fOutxCtsFlow && !line->m_cts;
    return 1;
}

void SimPlatform::Sleep(uint32_t ms)
{
    // The sleep is recorded at its start, before the clock moves.
    m_sleeps.push_back({m_now, ms});
    Advance(ms);
}

intptr_t SimPlatform::SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam)
{
    return CallWindowRecord(window, message, wParam, lParam);
}

void SimPlatform::ShowMessage(const char *text)
{
    m_messages.emplace_back(text);
}

std::unique_ptr<PlatformFile> SimPlatform::OpenFile(const char *path, FileAccess access)
{
    return OpenPosixFile(path, access);
}

bool SimPlatform::FileExists(const char *path)
{
    return PosixFileExists(path);
}

namespace {

// A file in memory that only grows; its writes fail if told so.
class SimAppendFile final : public PlatformFile {
public:
    SimAppendFile(std::string &text, bool failWrites) : m_text(text), m_failWrites(failWrites) {}
    // Append files cannot be read.
    long Read(void *, size_t) override { return -1; }
    bool Write(const void *data, size_t count) override
    {
        if (m_failWrites)
            return false;
        m_text.append(static_cast<const char *>(data), count);
        return true;
    }
    int64_t Size() override { return static_cast<int64_t>(m_text.size()); }

private:
    std::string &m_text;
    bool m_failWrites;
};

}  // namespace

void SimPlatform::SetEnvironment(const std::string &name, const std::string &value)
{
    m_environment[name] = value;
}

std::unique_ptr<PlatformFile> SimPlatform::OpenAppendFile(const char *path)
{
    // Every attempt is counted, including refused paths and a null path.
    ++m_appendOpens;
    if (path == nullptr || m_refusedAppends.count(path) != 0)
        return nullptr;
    // The file writes into the map's string for the path; std::map keeps that reference valid as
    // other paths are added.
    return std::unique_ptr<PlatformFile>(
        new SimAppendFile(m_appended[path], m_failingAppends.count(path) != 0));
}

bool SimPlatform::GetEnvironment(const char *name, std::string &value)
{
    // Only names given through SetEnvironment exist; the process environment is never read.
    auto it = m_environment.find(name);
    if (it == m_environment.end())
        return false;
    value = it->second;
    return true;
}
