// The simulator's archive cadence: a run of twenty million frames from the default start stays
// before the last receive time a clock reference can be read at (2^31 s after 1970), and its
// clock-reference frames decode there (checked on the cadence, not by simulating all of them).
// - the latest time n frames can reach, worked out from the slowest cadence the simulator allows
//   (every frame at the longest spacing, every pass at its shortest with the longest gap after
//   it), holds for the frames the simulator really makes;
// - that latest time for 2e7 frames lies before the limit;
// - frames simulated from that latest time on still give usable clock references.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ingest/clock_reference.h"
#include "simulate/spacecraft.h"
#include "test_support.h"

namespace orvex {
namespace {

const std::int64_t kDefaultStartMs = test::unixMs(2012, 3, 17, 0, 0, 0);
constexpr long long kArchiveFrames = 20'000'000;
constexpr std::int64_t kLastReadableMs = 2147483647LL * 1000;

// A pass lasts 8 to 12 minutes; the link and ground add up to half a second to a receive time.
constexpr std::int64_t kShortestPassMs = 8 * 60000;
constexpr std::int64_t kLongestPassMs = 12 * 60000;
constexpr std::int64_t kLatencyMs = 500;

// The latest receive time frame n (from 1) of a run with this cadence can have.
std::int64_t latestReceiveMs(std::int64_t startMs, long long n, const simulate::Cadence& c) {
    const long long framesPerPass = kShortestPassMs / c.frameMaxMs;  // at least this many
    const long long passes = (n + framesPerPass - 1) / framesPerPass;
    const auto passAndGapMs =
        kLongestPassMs + c.frameMaxMs + static_cast<std::int64_t>(c.gapMaxMinutes * 60000.0 + 1.0);
    return startMs + passes * passAndGapMs + kLatencyMs;
}

std::int64_t receiveMs(const std::string& line) {
    const std::optional<double> ms = receiveTimeNumber(line);
    return ms ? static_cast<std::int64_t>(*ms) : -1;
}

// Simulates count frames from startMs: each receive time must stay within the latest one the
// cadence allows, and every clock-reference frame must give an offset. Returns the references.
int checkRun(std::uint64_t seed, std::int64_t startMs, long long count) {
    const simulate::Cadence cadence = simulate::cadenceFor(kArchiveFrames);
    simulate::Spacecraft spacecraft(seed, startMs, cadence);
    int references = 0;
    for (long long n = 1; n <= count; ++n) {
        const std::string line = spacecraft.nextLine();
        const std::int64_t received = receiveMs(line);
        EXPECT_GE(received, startMs) << "frame " << n;
        EXPECT_LE(received, latestReceiveMs(startMs, n, cadence)) << "frame " << n;
        if (!isReferenceLine(line)) continue;
        ++references;
        const ReferenceCheck check = checkReferenceFrame(line);
        EXPECT_TRUE(check.offset.has_value()) << "frame " << n << ": " << check.problem;
        if (::testing::Test::HasFailure()) return references;
    }
    return references;
}

TEST(SimulatedArchive, TheCadenceBoundHoldsForTheFramesMade) {
    for (const std::uint64_t seed : {1, 2, 3}) {
        EXPECT_GT(checkRun(seed, kDefaultStartMs, 30000), 0) << "seed " << seed;
    }
}

TEST(SimulatedArchive, TwentyMillionFramesEndBeforeTheClockLimitAndTheirReferencesDecode) {
    const simulate::Cadence cadence = simulate::cadenceFor(kArchiveFrames);
    const std::int64_t latest = latestReceiveMs(kDefaultStartMs, kArchiveFrames, cadence);
    EXPECT_LT(latest, kLastReadableMs);
    // The end of such a run, simulated from the latest time it can start at.
    const std::int64_t lastPassMs = latest - latestReceiveMs(0, 2000, cadence);
    EXPECT_GT(checkRun(1, lastPassMs, 2000), 0);
}

}  // namespace
}  // namespace orvex
