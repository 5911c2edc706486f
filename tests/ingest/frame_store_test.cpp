// The frame store's packet test, read once into bytes, against the test by the texts.
#include "ingest/frame_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

// The times a store should give, one plain number a frame.
struct ReferenceTimes {
    std::vector<std::int64_t> receiveMs;
    std::vector<std::int64_t> frameSeconds;
    std::vector<bool> standard;
};

// Fills a store and its reference with a random log: receive times that mostly advance by about
// a second and now and then jump far (a damaged line's digits), runs of frames timed with one
// offset, kept lines alone and in runs longer than a block of the receive column, frames appended
// one by one and in bulk, and frame times changed after their frames were stored.
void fillRandomLog(std::mt19937_64& random, std::size_t frames, FrameStore& store,
                   ReferenceTimes& ref) {
    std::int64_t ms = 1'331'942'400'000 + static_cast<std::int64_t>(random() % 1'000'000);
    std::int32_t offset = 0;
    std::size_t keptRun = 0;
    FrameBytes packetBytes;
    packetBytes.set(1, 0x02);
    packetBytes.set(4, 0x19);
    const auto chance = [&](unsigned percent) { return random() % 1000 < percent * 10; };
    while (store.count() < frames) {
        if (chance(1)) offset = static_cast<std::int32_t>(random() % 200'000) - 100'000;
        if (chance(1)) keptRun = 1 + random() % 1500;
        // Far jumps stay below 2^31 s, where a frame time set outright keeps its offset in range.
        ms = chance(2) ? static_cast<std::int64_t>(random() % 2'100'000'000'000)
                       : ms + static_cast<std::int64_t>(random() % 2000);
        if (keptRun > 0 || chance(3)) {
            keptRun -= keptRun > 0 ? 1 : 0;
            const DateValue t{static_cast<std::int64_t>(random() % 4'000'000'000) - 2'000'000'000};
            store.appendOther("PACKET 02 kept " + std::to_string(store.count()), t);
            ref.receiveMs.push_back(0);
            ref.frameSeconds.push_back(t.seconds);
            ref.standard.push_back(false);
            continue;
        }
        std::vector<StandardLine> lines;
        const std::size_t bulk = chance(20) ? 1 + random() % 3000 : 1;
        for (std::size_t k = 0; k < bulk; ++k, ms += 1000) {
            // A far jump inside a bulk too, which the receive column keeps aside mid-block.
            if (k > 0 && chance(1)) ms = static_cast<std::int64_t>(random() % 2'100'000'000'000);
            lines.push_back({packetBytes, ms});
            ref.receiveMs.push_back(ms);
            ref.frameSeconds.push_back(unixMillisecondsToDate(ms).seconds + offset);
            ref.standard.push_back(true);
        }
        if (bulk > 1) {
            store.appendStandard(lines, offset);
        } else if (chance(50)) {
            store.appendStandard(lines.front(), offset);
        } else {
            store.appendStandard(lines.front(), DateValue{ref.frameSeconds.back()});
        }
    }
}

// Frame times changed after the frames were stored: a stretch in order (the frames timed before
// the first clock reference), then single frames anywhere.
void retimeRandomFrames(std::mt19937_64& random, FrameStore& store, ReferenceTimes& ref) {
    const std::size_t n = store.count();
    const std::size_t from = 1 + random() % n;
    const std::size_t to = std::min(n, from + random() % 3000);
    const auto offset = static_cast<std::int64_t>(random() % 100) - 50;
    for (std::size_t i = from; i <= to; ++i) {
        const std::int64_t t =
            (ref.standard[i - 1] ? unixMillisecondsToDate(ref.receiveMs[i - 1]) : DateValue{})
                .seconds +
            offset;
        store.setFrameTime(i, DateValue{t});
        ref.frameSeconds[i - 1] = t;
    }
    for (int k = 0; k < 300; ++k) {
        const std::size_t i = 1 + random() % n;
        const std::int64_t t =
            (ref.standard[i - 1] ? unixMillisecondsToDate(ref.receiveMs[i - 1]).seconds : 0) +
            static_cast<std::int64_t>(random() % 20) - 10;
        store.setFrameTime(i, DateValue{t});
        ref.frameSeconds[i - 1] = t;
    }
}

void expectReferenceTimes(const FrameStore& store, const ReferenceTimes& ref) {
    ASSERT_EQ(store.count(), ref.receiveMs.size());
    for (std::size_t i = 1; i <= store.count(); ++i) {
        ASSERT_EQ(store.isStandard(i), ref.standard[i - 1]) << "frame " << i;
        ASSERT_EQ(store.receiveMs(i), ref.receiveMs[i - 1]) << "frame " << i;
        ASSERT_EQ(store.frameTime(i).seconds, ref.frameSeconds[i - 1]) << "frame " << i;
    }
    // Read in order with the offset's run carried from frame to frame: every frame, then in
    // jumps of up to a few thousand frames, then going back with the run left at the end.
    std::size_t run = 0;
    for (std::size_t i = 1; i <= store.count(); ++i) {
        ASSERT_EQ(store.frameTime(i, run).seconds, ref.frameSeconds[i - 1]) << "frame " << i;
    }
    std::mt19937_64 jumps(store.count());
    run = 0;
    for (std::size_t i = 1; i <= store.count(); i += 1 + jumps() % 3000) {
        ASSERT_EQ(store.frameTime(i, run).seconds, ref.frameSeconds[i - 1]) << "frame " << i;
    }
    for (std::size_t i = store.count(); i >= 1; i /= 2) {
        ASSERT_EQ(store.frameTime(i, run).seconds, ref.frameSeconds[i - 1]) << "frame " << i;
    }
}

TEST(FrameStore, TimesEqualAPlainColumnOverRandomLogs) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 random(seed);
        FrameStore store;
        ReferenceTimes ref;
        fillRandomLog(random, 6000 + random() % 4000, store, ref);
        expectReferenceTimes(store, ref);
        retimeRandomFrames(random, store, ref);
        expectReferenceTimes(store, ref);
        // Appending goes on after frames were retimed, and a copy gives the same.
        fillRandomLog(random, store.count() + 3000, store, ref);
        expectReferenceTimes(FrameStore(store), ref);
    }
}

}  // namespace
}  // namespace orvex
