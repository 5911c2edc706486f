// Segments collected as the plot's own fast line drawing walks them (a NaN point breaks the
// line), then stroked in one call: rounded to whole pixels unless antialiased, as it does.
#include "ui/plots/envelope_graph.h"

#include <cmath>

namespace orvex::ui {
namespace {

bool isGap(const QPointF& p) {
    return std::isnan(p.x()) || std::isnan(p.y());
}

template <typename Line>
QVector<Line> segments(const QVector<QPointF>& points) {
    QVector<Line> out;
    out.reserve(points.size());
    qsizetype i = 0;
    while (i < points.size() && isGap(points[i])) ++i;
    bool afterGap = false;
    for (++i; i < points.size(); ++i) {
        if (isGap(points[i])) {
            afterGap = true;
        } else if (afterGap) {
            afterGap = false;
        } else {
            if constexpr (std::is_same_v<Line, QLine>) {
                out.push_back(QLineF(points[i - 1], points[i]).toLine());
            } else {
                out.push_back(QLineF(points[i - 1], points[i]));
            }
        }
    }
    return out;
}

}  // namespace

void EnvelopeGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
    const bool ownPath = mParentPlot->plottingHints().testFlag(QCP::phFastPolylines) &&
                         painter->pen().style() == Qt::SolidLine &&
                         !painter->modes().testFlag(QCPPainter::pmVectorized) &&
                         !painter->modes().testFlag(QCPPainter::pmNoCaching);
    if (!ownPath || painter->pen().color().alpha() == 0) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    applyDefaultAntialiasingHint(painter);
    // The one-pixel pen made cosmetic, as the plot does on screen.
    if (qFuzzyCompare(painter->pen().widthF(), 1.0)) {
        QPen pen = painter->pen();
        pen.setWidth(0);
        painter->setPen(pen);
    }
    if (painter->antialiasing()) {
        painter->QPainter::drawLines(segments<QLineF>(lines));
    } else {
        painter->QPainter::drawLines(segments<QLine>(lines));
    }
}

}  // namespace orvex::ui
