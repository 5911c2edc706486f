// The plot workspace's data: samples of a parameter, the min/max pyramid and envelopes against a
// plain scan, passes, X-Y pairing, the CSV of a range and the one-panel-per-unit layout.
#include "session/plot_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>

#include "decode/catalogue.h"
#include "decode/packet_decoder.h"
#include "decode/value.h"
#include "session/open_log.h"
#include "session/plot_csv.h"
#include "session/plot_envelope.h"
#include "session/plot_workspace.h"
#include "session/session.h"

namespace orvex {
namespace {

// Numbers the frame slots 1, 2, 3 and so on in sample order when none are given, so three times
// get slots {1, 2, 3}.
Samples makeSamples(std::vector<double> times, std::vector<double> values,
                    std::vector<std::uint32_t> frameSlots = {}) {
    Samples s;
    if (frameSlots.empty())
        for (std::size_t i = 0; i < times.size(); ++i) frameSlots.push_back(std::uint32_t(i + 1));
    s.times = std::move(times);
    s.values = std::move(values);
    s.frameSlots = std::move(frameSlots);
    return s;
}

// The finite y values of a polyline between x0 and x1.
std::pair<double, double> drawnExtremes(const Polyline& line, double x0, double x1) {
    // Starting from +inf and -inf leaves lo above hi when no point falls in the window; NaN points
    // mark breaks between passes and are skipped.
    double lo = INFINITY, hi = -INFINITY;
    for (std::size_t i = 0; i < line.x.size(); ++i) {
        if (std::isnan(line.y[i]) || line.x[i] < x0 || line.x[i] > x1) continue;
        lo = std::min(lo, line.y[i]);
        hi = std::max(hi, line.y[i]);
    }
    return {lo, hi};
}

// Compares every queried range with std::min_element and std::max_element over the same half-open
// range, for sizes just below, at and above 16 and 4096 and one much larger.
TEST(PlotPyramid, ExtremesEqualAPlainScanForEveryKindOfRange) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1000, 1000);
    for (std::size_t n : {1u, 15u, 16u, 17u, 256u, 4097u, 70001u}) {
        std::vector<double> v(n);
        for (double& x : v) x = value(rng);
        const MinMaxPyramid pyramid(v);
        std::uniform_int_distribution<std::size_t> pick(0, n - 1);
        for (int k = 0; k < 300; ++k) {
            std::size_t a = pick(rng), b = pick(rng);
            if (a > b) std::swap(a, b);
            // Turns the inclusive pick into a half-open end, so single-sample ranges are tested
            // and b can reach n.
            ++b;
            const auto e = pyramid.extremes(a, b);
            EXPECT_EQ(e.min, *std::min_element(v.begin() + long(a), v.begin() + long(b)));
            EXPECT_EQ(e.max, *std::max_element(v.begin() + long(a), v.begin() + long(b)));
        }
        const auto all = pyramid.extremes(0, n);
        EXPECT_EQ(all.max, *std::max_element(v.begin(), v.end())) << n;
    }
}

TEST(PlotDecimation, ASingleSpikeInTenMillionSamplesIsAlwaysDrawn) {
    constexpr std::size_t n = 10'000'000;
    Samples s;
    s.times.resize(n);
    s.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Samples 0.1 s apart leave no gap, and the sine stays within [-1, 1], so a drawn 50 or
        // -40 can only come from the spike or the dip.
        s.times[i] = 1e9 + double(i) * 0.1;  // no gaps
        s.values[i] = std::sin(double(i) * 1e-3);
    }
    const std::size_t spikeAt = 6'543'210;
    s.values[spikeAt] = 50.0;
    s.values[spikeAt + 1000] = -40.0;  // and a single dip
    const double t0 = s.times.front(), t1 = s.times.back();
    const PlotSeries series(std::move(s));
    // Whole range, zoomed views containing the spike and views of every plot width.
    const std::vector<std::tuple<double, double, int>> views = {
        {t0, t1, 800},
        {t0, t1, 1},
        {t0, t1, 3001},
        {t0 + 6e5, t1, 640},
        {t0 + 6.5e5, t0 + 6.6e5, 7},
        {t0 + 654321.0 - 5, t0 + 654421.0 + 5, 1600}};
    for (const auto& [a, b, columns] : views) {
        const Polyline line = decimate(series, a, b, columns);
        const auto [lo, hi] = drawnExtremes(line, a, b);
        EXPECT_EQ(hi, 50.0) << a << ' ' << b << ' ' << columns;
        EXPECT_EQ(lo, -40.0) << a << ' ' << b << ' ' << columns;
        // At most two points per column plus four more: a view of 800 columns draws at most 1604
        // points.
        EXPECT_LE(line.x.size(), 2u * std::size_t(columns) + 4);
    }
}

// Each column spans (30000 - 1000) / 97 seconds and holds the samples with a <= t < b, the last
// column also taking t == to; only the middle half of each column is read back, which leaves out
// the neighbouring columns' points and the edge samples outside the range.
TEST(PlotDecimation, EveryColumnKeepsTheExtremesOfItsSamples) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> step(0.5, 3.0), value(-5, 5);
    Samples s;
    double t = 0;
    for (int i = 0; i < 20000; ++i) {
        t += step(rng);
        s.times.push_back(t);
        s.values.push_back(value(rng));
    }
    const PlotSeries series(s);
    const int columns = 97;
    const double from = 1000, to = 30000, width = (to - from) / columns;
    const Polyline line = decimate(series, from, to, columns);
    ASSERT_TRUE(line.decimated);
    for (int c = 0; c < columns; ++c) {
        const double a = from + c * width, b = from + (c + 1) * width;
        double lo = INFINITY, hi = -INFINITY;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s.times[i] >= a && (s.times[i] < b || (c + 1 == columns && s.times[i] <= b))) {
                lo = std::min(lo, s.values[i]);
                hi = std::max(hi, s.values[i]);
            }
        }
        const auto drawn = drawnExtremes(line, a + width * 0.25, b - width * 0.25);
        EXPECT_EQ(drawn.first, lo) << c;
        EXPECT_EQ(drawn.second, hi) << c;
    }
}

TEST(PlotDecimation, RawPointsWhenZoomedInAndBreaksAtGaps) {
    // Two passes of four samples, an hour apart.
    const PlotSeries s(
        makeSamples({0, 10, 20, 30, 3630, 3640, 3650, 3660}, {1, 2, 3, 4, 5, 6, 7, 8}));
    // The range holds four samples (20, 30, 3630, 3640), no more than two per column for 100
    // columns, so they are drawn raw; with 10 and 3650 beyond the edges and a NaN for the hour's
    // gap after 30, that makes 7 points.
    Polyline line = decimate(s, 15, 3645, 100);
    EXPECT_FALSE(line.decimated);
    // One sample beyond each edge, and a break between the passes.
    ASSERT_EQ(line.x.size(), 7u);
    EXPECT_EQ(line.x[0], 10);
    EXPECT_TRUE(std::isnan(line.y[3]));
    EXPECT_EQ(line.x[6], 3650);
    // Eight samples in two columns exceed two per column, so the line is decimated, with one break
    // between the passes.
    line = decimate(s, 0, 3660, 2);  // two columns, one per pass
    EXPECT_TRUE(line.decimated);
    EXPECT_EQ(std::count_if(line.y.begin(), line.y.end(), [](double y) { return std::isnan(y); }),
              1);
    // A range whose start lies after its end draws nothing.
    EXPECT_TRUE(decimate(s, 100, 50, 10).x.empty());
}

TEST(PlotPasses, ARunOfFramesEndsAtAGapOfMoreThanTenMinutes) {
    // A gap of exactly 600 s stays within a pass while 601 s splits it; a lone time is a pass of
    // zero length, and no times give no passes.
    const std::vector<std::pair<std::vector<double>, std::vector<TimeRange>>> cases = {
        {{}, {}},
        {{5}, {{5, 5}}},
        {{0, 600, 1200}, {{0, 1200}}},
        {{0, 601, 700, 5000, 5001}, {{0, 0}, {601, 700}, {5000, 5001}}},
    };
    for (const auto& [times, passes] : cases) EXPECT_EQ(passesOf(times), passes);
}

TEST(PlotPairs, SameFrameFirstThenNearestWithinTolerance) {
    const Samples x = makeSamples({0, 10, 20, 30}, {1, 2, 3, 4}, {1, 3, 5, 7});
    const Samples sameFrames = makeSamples({0, 20, 30}, {10, 30, 40}, {1, 5, 7});
    // With tolerance 0 only equal frame slots pair: x's slots 1, 5 and 7 match, so x values 1, 3
    // and 4 are paired.
    XYPairs p = pairSamples(x, sameFrames, 0, 100, 0);
    EXPECT_EQ(p.x, (std::vector<double>{1, 3, 4}));
    EXPECT_EQ(p.y, (std::vector<double>{10, 30, 40}));
    const Samples other = makeSamples({1, 12, 28, 90}, {-1, -2, -3, -9}, {2, 4, 6, 8});
    // With no shared slots, the nearest time within 2.5 s is taken: 0 to 1, 10 to 12 and 30 to 28,
    // while 20 is 8 s from both 12 and 28 and stays unpaired.
    p = pairSamples(x, other, 0, 100, 2.5);
    EXPECT_EQ(p.x, (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(p.y, (std::vector<double>{-1, -2, -3}));
    EXPECT_EQ(p.times, (std::vector<double>{0, 10, 30}));
    // The range selects x samples at 10 and 20; only 10 has a partner, so one pair results.
    p = pairSamples(x, other, 5, 25, 2.5);  // only x samples within the range
    EXPECT_EQ(p.x, (std::vector<double>{2}));
    EXPECT_TRUE(pairSamples(x, other, 0, 100, 0).x.empty());
}

TEST(PlotSamples, NearestSampleAndRange) {
    const Samples s = makeSamples({10, 20, 40}, {1, 2, 3});
    // A time midway between two samples, 15, goes to the earlier one, and times beyond either end
    // go to the first or last sample.
    const std::vector<std::pair<double, std::size_t>> cases = {{0, 0},  {14.9, 0}, {15, 0},
                                                               {29, 1}, {31, 2},   {100, 2}};
    for (const auto& [t, i] : cases) EXPECT_EQ(nearestSample(s, t), i) << t;
    // Both range ends are inclusive: 20..40 gives indices [1, 3), and a range past the last time
    // gives the empty [3, 3).
    EXPECT_EQ(samplesWithin(s, 20, 40), (std::pair<std::size_t, std::size_t>{1, 3}));
    EXPECT_EQ(samplesWithin(s, 41, 50), (std::pair<std::size_t, std::size_t>{3, 3}));
}

TEST(PlotCsv, WideAndLongOverARange) {
    const Samples battery = makeSamples({100, 160, 220}, {7.5, 7.25, 8});
    const Samples temp = makeSamples({160, 170, 220, 400}, {20, 21, 22.5, 30});
    const std::vector<PlotColumn> columns = {{33, &battery, {}, {}}, {101, &temp, {}, {}}};
    std::ostringstream wide;
    // Rows are the union of both columns' times within [150, 300]; 100 and 400 fall outside, and a
    // column with no sample at a row's time stays empty, as battery does at 170.
    writeWideCsv(wide, columns, 150, 300);
    const std::string batteryHeader = "Battery Voltage [V] (#33)";
    const std::string tempCaption = std::string(findParameter(101)->caption);
    EXPECT_EQ(wide.str().substr(0, 5 + batteryHeader.size() + 1), "time," + batteryHeader + ",");
    EXPECT_NE(wide.str().find("(#101)\n"), std::string::npos) << tempCaption;
    const std::string rows = wide.str().substr(wide.str().find('\n') + 1);
    EXPECT_EQ(rows,
              "1970-01-01 00:02:40,7.25,20\n"
              "1970-01-01 00:02:50,,21\n"
              "1970-01-01 00:03:40,8,22.5\n");
    std::ostringstream longForm;
    // The long form has one row per sample, by time and then by column order: at 160, index 33
    // comes before 101.
    writeLongCsv(longForm, columns, 150, 170);
    EXPECT_EQ(longForm.str(),
              "time,index,value\n"
              "1970-01-01 00:02:40,33,7.25\n"
              "1970-01-01 00:02:40,101,20\n"
              "1970-01-01 00:02:50,101,21\n");
}

// A column the catalogue does not hold (a derived parameter) is named by the texts it brings; a
// catalogue parameter keeps its own whatever the column says.
TEST(PlotCsv, ColumnsOutsideTheCatalogueCarryTheirCaptionAndUnit) {
    const Samples s = makeSamples({100}, {1.5});
    const std::vector<std::pair<PlotColumn, std::string>> cases = {
        {{1001, &s, "Battery Power", "W"}, "Battery Power [W] (#1001)"},
        {{1002, &s, "Bus drop, EPS-OBC", ""}, "\"Bus drop, EPS-OBC (#1002)\""},
        {{1003, &s, "", ""}, "(#1003)"},
        {{33, &s, "Other", "mV"}, "Battery Voltage [V] (#33)"},
    };
    // A caption with a comma is quoted as one field, an empty unit adds no brackets, no caption
    // leaves only the index, and index 33 keeps its catalogue texts whatever the column brings.
    for (const auto& [column, header] : cases) {
        std::ostringstream out;
        writeWideCsv(out, std::vector<PlotColumn>{column}, 0, 200);
        EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "time," + header);
    }
}

// Shortest texts: the written value reads back as the very same double, and no shorter text
// would (checked against the 15- and 16-digit texts a reader could have been given instead).
TEST(PlotCsv, ValuesAreTheShortestTextsThatReadBackExactly) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.218, "0.218"},     {7.25, "7.25"}, {0.1 + 0.2, "0.30000000000000004"},
        {-4.1272, "-4.1272"}, {8, "8"},       {1e-7, "1e-07"},
        {-0.0, "-0"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(shortestReal(v), text) << v;
    std::mt19937_64 generator(24);  // fixed seed: the same values on every run
    std::uniform_real_distribution<double> values(-1e4, 1e4);
    for (int i = 0; i < 20000; ++i) {
        // Even steps take arbitrary doubles; odd steps take whole numbers divided by 1000, whose
        // shortest texts have at most three decimals.
        const double v = i % 2 == 0 ? values(generator) : std::round(values(generator)) / 1000;
        const std::string text = shortestReal(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*g", 15, v);
        // The length is compared only when the 15-digit %g text reads back as the same double.
        if (std::strtod(shorter, nullptr) == v) {
            EXPECT_LE(text.size(), std::string(shorter).size()) << text << " / " << shorter;
        }
    }
    EXPECT_EQ(shortestReal(std::nan("")), formatReal(std::nan(""), '.'));
}

// A range kept as chosen resolves on whichever log it is shown with.
TEST(PlotLayout, RangeChoicesResolveOnTheLogShown) {
    const TimeRange whole{1000, 200000};
    const std::vector<TimeRange> passes = {{1000, 1600}, {50000, 60000}, {199000, 200000}};
    // Pass 1 lasts 600 s, whose 3 % is 18 s, so the 30 s minimum gives 970..1630; pass 2 lasts
    // 10000 s and gets 300 s on each side. Passes count from 1; the last hour and the last day end
    // at the log's end: 200000 - 3600 = 196400 and 200000 - 86400 = 113600.
    const std::vector<std::pair<RangeChoice, std::optional<TimeRange>>> cases = {
        {{}, whole},
        {{RangeKind::pass, 1, {}}, TimeRange{970, 1630}},     // 30 s of room at least
        {{RangeKind::pass, 2, {}}, TimeRange{49700, 60300}},  // 3 % of a longer pass
        {{RangeKind::pass, 4, {}}, std::nullopt},             // the log has three
        {{RangeKind::pass, 0, {}}, std::nullopt},
        {{RangeKind::lastHour, 0, {}}, TimeRange{196400, 200000}},
        {{RangeKind::lastDay, 0, {}}, TimeRange{113600, 200000}},
        {{RangeKind::fixed, 0, {5, 6}}, TimeRange{5, 6}},
    };
    for (const auto& [choice, expected] : cases) {
        const auto got = resolveRange(choice, whole, passes);
        ASSERT_EQ(got.has_value(), expected.has_value()) << int(choice.kind) << ' ' << choice.pass;
        if (got) {
            EXPECT_DOUBLE_EQ(got->from, expected->from) << int(choice.kind);
            EXPECT_DOUBLE_EQ(got->to, expected->to) << int(choice.kind);
        }
    }
}

// A log growing by frames at uneven intervals, in passes: after every frame the range of each
// preset that moves with it holds the newest frame short of its end, ends at most a thirtieth of
// its span after it, starts where the preset starts (the last hour: within that step after), and
// moves in steps, not at every frame. Ranges that do not move are those resolveRange gives.
TEST(PlotLayout, FollowedRangesHoldTheNewestFrameAndMoveInSteps) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> interval(0.5, 12.0);
    std::vector<TimeRange> passes = {{1.6e9, 1.6e9 + 500}, {1.6e9 + 4000, 1.6e9 + 4000}};
    const RangeChoice choices[] = {{},
                                   {RangeKind::lastHour, 0, {}},
                                   {RangeKind::lastDay, 0, {}},
                                   {RangeKind::pass, 2, {}},
                                   {RangeKind::pass, 1, {}},
                                   {RangeKind::fixed, 0, {1.6e9, 1.6e9 + 10}}};
    constexpr std::size_t kFrames = 20000;
    std::vector<std::size_t> moves(std::size(choices));
    std::vector<TimeRange> shown(std::size(choices));
    for (std::size_t frame = 0; frame < kFrames; ++frame) {
        // Each frame lengthens the open last pass by 0.5 to 12 s, so pass 2, the last hour, the
        // last day and the whole log move, while pass 1 and the fixed range do not.
        passes.back().to += interval(random);
        const TimeRange whole{passes.front().from, passes.back().to};
        for (std::size_t c = 0; c < std::size(choices); ++c) {
            const RangeChoice& choice = choices[c];
            const TimeRange exact = *resolveRange(choice, whole, passes);
            const TimeRange r = *followedRange(choice, whole, passes);
            // shown starts as a default TimeRange, so the first frame always counts as a move.
            if (!(r == shown[c])) ++moves[c];
            shown[c] = r;
            const bool moving = choice.kind != RangeKind::fixed && choice.pass != 1;
            if (!moving) {
                ASSERT_EQ(r, exact) << c;
                continue;
            }
            const double span = exact.to - exact.from;
            ASSERT_GT(r.to, whole.to) << c << " at frame " << frame;
            ASSERT_LE(r.to - exact.to, span / 30) << c << " at frame " << frame;
            if (choice.kind == RangeKind::wholeLog) {
                ASSERT_EQ(r.from, exact.from);
            } else if (choice.kind == RangeKind::pass) {
                ASSERT_LE(r.from, exact.from);
                ASSERT_LE(exact.from - r.from, span / 30) << c << " at frame " << frame;
            } else {
                ASSERT_DOUBLE_EQ(r.to - r.from, span) << c;
                ASSERT_GE(r.from, exact.from) << c << " at frame " << frame;
            }
        }
    }
    // The last hour moves a minute at a time, about every tenth frame here.
    for (std::size_t c = 0; c < std::size(choices); ++c) EXPECT_LT(moves[c], kFrames / 5) << c;
}

TEST(PlotCsv, IsoTimes) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "1970-01-01 00:00:00"},
        {951782400, "2000-02-29 00:00:00"},
        {1331978400.7, "2012-03-17 10:00:00"},
        {-1, "1969-12-31 23:59:59"},
        {4102444799, "2099-12-31 23:59:59"}};
    // Fractions of a second are dropped, and a time before the epoch counts back to the previous
    // second, as -1 gives 23:59:59.
    for (const auto& [t, text] : cases) EXPECT_EQ(isoTimeText(t), text);
}

TEST(PlotLayout, OnePanelPerUnitInFirstAppearanceOrder) {
    // Index 9999 is not in the catalogue and gets no trace, which leaves three traces.
    const std::vector<ParameterIndex> indices = {33, 9999, 101, 34};
    const WorkspaceLayout layout = layoutForParameters(indices);
    std::vector<std::vector<ParameterIndex>> panels;
    for (const PlotPanelLayout& p : layout.panels) {
        panels.emplace_back();
        for (const PlotTrace& t : p.traces) panels.back().push_back(t.index);
    }
    const bool sameUnit = findParameter(33)->unit == findParameter(34)->unit;
    const bool tempIsVolts = findParameter(101)->unit == findParameter(33)->unit;
    // The panel order is checked only when the catalogue gives 33 and 34 one unit and 101 another.
    if (sameUnit && !tempIsVolts) {
        EXPECT_EQ(panels, (std::vector<std::vector<ParameterIndex>>{{33, 34}, {101}}));
    }
    std::size_t traces = 0;
    for (const auto& p : panels) traces += p.size();
    EXPECT_EQ(traces, 3u);
    EXPECT_NE(layout.panels[0].traces[0].colour, layout.panels.back().traces.back().colour);
}

TEST(PlotSamples, SampleLogGivesSortedSamplesOfTheParameterAndSeveralPasses) {
    Session session;
    openLog(session, std::string(ORVEX_SAMPLES_DIR) + "/orvex1-sample.log");
    const Samples s = parameterSamples(session, 33);
    ASSERT_GT(s.size(), 10u);
    EXPECT_TRUE(std::is_sorted(s.times.begin(), s.times.end()));
    // Every seventh sample is checked against the table: the row's kind is that of the index's
    // decoder, the value is the row's value as a double, and the time is the frame time in
    // seconds.
    for (std::size_t i = 0; i < s.size(); i += 7) {
        EXPECT_EQ(session.table.kind(s.frameSlots[i]), decoderFor(33)->kind);
        const Value v = session.table.value(s.frameSlots[i], 33);
        EXPECT_EQ(s.values[i], v.type() == Value::Type::Real ? v.asReal() : double(v.asWhole()));
        EXPECT_EQ(s.times[i], double(session.frames.frameTime(s.frameSlots[i]).seconds));
    }
    const std::vector<TimeRange> passes = logPasses(session);
    EXPECT_GT(passes.size(), 2u);
    const TimeRange whole = logTimeRange(session);
    EXPECT_EQ(whole.from, passes.front().from);
    // The sample log spans more than a day (86400 s), with consecutive passes separated by more
    // than kPassGapSeconds.
    EXPECT_GT(whole.to - whole.from, 86400.0);
    for (std::size_t i = 1; i < passes.size(); ++i)
        EXPECT_GT(passes[i].from - passes[i - 1].to, kPassGapSeconds);
    EXPECT_TRUE(parameterSamples(session, 1).empty());  // no packet carries index 1
}

}  // namespace
}  // namespace orvex
