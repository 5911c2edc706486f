// The plot canvas's exports: the whole workspace as PNG or SVG (title, legends, unit axes), and
// the plotted parameters over the visible time range as wide or long CSV.
#include <qcustomplot.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSvgGenerator>
#include <set>
#include <sstream>

#include "export/file_replace.h"
#include "session/plot_csv.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plot_text.h"
#include "ui/safe_save.h"

namespace orvex::ui {
namespace {

// Hands what the SVG painter writes straight on to the safe replacement's file.
class SinkDevice : public QIODevice {
  public:
    // The sink is held by reference, so the device must not outlive it; in writeSvgFile it lives
    // only inside the replacement callback.
    explicit SinkDevice(const ByteSink& sink) : sink_(sink) {}
    bool failed() const { return failed_; }

  protected:
    // Reads always fail: the device is only ever opened for writing.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // Once a sink write fails, the || short-circuits, so the sink is never called again and
        // every later write returns -1. The flag lets the caller tell a failed sink apart from a
        // failed drawing.
        failed_ = failed_ || !sink_(std::string_view(data, std::size_t(size)));
        return failed_ ? -1 : size;
    }

  private:
    const ByteSink& sink_;
    bool failed_ = false;
};

}  // namespace

// Laid out without a replot: a replot sizes the plot's paint buffers to the picture, four bytes
// a pixel (a gigabyte for 16000 x 16000), which an SVG never needs.
void PlotCanvas::layOutFor(int width, int height) {
    // The viewport gives the layout its size. The three update phases then run in order, so that
    // margins are computed before the layout places the axis rects. refresh() then decimates for
    // the new rect widths.
    plot_->setViewport(QRect(0, 0, width, height));
    for (auto phase :
         {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
        plot_->plotLayout()->update(phase);
    refresh();
}

QByteArray PlotCanvas::pngBytes(int width, int height) {
    // The cursor is hidden before refresh(), so the cursor line is not in the rendered picture.
    hideCursor();  // the mouse's place is no part of the picture
    refresh();
    // At scale 1.0 the pixmap is exactly width by height pixels.
    QImage image = plot_->toPixmap(width, height, 1.0).toImage();
    // 96 dots per inch / 0.0254 metres per inch is about 3779.5, rounded to 3780.
    constexpr int kDotsPerMetre = 3780;  // 96 dpi, as browsers show these pixels
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array marks failure; savePicture reports that as a picture that could not be drawn.
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray PlotCanvas::svgBytes(int width, int height) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The whole SVG is built in memory here, unlike writeSvgFile, which streams it into the file.
    return writeSvg(&buffer, width, height) ? bytes : QByteArray();
}

QString PlotCanvas::writeSvgFile(const QString& path, int width, int height,
                                 const std::vector<std::string>& inputs) {
    // This starts true, so a failure before the callback runs keeps the replacement's own reason.
    bool drawn = true;
    std::string reason = replaceFileSparing(QFile::encodeName(path).toStdString(), inputs,
                                            [&](const ByteSink& sink) {
                                                SinkDevice device(sink);
                                                device.open(QIODevice::WriteOnly);
                                                drawn = writeSvg(&device, width, height);
                                                return drawn && !device.failed();
                                            });
    // When drawing failed, a non-empty reason is replaced, so the message names the drawing rather
    // than the file.
    if (!drawn && !reason.empty()) reason = "the picture could not be drawn";
    // The path goes out in the local 8-bit file-name encoding, and the reason comes back the same
    // way.
    return QString::fromLocal8Bit(reason.c_str());
}

bool PlotCanvas::writeSvg(QIODevice* device, int width, int height) {
    hideCursor();
    refresh();
    QSvgGenerator generator;
    generator.setOutputDevice(device);
    generator.setSize(QSize(width, height));
    generator.setResolution(96);  // the size in millimetres that browsers show as these pixels
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(title_.isEmpty() ? tr("Plots") : title_);
    QCPPainter painter;
    // If the painter cannot start on the generator, nothing is drawn and the export reports
    // failure.
    if (!painter.begin(&generator)) return false;
    plot_->toPainter(&painter, width, height);
    // The result of end() tells whether painting into the device finished.
    return painter.end();
}

std::vector<std::string> PlotCanvas::inputs() const {
    // Without a session there are no input files to spare.
    return session_ != nullptr ? inputsOf(*session_) : std::vector<std::string>{};
}

bool PlotCanvas::savePng(const QString& path, int width, int height, QString* reason) {
    // The PNG is rendered fully into memory first, then written; an empty buffer short-circuits in
    // savePicture.
    return savePicture(path, pngBytes(width, height), reason);
}

bool PlotCanvas::saveSvg(const QString& path, int width, int height, QString* reason) {
    const QString why = writeSvgFile(path, width, height, inputs());
    if (reason != nullptr) *reason = why;
    return why.isEmpty();
}

bool PlotCanvas::savePicture(const QString& path, const QByteArray& bytes, QString* reason) {
    // Empty bytes never reach saveBytes; otherwise the session's inputs are passed so the save can
    // spare them.
    QString why =
        bytes.isEmpty()
            ? QStringLiteral("the picture could not be drawn")
            : saveBytes(path, bytes, session_ ? inputsOf(*session_) : std::vector<std::string>{});
    if (reason != nullptr) *reason = why;
    return why.isEmpty();
}

// Builds one column per distinct plotted parameter, in panel then trace order. A parameter traced
// in several panels appears once, and traces with no series are skipped. An X-Y panel's X
// parameter is included only if it is also traced.
bool PlotCanvas::saveCsv(const QString& path, bool wide, QString* reason) {
    std::vector<PlotColumn> columns;
    std::set<ParameterIndex> seen;
    for (const PlotPanelLayout& p : layout_.panels) {
        for (const PlotTrace& t : p.traces) {
            const PlotSeries* s = series(t.index);
            if (s == nullptr || !seen.insert(t.index).second) continue;
            // The column points into the cached series, so the cache must not change while the CSV
            // is written.
            PlotColumn column{t.index, &s->samples(), {}, {}};
            // Derived parameters also carry their caption and unit into the CSV header.
            if (const DerivedDefinition* d = derivedOf(t.index, session_)) {
                column.caption = d->caption;
                column.unit = d->unit;
            }
            columns.push_back(std::move(column));
        }
    }
    std::ostringstream out;
    if (wide) {
        // Only samples within the visible range are written, in either layout.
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
