// A call cancelled while the handheld is still sending: whatever the handheld
// sends while the PC closes the port, and after, must never come back to it.
// A pseudo-terminal's near end echoes what arrives as soon as its settings
// allow it (control bytes as ^F, ^E, ...), and the handheld would take that
// echo for the start of the next conversation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_pair.h"
#include "support/temp_dir.h"
#include "tessalink.h"

namespace {

constexpr int kCom = 19;

// The far end: once the PC has begun its request (any byte but the mode-1
// probe), sends bytes of a handheld in its turn, a few at a time with short
// gaps (so that the PC's reads find the line empty now and then and poll its
// window), and keeps every byte the PC sends.
class BabblingFarEnd {
public:
    explicit BabblingFarEnd(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}
    ~BabblingFarEnd() { Stop(); }

    // Whether the PC has begun its request.
    bool RequestSeen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        CollectLocked();
        return Requested();
    }
    // Takes in what has arrived from the PC; its count so far.
    size_t Collect()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        CollectLocked();
        return m_received.size();
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // After Stop: what the PC sent, with what was still on its way.
    std::vector<uint8_t> Received()
    {
        for (int i = 0; i < 5; ++i) {
            struct pollfd pfd = {m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0 || (pfd.revents & POLLIN) == 0)
                break;
            Collect();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void Run()
    {
        // Data of a reply, control bytes among it.
        static const uint8_t kBurst[] = {0x1E, 0x10, 0x1F, 'D', 'O', 'K', 0x7F, 0x03};
        while (!m_stop) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                CollectLocked();
                if (Requested() && ::write(m_fd, kBurst, sizeof kBurst) < 0) {
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    bool Requested() const
    {
        for (uint8_t byte : m_received)
            if (byte != kProbeByte)
                return true;
        return false;
    }
    void CollectLocked()
    {
        while (ReadSomeLocked()) {
        }
    }
    bool ReadSomeLocked()
    {
        uint8_t buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_received.insert(m_received.end(), buffer, buffer + n);
        return true;
    }

    int m_fd;
    std::mutex m_mutex;
    std::vector<uint8_t> m_received;
    static constexpr uint8_t kProbeByte = 0xF0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Cancels as soon as the PC has begun its request, noting how much the far end
// had received by then: everything after that came back.
struct CancellingWindow {
    BabblingFarEnd *farEnd = nullptr;
    size_t sentBeforeCancel = 0;
    bool cancelled = false;

    static intptr_t Proc(void *context, uint32_t message, uintptr_t, intptr_t)
    {
        auto *self = static_cast<CancellingWindow *>(context);
        if (message != WM_LINK_POLL)
            return 0;
        if (!self->cancelled) {
            if (!self->farEnd->RequestSeen())
                return 0;
            self->sentBeforeCancel = self->farEnd->Collect();
            self->cancelled = true;
        }
        return 1;
    }
};

std::string Shown(const std::vector<uint8_t> &bytes, size_t from)
{
    std::string text;
    for (size_t i = from; i < bytes.size() && i < from + 32; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
        text += hex;
    }
    return text;
}

// A serial device as the system leaves it between programs: cooked, with
// echo on. (The far end of a pseudo-terminal sets its near end's settings.)
bool GiveTheNearEndFreshSettings(int farEnd)
{
    const int fresh = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fresh < 0)
        return false;
    struct termios settings;
    const bool read = ::tcgetattr(fresh, &settings) == 0;
    ::close(fresh);
    return read && (settings.c_lflag & ECHO) != 0 && ::tcsetattr(farEnd, TCSANOW, &settings) == 0;
}

class CloseAfterCancel : public ::testing::TestWithParam<int> {};

TEST_P(CloseAfterCancel, NothingTheHandheldSendsComesBackToIt)
{
    const int mode = GetParam();
    PtyPair pty(kCom);
    ASSERT_TRUE(pty.ok()) << "no pseudo-terminal available";
    const int flags = ::fcntl(pty.master(), F_GETFL);
    ASSERT_EQ(::fcntl(pty.master(), F_SETFL, flags | O_NONBLOCK), 0);
    ASSERT_TRUE(GiveTheNearEndFreshSettings(pty.master()));
    ASSERT_EQ(KIVO_SetMode(static_cast<uint16_t>(mode)), 1);
    ASSERT_EQ(KIVO_SetPort(static_cast<uint16_t>(mode), kCom), 1);
    TempDir dir;

    BabblingFarEnd farEnd(pty.master());
    CancellingWindow cancelling;
    cancelling.farEnd = &farEnd;
    KIVO_WINDOW window = {&CancellingWindow::Proc, &cancelling};
    EXPECT_EQ(KIVO_LinkGetFile(dir.Path("memo.txt").c_str(), "MEMO.TXT", &window), KIVO_CANCELLED);
    ASSERT_TRUE(cancelling.cancelled);

    // The handheld goes on sending for a while after the port is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    farEnd.Stop();
    const std::vector<uint8_t> received = farEnd.Received();
    EXPECT_EQ(received.size(), cancelling.sentBeforeCancel)
        << "came back after the cancel: " << Shown(received, cancelling.sentBeforeCancel);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, CloseAfterCancel, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &p) {
                             return "Mode" + std::to_string(p.param);
                         });

}  // namespace
