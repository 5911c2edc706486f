// The plot canvas's layout operations and the building of its panels from the layout.
#include "ui/plots/plot_canvas.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include "decode/catalogue.h"
#include "session/session.h"
#include "ui/plots/envelope_graph.h"
#include "ui/plots/plot_text.h"

namespace orvex::ui {
namespace {

bool hasTrace(const PlotPanelLayout& panel, ParameterIndex index) {
    return std::any_of(panel.traces.begin(), panel.traces.end(),
                       [index](const PlotTrace& t) { return t.index == index; });
}

bool usesColour(const PlotPanelLayout& panel, std::uint32_t colour) {
    return std::any_of(panel.traces.begin(), panel.traces.end(),
                       [colour](const PlotTrace& t) { return t.colour == colour; });
}

// Ticks on round times (1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6, 12 h), so
// that labels without seconds are exact; longer spans take the date ticker's own steps.
class RoundTimeTicker : public QCPAxisTickerDateTime {
  protected:
    double getTickStep(const QCPRange& range) override {
        static constexpr double kSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                            600, 900, 1800, 3600, 7200, 10800, 21600, 43200};
        const double ideal = range.size() / (tickCount() + 1e-10);
        if (!(ideal >= 1) || ideal > 43200) return QCPAxisTickerDateTime::getTickStep(range);
        double best = kSteps[0];
        for (double step : kSteps)
            if (std::abs(std::log(step / ideal)) < std::abs(std::log(best / ideal))) best = step;
        return best;
    }
};

}  // namespace

PlotCanvas::PlotCanvas(QWidget* parent) : QWidget(parent) {
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("PlotWorkspace"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(plot_);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->setAcceptDrops(true);
    plot_->setFocusPolicy(Qt::StrongFocus);
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    plot_->installEventFilter(this);
    plot_->setNoAntialiasingOnDrag(true);
    // Each panel has a legend of its own; the first one made must not collect every trace.
    plot_->setAutoAddPlottableToLegend(false);
    plot_->setPlottingHint(QCP::phFastPolylines, true);
    // One paint buffer instead of two: the overlay layer holds only the rubber band, and a
    // second window-sized buffer costs a clear and a blend at every repaint.
    plot_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    // The traces on a layer between the grid and the axes, buffered on their own once the log
    // is followed (sessionAppended switches): new samples within the axes redraw that buffer
    // alone. The cursor lines keep their place above the traces, on a layer of their own
    // that shares the axes' buffer.
    plot_->addLayer(QStringLiteral("traces"), plot_->layer(QStringLiteral("main")),
                    QCustomPlot::limAbove);
    traces_ = plot_->layer(QStringLiteral("traces"));
    plot_->addLayer(QStringLiteral("cursor"), traces_, QCustomPlot::limAbove);
    connect(plot_, &QCustomPlot::legendClick, this,
            [this](QCPLegend* legend, QCPAbstractLegendItem* item, QMouseEvent*) {
                // Later: the toggle rebuilds the panels, legend and item included, while the plot
                // is still handling the click.
                QMetaObject::invokeMethod(
                    this, [this, legend, item] { onLegendClick(legend, item); },
                    Qt::QueuedConnection);
            });
    connect(plot_, &QCustomPlot::mouseMove, this, &PlotCanvas::onMouseMove);
    connect(plot_, &QCustomPlot::mousePress, this, &PlotCanvas::onMousePress);
    connect(plot_, &QWidget::customContextMenuRequested, this, &PlotCanvas::showContextMenu);
    rebuild();
}

PlotCanvas::~PlotCanvas() = default;

void PlotCanvas::setSession(const Session* session) {
    session_ = session;
    cache_.clear();
    passes_ = session != nullptr ? logPasses(*session) : std::vector<TimeRange>{};
    whole_ = passes_.empty() ? TimeRange{} : TimeRange{passes_.front().from, passes_.back().to};
    // Fixed times and fixed value axes belong to the log they were chosen on; "the last hour"
    // or "pass 3" mean the same on the next one.
    if (layout_.range.kind == RangeKind::fixed) layout_.range = {};
    if (layout_.range.kind == RangeKind::pass && layout_.range.pass > passes_.size())
        layout_.range = {};
    for (PlotPanelLayout& p : layout_.panels) p.fixedValueRanges.clear();
    range_ = resolveRange(layout_.range, whole_, passes_).value_or(whole_);
    rebuild();
    emit timeRangeChanged(range_.from, range_.to);
}

const Samples* PlotCanvas::plottedSamples(ParameterIndex index) const {
    const auto found = cache_.find(index);
    return found != cache_.end() ? &found->second->samples() : nullptr;
}

void PlotCanvas::setSampleSource(SampleSource source) {
    source_ = std::move(source);
    cache_.clear();
    rebuild();
}

const PlotSeries* PlotCanvas::series(ParameterIndex index) {
    if (session_ == nullptr) return nullptr;
    auto found = cache_.find(index);
    if (found == cache_.end()) {
        auto s = std::make_unique<PlotSeries>(source_ ? source_(index)
                                                      : parameterSamples(*session_, index));
        found = cache_.emplace(index, std::move(s)).first;
    }
    return found->second.get();
}

void PlotCanvas::applyLayout(const WorkspaceLayout& layout) {
    layout_ = layout;
    for (PlotPanelLayout& p : layout_.panels) {
        std::erase_if(p.traces, [this](const PlotTrace& t) {
            return findParameter(t.index) == nullptr && derivedOf(t.index, session_) == nullptr;
        });
    }
    std::erase_if(layout_.panels, [](const PlotPanelLayout& p) { return p.traces.empty(); });
    range_ = resolveRange(layout_.range, whole_, passes_).value_or(whole_);
    rebuild();
    emitLayoutChanged();
    emit timeRangeChanged(range_.from, range_.to);
}

bool PlotCanvas::addParameter(ParameterIndex index, int panel) {
    const PlotSeries* s = series(index);
    if (s == nullptr || s->samples().empty()) return false;
    const bool newPanel = panel < 0 || panel >= static_cast<int>(layout_.panels.size());
    if (!newPanel && hasTrace(layout_.panels[std::size_t(panel)], index)) return false;
    if (newPanel) {
        layout_.panels.emplace_back();
        panel = static_cast<int>(layout_.panels.size()) - 1;
    }
    PlotPanelLayout& target = layout_.panels[std::size_t(panel)];
    target.traces.push_back({index, freeColour(target), true});
    rebuild();
    emitLayoutChanged();
    return true;
}

// The first palette colour neither this panel nor, where possible, another one uses: traces
// side by side must never share a colour.
std::uint32_t PlotCanvas::freeColour(const PlotPanelLayout& panel) const {
    std::uint32_t inPanelOnly = 0;
    bool haveInPanelOnly = false;
    for (std::size_t n = 0; n < kTracePaletteSize; ++n) {
        const std::uint32_t colour = traceColour(n);
        if (usesColour(panel, colour)) continue;
        bool elsewhere = false;
        for (const PlotPanelLayout& p : layout_.panels)
            elsewhere = elsewhere || usesColour(p, colour);
        if (!elsewhere) return colour;
        if (!haveInPanelOnly) inPanelOnly = colour;
        haveInPanelOnly = true;
    }
    return haveInPanelOnly ? inPanelOnly : traceColour(panel.traces.size());
}

void PlotCanvas::removeParameter(int panel, ParameterIndex index) {
    if (panel < 0 || panel >= static_cast<int>(layout_.panels.size())) return;
    PlotPanelLayout& p = layout_.panels[std::size_t(panel)];
    std::erase_if(p.traces, [index](const PlotTrace& t) { return t.index == index; });
    if (p.xIndex == index) p.xIndex = 0;
    if (p.traces.empty()) layout_.panels.erase(layout_.panels.begin() + panel);
    rebuild();
    emitLayoutChanged();
}

void PlotCanvas::moveParameter(int fromPanel, ParameterIndex index, int toPanel) {
    const int count = static_cast<int>(layout_.panels.size());
    if (fromPanel < 0 || fromPanel >= count || fromPanel == toPanel) return;
    auto& source = layout_.panels[std::size_t(fromPanel)].traces;
    const auto it = std::find_if(source.begin(), source.end(),
                                 [index](const PlotTrace& t) { return t.index == index; });
    if (it == source.end()) return;
    const PlotTrace moved = *it;  // a copy: the panels may move in memory below
    if (toPanel < 0 || toPanel >= count) {
        layout_.panels.emplace_back();
        layout_.panels.back().traces.push_back(moved);
    } else if (PlotPanelLayout& target = layout_.panels[std::size_t(toPanel)];
               !hasTrace(target, index)) {
        PlotTrace arriving = moved;
        if (usesColour(target, arriving.colour)) arriving.colour = freeColour(target);
        target.traces.push_back(arriving);
    }
    removeParameter(fromPanel, index);  // rebuilds
}

void PlotCanvas::setTraceVisible(int panel, ParameterIndex index, bool visible) {
    if (panel < 0 || panel >= static_cast<int>(layout_.panels.size())) return;
    for (PlotTrace& t : layout_.panels[std::size_t(panel)].traces)
        if (t.index == index) t.visible = visible;
    rebuild();
    emitLayoutChanged();
}

void PlotCanvas::setXParameter(int panel, ParameterIndex xIndex) {
    if (panel < 0 || panel >= static_cast<int>(layout_.panels.size())) return;
    layout_.panels[std::size_t(panel)].xIndex = xIndex;
    layout_.panels[std::size_t(panel)].fixedValueRanges.clear();
    rebuild();
    emitLayoutChanged();
}

void PlotCanvas::setValueAxesFixed(int panel, bool fixed) {
    if (panel < 0 || panel >= static_cast<int>(views_.size())) return;
    auto& ranges = layout_.panels[std::size_t(panel)].fixedValueRanges;
    ranges.clear();
    if (fixed) {
        for (QCPAxis* axis : views_[std::size_t(panel)].unitAxes)
            ranges.push_back({axis->range().lower, axis->range().upper});
    }
    rebuild();
    emitLayoutChanged();
}

void PlotCanvas::removePanel(int panel) {
    if (panel < 0 || panel >= static_cast<int>(layout_.panels.size())) return;
    layout_.panels.erase(layout_.panels.begin() + panel);
    rebuild();
    emitLayoutChanged();
}

void PlotCanvas::setTitle(const QString& title) {
    title_ = title;
    rebuild();
}

void PlotCanvas::emitLayoutChanged() {
    emit layoutChanged();
}

QCPAxisRect* PlotCanvas::panelRect(int panel) const {
    if (panel < 0 || panel >= static_cast<int>(views_.size())) return nullptr;
    return views_[std::size_t(panel)].rect;
}

void PlotCanvas::setLimits(const LimitSet* limits) {
    limits_ = limits;
    rebuild();
}

std::vector<double> PlotCanvas::limitLines(int panel, ParameterIndex index) const {
    std::vector<double> values;
    if (panel < 0 || std::size_t(panel) >= limitLines_.size()) return values;
    for (const auto& [i, value] : limitLines_[std::size_t(panel)])
        if (i == index) values.push_back(value);
    return values;
}

// Dashed lines at the parameter's bounds on its value axis: red for red bounds, amber for
// yellow ones, drawn below the traces so that the data stays on top.
void PlotCanvas::addLimitBands(PanelView& v, ParameterIndex index, QCPAxis* bottom, QCPAxis* axis) {
    const ParameterLimits* l = limits_ != nullptr ? limits_->find(index) : nullptr;
    if (l == nullptr) return;
    const std::pair<std::optional<double>, QColor> bounds[] = {
        {l->redLow, QColor(200, 30, 30)},
        {l->yellowLow, QColor(220, 150, 0)},
        {l->yellowHigh, QColor(220, 150, 0)},
        {l->redHigh, QColor(200, 30, 30)},
    };
    for (const auto& [bound, colour] : bounds) {
        if (!bound) continue;
        auto* line = new QCPItemStraightLine(plot_);
        line->setLayer(QStringLiteral("background"));
        line->setClipAxisRect(v.rect);
        for (QCPItemPosition* end : {line->point1, line->point2}) {
            end->setAxisRect(v.rect);
            end->setAxes(bottom, axis);
        }
        line->point1->setCoords(0, *bound);
        line->point2->setCoords(1, *bound);
        line->setPen(QPen(colour, 1, Qt::DashLine));
        limitLines_.back().emplace_back(index, *bound);
    }
}

int PlotCanvas::panelAt(const QPoint& pos) const {
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (views_[i].rect->outerRect().contains(pos)) return static_cast<int>(i);
    return -1;
}

void PlotCanvas::rebuild() {
    // The cursor's lines are items; what it read belonged to the panels before.
    cursorShown_ = false;
    if (!readout_.isEmpty()) {
        readout_.clear();
        emit cursorMoved(readout_);
    }
    plot_->clearItems();
    plot_->clearPlottables();
    plot_->plotLayout()->clear();
    views_.clear();
    limitLines_.clear();
    auto* title = new QCPTextElement(plot_, title_.isEmpty() ? tr("Plots") : title_,
                                     QFont(font().family(), 11, QFont::Bold));
    plot_->plotLayout()->addElement(0, 0, title);
    if (layout_.panels.empty()) {
        auto* hint = new QCPTextElement(
            plot_, tr("Ctrl+click a parameter in the main window, or drag one here from the list"));
        plot_->plotLayout()->addElement(1, 0, hint);
    }
    auto* group = new QCPMarginGroup(plot_);
    for (std::size_t i = 0; i < layout_.panels.size(); ++i) {
        buildPanel(static_cast<int>(i), static_cast<int>(i) + 1);
        views_.back().rect->setMarginGroup(QCP::msLeft | QCP::msRight, group);
    }
    updateTickFormat();
    // Laid out now, so that the envelopes get the panels' real widths and a drop right after
    // this finds its panel.
    plot_->replot(QCustomPlot::rpRefreshHint);
    refresh();
}

QCPAxis* PlotCanvas::unitAxis(PanelView& view, const QString& unit) {
    for (std::size_t i = 0; i < view.units.size(); ++i)
        if (view.units[i] == unit) return view.unitAxes[i];
    const std::size_t n = view.units.size();
    QCPAxis* axis = n == 0   ? view.rect->axis(QCPAxis::atLeft)
                    : n == 1 ? view.rect->axis(QCPAxis::atRight)
                             : view.rect->addAxis(n % 2 == 0 ? QCPAxis::atLeft : QCPAxis::atRight);
    axis->setVisible(true);
    axis->setTickLabels(true);
    axis->setLabel(unit.isEmpty() ? tr("(no unit)") : unit);
    view.units.push_back(unit);
    view.unitAxes.push_back(axis);
    return axis;
}

QCPAbstractPlottable* PlotCanvas::addTrace(PanelView& v, const PlotTrace& t, QCPAxis* bottom,
                                           bool xy) {
    QCPAxis* axis = unitAxis(v, unitOf(t.index, session_));
    const QColor colour = traceQColor(t.colour);
    QCPAbstractPlottable* plottable = nullptr;
    if (xy) {
        auto* curve = new QCPCurve(bottom, axis);
        curve->setLineStyle(QCPCurve::lsNone);
        curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, 4));
        plottable = curve;
    } else {
        plottable = new EnvelopeGraph(bottom, axis);
    }
    // A one-pixel pen takes the raster engine's fast path; an envelope of thousands of
    // vertical strokes drawn with a wider pen costs several times as much.
    plottable->setPen(QPen(colour, 1));
    plottable->setLayer(traces_);
    plottable->setName(parameterName(t.index, session_) +
                       (t.visible ? QString() : tr(" (hidden)")));
    plottable->addToLegend(v.legend);
    plottable->setVisible(t.visible);
    if (QCPAbstractLegendItem* item = v.legend->itemWithPlottable(plottable); item && !t.visible)
        static_cast<QCPPlottableLegendItem*>(item)->setTextColor(Qt::gray);
    return plottable;
}

// Fixed ranges are applied and kept up to date as the user drags them; time panels move along
// the time axis only, unless their value axes were fixed by the user.
void PlotCanvas::setUpValueAxes(PanelView& v, int panel, QCPAxis* bottom) {
    const PlotPanelLayout& p = layout_.panels[std::size_t(panel)];
    const bool fixed = !p.fixedValueRanges.empty();
    for (std::size_t i = 0; fixed && i < v.unitAxes.size() && i < p.fixedValueRanges.size(); ++i) {
        v.unitAxes[i]->setRange(p.fixedValueRanges[i].from, p.fixedValueRanges[i].to);
        connect(v.unitAxes[i], qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                [this, panel, i](const QCPRange& r) {
                    auto& ranges = layout_.panels[std::size_t(panel)].fixedValueRanges;
                    if (i < ranges.size()) ranges[i] = {r.lower, r.upper};
                });
    }
    const bool vertical = fixed || p.xIndex != 0;
    v.rect->setRangeDrag(vertical ? Qt::Horizontal | Qt::Vertical : Qt::Horizontal);
    v.rect->setRangeZoom(vertical ? Qt::Horizontal | Qt::Vertical : Qt::Horizontal);
    const QList<QCPAxis*> values(v.unitAxes.begin(), v.unitAxes.end());
    v.rect->setRangeDragAxes({bottom}, vertical ? values : QList<QCPAxis*>{});
    v.rect->setRangeZoomAxes({bottom}, vertical ? values : QList<QCPAxis*>{});
}

void PlotCanvas::buildPanel(int panel, int row) {
    const PlotPanelLayout& p = layout_.panels[std::size_t(panel)];
    PanelView v;
    // The legend above the panel, in a row of its own: inside it would hide the newest samples.
    auto* stack = new QCPLayoutGrid;
    plot_->plotLayout()->addElement(row, 0, stack);
    stack->setRowSpacing(0);
    v.legend = new QCPLegend;
    stack->addElement(0, 0, v.legend);
    v.rect = new QCPAxisRect(plot_, true);
    stack->addElement(1, 0, v.rect);
    stack->setRowStretchFactor(0, 0.001);
    v.rect->axis(QCPAxis::atTop)->setVisible(false);
    v.rect->axis(QCPAxis::atRight)->setVisible(false);
    QCPAxis* bottom = v.rect->axis(QCPAxis::atBottom);
    const bool xy = p.xIndex != 0;
    if (xy) {
        bottom->setLabel(parameterName(p.xIndex, session_));
    } else {
        auto ticker = QSharedPointer<RoundTimeTicker>::create();
        ticker->setDateTimeSpec(Qt::UTC);
        bottom->setTicker(ticker);
        bottom->setRange(range_.from, range_.to);
        connect(bottom, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                [this, bottom] { onTimeAxisChanged(bottom); });
    }
    v.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    v.legend->setWrap(4);
    v.legend->setBorderPen(Qt::NoPen);
    v.legend->setMargins(QMargins(2, 0, 2, 0));
    v.legend->setLayer(QStringLiteral("legend"));
    v.legend->setFont(QFont(font().family(), 8));
    limitLines_.emplace_back();
    for (const PlotTrace& t : p.traces) {
        v.plottables.push_back(xy && t.index == p.xIndex ? nullptr : addTrace(v, t, bottom, xy));
        // A hidden trace's bounds go with it.
        if (!xy && t.visible) {
            addLimitBands(v, t.index, bottom, unitAxis(v, unitOf(t.index, session_)));
        }
    }
    if (v.unitAxes.empty()) unitAxis(v, QString());
    setUpValueAxes(v, panel, bottom);
    if (!xy) {
        v.cursor = new QCPItemStraightLine(plot_);
        v.cursor->setLayer(QStringLiteral("cursor"));
        v.cursor->setClipAxisRect(v.rect);
        for (QCPItemPosition* end : {v.cursor->point1, v.cursor->point2}) {
            end->setAxisRect(v.rect);
            end->setAxes(bottom, v.unitAxes.front());
        }
        v.cursor->setPen(QPen(QColor(80, 80, 80), 1, Qt::DashLine));
        v.cursor->setVisible(false);
    }
    views_.push_back(std::move(v));
}

}  // namespace orvex::ui
