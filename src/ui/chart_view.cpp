// The value chart on top of QCustomPlot: a line with point markers over the rows 1..N, the
// rows' hh:mm as category labels, horizontal zoom and pan and a hover readout.
#include "ui/chart_view.h"

#include <qcustomplot.h>

#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "session/chart_series.h"

namespace orvex::ui {
namespace {

constexpr double kEpsilon = 1e-9;
constexpr double kValueMargin = 0.05;      // share of the value span added above and below
constexpr int kPixelsPerLabel = 48;        // room an "hh:mm" label needs on the category axis
constexpr double kMinimumVisibleRows = 4;  // zooming in stops at this many categories
constexpr int kRightMargin = 22;
constexpr int kAutomaticRows = 100;  // up to this many rows the chart places its own labels
// Above this many visible rows the points merge into a band: markers are left out and the line
// is drawn thin and without antialiasing, which keeps a million-frame series quick to draw.
constexpr double kDenseRows = 1000;
const QColor kLineColour(0, 70, 160);

// The smallest step of the series 1, 2, 5, 10, 20, 50, ... that is at least the given one.
int niceStep(double minimumStep) {
    int decade = 1;
    while (true) {
        for (const int factor : {1, 2, 5}) {
            if (factor * decade >= minimumStep) return factor * decade;
        }
        if (decade > std::numeric_limits<int>::max() / 100) return decade * 10;
        decade *= 10;
    }
}

// Value labels as plain decimals with as many places as the tick step needs, the same for every
// parameter: "375000", "4000000", "0.25", never a power of ten.
class PlainNumberTicker : public QCPAxisTicker {
  protected:
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale&, QChar,
                                       int) override {
        const double step = ticks.size() > 1 ? std::abs(ticks[1] - ticks[0]) : 1.0;
        return plainLabels(ticks, step);
    }

  private:
    // As many decimal places as the step needs to be written exactly: 0.025 needs three.
    static int decimalsOf(double step) {
        int decimals = 0;
        double scaled = step;
        while (decimals < 12 && step > 0 && std::abs(scaled - std::round(scaled)) > 1e-6 * scaled) {
            scaled *= 10;
            ++decimals;
        }
        return decimals;
    }

    static QVector<QString> plainLabels(const QVector<double>& ticks, double step) {
        const int decimals = decimalsOf(step);
        QVector<QString> labels;
        labels.reserve(ticks.size());
        for (const double tick : ticks) {
            const double shown = std::abs(tick) < step * kEpsilon ? 0.0 : tick;
            labels.append(QString::number(shown, 'f', decimals));
        }
        return labels;
    }
};

// Lower and upper end of a value axis that shows lowest..highest with some room to spare.
QCPRange paddedRange(double lowest, double highest) {
    if (!(lowest <= highest)) return {0.0, 1.0};  // no finite value to scale to
    const double span = highest - lowest;
    const double margin =
        span > 0 ? span * kValueMargin : std::max(1.0, std::abs(highest) * kValueMargin);
    return {lowest - margin, highest + margin};
}

}  // namespace

ChartView::ChartView(QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)), ticker_(new QCPAxisTickerText) {
    setObjectName(QStringLiteral("MSChart1"));
    setToolTip(tr("graphical value"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);

    graph_ = plot_->addGraph();
    graph_->setLineStyle(QCPGraph::lsLine);
    graph_->setPen(QPen(kLineColour, 1.5));
    graph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));

    ticker_->setSubTickCount(0);
    plot_->xAxis->setTicker(ticker_);
    plot_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new PlainNumberTicker));
    // A label under the last row reaches past the plot area; leave it room on the right.
    plot_->axisRect()->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
    plot_->axisRect()->setMargins(QMargins(0, 0, kRightMargin, 0));
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);

    marker_ = new QCPItemTracer(plot_);  // follows the graph once the mouse is over a point
    marker_->setInterpolating(false);
    marker_->setStyle(QCPItemTracer::tsCircle);
    marker_->setSize(10);
    marker_->setPen(QPen(QColor(200, 40, 40), 1.5));
    marker_->setVisible(false);

    readout_ = new QCPItemText(plot_);
    readout_->position->setType(QCPItemPosition::ptAxisRectRatio);
    readout_->position->setCoords(0.99, 0.02);
    readout_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    readout_->setPadding(QMargins(5, 3, 5, 3));
    readout_->setPen(QPen(QColor(120, 120, 120)));
    readout_->setBrush(QBrush(QColor(255, 255, 240, 230)));
    readout_->setVisible(false);

    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &ChartView::onRangeChanged);
    connect(plot_, &QCustomPlot::afterLayout, this, &ChartView::updateTicks);
    connect(plot_, &QCustomPlot::mouseMove, this, &ChartView::onMouseMove);
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, &ChartView::resetView);
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot_, &QWidget::customContextMenuRequested, this, &ChartView::showContextMenu);
    plot_->installEventFilter(this);

    applyFont();
    showChart(orvex::ChartModel{});
}

ChartView::~ChartView() = default;

void ChartView::showChart(const orvex::ChartModel& chart) {
    const int n = static_cast<int>(std::min(chart.values.size(), chart.labels.size()));
    labels_ = {};  // the old rows' memory goes, not only their count
    labels_.append(chart.labels, 0, static_cast<std::size_t>(n));
    // The points go to the graph as they are made: one vector, shared with it, not copied.
    graph_->data()->clear();
    QVector<QCPGraphData> points(n);
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (int i = 0; i < n; ++i) {
        const double value = chart.values[static_cast<std::size_t>(i)];
        points[i] = QCPGraphData(i + 1, value);
        if (std::isfinite(value)) {
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    graph_->data()->set(points, true);
    hideReadout();

    lowest_ = lowest;
    highest_ = highest;
    const QCPRange home = paddedRange(lowest, highest);
    homeLower_ = home.lower;
    homeUpper_ = home.upper;
    automaticAxis_ = chart.automaticAxis;
    categoriesPerLabel_ = std::max(1, chart.categoriesPerLabel);
    resetView();
}

void ChartView::extendChart(const orvex::ChartModel& chart) {
    const int had = rowCount();
    const int n = static_cast<int>(std::min(chart.values.size(), chart.labels.size()));
    if (n < had) {
        showChart(chart);
        return;
    }
    if (n == had) return;  // no new point: nothing to draw again
    const bool zoomed = isZoomed();
    const QCPRange view = plot_->xAxis->range();
    labels_.append(chart.labels, static_cast<std::size_t>(had), static_cast<std::size_t>(n));
    QVector<double> keys, values;
    keys.reserve(n - had);
    values.reserve(n - had);
    for (int i = had; i < n; ++i) {
        const auto row = static_cast<std::size_t>(i);
        keys.append(i + 1);
        values.append(chart.values[row]);
        if (std::isfinite(values.back())) {
            lowest_ = std::min(lowest_, values.back());
            highest_ = std::max(highest_, values.back());
        }
    }
    graph_->addData(keys, values, true);
    const QCPRange home = paddedRange(lowest_, highest_);
    homeLower_ = home.lower;
    homeUpper_ = home.upper;
    automaticAxis_ = chart.automaticAxis;
    categoriesPerLabel_ = std::max(1, chart.categoriesPerLabel);
    if (!zoomed || had == 0) {
        resetView();
        return;
    }
    plot_->xAxis->setRange(view);
    updateTicks();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::resetView() {
    const int n = rowCount();
    if (n > 0) {
        plot_->xAxis->setRange(0.5, n + 0.5);
    } else {
        plot_->xAxis->setRange(0.0, 1.0);
    }
    plot_->yAxis->setRange(homeLower_, homeUpper_);
    updateTicks();
    updateDrawingDensity();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::updateDrawingDensity() {
    const bool dense = plot_->xAxis->range().size() > kDenseRows;
    graph_->setAntialiased(!dense);
    graph_->setPen(QPen(kLineColour, dense ? 1.0 : 1.5));
    graph_->setScatterStyle(dense ? QCPScatterStyle(QCPScatterStyle::ssNone)
                                  : QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
}

int ChartView::pointCount() const {
    return graph_->dataCount();
}

QVector<double> ChartView::tickPositions() const {
    QVector<double> positions;
    for (auto it = ticker_->ticks().cbegin(); it != ticker_->ticks().cend(); ++it) {
        positions.append(it.key());
    }
    return positions;
}

QVector<QString> ChartView::tickLabels() const {
    QVector<QString> labels;
    for (const QString& label : ticker_->ticks()) labels.append(label);
    return labels;
}

QString ChartView::readoutText() const {
    return readout_->visible() ? readout_->text() : QString();
}

bool ChartView::isZoomed() const {
    const int n = rowCount();
    return n > 0 && plot_->xAxis->range().size() < n - kEpsilon;
}

void ChartView::onRangeChanged(const QCPRange& range) {
    const int n = rowCount();
    if (n > 0) {
        // Keep the view on the series: never wider than all rows, never past either end.
        const double lower = 0.5, upper = n + 0.5, full = upper - lower;
        QCPRange kept = range;
        const double size = std::clamp(range.size(), std::min(kMinimumVisibleRows, full), full);
        if (std::abs(size - range.size()) > kEpsilon) {
            kept = QCPRange(range.center() - size / 2, range.center() + size / 2);
        }
        if (kept.lower < lower - kEpsilon) kept += lower - kept.lower;
        if (kept.upper > upper + kEpsilon) kept -= kept.upper - upper;
        if (std::abs(kept.lower - range.lower) > kEpsilon ||
            std::abs(kept.upper - range.upper) > kEpsilon) {
            plot_->xAxis->setRange(kept);  // comes back here with the kept range
            return;
        }
    }
    fitValueAxis();
    updateTicks();
    updateDrawingDensity();
}

// At rest the value axis shows the whole series; zoomed in, the points in view.
void ChartView::fitValueAxis() {
    if (!isZoomed()) {
        plot_->yAxis->setRange(homeLower_, homeUpper_);
        return;
    }
    bool found = false;
    const QCPRange visible = graph_->getValueRange(found, QCP::sdBoth, plot_->xAxis->range());
    plot_->yAxis->setRange(found ? paddedRange(visible.lower, visible.upper)
                                 : QCPRange(homeLower_, homeUpper_));
}

// At rest the rows are labelled as the chart model says. Zoomed in, the visible rows are
// labelled by the same rule as if they were the whole series: the chart's own choice up to
// 100 rows, else every k rows with k = rows / 20. Labels stay on rows 1, 1 + k, 1 + 2k, ... so
// that they keep their places while the view pans.
void ChartView::updateTicks() {
    ticker_->clear();
    const int n = rowCount();
    if (n == 0) return;
    const QCPRange range = plot_->xAxis->range();
    const int first = std::max(1, static_cast<int>(std::ceil(range.lower - kEpsilon)));
    const int last = std::min(n, static_cast<int>(std::floor(range.upper + kEpsilon)));
    if (first > last) return;
    const int visible = last - first + 1;
    if (!isZoomed()) {
        if (automaticAxis_) {
            labelByRoom(first, last);
        } else {
            labelEvery(categoriesPerLabel_, first, last);
        }
    } else if (visible <= kAutomaticRows) {
        labelByRoom(first, last);
    } else {
        labelEvery(orvex::categoriesPerLabel(static_cast<std::size_t>(visible)), first, last);
    }
}

QString ChartView::labelText(int row) const {
    const std::string_view label = labels_[static_cast<std::size_t>(row) - 1];
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

void ChartView::labelEvery(int step, int first, int last) {
    step = std::max(1, step);
    for (int row = 1 + ((first - 1 + step - 1) / step) * step; row <= last; row += step) {
        ticker_->addTick(row, labelText(row));
    }
}

// Evenly spaced labels, as many as fit the axis: every row while there is room, else every 2nd,
// 5th, 10th, ... row, always on whole rows.
void ChartView::labelByRoom(int first, int last) {
    int axisWidth = plot_->axisRect()->width();
    if (axisWidth <= 0) axisWidth = std::max(plot_->width(), width());
    const int room = std::max(2, axisWidth / kPixelsPerLabel);
    const int step = niceStep(static_cast<double>(last - first + 1) / room);
    // Rows 1, 1 + step, 1 + 2 step, ... so a label keeps its place while the view pans.
    int row = 1 + ((first - 1 + step - 1) / step) * step;
    for (; row <= last; row += step) ticker_->addTick(row, labelText(row));
}

void ChartView::onMouseMove(QMouseEvent* event) {
    const int n = rowCount();
    const QPointF pos = event->position();
    if (n == 0 || !plot_->axisRect()->rect().contains(pos.toPoint())) {
        hideReadout();
        return;
    }
    const double key = plot_->xAxis->pixelToCoord(pos.x());
    const int row = std::clamp(static_cast<int>(std::lround(key)), 1, n);
    const double value = (graph_->data()->constBegin() + (row - 1))->value;
    QString time = rowTimes_ ? rowTimes_(row) : QString();
    if (time.isEmpty()) time = labelText(row);
    QString shownValue = QString::number(value, 'g', 10);
    if (!unit_.isEmpty()) shownValue += QLatin1Char(' ') + unit_;
    const QString text = tr("%1   %2   (row %3)").arg(time, shownValue).arg(row);
    if (readout_->visible() && readout_->text() == text) return;
    marker_->setGraph(graph_);
    marker_->setGraphKey(row);
    marker_->setVisible(true);
    readout_->setText(text);
    readout_->setVisible(true);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::hideReadout() {
    if (!readout_->visible() && !marker_->visible()) return;
    readout_->setVisible(false);
    marker_->setVisible(false);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

bool ChartView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot_ && event->type() == QEvent::Leave) hideReadout();
    return QWidget::eventFilter(watched, event);
}

void ChartView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) applyFont();
    QWidget::changeEvent(event);
}

// Row and value labels in one size: the chart's own font.
void ChartView::applyFont() {
    plot_->xAxis->setTickLabelFont(font());
    plot_->yAxis->setTickLabelFont(font());
    readout_->setFont(font());
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::showContextMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.addAction(tr("Save chart as PNG or SVG…"), this, &ChartView::saveInteractively);
    menu.addAction(tr("Reset view"), this, &ChartView::resetView);
    menu.exec(plot_->mapToGlobal(pos));
}

}  // namespace orvex::ui
