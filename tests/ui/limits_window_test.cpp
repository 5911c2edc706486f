// The window's limits and provenance: marked value boxes, tab captions and values list lines,
// the Limits panel and its signal, the frame inspector and its arrow keys, a malformed file.
#include <qcustomplot.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "test_support.h"
#include "ui/chart_view.h"
#include "ui/frame_inspector.h"
#include "ui/limit_marks.h"
#include "ui/limits_panel.h"
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::LimitState;
using orvex::ui::MainWindow;

namespace {

const long long kT0 = orvex::test::unixMs(2012, 3, 17, 10, 0, 0);

// Battery voltage 3.8932, 3.1732 (red, below 3.3), 3.3532 (yellow); an OBC status frame with
// temperatures and voltages inside their limits between.
std::vector<std::string> lowBatteryLog() {
    using orvex::test::packetLine;
    return {orvex::test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0),
            packetLine(0x02, 0x19, kT0 + 1000, {{11, 220}}),
            packetLine(0x01, 0x19, kT0 + 2000,
                       {{9, 0x80}, {20, 76}, {21, 70}, {22, 220}, {23, 220}, {24, 150}, {26, 128}}),
            packetLine(0x02, 0x19, kT0 + 3000, {{11, 180}}),
            packetLine(0x02, 0x19, kT0 + 4000, {{11, 190}})};
}

}  // namespace

class LimitsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QStringLiteral("orvex"), QStringLiteral("orvex-decoder")).clear();
    }
    void init();
    void cleanup();
    void valueBoxesAndTabsShowTheCurrentState();
    void valuesListLinesAreMarked();
    void limitsPanelListsAndSignalsExcursions();
    void excursionsAreFoundWhileThePanelListsThem();
    void inspectorShowsTheFrameAndSteps();
    void excursionMovesThePlotWorkspaceWhichDrawsTheBounds();
    void malformedUserFileIsReportedAndShippedLimitsApply();
    void excursionBringsItsPageAndTheInspectorKeepsInStep();
    void limitBandsOnTheChartAreAsked();
    void exitAndEscapeCloseWhatTheySay();

  private:
    template <typename T>
    T* child(const QString& name) const {
        return orvex::test::namedChild<T>(*window_, name);
    }
    void select(int index) {
        child<QRadioButton>(QStringLiteral("Option1_%1").arg(index))->click();
    }

    std::unique_ptr<orvex::test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    QStringList messages_;
};

void LimitsWindowTest::init() {
    dir_ = std::make_unique<orvex::test::TempDir>();
    window_ = std::make_unique<MainWindow>();
    messages_.clear();
    window_->setMessageHook([this](QMessageBox::Icon, const QString& text) { messages_ << text; });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(window_->openLog(QString::fromStdString(dir_->writeLog("low.log", lowBatteryLog()))));
}

void LimitsWindowTest::cleanup() {
    window_.reset();
    dir_.reset();
}

void LimitsWindowTest::valueBoxesAndTabsShowTheCurrentState() {
    QCOMPARE(window_->limitState(33), LimitState::YellowLow);  // the last value, 3.3532
    auto* box = child<QLineEdit>(QStringLiteral("Text1_33"));
    QCOMPARE(box->text(), QStringLiteral("3.35"));  // the text itself is unchanged
    QCOMPARE(box->palette().color(QPalette::Base),
             orvex::ui::limitBackground(LimitState::YellowLow));
    int visibleMarkers = 0;
    for (QAction* a : box->actions()) visibleMarkers += a->isVisible() && !a->icon().isNull();
    QCOMPARE(visibleMarkers, 1);  // a shape, not colour alone
    QVERIFY(box->toolTip().contains(QStringLiteral("below 3.5")));
    QCOMPARE(window_->limitState(70), LimitState::Normal);

    auto* tabs = child<QTabWidget>(QStringLiteral("Beacon"));
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->tabIcon(i).isNull(), tabs->tabText(i) != QStringLiteral("EPS Battery"));
    }
    // A looser user file clears the marks.
    window_->useLimitsFile(
        QString::fromStdString(dir_->writeFile("loose.toml", "[33]\nred_low = 3.0\n")));
    QCOMPARE(window_->limitState(33), LimitState::Normal);
    QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
    for (int i = 0; i < tabs->count(); ++i) QVERIFY(tabs->tabIcon(i).isNull());
}

void LimitsWindowTest::valuesListLinesAreMarked() {
    select(33);
    QAbstractItemModel* list = child<QListView>(QStringLiteral("List1"))->model();
    QCOMPARE(list->rowCount(), 3);
    QVERIFY(!list->index(0, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(list->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
             orvex::ui::limitBackground(LimitState::RedLow));
    const QFont red = list->index(1, 0).data(Qt::FontRole).value<QFont>();
    QVERIFY(red.bold() && red.underline());  // a mark beside the colour
    QVERIFY(!list->index(0, 0).data(Qt::FontRole).isValid());
    QCOMPARE(list->index(2, 0).data(Qt::BackgroundRole).value<QColor>(),
             orvex::ui::limitBackground(LimitState::YellowLow));
    QCOMPARE(list->index(1, 0).data().toString(),
             QStringLiteral("17.03.2012 10:00:03 UTC:   3.1732 V"));
    // The shape of the value boxes beside the line too, and legible at a line's height: drawn
    // for that size, its sign is a stroke of several pixels in the state's text colour.
    QVERIFY(!list->index(0, 0).data(Qt::DecorationRole).isValid());
    for (const LimitState state : {LimitState::RedLow, LimitState::YellowLow, LimitState::RedHigh,
                                   LimitState::YellowHigh, LimitState::Changed}) {
        const QIcon icon = orvex::ui::limitIcon(state);
        QVERIFY(icon.availableSizes().contains(QSize(13, 13)));
        const QImage mark = icon.pixmap(QSize(13, 13)).toImage();
        const QColor sign = orvex::ui::limitForeground(state);
        int signPixels = 0, shapePixels = 0;
        for (int y = 0; y < mark.height(); ++y) {
            for (int x = 0; x < mark.width(); ++x) {
                const QColor c = mark.pixelColor(x, y);
                signPixels += c.alpha() > 200 && std::abs(c.lightness() - sign.lightness()) < 40;
                shapePixels += c.alpha() > 200;
            }
        }
        QVERIFY2(signPixels >= 8, qPrintable(QString::number(signPixels)));
        QVERIFY2(shapePixels >= 50, qPrintable(QString::number(shapePixels)));
    }
    QVERIFY(!list->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

void LimitsWindowTest::limitsPanelListsAndSignalsExcursions() {
    window_->showLimitsPanel();
    orvex::ui::LimitsPanel* panel = window_->limitsPanel();
    QVERIFY(panel != nullptr);
    auto* table = panel->findChild<QTableWidget*>(QStringLiteral("LimitsTable"));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("33 Battery Voltage"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("red-low"));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("3.1732 V"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("below 3.3 V"));
    // The battery's newest value is still out of its limits: the excursion has not ended.
    QVERIFY(table->item(0, 3)->text().endsWith(QStringLiteral("still out at the end")));
    QCOMPARE(table->item(0, 6)->text(), QStringLiteral("2"));
    QSignalSpy spy(panel, &orvex::ui::LimitsPanel::excursionActivated);
    panel->activate(0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toInt(), 33);
    QCOMPARE(spy[0][1].toDateTime().toSecsSinceEpoch(), kT0 / 1000 + 3);
    QCOMPARE(spy[0][2].toDateTime().toSecsSinceEpoch(), kT0 / 1000 + 4);
    // The main window follows: parameter 33 selected, its first frame current in the list.
    QVERIFY(child<QRadioButton>(QStringLiteral("Option1_33"))->isChecked());
    QCOMPARE(child<QListView>(QStringLiteral("List1"))->currentIndex().row(), 1);
}

// Finding the excursions walks every limited parameter over the whole log: done while the panel
// is open, not for a log merely opened; the value marks read the current states either way.
void LimitsWindowTest::excursionsAreFoundWhileThePanelListsThem() {
    const orvex::LimitView& view = window_->limitView();
    QVERIFY(!view.keepsExcursions());
    QVERIFY(view.excursions().empty());
    QCOMPARE(window_->limitState(33), LimitState::YellowLow);
    window_->showLimitsPanel();
    QVERIFY(view.keepsExcursions());
    QCOMPARE(view.excursions().size(), std::size_t{1});
    window_->limitsPanel()->close();  // deleted on close
    QTRY_VERIFY(window_->limitsPanel() == nullptr);
    QVERIFY(!view.keepsExcursions());
    QVERIFY(view.excursions().empty());
    // Another log opened while the panel is closed; opened again, the panel finds its excursions.
    QVERIFY(window_->openLog(QString::fromStdString(dir_->writeLog("again.log", lowBatteryLog()))));
    QVERIFY(view.excursions().empty());
    window_->showLimitsPanel();
    auto* table = window_->limitsPanel()->findChild<QTableWidget*>(QStringLiteral("LimitsTable"));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("33 Battery Voltage"));
}

void LimitsWindowTest::excursionMovesThePlotWorkspaceWhichDrawsTheBounds() {
    window_->showPlotsWindow();
    orvex::ui::PlotCanvas* canvas = window_->plotsWindow()->canvas();
    QVERIFY(canvas->layout().panels.empty());
    window_->showLimitsPanel();
    window_->limitsPanel()->activate(0);  // battery voltage, frames 2 and 3
    QCOMPARE(canvas->layout().panels.size(), std::size_t(1));
    QCOMPARE(canvas->layout().panels[0].traces.front().index, 33);
    const orvex::TimeRange range = canvas->timeRange();
    QCOMPARE(range.from, static_cast<double>(kT0 / 1000 + 3 - 60));
    QCOMPARE(range.to, static_cast<double>(kT0 / 1000 + 4 + 60));
    // The shipped bounds of 33 drawn as lines, and a user file's bounds once it is read.
    QCOMPARE(canvas->limitLines(0, 33), (std::vector<double>{3.3, 3.5, 4.2, 4.25}));
    window_->useLimitsFile(
        QString::fromStdString(dir_->writeFile("loose.toml", "[33]\nred_low = 3.0\n")));
    QCOMPARE(canvas->limitLines(0, 33), (std::vector<double>{3.0}));
    // A second activation with the parameter already plotted adds no panel.
    window_->useLimitsFile(QString());
    window_->showLimitsPanel();
    window_->limitsPanel()->activate(0);
    QCOMPARE(canvas->layout().panels.size(), std::size_t(1));
}

void LimitsWindowTest::inspectorShowsTheFrameAndSteps() {
    select(33);
    window_->inspectSeriesLine(1);
    orvex::ui::FrameInspector* inspector = window_->frameInspector();
    QVERIFY(inspector != nullptr);
    QCOMPARE(inspector->inspection().slot, std::size_t(4));
    auto* grid = inspector->findChild<QTableWidget*>(QStringLiteral("InspectorBytes"));
    QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("[B4]"));  // byte 11
    QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("00"));
    auto* details = inspector->findChild<QLabel*>(QStringLiteral("InspectorDetails"));
    QVERIFY(details->text().contains(QStringLiteral("180 \u00D7 0.018 \u2212 0.0668 = 3.1732")));
    QTest::keyClick(inspector, Qt::Key_Right);
    QCOMPARE(inspector->inspection().slot, std::size_t(5));
    QTest::keyClick(inspector, Qt::Key_Right);  // the last frame of the packet: stays
    QCOMPARE(inspector->inspection().slot, std::size_t(5));
    QTest::keyClick(inspector, Qt::Key_Left);
    QTest::keyClick(inspector, Qt::Key_Left);  // skips the OBC frame in slot 3
    QCOMPARE(inspector->inspection().slot, std::size_t(2));
}

void LimitsWindowTest::malformedUserFileIsReportedAndShippedLimitsApply() {
    const std::string file = dir_->writeFile("bad.toml", "[33]\nred_low = \"low\"\n");
    window_->useLimitsFile(QString::fromStdString(file));
    // Said from the event loop: a generous bound for a loaded machine, ended by the message.
    QTRY_COMPARE_WITH_TIMEOUT(messages_.size(), 1, 60000);
    QVERIFY(
        messages_[0].contains(QString::fromStdString(file + ":2:11: red_low must be a number")));
    QVERIFY(messages_[0].contains(QStringLiteral("the shipped limits apply")));
    QCOMPARE(window_->limitState(33), LimitState::YellowLow);
    window_->showLimitsPanel();
    auto* message = window_->limitsPanel()->findChild<QLabel*>(QStringLiteral("LimitsMessage"));
    QVERIFY(message->isVisibleTo(window_->limitsPanel()));
}

void LimitsWindowTest::excursionBringsItsPageAndTheInspectorKeepsInStep() {
    auto* tabs = child<QTabWidget>(QStringLiteral("Beacon"));
    const auto pageOf = [&](int index) {
        auto* option = child<QRadioButton>(QStringLiteral("Option1_%1").arg(index));
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(option)) return i;
        return -1;
    };
    select(305);  // Active OBC, on the OBC page
    tabs->setCurrentIndex(pageOf(305));
    QVERIFY(pageOf(33) != pageOf(305));
    window_->showLimitsPanel();
    window_->limitsPanel()->activate(0);
    QCOMPARE(tabs->currentIndex(), pageOf(33));  // its ticked selector in view
    QVERIFY(child<QRadioButton>(QStringLiteral("Option1_33"))->isVisibleTo(window_.get()));

    // Ctrl+B without a line of the values list: the newest frame of the parameter.
    auto* list = child<QListView>(QStringLiteral("List1"));
    list->setCurrentIndex(QModelIndex());
    child<QAction>(QStringLiteral("MenuInspectValue"))->trigger();
    orvex::ui::FrameInspector* inspector = window_->frameInspector();
    QVERIFY(inspector != nullptr);
    QCOMPARE(inspector->inspection().index, 33);
    QCOMPARE(inspector->inspection().slot, std::size_t(5));
    auto* details = inspector->findChild<QLabel*>(QStringLiteral("InspectorDetails"));
    QVERIFY(details->text().contains(QStringLiteral("This frame's value")));
    QVERIFY(!details->text().contains(QStringLiteral("Current value")));
    // The open inspector follows the line and the parameter chosen.
    list->setCurrentIndex(list->model()->index(0, 0));
    QCOMPARE(inspector->inspection().slot, std::size_t(2));
    select(305);
    QCOMPARE(inspector->inspection().index, 305);
    QCOMPARE(inspector->inspection().slot, std::size_t(3));
}

void LimitsWindowTest::limitBandsOnTheChartAreAsked() {
    auto* bands = child<QAction>(QStringLiteral("MenuViewLimitBands"));
    auto* chart = child<orvex::ui::ChartView>(QStringLiteral("MSChart1"));
    QVERIFY(bands->isCheckable() && !bands->isChecked());  // off at first start
    select(33);
    QVERIFY(chart->limitBandValues().empty());
    QCOMPARE(chart->markedPoints(), 0);
    const int graphs = chart->plot()->graphCount();
    const int points = chart->pointCount();
    const QVector<QString> labels = chart->tickLabels();
    const QCPRange values = chart->plot()->yAxis->range();
    bands->setChecked(true);
    QCOMPARE(chart->limitBandValues(), (std::vector<double>{3.3, 3.5, 4.2, 4.25}));
    QCOMPARE(chart->markedPoints(), 2);  // 3.1732 and 3.3532
    // The series, axes and texts are those of the chart without bands.
    QCOMPARE(chart->pointCount(), points);
    QCOMPARE(chart->tickLabels(), labels);
    QCOMPARE(chart->plot()->yAxis->range(), values);
    QVERIFY(QSettings(QStringLiteral("orvex"), QStringLiteral("orvex-decoder"))
                .value(QStringLiteral("chart/limitBands"))
                .toBool());
    {
        MainWindow second;  // remembered
        QVERIFY(orvex::test::namedChild<QAction>(second, QStringLiteral("MenuViewLimitBands"))
                    ->isChecked());
    }
    select(305);  // no bounds broken there
    QCOMPARE(chart->markedPoints(), 0);
    bands->setChecked(false);
    select(33);
    QVERIFY(chart->limitBandValues().empty());
    QCOMPARE(chart->plot()->graphCount(), graphs);
}

void LimitsWindowTest::exitAndEscapeCloseWhatTheySay() {
    // Each File menu command has a letter of its own.
    QSet<QChar> letters;
    for (QAction* a : child<QMenu>(QStringLiteral("MnuFile"))->actions()) {
        const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
        if (a->isSeparator() || amp < 0) continue;
        const QChar letter = a->text().at(amp + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(a->text()));
        letters.insert(letter);
    }
    const std::vector<std::pair<QString, std::function<QWidget*()>>> windows = {
        {QStringLiteral("limits"),
         [&]() -> QWidget* {
             window_->showLimitsPanel();
             return window_->limitsPanel();
         }},
        {QStringLiteral("plots"),
         [&]() -> QWidget* {
             window_->showPlotsWindow();
             return window_->plotsWindow();
         }},
    };
    for (const auto& [name, open] : windows) {
        QWidget* w = open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(!w->isVisible(), qPrintable(name), 60000);
    }
    // Exit ends the program: no window of it stays open.
    for (const auto& [name, open] : windows) open();
    select(33);
    window_->inspectSeriesLine(0);
    child<QAction>(QStringLiteral("MenuFileExit"))->trigger();
    QVERIFY(!window_->isVisible());
    QVERIFY(!window_->limitsPanel() || !window_->limitsPanel()->isVisible());
    QVERIFY(!window_->plotsWindow()->isVisible());
    QVERIFY(!window_->frameInspector() || !window_->frameInspector()->isVisible());
    QVERIFY(QApplication::topLevelWidgets().size() > 0);
    // (An open about box or CSV dialog keeps the program running, as it always has.)
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || w->inherits("QMenu"), qPrintable(w->objectName()));
}

ORVEX_WINDOW_TEST(LimitsWindowTest)
#include "limits_window_test.moc"
