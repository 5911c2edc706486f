// Grouping a parameter's out-of-limit values into excursions.
#include "session/excursions.h"

#include <algorithm>

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

// Stored as an int in ExcursionWalk::openSide between walks, so None has to stay the first
// enumerator: it is the 0 that means no excursion is open.
enum class Side { None, Low, High, Change };

// Low is tested before High; every other state except Changed maps to None, and a None value
// closes the open excursion.
Side sideOf(LimitState s) {
    if (isLow(s)) return Side::Low;
    if (isHigh(s)) return Side::High;
    return s == LimitState::Changed ? Side::Change : Side::None;
}

// Whether v goes further out than the excursion's worst value so far.
bool worse(Side side, const Value& v, const Value& worst) {
    // A value with no limit number counts as 0. A new excursion starts with worst equal to its
    // first value, so a Low or High comparison on that value is false, while a Change always takes
    // the newer value.
    const double a = limitNumber(v).value_or(0);
    const double b = limitNumber(worst).value_or(0);
    if (side == Side::Low) return a < b;
    if (side == Side::High) return a > b;
    return true;  // a counter's latest value
}

// Walks the values of one index with their states, in store order.
template <class Visit>
void forEachValue(const DecodedTable& table, ParameterIndex index, const ParameterLimits& limits,
                  Visit visit, std::size_t first = 1) {
    // An index with no packet family has no values, so nothing is visited.
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr) return;
    Value previous;
    // Seeds previous with the nearest non-empty value of the same packet kind before first, so the
    // change test on a continued walk matches a walk from row 1. The row counter is unsigned, and
    // row >= 1 stops it at 0; with first = 1 the loop does not run.
    for (std::size_t row = first - 1; row >= 1 && previous.empty(); --row) {
        if (table.kind(row) == family->kind) previous = table.value(row, index);
    }
    for (std::size_t row = first; row <= table.rowCount(); ++row) {
        if (table.kind(row) != family->kind) continue;
        const Value v = table.value(row, index);
        // Frames of the right kind without a value are skipped and do not become previous.
        if (v.empty()) continue;
        visit(row, v, limits.stateOf(v, previous));
        previous = v;
    }
}

}  // namespace

namespace {

// Groups the values a walk visits (row, value, state, in store order) into excursions, going on
// from where an earlier walk left the grouping.
template <class Walk>
void groupExcursions(const FrameStore& frames, ParameterIndex index, std::int64_t maxGapSeconds,
                     Walk walk, std::vector<Excursion>& found, ExcursionWalk& where) {
    // Picks up where the earlier walk stopped; a fresh ExcursionWalk gives Side::None and 0
    // seconds.
    auto open = static_cast<Side>(where.openSide);
    std::int64_t lastSeconds = where.lastSeconds;
    walk([&](std::size_t row, const Value& v, LimitState state) {
        const Side side = sideOf(state);
        const std::int64_t seconds = frames.frameTime(row).seconds;
        const bool gap = seconds - lastSeconds > maxGapSeconds;
        // Updated for in-limit values as well, so the gap is always measured between consecutive
        // values of the parameter.
        lastSeconds = seconds;
        if (side == Side::None) {
            open = Side::None;
            return;
        }
        // A new excursion starts on a change of side or after a silence over maxGapSeconds. For
        // example, two High values at 1000 s and 1700 s are 700 > 600 apart and form two
        // excursions, while values at 1000 s and 1600 s form one.
        if (side != open || gap) {
            // The fields are index, state, firstRow, lastRow, frames, worst and worstRow; frames
            // starts at 0 because the lines below count this value.
            found.push_back({index, state, row, row, 0, v, row});
            open = side;
        }
        // While a side is open, found.back() must be that side's excursion, so an extending caller
        // has to pass back the list from its earlier walks unchanged.
        Excursion& e = found.back();
        e.lastRow = row;
        ++e.frames;
        if (severity(state) > severity(e.state)) e.state = state;
        if (worse(side, v, e.worst)) {
            e.worst = v;
            e.worstRow = row;
        }
    });
    where.openSide = static_cast<int>(open);
    where.lastSeconds = lastSeconds;
}

template <class Walk>
std::vector<Excursion> groupExcursions(const FrameStore& frames, ParameterIndex index,
                                       std::int64_t maxGapSeconds, Walk walk) {
    std::vector<Excursion> found;
    ExcursionWalk where;
    groupExcursions(frames, index, maxGapSeconds, walk, found, where);
    return found;
}

}  // namespace

std::vector<Excursion> findExcursions(const FrameStore& frames, const DecodedTable& table,
                                      ParameterIndex index, const ParameterLimits& limits,
                                      std::int64_t maxGapSeconds) {
    return groupExcursions(frames, index, maxGapSeconds,
                           [&](auto visit) { forEachValue(table, index, limits, visit); });
}

void extendExcursions(const FrameStore& frames, const DecodedTable& table, ParameterIndex index,
                      const ParameterLimits& limits, ExcursionWalk& walk,
                      std::vector<Excursion>& found) {
    const std::size_t first = walk.nextRow;
    groupExcursions(
        frames, index, kExcursionGapSeconds,
        [&](auto visit) { forEachValue(table, index, limits, visit, first); }, found, walk);
    // std::max keeps nextRow from moving back: with nextRow 11 and a 10-row table it stays 11.
    walk.nextRow = std::max(first, table.rowCount() + 1);
}

std::vector<Excursion> findDerivedExcursions(const FrameStore& frames,
                                             const DerivedEvaluator& derived,
                                             const LimitSet& limits) {
    std::vector<ParameterIndex> indices;
    for (const DerivedDefinition& d : derived.definitions()) indices.push_back(d.index);
    // Definitions come in evaluation order; sorting gives the by-index order of the result.
    std::sort(indices.begin(), indices.end());
    std::vector<Excursion> all;
    for (const ParameterIndex index : indices) {
        const ParameterLimits* l = limits.find(index);
        if (l == nullptr) continue;
        const DerivedSeries& s = derived.series(index);
        const std::vector<Excursion> some =
            groupExcursions(frames, index, kExcursionGapSeconds, [&](auto visit) {
                // rows and values are parallel: rows[k] is the frame slot of values[k]. stateOf
                // gets no previous value, and each index starts a fresh grouping.
                for (std::size_t k = 0; k < s.rows.size(); ++k) {
                    const Value v = Value::real(s.values[k]);
                    visit(s.rows[k], v, l->stateOf(v));
                }
            });
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

std::vector<Excursion> findAllExcursions(const FrameStore& frames, const DecodedTable& table,
                                         const LimitSet& limits) {
    std::vector<Excursion> all;
    // The range is inclusive and ascending, which gives the by-index order; the default gap of
    // kExcursionGapSeconds applies.
    for (ParameterIndex i = kFirstIndex; i <= kLastIndex; ++i) {
        const ParameterLimits* l = limits.find(i);
        if (l == nullptr) continue;
        const std::vector<Excursion> some = findExcursions(frames, table, i, *l);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

LimitState currentLimitState(const DecodedTable& table, ParameterIndex index,
                             const ParameterLimits& limits) {
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr) return LimitState::Normal;
    Value last;
    // Walks backwards; the second non-empty value found is the one before the last, passed as
    // previous for the change test. With one value there is no previous, and with none last stays
    // empty.
    for (std::size_t row = table.rowCount(); row >= 1; --row) {  // the last two values
        if (table.kind(row) != family->kind) continue;
        const Value v = table.value(row, index);
        if (v.empty()) continue;
        if (!last.empty()) return limits.stateOf(last, v);
        last = v;
    }
    return limits.stateOf(last);
}

std::vector<LimitState> seriesStates(const DecodedTable& table, ParameterIndex index,
                                     const ParameterLimits& limits) {
    std::vector<LimitState> states;
    forEachValue(table, index, limits,
                 [&](std::size_t, const Value&, LimitState state) { states.push_back(state); });
    return states;
}

void appendSeriesStates(const DecodedTable& table, ParameterIndex index,
                        const ParameterLimits& limits, std::size_t first,
                        std::vector<LimitState>& states) {
    // Because forEachValue seeds previous from the rows before first, the appended states equal
    // the tail of a full seriesStates walk.
    forEachValue(
        table, index, limits,
        [&](std::size_t, const Value&, LimitState state) { states.push_back(state); }, first);
}

}  // namespace orvex
