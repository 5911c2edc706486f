// The plot workspace's drawing: stacked panels in one QCustomPlot sharing a linked UTC time axis,
// a value axis per unit, per-pixel-column envelopes from the core's decimation, gaps between
// passes, X-Y panels, a cursor readout and PNG/SVG/CSV export. The layout (panels, traces,
// colours, range) is the single source of truth; the plot is rebuilt from it when it changes.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "decode/limits.h"
#include "session/plot_data.h"
#include "session/plot_envelope.h"
#include "session/plot_workspace.h"

class QCustomPlot;
class QCPAxis;
class QCPAxisRect;
class QCPAbstractPlottable;
class QCPItemStraightLine;
class QCPLayer;
class QCPLegend;
class QCPAbstractLegendItem;
class QIODevice;
class QKeyEvent;
class QShowEvent;
class QDropEvent;
class QMouseEvent;

namespace orvex {
struct Session;
}

namespace orvex::ui {

// The MIME type of a dragged parameter: "INDEX" from the parameter list, "INDEX PANEL" from a
// panel's trace list (a move).
inline constexpr char kParameterMime[] = "application/x-orvex-parameter";

class PlotCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit PlotCanvas(QWidget* parent = nullptr);
    ~PlotCanvas() override;

    // The session whose log is plotted; nullptr or a newly loaded log drops the cached samples.
    void setSession(const Session* session);
    // The session's log grew by the frames from slot firstRow on: the plotted series, the passes,
    // the whole log and the ranges chosen as presets grow with it, each preset in steps ending
    // ahead of the newest frame (followedRange); zoom and value axes stay. Only what the new
    // samples change is drawn again: the traces alone while the axes stay, nothing when every
    // panel shows a range that neither moved nor reaches them, and nothing at all while the
    // canvas is not on screen (hidden or minimised); catchUp() draws it then.
    void sessionAppended(std::size_t firstRow);
    // Draws what appends changed while the canvas was not on screen (called when it shows).
    void catchUp();
    // Where a parameter's samples come from when it is first plotted: the session's log unless a
    // source is set here (the benchmarks plot synthetic series of a million samples on the
    // log's time axis). Drops the cached samples; an empty function restores the log's.
    using SampleSource = std::function<Samples(ParameterIndex)>;
    void setSampleSource(SampleSource source);
    // Limits drawn as bands (dashed lines at each bound) behind the traces of time panels; the
    // set must outlive the canvas, or be replaced. nullptr: none.
    void setLimits(const LimitSet* limits);
    // The bound lines drawn for a parameter in a panel (for tests and the legend's tool tips).
    std::vector<double> limitLines(int panel, ParameterIndex index) const;
    const WorkspaceLayout& layout() const { return layout_; }
    const Session* session() const { return session_; }
    // Takes the layout (a workspace file's, say); its range, when set, becomes the view.
    void applyLayout(const WorkspaceLayout& layout);

    // Adds index to a panel (-1: a new panel at the bottom); false when it has no samples to
    // plot or is already in that panel.
    bool addParameter(ParameterIndex index, int panel = -1);
    void removeParameter(int panel, ParameterIndex index);
    void moveParameter(int fromPanel, ParameterIndex index, int toPanel);
    void setTraceVisible(int panel, ParameterIndex index, bool visible);
    // X-Y: the panel's traces against xIndex (0: against time).
    void setXParameter(int panel, ParameterIndex xIndex);
    void setValueAxesFixed(int panel, bool fixed);
    void removePanel(int panel);

    // The shared time axis.
    TimeRange timeRange() const { return range_; }
    // Fixed times (the whole log's: the whole log, also when it grows).
    void setTimeRange(TimeRange range);
    // The whole log, a pass, the last hour or day: kept as chosen, so that a workspace saved
    // now shows the same part of another log.
    void setRangeChoice(const RangeChoice& choice);
    TimeRange wholeLog() const { return whole_; }
    const std::vector<TimeRange>& passes() const { return passes_; }
    // Both stop at the ends of the log.
    void zoomTime(double factor);   // below 1 zooms in, about the centre
    void panTime(double fraction);  // of the visible span; positive moves later

    // The vertical cursor at time t in every time panel; the readout has a line per trace.
    void setCursorTime(double t);
    QStringList cursorReadout() const { return readout_; }

    // Title above the panels (the log's name).
    void setTitle(const QString& title);

    // Lays the panels out for an image of this size without showing anything (batch rendering).
    void layOutFor(int width, int height);
    // The pictures, drawn in memory; empty when they could not be drawn.
    QByteArray pngBytes(int width, int height);
    QByteArray svgBytes(int width, int height);
    // The SVG written as it is drawn, through the safe replacement, never over one of inputs;
    // empty, else the reason.
    QString writeSvgFile(const QString& path, int width, int height,
                         const std::vector<std::string>& inputs);
    // Written through the safe replacement, never over a loaded log; false with the reason.
    bool savePng(const QString& path, int width, int height, QString* reason = nullptr);
    bool saveSvg(const QString& path, int width, int height, QString* reason = nullptr);
    // The plotted parameters over the visible time range; false when the file cannot be written.
    bool saveCsv(const QString& path, bool wide, QString* reason = nullptr);
    // The files the shown session was loaded from, which no save may replace.
    std::vector<std::string> inputs() const;

    QCustomPlot* plot() const { return plot_; }
    // The panel's axis rect, or nullptr.
    QCPAxisRect* panelRect(int panel) const;
    int panelAt(const QPoint& plotPosition) const;
    // The plotted sample drawn nearest to a point of the plot, within a few pixels, in a time
    // panel: its parameter and frame slot; index 0 when there is none.
    struct SampleHit {
        ParameterIndex index = 0;
        std::size_t slot = 0;
    };
    SampleHit sampleAt(const QPoint& plotPosition) const;
    // The samples a plotted parameter's traces are drawn from, nullptr when it is not plotted.
    const Samples* plottedSamples(ParameterIndex index) const;
    // The drawn points of a trace (tests look at them), empty when it is not plotted.
    std::vector<std::pair<double, double>> drawnPoints(int panel, ParameterIndex index) const;

    // Recomputes every trace's points for the visible range and redraws.
    void refresh();

  signals:
    void layoutChanged();
    void timeRangeChanged(double from, double to);
    void cursorMoved(const QStringList& readout);
    // A double-click on a plotted sample (a double-click elsewhere shows the whole log).
    void sampleActivated(ParameterIndex index, std::size_t slot);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    struct PanelView {
        QCPAxisRect* rect = nullptr;
        QCPLegend* legend = nullptr;
        QCPItemStraightLine* cursor = nullptr;
        std::vector<QCPAxis*> unitAxes;  // in the order the units first appear
        std::vector<QString> units;
        std::vector<QCPAbstractPlottable*> plottables;  // one per trace; nullptr for the X one
    };

    const PlotSeries* series(ParameterIndex index);
    void rebuild();
    void buildPanel(int panel, int row);
    QCPAxis* unitAxis(PanelView& view, const QString& unit);
    void addLimitBands(PanelView& view, ParameterIndex index, QCPAxis* bottom, QCPAxis* axis);
    QCPAbstractPlottable* addTrace(PanelView& view, const PlotTrace& trace, QCPAxis* bottom,
                                   bool xy);
    void setUpValueAxes(PanelView& view, int panel, QCPAxis* bottom);
    // Per grown series: how many samples it had before the append (0: made anew).
    using Growth = std::map<ParameterIndex, std::size_t>;
    Growth growSeries(std::size_t firstRow);
    bool onScreen() const;
    bool panelShowsGrowth(int panel, const Growth& growth) const;
    void refreshGrownPanels(const Growth& growth);
    void refreshPanel(int panel);
    void refreshTimePanel(int panel, int columns);
    void refreshXYPanel(int panel);
    void fitValueAxes(int panel);
    void onTimeAxisChanged(QCPAxis* axis);
    void showRange(TimeRange range, const RangeChoice& choice);
    TimeRange withinLog(TimeRange range) const;
    void onLegendClick(QCPLegend* legend, QCPAbstractLegendItem* item);
    void onMouseMove(QMouseEvent* event);
    void onMousePress(QMouseEvent* event);
    void showContextMenu(const QPoint& pos);
    bool handleKey(QKeyEvent* event);
    bool handleDrop(QDropEvent* event);
    void handleDoubleClick(QMouseEvent* event);
    void updateTickFormat();
    void emitLayoutChanged();
    std::uint32_t freeColour(const PlotPanelLayout& panel) const;
    // The cursor line and readout go when they no longer match what is shown.
    void hideCursor();

    QCustomPlot* plot_ = nullptr;
    // The traces' layer, buffered on its own: new samples redraw it alone while the axes, grid
    // and legends around them stay as painted.
    QCPLayer* traces_ = nullptr;
    bool savePicture(const QString& path, const QByteArray& bytes, QString* reason);
    bool writeSvg(QIODevice* device, int width, int height);
    const Session* session_ = nullptr;
    SampleSource source_;
    const LimitSet* limits_ = nullptr;
    // Per panel: parameter index and the value of each bound line drawn for it.
    std::vector<std::vector<std::pair<ParameterIndex, double>>> limitLines_;
    std::map<ParameterIndex, std::unique_ptr<PlotSeries>> cache_;
    WorkspaceLayout layout_;
    std::vector<PanelView> views_;
    TimeRange whole_, range_;
    std::vector<TimeRange> passes_;
    QString title_;
    QStringList readout_;
    double cursorTime_ = 0.0;
    bool cursorShown_ = false;
    bool syncing_ = false;
    // Appends arrived while the canvas was not on screen.
    bool stale_ = false;
};

}  // namespace orvex::ui
