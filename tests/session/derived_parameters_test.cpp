// Derived parameters against a plain reference on random simulated logs: the one-pass evaluation
// over all parameters equals evaluating each frame by frame from each input's latest value, and a
// followed log's derived series equal those of a fresh load of the same bytes.
#include "session/derived_parameters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "session/log_follow.h"
#include "session/open_log.h"
#include "session/session.h"
#include "simulate/spacecraft.h"
#include "test_support.h"

namespace orvex {
namespace {

// Builds a log of `lines` spacecraft lines, each ended by CRLF, from a fixed start time; the same
// seed always gives the same text, so each seed's log can be loaded or fed in pieces and compared.
std::string simulatedLog(std::uint64_t seed, int lines) {
    simulate::Spacecraft spacecraft(seed, test::unixMs(2012, 3, 17, 0, 0, 0));
    std::string log;
    for (int n = 0; n < lines; ++n) log += spacecraft.nextLine() + "\r\n";
    return log;
}

// The reference: one formula written in C++ over the values of its inputs.
struct Formula {
    // The text written into the derived file, and so what the code under test parses.
    std::string expression;
    // In the same order as the vector `value` receives; an input marked true is a rate input.
    std::vector<DerivedInput> inputs;
    // Takes the inputs' values (a rate input already turned into change per second) and returns
    // the expected result.
    std::function<double(const std::vector<double>&)> value;
    // Seconds an input's latest sample may age before the formula gives no sample; always written
    // to the file, so 60 is stated there too.
    double maxAge = 60;
};

// Formula k becomes derived parameter 1001 + k, so "p1001 - 2 * p1002" (k = 5) reads formulas 0
// and 1, and rate(p1006) (k = 6) reads formula 5; each derived input names an earlier entry.
const std::vector<Formula>& formulas() {
    static const std::vector<Formula> all = {
        {"p33 * p37 / 1000", {{33}, {37}}, [](auto& v) { return v[0] * v[1] / 1000; }},
        {"p70 - p341", {{70}, {341}}, [](auto& v) { return v[0] - v[1]; }, 120},
        {"rate(p33)", {{33, true}}, [](auto& v) { return v[0]; }},
        {"p97 / (p99 - 20)", {{97}, {99}}, [](auto& v) { return v[0] / (v[1] - 20); }, 30},
        {"sqrt(p33 - 4)", {{33}}, [](auto& v) { return std::sqrt(v[0] - 4); }},
        // Chains through derived parameters of two packets, which keep them on one thread.
        {"p1001 - 2 * p1002", {{1001}, {1002}}, [](auto& v) { return v[0] - 2 * v[1]; }},
        {"rate(p1006) + p37", {{1006, true}, {37}}, [](auto& v) { return v[0] + v[1]; }, 90},
    };
    return all;
}

// One [[derived]] table per formula; the expression goes between quotes unescaped, which holds
// only because none of these expressions contains a quote.
std::string derivedFile() {
    std::string text;
    for (std::size_t k = 0; k < formulas().size(); ++k) {
        text += "[[derived]]\nindex = " + std::to_string(1001 + k) + "\ncaption = \"F\"\n" +
                "expression = \"" + formulas()[k].expression +
                "\"\nmax_age = " + std::to_string(formulas()[k].maxAge) + "\n";
    }
    return text;
}

// Frame by frame, through the table's plain per-value questions; a derived input is the
// reference series of the formula it names, already made.
DerivedSeries reference(const Session& s, const Formula& f,
                        const std::vector<DerivedSeries>& earlier) {
    DerivedSeries out;
    // One input's last two samples and their times; `samples` counts how many have arrived, so a
    // rate input knows when it has two.
    struct Latest {
        int samples = 0;
        double value = 0, previous = 0;
        std::int64_t time = 0, previousTime = 0;
    };
    // A derived input is looked up in its earlier reference series by binary search over rows,
    // which are ascending because they are pushed in row order; earlier.at throws if the input's
    // series was not made first.
    auto valueAt = [&](ParameterIndex index, std::size_t row, double& x) {
        if (isDerivedIndex(index)) {
            const DerivedSeries& d = earlier.at(static_cast<std::size_t>(index - 1001));
            const auto at = std::lower_bound(d.rows.begin(), d.rows.end(), row);
            if (at == d.rows.end() || *at != row) return false;
            x = d.values[static_cast<std::size_t>(at - d.rows.begin())];
            return true;
        }
        if (!s.table.hasValue(row, index)) return false;
        const Value v = s.table.value(row, index);
        x = v.type() == Value::Type::Whole ? static_cast<double>(v.asWhole()) : v.asReal();
        return true;
    };
    std::vector<Latest> latest(f.inputs.size());
    for (std::size_t row = 1; row <= s.table.rowCount(); ++row) {
        // Whole seconds, so ages and rate denominators are counted in seconds.
        const std::int64_t t = s.frames.frameTime(row).seconds;
        bool carried = false;
        for (std::size_t i = 0; i < f.inputs.size(); ++i) {
            double x = 0;
            if (!valueAt(f.inputs[i].index, row, x)) continue;
            Latest& l = latest[i];
            // The new sample becomes current and the old current becomes previous.
            l = {l.samples + 1, x, l.value, t, l.time};
            carried = true;
        }
        // A row where no input arrives gives no sample, even when all inputs are still fresh.
        if (!carried) continue;
        std::vector<double> values;
        bool usable = true, domain = false;
        for (std::size_t i = 0; i < f.inputs.size(); ++i) {
            const Latest& l = latest[i];
            const bool rate = f.inputs[i].rate;
            // Example: maxAge 60, last sample at t = 30, row at t = 100: age 70 > 60, so the row
            // is skipped and not counted as a domain error.
            usable = usable && l.samples >= (rate ? 2 : 1) && t - l.time <= f.maxAge;
            if (!usable) break;
            // Two rate samples in the same second would divide by zero; this is flagged so the row
            // counts as a domain error.
            if (rate && l.time == l.previousTime) domain = true;
            values.push_back(rate ? (l.value - l.previous) / double(l.time - l.previousTime)
                                  : l.value);
        }
        if (!usable) continue;
        const double r = domain ? NAN : f.value(values);
        // A NaN or infinite result, such as the square root of a negative number, is counted and
        // not stored.
        if (!std::isfinite(r)) {
            ++out.domainErrors;
            continue;
        }
        out.rows.push_back(row);
        out.values.push_back(r);
    }
    return out;
}

// Rows must match exactly; values within a few units in the last place, so different orders of
// evaluation still pass.
void expectSameSeries(const DerivedSeries& a, const DerivedSeries& b, const std::string& what) {
    ASSERT_EQ(a.rows, b.rows) << what;
    ASSERT_EQ(a.values.size(), b.values.size()) << what;
    for (std::size_t k = 0; k < a.values.size(); ++k) {
        ASSERT_DOUBLE_EQ(a.values[k], b.values[k]) << what << " sample " << k;
    }
    EXPECT_EQ(a.domainErrors, b.domainErrors) << what;
}

// The evaluation as a load runs it, and with the independent parameters on two threads and the
// series' room reserved even for these short logs, against the frame-by-frame reference.
TEST(DerivedProperty, OnePassEvaluationEqualsAFrameByFrameReference) {
    const std::vector<DerivedDefinition> definitions = readDerived(derivedFile(), "f").definitions;
    ASSERT_EQ(definitions.size(), formulas().size());
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        test::TempDir dir;
        Session session;
        useDerivedDefinitions(session, definitions, "f");
        // 3500 to 11000 lines, depending on the seed.
        const int lines = 2000 + static_cast<int>(seed) * 1500;  // beyond one bulk of samples
        ASSERT_TRUE(openLog(session, dir.writeFile("x.log", simulatedLog(seed, lines))).ok);
        DerivedEvaluator threaded(definitions, DerivedTuning{.parallelRows = 1, .reserveRows = 1});
        threaded.extend(session.frames, session.table);
        std::vector<DerivedSeries> expected;
        for (std::size_t k = 0; k < formulas().size(); ++k) {
            const std::string what =
                "seed " + std::to_string(seed) + " " + formulas()[k].expression;
            const auto index = static_cast<ParameterIndex>(1001 + k);
            // Pushed before later formulas are made, so their derived inputs find it in
            // `expected`.
            expected.push_back(reference(session, formulas()[k], expected));
            // Guards against an empty series on both sides making the comparison pass trivially.
            EXPECT_FALSE(expected.back().rows.empty()) << what;
            expectSameSeries(derivedSeries(session, index), expected.back(), what);
            expectSameSeries(threaded.series(index), expected.back(), what + " (two threads)");
        }
    }
}

TEST(DerivedProperty, FollowingEqualsAFreshLoad) {
    const std::vector<DerivedDefinition> definitions = readDerived(derivedFile(), "f").definitions;
    for (std::uint64_t seed = 7; seed <= 9; ++seed) {
        const std::string content = simulatedLog(seed, 3000);
        test::TempDir dir;
        // The followed file starts empty and only grows through the appends below.
        const std::string path = dir.writeFile("live.log", "");
        Session followed;
        useDerivedDefinitions(followed, definitions, "f");
        ASSERT_TRUE(startFollowing(followed, path).ok);
        std::mt19937 random(static_cast<unsigned>(seed));
        for (std::size_t written = 0; written < content.size();) {
            // Whole lines: a CR at the end of a piece waits for a possible LF, as it should.
            const std::size_t end = content.find('\n', written + random() % 9000);
            const std::size_t piece = std::min(end, content.size() - 1) + 1 - written;
            std::ofstream(path, std::ios::binary | std::ios::app)
                << std::string_view(content).substr(written, piece);
            written += piece;
            followAppended(followed);
            // While following still waits for frames, there is nothing to compare yet.
            if (waitingForFrames(followed)) continue;
            Session fresh;
            useDerivedDefinitions(fresh, definitions, "f");
            // Rewritten on each pass with exactly the bytes appended so far, so both sessions see
            // the same input.
            const std::string freshPath = dir.writeFile("fresh.log", content.substr(0, written));
            ASSERT_TRUE(openLog(fresh, freshPath).ok);
            for (const DerivedDefinition& d : definitions) {
                expectSameSeries(derivedSeries(followed, d.index), derivedSeries(fresh, d.index),
                                 "seed " + std::to_string(seed) + " after " +
                                     std::to_string(written) + " bytes, " + d.expression);
            }
        }
    }
}

}  // namespace
}  // namespace orvex
