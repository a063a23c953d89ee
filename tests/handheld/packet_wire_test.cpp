// The handheld's packets against the wire layout, and its reader on streams
// cut anywhere, with control bytes between packets.
#include <gtest/gtest.h>

#include "handheld/packet_wire.h"
#include "support/case_name.h"

namespace {

using handheld::BuildPacket;
using handheld::PacketReader;
using Bytes = std::vector<uint8_t>;

// One packet given by its parts and by the exact bytes expected on the wire.
struct Layout {
    const char *name;
    uint8_t sequence;
    Bytes data;
    Bytes wire;
};

// The rows show the layout: 0x01, the sequence number, its complement (01 gives FE, FF gives 00),
// the data length in two bytes low first, the data, and the sum of the data bytes in two bytes low
// first; for CommandLE, 0x43 + 0x4C + 0x45 = 0xD4.
const Layout kLayouts[] = {
    {"CommandFF", 1, {'C', 'F', 'F'}, {0x01, 0x01, 0xFE, 0x03, 0x00, 0x43, 0x46, 0x46, 0xCF, 0x00}},
    {"CommandLE", 1, {'C', 'L', 'E'}, {0x01, 0x01, 0xFE, 0x03, 0x00, 0x43, 0x4C, 0x45, 0xD4, 0x00}},
    {"EmptyRequest", 1, {'R', 'F', 'F', 0}, {0x01, 0x01, 0xFE, 0x04, 0x00, 0x52, 0x46, 0x46, 0x00, 0xDE, 0x00}},
    {"NoData", 1, {}, {0x01, 0x01, 0xFE, 0x00, 0x00, 0x00, 0x00}},
    {"Sequence255", 255, {}, {0x01, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"Sequence0", 0, {}, {0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}},
};

class HandheldPacketLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(HandheldPacketLayout, BuildsAndReadsBack)
{
    const Layout &c = GetParam();
    EXPECT_EQ(BuildPacket(c.sequence, c.data), c.wire);
    PacketReader reader;
    // Every byte before the last must leave the reader without a finished item.
    for (size_t i = 0; i + 1 < c.wire.size(); ++i)
        ASSERT_FALSE(reader.Feed(c.wire[i])) << "byte " << i;
    ASSERT_TRUE(reader.Feed(c.wire.back()));
    const handheld::Packet &p = reader.Take().packet;
    EXPECT_TRUE(reader.Take().isPacket);
    EXPECT_EQ(p.sequence, c.sequence);
    EXPECT_EQ(p.data, c.data);
    EXPECT_TRUE(p.ComplementMatches());
    EXPECT_TRUE(p.ChecksumMatches());
}

INSTANTIATE_TEST_SUITE_P(Wire, HandheldPacketLayout, ::testing::ValuesIn(kLayouts),
                         CaseName());

TEST(HandheldPacketWire, ChecksumKeepsSixteenBits)
{
    const Bytes data(300, 0xFF);  // 76500 = 0x12AD4
    const Bytes packet = BuildPacket(7, data);
    // Length 300 is 0x012C, written low byte first.
    EXPECT_EQ(packet[3], 0x2C);
    EXPECT_EQ(packet[4], 0x01);
    // The checksum keeps only the low 16 bits of 0x12AD4, that is 0x2AD4, again low byte first.
    EXPECT_EQ(packet[packet.size() - 2], 0xD4);
    EXPECT_EQ(packet[packet.size() - 1], 0x2A);
}

TEST(HandheldPacketWire, FlawsDamageOnlyWhatTheySay)
{
    const Bytes sound = BuildPacket(1, {'D', 'O', 'K'});
    Bytes complement = BuildPacket(1, {'D', 'O', 'K'}, {true, false});
    Bytes checksum = BuildPacket(1, {'D', 'O', 'K'}, {false, true});
    // Putting the one changed byte back makes the packet equal to the sound one, so no other byte
    // was touched.
    EXPECT_NE(complement[2], sound[2]);
    complement[2] = sound[2];
    EXPECT_EQ(complement, sound);
    EXPECT_NE(checksum[8], sound[8]);
    checksum[8] = sound[8];
    EXPECT_EQ(checksum, sound);
}

TEST(HandheldPacketWire, ReaderSeparatesControlBytesAndPackets)
{
    Bytes stream = {0x06, 0x04};
    // The reader must go by the length field, so the 0x04, 0x01 and 0x05 inside the data are taken
    // neither as control bytes nor as the start of a new packet.
    const Bytes packet = BuildPacket(2, {0x04, 0x01, 0x05});  // control values inside the data
    stream.insert(stream.end(), packet.begin(), packet.end());
    stream.push_back(0x05);
    PacketReader reader;
    std::vector<std::string> seen;
    for (uint8_t b : stream) {
        if (!reader.Feed(b))
            continue;
        const PacketReader::Item &item = reader.Take();
        seen.push_back(item.isPacket ? "packet " + std::to_string(item.packet.data.size())
                                     : handheld::ControlName(item.control));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ACK", "EOT", "packet 3", "ENQ"}));
    // Nothing of a packet is left pending once the whole stream has been read.
    EXPECT_FALSE(reader.MidPacket());
}

TEST(HandheldPacketWire, ReaderNoticesDamage)
{
    Bytes packet = BuildPacket(4, {1, 2, 3});
    // Sequence 4 needs complement 0xFB and data 1, 2, 3 need a checksum low byte of 6, so both
    // writes damage the packet; the reader still hands it over and only the two checks fail.
    packet[2] = 0x00;
    packet[8] = 0x07;
    PacketReader reader;
    for (uint8_t b : packet)
        reader.Feed(b);
    EXPECT_FALSE(reader.Take().packet.ComplementMatches());
    EXPECT_FALSE(reader.Take().packet.ChecksumMatches());
}

}  // namespace
