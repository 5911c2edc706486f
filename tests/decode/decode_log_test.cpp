// The decode pass on two threads, and the pass resumed over appended frames, give exactly what
// the pass on one thread gives: random logs with counters that overflow part-way (including every
// counter of the all-counter packet), beacons, good and bad clock references and damaged lines,
// split at every kind of place.
#include "decode/decode_log.h"

#include <gtest/gtest.h>

#include <random>

#include "decode/catalogue.h"
#include "decode/decode_resume.h"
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
    if (random() % 80 == 0) {  // every counter of the error-counter packet out of range at once
        test::ByteMap high;
        for (int b = 6; b <= 32; b += 2) high[b] = 0x80;
        return packetLine(1, 0x1A, t, high);
    }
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

using Lines = std::vector<std::pair<std::string, long long>>;  // line, receive time in ms

Lines randomLines(std::mt19937& random, int count) {
    Lines lines;
    for (int i = 0; i < count; ++i) {
        const long long t = kT0 + i * 1000;
        lines.emplace_back(randomLine(random, t), t);
    }
    return lines;
}

void appendLines(FrameStore& frames, const Lines& lines, std::size_t end) {
    for (std::size_t k = frames.count(); k < end; ++k) {
        frames.append(lines[k].first,
                      unixSecondsToDate(static_cast<double>(lines[k].second) / 1000));
    }
}

// The lines appended in pieces ending at the given counts: the whole pass over the first piece,
// the resumed pass over each later one and over the rest.
DecodedLog resumedAt(const Lines& lines, std::int32_t startOffset,
                     const std::vector<std::size_t>& ends) {
    FrameStore frames;
    appendLines(frames, lines, ends.front());
    DecodedLog log = decodeLog(frames, startOffset, {}, 1);
    ResumableDecode resume(log, frames.count());
    for (std::size_t k = 1; k <= ends.size(); ++k) {
        const std::size_t before = frames.count();
        appendLines(frames, lines, k < ends.size() ? ends[k] : lines.size());
        DecodeStep step;
        resume.extend(frames, log.table, log, step);
        EXPECT_EQ(step.firstRow, before + 1);
        EXPECT_EQ(resume.decodedRows(), frames.count());
    }
    return log;
}

// Every way of building the decoded state gives what one thread over the whole log gives: two
// threads (split in the middle), and the resumed pass after random split points, including a
// first piece of no frame and pieces of one frame.
TEST(DecodeLog, EveryBuilderGivesWhatOneThreadGives) {
    std::mt19937 random(4242);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Lines lines = randomLines(random, 1 + static_cast<int>(random() % 300));
        FrameStore frames;
        appendLines(frames, lines, lines.size());
        const std::size_t n = frames.count();
        const auto offset = static_cast<std::int32_t>(random() % 7) - 3;
        const DecodedLog one = decodeLog(frames, offset, {}, 1);
        expectSame(one, decodeLog(frames, offset, {}, 2), n);
        std::vector<std::size_t> ends;
        for (std::size_t end = random() % 3 == 0 ? 0 : random() % (n + 1); end < n;
             end += 1 + random() % (round % 2 == 0 ? 3 : 90)) {
            ends.push_back(end);
        }
        if (ends.empty()) ends.push_back(n);
        SCOPED_TRACE("pieces " + std::to_string(ends.size()));
        expectSame(one, resumedAt(lines, offset, ends), n);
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
