// Envelopes and raw polylines of the plot workspace.
#include "session/plot_envelope.h"

#include <algorithm>
#include <cmath>

namespace orvex {
namespace {

// A break keeps x ascending (half way between its neighbours) so a drawing that expects sorted
// keys accepts it; its y is NaN.
void pushBreak(Polyline& line, double nextX) {
    line.x.push_back(line.x.empty() ? nextX : (line.x.back() + nextX) / 2);
    line.y.push_back(std::nan(""));
}

void pushPoint(Polyline& line, double x, double y) {
    line.x.push_back(x);
    line.y.push_back(y);
}

// The first index from `from` on whose value is not below t, or v.size(): the searches it serves
// move forward a little at a time, so it gallops from where the last one ended.
std::size_t gallop(const std::vector<double>& v, std::size_t from, double t) {
    std::size_t low = from;
    std::size_t step = 1;
    while (low + step < v.size() && v[low + step] < t) {
        low += step;
        step *= 2;
    }
    const auto begin = v.begin();
    const std::size_t high = std::min(low + step, v.size());
    return static_cast<std::size_t>(std::lower_bound(begin + static_cast<std::ptrdiff_t>(low),
                                                     begin + static_cast<std::ptrdiff_t>(high), t) -
                                    begin);
}

// ends[c]: the first sample of [lo, hi) at or after the right edge of column c (hi for the last).
// Two sweeps: the first finds each edge among the sparse times, which stay in the cache, and
// asks for the stretch of 16 full times it falls in; the second finds the edge in that stretch,
// by then mostly fetched, so the reads of all columns overlap instead of waiting one by one.
std::vector<std::size_t> columnEnds(const PlotSeries& series, std::size_t lo, std::size_t hi,
                                    double from, double width, int columns) {
    constexpr std::size_t stride = PlotSeries::kTimeStride;
    const std::vector<double>& times = series.samples().times;
    const std::vector<double>& sparse = series.sparseTimes();
    std::vector<std::size_t> ends(static_cast<std::size_t>(columns), hi);
    std::size_t k = lo / stride;
    for (std::size_t c = 0; c + 1 < ends.size(); ++c) {
        const double edge = from + double(c + 1) * width;
        k = gallop(sparse, k, edge);
        ends[c] = k;
        if (k > 0) __builtin_prefetch(&times[(k - 1) * stride + 1]);
        if (k * stride < times.size()) __builtin_prefetch(&times[k * stride]);
    }
    const auto begin = times.begin();
    std::size_t previous = lo;
    for (std::size_t c = 0; c + 1 < ends.size(); ++c) {
        // sparse[k - 1] < edge <= sparse[k]: the edge is in ((k - 1) stride, k stride].
        k = ends[c];
        const std::size_t first = k > 0 ? (k - 1) * stride + 1 : 0;
        const std::size_t last = std::min(k * stride, times.size());
        const auto j =
            static_cast<std::size_t>(std::lower_bound(begin + static_cast<std::ptrdiff_t>(first),
                                                      begin + static_cast<std::ptrdiff_t>(last),
                                                      from + double(c + 1) * width) -
                                     begin);
        ends[c] = std::clamp(j, previous, hi);
        previous = ends[c];
    }
    return ends;
}

}  // namespace

PlotSeries::PlotSeries(Samples samples) : samples_(std::move(samples)), pyramid_(samples_.values) {
    sparseTimes_.reserve(samples_.size() / kTimeStride + 1);
    for (std::size_t i = 0; i < samples_.size(); i += kTimeStride)
        sparseTimes_.push_back(samples_.times[i]);
}

bool PlotSeries::append(const Samples& more) {
    if (more.empty()) return true;
    if (!std::is_sorted(more.times.begin(), more.times.end())) return false;
    if (!samples_.empty() && more.times.front() < samples_.times.back()) return false;
    const std::size_t before = samples_.size();
    samples_.times.insert(samples_.times.end(), more.times.begin(), more.times.end());
    samples_.values.insert(samples_.values.end(), more.values.begin(), more.values.end());
    samples_.frameSlots.insert(samples_.frameSlots.end(), more.frameSlots.begin(),
                               more.frameSlots.end());
    pyramid_.extend();
    const std::size_t next = (before + kTimeStride - 1) / kTimeStride * kTimeStride;
    for (std::size_t i = next; i < samples_.size(); i += kTimeStride)
        sparseTimes_.push_back(samples_.times[i]);
    return true;
}

Polyline decimate(const PlotSeries& series, double from, double to, int columns,
                  double gapSeconds) {
    const Samples& s = series.samples();
    Polyline line;
    if (s.empty() || columns <= 0 || !(to > from)) return line;
    const auto [lo, hi] = samplesWithin(s, from, to);
    // One sample beyond each edge keeps the line running to the border.
    const std::size_t start = lo > 0 ? lo - 1 : lo;
    const std::size_t end = hi < s.size() ? hi + 1 : hi;
    std::size_t previous = s.size();  // the last sample drawn so far
    const auto joinFrom = [&](std::size_t next, double nextX) {
        if (previous != s.size() && s.times[next] - s.times[previous] > gapSeconds)
            pushBreak(line, nextX);
    };
    if (hi - lo <= 2 * static_cast<std::size_t>(columns)) {
        for (std::size_t i = start; i < end; ++i) {
            joinFrom(i, s.times[i]);
            pushPoint(line, s.times[i], s.values[i]);
            previous = i;
        }
        return line;
    }
    line.decimated = true;
    line.x.reserve(2 * static_cast<std::size_t>(columns) + 4);
    line.y.reserve(2 * static_cast<std::size_t>(columns) + 4);
    if (start < lo) {
        pushPoint(line, s.times[start], s.values[start]);
        previous = start;
    }
    const double width = (to - from) / columns;
    const std::vector<std::size_t> ends = columnEnds(series, lo, hi, from, width, columns);
    std::size_t i = lo;
    for (std::size_t c = 0; c < ends.size(); ++c) {
        const std::size_t j = ends[c];
        if (j == i) continue;
        const double x = from + (double(c) + 0.5) * width;
        joinFrom(i, x);
        const MinMaxPyramid::Extremes e = series.pyramid().extremes(i, j);
        pushPoint(line, x, e.min);
        pushPoint(line, x, e.max);
        previous = j - 1;
        i = j;
    }
    if (end > hi) {
        joinFrom(hi, s.times[hi]);
        pushPoint(line, s.times[hi], s.values[hi]);
    }
    return line;
}

}  // namespace orvex
