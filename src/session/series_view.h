// What the values list and the chart of the main window show, as data: the parameter of the
// series lines, the limits it has, and the limit state of each line, so that the window's series
// panel needs to find nothing out from texts. Rebuilt after a selection or a load; extended by
// the lines a followed log added.
#pragma once

#include <cstddef>
#include <vector>

#include "decode/limits.h"

namespace orvex {

struct Session;

class SeriesView {
  public:
    // Made anew for the session's series lines and chart.
    void rebuild(const Session& session, const LimitSet& limits);
    // The series lines grew (a followed log): the new lines get their states. Anything else
    // (fewer lines, another parameter) makes it anew.
    void extend(const Session& session, const LimitSet& limits);

    // The parameter of the series lines (0: none).
    ParameterIndex index() const { return index_; }
    // The parameter the chart shows (0: none); the same as index() unless the last load's
    // series lines and chart came from different parameters.
    ParameterIndex chartIndex() const { return chartIndex_; }
    // The limits of index(), or nullptr.
    const ParameterLimits* limits() const { return limits_; }
    // One state per series line while index() has limits, else empty.
    const std::vector<LimitState>& states() const { return states_; }
    // The lines the states were made for.
    std::size_t lines() const { return lines_; }

  private:
    ParameterIndex index_ = 0;
    ParameterIndex chartIndex_ = 0;
    const ParameterLimits* limits_ = nullptr;
    std::vector<LimitState> states_;
    std::size_t lines_ = 0;
};

}  // namespace orvex
