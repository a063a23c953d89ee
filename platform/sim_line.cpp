/*
 * Models a serial cable on a virtual clock. Bytes for the PC wait in a deque stamped with their
 * arrival time, and Read and Readable take only those whose time has been reached. PC writes,
 * signal changes and line states are appended to logs, and writes and signal changes are passed to
 * the peer. Bytes held in the driver drain at the line's speed unless CTS holds them, and Vanish
 * and Replug model the device going away.
 */
#include "sim_line.h"

#include <algorithm>
#include <cstring>

#include "clock_order.h"

SimLine::SimLine()
    : m_peer(nullptr),
      m_heldBytes(0),
      m_heldSince(0),
      m_dtr(false),
      m_rts(false),
      m_cts(true),
      m_open(false),
      m_openCount(0),
      m_purgeCount(0),
      m_writeLimit(0),
      m_stallWrites(false),
      m_failStatus(false),
      m_failReads(false),
      m_failedWritesLeft(0),
      m_present(true),
      m_vanishScheduled(false),
      m_vanishAt(0),
      m_losses(0)
{
    std::memset(&m_state, 0, sizeof m_state);
}

void SimLine::SendToPc(const uint8_t *data, size_t size, uint32_t arriveAt)
{
    if (!m_present)
        return;
    // Arrival times never go backwards: a byte given an earlier time than the last queued one
    // takes that later time, so the front-first reads keep the sending order.
    if (!m_toPc.empty() && MsPast(m_toPc.back().time, arriveAt) > 0)
        arriveAt = m_toPc.back().time;
    for (size_t i = 0; i < size; ++i)
        m_toPc.push_back({arriveAt, data[i]});
}

void SimLine::SendToPc(std::initializer_list<uint8_t> bytes, uint32_t arriveAt)
{
    std::vector<uint8_t> v(bytes);
    SendToPc(v.data(), v.size(), arriveAt);
}

std::vector<uint8_t> SimLine::FromPcValues() const
{
    std::vector<uint8_t> values;
    values.reserve(m_fromPc.size());
    for (const SimByte &b : m_fromPc)
        values.push_back(b.value);
    return values;
}

void SimLine::Open(uint32_t now)
{
    (void)now;
    m_open = true;
    ++m_openCount;
}

void SimLine::Close(uint32_t now)
{
    (void)now;
    m_open = false;
    m_heldBytes = 0;  // discarded with the port
}

size_t SimLine::Readable(uint32_t now) const
{
    size_t n = 0;
    // Stops at the first byte not yet due; the non-decreasing times mean no later byte can be due.
    for (const Pending &p : m_toPc) {
        if (!TimeReached(now, p.time))
            break;
        ++n;
    }
    return n;
}

size_t SimLine::Read(uint32_t now, uint8_t *buffer, size_t count)
{
    size_t n = 0;
    while (n < count && !m_toPc.empty() && TimeReached(now, m_toPc.front().time)) {
        buffer[n++] = m_toPc.front().value;
        m_toPc.pop_front();
    }
    return n;
}

bool SimLine::NextArrival(uint32_t *time) const
{
    if (m_toPc.empty())
        return false;
    *time = m_toPc.front().time;
    return true;
}

void SimLine::Write(uint32_t now, const uint8_t *data, size_t size)
{
    // Each byte keeps the parity in force when it was written, so a later state change does not
    // alter the record.
    for (size_t i = 0; i < size; ++i)
        m_fromPc.push_back({now, data[i], m_state.Parity});
    if (m_peer != nullptr)
        m_peer->OnReceive(*this, now, data, size);
}

void SimLine::SetSignal(uint32_t now, bool isDtr, bool on)
{
    (isDtr ? m_dtr : m_rts) = on;
    // Both lines are logged after every call, even when the value did not change.
    m_signals.push_back({now, m_dtr, m_rts});
    if (m_peer != nullptr)
        m_peer->OnSignals(*this, now);
}

void SimLine::ApplyState(uint32_t now, const LineState &state)
{
    m_state = state;
    m_states.push_back({now, state});
}

void SimLine::PurgeInput(uint32_t now)
{
    (void)now;
    ++m_purgeCount;
    // Only what has already arrived is discarded; bytes still on their way
    // arrive afterwards.
    while (!m_toPc.empty() && TimeReached(now, m_toPc.front().time))
        m_toPc.pop_front();
}

void SimLine::HoldInDriver(uint32_t bytes, uint32_t now)
{
    m_heldBytes = bytes;
    m_heldSince = now;
}

uint32_t SimLine::HeldInDriver(uint32_t now)
{
    // Counted from the hold, or from the last look at which CTS held them
    // (CTS is seen only when looked at).
    const uint64_t bitsPerSecond = m_state.BaudRate;
    // While CTS holds or the speed is zero, the held count is rebased to now, so time spent held
    // is never later counted as draining.
    if ((m_state.fOutxCtsFlow && !m_cts) || bitsPerSecond == 0) {
        m_heldBytes = HeldAt(now);
        m_heldSince = now;
        return m_heldBytes;
    }
    return HeldAt(now);
}

uint32_t SimLine::HeldAt(uint32_t now) const
{
    const uint64_t bitsPerSecond = m_state.BaudRate;
    if ((m_state.fOutxCtsFlow && !m_cts) || bitsPerSecond == 0)
        return m_heldBytes;
    // The divisor is 11 bits per byte times 1000 ms: at 9600 baud, 100 ms drains 100*9600/11000 =
    // 87 bytes, so 200 held leaves 113.
    const uint64_t left = static_cast<uint32_t>(now - m_heldSince) * bitsPerSecond / 11000u;
    return left >= m_heldBytes ? 0 : m_heldBytes - static_cast<uint32_t>(left);
}

void SimLine::NoteDrain(uint32_t start, uint32_t end, size_t signalsBefore, size_t statesBefore)
{
    m_drains.push_back({start, end, signalsBefore, statesBefore});
}

void SimLine::Vanish()
{
    // A due schedule is cleared even when the device is already gone, and a second loss is not
    // counted.
    m_vanishScheduled = false;
    if (!m_present)
        return;
    m_present = false;
    ++m_losses;
    // Queued bytes are lost, and SendToPc drops anything sent while absent.
    m_toPc.clear();
}

void SimLine::VanishAt(uint32_t time)
{
    m_vanishScheduled = true;
    m_vanishAt = time;
}

void SimLine::Replug()
{
    m_vanishScheduled = false;
    // The loss count is left alone, so a port open across the loss still sees it as gone.
    m_present = true;
}

void SimLine::Update(uint32_t now)
{
    if (m_vanishScheduled && TimeReached(now, m_vanishAt))
        Vanish();
}
