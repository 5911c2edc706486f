// The CSV export dialog: its controls, writing files beside the loaded log, and the design
// state after reopening.
#include "ui/csv_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "test_support.h"
#include "ui/main_window.h"
#include "window_test_main.h"

using orvex::ui::CsvDialog;
using orvex::ui::MainWindow;

namespace {

// A reference line is followed by two packets at t0 plus one minute and t0 plus two minutes. The
// expected CSV below has a header and one data row.
std::vector<std::string> twoPacketLog() {
    using orvex::test::packetLine;
    const long long t0 = orvex::test::unixMs(2012, 3, 17, 10, 0, 0);
    return {orvex::test::referenceLine(t0, 2012, 3, 17, 10, 0, 0),
            packetLine(0x02, 0x1B, t0 + 60'000, {{19, 93}}),
            packetLine(0x02, 0x1A, t0 + 120'000, {{5, 10}})};
}

// Finds a descendant by object name. findChild returns null when none matches, and the tests
// dereference the result directly.
template <typename T>
T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QLatin1String(name));
}

}  // namespace

class CsvDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void designState();
    void writesTheCheckedSetsBesideTheLog();
    void withoutALogSaysSo();
};

// A new window's dialog is a top-level window. Of its nine boxes, all start unchecked and only
// three can be checked; Option1 is selected, Command1 is bold and Label1 is empty.
void CsvDialogTest::designState() {
    MainWindow window;
    window.showCsvDialog();
    CsvDialog* dialog = window.csvDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Generate CSV File"));
    QVERIFY(dialog->parentWidget() == nullptr);
    const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
    QStringList captions, enabled;
    for (QCheckBox* box : boxes) {
        captions << box->text();
        if (box->isEnabled()) enabled << box->text();
        QVERIFY(!box->isChecked());
    }
    QCOMPARE(captions, QStringList({"ADCS #1", "ADCS #2", "ADCS #3", "COMM", "EPS #1", "EPS #2",
                                    "EPS #3", "OBC #1", "OBC #2"}));
    QCOMPARE(enabled, QStringList({"ADCS #2", "EPS #2", "EPS #3"}));
    QVERIFY(child<QRadioButton>(dialog, "Option1")->isChecked());
    QVERIFY(!child<QRadioButton>(dialog, "Option2")->isChecked());
    QVERIFY(child<QPushButton>(dialog, "Command1")->font().bold());
    QVERIFY(child<QLabel>(dialog, "Label1")->text().isEmpty());
}

void CsvDialogTest::writesTheCheckedSetsBesideTheLog() {
    orvex::test::TempDir dir;
    const QString log = QString::fromStdString(dir.writeLog("pass1.log", twoPacketLog()));
    MainWindow window;
    window.showCsvDialog();  // opened before the log: it exports what is loaded when pressed
    QVERIFY(window.openLog(log));
    CsvDialog* dialog = window.csvDialog();
    // Two sets are checked. The files expected below are named after the log's stem and written
    // into the log's folder.
    child<QCheckBox>(dialog, "Check6")->setChecked(true);
    child<QCheckBox>(dialog, "Check9")->setChecked(true);
    // Clicking with the mouse, rather than calling setChecked, sends the press through the radio
    // button's normal click handling.
    QTest::mouseClick(child<QRadioButton>(dialog, "Option2"), Qt::LeftButton);
    QVERIFY(child<QRadioButton>(dialog, "Option2")->isChecked());
    QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);

    const QString eps2 = QFileInfo(log).path() + QStringLiteral("/pass1_eps_2.csv");
    const QString eps3 = QFileInfo(log).path() + QStringLiteral("/pass1_eps_3.csv");
    // The label names the last file written, with " written" appended.
    QCOMPARE(child<QLabel>(dialog, "Label1")->text(), eps3 + QStringLiteral(" written"));
    QVERIFY(QFileInfo::exists(eps2));
    // A set whose box is enabled but unchecked produces no file.
    QVERIFY(!QFileInfo::exists(QFileInfo(log).path() + QStringLiteral("/pass1_adcs_2.csv")));
    const std::string content = orvex::test::readFile(eps3.toStdString());
    // rfind at position 0 tests for a prefix: the file starts with the header field ";SA Y+
    // MPPT;". Two newlines means a header and one row.
    QVERIFY2(content.rfind(";SA Y+ MPPT;", 0) == 0, content.c_str());
    QCOMPARE(std::count(content.begin(), content.end(), '\n'), 2);

    // Closed and opened again: the design state.
    dialog->close();
    // Flushing deferred deletions makes the closed dialog go away, after which the window reports
    // no dialog. Reopening then builds a new dialog in its design state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.csvDialog() == nullptr);
    window.showCsvDialog();
    dialog = window.csvDialog();
    QVERIFY(!child<QCheckBox>(dialog, "Check9")->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "Option1")->isChecked());
    QVERIFY(child<QLabel>(dialog, "Label1")->text().isEmpty());
}

void CsvDialogTest::withoutALogSaysSo() {
    MainWindow window;
    window.showCsvDialog();
    CsvDialog* dialog = window.csvDialog();
    child<QCheckBox>(dialog, "Check2")->setChecked(true);
    // Called directly with a set checked and no log loaded.
    dialog->generate();
    QCOMPARE(child<QLabel>(dialog, "Label1")->text(), QStringLiteral("Open a telemetry log first"));
    // Enter on the focused button presses it, as Space does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // The label is cleared before each key, so each key press must write the message again.
        child<QLabel>(dialog, "Label1")->clear();
        QTest::keyClick(child<QPushButton>(dialog, "Command1"), key);
        QCOMPARE(child<QLabel>(dialog, "Label1")->text(),
                 QStringLiteral("Open a telemetry log first"));
    }
}

ORVEX_WINDOW_TEST(CsvDialogTest)
#include "csv_dialog_test.moc"
