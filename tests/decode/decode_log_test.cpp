// The decode pass on two threads gives exactly what it gives on one: random logs with counters
// that overflow part-way (including every counter of the all-counter packet), beacons, good and
// bad clock references and damaged lines, split at every kind of place.
#include "decode/decode_log.h"

#include <gtest/gtest.h>

#include <random>

#include "decode/catalogue.h"
#include "decode/packet_decoder.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::unixMs;

const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

std::string randomLine(std::mt19937& random, long long t) {
    static constexpr std::uint8_t kPackets[][2] = {{1, 0x19}, {1, 0x1A}, {2, 0x19}, {2, 0x1A},
                                                   {2, 0x1B}, {3, 0x19}, {4, 0x19}, {4, 0x1A},
                                                   {4, 0x1B}, {5, 0x19}};
    switch (random() % 12) {
        case 0:
            return test::beaconLine(t, "ORVEX-1 beacon text 12345678");
        case 1:
            return test::referenceLine(t, 2012, 3, 17, 10, static_cast<int>(random() % 60), 0);
        case 2:
            return test::referenceLine(t, 2012, 2, 30, 10, 0, 0);  // unusable: the scan stops
        case 3:
            return packetLine(2, 0x1B, t).substr(0, random() % 150);  // damaged
        default: {
            const auto& p = kPackets[random() % std::size(kPackets)];
            test::ByteMap bytes;
            for (int b = 5; b <= 32; ++b) bytes[b] = static_cast<std::uint8_t>(random() % 256);
            // Counters' high bytes mostly below 0x80, so that scans stop at varying frames.
            for (int b = 5; b <= 32; ++b) {
                if (random() % 40 != 0) bytes[b] &= 0x7F;
            }
            return packetLine(p[0], p[1], t, bytes);
        }
    }
}

void expectSame(const DecodedLog& a, const DecodedLog& b, std::size_t rows) {
    EXPECT_EQ(a.beaconRows, b.beaconRows);
    EXPECT_EQ(a.timeFrameRows, b.timeFrameRows);
    EXPECT_EQ(a.clockOffset(), b.clockOffset());
    EXPECT_EQ(a.referenceStopRow, b.referenceStopRow);
    EXPECT_EQ(a.referenceOffset, b.referenceOffset);
    EXPECT_EQ(a.referencesStopped, b.referencesStopped);
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        const ScanOutcome& x = a.outcomes[static_cast<std::size_t>(index)];
        const ScanOutcome& y = b.outcomes[static_cast<std::size_t>(index)];
        EXPECT_EQ(x.lines, y.lines) << index;
        EXPECT_EQ(x.lastRow, y.lastRow) << index;
        EXPECT_EQ(x.stopped, y.stopped) << index;
    }
    for (std::size_t row = 1; row <= rows; ++row) {
        ASSERT_EQ(a.table.kind(row), b.table.kind(row)) << "row " << row;
        for (const ParameterEntry& e : parameterCatalogue()) {
            ASSERT_EQ(a.table.value(row, e.index), b.table.value(row, e.index))
                << "row " << row << " index " << e.index;
        }
    }
}

TEST(DecodeLog, TwoThreadsGiveWhatOneGives) {
    std::mt19937 random(4242);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        FrameStore frames;
        const int lines = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < lines; ++i) {
            const long long t = kT0 + i * 1000;
            frames.append(randomLine(random, t), unixSecondsToDate(static_cast<double>(t) / 1000));
        }
        const DecodedLog one = decodeLog(frames, 0, {}, 1);
        const DecodedLog two = decodeLog(frames, 0, {}, 2);
        expectSame(one, two, frames.count());
    }
}

// hasValue tells without converting what value() tells by converting: on the tables the pass
// fills (scans stopped part-way) and on tables filled by hand (no scan stopped, so a counter out
// of range is met by its conversion).
TEST(DecodedTable, HasValueIsWhetherTheValueIsThere) {
    std::mt19937 random(77);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        FrameStore frames;
        for (int i = 0; i < 200; ++i) {
            const long long t = kT0 + i * 1000;
            frames.append(randomLine(random, t), unixSecondsToDate(static_cast<double>(t) / 1000));
        }
        DecodedLog decoded = decodeLog(frames, 0, {}, 1);
        DecodedTable byHand;
        byHand.reset(frames);
        for (std::size_t row = 1; row <= frames.count(); ++row) {
            int k = -1;
            if (classifyFrame(frames, row, k) == LineKind::Packet) {
                byHand.setFrame(row, *packetDecoders()[static_cast<std::size_t>(k)]);
            }
        }
        for (const DecodedTable* table : {&decoded.table, &byHand}) {
            for (std::size_t row = 1; row <= frames.count(); ++row) {
                for (ParameterIndex index = 0; index <= kLastIndex + 1; ++index) {
                    ASSERT_EQ(table->hasValue(row, index), !table->value(row, index).empty())
                        << "row " << row << " index " << index;
                }
            }
        }
    }
}

TEST(DecodeLog, EveryCounterOfTheErrorCounterPacketStoppingDropsItsLaterRows) {
    FrameStore frames;
    test::ByteMap high;
    for (int b = 6; b <= 32; b += 2) high[b] = 0x80;  // every 16-bit counter above 32767
    const std::vector<std::string> lines = {packetLine(1, 0x1A, kT0),
                                            packetLine(1, 0x1A, kT0, high),
                                            packetLine(1, 0x1A, kT0), packetLine(1, 0x19, kT0)};
    for (const std::string& l : lines) frames.append(l, unixSecondsToDate(kT0 / 1000));
    for (const unsigned threads : {1u, 2u}) {
        const DecodedLog log = decodeLog(frames, 0, {}, threads);
        EXPECT_EQ(log.table.kind(1), PacketKind::ObcErrorCounters);
        EXPECT_EQ(log.table.kind(2), PacketKind::None);  // every scan stopped here
        EXPECT_EQ(log.table.kind(3), PacketKind::None);
        EXPECT_EQ(log.table.kind(4), PacketKind::ObcStatus);
        EXPECT_EQ(log.outcomes[350].lines, 1u);
        EXPECT_EQ(log.outcomes[350].lastRow, 1u);
        EXPECT_TRUE(log.outcomes[363].stopped);
    }
}

}  // namespace
}  // namespace orvex
