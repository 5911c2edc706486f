// The plot workspace on the sample log: adding (Ctrl+click, list) and removing parameters, the
// linked time axis, X-Y pairing, envelopes that keep every extreme, the CSV of a range, the
// workspace file round trip, the remembered geometry and orvex-decoder --render.
#include "ui/plots/plots_window.h"

#include <qcustomplot.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "decode/packet_decoder.h"
#include "session/plot_data.h"
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/workspace_file.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::TimeRange;
using orvex::ui::MainWindow;
using orvex::ui::PlotCanvas;
using orvex::ui::PlotsWindow;

namespace {

// Built at compile time from ORVEX_SAMPLES_DIR. Every test opens this log in init, so the counts
// and dates checked below (136 parameters, March 2012 times) come from this file.
const QString kSample = QStringLiteral(ORVEX_SAMPLES_DIR "/orvex1-sample.log");

// Gives the bottom axis of a panel's axis rect, the axis that carries time. Each panel has its own
// axis, so tests read any one panel's range from here to check that the panels move together.
QCPAxis* timeAxis(PlotCanvas* canvas, int panel) {
    return canvas->panelRect(panel)->axis(QCPAxis::atBottom);
}

// Lists a panel's trace indices in order from the canvas layout, not from the drawn graphs, so
// hidden traces still appear. at() throws when the panel number is past the last panel.
std::vector<orvex::ParameterIndex> panelIndices(const PlotCanvas* canvas, int panel) {
    std::vector<orvex::ParameterIndex> indices;
    for (const auto& t : canvas->layout().panels.at(std::size_t(panel)).traces)
        indices.push_back(t.index);
    return indices;
}

}  // namespace

// Each slot runs against a fresh MainWindow holding the sample log, with the plots window open and
// its canvas set to 1000 x 700.
class PlotsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ctrlClickAddsAndRemoveButtonRemoves();
    void filterFindsByCaptionIndexUnitPageAndPacket();
    void dropsAddAndMoveAndUnitsStackAxes();
    void legendClickHidesAndRubberBandZooms();
    void timeAxisIsLinkedAcrossPanels();
    void xyPairsSameFrameAndNearestFrame();
    void envelopeKeepsEveryExtremeOfTheView();
    void gapsBetweenPassesAreBreaks();
    void cursorReadoutHasFullDates();
    void csvOfTheVisibleRange();
    void workspaceRoundTrip();
    void workspacesThatAreNoneAreRefusedWithTheirReason();
    void exportsNeverReplaceTheLoadedLog();
    void geometryIsRemembered();
    void renderWritesAnImageOfTheAskedSize();
    void renderExitStatuses();
    void derivedParametersAreListedFilteredAndPlotted();
    void rangesAreKeptAsChosen();
    void renderSaysWhenTheRangeHoldsNoSample();
    void refusedWorkspaceLeavesTheShownOne();
    void closingKeepsTheWorkspaceAndExitOffersToSaveIt();
    void saveDialogsProposeNamesAndAddExtensions();
    void typedTimesAreTakenAsTypedOrRefused();
    void timeTicksAreRoundAndOnTheBottomPanelOnly();
    void cursorNeverOutlivesWhatItRead();
    void legendsSitAboveTheirPanels();
    void perLogResetsZoomLimitsHiddenBoundsAndColours();

  private:
    // Replaced in every init; the old QTemporaryDir removes its folder when it is destroyed, so
    // files written by one test never reach the next.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<MainWindow> window_;
    PlotsWindow* plots_ = nullptr;
    PlotCanvas* canvas_ = nullptr;
};

// Test mode keeps standard paths away from the user's real folders. Clearing the orvex settings
// empties remembered geometry and recent workspaces left by earlier runs.
void PlotsWindowTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Done once for the run, so settings written by one test (recent workspaces, window size) can
    // still be seen by a later one.
    QSettings(QStringLiteral("orvex"), QStringLiteral("orvex-decoder")).clear();
}

void PlotsWindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    window_ = std::make_unique<MainWindow>();
    // The hook receives every message box the window would show and drops it, so a refused file or
    // failed export cannot stop the run on a modal dialog.
    window_->setMessageHook([](QMessageBox::Icon, const QString&) {});
    QVERIFY(window_->openLog(kSample));
    window_->showPlotsWindow();
    plots_ = window_->plotsWindow();
    QVERIFY(plots_ != nullptr);
    canvas_ = plots_->canvas();
    // Only the canvas is given a size here and the plots window is not shown. Tests that click or
    // drop at pixel positions resize and show the window themselves.
    canvas_->resize(1000, 700);
}

// Destroying the main window also destroys the plots window and canvas, so plots_ and canvas_
// dangle until the next init assigns them again.
void PlotsWindowTest::cleanup() {
    window_.reset();
}

void PlotsWindowTest::ctrlClickAddsAndRemoveButtonRemoves() {
    // Finds the parameter list's radio button for index 33 by its object name, which has the form
    // Option1_<index>.
    auto* battery = window_->findChild<QRadioButton*>(QStringLiteral("Option1_33"));
    QVERIFY(battery != nullptr && !battery->isChecked());
    // The click lands at (6, 6), inside the button near its indicator, and carries Ctrl. With
    // nothing plotted yet, the first trace creates panel 0.
    QTest::mouseClick(battery, Qt::LeftButton, Qt::ControlModifier, QPoint(6, 6));
    QVERIFY(!battery->isChecked());  // Ctrl+click plots; it does not select
    QCOMPARE(canvas_->layout().panels.size(), 1u);
    QCOMPARE(panelIndices(canvas_, 0), (std::vector<orvex::ParameterIndex>{33}));
    QVERIFY(!canvas_->drawnPoints(0, 33).empty());

    QVERIFY(canvas_->addParameter(34, 0));
    // A second add of the same index to the same panel returns false and leaves the layout as it
    // is.
    QVERIFY(!canvas_->addParameter(34, 0));  // once per panel
    // The window's add, unlike the canvas add with a panel number, puts 101 in a new panel, so the
    // count becomes 2.
    QVERIFY(plots_->addParameter(101));      // a new panel
    QCOMPARE(canvas_->layout().panels.size(), 2u);
    // Different units in one panel get their own value axes.
    QCOMPARE(canvas_->panelRect(0)->axis(QCPAxis::atRight)->visible(), true);
    QVERIFY(canvas_->layout().panels[0].traces[0].colour !=
            canvas_->layout().panels[0].traces[1].colour);

    // The plotted-parameter list is rebuilt from the layout after pending events run. Without this
    // the Remove button for the new trace would not exist yet.
    QApplication::processEvents();  // the plotted list follows the layout
    // Remove buttons are named Remove_<panel>_<index>. Clicking this one removes only 33 from
    // panel 0, which leaves 34.
    auto* remove = plots_->findChild<QToolButton*>(QStringLiteral("Remove_0_33"));
    QVERIFY(remove != nullptr);
    remove->click();
    QApplication::processEvents();
    QCOMPARE(panelIndices(canvas_, 0), (std::vector<orvex::ParameterIndex>{34}));

    // Moves 101 out of panel 1 into panel 0. Panel 1 is then empty and goes away, leaving one
    // panel that holds 34 and 101.
    canvas_->moveParameter(1, 101, 0);  // what a drop from the plotted list does
    QCOMPARE(canvas_->layout().panels.size(), 1u);
    QCOMPARE(panelIndices(canvas_, 0), (std::vector<orvex::ParameterIndex>{34, 101}));
    // A hidden trace stays in the layout with visible false but draws no points.
    canvas_->setTraceVisible(0, 34, false);
    QVERIFY(canvas_->drawnPoints(0, 34).empty());
    QVERIFY(!canvas_->layout().panels[0].traces[0].visible);
}

void PlotsWindowTest::filterFindsByCaptionIndexUnitPageAndPacket() {
    const int all = plots_->visibleParameterRows();
    // With an empty filter, every parameter of the sample log has a row, 136 in all.
    QCOMPARE(all, 136);
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("battery volt"), true}, {QStringLiteral("deg C"), true},
        {QStringLiteral("EPS  Solar"), true},   {QStringLiteral("02/1B"), true},
        {QStringLiteral("101"), true},          {QStringLiteral("no such thing"), false}};
    // Each filter must narrow the list. A matching text leaves at least one row, and "no such
    // thing" leaves none, which is still fewer than all.
    for (const auto& [text, found] : cases) {
        plots_->setFilter(text);
        QCOMPARE(plots_->visibleParameterRows() > 0, found);
        QVERIFY(plots_->visibleParameterRows() < all);
    }
    // Clearing the filter brings back all 136 rows.
    plots_->setFilter(QString());
    QCOMPARE(plots_->visibleParameterRows(), all);
}

void PlotsWindowTest::dropsAddAndMoveAndUnitsStackAxes() {
    plots_->resize(1100, 800);
    plots_->show();
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    QApplication::processEvents();
    canvas_->plot()->replot(QCustomPlot::rpImmediateRefresh);
    // The drop is sent as two events straight to the plot widget, with no drag loop. It counts as
    // done only when both the enter and the drop are accepted.
    const auto drop = [this](const QByteArray& payload, const QPoint& at) {
        QMimeData data;
        // A payload of a bare index comes from the parameter list. An index followed by a panel
        // number ("101 1") names a trace to move out of that panel.
        data.setData(orvex::ui::kParameterMime, payload);
        // As a drag arrives: it enters, then drops.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(canvas_->plot(), &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas_->plot(), &event);
        return enter.isAccepted() && event.isAccepted();
    };
    // The panel centre is taken before the drops. Later drops read the centre again because adding
    // traces and axes can shift the panel rect.
    const QPoint top = canvas_->panelRect(0)->rect().center();
    QVERIFY(drop("102", top));                                    // from the parameter list
    QVERIFY(drop("34", canvas_->panelRect(0)->rect().center()));  // a third unit in the panel
    // Three units in one panel fill the left axis, then the right axis, then a second left axis at
    // index 1 of the left side.
    QCOMPARE(panelIndices(canvas_, 0), (std::vector<orvex::ParameterIndex>{33, 102, 34}));
    // V, mA and deg C: left, right and a second left axis.
    QCPAxisRect* rect = canvas_->panelRect(0);
    QCOMPARE(rect->axisCount(QCPAxis::atLeft), 2);
    QCOMPARE(rect->axisCount(QCPAxis::atRight), 1);
    QVERIFY(rect->axis(QCPAxis::atLeft, 1)->visible());
    // Moving 101 out of panel 1 leaves that panel empty, so the layout drops to one panel with 101
    // appended last.
    QVERIFY(drop("101 1", canvas_->panelRect(0)->rect().center()));  // moved from panel 2
    QCOMPARE(canvas_->layout().panels.size(), 1u);
    QCOMPARE(panelIndices(canvas_, 0), (std::vector<orvex::ParameterIndex>{33, 102, 34, 101}));
    // Text that does not parse as an index is refused, so the drop returns false.
    QVERIFY(!drop("not a number", top));
}

void PlotsWindowTest::legendClickHidesAndRubberBandZooms() {
    plots_->resize(1100, 800);
    plots_->show();
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    QApplication::processEvents();
    canvas_->plot()->replot(QCustomPlot::rpImmediateRefresh);
    // The legend is above its panel, in the panel's own layout cell.
    auto* stack = qobject_cast<QCPLayoutGrid*>(canvas_->panelRect(1)->layout());
    QCPLegend* legend = stack != nullptr ? qobject_cast<QCPLegend*>(stack->element(0, 0)) : nullptr;
    QVERIFY(legend != nullptr && legend->itemCount() == 1);
    // Clicking the legend item's centre hides trace 101 in panel 1, just as setTraceVisible does.
    QTest::mouseClick(canvas_->plot(), Qt::LeftButton, {}, legend->item(0)->outerRect().center());
    QApplication::processEvents();
    QVERIFY(!canvas_->layout().panels[1].traces[0].visible);
    QVERIFY(canvas_->drawnPoints(1, 101).empty());

    // Shift+drag across the middle half of the top panel zooms every panel to that span.
    const QRect area = canvas_->panelRect(0)->rect();
    const QPoint from(area.left() + area.width() / 4, area.center().y());
    const QPoint to(area.left() + area.width() * 3 / 4, area.center().y() + 20);
    QCPAxis* axis = timeAxis(canvas_, 0);
    // Times under the drag's two ends are read before the drag, because the zoom changes the axis
    // mapping.
    const double t0 = axis->pixelToCoord(from.x()), t1 = axis->pixelToCoord(to.x());
    // Press, move and release are sent straight to the plot, all with Shift held. The move carries
    // LeftButton as the held button so the drag is seen as still going.
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas_->plot()->mapToGlobal(from),
                      Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(canvas_->plot(), &press);
    QMouseEvent move(QEvent::MouseMove, to, canvas_->plot()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(canvas_->plot(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, canvas_->plot()->mapToGlobal(to),
                        Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(canvas_->plot(), &release);
    QApplication::processEvents();
    // Seconds per pixel over the dragged span. The new range may be off by up to two pixels' worth
    // of time at each end, since the press and release positions are whole pixels.
    const double pixel = (t1 - t0) / (to.x() - from.x());
    QVERIFY(std::abs(canvas_->timeRange().from - t0) < pixel * 2);
    QVERIFY(std::abs(canvas_->timeRange().to - t1) < pixel * 2);
    // Panel 1's time axis must match the zoom made in panel 0.
    QCOMPARE(timeAxis(canvas_, 1)->range().lower, canvas_->timeRange().from);
}

void PlotsWindowTest::timeAxisIsLinkedAcrossPanels() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    QVERIFY(canvas_->addParameter(102));
    const TimeRange whole = canvas_->wholeLog();
    // The sample log spans more than a day (86400 s), so hour-long windows below lie well inside
    // it.
    QVERIFY(whole.to - whole.from > 86400);
    // Dragging or wheeling one panel moves its axis; every other panel follows.
    timeAxis(canvas_, 1)->setRange(whole.from + 3600, whole.from + 7200);
    for (int p = 0; p < 3; ++p) {
        QCOMPARE(timeAxis(canvas_, p)->range().lower, whole.from + 3600);
        QCOMPARE(timeAxis(canvas_, p)->range().upper, whole.from + 7200);
    }
    QCOMPARE(canvas_->timeRange().from, whole.from + 3600);
    // Keys zoom about the centre and pan by a tenth.
    QTest::keyClick(canvas_->plot(), Qt::Key_Plus);
    // Plus zooms about the centre to 0.8 of the span: 3600 s becomes 2880 s, and panel 2 shows the
    // same span.
    QCOMPARE(timeAxis(canvas_, 2)->range().size(), 3600 * 0.8);
    QTest::keyClick(canvas_->plot(), Qt::Key_Right);
    // After the zoom the centre is from+5400, so the lower edge is 5400 - 1440 = from+3960, that
    // is from+3600+360. Right then pans by a tenth of 2880, which is 288 s.
    QCOMPARE(timeAxis(canvas_, 0)->range().lower, whole.from + 3600 + 360 + 288);
    QTest::keyClick(canvas_->plot(), Qt::Key_Home);
    // Home brings back the start of the whole log.
    QCOMPARE(timeAxis(canvas_, 0)->range().lower, whole.from);
    // Value axes fit what is visible: a pass's range is narrower than the whole log's.
    const QCPRange allValues = canvas_->panelRect(0)->axis(QCPAxis::atLeft)->range();
    // The second pass covers fewer values than the whole log, so a value axis that fits what is
    // visible gets narrower.
    canvas_->setTimeRange(canvas_->passes().at(1));
    const QCPRange passValues = canvas_->panelRect(0)->axis(QCPAxis::atLeft)->range();
    QVERIFY(passValues.size() < allValues.size());
    // With the panel's value axes fixed, going back to the whole log keeps the pass's value range
    // exactly.
    canvas_->setValueAxesFixed(0, true);
    canvas_->setTimeRange(whole);
    QCOMPARE(canvas_->panelRect(0)->axis(QCPAxis::atLeft)->range(), passValues);
}

void PlotsWindowTest::xyPairsSameFrameAndNearestFrame() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(34, 0));
    QVERIFY(canvas_->addParameter(101, 0));
    // 33 and 34 come from the same decoder and 101 from another. That is what selects same-frame
    // pairing against nearest-frame pairing.
    QVERIFY(orvex::decoderFor(33) == orvex::decoderFor(34));
    QVERIFY(orvex::decoderFor(33) != orvex::decoderFor(101));
    // Panel 0 now plots 33 and 101 against 34 instead of against time.
    canvas_->setXParameter(0, 34);
    const auto& s33 = orvex::parameterSamples(window_->session(), 33);
    const auto& s34 = orvex::parameterSamples(window_->session(), 34);
    const TimeRange r = canvas_->timeRange();
    // Same packet: exactly the frames that carry both, paired frame by frame.
    const auto sameFrame = canvas_->drawnPoints(0, 33);
    QVERIFY(!sameFrame.empty());
    // The number of drawn points must equal pairSamples with tolerance 0 over the visible range,
    // which pairs only frames that carry both values.
    QCOMPARE(sameFrame.size(), orvex::pairSamples(s34, s33, r.from, r.to, 0).x.size());
    // Checks every fifth sample of 34: the 33 value from the same frame slot must appear as a
    // drawn (x, y) pair.
    for (std::size_t i = 0; i < s34.size(); i += 5) {
        const auto it = std::find(s33.frameSlots.begin(), s33.frameSlots.end(), s34.frameSlots[i]);
        QVERIFY(it != s33.frameSlots.end());
        const auto pair =
            std::make_pair(s34.values[i], s33.values[std::size_t(it - s33.frameSlots.begin())]);
        QVERIFY(std::find(sameFrame.begin(), sameFrame.end(), pair) != sameFrame.end());
    }
    // Another packet: nearest frame within the tolerance, so some pairs but never more than x has.
    const auto nearFrame = canvas_->drawnPoints(0, 101);
    QVERIFY(!nearFrame.empty());
    // Nearest-frame pairing never uses an x sample twice, so 101 can have at most as many points
    // as 34 has samples.
    QVERIFY(nearFrame.size() <= s34.size());
    QVERIFY(canvas_->drawnPoints(0, 34).empty());  // the X parameter is not drawn against itself
    // X parameter 0 puts the panel back on time, so 34 is drawn again as an ordinary trace.
    canvas_->setXParameter(0, 0);
    QVERIFY(canvas_->drawnPoints(0, 34).size() > 0);
}

void PlotsWindowTest::envelopeKeepsEveryExtremeOfTheView() {
    QVERIFY(canvas_->addParameter(101));
    const auto samples = orvex::parameterSamples(window_->session(), 101);
    // Narrow plots force envelopes; the drawn extremes equal the samples' extremes.
    for (int width : {260, 500, 1200}) {
        canvas_->layOutFor(width, 400);
        const auto points = canvas_->drawnPoints(0, 101);
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& [x, y] : points) {
            // NaN y values mark breaks in the line, not data, so they are left out of the minimum
            // and maximum.
            if (std::isnan(y)) continue;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        QCOMPARE(hi, *std::max_element(samples.values.begin(), samples.values.end()));
        QCOMPARE(lo, *std::min_element(samples.values.begin(), samples.values.end()));
    }
}

void PlotsWindowTest::gapsBetweenPassesAreBreaks() {
    QVERIFY(canvas_->addParameter(33));
    const auto points = canvas_->drawnPoints(0, 33);
    // Each point whose y is NaN is a break in the drawn line.
    const auto breaks = std::count_if(points.begin(), points.end(),
                                      [](const auto& p) { return std::isnan(p.second); });
    // One break between each two passes that carry the parameter.
    QVERIFY(breaks >= 2);
    // One break for each gap between two passes that carry 33. There can be no more breaks than
    // passes less one, and the log has at least three such passes.
    QVERIFY(breaks < static_cast<long>(canvas_->passes().size()));
}

void PlotsWindowTest::cursorReadoutHasFullDates() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    const auto s = orvex::parameterSamples(window_->session(), 101);
    // The cursor is put 0.4 s after sample 3. The readout must give sample 3's full UTC date and
    // time and its value to seven significant digits.
    canvas_->setCursorTime(s.times[3] + 0.4);
    const QStringList lines = canvas_->cursorReadout();
    // With 33 and 101 plotted, the readout has three lines: the cursor time first, and 101's line
    // third.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("Cursor 2012-03-")));
    QVERIFY(lines.at(2).contains(QStringLiteral("(#101)")));
    QVERIFY(lines.at(2).contains(QDateTime::fromSecsSinceEpoch(qint64(s.times[3]), Qt::UTC)
                                     .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss UTC"))));
    QVERIFY(lines.at(2).contains(QString::number(s.values[3], 'g', 7)));
}

void PlotsWindowTest::csvOfTheVisibleRange() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    const TimeRange pass = canvas_->passes().at(2);
    canvas_->setTimeRange(pass);
    const auto s33 = orvex::parameterSamples(window_->session(), 33);
    const auto s101 = orvex::parameterSamples(window_->session(), 101);
    // samplesWithin gives the range [first, last) of sample indices inside the pass, so b - a is
    // 33's count there.
    const auto [a, b] = orvex::samplesWithin(s33, pass.from, pass.to);
    const auto [c, d] = orvex::samplesWithin(s101, pass.from, pass.to);
    QVERIFY(b > a);

    const QString longPath = dir_->filePath(QStringLiteral("long.csv"));
    // Long form: one row per sample of each trace, with columns time, index and value.
    QVERIFY(canvas_->saveCsv(longPath, false));
    QFile longFile(longPath);
    QVERIFY(longFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = longFile.readAll().split('\n');
    QCOMPARE(rows.front(), QByteArray("time,index,value"));
    // Splitting on newline gives the header, one row per sample, and an empty piece after the
    // final newline. Hence size - 2 equals the two counts added together.
    QCOMPARE(std::size_t(rows.size() - 2), (b - a) + (d - c));  // header and final newline
    // The first row is the earlier of the two traces' first samples. If 101 has no sample in the
    // pass (c == d), only 33's first sample counts.
    const double firstTime = std::min(s33.times[a], c < d ? s101.times[c] : s33.times[a]);
    const QByteArray first = QDateTime::fromSecsSinceEpoch(qint64(firstTime), Qt::UTC)
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                 .toLatin1();
    QVERIFY(rows.at(1).startsWith(first));

    const QString widePath = dir_->filePath(QStringLiteral("wide.csv"));
    // Wide form: one row per time, one column per trace, headed by caption, unit and index. Times
    // shared by both traces share a row.
    QVERIFY(canvas_->saveCsv(widePath, true));
    QFile wideFile(widePath);
    QVERIFY(wideFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> wide = wideFile.readAll().split('\n');
    QVERIFY(wide.front().startsWith("time,Battery Voltage [V] (#33),"));
    // The wide row count therefore lies between the larger trace's count (all times shared) and
    // the sum of both (none shared).
    QVERIFY(std::size_t(wide.size() - 2) <= (b - a) + (d - c));
    QVERIFY(std::size_t(wide.size() - 2) >= std::max(b - a, d - c));
    // A path in a folder that does not exist fails instead of creating the folder.
    QVERIFY(!canvas_->saveCsv(QStringLiteral("/nonexistent-folder/x.csv"), true));
}

void PlotsWindowTest::workspaceRoundTrip() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(34, 0));
    QVERIFY(canvas_->addParameter(101));
    canvas_->setTraceVisible(0, 34, false);
    // Panel 1 gets X parameter 0, which keeps it on time. Together with the hidden trace, the
    // chosen pass and fixed value axes, the whole state must come back from the file.
    canvas_->setXParameter(1, 0);
    canvas_->setTimeRange(canvas_->passes().at(1));
    canvas_->setValueAxesFixed(1, true);
    const orvex::WorkspaceLayout saved = canvas_->layout();
    const QString path = dir_->filePath(QStringLiteral("ws.json"));
    QVERIFY(plots_->saveWorkspaceAs(path));
    // A successful save puts the path at the head of the recent workspaces list.
    QCOMPARE(PlotsWindow::recentWorkspaces().value(0), path);

    canvas_->removePanel(0);
    canvas_->setTimeRange(canvas_->wholeLog());
    // The layout is changed first so that the equality after opening shows the file restored it.
    QVERIFY(!(canvas_->layout() == saved));
    QVERIFY(plots_->openWorkspace(path));
    QVERIFY(canvas_->layout() == saved);
    // The time range comes back as well as the layout, here pass 2 (index 1).
    QCOMPARE(canvas_->timeRange(), canvas_->passes().at(1));

    orvex::WorkspaceLayout parsed;
    QString error;
    // Parsing refuses a document whose format names something else and gives a reason. Text that
    // is not JSON is refused too.
    QVERIFY(!orvex::ui::parseWorkspace("{\"format\": \"other\"}", parsed, error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!orvex::ui::parseWorkspace("not json", parsed, error));
}

void PlotsWindowTest::workspacesThatAreNoneAreRefusedWithTheirReason() {
    // Wraps trace objects in a minimal workspace of one panel, so each case differs only in its
    // traces.
    const auto traces = [](const QByteArray& items) {
        return "{\"format\": \"orvex-plot-workspace\", \"panels\": [{\"traces\": [" + items +
               "]}]}";
    };
    QByteArray many;
    // 20000 items with a comma and one more without make 20001 traces, more than the 136
    // parameters there are.
    for (int i = 0; i < 20000; ++i) many += "{\"index\": 33},";
    many += "{\"index\": 33}";
    QByteArray panels = "{\"format\": \"orvex-plot-workspace\", \"panels\": [{}";
    // The opening {} and 40 more make 41 panels, over the limit of 32.
    for (int i = 0; i < 40; ++i) panels += ",{}";
    panels += "]}";
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {traces("{\"index\": 99999}"), QStringLiteral("panel 1: trace 1 names no parameter")},
        {traces("{\"index\": -1}"), QStringLiteral("trace 1 names no parameter (index -1)")},
        {traces("{\"index\": 33}, {\"index\": 33.7}"),
         QStringLiteral("trace 2 names no parameter (index 33.7)")},
        {traces("{\"index\": \"33\"}"), QStringLiteral("(index missing)")},
        {traces("{\"colour\": \"#ff0000\"}"), QStringLiteral("(index missing)")},
        {traces(many), QStringLiteral("20001 traces, more than 136")},
        {panels, QStringLiteral("41 panels, more than 32")},
        {QByteArray(100000, '['), QStringLiteral("nested deeper than 64 levels")},
        {"{\"format\": \"orvex-plot-workspace\", \"panels\": [{\"x\": 5000}]}",
         QStringLiteral("its x names no parameter")},
        {"{\"format\": \"orvex-plot-workspace\", \"panels\": [{\"fixedValueRanges\": "
         "[{\"from\": 1}]}]}",
         QStringLiteral("a value range is incomplete")},
    };
    for (const auto& [json, reason] : cases) {
        orvex::WorkspaceLayout parsed;
        QString error;
        // Each case must fail to parse, and its error must contain the expected reason, which is
        // printed beside the actual error when they differ.
        QVERIFY2(!orvex::ui::parseWorkspace(json, parsed, error), qPrintable(reason));
        QVERIFY2(error.contains(reason), qPrintable(error + QStringLiteral(" / ") + reason));
    }
    // Files that are no workspaces are refused by the input gate, without blocking.
    const QString fifo = dir_->filePath(QStringLiteral("fifo.json"));
    // A named pipe with owner read and write, 0600. No process writes to it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe, an endless character device, a directory and a missing path. Each must fail
    // loadWorkspace with its reason and also fail openWorkspace in the window.
    const std::vector<std::pair<QString, QString>> files = {
        {fifo, QStringLiteral("not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("not a regular file")},
        {dir_->path(), QStringLiteral("Is a directory")},
        {dir_->filePath(QStringLiteral("none.json")), QStringLiteral("No such file")},
    };
    for (const auto& [path, reason] : files) {
        orvex::WorkspaceLayout layout;
        QString error;
        QVERIFY(!orvex::ui::loadWorkspace(path, layout, error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!plots_->openWorkspace(path));
    }
}

void PlotsWindowTest::exportsNeverReplaceTheLoadedLog() {
    // The sample is copied into the temporary folder and opened from there, so the loaded log is a
    // file the test may link to and that an export could overwrite.
    const QString log = dir_->filePath(QStringLiteral("pass.log"));
    QVERIFY(QFile::copy(kSample, log));
    QVERIFY(window_->openLog(log));
    QVERIFY(canvas_->addParameter(33));
    QFile original(log);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    const QString link = dir_->filePath(QStringLiteral("link"));
    // Each export takes a path and a place for the reason. The workspace writer returns its error
    // text, and an empty text means it wrote the file.
    const std::vector<std::function<bool(const QString&, QString*)>> exports = {
        [&](const QString& p, QString* why) { return canvas_->savePng(p, 320, 200, why); },
        [&](const QString& p, QString* why) { return canvas_->saveSvg(p, 320, 200, why); },
        [&](const QString& p, QString* why) { return canvas_->saveCsv(p, true, why); },
        [&](const QString& p, QString* why) {
            *why = orvex::ui::saveWorkspace(p, canvas_->layout(), canvas_->inputs());
            return why->isEmpty();
        },
    };
    for (const auto& write : exports) {
        // A symbolic link (QFile::link) and a hard link (::link) both lead to the log's content.
        // Writing through either must be refused with the same reason.
        for (const bool hard : {false, true}) {
            QFile::remove(link);
            QVERIFY(hard ? ::link(QFile::encodeName(log).constData(),
                                  QFile::encodeName(link).constData()) == 0
                         : QFile::link(log, link));
            QString why;
            QVERIFY(!write(link, &why));
            QCOMPARE(why, QStringLiteral("that is the log itself"));
            // Writing to the log's own path is refused as well. The log's bytes must be the same
            // as before after every attempt.
            QVERIFY(!write(log, &why));
            QVERIFY(original.open(QIODevice::ReadOnly));
            QCOMPARE(original.readAll(), before);
            original.close();
        }
        // Elsewhere the export is written and replaces an older file whole.
        const QString other = dir_->filePath(QStringLiteral("other"));
        QString why;
        // Each export writes the same other path in turn, so from the second export on it writes
        // over an older file.
        QVERIFY2(write(other, &why), qPrintable(why));
        QVERIFY(QFileInfo(other).size() > 0);
    }
}

void PlotsWindowTest::geometryIsRemembered() {
    // Only the size is compared after reopening. The window that showPlotsWindow opens is a new
    // one.
    plots_->setGeometry(40, 50, 900, 640);
    const QSize size = plots_->size();
    plots_->close();  // deletes itself
    // Lets the deferred deletion of the closed window run before a new one is asked for.
    QApplication::processEvents();
    window_->showPlotsWindow();
    QCOMPARE(window_->plotsWindow()->size(), size);
}

void PlotsWindowTest::renderWritesAnImageOfTheAskedSize() {
    const QString json = dir_->filePath(QStringLiteral("ws.json"));
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    QVERIFY(plots_->saveWorkspaceAs(json));
    // The first two cases write PNGs, one from the saved workspace and one from a list of
    // parameters with no workspace. The third writes SVG from the same workspace.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{QStringLiteral("--render"), json}, QStringLiteral("ws.png")},
        {{QStringLiteral("--render"), QStringLiteral("--parameters"), QStringLiteral("33,101,102")},
         QStringLiteral("params.png")},
        {{QStringLiteral("--render"), json}, QStringLiteral("ws.svg")}};
    for (const auto& [args, name] : cases) {
        const QString out = dir_->filePath(name);
        QProcess render;
        render.start(QStringLiteral(ORVEX_DECODER_PATH),
                     args + QStringList{QStringLiteral("--output"), out, QStringLiteral("--size"),
                                        QStringLiteral("640x480"), kSample});
        // The decoder runs as a separate process with up to 60 s to finish. On failure its
        // standard error is shown with the test's message.
        QVERIFY(render.waitForFinished(60000));
        QVERIFY2(render.exitCode() == 0, render.readAllStandardError().constData());
        const QImage image(out);
        if (name.endsWith(QLatin1String(".svg"))) {
            // Sized in millimetres at 96 dots per inch, as browsers read it, over 640 x 480.
            QFile svg(out);
            QVERIFY(svg.open(QIODevice::ReadOnly));
            const QByteArray text = svg.readAll();
            QVERIFY(text.contains("viewBox=\"0 0 640 480\""));
            // 640 px at 96 dpi is 640 / 96 = 6.667 in, times 25.4 gives 169.333 mm.
            QVERIFY(text.contains("width=\"169.333mm\""));
        } else {
            QCOMPARE(image.size(), QSize(640, 480));
        }
        // Not blank: many pixels neither white nor the same colour.
        int coloured = 0;
        // Every second pixel in both directions is checked. A pixel counts only when its
        // saturation is above 80, and more than 100 such pixels must be found.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                coloured += c.saturation() > 80;  // trace colours, not text or grid
            }
        QVERIFY2(coloured > 100, qPrintable(name));
    }
}

void PlotsWindowTest::renderExitStatuses() {
    const QString out = dir_->filePath(QStringLiteral("x.png"));
    // The cases set the exit status: 0 when the picture is written, even from two logs. 1 when no
    // parameters or workspace are named, the index is unknown, or the suffix is .gif. 2 when a log
    // is missing. 4 when the output cannot be written.
    const std::vector<std::pair<QStringList, int>> cases = {
        {{QStringLiteral("--parameters"), QStringLiteral("33"), QStringLiteral("--output"), out,
          kSample},
         0},
        {{QStringLiteral("--output"), out, kSample}, 1},
        {{QStringLiteral("--parameters"), QStringLiteral("9999"), QStringLiteral("--output"), out,
          kSample},
         1},
        {{QStringLiteral("--parameters"), QStringLiteral("33"), QStringLiteral("--output"),
          dir_->filePath(QStringLiteral("x.gif")), kSample},
         1},
        {{QStringLiteral("--parameters"), QStringLiteral("33"), QStringLiteral("--output"), out,
          kSample, kSample},
         0},  // two logs as one timeline (here each frame twice: one copy dropped)
        {{QStringLiteral("--parameters"), QStringLiteral("33"), QStringLiteral("--output"), out,
          kSample, dir_->filePath(QStringLiteral("missing.log"))},
         2},
        {{QStringLiteral("--parameters"), QStringLiteral("33"), QStringLiteral("--output"), out,
          dir_->filePath(QStringLiteral("missing.log"))},
         2},
        {{QStringLiteral("--parameters"), QStringLiteral("33"), QStringLiteral("--output"),
          QStringLiteral("/nonexistent-folder/x.png"), kSample},
         4},
    };
    for (const auto& [args, status] : cases) {
        QProcess render;
        render.start(QStringLiteral(ORVEX_DECODER_PATH),
                     QStringList{QStringLiteral("--render")} + args);
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), status);
    }
}

void PlotsWindowTest::derivedParametersAreListedFilteredAndPlotted() {
    // The window reads derived.toml from its configuration folder when it starts.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QVERIFY(QDir().mkpath(config));
    const QString path = QDir(config).filePath(QStringLiteral("derived.toml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "[[derived]]\nindex = 1001\ncaption = \"Battery Power\"\nunit = \"W\"\n"
        "expression = \"p33 * p37 / 1000\"\n");
    file.close();
    // The new window reads the file while it is constructed. That is why removing the file on the
    // next line still leaves parameter 1001 defined for this window.
    window_ = std::make_unique<MainWindow>();
    QFile::remove(path);  // the other tests run without it
    window_->setMessageHook([](QMessageBox::Icon, const QString&) {});
    QVERIFY(window_->openLog(kSample));
    window_->showPlotsWindow();
    plots_ = window_->plotsWindow();
    canvas_ = plots_->canvas();

    // The sample's 136 parameters plus the one derived from 33 and 37.
    QCOMPARE(plots_->visibleParameterRows(), 137);
    plots_->setFilter(QStringLiteral("derived"));
    QCOMPARE(plots_->visibleParameterRows(), 1);
    plots_->setFilter(QString());
    QVERIFY(plots_->addParameter(1001));
    // Watts and volts in one panel: 33 is added to 1001's panel and gets the right axis.
    QVERIFY(canvas_->addParameter(33, 0));  // volts beside watts: an axis each
    QCOMPARE(panelIndices(canvas_, 0), (std::vector<orvex::ParameterIndex>{1001, 33}));
    QVERIFY(!canvas_->drawnPoints(0, 1001).empty());
    QCOMPARE(canvas_->panelRect(0)->axis(QCPAxis::atRight)->visible(), true);
}

void PlotsWindowTest::rangesAreKeptAsChosen() {
    using orvex::RangeChoice;
    using orvex::RangeKind;
    QVERIFY(canvas_->addParameter(33));
    const TimeRange pass = canvas_->passes().at(1);
    // Each kind of range is saved and must appear in the JSON. lastDay is written as "last24h",
    // and a pass is stored by number.
    const std::vector<std::pair<RangeChoice, QByteArray>> cases = {
        {{}, "\"kind\": \"wholeLog\""},
        {{RangeKind::pass, 2, {}}, "\"pass\": 2"},
        {{RangeKind::lastHour, 0, {}}, "\"kind\": \"lastHour\""},
        {{RangeKind::lastDay, 0, {}}, "\"kind\": \"last24h\""},
        {{RangeKind::fixed, 0, pass}, "\"kind\": \"fixed\""},
    };
    for (const auto& [choice, text] : cases) {
        canvas_->setRangeChoice(choice);
        const TimeRange shown = canvas_->timeRange();
        const QString path = dir_->filePath(QStringLiteral("range.json"));
        QVERIFY(plots_->saveWorkspaceAs(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains(text), text.constData());
        // The view is moved to a two-second span before reopening, so the restored choice and
        // shown range come from the file.
        canvas_->setTimeRange({pass.from + 1, pass.from + 2});  // something else
        QVERIFY(plots_->openWorkspace(path));
        QVERIFY(canvas_->layout().range == choice);
        QCOMPARE(canvas_->timeRange(), shown);
    }
    // Zooming makes fixed times of what was chosen; the whole log is the whole log again.
    canvas_->setRangeChoice({RangeKind::lastHour, 0, {}});
    // Zooming turns any choice into fixed times. Setting the whole log's range exactly makes the
    // kind wholeLog again.
    canvas_->zoomTime(0.5);
    QVERIFY(canvas_->layout().range.kind == RangeKind::fixed);
    canvas_->setTimeRange(canvas_->wholeLog());
    QVERIFY(canvas_->layout().range.kind == RangeKind::wholeLog);
    // Older workspaces name fixed times without a kind; no range at all is the whole log.
    orvex::WorkspaceLayout parsed;
    QString error;
    // A range with from and to but no kind parses as fixed with those times. A workspace with no
    // range gives the default choice, the whole log.
    QVERIFY(
        orvex::ui::parseWorkspace("{\"format\": \"orvex-plot-workspace\", \"range\": "
                                  "{\"from\": 1331995320, \"to\": 1331996520}}",
                                  parsed, error));
    QVERIFY(parsed.range == (RangeChoice{RangeKind::fixed, 0, {1331995320, 1331996520}}));
    QVERIFY(orvex::ui::parseWorkspace("{\"format\": \"orvex-plot-workspace\"}", parsed, error));
    QVERIFY(parsed.range == RangeChoice{});
    QVERIFY(!orvex::ui::parseWorkspace(
        "{\"format\": \"orvex-plot-workspace\", \"range\": {\"kind\": \"week\"}}", parsed, error));
    QVERIFY2(error.contains(QStringLiteral("unknown kind \"week\"")), qPrintable(error));
    // A pass choice numbered 0 is refused.
    QVERIFY(!orvex::ui::parseWorkspace(
        "{\"format\": \"orvex-plot-workspace\", \"range\": {\"kind\": \"pass\", \"pass\": 0}}",
        parsed, error));
}

void PlotsWindowTest::renderSaysWhenTheRangeHoldsNoSample() {
    // Writes a one-trace workspace with the given range text into the same file each time,
    // replacing the file's contents.
    const auto workspace = [&](const QByteArray& range) {
        const QString path = dir_->filePath(QStringLiteral("ws.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("{\"format\": \"orvex-plot-workspace\", \"range\": " + range +
                   ", \"panels\": [{\"traces\": [{\"index\": 33}]}]}");
        return path;
    };
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"{\"kind\": \"wholeLog\"}", ""},
        {"{\"kind\": \"pass\", \"pass\": 2}", ""},
        {"{\"kind\": \"lastHour\"}", ""},
        // A workspace of another day: said on standard error, the picture still written.
        {"{\"from\": 946684800, \"to\": 946688400}",
         "orvex-decoder: warning: no sample of the logs lies in the workspace's range "
         "2000-01-01 00:00:00 UTC to 2000-01-01 01:00:00 UTC (the logs span 2012-03-"},
        {"{\"kind\": \"pass\", \"pass\": 99999}",
         "orvex-decoder: warning: the workspace shows pass 99999, but the logs have "},
    };
    // Every case exits with 0 and writes the picture. Only ranges with no sample of the log, or a
    // pass past the last, add a warning line at the start of standard error.
    for (const auto& [range, warning] : cases) {
        const QString out = dir_->filePath(QStringLiteral("r.png"));
        // Removing the output first means that its existence afterwards proves this run wrote it.
        QFile::remove(out);
        QProcess render;
        render.start(QStringLiteral(ORVEX_DECODER_PATH),
                     {QStringLiteral("--render"), workspace(range), QStringLiteral("--output"), out,
                      QStringLiteral("--size"), QStringLiteral("320x240"), kSample});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        const QByteArray err = render.readAllStandardError();
        if (warning.isEmpty()) {
            QVERIFY2(err.isEmpty(), err.constData());
        } else {
            QVERIFY2(err.startsWith(warning), err.constData());
        }
        QVERIFY(QFileInfo::exists(out));
    }
}

void PlotsWindowTest::refusedWorkspaceLeavesTheShownOne() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    const orvex::WorkspaceLayout before = canvas_->layout();
    const QString path = dir_->filePath(QStringLiteral("bad.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "{\"format\": \"orvex-plot-workspace\", \"panels\": [{\"traces\": "
        "[{\"index\": 33}, {\"index\": 9999}]}]}");
    file.close();
    QString error;
    // The second trace names 9999, so opening fails and reports the panel, the trace and the
    // index. The canvas keeps the layout it had.
    QVERIFY(!plots_->openWorkspace(path, &error));
    QVERIFY2(error.contains(QStringLiteral("panel 1: trace 2 names no parameter (index 9999)")),
             qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("The workspace shown stays")));
    QVERIFY(canvas_->layout() == before);
}

void PlotsWindowTest::closingKeepsTheWorkspaceAndExitOffersToSaveIt() {
    // An empty canvas has nothing unsaved, so no question would be asked for it.
    QVERIFY(!plots_->hasUnsavedChanges());  // nothing plotted: nothing to lose
    QVERIFY(canvas_->addParameter(33));
    // With a trace plotted, closing hides the window and keeps the same object.
    // geometryIsRemembered closes with nothing plotted and sees the window deleted.
    plots_->close();
    QApplication::processEvents();
    QVERIFY(window_->plotsWindow() == plots_);  // hidden, not deleted
    window_->showPlotsWindow();
    QCOMPARE(panelIndices(canvas_, 0), (std::vector<orvex::ParameterIndex>{33}));

    QVERIFY(plots_->hasUnsavedChanges());
    int asked = 0;
    int answer = QMessageBox::Cancel;
    // Stands in for the save question. It counts how often it is asked and returns the answer set
    // by the test.
    plots_->setExitQuestion([&] {
        ++asked;
        return answer;
    });
    const QString chosen = dir_->filePath(QStringLiteral("kept"));
    plots_->setSaveChooser([&](const QString&, const QString&, const QString&) { return chosen; });
    window_->show();
    // A Cancel answer makes the main window's close return false and leaves both windows shown.
    QVERIFY(!window_->close());  // cancelled: everything stays
    QCOMPARE(asked, 1);
    QVERIFY(window_->isVisible() && plots_->isVisible());
    answer = QMessageBox::Save;
    // Save asks a second time (asked becomes 2), writes to the chosen path with .json added, and
    // clears the unsaved flag.
    QVERIFY(window_->close());
    QVERIFY(QFileInfo::exists(chosen + QStringLiteral(".json")));
    QVERIFY(!plots_->isVisible() && !plots_->hasUnsavedChanges());
    // Saved: the next exit does not ask again.
    window_->show();
    // Nothing has changed since the save, so closing does not ask and asked stays at 2.
    QVERIFY(window_->close());
    QCOMPARE(asked, 2);
}

void PlotsWindowTest::saveDialogsProposeNamesAndAddExtensions() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    const QString folder = QFileInfo(kSample).absolutePath();
    QString proposed;
    QString answer;
    // Replaces the file dialog. It records the proposed path and returns the test's answer, and an
    // empty answer acts as cancel.
    plots_->setSaveChooser([&](const QString&, const QString& path, const QString&) {
        proposed = path;
        return answer;
    });
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("PlotsSaveWorkspace"), QStringLiteral("json")},
        {QStringLiteral("PlotsExportPng"), QStringLiteral("png")},
        {QStringLiteral("PlotsExportSvg"), QStringLiteral("svg")},
        {QStringLiteral("PlotsExportCsvWide"), QStringLiteral("csv")},
        {QStringLiteral("PlotsExportCsvLong"), QStringLiteral("csv")},
    };
    for (const auto& [action, suffix] : cases) {
        // The typed name is given with and without the suffix. Both must give ws1.<suffix>, never
        // the suffix twice. The file is removed first, so finding it proves this trigger wrote it.
        for (const QString& typed : {QStringLiteral("ws1"), QStringLiteral("ws1.") + suffix}) {
            answer = dir_->filePath(typed);
            QFile::remove(dir_->filePath(QStringLiteral("ws1.") + suffix));
            orvex::test::namedChild<QAction>(*plots_, action)->trigger();
            // The proposed name is the log's base name followed by the plotted indices, in the
            // log's folder.
            QCOMPARE(proposed, folder + QStringLiteral("/orvex1-sample_33-101.") + suffix);
            QVERIFY2(QFileInfo::exists(dir_->filePath(QStringLiteral("ws1.") + suffix)),
                     qPrintable(action));
            QVERIFY(!QFileInfo::exists(
                dir_->filePath(QStringLiteral("ws1.") + suffix + QLatin1Char('.') + suffix)));
        }
    }
    answer.clear();  // cancelled: nothing written
    orvex::test::namedChild<QAction>(*plots_, QStringLiteral("PlotsExportPng"))->trigger();
}

void PlotsWindowTest::typedTimesAreTakenAsTypedOrRefused() {
    QVERIFY(canvas_->addParameter(33));
    auto* from = orvex::test::namedChild<QLineEdit>(*plots_, QStringLiteral("RangeFrom"));
    auto* to = orvex::test::namedChild<QLineEdit>(*plots_, QStringLiteral("RangeTo"));
    auto* apply = orvex::test::namedChild<QPushButton>(*plots_, QStringLiteral("RangeApply"));
    // Ctrl+A selects the field's old text so the typed text replaces it instead of being added to
    // it.
    const auto type = [](QLineEdit* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    };
    // Parses an ISO time with a Z suffix as UTC and gives it as seconds since the epoch, the time
    // scale of the canvas.
    const auto at = [](const char* text) {
        return double(
            QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch());
    };
    struct Case {
        QString from, to;
        bool taken;
        TimeRange expected;
    };
    // A space or T between date and time, minutes without seconds and a UTC suffix are all taken.
    // Month 13, a time with no date, and a start after the end are refused.
    const std::vector<Case> cases = {
        {QStringLiteral("2012-03-17 06:00:00"),
         QStringLiteral("2012-03-17 07:00:00"),
         true,
         {at("2012-03-17T06:00:00Z"), at("2012-03-17T07:00:00Z")}},
        {QStringLiteral("2012-03-17T06:30"),
         QStringLiteral("2012-03-17 06:45:10 UTC"),
         true,
         {at("2012-03-17T06:30:00Z"), at("2012-03-17T06:45:10Z")}},
        {QStringLiteral("2012-03-17 06:00:00"), QStringLiteral("2012-13-40 06:00:00"), false, {}},
        {QStringLiteral("06:00"), QStringLiteral("2012-03-17 07:00:00"), false, {}},
        {QStringLiteral("2012-03-17 07:00:00"), QStringLiteral("2012-03-17 06:00:00"), false, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from the whole log, so a refused entry shows by the range staying the
        // whole log.
        canvas_->setRangeChoice({});
        type(from, c.from);
        type(to, c.to);
        QTest::mouseClick(apply, Qt::LeftButton);
        if (c.taken) {
            QCOMPARE(canvas_->timeRange(), c.expected);
            QVERIFY(!from->property("wrong").toBool() && !to->property("wrong").toBool());
        } else {
            QCOMPARE(canvas_->timeRange(), canvas_->wholeLog());  // refused, visibly
            // A refusal sets the "wrong" property on at least one field and leaves a message in
            // the status bar.
            QVERIFY(from->property("wrong").toBool() || to->property("wrong").toBool());
            QVERIFY(!plots_->statusBar()->currentMessage().isEmpty());
        }
    }
    // Enter in a field applies, as does Enter on the focused button.
    canvas_->setRangeChoice({});
    type(from, QStringLiteral("2012-03-17 06:00:00"));
    type(to, QStringLiteral("2012-03-17 06:10:00"));
    QTest::keyClick(to, Qt::Key_Return);
    // From 06:00:00 to 06:10:00 is 600 s. Return in the To field and Return on the focused Apply
    // button both apply it.
    QCOMPARE(canvas_->timeRange().to - canvas_->timeRange().from, 600.0);
    canvas_->setRangeChoice({});
    type(from, QStringLiteral("2012-03-17 06:00:00"));
    type(to, QStringLiteral("2012-03-17 06:10:00"));
    apply->setFocus();
    QTest::keyClick(apply, Qt::Key_Return);
    QCOMPARE(canvas_->timeRange().to - canvas_->timeRange().from, 600.0);
}

void PlotsWindowTest::timeTicksAreRoundAndOnTheBottomPanelOnly() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    // The only tick steps allowed, in seconds. Each span below must produce one of them.
    const std::vector<double> round = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                       600, 900, 1800, 3600, 7200, 10800, 21600, 43200};
    const double start = canvas_->wholeLog().from;
    for (const double span : {95.0, 400.0, 750.0, 1500.0, 2.5 * 3600, 20 * 3600.0}) {
        canvas_->setTimeRange({start + 7, start + 7 + span});
        canvas_->plot()->replot(QCustomPlot::rpImmediateRefresh);
        // Panel 1 is the bottom panel here, the one with tick labels. The step is read from its
        // first two ticks.
        const QVector<double> ticks = timeAxis(canvas_, 1)->tickVector();
        QVERIFY2(ticks.size() >= 2, qPrintable(QString::number(span)));
        const double step = ticks[1] - ticks[0];
        QVERIFY2(std::find(round.begin(), round.end(), step) != round.end(),
                 qPrintable(QStringLiteral("%1 s apart in %2 s").arg(step).arg(span)));
        // Ticks fall on whole multiples of the step counted from the epoch. For example, with a 60
        // s step every tick is on a whole minute.
        for (double t : ticks) QCOMPARE(std::fmod(t, step), 0.0);
        // Labels without seconds only where every tick is on a whole minute.
        const bool seconds =
            timeAxis(canvas_, 1)
                ->tickVectorLabels()
                .front()
                .contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")));
        // Labels may leave out seconds only when the step is a whole number of minutes.
        QVERIFY(seconds || std::fmod(step, 60.0) == 0);
        QVERIFY(!timeAxis(canvas_, 0)->tickLabels());
        QVERIFY(timeAxis(canvas_, 1)->tickLabels());
    }
}

void PlotsWindowTest::cursorNeverOutlivesWhatItRead() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(101));
    plots_->resize(1200, 800);
    plots_->show();
    // The window must be shown on screen so that the panel heights and the readout widget's size
    // are real.
    QVERIFY(QTest::qWaitForWindowExposed(plots_));
    const TimeRange pass = canvas_->passes().at(1);
    const int height = canvas_->panelRect(0)->rect().height();
    // Each step must clear the cursor: a pan, a range preset, reopening the log, the mouse leaving
    // the plot, or rendering a PNG or SVG.
    const std::vector<std::pair<QString, std::function<void()>>> cases = {
        {QStringLiteral("pan"), [&] { canvas_->panTime(0.1); }},
        {QStringLiteral("preset"), [&] { canvas_->setRangeChoice({}); }},
        {QStringLiteral("log"), [&] { QVERIFY(window_->openLog(kSample)); }},
        {QStringLiteral("leave"),
         [&] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(canvas_->plot(), &leave);
         }},
        {QStringLiteral("png"), [&] { QVERIFY(!canvas_->pngBytes(300, 200).isEmpty()); }},
        {QStringLiteral("svg"), [&] { QVERIFY(!canvas_->svgBytes(300, 200).isEmpty()); }},
    };
    auto* readout =
        orvex::test::namedChild<QPlainTextEdit>(*plots_, QStringLiteral("CursorReadout"));
    for (const auto& [name, step] : cases) {
        canvas_->setTimeRange(pass);
        canvas_->setCursorTime((pass.from + pass.to) / 2);
        QVERIFY(!canvas_->cursorReadout().isEmpty());
        QVERIFY(!readout->toPlainText().isEmpty());
        QApplication::processEvents();
        // The readout has its own place: the panels keep their height.
        QCOMPARE(canvas_->panelRect(0)->rect().height(), height);
        step();
        QVERIFY2(canvas_->cursorReadout().isEmpty(), qPrintable(name));
        QVERIFY2(readout->toPlainText().isEmpty(), qPrintable(name));
        // Any visible straight line drawn dashed in grey (80, 80, 80) counts as a cursor line left
        // behind, and fails the step.
        for (int i = 0; i < canvas_->plot()->itemCount(); ++i) {
            auto* line = qobject_cast<QCPItemStraightLine*>(canvas_->plot()->item(i));
            QVERIFY2(line == nullptr || line->pen().style() != Qt::DashLine ||
                         line->pen().color() != QColor(80, 80, 80) || !line->visible(),
                     qPrintable(name));
        }
    }
}

void PlotsWindowTest::legendsSitAboveTheirPanels() {
    QVERIFY(canvas_->addParameter(33));
    QVERIFY(canvas_->addParameter(34, 0));
    QVERIFY(canvas_->addParameter(101));
    canvas_->plot()->replot(QCustomPlot::rpImmediateRefresh);
    // Panel 0 holds 33 and 34, and panel 1 holds 101. Each legend sits in its panel's grid above
    // the axis rect, and the rect's inset layout stays empty.
    for (int panel = 0; panel < 2; ++panel) {
        QCPAxisRect* rect = canvas_->panelRect(panel);
        auto* stack = qobject_cast<QCPLayoutGrid*>(rect->layout());
        QVERIFY(stack != nullptr);
        auto* legend = qobject_cast<QCPLegend*>(stack->element(0, 0));
        QVERIFY(legend != nullptr);
        QCOMPARE(legend->itemCount(), panel == 0 ? 2 : 1);
        QVERIFY(legend->outerRect().bottom() <= rect->outerRect().top());
        QVERIFY(!rect->insetLayout()->elementCount());
    }
}

void PlotsWindowTest::perLogResetsZoomLimitsHiddenBoundsAndColours() {
    QVERIFY(canvas_->addParameter(33));
    // Trace 33 has limit lines. Hiding the trace removes them with it.
    QVERIFY(!canvas_->limitLines(0, 33).empty());
    canvas_->setTraceVisible(0, 33, false);
    QVERIFY(canvas_->limitLines(0, 33).empty());  // hidden with its trace
    canvas_->setTraceVisible(0, 33, true);
    canvas_->setValueAxesFixed(0, true);
    QVERIFY(!canvas_->layout().panels[0].fixedValueRanges.empty());
    // Reopening a log clears fixed value ranges, and the layout's panels stay.
    QVERIFY(window_->openLog(kSample));  // a log anew: the value axes follow the data again
    QVERIFY(canvas_->layout().panels[0].fixedValueRanges.empty());
    // Zooming out and panning stop at the ends of the log.
    for (int i = 0; i < 20; ++i) canvas_->zoomTime(1.25);
    QCOMPARE(canvas_->timeRange(), canvas_->wholeLog());
    canvas_->zoomTime(0.5);
    // After halving the view, twenty pans of half a view each end with the view's end at the log's
    // end.
    for (int i = 0; i < 20; ++i) canvas_->panTime(0.5);
    QCOMPARE(canvas_->timeRange().to, canvas_->wholeLog().to);
    // Every trace of a panel has a colour of its own, also after a move into it.
    for (int index : {34, 35, 36, 37, 38}) canvas_->addParameter(index, 0);
    QVERIFY(canvas_->addParameter(101));
    canvas_->moveParameter(1, 101, 0);
    std::vector<std::uint32_t> colours;
    for (const auto& t : canvas_->layout().panels[0].traces) colours.push_back(t.colour);
    QVERIFY(colours.size() >= 6);
    std::sort(colours.begin(), colours.end());
    QVERIFY(std::adjacent_find(colours.begin(), colours.end()) == colours.end());
}

ORVEX_WINDOW_TEST(PlotsWindowTest)
#include "plots_window_test.moc"
