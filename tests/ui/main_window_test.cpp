// The main window: start-up state, loading a log, selecting parameters across pages, the cube's
// frame selector and a load that fails.
#include "ui/main_window.h"

#include <qcustomplot.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "test_support.h"
#include "ui/chart_view.h"
#include "ui/cube_view.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::ui::MainWindow;

using orvex::test::clickOption;

namespace {

// Every packet's receive time is an offset from this reference, so the 60'000 ms steps in
// sampleLog put frames one minute apart: kT0 + 120'000, for example, is 17.03.2012 10:02:00 UTC,
// the time the chart readout test expects.
const long long kT0 = orvex::test::unixMs(2012, 3, 17, 10, 0, 0);

// One clock reference, one OBC #2, EPS #1 and ADCS #2 packet, two EPS #3 packets whose X+ MPPT
// bytes give 261.4 mA and 264.3 mA, and a beacon: seven frames, one minute apart.
std::vector<std::string> sampleLog() {
    using orvex::test::packetLine;
    // The clock reference line is counted as a frame along with the five packets and the beacon,
    // which is where the "7 frames" caption checked after each load comes from.
    return {orvex::test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0),
            packetLine(0x01, 0x1A, kT0 + 60'000, {{31, 5}}),
            packetLine(0x02, 0x19, kT0 + 120'000, {{11, 200}}),
            packetLine(0x04, 0x1A, kT0 + 180'000, {{5, 10}}),
            packetLine(0x02, 0x1B, kT0 + 240'000, {{19, 93}}),
            packetLine(0x02, 0x1B, kT0 + 300'000, {{19, 94}}),
            orvex::test::beaconLine(kT0 + 360'000, "ORVEX-1 IN ORBIT ALL NOMINAL")};
}

// Clicks where a user clicks a radio button: inside its click area, not at the widget centre.
int countPixels(const QImage& image, const QRect& area, const QColor& colour) {
    // Counts pixels inside the rectangle whose colour equals the given one exactly, with both
    // edges inclusive because QRect::right() and bottom() are the last column and row;
    // anti-aliased pixels of a slightly different shade are not counted.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == colour;
    }
    return count;
}

}  // namespace

// Each test slot gets a fresh window and temporary directory from init(). cleanup() destroys the
// window before the directory, so the files are removed only after the window that opened them is
// gone.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void startUpState();
    void loadingShowsTheLog();
    void optionsFormOneGroupAcrossPages();
    void scrollBarChoosesTheCubeFrame();
    // QtTest pairs this _data slot with failedLoadChangesNothing by name and runs that test once
    // per row.
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void warningsShowANonModalReport();
    void loadReportNamesItsLogAndGoesWithTheNextLoad();
    void droppedFileIsLoaded();
    void chartKnowsTheLogParameterAndTimes();

  private:
    // Only valid between init() and cleanup(), since it searches window_.
    template <typename T>
    T* child(const QString& name) const {
        return orvex::test::namedChild<T>(*window_, name);
    }
    QRadioButton* option(int index) const { return child<QRadioButton>(optionName(index)); }
    static QString optionName(int index) { return QStringLiteral("Option1_%1").arg(index); }
    void showPageOf(QWidget* control) const;
    // Takes the object name of a list view and returns how many rows its model holds.
    int rows(const char* list) const { return child<QListView>(list)->model()->rowCount(); }

    std::unique_ptr<orvex::test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    // Collects each text passed to the message hook, so error messages can be checked without a
    // modal box blocking the test.
    QStringList messages_;
    // Path of the sample log written in init(). Tests that load it compare the Text4 box and the
    // session's log path against it.
    QString logPath_;
};

// The log is written here but loaded only by the tests that need it, so startUpState sees the
// window as it is before any log is loaded.
void MainWindowTest::init() {
    dir_ = std::make_unique<orvex::test::TempDir>();
    logPath_ = QString::fromStdString(dir_->writeLog("pass1.log", sampleLog()));
    window_ = std::make_unique<MainWindow>();
    messages_.clear();
    window_->setMessageHook([this](QMessageBox::Icon, const QString& text) { messages_ << text; });
    window_->show();
    // Waiting for exposure ensures the size checks and the painted cube image see a window that
    // has been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MainWindowTest::cleanup() {
    window_.reset();
    dir_.reset();
}

// Brings the page holding a control to the front before the control is clicked, as a user would
// have to. Only the page containing the control has it as a descendant, so at most one index is
// set.
void MainWindowTest::showPageOf(QWidget* control) const {
    auto* tabs = child<QTabWidget>(QStringLiteral("Beacon"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(control)) tabs->setCurrentIndex(i);
    }
}

void MainWindowTest::startUpState() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("ORVEX-1 Telemetry Decoder (QQ9XX)"));
    // The window has a fixed size: minimum and maximum are equal, and there is no maximize button.
    QCOMPARE(window_->centralWidget()->size(), QSize(826, 856));
    QCOMPARE(window_->minimumSize(), window_->maximumSize());  // not resizable
    QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
    auto* tabs = child<QTabWidget>(QStringLiteral("Beacon"));
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    QCOMPARE(captions,
             QStringList({"OBC", "EPS Battery", "EPS  Solar", "ADCS", "Comm", "Beacon", "OBC 2"}));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("ADCS"));

    QCOMPARE(option(33)->text(), QStringLiteral("Battery Voltage"));
    QCOMPARE(child<QLabel>(QStringLiteral("Label2_33"))->text(), QStringLiteral("V"));
    QCOMPARE(option(137)->text(), QStringLiteral("Gyro X Axis"));
    QCOMPARE(child<QLabel>(QStringLiteral("Label2_137"))->text(), QStringLiteral("digit"));
    QCOMPARE(child<QLabel>(QStringLiteral("Label2_363"))->text(), QString());
    // Not every index has a selector: there is no radio button for 105.
    QVERIFY(window_->findChild<QRadioButton*>(optionName(105)) == nullptr);
    QVERIFY(child<QLineEdit>(QStringLiteral("Text1_33"))->text().isEmpty());

    QVERIFY(child<QScrollBar>(QStringLiteral("HScroll1"))->isHidden());
    QVERIFY(child<QLabel>(QStringLiteral("Label8"))->isHidden());
    QVERIFY(child<QGroupBox>(QStringLiteral("Frame1"))->title().isEmpty());
    // Before any log is loaded these points of the cube drawing are black. The white "+X" label
    // lies inside the rectangle (75, 50, 20, 13), which scrollBarChoosesTheCubeFrame reuses.
    const QImage& cube = child<orvex::ui::CubeView>(QStringLiteral("Picture1"))->image();
    for (const QPoint inside : {QPoint(65, 40), QPoint(115, 125), QPoint(80, 20)}) {
        QCOMPARE(cube.pixelColor(inside), QColor(Qt::black));
    }
    QVERIFY(countPixels(cube, QRect(75, 50, 20, 13), Qt::white) > 0);  // the "+X" label
}

void MainWindowTest::loadingShowsTheLog() {
    QVERIFY(window_->openLog(logPath_));
    QVERIFY(messages_.isEmpty());
    QCOMPARE(child<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("7 frames"));
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text4"))->text(), logPath_);
    QCOMPARE(rows("List5"), 1);
    QCOMPARE(rows("List4"), 1);
    QCOMPARE(rows("List1"), 1);
    // After a load, parameter 363 is selected. Its single value, 5, comes from the OBC #2 packet
    // received at kT0 + 60'000, hence 10:01:00.
    const QString line = child<QListView>("List1")->model()->index(0, 0).data().toString();
    QVERIFY2(line.startsWith(QStringLiteral("17.03.2012 10:01:00 UTC:   5")), qPrintable(line));
    QCOMPARE(child<QLabel>(QStringLiteral("Label3"))->text(), QStringLiteral("1"));
    QCOMPARE(child<QLabel>(QStringLiteral("Label4"))->text(), QStringLiteral("1"));
    QCOMPARE(child<QGroupBox>(QStringLiteral("Frame1"))->title(),
             QStringLiteral("FILE SF/DR Error Cntr."));
    QVERIFY(!child<QLineEdit>(QStringLiteral("Text1_33"))->text().isEmpty());
    // There is no packet in the log that carries 288, so its box stays empty.
    QVERIFY(child<QLineEdit>(QStringLiteral("Text1_288"))->text().isEmpty());  // no COMM packet
    QVERIFY(child<QScrollBar>(QStringLiteral("HScroll1"))->isHidden());
    QCOMPARE(child<QProgressBar>(QStringLiteral("ProgressBar1"))->value(), 0);
}

// The radio buttons on all pages form one exclusive group: checking 137 on another page unchecks
// 33. The frame title joins the caption and the unit in brackets.
void MainWindowTest::optionsFormOneGroupAcrossPages() {
    QVERIFY(window_->openLog(logPath_));
    showPageOf(option(33));
    clickOption(option(33));
    QVERIFY(option(33)->isChecked());
    QCOMPARE(child<QGroupBox>(QStringLiteral("Frame1"))->title(),
             QStringLiteral("Battery Voltage [V]"));

    showPageOf(option(137));
    clickOption(option(137));
    QVERIFY(option(137)->isChecked());
    QVERIFY(!option(33)->isChecked());
    QCOMPARE(child<QGroupBox>(QStringLiteral("Frame1"))->title(),
             QStringLiteral("Gyro X Axis [digit]"));
    // Gyro X Axis comes only from the single ADCS #2 packet, so its list has one line and the cube
    // frame selector stays hidden.
    QCOMPARE(rows("List1"), 1);
    QVERIFY(child<QScrollBar>(QStringLiteral("HScroll1"))->isHidden());
}

// 120 is carried by the two EPS #3 packets, so the scroll bar appears with range 1..2, one
// position per frame, and Label8 reads "#1/2".
void MainWindowTest::scrollBarChoosesTheCubeFrame() {
    QVERIFY(window_->openLog(logPath_));
    showPageOf(option(120));  // an EPS #3 parameter on the battery page
    clickOption(option(120));
    auto* scroll = child<QScrollBar>(QStringLiteral("HScroll1"));
    auto* label8 = child<QLabel>(QStringLiteral("Label8"));
    QVERIFY(!scroll->isHidden());
    QVERIFY(!label8->isHidden());
    QCOMPARE(label8->text(), QStringLiteral("#1/2"));
    QCOMPARE(scroll->minimum(), 1);
    QCOMPARE(scroll->maximum(), 2);

    auto* cube = child<orvex::ui::CubeView>(QStringLiteral("Picture1"));
    const QRect xPlusLabel(75, 50, 20, 13);
    // Stepping to the second frame recolours the +X face with its value. The shade is (193, 193,
    // 0) for 264.3 mA against (191, 191, 0) for 261.4 mA, and the label is black over the former
    // and white over the latter.
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the frame of 264.3 mA
    QCOMPARE(window_->session().model.cubeFrameSelector.position, 2);
    QCOMPARE(cube->image().pixelColor(65, 40), QColor(193, 193, 0));
    QCOMPARE(countPixels(cube->image(), xPlusLabel, Qt::white), 0);
    QVERIFY(countPixels(cube->image(), xPlusLabel, Qt::black) > 0);

    scroll->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the frame of 261.4 mA
    QCOMPARE(cube->image().pixelColor(65, 40), QColor(191, 191, 0));
    QVERIFY(countPixels(cube->image(), xPlusLabel, Qt::white) > 0);
    QCOMPARE(countPixels(cube->image(), xPlusLabel, Qt::black), 0);
    QCOMPARE(label8->text(), QStringLiteral("#1/2"));  // moving changes the cube only

    showPageOf(option(33));
    clickOption(option(33));
    // Battery voltage comes from a single-frame packet here, so the frame selector and its label
    // hide again.
    QVERIFY(scroll->isHidden());
    QVERIFY(label8->isHidden());
}

// Each row gives a file name, the content to write and a text the error message must contain. A
// null content writes no file, so "missing.log" never exists. An empty but non-null content writes
// an empty file.
void MainWindowTest::failedLoadChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");  // empty name part: the path is made below
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing.log" << QString() << "Cannot open";
    QTest::newRow("empty file") << "empty.log"
                                << ""
                                << "holds no telemetry frames";
    QTest::newRow("only empty lines") << "blank.log"
                                      << "\r\n\r\n\n"
                                      << "holds no telemetry frames";
    // An empty name makes the test open the temporary directory itself, which fails the same way
    // as a missing file.
    QTest::newRow("a directory") << "" << QString() << "Cannot open";
}

// The good log is loaded first, so there is a state that the failed load must leave untouched.
void MainWindowTest::failedLoadChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, reason);
    QVERIFY(window_->openLog(logPath_));
    // A plain Open; a followed log that is empty waits for frames (see follow_window_test).
    child<QAction>(QStringLiteral("MenuFileFollow"))->setChecked(false);
    const std::string file = (dir_->path() / name.toStdString()).string();
    if (!content.isNull()) dir_->writeFile(name.toStdString(), content.toStdString());
    const QString path = QString::fromStdString(name.isEmpty() ? dir_->path().string() : file);
    // A failed load returns false and reports exactly one message that names both the path and the
    // reason.
    QVERIFY(!window_->openLog(path));
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.front().contains(path), qPrintable(messages_.front()));
    QVERIFY2(messages_.front().contains(reason), qPrintable(messages_.front()));
    // The frame count, path box, lists and session path all still belong to the first log.
    QCOMPARE(child<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("7 frames"));
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text4"))->text(), logPath_);
    QCOMPARE(rows("List1"), 1);
    QCOMPARE(rows("List5"), 1);
    QCOMPARE(window_->session().logPath, logPath_.toStdString());
}

void MainWindowTest::warningsShowANonModalReport() {
    std::vector<std::string> lines = sampleLog();
    lines.push_back("PACKET 02");  // no receive time
    const QString path = QString::fromStdString(dir_->writeLog("short.log", lines));
    QVERIFY(window_->openLog(path));
    QCOMPARE(child<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("8 frames"));
    QMessageBox* report = window_->findChild<QMessageBox*>();
    QVERIFY(report != nullptr);
    QVERIFY(report->isVisible());
    QVERIFY(!report->isModal());
    QVERIFY2(report->informativeText().contains(QStringLiteral("line 8")),
             qPrintable(report->informativeText()));
    QVERIFY(messages_.isEmpty());
}

// The second file name carries a non-ASCII byte sequence, so the report is also checked to name a
// non-ASCII path.
void MainWindowTest::loadReportNamesItsLogAndGoesWithTheNextLoad() {
    std::vector<std::string> lines = sampleLog();
    lines.push_back("PACKET 02");  // no receive time
    const QString first = QString::fromStdString(dir_->writeLog("first.log", lines));
    const QString second = QString::fromStdString(dir_->writeLog("second-\xC3\xA9.log", lines));
    // Only visible boxes count, because closed reports can remain children of the window until
    // they are deleted.
    const auto visibleReports = [this] {
        QList<QMessageBox*> shown;
        for (QMessageBox* box : window_->findChildren<QMessageBox*>()) {
            if (box->isVisible()) shown << box;
        }
        return shown;
    };
    // Each later load closes the report: a failed one, one without warnings, one with warnings
    // (whose own report names its file).
    const QList<QPair<QString, QString>> steps = {
        {dir_->path().string().c_str() + QStringLiteral("/missing.log"), QString()},
        {logPath_, QString()},
        {second, second},
    };
    // Each round loads the warned first log, which leaves one report naming it, and then the next
    // path. A failed or clean load leaves no report. A warned load leaves exactly one, naming its
    // own file.
    for (const auto& [next, named] : steps) {
        QVERIFY(window_->openLog(first));
        QCOMPARE(visibleReports().size(), 1);
        QVERIFY2(visibleReports().front()->text().contains(first),
                 qPrintable(visibleReports().front()->text()));
        window_->openLog(next);
        QCOMPARE(visibleReports().size(), named.isEmpty() ? 0 : 1);
        if (!named.isEmpty()) {
            QVERIFY2(visibleReports().front()->text().contains(named),
                     qPrintable(visibleReports().front()->text()));
        }
        // Processes pending deferred deletes so that report boxes scheduled for deletion this
        // round are gone before the next round starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The drag must be accepted on enter before the drop is delivered. The drop carries a local-file
// URL and ends in the same state as openLog.
void MainWindowTest::droppedFileIsLoaded() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(logPath_)});
    const QPoint centre = window_->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text4"))->text(), logPath_);
    QCOMPARE(child<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("7 frames"));
}

// The export name joins the log's name, the index and the caption; the hover readout gets the
// rows' full times from the series lines.
void MainWindowTest::chartKnowsTheLogParameterAndTimes() {
    QVERIFY(window_->openLog(logPath_));
    auto* chart = child<orvex::ui::ChartView>(QStringLiteral("MSChart1"));
    // Before any selection the chart shows 363. The suggested name joins the log's base name, the
    // index and the lowercased caption with its punctuation and spaces turned into single hyphens.
    QCOMPARE(chart->suggestedFileName(), QStringLiteral("pass1_363_file-sf-dr-error-cntr.png"));
    showPageOf(option(33));
    clickOption(option(33));
    QCOMPARE(chart->suggestedFileName(), QStringLiteral("pass1_33_battery-voltage.png"));

    QCustomPlot* plot = chart->plot();
    // Replotting first updates the axis ranges, so that coordToPixel gives the pixel where the
    // point is actually drawn.
    plot->replot();
    // At x = 1 the readout reports the battery-voltage row of the packet received at kT0 +
    // 120'000, giving its full time 10:02:00 and its unit.
    const QPointF at(plot->xAxis->coordToPixel(1), plot->axisRect()->center().y());
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    const QString readout = chart->readoutText();
    QVERIFY2(readout.startsWith(QStringLiteral("17.03.2012 10:02:00")), qPrintable(readout));
    QVERIFY2(readout.contains(QStringLiteral(" V ")), qPrintable(readout));
}

// The moc include that follows is needed because this Q_OBJECT class is declared in a .cpp file.
ORVEX_WINDOW_TEST(MainWindowTest)
#include "main_window_test.moc"
