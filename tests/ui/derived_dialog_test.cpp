// File → Derived Parameters…: the editor checks the text as the programs read it, saves it
// through the safe writer (never over a loaded log) and the session uses it at once; plot
// workspaces that show derived parameters name the file they came from.
#include "ui/derived_dialog.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "session/session.h"
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"
#include "window_test_main.h"

using orvex::ui::DerivedDialog;
using orvex::ui::MainWindow;
using orvex::ui::PlotCanvas;
using orvex::ui::PlotsWindow;

namespace {

const QString kSample = QStringLiteral(ORVEX_SAMPLES_DIR "/orvex1-sample.log");

// Lines 1-5 a good entry, lines 7-10 one whose expression ends too early.
const QString kOneGoodOneBad = QStringLiteral(
    "[[derived]]\nindex = 1001\ncaption = \"Battery Power\"\nunit = \"W\"\n"
    "expression = \"p33 * p37 / 1000\"\n\n"
    "[[derived]]\nindex = 1002\ncaption = \"Broken\"\nexpression = \"p33 *\"\n");

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class DerivedDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void checkListsBadLinesAndSaveReloadsIntoThePlots();
    void theLoadedLogIsNeverTheTarget();
    void workspacesNameTheDerivedFileTheyCameFrom();

  private:
    DerivedDialog* openDialog();
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<MainWindow> window_;
    PlotsWindow* plots_ = nullptr;
    PlotCanvas* canvas_ = nullptr;
};

void DerivedDialogTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("orvex"), QStringLiteral("orvex-decoder")).clear();
}

void DerivedDialogTest::init() {
    QFile::remove(MainWindow::userDerivedPath());  // each test starts without a file
    dir_ = std::make_unique<QTemporaryDir>();
    window_ = std::make_unique<MainWindow>();
    window_->setMessageHook([](QMessageBox::Icon, const QString&) {});
    QVERIFY(window_->openLog(kSample));
    window_->showPlotsWindow();
    plots_ = window_->plotsWindow();
    QVERIFY(plots_ != nullptr);
    canvas_ = plots_->canvas();
    canvas_->resize(1000, 700);
}

void DerivedDialogTest::cleanup() {
    window_.reset();
    QFile::remove(MainWindow::userDerivedPath());
}

DerivedDialog* DerivedDialogTest::openDialog() {
    window_->showDerivedDialog();
    return window_->derivedDialog();
}

void DerivedDialogTest::checkListsBadLinesAndSaveReloadsIntoThePlots() {
    DerivedDialog* dialog = openDialog();
    QVERIFY(dialog != nullptr);
    const QString path = MainWindow::userDerivedPath();
    QCOMPARE(dialog->path(), path);
    // No file yet: the shipped example, which has nothing but comments.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(dialog->editor()->toPlainText(), orvex::ui::derivedExampleText());
    QVERIFY(dialog->editor()->toPlainText().contains(QLatin1String("# [[derived]]")));
    QCOMPARE(dialog->check(), QStringLiteral("No problems: 0 derived parameter(s)"));

    dialog->editor()->setPlainText(kOneGoodOneBad);
    const QString problems = dialog->check();
    QVERIFY2(problems.startsWith(path + QStringLiteral(":7: ")), qPrintable(problems));
    QVERIFY(!problems.contains(QLatin1Char('\n')));  // the good entry is no problem
    QCOMPARE(dialog->problems()->toPlainText(), problems);
    // Checking writes nothing and changes nothing the window uses.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(plots_->visibleParameterRows(), 136);

    QVERIFY(dialog->saveAndReload());
    QCOMPARE(fileBytes(path), kOneGoodOneBad.toUtf8());
    QVERIFY(dialog->problems()->toPlainText().contains(QStringLiteral(":7: ")));
    QCOMPARE(plots_->visibleParameterRows(), 137);  // the bad entry is left out
    QVERIFY(plots_->addParameter(1001));
    QVERIFY(!canvas_->drawnPoints(0, 1001).empty());
    QVERIFY(!plots_->addParameter(1002));

    // A second save replaces the definitions: 1002 mended, a new 1003.
    QString text = kOneGoodOneBad;
    text.replace(QStringLiteral("\"p33 *\""), QStringLiteral("\"p33 * 2\""));
    text += QStringLiteral(
        "\n[[derived]]\nindex = 1003\ncaption = \"Half\"\n"
        "expression = \"p33 / 2\"\n");
    dialog->editor()->setPlainText(text);
    QCOMPARE(dialog->check(), QStringLiteral("No problems: 3 derived parameter(s)"));
    QVERIFY(dialog->saveAndReload());
    QCOMPARE(plots_->visibleParameterRows(), 139);
    QVERIFY(plots_->addParameter(1003));
    const auto panels = canvas_->layout().panels.size();
    QVERIFY(!canvas_->drawnPoints(int(panels) - 1, 1003).empty());

    // The plot CSV names a derived column as it names the others.
    const QString csv = dir_->filePath(QStringLiteral("plot.csv"));
    QVERIFY(canvas_->saveCsv(csv, true));
    const QByteArray header = fileBytes(csv).split('\n').front();
    QVERIFY2(header.contains("Battery Power [W] (#1001)"), header.constData());
    QVERIFY2(header.contains("Half (#1003)"), header.constData());

    // Check answers Enter; Esc closes.
    auto* check = dialog->findChild<QPushButton*>(QStringLiteral("DerivedCheck"));
    QVERIFY(check != nullptr && check->isDefault());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
}

void DerivedDialogTest::theLoadedLogIsNeverTheTarget() {
    // A copy of the sample, loaded, then named as the derived file under its own and other names.
    const QString log = dir_->filePath(QStringLiteral("copy.log"));
    QVERIFY(QFile::copy(kSample, log));
    QVERIFY(window_->openLog(log));
    const QByteArray before = fileBytes(log);
    const QString link = dir_->filePath(QStringLiteral("link.toml"));
    QVERIFY(QFile::link(log, link));
    const QString hard = dir_->filePath(QStringLiteral("hard.toml"));
    QCOMPARE(::link(QFile::encodeName(log).constData(), QFile::encodeName(hard).constData()), 0);
    orvex::Session& session = window_->session();
    for (const QString& target : {log, link, hard}) {
        DerivedDialog dialog(session, target);
        dialog.editor()->setPlainText(kOneGoodOneBad);
        QVERIFY2(!dialog.saveAndReload(), qPrintable(target));
        QVERIFY(dialog.problems()->toPlainText().contains(QLatin1String("log itself")));
        QCOMPARE(fileBytes(log), before);
    }
    QCOMPARE(plots_->visibleParameterRows(), 136);
}

void DerivedDialogTest::workspacesNameTheDerivedFileTheyCameFrom() {
    DerivedDialog* dialog = openDialog();
    dialog->editor()->setPlainText(kOneGoodOneBad);
    QVERIFY(dialog->saveAndReload());
    const QString inUse = MainWindow::userDerivedPath();

    // Only a workspace with a derived trace names the file.
    const QString plain = dir_->filePath(QStringLiteral("plain.json"));
    QVERIFY(plots_->addParameter(33));
    QVERIFY(plots_->saveWorkspaceAs(plain));
    QVERIFY(!fileBytes(plain).contains("\"derived\""));
    const QString json = dir_->filePath(QStringLiteral("derived.json"));
    QVERIFY(canvas_->addParameter(1001, 0));
    QVERIFY(plots_->saveWorkspaceAs(json));
    QByteArray text = fileBytes(json);
    QVERIFY2(text.contains("\"derived\": \"" + inUse.toUtf8() + "\""), text.constData());
    QString error;
    QVERIFY2(plots_->openWorkspace(json, &error), qPrintable(error));
    QVERIFY(!plots_->statusBar()->currentMessage().contains(QLatin1String("was made with")));

    // Made with another file: opened, and said with both names.
    const QString other = dir_->filePath(QStringLiteral("other.toml"));
    QVERIFY(QFile::copy(inUse, other));
    text.replace(inUse.toUtf8(), other.toUtf8());
    const QString moved = dir_->filePath(QStringLiteral("other.json"));
    {
        QFile file(moved);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QVERIFY(plots_->openWorkspace(moved));
    const QString message = plots_->statusBar()->currentMessage();
    QVERIFY2(message.contains(other) && message.contains(inUse), qPrintable(message));
    QCOMPARE(canvas_->layout().panels.at(0).traces.size(), 2u);

    // --render without --derived takes the workspace's file; one it cannot read is said.
    const auto render = [&](const QString& workspace) {
        auto process = std::make_unique<QProcess>();
        process->start(
            QStringLiteral(ORVEX_DECODER_PATH),
            QStringList{QStringLiteral("--render"), workspace, QStringLiteral("--output"),
                        dir_->filePath(QStringLiteral("out.png")), kSample});
        return process;
    };
    auto withFile = render(moved);
    QVERIFY(withFile->waitForFinished(60000));
    QByteArray err = withFile->readAllStandardError();
    QVERIFY2(withFile->exitCode() == 0, err.constData());
    // Its problems are said: the file read is the workspace's, not the one in use.
    QVERIFY2(err.contains(other.toUtf8() + ":7: ") && !err.contains(inUse.toUtf8()),
             err.constData());
    QVERIFY(QFile::remove(inUse));
    auto withoutFile = render(json);
    QVERIFY(withoutFile->waitForFinished(60000));
    err = withoutFile->readAllStandardError();
    QVERIFY2(err.contains(inUse.toUtf8()) && err.contains("cannot be read"), err.constData());
}

ORVEX_WINDOW_TEST(DerivedDialogTest)
#include "derived_dialog_test.moc"
