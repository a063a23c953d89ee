// The PC's close on a pseudo-terminal: told only once everything it wrote
// before closing has been taken, even when the hang-up shows first.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

#include "near_end_reads.h"
#include "support/case_name.h"

namespace {

// What one read finds: bytes, or an errno.
struct Step {
    std::string bytes;
    int error = 0;
};

Step Bytes(const char *text) { return {text, 0}; }
Step Error(int error) { return {"", error}; }

struct ReadCase {
    std::string name;
    std::vector<Step> reads;
    bool hangUpIsClose;
    std::string taken;
    bool open;
};

void PrintTo(const ReadCase &c, std::ostream *out) { *out << c.name; }

class NearEndReads : public testing::TestWithParam<ReadCase> {};

TEST_P(NearEndReads, TakesEverythingBeforeTellingAClose)
{
    const ReadCase &c = GetParam();
    std::deque<Step> script(c.reads.begin(), c.reads.end());
    std::string taken;
    size_t readsLeftOver = 0;
    emulator::NearEnd end;
    end.read = [&](uint8_t *into, size_t size) -> ssize_t {
        if (script.empty()) {
            ++readsLeftOver;  // read past the script: the line is empty
            errno = EAGAIN;
            return -1;
        }
        const Step step = script.front();
        script.pop_front();
        if (step.error != 0) {
            errno = step.error;
            return -1;
        }
        std::memcpy(into, step.bytes.data(), std::min(size, step.bytes.size()));
        return static_cast<ssize_t>(step.bytes.size());
    };
    end.full = [] { return false; };
    end.take = [&](const uint8_t *data, size_t size) { taken.append(reinterpret_cast<const char *>(data), size); };
    end.hangUpIsClose = c.hangUpIsClose;
    uint8_t buffer[64];
    EXPECT_EQ(emulator::ReadNearEnd(end, buffer, sizeof buffer), c.open);
    EXPECT_EQ(taken, c.taken);
    EXPECT_TRUE(script.empty()) << "every scripted read was made";
    EXPECT_EQ(readsLeftOver, 0u) << "no read after the round's end";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearEndReads,
    testing::Values(
        ReadCase{"InputThenEmpty", {Bytes("MEMO"), Error(EAGAIN)}, true, "MEMO", true},
        ReadCase{"InterruptedReadGoesOn", {Error(EINTR), Bytes("AB"), Error(EAGAIN)}, true, "AB", true},
        ReadCase{"CloseAfterEverything", {Bytes("line 1\r\n"), Error(EIO), Error(EIO)}, true, "line 1\r\n", false},
        // The hang-up reported before the PC's last line was readable.
        ReadCase{"LastLineAfterTheHangUp",
                 {Bytes("line 1\r\n"), Error(EIO), Bytes("line 2\r\n\x1a"), Error(EIO)},
                 true, "line 1\r\nline 2\r\n\x1a", false},
        // Closed and opened afresh between two reads: the close is told.
        ReadCase{"CloseThenFreshOpening", {Error(EIO), Error(EAGAIN)}, true, "", false},
        // A serial device's EIO is a failed read, never a close.
        ReadCase{"SerialDeviceError", {Bytes("X"), Error(EIO)}, false, "X", true}),
    CaseName());

TEST(NearEndReadsPaced, AFullLineReadsNoMore)
{
    emulator::NearEnd end;
    size_t reads = 0;
    end.read = [&](uint8_t *, size_t) -> ssize_t {
        ++reads;
        errno = EAGAIN;
        return -1;
    };
    end.full = [] { return true; };
    end.take = [](const uint8_t *, size_t) {};
    uint8_t buffer[8];
    EXPECT_TRUE(emulator::ReadNearEnd(end, buffer, sizeof buffer));
    EXPECT_EQ(reads, 0u);
}

}  // namespace
