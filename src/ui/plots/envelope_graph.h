// A graph drawn with one call for all its line segments where the plot draws each segment as a
// line of its own (solid one-pixel pens on screen): an envelope of a thousand pixel columns is
// two thousand segments, and the painter's set-up for each costs more than the pixels drawn.
// Every segment is still stroked on its own, so the pixels are those of the plot's own drawing;
// printing, vector output and other pens take the plot's own path.
#pragma once

#include <qcustomplot.h>

namespace orvex::ui {

class EnvelopeGraph : public QCPGraph {
  public:
    using QCPGraph::QCPGraph;

  protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};

}  // namespace orvex::ui
