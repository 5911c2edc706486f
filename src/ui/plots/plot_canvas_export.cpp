// The plot canvas's exports: the whole workspace as PNG or SVG (title, legends, unit axes), and
// the plotted parameters over the visible time range as wide or long CSV.
#include <qcustomplot.h>

#include <QBuffer>
#include <QImage>
#include <QSvgGenerator>
#include <set>
#include <sstream>

#include "session/plot_csv.h"
#include "ui/plots/plot_canvas.h"
#include "ui/safe_save.h"

namespace orvex::ui {

void PlotCanvas::layOutFor(int width, int height) {
    plot_->setViewport(QRect(0, 0, width, height));
    plot_->replot(QCustomPlot::rpImmediateRefresh);
    refresh();
}

QByteArray PlotCanvas::pngBytes(int width, int height) {
    refresh();
    QImage image = plot_->toPixmap(width, height, 1.0).toImage();
    constexpr int kDotsPerMetre = 3780;  // 96 dpi, as browsers show these pixels
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray PlotCanvas::svgBytes(int width, int height) {
    refresh();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setResolution(96);  // the size in millimetres that browsers show as these pixels
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(title_.isEmpty() ? tr("Plots") : title_);
    QCPPainter painter;
    if (!painter.begin(&generator)) return {};
    plot_->toPainter(&painter, width, height);
    return painter.end() ? bytes : QByteArray();
}

std::vector<std::string> PlotCanvas::inputs() const {
    return session_ != nullptr ? inputsOf(*session_) : std::vector<std::string>{};
}

bool PlotCanvas::savePng(const QString& path, int width, int height, QString* reason) {
    return savePicture(path, pngBytes(width, height), reason);
}

bool PlotCanvas::saveSvg(const QString& path, int width, int height, QString* reason) {
    return savePicture(path, svgBytes(width, height), reason);
}

bool PlotCanvas::savePicture(const QString& path, const QByteArray& bytes, QString* reason) {
    QString why =
        bytes.isEmpty()
            ? QStringLiteral("the picture could not be drawn")
            : saveBytes(path, bytes, session_ ? inputsOf(*session_) : std::vector<std::string>{});
    if (reason != nullptr) *reason = why;
    return why.isEmpty();
}

bool PlotCanvas::saveCsv(const QString& path, bool wide, QString* reason) {
    std::vector<PlotColumn> columns;
    std::set<ParameterIndex> seen;
    for (const PlotPanelLayout& p : layout_.panels) {
        for (const PlotTrace& t : p.traces) {
            const PlotSeries* s = series(t.index);
            if (s == nullptr || !seen.insert(t.index).second) continue;
            columns.push_back({t.index, &s->samples()});
        }
    }
    std::ostringstream out;
    if (wide) {
        writeWideCsv(out, columns, range_.from, range_.to);
    } else {
        writeLongCsv(out, columns, range_.from, range_.to);
    }
    const std::string text = out.str();
    const QString why = saveBytes(path, QByteArray(text.data(), qsizetype(text.size())), inputs());
    if (reason != nullptr) *reason = why;
    return why.isEmpty();
}

}  // namespace orvex::ui
