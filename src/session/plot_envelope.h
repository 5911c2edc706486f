// What the plot workspace draws of one series for a visible time range: per-pixel-column min/max
// envelopes that never drop an extreme, or the raw samples when zoomed in, broken at gaps.
#pragma once

#include <cstddef>
#include <vector>

#include "session/min_max_pyramid.h"
#include "session/plot_data.h"

namespace orvex {

// One plotted series with what its envelopes look up, built once when it is plotted: the min/max
// pyramid of its values and every 16th time (a small array that stays in the cache, so finding
// where each pixel column begins costs one or two reads of the big one). Neither copyable nor
// movable: the pyramid points into the samples.
class PlotSeries {
  public:
    explicit PlotSeries(Samples samples);
    PlotSeries(const PlotSeries&) = delete;
    PlotSeries& operator=(const PlotSeries&) = delete;

    const Samples& samples() const { return samples_; }
    // Adds samples of frames that arrived later. They must not be earlier than the last sample
    // (false, nothing changed: the series must be made anew in time order).
    bool append(const Samples& more);
    const MinMaxPyramid& pyramid() const { return pyramid_; }
    // times[k * kTimeStride] for every k.
    const std::vector<double>& sparseTimes() const { return sparseTimes_; }

    static constexpr std::size_t kTimeStride = 16;

  private:
    Samples samples_;
    MinMaxPyramid pyramid_;
    std::vector<double> sparseTimes_;
};

// A polyline ready to draw, x ascending: a point with NaN y breaks the line at a gap.
struct Polyline {
    std::vector<double> x, y;
    bool decimated = false;
};

// The samples over [from, to] for a plot columns pixels wide. With more samples than two per
// column, column c covers the times in [from + c w, from + (c + 1) w) (the last one up to and
// including to), w = (to - from) / columns, and each column that holds samples gives its minimum
// and maximum at its centre, so a single spike among millions stays visible; otherwise the raw
// samples. Either way with the sample just beyond each edge, and steps in time longer than
// gapSeconds become breaks.
Polyline decimate(const PlotSeries& series, double from, double to, int columns,
                  double gapSeconds = kPassGapSeconds);

}  // namespace orvex
