/*
 * Checks orvex-decode's command line as a whole: each test calls cli::run in-process through
 * runCli and compares the exit status, standard output and standard error. CliTest writes one
 * six-line log that holds two packet kinds, a clock reference and a beacon, so one fixture drives
 * the frames, timeframes, current, series, beacons, table and csv commands. The status values
 * checked are 0 for success, 1 for a usage error, 2 for a log that cannot be opened and 3 for a
 * series that stopped early.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli_run.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::unixMs;

// Unix milliseconds of 10:00:00 UTC. The reference line half a second later reads 10:00:03, so the
// first frame prints as 10:00:03 and the frame at kT0 + 2000 prints as 10:00:05.
const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

using test::CliRun;

CliRun run(const std::vector<std::string>& args) {
    return test::runCli(args);
}

// std::getline splits on '\n' and yields no empty element after a final newline, so the vector's
// size is the number of printed lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

class CliTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string log;

    // The six lines are frames 1 to 6 in this order. Frame 5, the second 01/1A packet, carries
    // 0x80 in byte 32; the series and current checks below rely on that frame. The beacon text
    // ends in the control byte 0x01, which the beacon check uses.
    void SetUp() override {
        std::string beacon = "ORVEX-1 OK";
        beacon += '\x01';
        log = dir.writeLog("pass.log", {packetLine(0x02, 0x19, kT0, {{11, 220}}),
                                        test::referenceLine(kT0 + 500, 2012, 3, 17, 10, 0, 3),
                                        test::beaconLine(kT0 + 1000, beacon),
                                        packetLine(0x01, 0x1A, kT0 + 2000, {{32, 0x7F}}),
                                        packetLine(0x01, 0x1A, kT0 + 3000, {{32, 0x80}}),
                                        packetLine(0x01, 0x19, kT0 + 4000, {{9, 0xA5}})});
    }
};

TEST_F(CliTest, FramesAndTimeFrames) {
    const CliRun frames = run({"frames", log});
    ASSERT_EQ(frames.status, 0) << frames.err;
    const auto f = lines(frames.out);
    // Every line is printed, the reference and beacon included, and each is followed by its frame
    // time.
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], packetLine(0x02, 0x19, kT0, {{11, 220}}) + " #17.03.2012 10:00:03");
    const CliRun tf = run({"timeframes", log});
    EXPECT_EQ(lines(tf.out),
              (std::vector<std::string>{"1331978400500 UTC:   20120317100003 1000 RUN"}));
}

TEST_F(CliTest, CurrentValuesOfAllParameters) {
    const CliRun r = run({"--decimal-separator", ",", "current", log});
    ASSERT_EQ(r.status, 0);
    const auto c = lines(r.out);
    // One line per parameter, the same 136 rows that the parameters command lists below.
    ASSERT_EQ(c.size(), 136u);
    // Parameter 33 is 220 × 0.018 − 0.0668 = 3.8932, shown here with two decimals and the
    // requested comma.
    EXPECT_EQ(c[0], "33\t3,89");
    EXPECT_EQ(c.back(), "363\t32512");  // the second frame stopped the counter's scan
    EXPECT_NE(std::find(c.begin(), c.end(), "305\tOBC-2"), c.end());
    EXPECT_NE(std::find(c.begin(), c.end(), "290\t"), c.end());
}

TEST_F(CliTest, SeriesStopsWithStatusThreeAndKeepsTheLinesProduced) {
    const CliRun ok = run({"series", log, "33"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "17.03.2012 10:00:03 UTC:   3.8932 V\n");
    // Parameter 363 prints the 10:00:05 value from frame 4. Frame 5 then ends the run with status
    // 3, the line already printed is kept, and the message on standard error names the frame.
    const CliRun stopped = run({"series", log, "363"});
    EXPECT_EQ(stopped.status, 3);
    EXPECT_EQ(stopped.out, "17.03.2012 10:00:05 UTC:   32512 \n");
    EXPECT_NE(stopped.err.find("frame 5"), std::string::npos) << stopped.err;
}

TEST_F(CliTest, BeaconsShowControlCharactersAsPictures) {
    const CliRun r = run({"beacons", log});
    ASSERT_EQ(r.status, 0);
    const auto b = lines(r.out);
    ASSERT_EQ(b.size(), 1u);
    // The 0x01 byte is shown as its Unicode control picture U+2401, and a U+2400 picture must
    // follow it.
    EXPECT_EQ(b[0].rfind("17.03.2012 10:00:04 UTC:   ORVEX-1 OK\u2401\u2400", 0), 0u) << b[0];
}

TEST_F(CliTest, TableHasUniqueHeadersAndOneRowPerKnownFrame) {
    const CliRun r = run({"table", log, "--semicolon"});
    ASSERT_EQ(r.status, 0);
    const auto t = lines(r.out);
    ASSERT_EQ(t.size(), 5u);  // header + four frames of known kinds
    // Each header is the index followed by the caption, so captions that repeat still give
    // distinct columns, as the two checks below show.
    EXPECT_EQ(t[0].rfind("Time label;PacketKind;33 Battery Voltage;", 0), 0u);
    EXPECT_NE(t[0].find(";327 ADCS Connect. Lost;"), std::string::npos);
    EXPECT_NE(t[0].find(";346 ADCS Connect. Lost;"), std::string::npos);
    EXPECT_EQ(t[1].rfind("17.03.2012 10:00:03;21;3.8932;", 0), 0u);
}

TEST_F(CliTest, CsvWritesBesideTheLog) {
    const CliRun r = run({"csv", log, "--sets", "eps3,adcs2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Files are named after the log's stem and each set, and the adcs file is listed first even
    // though eps3 was requested first.
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{(dir.path() / "pass_adcs_2.csv").string(),
                                                      (dir.path() / "pass_eps_3.csv").string()}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pass_eps_2.csv"));
    const CliRun bad = run({"csv", (dir.path() / "pass.log").string(), "--sets", "obc1"});
    // An unknown set name is a usage error.
    EXPECT_EQ(bad.status, 1);
}

TEST_F(CliTest, UsageAndLoadErrors) {
    EXPECT_EQ(run({"--help"}).status, 0);
    EXPECT_NE(run({"--help"}).out.find("Usage: orvex-decode"), std::string::npos);
    // Each of these is refused as a usage error: the help text goes to standard error, and nothing
    // is written to standard output.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"nonsense", log},
                                                 {"frames"},
                                                 {"--bogus", "frames", log},
                                                 {"--decimal-separator", ";", "frames", log},
                                                 {"series", log},
                                                 {"frames", log, "--semicolon"}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 1) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("Usage"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
    // A second operand is a second log, merged with the first.
    const CliRun second = run({"frames", log, "x"});
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, "orvex-decode: Cannot open x: No such file or directory\n");
    EXPECT_EQ(run({"series", log, "abc"}).status, 1);
    // An index in range that no parameter has is a usage error that names the ones that exist.
    const CliRun gap = run({"series", log, "237"});
    EXPECT_EQ(gap.status, 1);
    EXPECT_TRUE(gap.out.empty());
    // The message lists the valid indices as ranges, so the gap around 237 shows as neighbouring
    // ranges.
    EXPECT_NE(gap.err.find("33-38, 41-43, 65-75"), std::string::npos) << gap.err;
    const CliRun missing = run({"frames", (dir.path() / "none.log").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Cannot open"), std::string::npos);
}

TEST(CliCommands, ParametersListsEveryRowAndVersionNamesTheRelease) {
    const CliRun p = run({"parameters"});
    ASSERT_EQ(p.status, 0) << p.err;
    const auto rows = lines(p.out);
    ASSERT_EQ(rows.size(), 137u);  // header + 136 parameters
    EXPECT_EQ(rows[0], "index\tcaption\tunit\tpage\tpacket");
    EXPECT_EQ(rows[1], "33\tBattery Voltage\tV\tEPS Battery\t02/19");
    EXPECT_EQ(rows.back(), "363\tFILE SF/DR Error Cntr.\t\tComm\t01/1A");
    // parameters takes no log operand.
    EXPECT_EQ(run({"parameters", "x.log"}).status, 1);

    const CliRun v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("orvex-decode ", 0), 0u) << v.out;
    EXPECT_NE(v.out.find('.'), std::string::npos);
}

}  // namespace
}  // namespace orvex
