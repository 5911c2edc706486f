// Derived parameters on a small log whose values are worked out by hand: same packet, two
// packets with and without max_age expiring, rate, a result that is no number, a derived input;
// and the file reader's answers to bad entries, unknown inputs and cycles.
#include <gtest/gtest.h>

#include <cmath>

#include "decode/derived_eval.h"
#include "decode/derived_file.h"
#include "session/open_log.h"
#include "session/plot_data.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;

// Time of the first frame; the other lines are placed at offsets in milliseconds from it.
const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

// Slot 1 is the clock reference (frame time = receive time). Battery voltage p33 (02/19,
// byte 11) = raw * 0.018 - 0.0668; Vbus Unreg. p70 (02/1A, byte 12) = raw * 0.0177 + 0.0006.
//   slot 2, t=10 s: p33 = 1.7332     slot 3, t=20 s: p70 = 3.5406
//   slot 4, t=30 s: p33 = 2.6332     slot 5, t=100 s: p33 = 0.8332 (p70 now 80 s old)
//   slot 6, t=110 s: p70 = 1.7706
Session fixture(const std::string& derived) {
    test::TempDir dir;
    const std::vector<std::string> lines = {
        test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0),
        packetLine(0x02, 0x19, kT0 + 10'000, {{11, 100}}),
        packetLine(0x02, 0x1A, kT0 + 20'000, {{12, 200}}),
        packetLine(0x02, 0x19, kT0 + 30'000, {{11, 150}}),
        packetLine(0x02, 0x19, kT0 + 100'000, {{11, 50}}),
        packetLine(0x02, 0x1A, kT0 + 110'000, {{12, 100}}),
    };
    Session session;
    const DerivedRead read = readDerived(derived, "d.toml");
    EXPECT_TRUE(read.problems.empty()) << read.problems.front().text();
    // Definitions are installed before the log opens, so the load evaluates them.
    useDerivedDefinitions(session, read.definitions, "d.toml");
    EXPECT_TRUE(openLog(session, dir.writeLog("x.log", lines)).ok);
    return session;
}

std::string entry(int index, const std::string& expression, const std::string& more = "") {
    return "[[derived]]\nindex = " + std::to_string(index) + "\ncaption = \"D\"\nexpression = \"" +
           expression + "\"\n" + more + "\n";
}

struct Case {
    const char* what;
    // A raw string holding one or more entries.
    std::string file;  // the parameter looked at is 1001
    // Frame slots that carry a sample, ascending.
    std::vector<std::size_t> rows;
    std::vector<double> values;
    std::size_t domainErrors = 0;
};

TEST(DerivedParameters, ValuesWorkedOutByHand) {
    // Slot 3 carries no p33, so "same packet" has no sample there. At slot 5 (t = 100) p70 from t
    // = 20 is 80 s old: past 60, within 100. Division: rint(0.9332) = 1 and rint(1.8332) = 2, but
    // rint(0.0332) = 0 at slot 5, one domain error. Choice: only 2.6332 exceeds 2.
    const Case cases[] = {
        {"same packet", entry(1001, "p33 * 10"), {2, 4, 5}, {17.332, 26.332, 8.332}},
        {"two packets, max_age 60 expires at slot 5",
         entry(1001, "p70 - p33"),
         {3, 4, 6},
         {3.5406 - 1.7332, 3.5406 - 2.6332, 1.7706 - 0.8332}},
        {"two packets, max_age 100 keeps slot 5",
         entry(1001, "p70 - p33", "max_age = 100"),
         {3, 4, 5, 6},
         {3.5406 - 1.7332, 3.5406 - 2.6332, 3.5406 - 0.8332, 1.7706 - 0.8332}},
        {"rate over the last two samples",
         entry(1001, "rate(p33)"),
         {4, 5},
         {(2.6332 - 1.7332) / 20, (0.8332 - 2.6332) / 70}},
        {"division by zero gives no sample",
         entry(1001, "p33 / rint(p33 - 0.8)"),
         {2, 4},
         {1.7332, 2.6332 / 2},
         1},
        {"log of a negative number gives no sample",
         entry(1001, "ln(p33 - 1)"),
         {2, 4},
         {std::log(0.7332), std::log(1.6332)},
         1},
        {"comparison and choice", entry(1001, "p33 > 2 ? 1 : 0"), {2, 4, 5}, {0, 1, 0}},
        {"a derived input",
         entry(1002, "p33 * 10") + entry(1001, "p1002 + 1"),
         {2, 4, 5},
         {18.332, 27.332, 9.332}},
    };
    for (const Case& c : cases) {
        const Session session = fixture(c.file);
        const DerivedSeries& s = derivedSeries(session, 1001);
        EXPECT_EQ(s.rows, c.rows) << c.what;
        ASSERT_EQ(s.values.size(), c.values.size()) << c.what;
        for (std::size_t k = 0; k < s.values.size(); ++k) {
            EXPECT_NEAR(s.values[k], c.values[k], 1e-9) << c.what << " sample " << k;
        }
        EXPECT_EQ(s.domainErrors, c.domainErrors) << c.what;
        // The plot workspace draws the same samples at their frames' times.
        const Samples plotted = parameterSamples(session, 1001);
        ASSERT_EQ(plotted.size(), c.rows.size()) << c.what;
        for (std::size_t k = 0; k < plotted.size(); ++k) {
            EXPECT_EQ(plotted.frameSlots[k], c.rows[k]) << c.what;
            // Slots 1 to 4 sit 10 s apart from kT0; slots 5 and 6 sit 60 s later still, e.g. slot
            // 5: 10 × 4 + 60 = 100 s.
            EXPECT_EQ(plotted.times[k], static_cast<double>(kT0 / 1000 + 10 * (c.rows[k] - 1)) +
                                            (c.rows[k] >= 5 ? 60 : 0))
                << c.what;
        }
    }
}

TEST(DerivedParameters, TextsHaveTheirDecimalsAndNeverInfinityOrNan) {
    DerivedDefinition d;
    d.decimals = 2;
    EXPECT_EQ(d.valueText(3.14159, ','), "3,14");
    // Rounding to 0.00 drops the sign, so no "-0.00" appears.
    EXPECT_EQ(d.valueText(-0.001, '.'), "0.00");
    d.decimals = 0;
    EXPECT_EQ(d.valueText(2.5e3, '.'), "2500");
    // p33 - p33 is 0 in each of the three p33 frames, so every sample divides by zero: no rows,
    // three domain errors, no current text and one warning for the one parameter.
    const Session session = fixture(entry(1001, "1 / (p33 - p33)"));
    EXPECT_TRUE(derivedSeries(session, 1001).rows.empty());
    EXPECT_EQ(derivedSeries(session, 1001).domainErrors, 3u);
    EXPECT_EQ(derivedCurrentText(session, *findDerived(session, 1001)), "");
    EXPECT_EQ(derivedDomainWarnings(session).size(), 1u);
}

struct FileCase {
    const char* what;
    std::string text;
    // Inputs come before the parameters that read them.
    std::vector<ParameterIndex> kept;   // in evaluation order
    // Each begins with the file name and the line of the entry or key at fault.
    std::vector<std::string> problems;  // their texts
};

TEST(DerivedFile, BadEntriesAreLeftOutWithFileAndLine) {
    // A cycle is reported at each of its members and leaves an entry outside it (1003) in place;
    // index and key problems are reported on their own lines (2, 5, 7) rather than on the table's
    // header.
    const FileCase cases[] = {
        {"a bad line",
         entry(1001, "p33 +") + entry(1002, "p33"),
         {1002},
         {"d.toml:1: the expression cannot be read: Unexpected end of expression"}},
        {"an unknown input",
         entry(1001, "p999 + 1") + entry(1002, "p1003"),
         {},
         {"d.toml:1: unknown input p999", "d.toml:6: unknown input p1003"}},
        {"a cycle is named",
         entry(1001, "p1002") + entry(1002, "p1001 + p33") + entry(1003, "p33"),
         {1003},
         {"d.toml:1: a cycle between derived parameters 1001 -> 1002 -> 1001",
          "d.toml:6: a cycle between derived parameters 1001 -> 1002 -> 1001"}},
        {"a parameter reading itself",
         entry(1001, "p1001 + 1"),
         {},
         {"d.toml:1: a cycle between derived parameters 1001 -> 1001"}},
        {"inputs come first", entry(1001, "p1002 * 2") + entry(1002, "p33"), {1002, 1001}, {}},
        {"an index used twice",
         entry(1001, "p33") + entry(1001, "p34"),
         {1001},
         {"d.toml:6: index 1001 is already used on line 1"}},
        {"indices outside 1000-1999",
         entry(999, "p33") + entry(2000, "p33"),
         {},
         {"d.toml:2: index must be a whole number from 1000 to 1999",
          "d.toml:7: index must be a whole number from 1000 to 1999"}},
        {"an unknown key",
         entry(1001, "p33", "colour = 1"),
         {},
         {"d.toml:5: unknown key \"colour\" (use index, caption, unit, decimals, expression, "
          "max_age)"}},
        {"rate of an expression",
         entry(1001, "rate(p33 + 1)"),
         {},
         {"d.toml:1: rate takes one input written pN, as in rate(p33)"}},
        {"an assignment",
         entry(1001, "p33 = 1"),
         {},
         {"d.toml:1: the expression may not hold texts in quotes or assignments"}},
        {"an unknown function",
         entry(1001, "foo(p33)"),
         {},
         {"d.toml:1: unknown name \"foo\" in the expression"}},
        {"max_age not above 0",
         entry(1001, "p33", "max_age = 0"),
         {},
         {"d.toml:5: max_age must be a number of seconds above 0"}},
        {"no input",
         entry(1001, "1 / 0"),
         {},
         {"d.toml:1: the expression reads no parameter (write pN)"}},
        {"not TOML", "[[derived]\nindex = 1", {}, {}},
        {"another table",
         "[limits]\nx = 1\n" + entry(1001, "p33"),
         {1001},
         {"d.toml:1: only [[derived]] tables belong in this file"}},
    };
    for (const FileCase& c : cases) {
        const DerivedRead read = readDerived(c.text, "d.toml");
        std::vector<ParameterIndex> kept;
        for (const DerivedDefinition& d : read.definitions) kept.push_back(d.index);
        EXPECT_EQ(kept, c.kept) << c.what;
        std::vector<std::string> problems;
        for (const DerivedProblem& p : read.problems) problems.push_back(p.text());
        // Only the count and the leading file and line are checked, since the parser's wording is
        // not fixed by this test.
        if (std::string(c.what) == "not TOML") {
            ASSERT_EQ(problems.size(), 1u) << c.what;
            EXPECT_TRUE(problems[0].starts_with("d.toml:1:")) << problems[0];
        } else {
            EXPECT_EQ(problems, c.problems) << c.what;
        }
    }
}

TEST(DerivedFile, TheShippedExampleIsValidAndEmpty) {
    // The shipped file holds its example only as comments, so reading it yields neither
    // definitions nor problems.
    const std::string text = test::readFile(ORVEX_SAMPLES_DIR "/../dist/derived.toml");
    const DerivedRead shipped = readDerived(text, "derived.toml");
    EXPECT_TRUE(shipped.problems.empty());
    EXPECT_TRUE(shipped.definitions.empty());
    std::string uncommented;  // the commented example, with its comment marks taken off
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.starts_with("# [[") || line.starts_with("# index") ||
            line.starts_with("# caption") || line.starts_with("# unit") ||
            line.starts_with("# decimals") || line.starts_with("# expression") ||
            line.starts_with("# max_age")) {
            // Drops the two characters of "# ", leaving the example's TOML lines.
            uncommented += line.substr(2) + "\n";
        }
        // With no LF left, `at` becomes npos and ends the loop.
        at = end == std::string::npos ? end : end + 1;
    }
    const DerivedRead example = readDerived(uncommented, "example");
    EXPECT_TRUE(example.problems.empty());
    // Two example tables, the first with the same expression as the first reference formula in the
    // property test.
    ASSERT_EQ(example.definitions.size(), 2u);
    EXPECT_EQ(example.definitions[0].expression, "p33 * p37 / 1000");
}

}  // namespace
}  // namespace orvex
