// Samples, passes, envelopes and X-Y pairs of the plot workspace.
#include "session/plot_data.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "decode/packet_decoder.h"
#include "session/session.h"

namespace orvex {
namespace {

bool numeric(const Value& v, double& out) {
    switch (v.type()) {
        case Value::Type::Whole:
        case Value::Type::HexByte:
        case Value::Type::HexWord:
            out = static_cast<double>(v.asWhole());
            return true;
        case Value::Type::Real:
            out = v.asReal();
            return std::isfinite(out);
        default:
            return false;
    }
}

// Frame times are in file order, which a receiver usually keeps ascending; a log that jumps back
// is put in time order, keeping file order among equal times.
void sortByTime(Samples& s) {
    if (std::is_sorted(s.times.begin(), s.times.end())) return;
    std::vector<std::size_t> order(s.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return s.times[a] < s.times[b]; });
    Samples sorted;
    sorted.times.reserve(s.size());
    sorted.values.reserve(s.size());
    sorted.frameSlots.reserve(s.size());
    for (std::size_t i : order) {
        sorted.times.push_back(s.times[i]);
        sorted.values.push_back(s.values[i]);
        sorted.frameSlots.push_back(s.frameSlots[i]);
    }
    s = std::move(sorted);
}

// A time that could not be converted cannot be placed on the axis.
bool placeable(DateValue t) {
    return !(t == kZeroDate);
}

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

// The first index from i on (below hi) whose time is not before t. Columns advance a little at a
// time, so a search galloping forward from i touches a few neighbouring cache lines where a
// binary search over the rest of the series would miss the cache at every step.
std::size_t columnEndAfter(const std::vector<double>& times, std::size_t i, std::size_t hi,
                           double t) {
    std::size_t step = 1;
    std::size_t low = i;
    while (low + step < hi && times[low + step] < t) {
        low += step;
        step *= 2;
    }
    const auto begin = times.begin();
    return static_cast<std::size_t>(
        std::lower_bound(begin + static_cast<std::ptrdiff_t>(low),
                         begin + static_cast<std::ptrdiff_t>(std::min(low + step, hi)), t) -
        begin);
}

}  // namespace

Samples parameterSamples(const Session& session, ParameterIndex index) {
    Samples s;
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr) return s;
    const std::size_t rows = std::min(session.frames.count(), session.table.rowCount());
    for (std::size_t slot = 1; slot <= rows; ++slot) {
        if (session.table.kind(slot) != family->kind) continue;
        double v = 0.0;
        if (!numeric(session.table.value(slot, index), v)) continue;
        const DateValue t = session.frames.frameTime(slot);
        if (!placeable(t)) continue;
        s.times.push_back(static_cast<double>(t.seconds));
        s.values.push_back(v);
        s.frameSlots.push_back(static_cast<std::uint32_t>(slot));
    }
    sortByTime(s);
    return s;
}

TimeRange logTimeRange(const Session& session) {
    const std::vector<TimeRange> passes = logPasses(session);
    if (passes.empty()) return {};
    return {passes.front().from, passes.back().to};
}

std::vector<TimeRange> logPasses(const Session& session, double gapSeconds) {
    std::vector<double> times;
    times.reserve(session.frames.count());
    for (std::size_t slot = 1; slot <= session.frames.count(); ++slot) {
        const DateValue t = session.frames.frameTime(slot);
        if (placeable(t)) times.push_back(static_cast<double>(t.seconds));
    }
    if (!std::is_sorted(times.begin(), times.end())) std::sort(times.begin(), times.end());
    return passesOf(times, gapSeconds);
}

std::vector<TimeRange> passesOf(const std::vector<double>& sortedTimes, double gapSeconds) {
    std::vector<TimeRange> passes;
    if (sortedTimes.empty()) return passes;
    double start = sortedTimes.front();
    for (std::size_t i = 1; i < sortedTimes.size(); ++i) {
        if (sortedTimes[i] - sortedTimes[i - 1] > gapSeconds) {
            passes.push_back({start, sortedTimes[i - 1]});
            start = sortedTimes[i];
        }
    }
    passes.push_back({start, sortedTimes.back()});
    return passes;
}

MinMaxPyramid::MinMaxPyramid(const std::vector<double>& values) : base_(&values) {
    const std::vector<double>* lowMin = &values;
    const std::vector<double>* lowMax = &values;
    while (lowMin->size() > kFanOut) {
        const std::size_t blocks = (lowMin->size() + kFanOut - 1) / kFanOut;
        std::vector<double> mins(blocks), maxs(blocks);
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::size_t first = b * kFanOut;
            const std::size_t last = std::min(first + kFanOut, lowMin->size());
            mins[b] = *std::min_element(lowMin->begin() + first, lowMin->begin() + last);
            maxs[b] = *std::max_element(lowMax->begin() + first, lowMax->begin() + last);
        }
        mins_.push_back(std::move(mins));
        maxs_.push_back(std::move(maxs));
        lowMin = &mins_.back();
        lowMax = &maxs_.back();
    }
}

MinMaxPyramid::Extremes MinMaxPyramid::extremes(std::size_t first, std::size_t last) const {
    Extremes e;
    const auto take = [&](int level, std::size_t block) {
        const double lo = level < 0 ? (*base_)[block] : mins_[level][block];
        const double hi = level < 0 ? (*base_)[block] : maxs_[level][block];
        e.min = std::min(e.min, lo);
        e.max = std::max(e.max, hi);
    };
    // Climb while whole blocks of the next level fit: the ragged ends are taken at each level on
    // the way up, the middle at the highest level reached.
    int level = -1;
    std::size_t size = 1;
    const int levels = static_cast<int>(mins_.size());
    while (first < last) {
        const std::size_t next = size * kFanOut;
        if (level + 1 >= levels || last - first < next) {
            for (std::size_t b = first / size; b < last / size; ++b) take(level, b);
            break;
        }
        for (; first < last && first % next != 0; first += size) take(level, first / size);
        for (; last > first && last % next != 0; last -= size) take(level, (last - size) / size);
        ++level;
        size = next;
    }
    return e;
}

std::pair<std::size_t, std::size_t> samplesWithin(const Samples& samples, double from, double to) {
    const auto begin = samples.times.begin();
    const auto first = std::lower_bound(begin, samples.times.end(), from);
    const auto last = std::upper_bound(first, samples.times.end(), to);
    return {static_cast<std::size_t>(first - begin), static_cast<std::size_t>(last - begin)};
}

Polyline decimate(const Samples& s, const MinMaxPyramid& pyramid, double from, double to,
                  int columns, double gapSeconds) {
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
    if (start < lo) {
        pushPoint(line, s.times[start], s.values[start]);
        previous = start;
    }
    const double width = (to - from) / columns;
    std::size_t i = lo;
    for (int c = 0; c < columns && i < hi; ++c) {
        std::size_t j = hi;
        if (c + 1 < columns) {
            j = columnEndAfter(s.times, i, hi, from + (c + 1) * width);
        }
        if (j == i) continue;
        const double x = from + (c + 0.5) * width;
        joinFrom(i, x);
        const MinMaxPyramid::Extremes e = pyramid.extremes(i, j);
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

std::size_t nearestSample(const Samples& samples, double t) {
    if (samples.empty()) return 0;
    const auto& times = samples.times;
    const auto after = std::lower_bound(times.begin(), times.end(), t);
    if (after == times.begin()) return 0;
    if (after == times.end()) return times.size() - 1;
    const auto before = after - 1;
    return static_cast<std::size_t>((t - *before <= *after - t ? before : after) - times.begin());
}

XYPairs pairSamples(const Samples& x, const Samples& y, double from, double to,
                    double toleranceSeconds) {
    XYPairs pairs;
    const auto [xlo, xhi] = samplesWithin(x, from, to);
    // y's samples by frame, for the pairs of the same frame.
    std::vector<std::pair<std::uint32_t, std::size_t>> bySlot;
    bySlot.reserve(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) bySlot.emplace_back(y.frameSlots[i], i);
    std::sort(bySlot.begin(), bySlot.end());
    for (std::size_t i = xlo; i < xhi; ++i) {
        const auto same = std::lower_bound(bySlot.begin(), bySlot.end(),
                                           std::make_pair(x.frameSlots[i], std::size_t{0}));
        std::size_t match = y.size();
        if (same != bySlot.end() && same->first == x.frameSlots[i]) {
            match = same->second;
        } else if (toleranceSeconds > 0) {
            const std::size_t near = nearestSample(y, x.times[i]);
            if (near < y.size() && std::abs(y.times[near] - x.times[i]) <= toleranceSeconds)
                match = near;
        }
        if (match == y.size()) continue;
        pairs.x.push_back(x.values[i]);
        pairs.y.push_back(y.values[match]);
        pairs.times.push_back(x.times[i]);
    }
    return pairs;
}

}  // namespace orvex
