// The main chart's limit bands: dashed lines at the shown parameter's bounds and a ring round
// each point out of its limits, laid over the chart without touching its series, axes or texts.
#include <qcustomplot.h>

#include "ui/chart_view.h"
#include "ui/limit_marks.h"

namespace orvex::ui {

void ChartView::setLimitBands(const ParameterLimits* limits,
                              const std::vector<LimitState>& states) {
    // Earlier lines and rings are removed first, so each call replaces the last one. A null limits
    // pointer only clears them.
    for (QCPItemStraightLine* line : bandLines_) plot_->removeItem(line);
    bandLines_.clear();
    if (marks_ != nullptr) plot_->removePlottable(marks_);
    marks_ = nullptr;
    if (limits != nullptr) {
        // Each bound is optional; only those that are set get a dashed line, coloured by the
        // background of its limit state.
        const std::pair<std::optional<double>, LimitState> bounds[] = {
            {limits->redLow, LimitState::RedLow},
            {limits->yellowLow, LimitState::YellowLow},
            {limits->yellowHigh, LimitState::YellowHigh},
            {limits->redHigh, LimitState::RedHigh},
        };
        for (const auto& [bound, state] : bounds) {
            if (!bound) continue;
            auto* line = new QCPItemStraightLine(plot_);
            line->setLayer(QStringLiteral("grid"));  // below the series
            // Two points at the same value define a straight line, so it runs level across the
            // whole key range.
            line->point1->setCoords(0, *bound);
            line->point2->setCoords(1, *bound);
            line->setPen(QPen(limitBackground(state), 1, Qt::DashLine));
            bandLines_.push_back(line);
        }
        QVector<double> keys, values;
        const auto points = graph_->data();
        // The i-th state is paired with the i-th point in data order. The loop stops at the
        // shorter of the two, so only their common part can be marked.
        for (std::size_t i = 0; i < states.size() && int(i) < points->size(); ++i) {
            if (states[i] == LimitState::Normal) continue;
            keys << points->at(int(i))->key;
            values << points->at(int(i))->value;
        }
        // With every point normal no ring graph is made, and markedPoints gives 0.
        if (!keys.isEmpty()) {
            marks_ = new QCPGraph(plot_->xAxis, plot_->yAxis);
            marks_->removeFromLegend();
            marks_->setLineStyle(QCPGraph::lsNone);
            marks_->setScatterStyle(QCPScatterStyle(
                QCPScatterStyle::ssCircle, QPen(QColor(0xC6, 0x28, 0x28), 1.5), Qt::NoBrush, 8));
            marks_->setSelectable(QCP::stNone);
            // true tells the graph the keys are already sorted, as they were taken in data order.
            marks_->setData(keys, values, true);
        }
    }
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

std::vector<double> ChartView::limitBandValues() const {
    std::vector<double> values;
    // Each line's value is its bound, in the order redLow, yellowLow, yellowHigh, redHigh among
    // those set.
    for (const QCPItemStraightLine* line : bandLines_) values.push_back(line->point1->value());
    return values;
}

int ChartView::markedPoints() const {
    return marks_ != nullptr ? marks_->dataCount() : 0;
}

}  // namespace orvex::ui
