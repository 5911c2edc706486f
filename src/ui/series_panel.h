// The main window's view of one parameter's series: the values list and its count, the chart
// frame with its chart, and the marks of values out of limits on both. It shows the session's
// series lines and chart as the series view describes them (which parameter, which limits, the
// state of each line), so it never has to work the parameter out of a title.
#pragma once

#include <QObject>
#include <QString>

#include "session/series_view.h"

class QGroupBox;
class QLabel;
class QListView;
class QRect;
class QWidget;

namespace orvex {
struct Session;
}

namespace orvex::ui {

class ChartView;
class StringListModel;

class SeriesPanel : public QObject {
    Q_OBJECT

  public:
    SeriesPanel(const Session& session, const SeriesView& view, QObject* parent = nullptr);

    // The controls at their places on the form; the chart frame first, the list and its count
    // where the form has them (the time-frame list is made between the two, for the Tab order).
    void placeChart(QWidget* form, const QRect& frame);
    void placeList(QWidget* form);

    // The series lines, count and chart made anew.
    void showAnew();
    // Lines and chart points were added at the end (a followed log): the list keeps its place,
    // the chart its zoom.
    void showGrown();
    // The limit states changed (another limit file, the bands switched on or off).
    void showLimits(bool bands);

    // The time label at the start of series line n (0-based): "DD.MM.YYYY hh:mm:ss".
    QString lineTime(int line) const;

    QListView* valuesList() const { return valuesList_; }
    ChartView* chart() const { return chart_; }

  private:
    void showCounts();
    void describeChart();

    const Session& session_;
    const SeriesView& view_;
    QGroupBox* chartFrame_ = nullptr;
    ChartView* chart_ = nullptr;
    QListView* valuesList_ = nullptr;
    StringListModel* linesModel_ = nullptr;
    QLabel* lineCount_ = nullptr;
    bool bands_ = false;
};

}  // namespace orvex::ui
