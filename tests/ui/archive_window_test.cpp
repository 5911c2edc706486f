// Several logs in the main window: opened together, as a folder or dropped; the Logs window; the
// CSV export of an archive asking where its files go.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "test_support.h"
#include "ui/csv_dialog.h"
#include "ui/logs_dialog.h"
#include "ui/main_window.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::ui::MainWindow;

namespace {

// Start of every simulated pass; all frame times are offsets from it.
const long long kT0 = orvex::test::unixMs(2012, 3, 17, 10, 0, 0);

// A pass of six EPS #3 frames; the second station hears it 1.2 s later and misses two.
std::vector<std::string> pass(long long shiftMs, bool second) {
    // Starts with a clock reference at the shifted start, then frames at 5, 10, up to 30 s. The
    // second station skips k = 3 and 6, giving five lines against seven. Byte 19 varies with k, so
    // each frame's bytes differ within a pass while both stations' copies of the same k match.
    std::vector<std::string> lines{
        orvex::test::referenceLine(kT0 + shiftMs, 2012, 3, 17, 10, 0, 0)};
    for (int k = 1; k <= 6; ++k) {
        if (second && k % 3 == 0) continue;
        lines.push_back(orvex::test::packetLine(0x02, 0x1B, kT0 + k * 5000 + shiftMs,
                                                {{19, static_cast<std::uint8_t>(90 + k)}}));
    }
    return lines;
}

}  // namespace

// Each private slot is a test case, and init and cleanup run around every one, so each test gets
// its own folder and window.
class ArchiveWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void severalFilesOpenAsOneTimeline();
    void aFolderOpensFromTheMenuOrByDropping();
    void droppedFilesOpenTogether();
    void logsWindowListsEachFile();
    void keepingDuplicatesLoadsAgain();
    void csvOfAnArchiveAsksWhereItGoes();
    void loadReportNamesFileAndLine();

  private:
    template <typename T>
    T* child(const QString& name) const {
        return orvex::test::namedChild<T>(*window_, name);
    }
    // Text4 holds the opened log's path or an archive's name; Label1 holds the frame count.
    QString text4() const { return child<QLineEdit>(QStringLiteral("Text4"))->text(); }
    QString label1() const { return child<QLabel>(QStringLiteral("Label1"))->text(); }
    void drop(const QList<QUrl>& urls);

    // cleanup resets the window before the folder, so the window is gone by the time the files are
    // removed.
    std::unique_ptr<orvex::test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    QStringList messages_;
    QString folder_, a_, b_;
};

void ArchiveWindowTest::init() {
    dir_ = std::make_unique<orvex::test::TempDir>();
    std::filesystem::create_directories(dir_->path() / "passes");
    a_ = QString::fromStdString(dir_->writeLog("passes/st1.log", pass(0, false)));
    b_ = QString::fromStdString(dir_->writeLog("passes/st2.log", pass(1200, true)));
    folder_ = QString::fromStdString((dir_->path() / "passes").string());
    window_ = std::make_unique<MainWindow>();
    messages_.clear();
    // Messages are collected into messages_ so tests can assert on them; most tests expect none.
    window_->setMessageHook([this](QMessageBox::Icon, const QString& text) { messages_ << text; });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void ArchiveWindowTest::cleanup() {
    window_.reset();
    dir_.reset();
}

void ArchiveWindowTest::drop(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint centre = window_->rect().center();
    // The drag-enter must be accepted before the drop is sent, as a real drag requires.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &event);
}

void ArchiveWindowTest::severalFilesOpenAsOneTimeline() {
    QVERIFY(window_->openLogs({a_, b_}));
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    QCOMPARE(text4(), QStringLiteral("2 logs: st1.log \u2026 st2.log"));
    // There are 12 lines in total. The second station's reference and four frames each lie 1.2 s
    // from the first station's identical bytes, so those 5 go and 7 remain.
    QCOMPARE(label1(), QStringLiteral("7 frames"));  // the second station's copies dropped
    QCOMPARE(window_->session().archive.files.size(), std::size_t{2});
    // Dropping them is normal: said in the status row (and its notices), not in a modal box.
    for (QMessageBox* box : window_->findChildren<QMessageBox*>()) QVERIFY(!box->isVisible());
    auto* status = child<QLabel>(QStringLiteral("FollowStatus"));
    QVERIFY2(status->text().contains(QStringLiteral("5 duplicate frame(s) dropped")),
             qPrintable(status->text()));
    QVERIFY(status->toolTip().contains(QStringLiteral("duplicate frame(s) dropped")));
    // One file alone is a log as ever.
    QVERIFY(window_->openLogs({a_}));
    QCOMPARE(text4(), a_);
    QVERIFY(window_->session().archive.files.empty());
}

void ArchiveWindowTest::aFolderOpensFromTheMenuOrByDropping() {
    window_->setFolderChooser([this] { return folder_; });
    child<QAction>(QStringLiteral("MenuFileOpenFolder"))->trigger();
    QCOMPARE(text4(), folder_);
    QCOMPARE(label1(), QStringLiteral("7 frames"));
    QVERIFY(window_->openLog(a_));
    // Dropping a folder opens it just as the menu does, replacing the single log opened just
    // before.
    drop({QUrl::fromLocalFile(folder_)});
    QCOMPARE(text4(), folder_);
    // A folder without logs is reported and changes nothing.
    const QString empty = QString::fromStdString((dir_->path() / "empty").string());
    std::filesystem::create_directories(empty.toStdString());
    // Fails and leaves the previously opened folder in place.
    QVERIFY(!window_->openFolder(empty));
    QCOMPARE(messages_, QStringList{empty + QStringLiteral(" holds no .log files")});
    QCOMPARE(text4(), folder_);
    // An entry passed over (here a dangling link named *.log) is named in the status row; the
    // folder's logs still open, and no box interrupts.
    messages_.clear();
    // The link points to a file that does not exist, so the folder holds an entry that cannot be
    // read.
    std::filesystem::create_symlink(dir_->path() / "nowhere.log",
                                    dir_->path() / "passes" / "gone.log");
    QVERIFY(window_->openFolder(folder_));
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    QCOMPARE(label1(), QStringLiteral("7 frames"));
    auto* status = child<QLabel>(QStringLiteral("FollowStatus"));
    QVERIFY2(status->toolTip().contains(QStringLiteral("gone.log")), qPrintable(status->toolTip()));
}

void ArchiveWindowTest::droppedFilesOpenTogether() {
    drop({QUrl::fromLocalFile(b_), QUrl::fromLocalFile(a_)});
    // The name follows the order the files were dropped in; the frame count is the same 7 as when
    // opening them the other way round.
    QCOMPARE(text4(), QStringLiteral("2 logs: st2.log \u2026 st1.log"));
    QCOMPARE(label1(), QStringLiteral("7 frames"));
}

void ArchiveWindowTest::logsWindowListsEachFile() {
    QVERIFY(window_->openLogs({a_, b_}));
    child<QAction>(QStringLiteral("MenuFileLogs"))->trigger();
    QVERIFY(window_->logsDialog() != nullptr);
    const QTableWidget* table = window_->logsDialog()->table();
    QCOMPARE(table->rowCount(), 2);
    const auto cell = [table](int row, int column) { return table->item(row, column)->text(); };
    QCOMPARE(cell(0, 0), QStringLiteral("st1.log"));
    QCOMPARE(cell(0, 1), QStringLiteral("7"));
    // The first station's frames run from kT0 to the sixth frame at kT0 + 30 s.
    QCOMPARE(cell(0, 2), QStringLiteral("17.03.2012 10:00:00"));
    QCOMPARE(cell(0, 3), QStringLiteral("17.03.2012 10:00:30"));
    // The second station keeps no frames, and column 5 counts all five of its lines as copies. Its
    // first time, 1.2 s after kT0, is shown in whole seconds.
    QCOMPARE(cell(1, 1), QStringLiteral("0"));
    QCOMPARE(cell(1, 5), QStringLiteral("5"));  // reference and four frames: all copies
    QCOMPARE(cell(1, 2), QStringLiteral("17.03.2012 10:00:01"));
    // The next load lists its own logs.
    QVERIFY(window_->openLog(a_));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(cell(0, 1), QStringLiteral("7"));
}

void ArchiveWindowTest::keepingDuplicatesLoadsAgain() {
    QVERIFY(window_->openLogs({a_, b_}));
    child<QAction>(QStringLiteral("MenuFileKeepDuplicates"))->setChecked(true);
    // Checking the action reloads with nothing dropped, giving 7 + 5 = 12; unchecking it drops the
    // copies again.
    QCOMPARE(label1(), QStringLiteral("12 frames"));
    QCOMPARE(text4(), QStringLiteral("2 logs: st1.log \u2026 st2.log"));
    child<QAction>(QStringLiteral("MenuFileKeepDuplicates"))->setChecked(false);
    QCOMPARE(label1(), QStringLiteral("7 frames"));
}

void ArchiveWindowTest::csvOfAnArchiveAsksWhereItGoes() {
    QVERIFY(window_->openLogs({a_, b_}));
    window_->showCsvDialog();
    orvex::ui::CsvDialog* dialog = window_->csvDialog();
    QString suggested;
    QString answer;
    // The chooser records the suggested prefix and returns answer, where an empty answer stands
    // for cancelling.
    dialog->setPrefixChooser([&](const QString& s) {
        suggested = s;
        return answer;
    });
    dialog->findChild<QCheckBox*>(QStringLiteral("Check9"))->setChecked(true);  // EPS #3
    dialog->generate();  // cancelled: nothing written
    // The suggestion joins the folder with the first and last file names.
    QCOMPARE(suggested, folder_ + QStringLiteral("/st1_to_st2"));
    QVERIFY(!std::filesystem::exists(dir_->path() / "passes" / "st1_to_st2_eps_3.csv"));
    answer = QString::fromStdString((dir_->path() / "week.csv").string());
    dialog->generate();
    // From the answer week.csv, the written name keeps "week" and appends the suffix for the
    // checked EPS #3 section.
    const std::string written = (dir_->path() / "week_eps_3.csv").string();
    QVERIFY(std::filesystem::exists(written));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QString::fromStdString(written + " written"));
    dialog->close();
}

void ArchiveWindowTest::loadReportNamesFileAndLine() {
    std::vector<std::string> damaged = pass(1200, true);
    damaged.insert(damaged.begin() + 1, "PACKET 02 torn off");
    const QString c = QString::fromStdString(dir_->writeLog("passes/st3.log", damaged));
    QVERIFY(window_->openLogs({a_, c}));
    QMessageBox* report = nullptr;
    for (QMessageBox* box : window_->findChildren<QMessageBox*>()) {
        if (box->isVisible()) report = box;
    }
    QVERIFY(report != nullptr);
    // The report uses the archive's display name in place of a single path.
    QCOMPARE(report->text(), QStringLiteral("The logs 2 logs: st1.log \u2026 st3.log were loaded; "
                                            "some lines were not as expected."));
    QVERIFY2(report->informativeText().contains(c + QStringLiteral(":2: no receive time")),
             qPrintable(report->informativeText()));
}

ORVEX_WINDOW_TEST(ArchiveWindowTest)
#include "archive_window_test.moc"
