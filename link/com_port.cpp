/*
 * Wraps one serial port behind the current platform. Open allocates the work buffer first, opens
 * the port, refuses a handle that is no character device, then applies the line state and
 * timeouts. Close drains output, drops DTR and closes. Write and Read loop over platform calls and
 * poll the caller's window. They end by exception: 999 on a cancel, -999 when the device has gone
 * or a write stalls. The message setting is one process-wide atomic shared by every port; reads
 * and writes on a closed port return 0.
 */
#include "com_port.h"

#include <atomic>
#include <utility>

#include "../include/tessalink.h"
#include "deadline.h"
#include "my_exception.h"
#include "port_messages.h"
#include "waits.h"

namespace {

// KIVO_SetMessageBoxes: whether a port that cannot be used is told by the
// library's own message.
std::atomic<bool> g_messageBoxesShown{true};

// Only the message depends on the setting; the failure result of Open is 0 either way.
void ShowPortMessage(Platform &platform, const char *text)
{
    if (g_messageBoxesShown.load())
        platform.ShowMessage(text);
}

}  // namespace

bool SetPortMessagesShown(bool shown)
{
    // exchange swaps in the new value and returns the old one in one atomic step.
    return g_messageBoxesShown.exchange(shown);
}

CComPort::CComPort() : m_handle(kInvalidPort), m_notifyWindow(nullptr) {}

CComPort::~CComPort() = default;

int CComPort::Open(int port, const LineState *state)
{
    // Open while already open raises rather than returning 0, so the caller can tell it apart from
    // a port that cannot be opened.
    if (IsOpen())
        throw CMyException(KIVO_ERR_NO_CONNECTION);
    // The work buffer first: running out of memory opens nothing.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kWorkBufferSize]);
    Platform &platform = CurrentPlatform();
    m_handle = platform.OpenPort(port);
    if (m_handle == kInvalidPort) {
        ShowPortMessage(platform, kMsgCannotOpenPort);
        return 0;
    }
    if (!platform.IsCharDevice(m_handle)) {
        // Close(0) drains and drops DTR on the handle before closing it and resetting it to
        // kInvalidPort.
        ShowPortMessage(platform, kMsgPortAbnormal);
        Close(0);
        return 0;
    }
    if (state != nullptr)
        SetLineState(*state);
    platform.SetTimeouts(m_handle);
    // The buffer moves into the member only on success; on either failure path the local
    // unique_ptr frees it.
    m_buffer = std::move(buffer);
    return 1;
}

int CComPort::Close(int result)
{
    if (!IsOpen())
        return result;
    // What was written leaves before DTR drops, as it does on a line whose
    // writes return only once the bytes have gone.
    Platform &platform = CurrentPlatform();
    platform.DrainOutput(m_handle);
    DropDtr();
    platform.ClosePort(m_handle);
    // With the handle reset, a second Close just returns result.
    m_handle = kInvalidPort;
    m_buffer.reset();
    return result;
}

int CComPort::GetLineState(LineState &state)
{
    if (!IsOpen())
        return 0;
    return CurrentPlatform().GetLineState(m_handle, state);
}

int CComPort::SetLineState(const LineState &state)
{
    if (!IsOpen())
        return 0;
    const int result = CurrentPlatform().SetLineState(m_handle, state);
    // RTS and DTR are raised after every line state change, whatever the state or the platform's
    // result.
    RaiseRts();
    RaiseDtr();
    return result;
}

bool CComPort::CancelAsked()
{
    return HasNotifyWindow() &&
           CurrentPlatform().SendWindowMessage(m_notifyWindow, WM_LINK_POLL, 0, 0) != 0;
}

void CComPort::PollWindow()
{
    if (CancelAsked())
        throw CMyException(KIVO_CANCELLED);
}

void CComPort::RaiseRts()
{
    CurrentPlatform().EscapeFunction(m_handle, kSetRts);
}

void CComPort::DropRts()
{
    CurrentPlatform().EscapeFunction(m_handle, kClrRts);
}

void CComPort::RaiseDtr()
{
    CurrentPlatform().EscapeFunction(m_handle, kSetDtr);
}

void CComPort::DropDtr()
{
    CurrentPlatform().EscapeFunction(m_handle, kClrDtr);
}

uint32_t CComPort::WriteOnce(const void *data, unsigned count)
{
    uint32_t written = 0;
    // A failed platform write counts as no bytes written, whatever it stored in written.
    if (!CurrentPlatform().WritePort(m_handle, data, count, &written))
        written = 0;
    return written;
}

uint32_t CComPort::ReadArrived(void *buffer, unsigned count)
{
    uint32_t got = 0;
    if (!CurrentPlatform().ReadPort(m_handle, buffer, count, &got))
        got = 0;
    return got;
}

void CComPort::DiscardInput()
{
    CurrentPlatform().Purge(m_handle, kPurgeRxAbort | kPurgeRxClear);
}

bool CComPort::QueryCtsHold(bool &held)
{
    held = false;
    return CurrentPlatform().QueryStatus(m_handle, &held) != 0;
}

void CComPort::NotifyProgress(uintptr_t bytes, intptr_t total)
{
    if (HasNotifyWindow())
        CurrentPlatform().SendWindowMessage(m_notifyWindow, WM_LINK_PROGRESS, bytes, total);
}

int CComPort::Write(const void *data, unsigned count)
{
    if (!IsOpen())
        return 0;
    Platform &platform = CurrentPlatform();
    const uint8_t *p = static_cast<const uint8_t *>(data);
    // Restart on each write that moves bytes means only a stretch of kWriteStallLimitMs with no
    // byte moved ends the call.
    CDeadline stalled(kWriteStallLimitMs);
    while (count > 0) {
        uint32_t written = 0;
        const bool failed = !platform.WritePort(m_handle, p, count, &written);
        if (failed)
            written = 0;
        // Polled after every platform write, including ones that moved bytes, so a long send can
        // be cancelled between pieces.
        PollWindow();
        // The clamp keeps the unsigned count from wrapping if the platform reports more than
        // asked.
        if (written > count)
            written = count;
        if (written > 0) {
            p += written;
            count -= written;
            stalled.Restart();
            continue;
        }
        // Device loss is checked only after a failed write; a write that returns 0 without failing
        // only counts toward the stall limit.
        if (failed)
            FailIfDeviceGone();
        if (stalled.Passed())
            throw CMyException(KIVO_ERR_NO_CONNECTION);
        // A platform write that failed returned at once: pause before the next.
        if (failed)
            platform.Sleep(kWriteRetryPauseMs);
    }
    return 1;
}

void CComPort::FailIfDeviceGone()
{
    if (CurrentPlatform().DeviceGone(m_handle))
        throw CMyException(KIVO_ERR_NO_CONNECTION);
}

int CComPort::WriteByte(int value)
{
    uint8_t one = static_cast<uint8_t>(value);
    return Write(&one, 1);
}

int CComPort::Read(void *buffer, unsigned count, unsigned timeoutMs)
{
    if (!IsOpen())
        return 0;
    Platform &platform = CurrentPlatform();
    uint8_t *p = static_cast<uint8_t *>(buffer);
    // The limit is on silence, not the whole read: with 1000 ms and a byte every 900 ms, reading
    // goes on until count is met.
    CDeadline silence(timeoutMs);  // 0: no limit
    unsigned total = 0;
    while (count > 0) {
        uint32_t got = 0;
        bool failed = !platform.ReadPort(m_handle, p, count, &got);
        if (failed)
            got = 0;
        if (got > count)
            got = count;
        if (got > 0) {
            total += got;
            p += got;
            count -= got;
            silence.Restart();
            continue;
        }
        if (failed)
            FailIfDeviceGone();
        // Silence returns the partial total rather than raising; the caller compares it with
        // count, as ReadByte does.
        if (silence.Passed())
            break;
        // Unlike Write, the window is polled only when nothing arrived.
        PollWindow();
        // Wait for input rather than spin. A device whose reads fail may
        // still report input ready: sleep instead.
        if (failed)
            platform.Sleep(kPollIntervalMs);
        else
            platform.WaitReadable(m_handle, silence.WaitMs(kReadinessWaitMs));
    }
    return static_cast<int>(total);
}

int CComPort::ReadByte(uint8_t *value, unsigned timeoutMs)
{
    return Read(value, 1, timeoutMs) == 1 ? 1 : 0;
}
