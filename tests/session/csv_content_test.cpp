// The CSV sets' content against the plain row-by-row reference on simulated logs with damaged
// lines: every set, field separator and decimal separator (the quoting case among them), on a log
// small enough for one thread and one large enough for blocks formatted on two; and a sink that
// refuses part-way gets the file's beginning in order and stops the export.
#include <gtest/gtest.h>

#include "csv_reference.h"
#include "session/open_log.h"
#include "session/session.h"
#include "simulate/line_damage.h"
#include "simulate/spacecraft.h"
#include "test_support.h"

namespace orvex {
namespace {

// A simulated log with a share of damaged lines: lines kept as text, frames without a receive
// time (dated 30.12.1899), cut and unreadable packets.
std::vector<std::string> damagedLines(std::uint64_t seed, int count, double malformed) {
    simulate::Spacecraft spacecraft(seed, test::unixMs(2012, 3, 17, 23, 0, 0));
    simulate::Random damage(seed * 7 + 1);
    std::vector<std::string> lines;
    std::string before;
    for (int n = 0; n < count; ++n) {
        std::string line = spacecraft.nextLine();
        if (damage.chance(malformed)) simulate::damageLine(line, before, damage);
        if (before.size() > 4096) before.erase(0, before.size() - 4096);
        before += line + "\r\n";
        lines.push_back(std::move(line));
    }
    return lines;
}

class CsvContentTest : public ::testing::TestWithParam<int> {
  protected:
    test::TempDir dir;
    Session session;

    void load(int frames) {
        const LoadResult r =
            openLog(session, dir.writeLog("damaged.log", damagedLines(11, frames, 0.06)));
        ASSERT_TRUE(r.ok) << r.error;
    }
    CsvSource source(char decimalSeparator) const {
        return CsvSource{session.frames, session.table, decimalSeparator,
                         (dir.path() / "damaged.log").string()};
    }
};

TEST_P(CsvContentTest, EverySetEqualsTheReference) {
    load(GetParam());
    for (const CsvExportSet& set : csvExportSets()) {
        for (const char decimal : {'.', ','}) {
            for (const char separator : {',', ';', '\t'}) {
                const CsvSource s = source(decimal);
                const std::string expected = reference::csvContent(s, separator, set);
                ASSERT_GT(expected.size(), 1000u);
                ASSERT_TRUE(csvContent(s, separator, set) == expected)
                    << set.key << " separator " << separator << " decimal " << decimal;
            }
        }
    }
}

TEST_P(CsvContentTest, RefusingSinkGetsTheBeginningInOrderAndStopsTheExport) {
    load(GetParam());
    const CsvSource s = source(',');
    const CsvExportSet& set = csvExportSets()[1];
    const std::string expected = reference::csvContent(s, ',', set);
    std::size_t pieces = 0;
    produceCsv(s, ',', set, [&pieces](std::string_view) { return ++pieces, true; });
    ASSERT_GE(pieces, GetParam() > 100000 ? 4u : 1u);
    for (std::size_t refuseAt = 1; refuseAt <= std::min<std::size_t>(pieces, 4); ++refuseAt) {
        std::string written;
        std::size_t calls = 0;
        const bool ok = produceCsv(s, ',', set, [&](std::string_view bytes) {
            written.append(bytes);
            return ++calls < refuseAt;
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(calls, refuseAt);
        EXPECT_EQ(expected.compare(0, written.size(), written), 0) << refuseAt;
    }
}

// 5 000 frames stay on one thread; 200 000 are formatted in blocks on two, the last pair short.
INSTANTIATE_TEST_SUITE_P(LogSizes, CsvContentTest, ::testing::Values(5000, 200000));

}  // namespace
}  // namespace orvex
