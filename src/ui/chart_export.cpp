// Saving the value chart as a picture: PNG or SVG, with the chart's title above the plot so a
// saved file still says what it shows, under a file name made from the log and the parameter.
#include <qcustomplot.h>

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QSvgGenerator>

#include "ui/chart_view.h"
#include "ui/safe_save.h"

namespace orvex::ui {
namespace {

// Used when the plot is hidden or has no size, so a chart never shown still exports at a usable
// size.
constexpr int kExportWidth = 793;  // picture size while the chart has never been laid out
constexpr int kExportHeight = 345;
const QString kSvgSuffix = QStringLiteral(".svg");
const QString kPngSuffix = QStringLiteral(".png");

// The title row exists only while a picture is written; on screen the frame around the chart
// carries the title.
class TitleRow {
  public:
    // An empty title adds nothing, and the destructor then has nothing to undo. Otherwise a row is
    // inserted above the plot. The immediate replot lays it out before the picture is rendered.
    TitleRow(QCustomPlot* plot, const QString& title) : plot_(plot) {
        if (title.isEmpty()) return;
        QFont font = plot->font();
        font.setBold(true);
        plot->plotLayout()->insertRow(0);
        element_ = new QCPTextElement(plot, title, font);
        plot->plotLayout()->addElement(0, 0, element_);
        plot->replot(QCustomPlot::rpImmediateRefresh);
    }
    // QCustomPlot's remove deletes the element. simplify drops the empty row, and the queued
    // replot brings the screen back to its own layout.
    ~TitleRow() {
        if (element_ == nullptr) return;
        plot_->plotLayout()->remove(element_);
        plot_->plotLayout()->simplify();
        plot_->replot(QCustomPlot::rpQueuedReplot);
    }
    // Copies are refused because two copies would remove and delete the same element twice.
    TitleRow(const TitleRow&) = delete;
    TitleRow& operator=(const TitleRow&) = delete;

  private:
    QCustomPlot* plot_;
    QCPTextElement* element_ = nullptr;
};

}  // namespace

void ChartView::setDescription(const QString& title, const QString& unit, const QString& fileName) {
    title_ = title;
    unit_ = unit;
    fileName_ = fileName;
}

// Always a .png name, with "chart" when no file name was described.
QString ChartView::suggestedFileName() const {
    return (fileName_.isEmpty() ? QStringLiteral("chart") : fileName_) + kPngSuffix;
}

bool ChartView::saveTo(const QString& path, QString* reason) {
    hideReadout();
    QByteArray bytes;
    {
        const TitleRow title(plot_, title_);
        // A .svg suffix in any case gives SVG; any other path gives PNG.
        bytes = render(path.endsWith(kSvgSuffix, Qt::CaseInsensitive));
    }
    // An empty reason means success. A failed render is reported without writing anything;
    // otherwise saveBytes returns its own reason. The inputs_ list, empty when unset, goes along
    // with the bytes.
    const QString why =
        bytes.isEmpty() ? QStringLiteral("the chart could not be drawn")
                        : saveBytes(path, bytes, inputs_ ? inputs_() : std::vector<std::string>{});
    if (reason != nullptr) *reason = why;
    return why.isEmpty();
}

QByteArray ChartView::render(bool svg) {
    // The on-screen size is used when the plot is laid out, so the file matches what the user
    // sees.
    const bool laidOut = plot_->isVisible() && plot_->width() > 0 && plot_->height() > 0;
    const int width = laidOut ? plot_->width() : kExportWidth;
    const int height = laidOut ? plot_->height() : kExportHeight;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!svg) {
        const QImage image = plot_->toPixmap(width, height, 1.0).toImage();
        return image.save(&buffer, "PNG") ? bytes : QByteArray();
    }
    // The plot paints through a QCPPainter onto the generator. The view box equals the size, so
    // SVG units are pixels. The chart title becomes the drawing's title.
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(title_);
    QCPPainter painter;
    // A painter that fails to begin or end yields empty bytes, which saveTo reports as a drawing
    // failure.
    if (!painter.begin(&generator)) return {};
    plot_->toPainter(&painter, width, height);
    return painter.end() ? bytes : QByteArray();
}

void ChartView::saveInteractively() {
    const QString suggested = suggestedFileName();
    QString path;
    // A chooser set on the view replaces the dialog. Its path skips the filter-suffix step below
    // but still gets the .png fallback.
    if (chooseSavePath_) {
        path = chooseSavePath_(suggested);
    } else {
        QString filter = tr("PNG images (*.png)");
        path =
            QFileDialog::getSaveFileName(this, tr("Save chart"), suggested,
                                         tr("PNG images (*.png);;SVG drawings (*.svg)"), &filter);
        // The dialog writes the chosen filter back, so a name typed without a suffix gets the
        // suffix of that filter.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
            path += filter.contains(QStringLiteral("svg")) ? kSvgSuffix : kPngSuffix;
        }
    }
    if (path.isEmpty()) return;
    // Any other suffix gets .png added, for example plot.jpg becomes plot.jpg.png, so the written
    // bytes match the name.
    if (!path.endsWith(kSvgSuffix, Qt::CaseInsensitive) &&
        !path.endsWith(kPngSuffix, Qt::CaseInsensitive)) {
        path += kPngSuffix;
    }
    if (QString reason; !saveTo(path, &reason)) {
        QMessageBox::warning(this, tr("Save chart"),
                             tr("The chart could not be written to %1: %2.")
                                 .arg(QDir::toNativeSeparators(path), reason));
    }
}

}  // namespace orvex::ui
