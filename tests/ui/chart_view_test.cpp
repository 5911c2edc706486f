// Value chart widget. Links orvex_core, Qt6::Widgets, Qt6::PrintSupport, Qt6::Test and
// QCustomPlotQt6::QCustomPlotQt6; built from src/ui/chart_view.cpp. The zoom, readout, export
// and axis-label cases guard issue 12, items 7 to 10.
#include "ui/chart_view.h"

#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "session/chart_series.h"
#include "window_test_main.h"

using orvex::ui::ChartView;

// Registers ChartModel with Qt's meta-type system so it can be a data column in
// axisLabelsAreOneSizeAndPlain_data and be read back with QFETCH.
Q_DECLARE_METATYPE(orvex::ChartModel)

namespace {

// n rows one minute apart from 10:00, value of row r = r / 4.
orvex::ChartModel series(int n) {
    // For 0-based index i the label is the time 10:00 plus i minutes and the value is (i + 1) / 4.
    // For example, i = 9 gives row 10 at 10:09 with value 2.5, and i = 36 gives row 37 with value
    // 9.25.
    orvex::ChartModel chart;
    for (int i = 0; i < n; ++i) {
        // Six bytes hold "HH:MM" and its terminating null. The hour is taken modulo 24 and the
        // minute modulo 60, so both fields stay two digits.
        char label[6];
        std::snprintf(label, sizeof label, "%02d:%02d", (10 + i / 60) % 24, i % 60);
        chart.labels.emplace_back(label);
        chart.values.push_back((i + 1) / 4.0);
    }
    // Up to 100 rows the view picks its own ticks. Above that, the model gives a fixed step: 101
    // rows gives categoriesPerLabel 5, as manualAxisLabelsEveryKRows asserts.
    chart.automaticAxis = n <= 100;
    chart.categoriesPerLabel = chart.automaticAxis ? 1 : orvex::categoriesPerLabel(n);
    return chart;
}

// Every tick is on a whole row of the series and carries that row's label.
void checkTicksOnRows(const ChartView& view, const orvex::ChartModel& chart) {
    // Tick positions are 1-based row keys, and the labels must pair with them one to one.
    const QVector<double> positions = view.tickPositions();
    const QVector<QString> labels = view.tickLabels();
    QCOMPARE(labels.size(), positions.size());
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const double row = positions[i];
        // A tick between rows, such as 2.5, fails here. Row r is checked against labels[r - 1]
        // because the label vector is 0-based.
        QCOMPARE(row, std::round(row));
        QVERIFY(row >= 1 && row <= static_cast<double>(chart.labels.size()));
        QCOMPARE(labels[i], QString::fromStdString(
                                std::string(chart.labels[static_cast<std::size_t>(row) - 1])));
    }
}

// n rows with the given values repeated.
orvex::ChartModel seriesOf(int n, std::initializer_list<double> values) {
    // The labels, axis mode and step come from series(n), and only the values are replaced,
    // cycling through the list. seriesOf(5, {a, b}) gives a, b, a, b, a.
    orvex::ChartModel chart = series(n);
    for (int i = 0; i < n; ++i) chart.values[i] = *(values.begin() + i % values.size());
    return chart;
}

// Counts pixels whose grey level is below 100. This tells a band holding drawn text or lines from
// a blank one.
int darkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    // QRect's bottom() and right() are inclusive, so the loops use <= to cover the whole area.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += qGray(image.pixel(x, y)) < 100;
    }
    return count;
}

}  // namespace

class ChartViewTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test function gets a new view of a fixed size that is shown and exposed. This way
    // replots, tick layout and pixel coordinates all work on a real widget.
    void init() {
        view_ = new ChartView;
        view_->resize(793, 345);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_));
    }
    // Runs after every test function, so zoom, row times, description, inputs and the save chooser
    // never carry over to the next test.
    void cleanup() { delete view_; }

    void tooltip() { QCOMPARE(view_->toolTip(), QStringLiteral("graphical value")); }

    void plotsOnePointPerRow() {
        view_->showChart(series(37));
        QCOMPARE(view_->pointCount(), 37);
        const auto data = view_->plot()->graph(0)->data();
        // The tenth point has key 10, its 1-based row, and value 10 / 4 = 2.5.
        QCOMPARE(data->at(9)->key, 10.0);
        QCOMPARE(data->at(9)->value, 2.5);
        // The key axis reaches half a row beyond the first and last points: 1 - 0.5 and 37 + 0.5.
        QCOMPARE(view_->plot()->xAxis->range().lower, 0.5);
        QCOMPARE(view_->plot()->xAxis->range().upper, 37.5);
        // The value axis shows every point with some room to spare.
        QVERIFY(view_->plot()->yAxis->range().lower < 0.25);
        // The data run from 0.25 (row 1) to 9.25 (row 37), so these strict bounds require padding
        // on both ends.
        QVERIFY(view_->plot()->yAxis->range().upper > 9.25);
    }

    void fewRowsAreAllLabelled() {
        const orvex::ChartModel chart = series(8);
        view_->showChart(chart);
        // With 8 rows every row gets its own tick.
        QCOMPARE(view_->tickPositions(), (QVector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
        checkTicksOnRows(*view_, chart);
    }

    void automaticAxisLabelsWholeRows() {
        const orvex::ChartModel chart = series(100);
        view_->showChart(chart);
        // Replots before the ticks are read, because the automatic choice depends on how many
        // labels fit across the axis.
        view_->plot()->replot();
        const QVector<double> positions = view_->tickPositions();
        QVERIFY(positions.size() >= 2);
        QVERIFY(positions.size() < 100);  // 100 labels do not fit side by side
        checkTicksOnRows(*view_, chart);
        // The ticks must be evenly spaced: every gap equals the first one.
        const double step = positions[1] - positions[0];
        for (qsizetype i = 1; i < positions.size(); ++i) {
            QCOMPARE(positions[i] - positions[i - 1], step);
        }
    }

    void manualAxisLabelsEveryKRows() {
        const orvex::ChartModel chart = series(101);
        // At 101 rows, one above the limit used in series, the fixed step applies.
        QVERIFY(!chart.automaticAxis);
        QCOMPARE(chart.categoriesPerLabel, 5);
        view_->showChart(chart);
        view_->plot()->replot();
        const QVector<double> positions = view_->tickPositions();
        // With step 5 the ticks fall on rows 1, 6, ..., 101, which is (101 - 1) / 5 + 1 = 21
        // ticks.
        QCOMPARE(positions.size(), 21);
        for (qsizetype i = 0; i < positions.size(); ++i) QCOMPARE(positions[i], 1.0 + 5.0 * i);
        checkTicksOnRows(*view_, chart);
        // The second tick is row 6 (i = 5, label 10:05). The last is row 101 (i = 100, which is
        // one hour and 40 minutes after 10:00).
        QCOMPARE(view_->tickLabels().at(1), QStringLiteral("10:05"));
        QCOMPARE(view_->tickLabels().last(), QStringLiteral("11:40"));
    }

    void emptyChartHasNoPointsOrTicks() {
        // A 50-row chart is shown first, so the empty chart must clear the earlier points and
        // ticks rather than merely start empty.
        view_->showChart(series(50));
        view_->showChart(series(0));
        QCOMPARE(view_->pointCount(), 0);
        QVERIFY(view_->tickPositions().isEmpty());
    }

    void zoomStaysOnTheSeriesAndResets() {
        view_->showChart(series(60));
        QCPAxis* x = view_->plot()->xAxis;
        // Zooms to rows 21 to 30, keeping the half-row margins.
        x->setRange(20.5, 30.5);
        QCOMPARE(x->range().lower, 20.5);
        // A fresh series(60) can stand in for the shown chart because series builds the same model
        // for the same n.
        checkTicksOnRows(*view_, series(60));
        QVERIFY(view_->tickPositions().first() >= 21);
        // A range reaching before row 1 is moved back so its lower end is the series start, 0.5.
        x->setRange(-100, 5);  // past the first row: kept at the start
        QCOMPARE(x->range().lower, 0.5);
        // resetView returns to the full range 0.5 to 60.5.
        view_->resetView();
        QCOMPARE(x->range().upper, 60.5);
    }

    void hoverShowsNearestPoint() {
        view_->showChart(series(10));
        view_->plot()->replot();
        QCustomPlot* plot = view_->plot();
        // Key 4.2 lies nearest row 4, and value 1.0 is row 4's value (4 / 4), so the cursor sits
        // on that point. Its label is 10:03 because row 4 is i = 3.
        const QPointF at(plot->xAxis->coordToPixel(4.2), plot->yAxis->coordToPixel(1.0));
        // A mouse move with no buttons pressed, sent straight to the plot, stands for hovering.
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        QVERIFY(view_->readoutText().contains(QStringLiteral("10:03")));
        QVERIFY(view_->readoutText().contains(QStringLiteral("row 4")));
        // The Leave event must clear the readout.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(plot, &leave);
        QVERIFY(view_->readoutText().isEmpty());
    }

    void savesPng() {
        // 120 rows takes the fixed-step axis path.
        view_->showChart(series(120));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("chart.png"));
        QVERIFY(view_->saveTo(path));
        QVERIFY(QFile(path).size() > 0);
        const QImage image(path);
        QVERIFY(!image.isNull());
        // The PNG has exactly the plot widget's pixel size.
        QCOMPARE(image.size(), view_->plot()->size());
    }

    // Zoomed in, the visible rows are labelled by the rule the whole series is labelled by:
    // every k rows with k = visible rows / 20 above 100 rows, else as many as fit.
    void zoomRelabelsTheVisibleRows_data() {
        // Each row gives the series length, the visible range and the expected tick step, where 0
        // leaves the step to the chart. Above 100 visible rows the step is visible / 20: 100000
        // gives 5000, 2000 gives 100, and 130 gives 6 (integer division).
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<int>("step");  // 0: the chart's own choice
        // The full range 0.5 to 100000.5 shows all rows, so this case is not zoomed.
        QTest::newRow("at rest") << 100000 << 0.5 << 100000.5 << 5000;
        QTest::newRow("2000 of 100000") << 100000 << 1000.5 << 3000.5 << 100;
        // A window panned by 30 rows keeps step 100, so the ticks stay on the same rows of the
        // series.
        QTest::newRow("2000, panned by 30") << 100000 << 1030.5 << 3030.5 << 100;
        QTest::newRow("130 of 100000") << 100000 << 5000.5 << 5130.5 << 6;
        QTest::newRow("60 of 100000") << 100000 << 5000.5 << 5060.5 << 0;
        // 60 visible rows is not above 100, so the chart chooses the ticks itself, here in a
        // shorter series.
        QTest::newRow("60 of 500") << 500 << 200.5 << 260.5 << 0;
    }

    void zoomRelabelsTheVisibleRows() {
        QFETCH(int, rows);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(int, step);
        const orvex::ChartModel chart = series(rows);
        view_->showChart(chart);
        view_->plot()->xAxis->setRange(lower, upper);
        view_->plot()->replot();
        // The view counts as zoomed exactly when fewer rows than the whole series are visible. At
        // rest, the width upper - lower equals rows.
        QCOMPARE(view_->isZoomed(), upper - lower < rows);
        checkTicksOnRows(*view_, chart);
        const QVector<double> ticks = view_->tickPositions();
        QVERIFY2(ticks.size() >= 5, qPrintable(QString::number(ticks.size())));
        // Every tick lies strictly inside the visible range.
        QVERIFY(ticks.first() > lower && ticks.last() < upper);
        if (step > 0) {
            // With step = visible / 20 there are about 20 labels. The span 19 to 22 allows for
            // where the window edges fall relative to the grid.
            QVERIFY2(ticks.size() >= 19 && ticks.size() <= 22,
                     qPrintable(QString::number(ticks.size())));
            // (row - 1) divisible by step puts each tick on rows 1, 1 + step, ..., the grid of the
            // whole series. Panning therefore moves labels with their rows instead of re-anchoring
            // them at the window edge.
            for (const double row : ticks) QCOMPARE(std::fmod(row - 1, step), 0.0);
            // At neither edge is there a gap of more than one step without a label.
            QVERIFY(ticks.first() - lower <= step);
            QVERIFY(upper - ticks.last() <= step);
        } else {
            QVERIFY(ticks.size() < upper - lower);  // 60 labels would not fit side by side
        }
    }

    void zoomFitsTheValueAxisAndDoubleClickReturns() {
        const orvex::ChartModel chart = series(200);  // value of row r: r / 4
        view_->showChart(chart);
        view_->plot()->replot();
        // The ticks at rest are kept, so they can be compared after the double-click returns to
        // the full view.
        const QVector<double> restTicks = view_->tickPositions();
        // Rows 21 to 30 hold values 5.25 to 7.5. The value axis is read without a replot, so the
        // refit must follow the range change itself, with up to 0.75 of padding on each side.
        view_->plot()->xAxis->setRange(20.5, 30.5);
        const QCPRange values = view_->plot()->yAxis->range();
        QVERIFY2(values.lower >= 4.5 && values.lower < 5.25,
                 qPrintable(QString::number(values.lower)));
        QVERIFY2(values.upper > 7.5 && values.upper <= 8.25,
                 qPrintable(QString::number(values.upper)));

        QCustomPlot* plot = view_->plot();
        // The double-click lands in the middle of the axis rectangle, inside the plotted area.
        const QPointF centre = plot->axisRect()->rect().center();
        QMouseEvent click(QEvent::MouseButtonDblClick, centre, plot->mapToGlobal(centre),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &click);
        QVERIFY(!view_->isZoomed());
        QCOMPARE(plot->xAxis->range().lower, 0.5);
        QCOMPARE(plot->xAxis->range().upper, 200.5);
        // Back at the full view, the value axis again spans 0.25 to 50 (200 / 4) with padding.
        QVERIFY(plot->yAxis->range().lower < 0.25);
        QVERIFY(plot->yAxis->range().upper > 50);
        // The ticks must match the ones recorded at rest exactly.
        QCOMPARE(view_->tickPositions(), restTicks);
    }

    void hoverShowsFullTimeAndUnit() {
        view_->showChart(series(10));
        // The callback receives the 1-based row and returns its full time text. Row 4 gives
        // "18.03.2012 10:04:00", which the readout must show.
        view_->setRowTimes([](int row) {
            return QStringLiteral("18.03.2012 10:%1:00").arg(row, 2, 10, QLatin1Char('0'));
        });
        // The arguments are the title, the unit appended to values in the readout, and the stem
        // used for the suggested file name.
        view_->setDescription(QStringLiteral("Battery Voltage [V]"), QStringLiteral("V"),
                              QStringLiteral("pass1_33_battery-voltage"));
        view_->plot()->replot();
        QCustomPlot* plot = view_->plot();
        const QPointF at(plot->xAxis->coordToPixel(4.2), plot->yAxis->coordToPixel(1.0));
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        const QString text = view_->readoutText();
        QVERIFY2(text.contains(QStringLiteral("18.03.2012 10:04:00")), qPrintable(text));
        // Row 4's value 1.0 must be written as "1 V": the plain number followed by the unit.
        QVERIFY2(text.contains(QStringLiteral("1 V")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("row 4")), qPrintable(text));
    }

    void savedPicturesCarryTheTitle() {
        view_->showChart(series(120));
        view_->setDescription(QStringLiteral("Battery Voltage [V]"), QStringLiteral("V"),
                              QStringLiteral("pass1_33_battery-voltage"));
        // The suggested name is the third argument of setDescription followed by ".png".
        QCOMPARE(view_->suggestedFileName(), QStringLiteral("pass1_33_battery-voltage.png"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString png = dir.filePath(QStringLiteral("chart.png"));
        QVERIFY(view_->saveTo(png));
        const QImage saved(png);
        QCOMPARE(saved.size(), view_->plot()->size());
        // This is the top 16 pixel rows of the picture, where a title would be drawn.
        const QRect titleBand(0, 0, saved.width(), 16);
        // On screen the frame around the chart carries the title, not the plot; the top of
        // the plot holds at most the end of the value axis.
        const int onScreen = darkPixels(view_->plot()->toPixmap().toImage(), titleBand);
        QVERIFY(onScreen < 10);
        QVERIFY(darkPixels(saved, titleBand) > onScreen + 50);

        const QString svg = dir.filePath(QStringLiteral("chart.svg"));
        QVERIFY(view_->saveTo(svg));
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // Accepts either an XML declaration at the start or an svg element anywhere in the file.
        QVERIFY(content.startsWith("<?xml") || content.contains("<svg"));
        QVERIFY(content.contains("Battery Voltage [V]"));
    }

    void savedPicturesNeverReplaceTheLogAndKeepAnOlderFileWhole() {
        view_->showChart(series(20));
        view_->setDescription(QStringLiteral("Battery Voltage [V]"), QStringLiteral("V"),
                              QStringLiteral("chart"));
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("pass.log"));
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the log\n");
        file.close();
        // The callback returns the paths of the loaded logs. A save that would land on one of
        // them, directly or through a link, must fail.
        view_->setInputs([&] { return std::vector<std::string>{log.toStdString()}; });
        for (const QString& name : {QStringLiteral("chart.png"), QStringLiteral("chart.svg")}) {
            const QString path = dir.filePath(name);
            // Plants a symbolic link to the log under the target name. Both saving through the
            // link and saving to the log path itself must be refused.
            QVERIFY(QFile::link(log, path));
            QString reason;
            QVERIFY(!view_->saveTo(path, &reason));
            QCOMPARE(reason, QStringLiteral("that is the log itself"));
            QVERIFY(!view_->saveTo(log, &reason));
            // Once the link is removed the same path saves, and the result must be a regular file
            // rather than a link.
            QVERIFY(QFile::remove(path));
            QVERIFY2(view_->saveTo(path, &reason), qPrintable(reason));
            QVERIFY(!QFileInfo(path).isSymLink());
        }
        // The log keeps its original single line after every save attempt.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the log\n"));
        // Hidden files are listed too, so no file with "orvex-tmp" in its name may remain, whether
        // a save was refused or succeeded.
        const QStringList left = QDir(dir.path()).entryList(QDir::Hidden | QDir::Files);
        QCOMPARE(left.filter(QStringLiteral("orvex-tmp")), QStringList());
        // The callback captures the local path by reference. It is cleared before this function
        // returns because the view lives on until cleanup.
        view_->setInputs({});
    }

    void saveOffersTheSuggestedName() {
        view_->showChart(series(20));
        view_->setDescription(QStringLiteral("SA X+ MPPT [mA]"), QStringLiteral("mA"),
                              QStringLiteral("pass1_98_sa-x-mppt"));
        QTemporaryDir dir;
        QString offered;
        // saveInteractively asks this chooser for the path, passing the suggested name. Here it
        // records that name and returns a path without a suffix.
        view_->setSaveChooser([&](const QString& suggested) {
            offered = suggested;
            return dir.filePath(QStringLiteral("picked"));  // no suffix: saved as PNG
        });
        view_->saveInteractively();
        QCOMPARE(offered, QStringLiteral("pass1_98_sa-x-mppt.png"));
        // A path without a suffix is saved as PNG with ".png" appended.
        QVERIFY(!QImage(dir.filePath(QStringLiteral("picked.png"))).isNull());
    }

    // One size for both axes' labels, and values as plain decimals whatever their magnitude.
    void axisLabelsAreOneSizeAndPlain_data() {
        QTest::addColumn<orvex::ChartModel>("chart");
        // The rows cover large magnitudes that must not switch to exponent notation, fine steps
        // that need three decimals, values around zero, and a flat series.
        QTest::newRow("hundreds of thousands") << seriesOf(50, {375000, 380000, 371000});
        QTest::newRow("millions") << seriesOf(50, {4e6, 4.2e6, 3.9e6});
        QTest::newRow("steps of 0.025") << seriesOf(50, {3.9832, 4.0012, 4.1272});
        QTest::newRow("around zero") << seriesOf(50, {-0.79, 0.22, -0.04});
        // A single repeated value still has to produce at least two labelled ticks on the value
        // axis.
        QTest::newRow("one value") << seriesOf(50, {0});
    }

    void axisLabelsAreOneSizeAndPlain() {
        QFETCH(orvex::ChartModel, chart);
        view_->showChart(chart);
        view_->plot()->replot();
        QCPAxis* values = view_->plot()->yAxis;
        // Tick labels on the value axis use the same font as those on the key axis.
        QCOMPARE(values->tickLabelFont(), view_->plot()->xAxis->tickLabelFont());
        const QVector<QString> labels = values->tickVectorLabels();
        const QVector<double> ticks = values->tickVector();
        QVERIFY(labels.size() >= 2);
        // Allows only an optional minus sign, digits and an optional fraction. Exponent forms such
        // as 4e+06 and digit grouping are rejected.
        const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        for (qsizetype i = 0; i < labels.size(); ++i) {
            QVERIFY2(plain.match(labels[i]).hasMatch(), qPrintable(labels[i]));
            // Written exactly: 4.025 must not read 4.03.
            QVERIFY2(std::abs(labels[i].toDouble() - ticks[i]) <=
                         1e-9 * std::max(1.0, std::abs(ticks[i])),
                     qPrintable(labels[i]));
        }
    }

  private:
    // Created in init and deleted in cleanup, so it is valid only inside a test function.
    ChartView* view_ = nullptr;
};

ORVEX_WINDOW_TEST(ChartViewTest)
#include "chart_view_test.moc"
