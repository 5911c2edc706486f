// The frame inspector opened from the plot workspace: a double-click on a plotted sample (raw
// points zoomed in, or the envelope of the whole log) opens that sample's frame; a double-click
// away from the data still shows the whole log and opens nothing.
#include <qcustomplot.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "session/plot_data.h"
#include "ui/frame_inspector.h"
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"
#include "window_test_main.h"

using orvex::ui::MainWindow;
using orvex::ui::PlotCanvas;
using orvex::ui::PlotsWindow;

namespace {

const QString kSample = QStringLiteral(ORVEX_SAMPLES_DIR "/orvex1-sample.log");
constexpr orvex::ParameterIndex kIndex = 101;

}  // namespace

class PlotsInspectorTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void doubleClickOnARawSampleOpensItsFrame();
    void doubleClickOnAnEnvelopeOpensAFrameDrawnThere();
    void doubleClickAwayFromTheDataShowsTheWholeLog();

  private:
    // The point of the plot where sample i of the parameter is drawn.
    QPoint pointOf(std::size_t i) const;
    void doubleClick(const QPoint& at);

    std::unique_ptr<MainWindow> window_;
    PlotsWindow* plots_ = nullptr;
    PlotCanvas* canvas_ = nullptr;
    orvex::Samples samples_;
};

void PlotsInspectorTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void PlotsInspectorTest::init() {
    window_ = std::make_unique<MainWindow>();
    window_->setMessageHook([](QMessageBox::Icon, const QString&) {});
    QVERIFY(window_->openLog(kSample));
    window_->showPlotsWindow();
    plots_ = window_->plotsWindow();
    QVERIFY(plots_ != nullptr);
    canvas_ = plots_->canvas();
    plots_->resize(1100, 700);
    plots_->show();
    QVERIFY(canvas_->addParameter(kIndex));
    samples_ = orvex::parameterSamples(window_->session(), kIndex);
    QVERIFY(samples_.size() > 100);
    QApplication::processEvents();
}

void PlotsInspectorTest::cleanup() {
    window_.reset();
}

QPoint PlotsInspectorTest::pointOf(std::size_t i) const {
    canvas_->plot()->replot(QCustomPlot::rpImmediateRefresh);
    QCPAxisRect* rect = canvas_->panelRect(0);
    const double x = rect->axis(QCPAxis::atBottom)->coordToPixel(samples_.times[i]);
    const double y = rect->axis(QCPAxis::atLeft)->coordToPixel(samples_.values[i]);
    return {int(std::lround(x)), int(std::lround(y))};
}

void PlotsInspectorTest::doubleClick(const QPoint& at) {
    QTest::mouseDClick(canvas_->plot(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

void PlotsInspectorTest::doubleClickOnARawSampleOpensItsFrame() {
    // About twenty samples in view: drawn as points.
    canvas_->setTimeRange({samples_.times[10] - 1, samples_.times[30] + 1});
    QApplication::processEvents();
    const orvex::TimeRange zoomed = canvas_->timeRange();
    for (std::size_t i : {12u, 20u, 29u}) {
        doubleClick(pointOf(i));
        orvex::ui::FrameInspector* inspector = plots_->frameInspector();
        QVERIFY(inspector != nullptr);
        QVERIFY(inspector->isVisible());
        QCOMPARE(inspector->inspection().index, kIndex);
        QCOMPARE(inspector->inspection().slot, std::size_t(samples_.frameSlots[i]));
        QVERIFY(canvas_->timeRange() == zoomed);  // the view stays where it was
    }
}

void PlotsInspectorTest::doubleClickOnAnEnvelopeOpensAFrameDrawnThere() {
    canvas_->setTimeRange(canvas_->wholeLog());
    canvas_->layOutFor(160, 400);  // narrow: fewer pixel columns than samples
    // An envelope: minimum and maximum drawn at the same column centre.
    const auto drawn = canvas_->drawnPoints(0, kIndex);
    QVERIFY(std::adjacent_find(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
                return a.first == b.first;
            }) != drawn.end());
    // The highest sample is the top of its column's stroke.
    const auto top = std::size_t(std::max_element(samples_.values.begin(), samples_.values.end()) -
                                 samples_.values.begin());
    const QPoint at = pointOf(top);
    doubleClick(at);
    orvex::ui::FrameInspector* inspector = plots_->frameInspector();
    QVERIFY(inspector != nullptr);
    const std::size_t slot = inspector->inspection().slot;
    const auto i = std::size_t(
        std::find(samples_.frameSlots.begin(), samples_.frameSlots.end(), std::uint32_t(slot)) -
        samples_.frameSlots.begin());
    QVERIFY(i < samples_.size());
    const QPoint where = pointOf(i);
    QVERIFY2((where - at).manhattanLength() <= 9,
             qPrintable(QStringLiteral("sample %1 drawn at %2,%3, clicked at %4,%5")
                            .arg(i)
                            .arg(where.x())
                            .arg(where.y())
                            .arg(at.x())
                            .arg(at.y())));
}

void PlotsInspectorTest::doubleClickAwayFromTheDataShowsTheWholeLog() {
    canvas_->setTimeRange({samples_.times[10] - 1, samples_.times[30] + 1});
    QApplication::processEvents();
    // Above every sample: the value axis leaves a margin of a twentieth over the highest.
    const QRect area = canvas_->panelRect(0)->rect();
    doubleClick(QPoint(area.center().x(), area.top() + 2));
    QVERIFY(plots_->frameInspector() == nullptr);
    QVERIFY(canvas_->timeRange() == canvas_->wholeLog());
    // Nor does a panel plotted against another parameter open frames.
    canvas_->setXParameter(0, 102);
    QApplication::processEvents();
    canvas_->plot()->replot(QCustomPlot::rpImmediateRefresh);
    const QRect xy = canvas_->panelRect(0)->rect();
    QCOMPARE(canvas_->sampleAt(xy.center()).index, orvex::ParameterIndex(0));
}

ORVEX_WINDOW_TEST(PlotsInspectorTest)
#include "plots_inspector_test.moc"
