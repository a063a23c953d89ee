// Each fault hook of the handheld's protocol side, on the line: the bytes it
// answers instead of the sound ones, and whether the conversation survives.
#include <gtest/gtest.h>

#include <functional>

#include "support/case_name.h"
#include "pc_script.h"

namespace {

using namespace pc;
using handheld::ProtocolFaults;

// The data of the handheld's answer in a sound turn; cases whose script ends with it show the
// conversation surviving the fault.
const Bytes kDok = Text("DOK");

// Flips the lowest bit of one byte of a copy, so the caller's packet stays sound. In the layout
// the packet-wire tests check, offset 2 is the sequence number's complement and, with three data
// bytes such as DOK, offset 8 is the checksum's low byte.
Bytes Damaged(Bytes packet, size_t offset)
{
    packet[offset] = static_cast<uint8_t>(packet[offset] ^ 0x01);
    return packet;
}

// The release: the shortest whole conversation.
const Script kRelease = Then(CommandTurn("LE"), HandheldTurn({kDok}));

// Script of an FD command answered DOK, followed by the first packet of the PC's request turn,
// numbered 1 and acknowledged; callers append the rest of that turn.
Script PutStart(const std::string &request)
{
    return Then(Then(CommandTurn("FD"), HandheldTurn({kDok})),
                {{Packet(1, Request("RFD" + request)), {kAck}}});
}

struct FaultCase {
    const char *name;
    std::vector<int> modes;
    // Called on the protocol's faults after the Line is built and before its first byte, so the
    // fault covers the whole script.
    std::function<void(ProtocolFaults &)> set;
    // Steps pair the bytes the PC writes with the bytes the handheld must answer; an empty answer
    // stands for silence.
    Script script;
    unsigned finished;  // conversations the handheld saw through
};

const std::vector<int> kAllModes = {0, 1, 2};
// Mode 1 is left out where a CAN stands before a packet, since the PC in that mode reads the CAN
// as the packet; those cases have their own mode-one scripts.
const std::vector<int> kRawModes = {0, 2};

std::vector<FaultCase> Cases()
{
    // In BadChecksumThreeTimes the handheld sends packet 1 with a damaged checksum and the PC
    // refuses it; after the same damage twice more and a third NAK the handheld sends nothing, so
    // finished stays 0. In NakThreeTimesThenAFreshStart the release sent after three refused
    // commands still finishes, giving 1.
    return {
        {"NakOnce", kAllModes, [](ProtocolFaults &f) { f.nakReceived = 1; },
         Then({{Packet(1, Text("CLE")), {kNak}}}, kRelease), 1},
        {"NakThreeTimesThenAFreshStart", kAllModes, [](ProtocolFaults &f) { f.nakReceived = 3; },
         Then({{Packet(1, Text("CLE")), {kNak}},
               {Packet(1, Text("CLE")), {kNak}},
               {Packet(1, Text("CLE")), {kNak}}},
              kRelease),
         1},
        {"CancelInsteadOfAck", kAllModes, [](ProtocolFaults &f) { f.cancelInsteadOfAck = true; },
         {{Packet(1, Text("CLE")), {kCan}}, {{kEot}, {}}}, 0},
        {"CancelInsteadOfEotAck", kAllModes,
         [](ProtocolFaults &f) { f.cancelInsteadOfEotAck = true; },
         {{Packet(1, Text("CLE")), {kAck}}, {{kEot}, {kCan}}, {{kEnq}, {}}}, 0},
        {"CancelInsteadOfEnq", kAllModes, [](ProtocolFaults &f) { f.cancelInsteadOfEnq = true; },
         Then(CommandTurn("LE"),
              {{{kEnq}, Packet(1, kDok)}, {{kAck}, {kEot}}, {{kAck}, {kCan}}}),
         0},
        {"CancelOnceThenThePacket", kRawModes,
         [](ProtocolFaults &f) { f.cancelsBeforePacket = 1; },
         Then(Then(CommandTurn("LE"), {{{kEnq}, {kCan}}}), HandheldTurn({kDok})), 1},
        {"CancelTwice", kRawModes, [](ProtocolFaults &f) { f.cancelsBeforePacket = 2; },
         Then(CommandTurn("LE"), {{{kEnq}, {kCan}}, {{kEnq}, {kCan}}, {{kAck}, {}}}), 0},
        // Mode 1: the PC reads the CAN as the packet and does not answer it.
        {"CancelOnceInModeOne", {1}, [](ProtocolFaults &f) { f.cancelsBeforePacket = 1; },
         Then(CommandTurn("LE"), {{{kEnq}, {kCan, kEot}}, {{kAck}, {kEnq}}}), 0},
        // The packet that the CAN replaced keeps its number: the next is 2.
        {"CancelOnceInModeOneThenTheNextPacket", {1},
         [](ProtocolFaults &f) {
             // One CAN stands in for the first packet of the handheld's turn.
             f.cancelsBeforePacket = 1;
             // A second answer gives the handheld something to send after the CAN in the same
             // write, which is where the script looks for it.
             f.twoAnswers = true;
         },
         Then(CommandTurn("LE"),
              {{{kEnq}, Join({kCan}, Packet(2, kDok))}, {{kAck}, {kEot}}, {{kAck}, {kEnq}}}),
         0},
        {"CancelTwiceInModeOne", {1}, [](ProtocolFaults &f) { f.cancelsBeforePacket = 2; },
         Then(CommandTurn("LE"), {{{kEnq}, {kCan, kCan}}, {{kAck}, {}}}), 0},
        {"AnswerWithoutDok", kAllModes, [](ProtocolFaults &f) { f.answerWithoutDok = true; },
         Then(CommandTurn("LE"), HandheldTurn({Text("DNG")})), 0},
        {"TwoAnswers", kAllModes, [](ProtocolFaults &f) { f.twoAnswers = true; },
         Then(CommandTurn("LE"), HandheldTurn({kDok, kDok})), 1},
        {"BadComplementOnce", kAllModes, [](ProtocolFaults &f) { f.badComplement = 1; },
         Then(CommandTurn("LE"), {{{kEnq}, Damaged(Packet(1, kDok), 2)},
                                  {{kNak}, Packet(1, kDok)},
                                  {{kAck}, {kEot}},
                                  {{kAck}, {kEnq}}}),
         1},
        {"WrongSequenceOnce", kAllModes, [](ProtocolFaults &f) { f.wrongSequence = 1; },
         Then(CommandTurn("LE"), {{{kEnq}, Packet(2, kDok)},
                                  {{kNak}, Packet(1, kDok)},
                                  {{kAck}, {kEot}},
                                  {{kAck}, {kEnq}}}),
         1},
        {"BadChecksumThreeTimes", kAllModes, [](ProtocolFaults &f) { f.badChecksum = 3; },
         Then(CommandTurn("LE"), {{{kEnq}, Damaged(Packet(1, kDok), 8)},
                                  {{kNak}, Damaged(Packet(1, kDok), 8)},
                                  {{kNak}, Damaged(Packet(1, kDok), 8)},
                                  {{kNak}, {}}}),
         0},
        {"RepeatPacket", kAllModes, [](ProtocolFaults &f) { f.repeatPacket = true; },
         Then(CommandTurn("LE"), {{{kEnq}, Packet(1, kDok)},
                                  {{kAck}, Packet(1, kDok)},
                                  {{kAck}, {kEot}},
                                  {{kAck}, {kEnq}}}),
         1},
        // The PC takes the repeat for the next packet and refuses it: the
        // handheld goes on with its turn.
        {"RepeatPacketRefused", kAllModes, [](ProtocolFaults &f) { f.repeatPacket = true; },
         Then(CommandTurn("LE"), {{{kEnq}, Packet(1, kDok)},
                                  {{kAck}, Packet(1, kDok)},
                                  {{kNak}, {kEot}},
                                  {{kAck}, {kEnq}}}),
         1},
        {"FallsSilent", kAllModes, [](ProtocolFaults &f) { f.silentAfter = 1; },
         {{Packet(1, Text("CLE")), {kAck}}, {{kEot}, {}}, {{kEnq}, {}}}, 0},
        {"WrongReplyCode", kAllModes, [](ProtocolFaults &f) { f.wrongReplyCode = true; },
         Then(Then(Then(CommandTurn("FF"), HandheldTurn({kDok})),
                   {{Packet(1, Request("RFF")), {kAck}}, {{kEot}, {kAck}}}),
              HandheldTurn({Text("DFUA\t1\r\n")})),
         1},
        {"ShortReply", kAllModes, [](ProtocolFaults &f) { f.shortReply = true; },
         Then(Then(Then(CommandTurn("FU"), HandheldTurn({kDok})),
                   {{Packet(1, Request("RFUA")), {kAck}}, {{kEot}, {kAck}}}),
              HandheldTurn({Text("DF"), Text("DFUa")})),
         1},
        {"AnswerWithoutAex", kAllModes, [](ProtocolFaults &f) { f.answerWithoutAex = true; },
         Then(Then(PutStart("B"), {{{kEot}, {kAck}}}), HandheldTurn({Text("DNG")})), 0},
    };
}

// Google Test prints a parameter with this when a test fails; only the name is written, so the
// function and the script stay out of the output.
void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.name;
}

class HandheldFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HandheldFaults, OnTheLine)
{
    const FaultCase &c = GetParam();
    // Each mode starts from a new Line, so faults, counts and stored files never carry over.
    for (int mode : c.modes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Line line(mode);
        // File A backs the FF and FU cases; its content a is what ends the FU answer DFUa.
        line.store.files["A"] = Text("a");
        c.set(line.protocol.Faults());
        // A fatal failure inside Run returns from the whole test, skipping the checks below and
        // any later modes, which would only read a conversation gone astray.
        ASSERT_NO_FATAL_FAILURE(line.Run(c.script));
        EXPECT_EQ(line.protocol.ConversationsFinished(), c.finished);
        // A fault that ended the conversation leaves the handheld ready for
        // the next; a silent one leaves it where it fell silent.
        if (c.finished == 0 && !line.protocol.Faults().silentAfter) {
            EXPECT_TRUE(line.protocol.AwaitingCommand());
            EXPECT_TRUE(line.side.Cts());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Each, HandheldFaults, ::testing::ValuesIn(Cases()),
                         CaseName());

// A put answered "DNG" on purpose still keeps the file: the fault is in the
// answer only.
TEST(HandheldFaultsOnPuts, AnswerWithoutAexKeepsTheFile)
{
    Line line(0);
    line.protocol.Faults().answerWithoutAex = true;
    // The second packet carries RFDxy: after the RFD prefix, xy is the data of file B.
    line.Run(Then(Then(Then(PutStart("B"), {{Packet(2, Text("RFDxy")), {kAck}}}),
                       {{{kEot}, {kAck}}}),
                  HandheldTurn({Text("DNG")})));
    EXPECT_EQ(line.store.files.at("B"), Text("xy"));
}

// A refused chunk is collected again from its first byte.
TEST(HandheldFaultsOnPuts, NakOfAChunk)
{
    for (int mode : kAllModes) {
        SCOPED_TRACE(mode);
        Line line(mode);
        Script script = Then(CommandTurn("DL"), HandheldTurn({kDok}));
        script.push_back({Packet(1, Request("RDLC|6")), {kAck}});
        line.Run(script);
        // Armed only now, after the command and request went through, so the one NAK falls on the
        // raw chunk.
        line.protocol.Faults().nakReceived = 1;
        // Chunks travel as plain bytes without a packet frame; six of them match the size 6 of the
        // RDLC|6 request.
        line.Run({{Text("abcdef"), {kNak}}, {Text("abcdef"), {kAck}}, {{kEot}, {kAck}}});
        line.Run(HandheldTurn({Text("AEX")}));
        EXPECT_EQ(line.store.files.at("C"), Text("abcdef"));
    }
}

// A CAN in place of a packet is allowed once per turn of the handheld.
TEST(HandheldFaultsOnTurns, OneCancelInEachTurn)
{
    for (int mode : kRawModes) {
        SCOPED_TRACE(mode);
        Line line(mode);
        line.store.files["A"] = Text("a");
        line.protocol.Faults().cancelsBeforePacket = 1;
        line.Run(Then(Then(CommandTurn("FU"), {{{kEnq}, {kCan}}}), HandheldTurn({kDok})));
        // Armed again for the handheld's second turn, where the script expects the CAN answering
        // the ENQ that follows the PC's request.
        line.protocol.Faults().cancelsBeforePacket = 1;
        line.Run({{Packet(1, Request("RFUA")), {kAck}}, {{kEot}, {kAck}}, {{kEnq}, {kCan}}});
        line.Run(HandheldTurn({Text("DFUa")}));
        EXPECT_EQ(line.protocol.ConversationsFinished(), 1u);
    }
}

// The PC may refuse each packet twice: every packet has three sendings.
TEST(HandheldFaultsOnTurns, ThreeSendingsForEachPacket)
{
    Line line(0);
    // With replies of 4 bytes, the answer for file A holding ab splits into DFUa and DFUb: the 3
    // bytes of DFU and one byte of content each.
    line.protocol.SetReplySize(4);
    line.store.files["A"] = Text("ab");
    line.Run(Then(CommandTurn("FU"), HandheldTurn({kDok})));
    line.Run({{Packet(1, Request("RFUA")), {kAck}}, {{kEot}, {kAck}}});
    const Bytes first = Packet(1, Text("DFUa")), second = Packet(2, Text("DFUb"));
    // Each packet is refused twice and acknowledged on its third sending; the ACK of the first
    // packet's third sending brings the second, and the ACK of the EOT brings ENQ.
    line.Run({{{kEnq}, first}, {{kNak}, first}, {{kNak}, first},
              {{kAck}, second}, {{kNak}, second}, {{kNak}, second},
              {{kAck}, {kEot}}, {{kAck}, {kEnq}}});
    // Two refusals per packet stay within the limit; BadChecksumThreeTimes shows that a third ends
    // the conversation.
    EXPECT_EQ(line.protocol.ConversationsFinished(), 1u);
}

}  // namespace
