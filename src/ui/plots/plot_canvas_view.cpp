// The plot canvas's drawing and interaction: envelopes for the visible range, value axes fitted
// to what is visible, the linked time axis, cursor readout, keys, drops and the context menu.
#include <qcustomplot.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <cmath>

#include "decode/packet_decoder.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plot_text.h"

namespace orvex::ui {
namespace {

// Different packets never share a frame; their samples pair when this close in time.
constexpr double kXYToleranceSeconds = 60.0;
// The fraction of the visible value span added as padding above and below.
constexpr double kValueMargin = 0.05;

// Starts inverted (lo = +inf, hi = -inf), so the first value sets both bounds; an Extent that saw
// no values keeps lo > hi.
struct Extent {
    double lo = INFINITY, hi = -INFINITY;
    void add(double v) {
        // NaN gaps are skipped so they cannot poison the min and max.
        if (std::isnan(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// Pads the extent and applies it. Values 10..20 give a span of 10, a margin of 0.5 and a range of
// 9.5..20.5. A flat 200 gives a margin of max(1, 10) = 10, so 190..210. A flat 0 gives -1..1.
void fitAxis(QCPAxis* axis, const Extent& e) {
    // An empty extent leaves the axis's range unchanged.
    if (!(e.lo <= e.hi)) return;
    const double span = e.hi - e.lo;
    const double margin = span > 0 ? span * kValueMargin : std::max(1.0, std::abs(e.hi) * 0.05);
    axis->setRange(e.lo - margin, e.hi + margin);
}

bool samePacket(ParameterIndex a, ParameterIndex b) {
    const PacketFamily* fa = decoderFor(a);
    // Two parameters with no decoder never count as the same packet.
    return fa != nullptr && fa == decoderFor(b);
}

}  // namespace

// Every panel recomputes its data, and one replot is queued for all of them.
void PlotCanvas::refresh() {
    for (std::size_t i = 0; i < views_.size(); ++i) refreshPanel(static_cast<int>(i));
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void PlotCanvas::refreshPanel(int panel) {
    if (layout_.panels[std::size_t(panel)].xIndex != 0) {
        refreshXYPanel(panel);
    } else {
        // A rect 10 pixels wide or less has not been laid out yet. Then the widget width, but at
        // least 400, is used; a 300-pixel plot gives 400 columns.
        const int width = views_[std::size_t(panel)].rect->width();
        refreshTimePanel(panel, width > 10 ? width : std::max(400, plot_->width()));
    }
}

// Decimates each visible trace to about one point per pixel column of the visible range. It
// gathers one extent per unit axis, so traces sharing an axis are fitted together.
void PlotCanvas::refreshTimePanel(int panel, int columns) {
    PanelView& v = views_[std::size_t(panel)];
    const PlotPanelLayout& p = layout_.panels[std::size_t(panel)];
    std::vector<Extent> extents(v.unitAxes.size());
    for (std::size_t k = 0; k < p.traces.size(); ++k) {
        // Time panels hold graphs; a null plottable or missing series skips the trace.
        auto* graph = static_cast<QCPGraph*>(v.plottables[k]);
        const PlotSeries* s = series(p.traces[k].index);
        if (graph == nullptr || s == nullptr) continue;
        if (!p.traces[k].visible) {
            // A hidden trace's data is cleared, so it neither draws nor widens an axis.
            graph->data()->clear();
            continue;
        }
        const Polyline line = decimate(*s, range_.from, range_.to, columns);
        QVector<QCPGraphData> points(static_cast<qsizetype>(line.x.size()));
        const auto axis = std::find(v.unitAxes.begin(), v.unitAxes.end(), graph->valueAxis());
        // extents runs parallel to unitAxes; the trace's own value axis picks its slot.
        Extent& e = extents[std::size_t(axis - v.unitAxes.begin())];
        for (std::size_t i = 0; i < line.x.size(); ++i) {
            points[qsizetype(i)] = QCPGraphData(line.x[i], line.y[i]);
            // The polyline may reach past the range's edges; points outside the range do not widen
            // the value axis.
            if (line.x[i] >= range_.from && line.x[i] <= range_.to) e.add(line.y[i]);
        }
        // An envelope is drawn as it is; the plot's own sampling would thin it again.
        graph->setAdaptiveSampling(!line.decimated);
        // Vertical strokes one column apart gain nothing from antialiasing but cost thrice.
        graph->setAntialiased(!line.decimated);
        // The polyline is in time order, so the data is marked as already sorted.
        graph->data()->set(points, true);
    }
    // With fixed value ranges the data is still replaced, but no axis is refitted.
    if (!p.fixedValueRanges.empty()) return;
    for (std::size_t a = 0; a < v.unitAxes.size(); ++a) fitAxis(v.unitAxes[a], extents[a]);
}

void PlotCanvas::refreshXYPanel(int panel) {
    PanelView& v = views_[std::size_t(panel)];
    const PlotPanelLayout& p = layout_.panels[std::size_t(panel)];
    const PlotSeries* xs = series(p.xIndex);
    Extent xExtent;
    std::vector<Extent> extents(v.unitAxes.size());
    for (std::size_t k = 0; k < p.traces.size(); ++k) {
        auto* curve = static_cast<QCPCurve*>(v.plottables[k]);
        const PlotSeries* ys = series(p.traces[k].index);
        if (curve == nullptr || ys == nullptr || xs == nullptr) continue;
        // Same-packet parameters pair only at equal times (tolerance 0); others pair within 60
        // seconds.
        const double tolerance = samePacket(p.xIndex, p.traces[k].index) ? 0 : kXYToleranceSeconds;
        const XYPairs pairs =
            pairSamples(xs->samples(), ys->samples(), range_.from, range_.to, tolerance);
        QVector<QCPCurveData> points(static_cast<qsizetype>(pairs.x.size()));
        const auto axis = std::find(v.unitAxes.begin(), v.unitAxes.end(), curve->valueAxis());
        Extent& e = extents[std::size_t(axis - v.unitAxes.begin())];
        for (std::size_t i = 0; i < pairs.x.size(); ++i) {
            // The curve's sort key is the pair's sequence number, so the curve is drawn in pairing
            // order, not sorted by X.
            points[qsizetype(i)] = QCPCurveData(double(i), pairs.x[i], pairs.y[i]);
            // A hidden trace keeps its points but does not count towards either axis's fit.
            if (!p.traces[k].visible) continue;
            xExtent.add(pairs.x[i]);
            e.add(pairs.y[i]);
        }
        curve->data()->set(points, true);
    }
    if (!p.fixedValueRanges.empty()) return;
    // The bottom (X) axis is fitted only from the X values of visible traces.
    fitAxis(v.rect->axis(QCPAxis::atBottom), xExtent);
    for (std::size_t a = 0; a < v.unitAxes.size(); ++a) fitAxis(v.unitAxes[a], extents[a]);
}

// Returns the key/value pairs as they are now stored in the panel's plottables; for curves the key
// is the X value. An invalid panel yields an empty vector.
std::vector<std::pair<double, double>> PlotCanvas::drawnPoints(int panel,
                                                               ParameterIndex index) const {
    std::vector<std::pair<double, double>> points;
    if (panel < 0 || panel >= static_cast<int>(views_.size())) return points;
    const auto& traces = layout_.panels[std::size_t(panel)].traces;
    for (std::size_t k = 0; k < traces.size(); ++k) {
        if (traces[k].index != index) continue;
        QCPAbstractPlottable* p = views_[std::size_t(panel)].plottables[k];
        if (auto* graph = qobject_cast<QCPGraph*>(p)) {
            for (const QCPGraphData& d : *graph->data()) points.emplace_back(d.key, d.value);
        } else if (auto* curve = qobject_cast<QCPCurve*>(p)) {
            for (const QCPCurveData& d : *curve->data()) points.emplace_back(d.key, d.value);
        }
    }
    return points;
}

void PlotCanvas::setTimeRange(TimeRange range) {
    // Any range other than the whole log becomes a fixed choice; exactly the whole log restores
    // the default choice.
    RangeChoice choice{RangeKind::fixed, 0, range};
    if (range == whole_) choice = {};
    showRange(range, choice);
}

void PlotCanvas::setRangeChoice(const RangeChoice& choice) {
    // A choice that does not resolve falls back to the whole log.
    showRange(resolveRange(choice, whole_, passes_).value_or(whole_), choice);
}

void PlotCanvas::showRange(TimeRange range, const RangeChoice& choice) {
    // An empty or inverted range is widened to one unit: from = to = 100 gives 100..101.
    if (!(range.to > range.from)) range.to = range.from + 1;
    range_ = range;
    layout_.range = choice;
    hideCursor();
    // While the time axes are set here, syncing_ makes onTimeAxisChanged ignore their signals, so
    // it does not recurse.
    syncing_ = true;
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (layout_.panels[i].xIndex == 0)
            views_[i].rect->axis(QCPAxis::atBottom)->setRange(range.from, range.to);
    syncing_ = false;
    // The tick format follows range_, so it must be set after range_ and before the replot queued
    // by refresh.
    updateTickFormat();
    refresh();
    emit timeRangeChanged(range_.from, range_.to);
}

// Zooming and panning stay within the log: beyond its ends there is nothing to see.
TimeRange PlotCanvas::withinLog(TimeRange r) const {
    // With the log at 0..100: -10..20 becomes 0..30, 90..120 becomes 70..100, and a span of 100 or
    // more becomes the whole log. A log with no length leaves r as it is.
    const double whole = whole_.to - whole_.from;
    if (!(whole > 0)) return r;
    if (r.to - r.from >= whole) return whole_;
    if (r.from < whole_.from) r = {whole_.from, whole_.from + (r.to - r.from)};
    if (r.to > whole_.to) r = {whole_.to - (r.to - r.from), whole_.to};
    return r;
}

void PlotCanvas::onTimeAxisChanged(QCPAxis* axis) {
    if (syncing_) return;
    // A drag or zoom on one axis is clamped and sent through setTimeRange, so every time panel
    // follows it.
    const TimeRange asked{axis->range().lower, axis->range().upper};
    const TimeRange kept = withinLog(asked);
    setTimeRange(kept);
}

void PlotCanvas::zoomTime(double factor) {
    // Scales the span about its centre; a factor of 0.8 on 0..100 gives 10..90.
    const double centre = (range_.from + range_.to) / 2;
    const double half = (range_.to - range_.from) / 2 * factor;
    setTimeRange(withinLog({centre - half, centre + half}));
}

void PlotCanvas::panTime(double fraction) {
    // Shifts by a fraction of the span; 0.1 on a 100-second span moves it 10 seconds. At the log's
    // ends withinLog keeps the width.
    const double shift = (range_.to - range_.from) * fraction;
    setTimeRange(withinLog({range_.from + shift, range_.to + shift}));
}

// Tick labels go from days to seconds as the visible span shrinks; the date is always there.
// Only the lowest time panel labels its axis: the panels share it.
void PlotCanvas::updateTickFormat() {
    const double span = range_.to - range_.from;
    // More than four days (4 × 86400 s) shows dates only, more than ten minutes shows hh:mm, and
    // shorter spans show seconds.
    const QString format = span > 4 * 86400.0 ? QStringLiteral("yyyy-MM-dd")
                           : span > 600.0     ? QStringLiteral("hh:mm\nyyyy-MM-dd")
                                              : QStringLiteral("hh:mm:ss\nyyyy-MM-dd");
    // lowest ends at the last time panel; with no time panel it stays past the end and matches
    // none.
    std::size_t lowest = views_.size();
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (layout_.panels[i].xIndex == 0) lowest = i;
    for (std::size_t i = 0; i < views_.size(); ++i) {
        if (layout_.panels[i].xIndex != 0) continue;
        QCPAxis* bottom = views_[i].rect->axis(QCPAxis::atBottom);
        // Only a date-time ticker takes the format; other tickers are left as they are.
        if (auto ticker = bottom->ticker().dynamicCast<QCPAxisTickerDateTime>())
            ticker->setDateTimeFormat(format);
        bottom->setTickLabels(i == lowest);
        bottom->setLabel(i == lowest ? tr("UTC") : QString());
    }
}

// Moves every panel's cursor line to t and rebuilds the readout. Each trace with samples, X-Y
// panels included, adds its nearest sample: 7 significant digits, its unit and its own time, which
// may differ from t.
void PlotCanvas::setCursorTime(double t) {
    cursorTime_ = t;
    cursorShown_ = true;
    readout_.clear();
    readout_ << tr("Cursor %1").arg(utcText(t));
    for (std::size_t i = 0; i < views_.size(); ++i) {
        PanelView& v = views_[i];
        if (v.cursor != nullptr) {
            v.cursor->point1->setCoords(t, 0);
            v.cursor->point2->setCoords(t, 1);
            v.cursor->setVisible(true);
        }
        for (const PlotTrace& trace : layout_.panels[i].traces) {
            const PlotSeries* s = series(trace.index);
            if (s == nullptr || s->samples().empty()) continue;
            const std::size_t n = nearestSample(s->samples(), t);
            readout_ << QStringLiteral("%1: %2 %3 at %4")
                            .arg(parameterName(trace.index, session_),
                                 QString::number(s->samples().values[n], 'g', 7),
                                 unitOf(trace.index, session_), utcText(s->samples().times[n]));
        }
    }
    // cursorMoved is emitted on every call, even when the readout is unchanged.
    plot_->replot(QCustomPlot::rpQueuedReplot);
    emit cursorMoved(readout_);
}

void PlotCanvas::hideCursor() {
    // The replot and signal happen only if the cursor was shown, so repeated calls off the panels
    // cost nothing.
    const bool shown = cursorShown_;
    cursorShown_ = false;
    for (PanelView& v : views_)
        if (v.cursor != nullptr) v.cursor->setVisible(false);
    readout_.clear();
    if (shown) {
        plot_->replot(QCustomPlot::rpQueuedReplot);
        emit cursorMoved(readout_);
    }
}

void PlotCanvas::onMouseMove(QMouseEvent* event) {
    const int panel = panelAt(event->pos());
    // The cursor follows only within a time panel's axis rect; anywhere else it is hidden.
    const bool onTimePanel = panel >= 0 && layout_.panels[std::size_t(panel)].xIndex == 0 &&
                             views_[std::size_t(panel)].rect->rect().contains(event->pos());
    if (!onTimePanel) {
        hideCursor();
        return;
    }
    setCursorTime(
        views_[std::size_t(panel)].rect->axis(QCPAxis::atBottom)->pixelToCoord(event->pos().x()));
}

// Shift+drag draws a rubber band that zooms the time axis; a plain drag pans.
void PlotCanvas::onMousePress(QMouseEvent* event) {
    // The mode is chosen anew on each press, so Shift applies only to the drag it starts.
    plot_->setSelectionRectMode(event->modifiers() & Qt::ShiftModifier ? QCP::srmZoom
                                                                       : QCP::srmNone);
}

// A click on a legend entry hides its trace, or shows it again.
void PlotCanvas::onLegendClick(QCPLegend* legend, QCPAbstractLegendItem* item) {
    // Finds the panel owning the legend, then the trace whose plottable is the clicked item, and
    // flips that trace's visibility.
    for (std::size_t i = 0; i < views_.size(); ++i) {
        if (views_[i].legend != legend) continue;
        for (std::size_t k = 0; k < views_[i].plottables.size(); ++k) {
            QCPAbstractPlottable* p = views_[i].plottables[k];
            if (p == nullptr || legend->itemWithPlottable(p) != item) continue;
            const PlotTrace& t = layout_.panels[i].traces[k];
            setTraceVisible(static_cast<int>(i), t.index, !t.visible);
            return;
        }
    }
}

// Zooming in multiplies the span by 0.8 and out by 1.25 = 1/0.8, so in then out restores the span.
// Unhandled keys return false and pass on.
bool PlotCanvas::handleKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomTime(0.8);
            return true;
        case Qt::Key_Minus:
            zoomTime(1.25);
            return true;
        case Qt::Key_Left:
            panTime(-0.1);
            return true;
        case Qt::Key_Right:
            panTime(0.1);
            return true;
        case Qt::Key_Home:
            setTimeRange(whole_);
            return true;
        default:
            return false;
    }
}

bool PlotCanvas::handleDrop(QDropEvent* event) {
    // The payload is space-separated Latin-1: the parameter index, then an optional second number.
    const QStringList parts =
        QString::fromLatin1(event->mimeData()->data(kParameterMime)).split(QLatin1Char(' '));
    bool ok = false;
    const int index = parts.value(0).toInt(&ok);
    // A drop without a numeric index is refused and left unaccepted.
    if (!ok) return false;
    const int target = panelAt(event->position().toPoint());
    // A second field makes this a move; moveParameter receives it, the index and the target panel.
    if (parts.size() > 1) {
        moveParameter(parts.at(1).toInt(), index, target);
    } else {
        addParameter(index, target);
    }
    event->acceptProposedAction();
    return true;
}

// Only the plot's events are handled here. Keys are consumed only when handled, and drags only
// when they carry a parameter. Double-clicks are always consumed. Leaving hides the cursor but
// still passes the event on.
bool PlotCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched != plot_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
            return handleKey(static_cast<QKeyEvent*>(event));
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasFormat(kParameterMime)) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop:
            return handleDrop(static_cast<QDropEvent*>(event));
        case QEvent::MouseButtonDblClick:
            handleDoubleClick(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Leave:
            hideCursor();
            return false;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void PlotCanvas::showContextMenu(const QPoint& pos) {
    QMenu menu(this);
    // Whole log is always offered; the panel entries below appear only when the click is over a
    // panel.
    menu.addAction(tr("Whole log"), this, [this] { setTimeRange(whole_); });
    const int panel = panelAt(pos);
    if (panel >= 0) {
        const PlotPanelLayout& p = layout_.panels[std::size_t(panel)];
        QMenu* against = menu.addMenu(tr("Plot against"));
        QAction* time =
            against->addAction(tr("Time"), this, [this, panel] { setXParameter(panel, 0); });
        time->setCheckable(true);
        // The current X parameter is checked: Time when xIndex is 0, otherwise the matching trace.
        time->setChecked(p.xIndex == 0);
        for (const PlotTrace& t : p.traces) {
            QAction* a =
                against->addAction(parameterName(t.index, session_), this,
                                   [this, panel, i = t.index] { setXParameter(panel, i); });
            a->setCheckable(true);
            a->setChecked(p.xIndex == t.index);
        }
        QAction* fixed = menu.addAction(tr("Fix value axes"));
        fixed->setCheckable(true);
        // The box shows fixed axes whenever the panel has stored fixed ranges.
        fixed->setChecked(!p.fixedValueRanges.empty());
        connect(fixed, &QAction::toggled, this,
                [this, panel](bool on) { setValueAxesFixed(panel, on); });
        QMenu* remove = menu.addMenu(tr("Remove"));
        for (const PlotTrace& t : p.traces) {
            remove->addAction(parameterName(t.index, session_), this,
                              [this, panel, i = t.index] { removeParameter(panel, i); });
        }
        menu.addAction(tr("Remove panel"), this, [this, panel] { removePanel(panel); });
    }
    // exec blocks until the menu closes, so the actions run while the captured panel index still
    // refers to the same panel.
    menu.exec(plot_->mapToGlobal(pos));
}

}  // namespace orvex::ui
