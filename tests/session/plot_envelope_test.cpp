// The plot workspace's envelopes against a brute-force reference: every pixel column scanned
// sample by sample, over random series with passes, repeated times and ranges that cut the
// pyramid's blocks anywhere; and the pyramid over every range of small series.
#include "session/plot_envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace orvex {
namespace {

// What decimate() promises, computed the slow way: samples found by a scan, each assigned to
// its column by comparing its time with the column edges, extremes by a scan of the column.
Polyline referenceEnvelope(const Samples& s, double from, double to, int columns, double gap) {
    Polyline line;
    if (s.empty() || columns <= 0 || !(to > from)) return line;
    std::size_t lo = 0, hi = 0;
    while (lo < s.size() && s.times[lo] < from) ++lo;
    hi = lo;
    while (hi < s.size() && s.times[hi] <= to) ++hi;
    std::size_t previous = s.size();
    const auto point = [&](std::size_t first, double x, double y) {
        if (previous != s.size() && s.times[first] - s.times[previous] > gap) {
            line.x.push_back(line.x.empty() ? x : (line.x.back() + x) / 2);
            line.y.push_back(std::nan(""));
        }
        line.x.push_back(x);
        line.y.push_back(y);
    };
    const std::size_t start = lo > 0 ? lo - 1 : lo;
    const std::size_t end = hi < s.size() ? hi + 1 : hi;
    if (hi - lo <= 2 * std::size_t(columns)) {
        for (std::size_t i = start; i < end; ++i) {
            point(i, s.times[i], s.values[i]);
            previous = i;
        }
        return line;
    }
    line.decimated = true;
    if (start < lo) {
        point(start, s.times[start], s.values[start]);
        previous = start;
    }
    const double width = (to - from) / columns;
    std::vector<std::vector<std::size_t>> members(static_cast<std::size_t>(columns));
    int c = 0;  // the times ascend, so the column only ever moves right
    for (std::size_t i = lo; i < hi; ++i) {
        while (c + 1 < columns && !(s.times[i] < from + double(c + 1) * width)) ++c;
        members[std::size_t(c)].push_back(i);
    }
    for (c = 0; c < columns; ++c) {
        const auto& m = members[std::size_t(c)];
        if (m.empty()) continue;
        double mn = INFINITY, mx = -INFINITY;
        for (std::size_t i : m) {
            mn = std::min(mn, s.values[i]);
            mx = std::max(mx, s.values[i]);
        }
        const double x = from + (double(c) + 0.5) * width;
        point(m.front(), x, mn);
        line.x.push_back(x);
        line.y.push_back(mx);
        previous = m.back();
    }
    if (end > hi) point(hi, s.times[hi], s.values[hi]);
    return line;
}

// Frames a few seconds apart in passes an hour or more apart, some with the same time (two
// frames in one second), and values with runs of repeats.
Samples randomSeries(std::mt19937& rng, std::size_t n) {
    std::uniform_int_distribution<int> step(0, 6), pass(0, 199), level(-50, 50);
    std::uniform_real_distribution<double> gapLength(601, 20000);
    Samples s;
    double t = 1.3e9;
    for (std::size_t i = 0; i < n; ++i) {
        t += pass(rng) == 0 ? gapLength(rng) : double(step(rng));
        s.times.push_back(t);
        const bool repeat = level(rng) % 7 == 0 && !s.values.empty();
        s.values.push_back(repeat ? s.values.back() : double(level(rng)) / 4);
        s.frameSlots.push_back(std::uint32_t(i + 1));
    }
    return s;
}

void expectSameLine(const Polyline& got, const Polyline& want, const std::string& where) {
    ASSERT_EQ(got.decimated, want.decimated) << where;
    ASSERT_EQ(got.x.size(), want.x.size()) << where;
    for (std::size_t i = 0; i < got.x.size(); ++i) {
        ASSERT_EQ(got.x[i], want.x[i]) << where << " point " << i;
        if (std::isnan(want.y[i])) {
            ASSERT_TRUE(std::isnan(got.y[i])) << where << " point " << i;
        } else {
            ASSERT_EQ(got.y[i], want.y[i]) << where << " point " << i;
        }
    }
}

TEST(PlotEnvelope, EqualsAColumnByColumnScanForRandomSeriesRangesAndWidths) {
    std::mt19937 rng(2026);
    std::uniform_int_distribution<std::size_t> size(1, 30000);
    std::uniform_int_distribution<int> width(1, 2500);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = round == 0 ? 200000 : size(rng);
        const PlotSeries series(randomSeries(rng, n));
        const Samples& s = series.samples();
        const double t0 = s.times.front(), t1 = s.times.back(), span = t1 - t0 + 1;
        std::uniform_int_distribution<std::size_t> pick(0, n - 1);
        for (int view = 0; view < 12; ++view) {
            double from = 0, to = 0;
            switch (view % 4) {
                case 0:  // anywhere, reaching past either end
                    from = t0 - span * 0.1 + unit(rng) * span * 1.1;
                    to = from + unit(rng) * span * 1.2;
                    break;
                case 1:  // starting and ending on sample times
                    from = s.times[pick(rng)];
                    to = s.times[pick(rng)];
                    if (to < from) std::swap(from, to);
                    break;
                case 2:  // a narrow zoom
                    from = s.times[pick(rng)] - unit(rng) * 30;
                    to = from + unit(rng) * 200;
                    break;
                default:  // the whole series
                    from = t0;
                    to = t1;
            }
            const int columns = width(rng) / (view % 3 + 1);
            const std::string where = "n " + std::to_string(n) + " view " + std::to_string(view) +
                                      " columns " + std::to_string(columns);
            expectSameLine(decimate(series, from, to, columns),
                           referenceEnvelope(s, from, to, columns, kPassGapSeconds), where);
        }
    }
}

TEST(PlotPyramid, EveryRangeOfSmallSeriesEqualsAScan) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-1, 1);
    for (std::size_t n : {7u, 8u, 9u, 64u, 130u, 257u}) {
        std::vector<double> v(n);
        for (double& x : v) x = value(rng);
        const MinMaxPyramid pyramid(v);
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = a + 1; b <= n; ++b) {
                const auto e = pyramid.extremes(a, b);
                const auto [mn, mx] = std::minmax_element(v.begin() + long(a), v.begin() + long(b));
                ASSERT_EQ(e.min, *mn) << n << ' ' << a << ' ' << b;
                ASSERT_EQ(e.max, *mx) << n << ' ' << a << ' ' << b;
            }
        }
    }
    const std::vector<double> none;
    const MinMaxPyramid empty(none);
    EXPECT_GT(empty.extremes(0, 0).min, empty.extremes(0, 0).max);
}

// A series that grows in pieces (a followed log) draws what the same samples made at once draw:
// its pyramid extended block by block and level by level, its sparse times continued, and
// every range of a small one equal to a scan.
TEST(PlotSeriesGrowth, PiecesEqualTheWholeSeriesMadeAtOnce) {
    std::mt19937 rng(23);
    std::uniform_int_distribution<std::size_t> cut(0, 9);
    std::uniform_int_distribution<int> width(1, 1500);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const std::size_t n : {1u, 7u, 9u, 17u, 300u, 5000u, 40000u}) {
        const Samples all = randomSeries(rng, n);
        PlotSeries grown(Samples{});
        for (std::size_t at = 0; at < n;) {
            // Pieces of one sample up to a tenth of the series, the odd one empty.
            const std::size_t size = std::min(n - at, cut(rng) * (n / 10 + 1) / 9);
            Samples piece;
            piece.times.assign(all.times.begin() + long(at), all.times.begin() + long(at + size));
            piece.values.assign(all.values.begin() + long(at),
                                all.values.begin() + long(at + size));
            piece.frameSlots.assign(all.frameSlots.begin() + long(at),
                                    all.frameSlots.begin() + long(at + size));
            ASSERT_TRUE(grown.append(piece));
            at += size;
        }
        const PlotSeries whole(all);
        ASSERT_EQ(grown.samples().times, all.times);
        ASSERT_EQ(grown.sparseTimes(), whole.sparseTimes()) << n;
        const double t0 = all.times.front(), span = all.times.back() - t0 + 1;
        for (int view = 0; view < 20; ++view) {
            const double from = t0 + unit(rng) * span * 0.8;
            const double to = view % 4 == 0 ? t0 + span : from + unit(rng) * span;
            const int columns = width(rng);
            expectSameLine(decimate(grown, from, to, columns), decimate(whole, from, to, columns),
                           "n " + std::to_string(n) + " view " + std::to_string(view));
        }
        if (n > 300) continue;
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = a + 1; b <= n; ++b) {
                const auto e = grown.pyramid().extremes(a, b);
                const auto [mn, mx] =
                    std::minmax_element(all.values.begin() + long(a), all.values.begin() + long(b));
                ASSERT_EQ(e.min, *mn) << n << ' ' << a << ' ' << b;
                ASSERT_EQ(e.max, *mx) << n << ' ' << a << ' ' << b;
            }
        }
    }
}

// Samples earlier than the last one cannot be appended: the series stays as it was, so that it
// can be made anew in time order.
TEST(PlotSeriesGrowth, AnEarlierSampleIsRefused) {
    Samples first;
    first.times = {10, 20, 30};
    first.values = {1, 2, 3};
    first.frameSlots = {1, 2, 3};
    PlotSeries series(first);
    for (const std::vector<double>& times : {std::vector<double>{25}, {40, 35}}) {
        Samples late;
        late.times = times;
        late.values.assign(times.size(), 9);
        late.frameSlots.assign(times.size(), 4);
        EXPECT_FALSE(series.append(late));
        EXPECT_EQ(series.samples().times, first.times);
    }
    Samples same;
    same.times = {30, 31};
    same.values = {4, 5};
    same.frameSlots = {4, 5};
    EXPECT_TRUE(series.append(same));
    EXPECT_EQ(series.samples().values, (std::vector<double>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace orvex
