// Picking a plotted sample with the mouse: a double-click on one opens its frame.
#include <qcustomplot.h>

#include <QMouseEvent>

#include "ui/plots/plot_canvas.h"

namespace orvex::ui {
namespace {

// How far from a drawn sample, in pixels, a click still picks it.
constexpr double kPickRadius = 6.0;

}  // namespace

// Only the samples within the pick radius in time are looked at: a few thousand at most, even
// where a pixel column stands for hundreds of samples of its envelope.
PlotCanvas::SampleHit PlotCanvas::sampleAt(const QPoint& pos) const {
    SampleHit hit;
    const int panel = panelAt(pos);
    if (panel < 0 || layout_.panels[std::size_t(panel)].xIndex != 0) return hit;
    const PanelView& v = views_[std::size_t(panel)];
    if (!v.rect->rect().contains(pos)) return hit;
    QCPAxis* time = v.rect->axis(QCPAxis::atBottom);
    const double a = time->pixelToCoord(pos.x() - kPickRadius);
    const double b = time->pixelToCoord(pos.x() + kPickRadius);
    double best = kPickRadius * kPickRadius;
    const auto& traces = layout_.panels[std::size_t(panel)].traces;
    for (std::size_t k = 0; k < traces.size(); ++k) {
        const QCPAbstractPlottable* plottable = v.plottables[k];
        const auto found = cache_.find(traces[k].index);
        if (plottable == nullptr || !traces[k].visible || found == cache_.end()) continue;
        const Samples& s = found->second->samples();
        const auto [first, last] = samplesWithin(s, std::min(a, b), std::max(a, b));
        for (std::size_t i = first; i < last; ++i) {
            const double dx = time->coordToPixel(s.times[i]) - pos.x();
            const double dy = plottable->valueAxis()->coordToPixel(s.values[i]) - pos.y();
            if (dx * dx + dy * dy > best) continue;
            best = dx * dx + dy * dy;
            hit = {traces[k].index, s.frameSlots[i]};
        }
    }
    return hit;
}

void PlotCanvas::handleDoubleClick(QMouseEvent* event) {
    const SampleHit hit = sampleAt(event->pos());
    if (hit.index != 0) {
        emit sampleActivated(hit.index, hit.slot);
    } else {
        setTimeRange(whole_);
    }
}

}  // namespace orvex::ui
