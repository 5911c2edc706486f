/*
 * Checks that the decoder table and the parameter catalogue agree, and that conversions behave as
 * the scan and the CSV writer expect. decoderFor maps a catalogue index to its PacketFamily, and
 * packetDecoders lists the families in dispatch order. Each family's rows carry the bytes they
 * read, a convert function and the scan-stop checks canStopScan and stopsScan. The tests sweep
 * every row of every family against crafted frames: all zero, all 0xFF, counters with chosen top
 * bytes, and random frames with noise outside the read bits.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>

#include "decode/catalogue.h"
#include "decode/packet_decoder.h"

namespace orvex {
namespace {

TEST(PacketDecodersTest, EveryCatalogueIndexMapsToADecoderOfItsPacket) {
    for (const ParameterEntry& entry : parameterCatalogue()) {
        // Each catalogue entry must find a family whose packet type, subtype and kind match the
        // entry's own, so a lookup never lands in another packet's decoder.
        const PacketFamily* decoder = decoderFor(entry.index);
        ASSERT_NE(decoder, nullptr) << "index " << entry.index;
        EXPECT_EQ(decoder->packetType, entry.packetType) << "index " << entry.index;
        EXPECT_EQ(decoder->packetSubtype, entry.packetSubtype) << "index " << entry.index;
        EXPECT_EQ(decoder->kind, entry.kind) << "index " << entry.index;
    }
}

TEST(PacketDecodersTest, IndicesWithoutDecoder) {
    // Indices 0 to 3, 105, 364 and the negative -1 lie outside the catalogue, and the lookup must
    // give null for each of them.
    for (const ParameterIndex index : {0, 1, 2, 3, 105, 364, -1}) {
        EXPECT_EQ(decoderFor(index), nullptr) << "index " << index;
    }
}

TEST(PacketDecodersTest, DecoderIndicesAreExactlyTheCatalogue) {
    std::set<ParameterIndex> decoded;
    std::size_t listed = 0;
    for (const PacketFamily* decoder : packetDecoders()) {
        for (const ParameterRow& row : decoder->rows) decoded.insert(row.index);
        // Counting rows alongside the set is what catches an index listed twice: the set hides the
        // duplicate, but the count goes above 136.
        listed += decoder->rows.size();
    }
    std::set<ParameterIndex> catalogued;
    for (const ParameterEntry& entry : parameterCatalogue()) catalogued.insert(entry.index);
    EXPECT_EQ(listed, 136u);  // no index listed by two decoders
    EXPECT_EQ(decoded, catalogued);
}

TEST(PacketDecodersTest, DispatchOrder) {
    // The order packetDecoders returns is pinned position by position, with exactly nine kinds,
    // since the size is asserted first.
    const PacketKind expected[] = {
        PacketKind::AdcsHousekeeping, PacketKind::AdcsSensors,
        PacketKind::SunSensors,       PacketKind::Comm,
        PacketKind::EpsBattery,       PacketKind::EpsPowerBus,
        PacketKind::EpsSolarArrays,   PacketKind::ObcStatus,
        PacketKind::ObcErrorCounters,
    };
    const auto decoders = packetDecoders();
    ASSERT_EQ(decoders.size(), std::size(expected));
    for (std::size_t i = 0; i < decoders.size(); ++i) {
        EXPECT_EQ(decoders[i]->kind, expected[i]) << "position " << i;
    }
}

TEST(PacketDecodersTest, EveryListedIndexHasAConversion) {
    const FrameBytes zeros;
    for (const PacketFamily* decoder : packetDecoders()) {
        for (const ParameterRow& row : decoder->rows) {
            const ParameterIndex index = row.index;
            // A default FrameBytes must still give a non-empty result for every listed row, so no
            // index is left without a conversion.
            EXPECT_FALSE(convertParameter(*decoder, index, zeros).empty())
                << decoder->name << " index " << index;
        }
    }
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// The decode-all pass only looks at the counters for scan stops: no other conversion may raise,
// and a counter raises exactly when its row's quick check says it stops the scan.
TEST(PacketDecodersTest, CountersRaiseExactlyWhenTheirTopBitIsSet) {
    for (const PacketFamily* d : packetDecoders()) {
        for (const ParameterRow& row : d->rows) {
            if (!row.canStopScan()) continue;
            // The top values straddle the 0x80 bit, 0x7F against 0x80. Each one is tried with the
            // other read bytes all clear and all set, and it goes into the last byte the row
            // reads.
            for (const std::uint8_t top : {0x00, 0x7F, 0x80, 0xFF}) {
                for (const std::uint8_t other : {0x00, 0xFF}) {
                    FrameBytes b;
                    for (int n = row.reads.first; n < row.reads.first + row.reads.count; ++n) {
                        b.set(n, other);
                    }
                    b.set(row.reads.first + row.reads.count - 1, top);
                    bool raised = false;
                    try {
                        row.convert(b);
                    } catch (const OverflowError&) {
                        raised = true;
                    }
                    // Only OverflowError sets raised; any other exception escapes the try and
                    // fails the test.
                    EXPECT_EQ(raised, row.stopsScan(b)) << row.index << " top " << int(top);
                }
            }
        }
    }
}

TEST(PacketDecodersTest, OnlyTheCountersCanRaise) {
    FrameBytes ones;
    // Bytes are numbered from 1 to kCount, so this sets the whole frame to 0xFF.
    for (int n = 1; n <= FrameBytes::kCount; ++n) ones.set(n, 0xFF);
    for (const PacketFamily* d : packetDecoders()) {
        std::vector<ParameterIndex> raising;
        std::vector<ParameterIndex> counters;
        for (const ParameterRow& row : d->rows) {
            const ParameterIndex index = row.index;
            try {
                convertParameter(*d, index, ones);
            } catch (const OverflowError&) {
                raising.push_back(index);
            }
            // An all-zero frame must never raise, whether the row is a counter or not.
            EXPECT_NO_THROW(convertParameter(*d, index, FrameBytes{})) << index;
            if (row.canStopScan()) counters.push_back(index);
        }
        // Both lists are filled in row order, so they must match element by element, not just as
        // sets.
        EXPECT_EQ(raising, counters) << d->name;
    }
}

// A value depends on the bits its row says it reads and on nothing else (the CSV writer keeps
// value texts by those bits): random frames, then every other bit changed at random, give the
// same value or the same failure.
TEST(PacketDecodersTest, AValueDependsOnlyOnTheBitsItsRowReads) {
    // A fixed seed gives the same frames on every run.
    std::mt19937_64 random(32);
    // Mapping a ScanError to nullopt lets two failures compare equal, while a value and a failure
    // do not.
    const auto convert = [](const ParameterRow& row, const FrameBytes& b) -> std::optional<Value> {
        try {
            return row.convert(b);
        } catch (const ScanError&) {
            return std::nullopt;
        }
    };
    for (const PacketFamily* d : packetDecoders()) {
        for (const ParameterRow& row : d->rows) {
            for (int trial = 0; trial < 300; ++trial) {
                FrameBytes b;
                FrameBytes other;
                for (int n = 1; n <= FrameBytes::kCount; ++n) {
                    const auto mine = static_cast<std::uint8_t>(random());
                    const auto noise = static_cast<std::uint8_t>(random());
                    // Only the mask bits of a read byte are shared; the rest, and every bit of an
                    // unread byte, come from noise. With mask 0x0F, mine 0xA5 and noise 0x3C, the
                    // copy is 0x05 | 0x30 = 0x35.
                    const std::uint8_t kept = row.reads.contains(n) ? row.reads.mask : 0;
                    b.set(n, mine);
                    other.set(n, static_cast<std::uint8_t>((mine & kept) | (noise & ~kept)));
                }
                ASSERT_EQ(convert(row, b), convert(row, other))
                    << d->name << " index " << row.index;
            }
        }
    }
}

}  // namespace
}  // namespace orvex
