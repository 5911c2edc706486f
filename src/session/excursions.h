// Excursions: stretches of a parameter's frames outside its limits. Consecutive out-of-limit
// values on the same side (below, above, or changed counters) form one excursion; a value inside
// the limits, or a silence longer than the gap between passes, ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/decoded_table.h"
#include "decode/derived_eval.h"
#include "decode/limits.h"
#include "ingest/frame_store.h"

namespace orvex {

struct Excursion {
    ParameterIndex index = 0;
    LimitState state = LimitState::Normal;  // the worst state reached
    std::size_t firstRow = 0;               // frame-store slots
    std::size_t lastRow = 0;
    std::size_t frames = 0;
    Value worst;  // lowest below, highest above, the last value of a counter's changes
    std::size_t worstRow = 0;
};

// Frames of a parameter further apart than this belong to different passes.
inline constexpr std::int64_t kExcursionGapSeconds = 600;

// The excursions of one parameter in store order.
std::vector<Excursion> findExcursions(const FrameStore& frames, const DecodedTable& table,
                                      ParameterIndex index, const ParameterLimits& limits,
                                      std::int64_t maxGapSeconds = kExcursionGapSeconds);
// Where the grouping of one parameter's values stood after its last value, so that the values
// of rows added later extend its excursions as one walk over all rows would have.
struct ExcursionWalk {
    std::size_t nextRow = 1;  // the first row not walked yet
    int openSide = 0;         // the side of the excursion still open at the end, 0: none
    std::int64_t lastSeconds = 0;
};
// Walks the rows from walk.nextRow on and extends found (the parameter's excursions so far) by
// them; findExcursions is this walk from the first row.
void extendExcursions(const FrameStore& frames, const DecodedTable& table, ParameterIndex index,
                      const ParameterLimits& limits, ExcursionWalk& walk,
                      std::vector<Excursion>& found);
// The excursions of every parameter with limits, by index, then in store order.
std::vector<Excursion> findAllExcursions(const FrameStore& frames, const DecodedTable& table,
                                         const LimitSet& limits);

// The excursions of every derived parameter with limits, by index, then in store order.
std::vector<Excursion> findDerivedExcursions(const FrameStore& frames,
                                             const DerivedEvaluator& derived,
                                             const LimitSet& limits);

// The state of the index's last value (its current value); normal when it has none.
LimitState currentLimitState(const DecodedTable& table, ParameterIndex index,
                             const ParameterLimits& limits);

// The state of each value of the index in store order (the rows seriesRows lists).
std::vector<LimitState> seriesStates(const DecodedTable& table, ParameterIndex index,
                                     const ParameterLimits& limits);
// The same for the rows from first on (a log that grew), appended to states.
void appendSeriesStates(const DecodedTable& table, ParameterIndex index,
                        const ParameterLimits& limits, std::size_t first,
                        std::vector<LimitState>& states);

}  // namespace orvex
