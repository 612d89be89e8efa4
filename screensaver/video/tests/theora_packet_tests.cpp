#include "screensaver/video/tests/fixtures.h"
#include "screensaver/video/theora_packet.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A packet over the bytes, which must outlive it.
ogg_packet packetOf(std::vector<unsigned char>& bytes)
{
    ogg_packet packet = {};
    packet.packet = bytes.data();
    packet.bytes = static_cast<long>(bytes.size());
    return packet;
}

// A decoder set up from a fixture's three header packets.
class Decoder {
public:
    explicit Decoder(const std::vector<char>& movie)
    {
        th_info_init(&info_);
        th_comment_init(&comment_);
        Demuxed stream = demuxFirstStream(movie);
        int headers = 0;
        for (size_t i = 0; i < stream.packets.size() && headers < 3; ++i) {
            ogg_packet packet = packetOf(stream.packets[i]);
            packet.b_o_s = i == 0;
            if (th_decode_headerin(&info_, &comment_, &setup_, &packet) > 0)
                ++headers;
        }
        if (headers == 3)
            decoder_ = th_decode_alloc(&info_, setup_);
    }
    ~Decoder()
    {
        if (decoder_)
            th_decode_free(decoder_);
        th_setup_free(setup_);
        th_comment_clear(&comment_);
        th_info_clear(&info_);
    }

    bool ready() const { return decoder_ != nullptr; }
    // What the clip counts as a picture: a decoded frame or a repeated one.
    bool makesPicture(std::vector<unsigned char> bytes)
    {
        const ogg_packet packet = packetOf(bytes);
        const int result = th_decode_packetin(decoder_, &packet, nullptr);
        return result == 0 || result == TH_DUPFRAME;
    }

private:
    th_info info_;
    th_comment comment_;
    th_setup_info* setup_ = nullptr;
    th_dec_ctx* decoder_ = nullptr;
};

bool yields(std::vector<unsigned char> bytes)
{
    return wf::yieldsPicture(packetOf(bytes));
}

struct PacketCase {
    const char* name;
    std::vector<unsigned char> bytes;
    bool picture;
};

class TheoraPacketTest : public testing::TestWithParam<PacketCase> {};

// Bits: data flag, frame type (0 intra), six bits of quality index, a flag for
// one more; keyframes then carry three reserved bits that must be zero.
TEST_P(TheoraPacketTest, TellsWhatTheDecoderMakesAPictureOf)
{
    const PacketCase& c = GetParam();
    Decoder decoder(fixtureBytes("changing_48x32_250.ogv"));
    ASSERT_TRUE(decoder.ready());
    EXPECT_EQ(yields(c.bytes), c.picture);
    EXPECT_EQ(decoder.makesPicture(c.bytes), c.picture) << "the decoder disagrees with the table";
}

INSTANTIATE_TEST_SUITE_P(Packets, TheoraPacketTest, testing::Values(
    PacketCase{"empty", {}, true},
    PacketCase{"header", {0x80, 0x00, 0x00}, false},
    PacketCase{"keyframe", {0x05, 0x00, 0x00, 0x00}, true},
    PacketCase{"keyframeReservedSet", {0x05, 0x40, 0x00}, false},
    PacketCase{"keyframeLastReservedSet", {0x05, 0x10, 0x00}, false},
    PacketCase{"keyframeBitAfterReservedSet", {0x05, 0x08, 0x00}, true},
    PacketCase{"keyframeTwoIndexesReservedSet", {0x05, 0x80, 0x40}, false},
    PacketCase{"keyframeTwoIndexes", {0x05, 0x80, 0x1F, 0xFF}, true},
    PacketCase{"keyframeThreeIndexesReservedSet", {0x05, 0x81, 0x02, 0x00}, false},
    PacketCase{"keyframeThreeIndexesLastReservedSet", {0x05, 0x81, 0x00, 0x80}, false},
    PacketCase{"keyframeThreeIndexes", {0x05, 0x81, 0xFC, 0x7F}, true},
    PacketCase{"keyframeOneByte", {0x05}, true},
    PacketCase{"interFrameAnyBits", {0x45, 0xFF, 0xFF}, true},
    PacketCase{"interFrameOneByte", {0x7F}, true}),
    [](const testing::TestParamInfo<PacketCase>& info) { return std::string(info.param.name); });

// Short packets of any bits, most of them data packets (the first bit clear
// in three of four), the decoder after each other as in a damaged stream.
TEST(TheoraPacketTest, AgreesWithTheDecoderOnArbitraryPackets)
{
    Decoder decoder(fixtureBytes("changing_48x32_250.ogv"));
    ASSERT_TRUE(decoder.ready());
    std::mt19937 random(4321);
    int pictures = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::vector<unsigned char> bytes(random() % 6);
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(random());
        if (!bytes.empty() && random() % 4 != 0)
            bytes[0] &= 0x7F;
        const bool expected = decoder.makesPicture(bytes);
        ASSERT_EQ(yields(bytes), expected) << "packet " << i;
        (expected ? pictures : refused) += 1;
    }
    // Both answers came up often.
    EXPECT_GT(pictures, 500);
    EXPECT_GT(refused, 500);
}

} // namespace
