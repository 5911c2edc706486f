// Opening is atomic in the window: every way of opening (File → Open, Open Folder, a drop of a
// file, of a folder or of several files, the command line's logs) with Follow log on and off,
// for a log that loads and for files that are refused (a binary file with line ends, a binary
// file without one, a folder whose only log is binary). The shown log changes only when the new
// one loaded; a refused one leaves the log, the counters, the log field, the status row and the
// following as they were, and says why.
#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

#include "session/log_follow.h"
#include "test_support.h"
#include "ui/main_window.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::ui::MainWindow;

namespace {

const long long kT0 = orvex::test::unixMs(2012, 3, 17, 10, 0, 0);

std::string frames(int n, long long start) {
    std::string text = orvex::test::referenceLine(start, 2012, 3, 17, 10, 0, 0) + "\r\n";
    for (int k = 1; k < n; ++k) {
        text += orvex::test::packetLine(0x02, 0x19, start + k * 2000LL,
                                        {{11, static_cast<std::uint8_t>(100 + k)}}) +
                "\r\n";
    }
    return text;
}

// size random bytes without digits (a digit at column 145 would make a receive time); with
// line ends or without any.
std::string binary(std::size_t size, bool lineEnds) {
    std::mt19937 random(21);
    std::string bytes;
    while (bytes.size() < size) {
        auto c = static_cast<char>(random() % 256);
        if ((c >= '0' && c <= '9') || (!lineEnds && (c == '\n' || c == '\r'))) continue;
        bytes += c;
    }
    return bytes;
}

// How the user opens a path.
enum class Entry { Open, OpenFolder, DropFile, DropFolder, DropSeveral, CommandLine };

const char* nameOf(Entry e) {
    switch (e) {
        case Entry::Open:
            return "File > Open";
        case Entry::OpenFolder:
            return "File > Open Folder";
        case Entry::DropFile:
            return "a dropped file";
        case Entry::DropFolder:
            return "a dropped folder";
        case Entry::DropSeveral:
            return "two dropped files";
        case Entry::CommandLine:
            return "the command line";
    }
    return "";
}

}  // namespace

class OpeningWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void aRefusedFileLeavesEverythingAsItWas_data();
    void aRefusedFileLeavesEverythingAsItWas();
    void aGoodLogReplacesTheShownOne_data();
    void aGoodLogReplacesTheShownOne();

  private:
    struct Shown {
        std::string logPath;
        std::size_t frames = 0;
        bool following = false;
        QString label1, text4, status;
        bool operator==(const Shown&) const = default;
    };
    Shown shown(MainWindow& w) const {
        return {w.session().logPath,
                w.session().frames.count(),
                orvex::isFollowing(w.session()),
                orvex::test::namedChild<QLabel>(w, QStringLiteral("Label1"))->text(),
                orvex::test::namedChild<QLineEdit>(w, QStringLiteral("Text4"))->text(),
                orvex::test::namedChild<QLabel>(w, QStringLiteral("FollowStatus"))->text()};
    }
    // Opens through entry what path (a file, or a folder for the folder entries) stands for.
    void open(MainWindow& w, Entry entry, const QString& path, const QString& second);
    void drop(MainWindow& w, const QList<QUrl>& urls);
    void table();
};

void OpeningWindowTest::drop(MainWindow& w, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint centre = w.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

void OpeningWindowTest::open(MainWindow& w, Entry entry, const QString& path,
                             const QString& second) {
    switch (entry) {
        case Entry::Open:
            w.setFileChooser([path] { return path; });
            orvex::test::namedChild<QAction>(w, QStringLiteral("MenuFileOpen"))->trigger();
            return;
        case Entry::OpenFolder:
            w.setFolderChooser([path] { return path; });
            orvex::test::namedChild<QAction>(w, QStringLiteral("MenuFileOpenFolder"))->trigger();
            return;
        case Entry::DropFile:
        case Entry::DropFolder:
            drop(w, {QUrl::fromLocalFile(path)});
            return;
        case Entry::DropSeveral:
            drop(w, {QUrl::fromLocalFile(path), QUrl::fromLocalFile(second)});
            return;
        case Entry::CommandLine:
            w.openLogs({path});
            return;
    }
}

// Every entry with Follow log on and off; the refused cases name what is dropped or chosen.
void OpeningWindowTest::table() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("follow");
    for (const Entry e : {Entry::Open, Entry::OpenFolder, Entry::DropFile, Entry::DropFolder,
                          Entry::DropSeveral, Entry::CommandLine}) {
        for (const bool follow : {true, false}) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1, Follow log %2")
                               .arg(QString::fromLatin1(nameOf(e)),
                                    follow ? QStringLiteral("on") : QStringLiteral("off"))))
                << static_cast<int>(e) << follow;
        }
    }
}

void OpeningWindowTest::aRefusedFileLeavesEverythingAsItWas_data() {
    table();
}

void OpeningWindowTest::aRefusedFileLeavesEverythingAsItWas() {
    QFETCH(int, entry);
    QFETCH(bool, follow);
    const auto e = static_cast<Entry>(entry);
    const bool folder = e == Entry::OpenFolder || e == Entry::DropFolder;
    // A binary file with line ends; one without any line end, longer than any log line.
    for (const bool lineEnds : {true, false}) {
        orvex::test::TempDir dir;
        const QString shownLog = QString::fromStdString(dir.writeFile("a.log", frames(40, kT0)));
        std::filesystem::create_directory(dir.path() / "bad");
        const QString bad = QString::fromStdString(
            dir.writeFile(folder ? "bad/bad.log" : "bad.log", binary(200'000, lineEnds)));
        // Dropped together with a good log, the binary file alone refuses the drop.
        const QString other = QString::fromStdString(dir.writeFile("c.log", frames(10, kT0)));
        MainWindow w;
        QStringList messages;
        w.setMessageHook([&messages](QMessageBox::Icon, const QString& text) { messages << text; });
        w.findChild<QAction*>(QStringLiteral("MenuFileFollow"))->setChecked(follow);
        QVERIFY(w.openLog(shownLog));
        QVERIFY(messages.isEmpty());
        const Shown before = shown(w);
        QCOMPARE(before.following, follow);

        open(w, e, folder ? QString::fromStdString((dir.path() / "bad").string()) : bad, other);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().contains(QStringLiteral("bad.log is not a telemetry log")),
                 qPrintable(messages.front()));
        QVERIFY2(shown(w) == before, qPrintable(shown(w).text4 + " / " + shown(w).status));
        // Still following the log that stayed: it grows, and the window shows it.
        if (!follow) continue;
        std::ofstream(shownLog.toStdString(), std::ios::binary | std::ios::app)
            << frames(5, kT0 + 200'000);
        w.readFollowedLog();
        QCOMPARE(w.session().frames.count(), before.frames + 5);
    }
}

void OpeningWindowTest::aGoodLogReplacesTheShownOne_data() {
    table();
}

void OpeningWindowTest::aGoodLogReplacesTheShownOne() {
    QFETCH(int, entry);
    QFETCH(bool, follow);
    const auto e = static_cast<Entry>(entry);
    const bool folder = e == Entry::OpenFolder || e == Entry::DropFolder;
    orvex::test::TempDir dir;
    const QString shownLog = QString::fromStdString(dir.writeFile("a.log", frames(40, kT0)));
    std::filesystem::create_directory(dir.path() / "pass");
    const QString good = QString::fromStdString(
        dir.writeFile(folder ? "pass/good.log" : "good.log", frames(25, kT0 + 500'000)));
    const QString second =
        QString::fromStdString(dir.writeFile("second.log", frames(10, kT0 + 900'000)));
    MainWindow w;
    QStringList messages;
    w.setMessageHook([&messages](QMessageBox::Icon, const QString& text) { messages << text; });
    w.findChild<QAction*>(QStringLiteral("MenuFileFollow"))->setChecked(follow);
    QVERIFY(w.openLog(shownLog));

    open(w, e, folder ? QString::fromStdString((dir.path() / "pass").string()) : good, second);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    const Shown now = shown(w);
    const std::size_t expected = e == Entry::DropSeveral ? 35 : 25;
    QCOMPARE(now.frames, expected);
    QCOMPARE(now.label1, QStringLiteral("%1 frames").arg(expected));
    // One log is followed when Follow log is on; several logs or a folder never are.
    const bool one = !folder && e != Entry::DropSeveral;
    QCOMPARE(now.following, follow && one);
    if (now.following) {
        QCOMPARE(QString::fromStdString(now.logPath), good);
        QVERIFY2(now.status.startsWith(QStringLiteral("following · last frame")),
                 qPrintable(now.status));
    } else {
        QCOMPARE(now.status, QString());
    }
}

ORVEX_WINDOW_TEST(OpeningWindowTest)
#include "opening_window_test.moc"
