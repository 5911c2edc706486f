// File → Follow log on the offscreen platform: the log grows and the watcher reports it (the
// signal the system sends), and the window shows the new frames: counters, lists that keep their
// place unless at the end, a chart that keeps its zoom, a frame selector whose maximum grows,
// value boxes, the status row; an empty log waits; a shortened, emptied, rotated log is read
// again from its start, a FIFO in its place is refused without blocking.
#include <qcustomplot.h>
#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "session/log_follow.h"
#include "test_support.h"
#include "ui/chart_view.h"
#include "ui/frame_selector.h"
#include "ui/log_follower.h"
#include "ui/main_window.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::ui::MainWindow;

using orvex::test::clickOption;

namespace {

const long long kT0 = orvex::test::unixMs(2012, 3, 17, 10, 0, 0);

// The longest a wait for the event loop may take before the test gives up; every wait ends as
// soon as what it waits for holds. Generous: CI runs the suite two at a time, under sanitizers.
constexpr int kPatienceMs = 60000;

// A reference, then n battery packets (battery voltage from byte 11) and solar-array packets,
// a beacon now and then; starting at frame first.
std::string frames(int first, int n) {
    using orvex::test::packetLine;
    std::string text;
    if (first == 0) text += orvex::test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0) + "\r\n";
    for (int k = first; k < first + n; ++k) {
        const long long t = kT0 + 1000LL + k * 4000LL;
        text +=
            packetLine(0x02, 0x19, t, {{11, static_cast<std::uint8_t>(100 + k % 100)}}) + "\r\n";
        text +=
            packetLine(0x02, 0x1B, t + 1000, {{19, static_cast<std::uint8_t>(k % 120)}}) + "\r\n";
        if (k % 10 == 9)
            text += orvex::test::beaconLine(t + 2000, "ORVEX-1 IN ORBIT ALL NOMINAL") + "\r\n";
    }
    return text;
}

}  // namespace

class FollowWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void followIsOnByDefaultWithItsKey();
    void newFramesAppearWhereTheUserLooks();
    void aListOutOfViewGoesToItsEndWhenShown();
    void aHalfWrittenLineWaitsForItsEnd();
    void emptyLogWaitsForFrames();
    void shortenedLogIsReadAgain();
    void followOffLeavesTheLogAlone();
    void pollFindsChangesTheWatcherMissed();

  private:
    template <typename T>
    T* child(const QString& name) const {
        return orvex::test::namedChild<T>(*window_, name);
    }
    void append(const std::string& text) {
        std::ofstream(path_.toStdString(), std::ios::binary | std::ios::app) << text;
    }
    // What the system does when the file changes.
    void signalChange() {
        QMetaObject::invokeMethod(&window_->follower()->watcher(), "fileChanged",
                                  Qt::DirectConnection, Q_ARG(QString, path_));
    }
    int rows(const char* list) const { return child<QListView>(list)->model()->rowCount(); }
    QString status() const { return child<QLabel>(QStringLiteral("FollowStatus"))->text(); }
    // hh:mm:ss of the last frame's time.
    QString lastFrameTime() const {
        const orvex::FrameStore& store = window_->session().frames;
        return QString::fromStdString(store.timeLabel(store.count()).str()).right(8);
    }
    QString frameCount() const { return child<QLabel>(QStringLiteral("Label1"))->text(); }

    std::unique_ptr<orvex::test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    QStringList messages_;
    QString path_;
};

void FollowWindowTest::init() {
    dir_ = std::make_unique<orvex::test::TempDir>();
    path_ = QString::fromStdString(dir_->writeFile("live.log", frames(0, 30)));
    window_ = std::make_unique<MainWindow>();
    window_->setMessageHook([this](QMessageBox::Icon, const QString& text) { messages_ << text; });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void FollowWindowTest::cleanup() {
    window_.reset();
    dir_.reset();
    messages_.clear();
}

void FollowWindowTest::followIsOnByDefaultWithItsKey() {
    const MainWindow fresh;
    QVERIFY(fresh.findChild<QAction*>(QStringLiteral("MenuFileFollow"))->isChecked());
    QVERIFY(fresh.following());
    auto* follow = child<QAction>(QStringLiteral("MenuFileFollow"));
    QVERIFY(follow->isCheckable());
    QVERIFY(follow->isChecked());
    QCOMPARE(follow->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(follow->text(), QStringLiteral("Follo&w log"));
    QVERIFY(window_->openLog(path_));
    QVERIFY(orvex::isFollowing(window_->session()));
    QCOMPARE(status(), QStringLiteral("following · last frame ") + lastFrameTime());
}

void FollowWindowTest::newFramesAppearWhereTheUserLooks() {
    QVERIFY(window_->openLog(path_));
    QCOMPARE(frameCount(), QStringLiteral("64 frames"));
    const int beacons = rows("List4");
    auto* battery = child<QRadioButton>(QStringLiteral("Option1_33"));
    child<QTabWidget>(QStringLiteral("Beacon"))->setCurrentWidget(battery->parentWidget());
    clickOption(battery);
    QCOMPARE(rows("List1"), 30);
    // The values list scrolled to its top, the chart zoomed in.
    auto* list1 = child<QListView>(QStringLiteral("List1"));
    // The list lays itself out in the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(list1->verticalScrollBar()->maximum() > 0, kPatienceMs);
    list1->scrollToTop();
    auto* chart = child<orvex::ui::ChartView>(QStringLiteral("MSChart1"));
    chart->plot()->xAxis->setRange(3.5, 12.5);
    QVERIFY(chart->isZoomed());

    append(frames(30, 20));
    signalChange();
    QCOMPARE(frameCount(), QStringLiteral("106 frames"));
    QCOMPARE(rows("List1"), 50);
    QCOMPARE(list1->verticalScrollBar()->value(), 0);
    QCOMPARE(rows("List4"), beacons + 2);
    QCOMPARE(chart->pointCount(), 50);
    QCOMPARE(chart->plot()->xAxis->range().lower, 3.5);
    QCOMPARE(chart->plot()->xAxis->range().upper, 12.5);
    const QString lastValue = child<QLineEdit>(QStringLiteral("Text1_33"))->text();
    QVERIFY(!lastValue.isEmpty());
    QCOMPARE(status(), QStringLiteral("following · last frame ") + lastFrameTime());

    // At the end of the list, it stays at the end.
    list1->scrollToBottom();
    QTest::qWait(20);
    const int before = list1->verticalScrollBar()->maximum();
    append(frames(50, 20));
    signalChange();
    QCOMPARE(rows("List1"), 70);
    QVERIFY(list1->verticalScrollBar()->maximum() > before);
    QCOMPARE(list1->verticalScrollBar()->value(), list1->verticalScrollBar()->maximum());
    QVERIFY(child<QLineEdit>(QStringLiteral("Text1_33"))->text() != lastValue);
}

void FollowWindowTest::aListOutOfViewGoesToItsEndWhenShown() {
    path_ = QString::fromStdString(dir_->writeFile("beacons.log", frames(0, 200)));
    QVERIFY(window_->openLog(path_));
    auto* tabs = child<QTabWidget>(QStringLiteral("Beacon"));
    auto* beacons = child<QListView>(QStringLiteral("List4"));
    tabs->setCurrentWidget(beacons->parentWidget());
    // The list lays itself out in the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(beacons->verticalScrollBar()->maximum() > 0, kPatienceMs);
    beacons->scrollToBottom();
    const int before = beacons->verticalScrollBar()->maximum();
    tabs->setCurrentIndex(1);  // "EPS Battery": the beacon list is out of view
    QVERIFY(!beacons->isVisible());
    append(frames(200, 100));
    signalChange();
    QCOMPARE(rows("List4"), 30);
    tabs->setCurrentWidget(beacons->parentWidget());
    QTRY_VERIFY_WITH_TIMEOUT(beacons->verticalScrollBar()->maximum() > before, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(beacons->verticalScrollBar()->value(),
                              beacons->verticalScrollBar()->maximum(), kPatienceMs);

    // Scrolled away from the end, it stays where it was.
    beacons->scrollToTop();
    tabs->setCurrentIndex(1);
    append(frames(300, 100));
    signalChange();
    tabs->setCurrentWidget(beacons->parentWidget());
    QTest::qWait(20);
    QCOMPARE(beacons->verticalScrollBar()->value(), 0);
}

void FollowWindowTest::aHalfWrittenLineWaitsForItsEnd() {
    QVERIFY(window_->openLog(path_));
    auto* panel = child<QRadioButton>(QStringLiteral("Option1_98"));
    child<QTabWidget>(QStringLiteral("Beacon"))->setCurrentWidget(panel->parentWidget());
    clickOption(panel);
    auto* selector = child<orvex::ui::FrameSelector>(QStringLiteral("HScroll1"));
    QCOMPARE(selector->maximum(), 30);
    const std::string more = frames(30, 5);
    const std::size_t cut = more.size() - 10;
    append(more.substr(0, cut));
    signalChange();
    QCOMPARE(selector->maximum(), 34);  // the fifth solar-array line is not complete yet
    append(more.substr(cut));
    signalChange();
    QCOMPARE(selector->maximum(), 35);
    QVERIFY(selector->isVisible());
}

void FollowWindowTest::emptyLogWaitsForFrames() {
    path_ = QString::fromStdString(dir_->writeFile("empty.log", ""));
    QVERIFY(window_->openLog(path_));
    QVERIFY(messages_.isEmpty());
    QCOMPARE(status(), QStringLiteral("following · waiting for frames"));
    append(frames(0, 3));
    signalChange();
    QCOMPARE(frameCount(), QStringLiteral("7 frames"));
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text4"))->text(), path_);
}

void FollowWindowTest::shortenedLogIsReadAgain() {
    QVERIFY(window_->openLog(path_));
    std::ofstream(path_.toStdString(), std::ios::binary | std::ios::trunc) << frames(0, 4);
    signalChange();
    QCOMPARE(frameCount(), QStringLiteral("9 frames"));
    QVERIFY2(status().contains(QStringLiteral("read again from the start")), qPrintable(status()));
    // Cut to nothing: the window empties and waits; the first frames after it all arrive.
    std::filesystem::resize_file(path_.toStdString(), 0);
    signalChange();
    QCOMPARE(frameCount(), QString());
    QVERIFY2(status().endsWith(QStringLiteral("following · waiting for frames")),
             qPrintable(status()));
    append(frames(0, 2));
    signalChange();
    QCOMPARE(frameCount(), QStringLiteral("5 frames"));
    // Rotated: the name holds no file for a while, then the new file is read from its start.
    std::filesystem::rename(path_.toStdString(), path_.toStdString() + ".1");
    signalChange();
    QVERIFY2(status().contains(QStringLiteral("is missing")), qPrintable(status()));
    QCOMPARE(frameCount(), QStringLiteral("5 frames"));
    append(frames(0, 3));
    signalChange();
    QCOMPARE(frameCount(), QStringLiteral("7 frames"));
    QVERIFY2(status().contains(QStringLiteral("replaced by another file")), qPrintable(status()));
    // A FIFO in its place: refused without the window waiting for a writer; what is shown stays.
    std::filesystem::remove(path_.toStdString());
    QCOMPARE(::mkfifo(path_.toUtf8().constData(), 0600), 0);
    signalChange();
    QVERIFY2(status().contains(QStringLiteral("not a regular file")), qPrintable(status()));
    QCOMPARE(frameCount(), QStringLiteral("7 frames"));
    // Gone through the grace period: deleted, and what was shown stays.
    std::filesystem::remove(path_.toStdString());
    orvex::setMissingGrace(window_->session(), std::chrono::milliseconds(0));
    signalChange();
    QVERIFY2(status().contains(QStringLiteral("was deleted")), qPrintable(status()));
    QCOMPARE(frameCount(), QStringLiteral("7 frames"));
}

void FollowWindowTest::followOffLeavesTheLogAlone() {
    QVERIFY(window_->openLog(path_));
    child<QAction>(QStringLiteral("MenuFileFollow"))->setChecked(false);
    QCOMPARE(status(), QString());
    append(frames(30, 5));
    signalChange();
    QCOMPARE(frameCount(), QStringLiteral("64 frames"));
    child<QAction>(QStringLiteral("MenuFileFollow"))->setChecked(true);
    QCOMPARE(frameCount(), QStringLiteral("74 frames"));
}

void FollowWindowTest::pollFindsChangesTheWatcherMissed() {
    QVERIFY(window_->openLog(path_));
    window_->follower()->watcher().removePaths(window_->follower()->watcher().files());
    append(frames(30, 1));
    // The poll comes once a second; the patience only has to outlast a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(frameCount(), QStringLiteral("66 frames"), kPatienceMs);
}

ORVEX_WINDOW_TEST(FollowWindowTest)
#include "follow_window_test.moc"
