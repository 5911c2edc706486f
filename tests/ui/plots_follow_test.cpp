// What the Plots window draws while it follows a log: it draws only what the new lines change,
// and what it shows is what drawing everything anew shows. The sample log is followed in pieces
// with three parameters plotted:
// - closed or minimised, the window draws nothing, its series still grow, and when shown again
//   it shows the range and the points a full redraw shows;
// - on a range that stays (a pass before the last, a fixed range ending before the new lines),
//   nothing is drawn again;
// - on a fixed range reaching past the end, the new samples are drawn and the picture on screen
//   equals the one a full redraw paints (the traces' own buffer is never left stale);
// - on a preset that moves with the log, the range ends a step ahead of the newest sample and
//   moves only when the log reaches that end: the looks in between draw the traces alone, and
//   every picture equals a full redraw's;
// - the traces' graphs stroke their segments in one call and paint the pixels the plot's own
//   graph paints, gaps, antialiasing and wider pens included.
#include <qcustomplot.h>

#include <QTest>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "session/open_log.h"
#include "session/plot_data.h"
#include "session/plot_workspace.h"
#include "session/session.h"
#include "test_support.h"
#include "ui/log_follower.h"
#include "ui/main_window.h"
#include "ui/plots/envelope_graph.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"
#include "window_test_main.h"

using orvex::ParameterIndex;
using orvex::RangeChoice;
using orvex::RangeKind;
using orvex::TimeRange;
using orvex::ui::MainWindow;
using orvex::ui::PlotCanvas;

namespace {

constexpr ParameterIndex kPlotted[] = {33, 70, 342};

std::string sampleBytes() {
    std::ifstream in(ORVEX_SAMPLES_DIR "/orvex1-sample.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Points = std::vector<std::vector<std::pair<double, double>>>;

// Every trace's drawn points, panel by panel.
Points drawnPoints(const PlotCanvas& canvas) {
    Points points;
    const auto& panels = canvas.layout().panels;
    for (std::size_t p = 0; p < panels.size(); ++p)
        for (const orvex::PlotTrace& t : panels[p].traces)
            points.push_back(canvas.drawnPoints(int(p), t.index));
    return points;
}

// Equal points, a gap (NaN) equal to a gap.
bool samePoints(const Points& a, const Points& b) {
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    if (a.size() != b.size()) return false;
    for (std::size_t t = 0; t < a.size(); ++t) {
        if (a[t].size() != b[t].size()) return false;
        for (std::size_t i = 0; i < a[t].size(); ++i)
            if (!same(a[t][i].first, b[t][i].first) || !same(a[t][i].second, b[t][i].second))
                return false;
    }
    return true;
}

}  // namespace

class PlotsFollowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void aWindowOffScreenDrawsNothingAndCatchesUp_data();
    void aWindowOffScreenDrawsNothingAndCatchesUp();
    void aRangeThatStaysIsNotDrawnAgain_data();
    void aRangeThatStaysIsNotDrawnAgain();
    void newSamplesInAStayingRangeArePaintedAsAFullRedraw_data();
    void newSamplesInAStayingRangeArePaintedAsAFullRedraw();
    void aFollowedPresetMovesInSteps_data();
    void aFollowedPresetMovesInSteps();
    void anEnvelopeGraphPaintsThePlotsOwnPixels_data();
    void anEnvelopeGraphPaintsThePlotsOwnPixels();

  private:
    // The first third of the sample log followed, the Plots window open on three parameters.
    void openPlots();
    // The next of `pieces` equal parts of the rest, as the system reports a changed file.
    void appendPiece(int piece, int pieces);
    std::unique_ptr<orvex::Session> freshLoad() const;
    PlotCanvas* canvas() const { return window_->plotsWindow()->canvas(); }
    // The points drawn now equal those a full refresh draws.
    void compareWithFullRefresh();
    // The picture on screen equals the one a full replot paints.
    void compareWithFullReplot();

    std::unique_ptr<orvex::test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    QString path_;
    std::string bytes_;
    std::size_t written_ = 0;
    int replots_ = 0;
};

void PlotsFollowTest::init() {
    dir_ = std::make_unique<orvex::test::TempDir>();
    path_ = QString::fromStdString((dir_->path() / "live.log").string());
    bytes_ = sampleBytes();
    QVERIFY(bytes_.size() > 100000);
    window_ = std::make_unique<MainWindow>();
    window_->setMessageHook(
        [](QMessageBox::Icon, const QString& text) { QFAIL(qPrintable(text)); });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    replots_ = 0;
}

void PlotsFollowTest::cleanup() {
    window_.reset();
    dir_.reset();
}

void PlotsFollowTest::openPlots() {
    written_ = bytes_.size() / 3;
    std::ofstream(path_.toStdString(), std::ios::binary) << bytes_.substr(0, written_);
    QVERIFY(window_->openLog(path_));
    QVERIFY(window_->following());
    for (const ParameterIndex index : kPlotted) window_->addToPlot(index);
    QCOMPARE(canvas()->layout().panels.size(), std::size(kPlotted));
    window_->plotsWindow()->resize(900, 700);
    QVERIFY(QTest::qWaitForWindowExposed(window_->plotsWindow()));
    QCoreApplication::processEvents();
    connect(canvas()->plot(), &QCustomPlot::afterReplot, this, [this] { ++replots_; });
}

void PlotsFollowTest::appendPiece(int piece, int pieces) {
    const std::size_t rest = bytes_.size() - bytes_.size() / 3;
    const std::size_t end =
        piece + 1 == pieces
            ? bytes_.size()
            : bytes_.size() / 3 + rest * std::size_t(piece + 1) / std::size_t(pieces);
    std::ofstream(path_.toStdString(), std::ios::binary | std::ios::app)
        << bytes_.substr(written_, end - written_);
    written_ = end;
    QMetaObject::invokeMethod(&window_->follower()->watcher(), "fileChanged", Qt::DirectConnection,
                              Q_ARG(QString, path_));
    QCoreApplication::processEvents();
}

std::unique_ptr<orvex::Session> PlotsFollowTest::freshLoad() const {
    const std::string written = bytes_.substr(0, written_);
    auto fresh = std::make_unique<orvex::Session>();
    const orvex::LoadResult result = orvex::openLog(
        *fresh, dir_->writeFile("fresh.log", written.substr(0, written.rfind('\n') + 1)));
    if (!result.ok) qFatal("the fresh load failed: %s", result.error.c_str());
    return fresh;
}

void PlotsFollowTest::compareWithFullRefresh() {
    const Points shown = drawnPoints(*canvas());
    canvas()->refresh();
    QVERIFY(!shown.empty() && !shown.front().empty());
    QVERIFY(samePoints(shown, drawnPoints(*canvas())));
}

void PlotsFollowTest::compareWithFullReplot() {
    QCustomPlot* plot = canvas()->plot();
    const QImage shown = plot->grab().toImage();
    plot->replot();
    QCOMPARE(shown, plot->grab().toImage());
}

void PlotsFollowTest::aWindowOffScreenDrawsNothingAndCatchesUp_data() {
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<int>("choice");
    QTest::newRow("closed, whole log") << false << int(RangeKind::wholeLog);
    QTest::newRow("closed, last hour") << false << int(RangeKind::lastHour);
    QTest::newRow("minimised, whole log") << true << int(RangeKind::wholeLog);
}

void PlotsFollowTest::aWindowOffScreenDrawsNothingAndCatchesUp() {
    QFETCH(bool, minimised);
    QFETCH(int, choice);
    openPlots();
    if (QTest::currentTestFailed()) return;
    const RangeChoice chosen{RangeKind(choice), 0, {}};
    canvas()->setRangeChoice(chosen);
    const TimeRange before = canvas()->timeRange();
    orvex::ui::PlotsWindow* plots = window_->plotsWindow();
    if (minimised) {
        plots->showMinimized();
    } else {
        plots->close();
    }
    QCoreApplication::processEvents();
    replots_ = 0;
    for (int piece = 0; piece < 3; ++piece) appendPiece(piece, 3);
    QCOMPARE(replots_, 0);
    QCOMPARE(canvas()->timeRange(), before);

    const std::unique_ptr<orvex::Session> fresh = freshLoad();
    for (const ParameterIndex index : kPlotted) {
        const orvex::Samples* shown = canvas()->plottedSamples(index);
        QVERIFY(shown != nullptr);
        QCOMPARE(shown->times, orvex::parameterSamples(*fresh, index).times);
    }
    if (minimised) {
        plots->showNormal();
    } else {
        window_->showPlotsWindow();
    }
    QVERIFY(QTest::qWaitForWindowExposed(plots));
    QCoreApplication::processEvents();
    QVERIFY(replots_ > 0);
    const std::vector<TimeRange> passes = orvex::logPasses(*fresh);
    const TimeRange whole = orvex::logTimeRange(*fresh);
    QCOMPARE(canvas()->timeRange(), *orvex::resolveRange(chosen, whole, passes));
    QVERIFY(canvas()->timeRange().to > before.to);
    compareWithFullRefresh();
}

void PlotsFollowTest::aRangeThatStaysIsNotDrawnAgain_data() {
    QTest::addColumn<bool>("firstPass");
    QTest::newRow("the first pass") << true;
    QTest::newRow("a fixed range ending before the end") << false;
}

void PlotsFollowTest::aRangeThatStaysIsNotDrawnAgain() {
    QFETCH(bool, firstPass);
    openPlots();
    if (QTest::currentTestFailed()) return;
    QVERIFY(canvas()->passes().size() > 1);
    const TimeRange whole = canvas()->wholeLog();
    if (firstPass) {
        canvas()->setRangeChoice({RangeKind::pass, 1, {}});
    } else {
        canvas()->setTimeRange({whole.from, (whole.from + whole.to) / 2});
    }
    QCoreApplication::processEvents();
    const TimeRange range = canvas()->timeRange();
    const Points before = drawnPoints(*canvas());
    replots_ = 0;
    for (int piece = 0; piece < 4; ++piece) appendPiece(piece, 4);
    QVERIFY(canvas()->wholeLog().to > whole.to);
    QCOMPARE(canvas()->timeRange(), range);
    QCOMPARE(replots_, 0);
    QVERIFY(samePoints(drawnPoints(*canvas()), before));
    compareWithFullRefresh();
}

void PlotsFollowTest::newSamplesInAStayingRangeArePaintedAsAFullRedraw_data() {
    QTest::addColumn<bool>("fixedValueAxes");
    QTest::newRow("value axes fitted to the samples") << false;
    QTest::newRow("value axes fixed") << true;
}

void PlotsFollowTest::newSamplesInAStayingRangeArePaintedAsAFullRedraw() {
    openPlots();
    if (QTest::currentTestFailed()) return;
    const TimeRange whole = canvas()->wholeLog();
    // Two days on from the end: the rest of the log arrives inside it.
    canvas()->setTimeRange({whole.from, whole.to + 2 * 86400.0});
    QFETCH(bool, fixedValueAxes);
    for (int panel = 0; fixedValueAxes && panel < int(std::size(kPlotted)); ++panel)
        canvas()->setValueAxesFixed(panel, true);
    QCoreApplication::processEvents();
    int tracesAlone = 0;
    for (int piece = 0; piece < 6; ++piece) {
        QCoreApplication::processEvents();  // the full redraw the last comparison queued
        const int replotsBefore = replots_;
        const Points before = drawnPoints(*canvas());
        appendPiece(piece, 6);
        QVERIFY(!samePoints(drawnPoints(*canvas()), before));
        if (replots_ == replotsBefore) ++tracesAlone;
        compareWithFullReplot();
        compareWithFullRefresh();
        if (QTest::currentTestFailed()) {
            qWarning("after piece %d", piece);
            return;
        }
    }
    // With the value axes fixed nothing around the traces changes: they are redrawn alone, after
    // the first piece, which sets up the traces' own buffer.
    if (fixedValueAxes) QCOMPARE(tracesAlone, 5);
}

void PlotsFollowTest::aFollowedPresetMovesInSteps_data() {
    QTest::addColumn<int>("choice");
    QTest::newRow("whole log") << int(RangeKind::wholeLog);
    QTest::newRow("last hour") << int(RangeKind::lastHour);
}

// A few lines at a look, as a receiver writes them, across the end of a pass and the gap after.
void PlotsFollowTest::aFollowedPresetMovesInSteps() {
    QFETCH(int, choice);
    openPlots();
    if (QTest::currentTestFailed()) return;
    const RangeChoice chosen{RangeKind(choice), 0, {}};
    canvas()->setRangeChoice(chosen);
    constexpr int kLooks = 40;
    int tracesAlone = 0;
    for (int piece = 0; piece < kLooks; ++piece) {
        QCoreApplication::processEvents();  // the full redraw the last comparison queued
        const int replotsBefore = replots_;
        appendPiece(piece, 400);
        const TimeRange whole = canvas()->wholeLog();
        QCOMPARE(canvas()->timeRange(), *orvex::followedRange(chosen, whole, canvas()->passes()));
        for (const ParameterIndex index : kPlotted)
            QVERIFY(canvas()->plottedSamples(index)->times.back() < canvas()->timeRange().to);
        if (replots_ == replotsBefore) ++tracesAlone;
        compareWithFullReplot();
        compareWithFullRefresh();
        if (QTest::currentTestFailed()) {
            qWarning("after piece %d", piece);
            return;
        }
    }
    QVERIFY2(tracesAlone >= kLooks / 2, qPrintable(QString::number(tracesAlone)));
}

void PlotsFollowTest::anEnvelopeGraphPaintsThePlotsOwnPixels_data() {
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<bool>("gaps");
    QTest::newRow("an envelope") << false << 1 << false;
    QTest::newRow("an envelope with gaps") << false << 1 << true;
    QTest::newRow("antialiased samples with gaps") << true << 1 << true;
    QTest::newRow("a wider pen") << false << 2 << true;
    QTest::newRow("a wider antialiased pen") << true << 3 << false;
}

// The same points, at fractional pixel places, drawn by the plot's graph and by ours.
void PlotsFollowTest::anEnvelopeGraphPaintsThePlotsOwnPixels() {
    QFETCH(bool, antialiased);
    QFETCH(int, penWidth);
    QFETCH(bool, gaps);
    QVector<QCPGraphData> points;
    for (int c = 0; c < 700; ++c) {
        const double x = c * 0.731;
        const bool gap = gaps && (c % 97 == 13 || c % 211 == 0 || c == 1);
        const double low = std::sin(c * 0.05) * 40 + (c % 7) * 0.37;
        points.push_back({x, gap ? std::nan("") : low});
        points.push_back({x, gap ? std::nan("") : low + 5 + (c * 37 % 23)});
    }
    QImage pictures[2];
    for (int k = 0; k < 2; ++k) {
        QCustomPlot plot;
        plot.setPlottingHint(QCP::phFastPolylines, true);
        plot.resize(640, 360);
        QCPGraph* graph = k == 0 ? new QCPGraph(plot.xAxis, plot.yAxis)
                                 : new orvex::ui::EnvelopeGraph(plot.xAxis, plot.yAxis);
        graph->setPen(QPen(QColor(20, 90, 200), penWidth));
        graph->setAntialiased(antialiased);
        graph->setAdaptiveSampling(false);
        graph->data()->set(points, true);
        plot.rescaleAxes();
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.replot();
        pictures[k] = plot.grab().toImage();
    }
    // The trace is there to compare: many pixels of its blue.
    int blue = 0;
    for (int y = 0; y < pictures[0].height(); ++y)
        for (int x = 0; x < pictures[0].width(); ++x) {
            const QColor c = pictures[0].pixelColor(x, y);
            blue += c.blue() > c.red() + 80 ? 1 : 0;
        }
    QVERIFY(blue > 2000);
    QCOMPARE(pictures[1], pictures[0]);
}

ORVEX_WINDOW_TEST(PlotsFollowTest)
#include "plots_follow_test.moc"
