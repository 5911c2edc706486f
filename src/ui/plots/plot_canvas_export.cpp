// The plot canvas's exports: the whole workspace as PNG or SVG (title, legends, unit axes), and
// the plotted parameters over the visible time range as wide or long CSV.
#include <qcustomplot.h>

#include <QFile>
#include <QSvgGenerator>
#include <fstream>
#include <set>

#include "session/plot_csv.h"
#include "ui/plots/plot_canvas.h"

namespace orvex::ui {

void PlotCanvas::layOutFor(int width, int height) {
    plot_->setViewport(QRect(0, 0, width, height));
    plot_->replot(QCustomPlot::rpImmediateRefresh);
    refresh();
}

bool PlotCanvas::savePng(const QString& path, int width, int height) {
    refresh();
    return plot_->savePng(path, width, height, 1.0, -1, 96);
}

bool PlotCanvas::saveSvg(const QString& path, int width, int height) {
    {
        // The generator reports nothing when the file cannot be written; find out first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) return false;
    }
    refresh();
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(width, height));
    generator.setResolution(96);  // the size in millimetres that browsers show as these pixels
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(title_.isEmpty() ? tr("Plots") : title_);
    QCPPainter painter;
    if (!painter.begin(&generator)) return false;
    plot_->toPainter(&painter, width, height);
    return painter.end();
}

bool PlotCanvas::saveCsv(const QString& path, bool wide) {
    std::vector<PlotColumn> columns;
    std::set<ParameterIndex> seen;
    for (const PlotPanelLayout& p : layout_.panels) {
        for (const PlotTrace& t : p.traces) {
            const PlotSeries* s = series(t.index);
            if (s == nullptr || !seen.insert(t.index).second) continue;
            columns.push_back({t.index, &s->samples()});
        }
    }
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!out) return false;
    if (wide) {
        writeWideCsv(out, columns, range_.from, range_.to);
    } else {
        writeLongCsv(out, columns, range_.from, range_.to);
    }
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace orvex::ui
