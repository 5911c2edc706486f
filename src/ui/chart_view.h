// The value chart: one point per series line of the selected parameter, labelled with the
// frames' hh:mm under the category axis. It only shows a ChartModel; the content comes from
// the core. At rest it labels the rows as the model says; zoomed in, it labels the visible rows
// by the same rule and fits the value axis to the visible points.
#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "decode/limits.h"
#include "session/window_model.h"

class QCustomPlot;
class QCPAxisTickerText;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPItemTracer;
class QCPRange;
class QMouseEvent;

namespace orvex::ui {

class ChartView : public QWidget {
    Q_OBJECT

  public:
    explicit ChartView(QWidget* parent = nullptr);
    ~ChartView() override;

    // Replaces the whole content: points, row labels and the category-axis labelling.
    void showChart(const orvex::ChartModel& chart);
    // The chart grew by points at its end (a followed log): they are added, and a zoomed view
    // stays where it is; a view of the whole series takes them in.
    void extendChart(const orvex::ChartModel& chart);
    // The full time label of a row (counted from 1), for the hover readout; the row labels'
    // hh:mm alone are ambiguous in a log of more than one day.
    using RowTimes = std::function<QString(int row)>;
    void setRowTimes(RowTimes rowTimes) { rowTimes_ = std::move(rowTimes); }
    // The title and unit of the series, and the file name (without suffix) offered on export.
    void setDescription(const QString& title, const QString& unit, const QString& fileName);
    QString suggestedFileName() const;

    // How "Save chart…" asks for a path, given the suggested one; tests replace it.
    using SaveChooser = std::function<QString(const QString& suggested)>;
    void setSaveChooser(SaveChooser chooser) { chooseSavePath_ = std::move(chooser); }
    // The files the shown log was loaded from, which a saved chart may never replace.
    using Inputs = std::function<std::vector<std::string>()>;
    void setInputs(Inputs inputs) { inputs_ = std::move(inputs); }

    int pointCount() const;
    // Category-axis ticks currently set (rows, counted from 1) and the label of each.
    QVector<double> tickPositions() const;
    QVector<QString> tickLabels() const;
    // Text of the hover readout; empty while it is hidden.
    QString readoutText() const;
    // Writes the chart with its title: an SVG drawing when the path ends in ".svg", else PNG,
    // through the safe replacement; false with the reason when given.
    bool saveTo(const QString& path, QString* reason = nullptr);
    // Whether fewer than all rows are in view.
    bool isZoomed() const;

    // Limit bands (View → Limit Bands on Chart): a dashed line at each of the parameter's
    // bounds and a ring round each point whose state (one per point) is not normal; nullptr
    // takes them away. The series, axes and texts stay as they are.
    void setLimitBands(const ParameterLimits* limits, const std::vector<LimitState>& states);
    std::vector<double> limitBandValues() const;
    int markedPoints() const;

    QCustomPlot* plot() { return plot_; }
    const QCustomPlot* plot() const { return plot_; }

  public slots:
    // Back to the whole series after zooming or panning.
    void resetView();
    void saveInteractively();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void onRangeChanged(const QCPRange& range);
    void onMouseMove(QMouseEvent* event);
    void hideReadout();
    void showContextMenu(const QPoint& pos);
    void updateTicks();
    void labelByRoom(int first, int last);
    void labelEvery(int step, int first, int last);
    void fitValueAxis();
    void applyFont();
    QByteArray render(bool svg);
    void updateDrawingDensity();
    int rowCount() const { return static_cast<int>(labels_.size()); }
    // The label of a row (counted from 1).
    QString labelText(int row) const;

    QCustomPlot* plot_ = nullptr;
    QCPGraph* graph_ = nullptr;
    QSharedPointer<QCPAxisTickerText> ticker_;
    QCPItemTracer* marker_ = nullptr;
    QCPItemText* readout_ = nullptr;
    std::vector<QCPItemStraightLine*> bandLines_;
    QCPGraph* marks_ = nullptr;
    orvex::ChartLabels labels_;  // hh:mm of each row, made into text at the ticks
    bool automaticAxis_ = true;
    int categoriesPerLabel_ = 1;
    RowTimes rowTimes_;
    SaveChooser chooseSavePath_;
    Inputs inputs_;
    QString title_, unit_, fileName_;
    double homeLower_ = 0.0, homeUpper_ = 0.0;  // value-axis range of the whole series
    double lowest_ = 0.0, highest_ = 0.0;       // the finite values' extremes
};

}  // namespace orvex::ui
