// Opening and closing the port on the simulated platform: the two messages,
// the record applied with RTS and DTR raised after it, exclusive use.
#include <gtest/gtest.h>

#include "link/com_line.h"
#include "link/my_exception.h"
#include "link/port_messages.h"
#include "support/sim_fixture.h"

namespace {

class PortOpen : public SimFixture {
protected:
    CComLine port;  // CComLine for its records; opening is CComPort's
};

TEST_F(PortOpen, OpensAppliesTheRecordThenRaisesRtsAndDtr)
{
    const LineState &record = port.LineStateOf(1);
    ASSERT_EQ(port.Open(kPort, &record), 1);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_NE(port.WorkBuffer(), nullptr);
    ASSERT_EQ(line.States().size(), 1u);
    EXPECT_EQ(line.States()[0].state.BaudRate, 9600u);
    EXPECT_EQ(line.States()[0].state.Parity, ODDPARITY);
    ASSERT_EQ(line.Signals().size(), 2u);
    EXPECT_TRUE(line.Signals()[0].rts);   // RTS first
    EXPECT_FALSE(line.Signals()[0].dtr);
    EXPECT_TRUE(line.Signals()[1].dtr);   // then DTR
    EXPECT_TRUE(sim.Messages().empty());

    EXPECT_EQ(port.Close(-7), -7);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(line.IsOpen());
    EXPECT_EQ(port.WorkBuffer(), nullptr);
    EXPECT_FALSE(line.Dtr());  // DTR dropped on close
}

TEST_F(PortOpen, WithoutARecordAppliesNothing)
{
    ASSERT_EQ(port.Open(kPort, nullptr), 1);
    EXPECT_TRUE(line.States().empty());
    EXPECT_TRUE(line.Signals().empty());
    port.Close(0);
}

TEST_F(PortOpen, FailuresShowTheirMessageAndLeaveThePortClosed)
{
    sim.AddPlainFile(5);
    struct Case {
        int port;
        const char *message;
    };
    const Case cases[] = {{9, kMsgCannotOpenPort}, {0, kMsgCannotOpenPort}, {5, kMsgPortAbnormal}};
    size_t shown = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(port.Open(c.port, &port.LineStateOf(0)), 0) << "COM" << c.port;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.WorkBuffer(), nullptr);
        ASSERT_EQ(sim.Messages().size(), ++shown);
        EXPECT_EQ(sim.Messages().back(), c.message) << "COM" << c.port;
    }
    // The device that was no serial device was closed again.
    EXPECT_NE(sim.OpenPort(5), kInvalidPort);
}

// KIVO_SetMessageBoxes(0): a caller that tells the failure in its own words
// keeps the library's message quiet; the failure is the same.
TEST_F(PortOpen, TheMessagesCanBeTurnedOffAndOnAgain)
{
    sim.AddPlainFile(5);
    EXPECT_TRUE(SetPortMessagesShown(false)) << "shown by default";
    EXPECT_EQ(port.Open(9, &port.LineStateOf(0)), 0);
    EXPECT_EQ(port.Open(5, &port.LineStateOf(0)), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(sim.Messages().empty());
    EXPECT_FALSE(SetPortMessagesShown(true)) << "the previous setting";
    EXPECT_EQ(port.Open(9, &port.LineStateOf(0)), 0);
    ASSERT_EQ(sim.Messages().size(), 1u);
    EXPECT_EQ(sim.Messages()[0], kMsgCannotOpenPort);
}

TEST_F(PortOpen, SecondOpenRaisesAndLeavesTheFirstUsable)
{
    ASSERT_EQ(port.Open(kPort, &port.LineStateOf(2)), 1);
    try {
        port.Open(kPort, &port.LineStateOf(2));
        FAIL() << "a second Open must raise";
    } catch (const CMyException &e) {
        EXPECT_EQ(e.GetCode(), -999);
        EXPECT_EQ(e.GetMessageText(), "");
    }
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.WriteByte(0x5A), 1);
    EXPECT_EQ(line.FromPcValues(), std::vector<uint8_t>{0x5A});
    EXPECT_EQ(line.OpenCount(), 1u);
    port.Close(0);
}

// The driver may still hold the end of the conversation when the port closes.
// The close lets it leave first, for as long as it needs at the line's speed
// and never longer than that plus 250 ms; only then DTR drops and the port
// closes. No settings reach the line from the drain on.
TEST_F(PortOpen, CloseLetsTheOutputLeaveWithinItsBoundAndChangesNoSettings)
{
    struct Case {
        const char *what;
        int record;     // 0: 9600 with CTS flow control, 1: 9600 without, 2: 115200 with
        uint32_t held;  // bytes the driver holds at the close
        bool cts;
        uint32_t leastMs, mostMs;  // how long the close waits for them
    };
    const Case cases[] = {
        {"nothing held", 0, 0, true, 0, 0},
        {"1100 bytes at 9600 bit/s leave in 1260.4 ms", 1, 1100, true, 1261, 1271},
        {"without CTS flow control CTS off holds nothing", 1, 1100, false, 1261, 1271},
        {"4096 bytes at 115200 bit/s leave in 391.1 ms", 2, 4096, true, 392, 402},
        {"CTS off holds them: the bound, 1261 + 250 ms", 0, 1100, false, 1511, 1511},
        {"CTS off at 115200: 392 + 250 ms", 2, 4096, false, 642, 642},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SimLine held;
        sim.AttachPort(kPort, &held);
        held.SetCts(c.cts);
        ASSERT_EQ(port.Open(kPort, &port.LineStateOf(c.record)), 1);
        held.HoldInDriver(c.held, sim.Now());
        const size_t signals = held.Signals().size();
        const size_t states = held.States().size();
        const uint32_t closing = sim.Now();

        EXPECT_EQ(port.Close(3), 3);

        ASSERT_EQ(held.Drains().size(), 1u);
        const SimDrain &drain = held.Drains()[0];
        EXPECT_EQ(drain.start, closing);
        EXPECT_GE(drain.end - drain.start, c.leastMs);
        EXPECT_LE(drain.end - drain.start, c.mostMs);
        EXPECT_EQ(drain.signalsBefore, signals);  // the drain comes first
        EXPECT_EQ(held.States().size(), states);  // and no settings after it
        ASSERT_EQ(held.Signals().size(), signals + 1);
        EXPECT_FALSE(held.Signals().back().dtr);  // then DTR drops
        EXPECT_GE(held.Signals().back().time, drain.end);
        EXPECT_FALSE(held.IsOpen());
        EXPECT_EQ(sim.Now(), drain.end);  // nothing waits after the drain
    }
}

TEST_F(PortOpen, CloseWhenClosedReturnsItsArgument)
{
    for (int result : {0, -999, 999, 12345})
        EXPECT_EQ(port.Close(result), result);
    EXPECT_TRUE(line.Signals().empty());
}

TEST_F(PortOpen, LineStateCallsNeedAnOpenPort)
{
    LineState state = port.LineStateOf(0);
    EXPECT_EQ(port.SetLineState(state), 0);
    EXPECT_EQ(port.GetLineState(state), 0);
    ASSERT_EQ(port.Open(kPort, &port.LineStateOf(0)), 1);
    LineState current{};
    EXPECT_NE(port.GetLineState(current), 0);
    EXPECT_EQ(current.BaudRate, 9600u);
    EXPECT_EQ(current.fOutX, 1u);
    port.Close(0);
}

TEST_F(PortOpen, SettingsReachTheLineOnlyAtTheNextOpen)
{
    ASSERT_EQ(port.Open(kPort, &port.LineStateOf(2)), 1);
    size_t applied = line.States().size();
    port.SetBaud(2, 9600);
    EXPECT_EQ(line.States().size(), applied);
    port.Close(0);
    ASSERT_EQ(port.Open(kPort, &port.LineStateOf(2)), 1);
    EXPECT_EQ(line.States().back().state.BaudRate, 9600u);
    port.Close(0);
}

}  // namespace
