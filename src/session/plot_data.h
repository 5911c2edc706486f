// Data behind the plot workspace, free of any toolkit: a parameter's samples as parallel vectors
// of time and value, passes (runs of frames without a long gap), X-Y pairing and the nearest
// sample to a time (the envelopes drawn of them are in plot_envelope.h). Only the session's
// counting, time and value accessors are used, so a different frame store keeps working
// underneath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/parameter_row.h"

namespace orvex {

struct Session;

// A gap longer than this between two frames ends a pass, and is drawn as a gap.
inline constexpr double kPassGapSeconds = 600.0;

// One parameter's numeric samples sorted by time (seconds since 1970 UTC). frameSlots[i] is the
// frame the sample came from. Text values have no number and are left out.
struct Samples {
    std::vector<double> times;
    std::vector<double> values;
    std::vector<std::uint32_t> frameSlots;

    std::size_t size() const { return times.size(); }
    bool empty() const { return times.empty(); }
};

Samples parameterSamples(const Session& session, ParameterIndex index);
// Those of the frames from slot firstRow on, in time order: what a log that grew added.
Samples parameterSamples(const Session& session, ParameterIndex index, std::size_t firstRow);

struct TimeRange {
    double from = 0.0;
    double to = 0.0;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// The span of every frame time of the log; {0, 0} without frames.
TimeRange logTimeRange(const Session& session);
// Passes over every frame of the log, in time order.
std::vector<TimeRange> logPasses(const Session& session, double gapSeconds = kPassGapSeconds);
// Extends the passes of the frames before slot firstRow by the frames from it on, as
// logPasses over all of them would give them; false (passes unchanged) when a new frame is
// earlier than the last pass's end, which only logPasses can place.
bool extendPasses(std::vector<TimeRange>& passes, const Session& session, std::size_t firstRow,
                  double gapSeconds = kPassGapSeconds);
// Runs of ascending times without a step longer than gapSeconds.
std::vector<TimeRange> passesOf(const std::vector<double>& sortedTimes,
                                double gapSeconds = kPassGapSeconds);

// The index of the sample nearest in time to t, or samples.size() when there is none.
std::size_t nearestSample(const Samples& samples, double t);
// Samples with from <= time <= to as [first, last).
std::pair<std::size_t, std::size_t> samplesWithin(const Samples& samples, double from, double to);

// X-Y pairs of two parameters. Samples of the same frame pair up; with a tolerance above zero a
// sample of x without one in the same frame pairs with the y sample nearest in time when it is at
// most toleranceSeconds away (parameters of different packets never share a frame).
struct XYPairs {
    std::vector<double> x, y, times;
};
XYPairs pairSamples(const Samples& x, const Samples& y, double from, double to,
                    double toleranceSeconds);

}  // namespace orvex
