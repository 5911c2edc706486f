// The plot canvas following a growing log: the plotted series, passes and presets grow with it,
// and only what the new samples change is drawn again.
#include <qcustomplot.h>

#include <QShowEvent>
#include <set>

#include "session/session.h"
#include "ui/plots/plot_canvas.h"

namespace orvex::ui {
namespace {

QList<QCPRange> axisRanges(QCPAxisRect* rect) {
    QList<QCPRange> ranges;
    for (const QCPAxis* axis : rect->axes()) ranges.push_back(axis->range());
    return ranges;
}

}  // namespace

void PlotCanvas::sessionAppended(std::size_t firstRow) {
    if (session_ == nullptr) return;
    const Growth growth = growSeries(firstRow);
    if (!extendPasses(passes_, *session_, firstRow)) passes_ = logPasses(*session_);
    whole_ = passes_.empty() ? TimeRange{} : TimeRange{passes_.front().from, passes_.back().to};
    if (stale_ || !onScreen()) {
        stale_ = true;
        return;
    }
    // The traces have a buffer of their own while the log is followed: most appends change
    // nothing but them.
    traces_->setMode(QCPLayer::lmBuffered);
    if (layout_.range.kind == RangeKind::fixed) {
        refreshGrownPanels(growth);
        return;
    }
    // A preset moving with the log ends a step ahead of it, and moves when the log reaches that.
    TimeRange next = followedRange(layout_.range, whole_, passes_).value_or(whole_);
    if (!(next.to > next.from)) next.to = next.from + 1;
    if (!(next == range_)) {
        showRange(next, layout_.range);
        return;
    }
    hideCursor();
    refreshGrownPanels(growth);
}

PlotCanvas::Growth PlotCanvas::growSeries(std::size_t firstRow) {
    std::set<ParameterIndex> plotted;
    for (const PlotPanelLayout& p : layout_.panels) {
        for (const PlotTrace& t : p.traces) plotted.insert(t.index);
        if (p.xIndex != 0) plotted.insert(p.xIndex);
    }
    Growth growth;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A series not plotted now is made from the whole log when it is plotted again.
        if (plotted.count(it->first) == 0) {
            it = cache_.erase(it);
            continue;
        }
        // Synthetic series (benchmarks) do not grow with the log.
        const std::size_t had = it->second->samples().size();
        if (!source_ && !it->second->append(parameterSamples(*session_, it->first, firstRow))) {
            it->second = std::make_unique<PlotSeries>(parameterSamples(*session_, it->first));
            growth[it->first] = 0;
        } else if (it->second->samples().size() != had) {
            growth[it->first] = had;
        }
        ++it;
    }
    return growth;
}

bool PlotCanvas::onScreen() const {
    return isVisible() && !window()->isMinimized();
}

// A time panel draws the samples within the range and the one beyond each edge. Samples added
// after one already beyond the right edge change none of that; anything else redraws the panel.
// X-Y panels pair samples across a tolerance: any growth redraws them.
bool PlotCanvas::panelShowsGrowth(int panel, const Growth& growth) const {
    const PlotPanelLayout& p = layout_.panels[std::size_t(panel)];
    if (p.xIndex != 0 && growth.count(p.xIndex) != 0) return true;
    for (const PlotTrace& t : p.traces) {
        const auto grown = growth.find(t.index);
        if (grown == growth.end()) continue;
        if (p.xIndex != 0) return true;
        if (!t.visible) continue;
        const std::size_t had = grown->second;
        const Samples& s = cache_.at(t.index)->samples();
        if (had == 0 || !(s.times[had - 1] > range_.to)) return true;
    }
    return false;
}

void PlotCanvas::refreshGrownPanels(const Growth& growth) {
    bool grown = false;
    bool axesMoved = false;
    for (std::size_t i = 0; i < views_.size(); ++i) {
        const int panel = static_cast<int>(i);
        if (!panelShowsGrowth(panel, growth)) continue;
        grown = true;
        const QList<QCPRange> before = axisRanges(views_[i].rect);
        refreshPanel(panel);
        axesMoved = axesMoved || axisRanges(views_[i].rect) != before;
    }
    if (!grown) return;
    // Axes that stayed: the grid, ticks and legends painted stay valid, only the traces change.
    if (axesMoved) {
        plot_->replot(QCustomPlot::rpQueuedReplot);
    } else {
        traces_->replot();
    }
}

void PlotCanvas::catchUp() {
    if (!stale_ || !onScreen()) return;
    stale_ = false;
    if (layout_.range.kind == RangeKind::fixed) {
        refresh();
    } else {
        setRangeChoice(layout_.range);
    }
}

void PlotCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    catchUp();
}

}  // namespace orvex::ui
