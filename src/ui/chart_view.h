// The value chart: one point per series line of the selected parameter, labelled with the
// frames' hh:mm under the category axis. It only shows a ChartModel; the content comes from
// the core.
#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include "session/window_model.h"

class QCustomPlot;
class QCPAxisTickerText;
class QCPGraph;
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

    int pointCount() const;
    // Category-axis ticks currently set (rows, counted from 1) and the label of each.
    QVector<double> tickPositions() const;
    QVector<QString> tickLabels() const;
    // Text of the hover readout; empty while it is hidden.
    QString readoutText() const;
    bool saveTo(const QString& pngPath);

    QCustomPlot* plot() { return plot_; }
    const QCustomPlot* plot() const { return plot_; }

  public slots:
    // Back to the whole series after zooming or panning.
    void resetView();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onRangeChanged(const QCPRange& range);
    void onMouseMove(QMouseEvent* event);
    void hideReadout();
    void showContextMenu(const QPoint& pos);
    void saveInteractively();
    void updateAutomaticTicks();
    void updateDrawingDensity();
    int rowCount() const { return static_cast<int>(labels_.size()); }

    QCustomPlot* plot_ = nullptr;
    QCPGraph* graph_ = nullptr;
    QSharedPointer<QCPAxisTickerText> ticker_;
    QCPItemTracer* marker_ = nullptr;
    QCPItemText* readout_ = nullptr;
    QVector<QString> labels_;
    bool automaticAxis_ = true;
    double homeLower_ = 0.0, homeUpper_ = 0.0;  // value-axis range of the whole series
};

}  // namespace orvex::ui
