// Data behind the plot workspace, free of any toolkit: a parameter's samples as parallel vectors
// of time and value, a min/max pyramid for per-pixel-column envelopes that never drop an extreme,
// passes (runs of frames without a long gap), X-Y pairing and the nearest sample to a time.
// Only the session's counting, time and value accessors are used, so a different frame store
// keeps working underneath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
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

struct TimeRange {
    double from = 0.0;
    double to = 0.0;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// The span of every frame time of the log; {0, 0} without frames.
TimeRange logTimeRange(const Session& session);
// Passes over every frame of the log, in time order.
std::vector<TimeRange> logPasses(const Session& session, double gapSeconds = kPassGapSeconds);
// Runs of ascending times without a step longer than gapSeconds.
std::vector<TimeRange> passesOf(const std::vector<double>& sortedTimes,
                                double gapSeconds = kPassGapSeconds);

// Minimum and maximum of blocks of 4, 16, 64 … values, so the extremes of any index range
// cost a few dozen steps instead of one step per value.
class MinMaxPyramid {
  public:
    MinMaxPyramid() = default;
    explicit MinMaxPyramid(const std::vector<double>& values);

    struct Extremes {
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
    };
    // Extremes of values[first, last); first < last <= size.
    Extremes extremes(std::size_t first, std::size_t last) const;

  private:
    static constexpr std::size_t kFanOut = 4;
    const std::vector<double>* base_ = nullptr;
    std::vector<std::vector<double>> mins_, maxs_;  // level k has blocks of 4^(k+1)
};

// A polyline ready to draw, x ascending: a point with NaN y breaks the line at a gap.
struct Polyline {
    std::vector<double> x, y;
    bool decimated = false;
};

// The samples over [from, to] for a plot columns pixels wide. With more samples than two per
// column each column that holds samples gives its minimum and maximum (so a single spike among
// millions stays visible); otherwise the raw samples, with one beyond each edge. Steps in time
// longer than gapSeconds become breaks.
Polyline decimate(const Samples& samples, const MinMaxPyramid& pyramid, double from, double to,
                  int columns, double gapSeconds = kPassGapSeconds);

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
