// Samples, passes and X-Y pairs of the plot workspace.
#include "session/plot_data.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "decode/packet_decoder.h"
#include "session/session.h"

namespace orvex {
namespace {

// Whole and hex values become doubles through asWhole; a real counts only when finite, so NaN or
// infinity never reaches an axis; every other type yields false and the sample is skipped.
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
    // Fast path for the usual ascending log; otherwise a stable permutation is applied to all
    // three vectors together so times, values and frame slots stay aligned.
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

}  // namespace

Samples parameterSamples(const Session& session, ParameterIndex index) {
    // Frame slots start at 1, so firstRow 1 means every frame.
    return parameterSamples(session, index, 1);
}

Samples parameterSamples(const Session& session, ParameterIndex index, std::size_t firstRow) {
    Samples s;
    if (findDerived(session, index) != nullptr) {
        const DerivedSeries& d = derivedSeries(session, index);
        // Relies on d.rows being ascending; lower_bound skips the rows before firstRow.
        const auto from = std::lower_bound(d.rows.begin(), d.rows.end(), firstRow);
        for (auto k = static_cast<std::size_t>(from - d.rows.begin()); k < d.rows.size(); ++k) {
            const DateValue t = session.frames.frameTime(d.rows[k]);
            if (!placeable(t)) continue;
            s.times.push_back(static_cast<double>(t.seconds));
            s.values.push_back(d.values[k]);
            s.frameSlots.push_back(static_cast<std::uint32_t>(d.rows[k]));
        }
        sortByTime(s);
        return s;
    }
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr) return s;
    // Bounded by both counts, so a frame not yet in the decoded table, or a table row without a
    // frame, is never read.
    const std::size_t rows = std::min(session.frames.count(), session.table.rowCount());
    for (std::size_t slot = std::max<std::size_t>(firstRow, 1); slot <= rows; ++slot) {
        // Only rows of the packet that carries the index are considered; other kinds hold no value
        // of it.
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
    // Passes come from sorted times, so the first pass's start and the last pass's end are the
    // earliest and latest placeable frame times; an empty log or one without placeable times gives
    // {0, 0}.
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

bool extendPasses(std::vector<TimeRange>& passes, const Session& session, std::size_t firstRow,
                  double gapSeconds) {
    // Works on a copy so that on false the caller's passes stay as they were.
    std::vector<TimeRange> grown = passes;
    for (std::size_t slot = std::max<std::size_t>(firstRow, 1); slot <= session.frames.count();
         ++slot) {
        const DateValue t = session.frames.frameTime(slot);
        if (!placeable(t)) continue;
        const auto seconds = static_cast<double>(t.seconds);
        // With gap 600 and a last pass [100, 200]: a frame at 500 extends it to 500, then 900
        // extends it to 900 (step 400), and 1600 opens [1600, 1600] (step 700).
        if (grown.empty() || seconds - grown.back().to > gapSeconds) {
            if (!grown.empty() && seconds < grown.back().to) return false;
            grown.push_back({seconds, seconds});
        } else if (seconds < grown.back().to) {
            return false;
        } else {
            grown.back().to = seconds;
        }
    }
    passes = std::move(grown);
    return true;
}

std::vector<TimeRange> passesOf(const std::vector<double>& sortedTimes, double gapSeconds) {
    std::vector<TimeRange> passes;
    if (sortedTimes.empty()) return passes;
    double start = sortedTimes.front();
    for (std::size_t i = 1; i < sortedTimes.size(); ++i) {
        // A step of exactly gapSeconds keeps the pass open. For [0, 100, 800, 850] and gap 600 the
        // step 700 gives [0, 100] and [800, 850].
        if (sortedTimes[i] - sortedTimes[i - 1] > gapSeconds) {
            passes.push_back({start, sortedTimes[i - 1]});
            start = sortedTimes[i];
        }
    }
    passes.push_back({start, sortedTimes.back()});
    return passes;
}

std::pair<std::size_t, std::size_t> samplesWithin(const Samples& samples, double from, double to) {
    const auto begin = samples.times.begin();
    // Both ends inclusive: times [1, 2, 2, 3] with from = to = 2 give [1, 3). Starting upper_bound
    // at first keeps last >= first, so from > to gives an empty range.
    const auto first = std::lower_bound(begin, samples.times.end(), from);
    const auto last = std::upper_bound(first, samples.times.end(), to);
    return {static_cast<std::size_t>(first - begin), static_cast<std::size_t>(last - begin)};
}

std::size_t nearestSample(const Samples& samples, double t) {
    // For empty samples 0 equals samples.size(), the value for no sample.
    if (samples.empty()) return 0;
    const auto& times = samples.times;
    const auto after = std::lower_bound(times.begin(), times.end(), t);
    if (after == times.begin()) return 0;
    if (after == times.end()) return times.size() - 1;
    const auto before = after - 1;
    // A tie goes to the earlier sample: times [10, 20] with t = 15 give index 0.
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
    // Sorted by (slot, index), so lower_bound with index 0 below finds the lowest y index of a
    // frame in logarithmic time.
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
