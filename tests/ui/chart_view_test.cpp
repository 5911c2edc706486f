// Value chart widget. Links orvex_core, Qt6::Widgets, Qt6::PrintSupport, Qt6::Test and
// QCustomPlotQt6::QCustomPlotQt6; built from src/ui/chart_view.cpp.
#include "ui/chart_view.h"

#include <qcustomplot.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <string>

#include "session/chart_series.h"

using orvex::ui::ChartView;

namespace {

// n rows one minute apart from 10:00, value of row r = r / 4.
orvex::ChartModel series(int n) {
    orvex::ChartModel chart;
    for (int i = 0; i < n; ++i) {
        char label[6];
        std::snprintf(label, sizeof label, "%02d:%02d", (10 + i / 60) % 24, i % 60);
        chart.labels.emplace_back(label);
        chart.values.push_back((i + 1) / 4.0);
    }
    chart.automaticAxis = n <= 100;
    chart.categoriesPerLabel = chart.automaticAxis ? 1 : orvex::categoriesPerLabel(n);
    return chart;
}

// Every tick is on a whole row of the series and carries that row's label.
void checkTicksOnRows(const ChartView& view, const orvex::ChartModel& chart) {
    const QVector<double> positions = view.tickPositions();
    const QVector<QString> labels = view.tickLabels();
    QCOMPARE(labels.size(), positions.size());
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const double row = positions[i];
        QCOMPARE(row, std::round(row));
        QVERIFY(row >= 1 && row <= static_cast<double>(chart.labels.size()));
        QCOMPARE(labels[i],
                 QString::fromStdString(chart.labels[static_cast<std::size_t>(row) - 1]));
    }
}

}  // namespace

class ChartViewTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        view_ = new ChartView;
        view_->resize(793, 345);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_));
    }
    void cleanup() { delete view_; }

    void tooltip() { QCOMPARE(view_->toolTip(), QStringLiteral("graphical value")); }

    void plotsOnePointPerRow() {
        view_->showChart(series(37));
        QCOMPARE(view_->pointCount(), 37);
        const auto data = view_->plot()->graph(0)->data();
        QCOMPARE(data->at(9)->key, 10.0);
        QCOMPARE(data->at(9)->value, 2.5);
        QCOMPARE(view_->plot()->xAxis->range().lower, 0.5);
        QCOMPARE(view_->plot()->xAxis->range().upper, 37.5);
        // The value axis shows every point with some room to spare.
        QVERIFY(view_->plot()->yAxis->range().lower < 0.25);
        QVERIFY(view_->plot()->yAxis->range().upper > 9.25);
    }

    void fewRowsAreAllLabelled() {
        const orvex::ChartModel chart = series(8);
        view_->showChart(chart);
        QCOMPARE(view_->tickPositions(), (QVector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
        checkTicksOnRows(*view_, chart);
    }

    void automaticAxisLabelsWholeRows() {
        const orvex::ChartModel chart = series(100);
        view_->showChart(chart);
        view_->plot()->replot();
        const QVector<double> positions = view_->tickPositions();
        QVERIFY(positions.size() >= 2);
        QVERIFY(positions.size() < 100);  // 100 labels do not fit side by side
        checkTicksOnRows(*view_, chart);
        const double step = positions[1] - positions[0];
        for (qsizetype i = 1; i < positions.size(); ++i) {
            QCOMPARE(positions[i] - positions[i - 1], step);
        }
    }

    void manualAxisLabelsEveryKRows() {
        const orvex::ChartModel chart = series(101);
        QVERIFY(!chart.automaticAxis);
        QCOMPARE(chart.categoriesPerLabel, 5);
        view_->showChart(chart);
        view_->plot()->replot();
        const QVector<double> positions = view_->tickPositions();
        QCOMPARE(positions.size(), 21);
        for (qsizetype i = 0; i < positions.size(); ++i) QCOMPARE(positions[i], 1.0 + 5.0 * i);
        checkTicksOnRows(*view_, chart);
        QCOMPARE(view_->tickLabels().at(1), QStringLiteral("10:05"));
        QCOMPARE(view_->tickLabels().last(), QStringLiteral("11:40"));
    }

    void emptyChartHasNoPointsOrTicks() {
        view_->showChart(series(50));
        view_->showChart(series(0));
        QCOMPARE(view_->pointCount(), 0);
        QVERIFY(view_->tickPositions().isEmpty());
    }

    void zoomStaysOnTheSeriesAndResets() {
        view_->showChart(series(60));
        QCPAxis* x = view_->plot()->xAxis;
        x->setRange(20.5, 30.5);
        QCOMPARE(x->range().lower, 20.5);
        checkTicksOnRows(*view_, series(60));
        QVERIFY(view_->tickPositions().first() >= 21);
        x->setRange(-100, 5);  // past the first row: kept at the start
        QCOMPARE(x->range().lower, 0.5);
        view_->resetView();
        QCOMPARE(x->range().upper, 60.5);
    }

    void hoverShowsNearestPoint() {
        view_->showChart(series(10));
        view_->plot()->replot();
        QCustomPlot* plot = view_->plot();
        const QPointF at(plot->xAxis->coordToPixel(4.2), plot->yAxis->coordToPixel(1.0));
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        QVERIFY(view_->readoutText().contains(QStringLiteral("10:03")));
        QVERIFY(view_->readoutText().contains(QStringLiteral("row 4")));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(plot, &leave);
        QVERIFY(view_->readoutText().isEmpty());
    }

    void savesPng() {
        view_->showChart(series(120));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("chart.png"));
        QVERIFY(view_->saveTo(path));
        QVERIFY(QFile(path).size() > 0);
        const QImage image(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), view_->plot()->size());
    }

  private:
    ChartView* view_ = nullptr;
};

QTEST_MAIN(ChartViewTest)
#include "chart_view_test.moc"
