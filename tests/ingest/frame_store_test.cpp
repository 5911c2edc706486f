// The frame store's packet test, read once into bytes, against the test by the texts.
#include "ingest/frame_store.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace orvex {
namespace {

TEST(FrameStore, PacketCodeAnswersAsThePacketTexts) {
    FrameStore store;
    std::string lower = test::packetLine(0x02, 0x1B, 1000);
    lower.replace(16, 2, "1b");  // kept as text: its subtype is not "1B"
    std::string longer = test::packetLine(0x03, 0x19, 2000) + " extra";  // kept, but "03" "19"
    for (const std::string& line :
         {test::packetLine(0x02, 0x19, 0), test::packetLine(0x02, 0x1B, 0), lower, longer,
          test::packetLine(0xAB, 0xCD, 0), std::string("PACKET 0"), std::string()}) {
        store.append(line, DateValue{});
    }
    const std::pair<std::string_view, std::string_view> texts[] = {
        {"02", "19"}, {"02", "1B"}, {"02", "1b"}, {"03", "19"}, {"AB", "CD"},
        {"ab", "cd"}, {"2", "19"},  {"", ""},     {"020", "19"}};
    for (const auto& [type, subtype] : texts) {
        const PacketCode code = packetCode(type, subtype);
        for (std::size_t i = 1; i <= store.count(); ++i) {
            EXPECT_EQ(store.hasPacket(i, code), store.hasPacket(i, type, subtype))
                << "frame " << i << " type " << type << " subtype " << subtype;
        }
    }
    EXPECT_TRUE(store.hasPacket(1, packetCode("02", "19")));
    EXPECT_TRUE(store.hasPacket(4, packetCode("03", "19")));
}

}  // namespace
}  // namespace orvex
