// The series lines' parameter and limit states.
#include "session/series_view.h"

#include "session/excursions.h"
#include "session/session.h"

namespace orvex {

// Reads everything afresh from the session. States are computed only when a parameter is set, it
// has limits and frames are loaded. A parameter without limits or an empty log therefore leaves
// states_ empty, while lines_ still counts the current lines.
void SeriesView::rebuild(const Session& session, const LimitSet& limits) {
    const LineList& lines = session.model.seriesLines;
    index_ = lines.index();
    chartIndex_ = session.model.chart.index;
    limits_ = index_ != 0 ? limits.find(index_) : nullptr;
    states_ = limits_ != nullptr && !session.frames.empty()
                  ? seriesStates(session.table, index_, *limits_)
                  : std::vector<LimitState>{};
    lines_ = lines.size();
}

void SeriesView::extend(const Session& session, const LimitSet& limits) {
    const LineList& lines = session.model.seriesLines;
    // Appending is only right when the old lines are unchanged. A new parameter, fewer lines, no
    // parameter, or states that no longer match the counted lines all fall back to a full rebuild.
    if (lines.index() != index_ || lines.size() < lines_ || index_ == 0 ||
        (limits_ != nullptr && states_.size() != lines_)) {
        rebuild(session, limits);
        return;
    }
    chartIndex_ = session.model.chart.index;
    // Only the lines added since the last call get states; with no limits states_ stays empty and
    // only the count moves on.
    if (limits_ != nullptr && lines.size() > lines_) {
        appendSeriesStates(session.table, index_, *limits_, lines.slot(lines_), states_);
    }
    lines_ = lines.size();
}

}  // namespace orvex
