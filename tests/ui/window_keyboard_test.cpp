// The main window used with the keyboard alone: arrow keys among the shown page's selectors,
// one Tab stop per page, the keys that switch pages, the menus' mnemonics and shortcuts, Esc on
// the secondary windows, and stepping the cube's frame selector. Every key goes through the
// same window class the program shows. Guards issue 12, items 1-3 and 11.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "test_support.h"
#include "ui/about_box.h"
#include "ui/csv_dialog.h"
#include "ui/main_window.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::ui::MainWindow;

namespace {

// The Unix time in milliseconds of the log's clock reference, 10:00:00 on 17 March 2012. Packet
// times are offsets from it, so kT0 + 120'000 is 10:02:00, the first solar frame the
// frame-selector test expects.
const long long kT0 = orvex::test::unixMs(2012, 3, 17, 10, 0, 0);

// A clock reference, an EPS #1 packet and two EPS #3 (solar) packets one minute apart.
std::vector<std::string> sampleLog() {
    using orvex::test::packetLine;
    return {orvex::test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0),
            packetLine(0x02, 0x19, kT0 + 60'000, {{11, 200}}),
            packetLine(0x02, 0x1B, kT0 + 120'000, {{19, 93}}),
            packetLine(0x02, 0x1B, kT0 + 180'000, {{19, 94}})};
}

// Finds a page by comparing its caption exactly, so "EPS  Solar" must keep both spaces. A caption
// with no page stops the whole run through qFatal instead of handing back an index. The return
// after qFatal is never reached.
int pageNamed(const QTabWidget* tabs, const QString& caption) {
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == caption) return i;
    }
    qFatal("no page %s", qPrintable(caption));
    return -1;
}

}  // namespace

// QtTest calls init before and cleanup after every test function and every data row, so each case
// starts with a new window that has the sample log open.
class WindowKeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void arrowsMoveAmongTheShownPageOnly_data();
    void arrowsMoveAmongTheShownPageOnly();
    void tabReachesEveryPagesSelectors();
    void keysSwitchPages_data();
    void keysSwitchPages();
    void menusHaveMnemonicsAndShortcuts_data();
    void menusHaveMnemonicsAndShortcuts();
    void shortcutsOpenAndEscapeCloses();
    void frameSelectorStepsAndNamesTheFrame();

  private:
    // Looks up a widget of the window by its object name.
    template <typename T = QWidget>
    T* child(const QString& name) const {
        return orvex::test::namedChild<T>(*window_, name);
    }
    // Selectors are named by number, so option(98) finds "Option1_98".
    QRadioButton* option(int index) const {
        return child<QRadioButton>(QStringLiteral("Option1_%1").arg(index));
    }
    QTabWidget* tabs() const { return child<QTabWidget>(QStringLiteral("Beacon")); }
    // Sends the key to whatever holds focus, as a real keyboard would. If nothing has focus it
    // falls back to the window, so window-level shortcuts still get the key.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : window_.get(), Qt::Key(key), modifiers);
    }
    void selectWithMouse(int index) const;

    // Cleanup resets window_ before dir_, so the window is gone before its log's directory is
    // removed. The declaration order gives the same order on destruction.
    std::unique_ptr<orvex::test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    QString logPath_;
};

void WindowKeyboardTest::init() {
    dir_ = std::make_unique<orvex::test::TempDir>();
    logPath_ = QString::fromStdString(dir_->writeLog("pass1.log", sampleLog()));
    window_ = std::make_unique<MainWindow>();
    // Messages the window raises go to the test output as warnings.
    window_->setMessageHook([](QMessageBox::Icon, const QString& text) { qWarning() << text; });
    window_->show();
    window_->activateWindow();
    // Focus changes and window shortcuts only act on the active window, so the keys sent later
    // would be lost without this wait.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QVERIFY(window_->openLog(logPath_));
}

void WindowKeyboardTest::cleanup() {
    window_.reset();
    dir_.reset();
}

// Makes the page holding the button current first, so the button is shown and can take focus. The
// MouseFocusReason focus plus click() then stand in for a real mouse click.
void WindowKeyboardTest::selectWithMouse(int index) const {
    QRadioButton* button = option(index);
    for (int i = 0; i < tabs()->count(); ++i) {
        if (tabs()->widget(i)->isAncestorOf(button)) tabs()->setCurrentIndex(i);
    }
    button->setFocus(Qt::MouseFocusReason);
    button->click();
}

// from and to are selector numbers and key is a Qt key code stored as int. Option 98 is given all
// four arrows, showing that Down acts like Right and Up acts like Left. From 98, going back wraps
// to 103.
void WindowKeyboardTest::arrowsMoveAmongTheShownPageOnly_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // Reading order: down a column, then on at the top of the next; both ends wrap around.
    QTest::newRow("SA X+ MPPT, Down") << 98 << int(Qt::Key_Down) << 99;
    QTest::newRow("SA X+ MPPT, Right") << 98 << int(Qt::Key_Right) << 99;
    QTest::newRow("SA X+ MPPT, Up") << 98 << int(Qt::Key_Up) << 103;
    QTest::newRow("SA X+ MPPT, Left") << 98 << int(Qt::Key_Left) << 103;
    QTest::newRow("last on EPS  Solar wraps") << 108 << int(Qt::Key_Down) << 114;
    QTest::newRow("first on EPS  Solar wraps") << 114 << int(Qt::Key_Up) << 108;
    QTest::newRow("OBC, left column to middle") << 313 << int(Qt::Key_Down) << 314;
    QTest::newRow("OBC, middle column to right") << 321 << int(Qt::Key_Right) << 322;
    QTest::newRow("Comm, left column to right") << 291 << int(Qt::Key_Down) << 355;
    QTest::newRow("Comm, right column back") << 355 << int(Qt::Key_Up) << 291;
    QTest::newRow("ADCS, gap in left column") << 134 << int(Qt::Key_Down) << 141;
    QTest::newRow("OBC 2, up the middle") << 342 << int(Qt::Key_Up) << 341;
}

// The starting selector is chosen by mouse, so the arrow key is the only thing that moves focus
// and the check.
void WindowKeyboardTest::arrowsMoveAmongTheShownPageOnly() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    selectWithMouse(from);
    QVERIFY(option(from)->hasFocus());
    press(key);
    // On failure this prints the name of the widget that got focus instead.
    QVERIFY2(option(to)->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QVERIFY(option(to)->isVisible());
    // Arrowing selects as well as moves: the target becomes checked and the old one is cleared.
    QVERIFY(option(to)->isChecked());
    QVERIFY(!option(from)->isChecked());
    // Selected as a click selects: the chart now shows the new parameter.
    const QString title = child<QGroupBox>(QStringLiteral("Frame1"))->title();
    QVERIFY2(title.startsWith(option(to)->text()), qPrintable(title));
}

// With a parameter ticked, Tab from the tab strip lands on a selector of whichever page is
// shown: the ticked one on its own page, the first one (top of the left column) elsewhere.
void WindowKeyboardTest::tabReachesEveryPagesSelectors() {
    // Option 137 is on the ADCS page, so on ADCS the Tab stop must be 137 itself, while every
    // other page lands on its first selector.
    selectWithMouse(137);
    const QList<std::pair<QString, int>> stops = {
        {"OBC", 304},  {"EPS Battery", 43}, {"EPS  Solar", 114},
        {"ADCS", 137}, {"Comm", 288},       {"OBC 2", 331},
    };
    for (const auto& [page, first] : stops) {
        tabs()->setCurrentIndex(pageNamed(tabs(), page));
        // Focus goes straight onto the tab strip, so the next Tab moves into the shown page rather
        // than out of some earlier widget.
        tabs()->tabBar()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QVERIFY2(option(first)->hasFocus(),
                 qPrintable(page + " -> " + QApplication::focusWidget()->objectName()));
        // One arrow press after arriving checks that focus stays on a shown widget inside the
        // current page.
        press(Qt::Key_Down);  // and the arrows then work within that page
        QVERIFY(QApplication::focusWidget()->isVisible());
        QVERIFY(tabs()->currentWidget()->isAncestorOf(QApplication::focusWidget()));
    }
}

// Modifiers are kept as int for the data column. Shift+Tab reaches widgets as Key_Backtab, so that
// row sends Backtab with Ctrl+Shift. The rows show that Comm follows ADCS, EPS  Solar comes before
// it, and OBC 2 and OBC wrap into each other.
void WindowKeyboardTest::keysSwitchPages_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+PgDown") << "ADCS" << int(Qt::Key_PageDown) << ctrl << "Comm";
    QTest::newRow("Ctrl+PgUp") << "ADCS" << int(Qt::Key_PageUp) << ctrl << "EPS  Solar";
    QTest::newRow("Ctrl+Tab") << "ADCS" << int(Qt::Key_Tab) << ctrl << "Comm";
    QTest::newRow("Ctrl+Shift+Tab") << "ADCS" << int(Qt::Key_Backtab) << ctrlShift << "EPS  Solar";
    QTest::newRow("Ctrl+PgDown wraps") << "OBC 2" << int(Qt::Key_PageDown) << ctrl << "OBC";
    QTest::newRow("Ctrl+PgUp wraps") << "OBC" << int(Qt::Key_PageUp) << ctrl << "OBC 2";
}

// From a selector the keyboard goes along to the new page's Tab stop, never to a hidden page.
void WindowKeyboardTest::keysSwitchPages() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    // Makes the starting page current and tabs into its selector, so the switch key starts from a
    // selector and not from the tab strip.
    tabs()->setCurrentIndex(pageNamed(tabs(), from));
    tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    press(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(tabs()->tabText(tabs()->currentIndex()), to);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr && focus->isVisible());
    // Apart from a target captioned "Beacon", focus must end inside the page that is now shown.
    if (to != QStringLiteral("Beacon")) QVERIFY(tabs()->currentWidget()->isAncestorOf(focus));
}

// Each text marks its mnemonic letter with '&'. Each shortcut is the exact key sequence the action
// must carry.
void WindowKeyboardTest::menusHaveMnemonicsAndShortcuts_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("Open") << "MenuFileOpen"
                          << "&Open" << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Exit") << "MenuFileExit"
                          << "E&xit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("Write CSV File") << "WriteCSVFile"
                                    << "&Write CSV File" << QKeySequence(Qt::CTRL | Qt::Key_E);
    QTest::newRow("Info") << "MnuInfo"
                          << "&Info" << QKeySequence(Qt::Key_F1);
    QTest::newRow("Plots") << "MenuViewPlots"
                           << "&Plots" << QKeySequence(Qt::CTRL | Qt::Key_P);
    QTest::newRow("Limits Panel") << "MenuLimitsPanel"
                                  << "Limits &Panel" << QKeySequence(Qt::CTRL | Qt::Key_L);
    QTest::newRow("Inspect") << "MenuInspectValue"
                             << "&Inspect Selected Value" << QKeySequence(Qt::CTRL | Qt::Key_B);
}

void WindowKeyboardTest::menusHaveMnemonicsAndShortcuts() {
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    // Actions are found by object name anywhere under the window.
    const QAction* item = window_->findChild<QAction*>(action);
    QVERIFY(item != nullptr);
    QCOMPARE(item->text(), text);
    QCOMPARE(item->shortcut(), shortcut);
    QStringList titles;
    // Every row also checks the menu bar's titles and their order, mnemonics included.
    for (const QAction* menu : window_->menuBar()->actions()) titles << menu->text();
    QCOMPARE(titles, QStringList({"&File", "&TLM File", "&View", "&Info", "&Limits"}));
}

void WindowKeyboardTest::shortcutsOpenAndEscapeCloses() {
    // The second log holds only the clock reference and the last solar packet. sampleLog() is
    // called twice, and each call builds a new list.
    const QString second = QString::fromStdString(
        dir_->writeLog("pass2.log", {sampleLog().front(), sampleLog().back()}));
    // Ctrl+O asks this chooser for a path instead of opening a file dialog. The session's log path
    // then shows that the shortcut reached Open.
    window_->setFileChooser([second] { return second; });
    press(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(window_->session().logPath, second.toStdString());

    press(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(window_->csvDialog() != nullptr && window_->csvDialog()->isVisible());
    // QPointer drops to null if closing deletes the dialog, so the check after Esc accepts either
    // a deleted or a hidden dialog.
    QPointer<QWidget> csv = window_->csvDialog();
    csv->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(csv));
    QTest::keyClick(csv, Qt::Key_Escape);
    QVERIFY(csv.isNull() || !csv->isVisible());

    // Activation goes back to the main window after each secondary window, because its shortcuts
    // act only while it is active.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    press(Qt::Key_F1);
    QPointer<QWidget> about = window_->aboutBox();
    QVERIFY(about != nullptr && about->isVisible());
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about, Qt::Key_Escape);
    QVERIFY(about.isNull() || !about->isVisible());

    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    press(Qt::Key_I, Qt::AltModifier);  // the menu-bar command's mnemonic
    QVERIFY(window_->aboutBox() != nullptr && window_->aboutBox()->isVisible());
    window_->aboutBox()->close();

    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Ctrl+Q is Exit's shortcut. Exit only hides the window here, and cleanup still destroys it.
    press(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window_->isVisible());
}

// The two solar frames of the log, at 10:02 and 10:03: the arrows, PgUp/PgDn and Home/End step
// through them, and the tool tip names the frame and its time while the counter stays "#1/2".
void WindowKeyboardTest::frameSelectorStepsAndNamesTheFrame() {
    // Selecting option 120 brings up the cube frame selector, and it must be shown before it can
    // take focus.
    selectWithMouse(120);
    auto* scroll = child<QScrollBar>(QStringLiteral("HScroll1"));
    QVERIFY(scroll->isVisible());
    scroll->setFocus(Qt::TabFocusReason);
    QVERIFY(scroll->hasFocus());
    // Each step gives the key, the 1-based frame position it should reach and text the tool tip
    // must contain. The first two steps check the full date and time, the rest only the time.
    const struct {
        int key;
        int position;
        const char* time;
    } steps[] = {
        {Qt::Key_Right, 2, "17.03.2012 10:03:00"},
        {Qt::Key_Left, 1, "17.03.2012 10:02:00"},
        {Qt::Key_PageDown, 2, "10:03:00"},
        {Qt::Key_PageUp, 1, "10:02:00"},
        {Qt::Key_End, 2, "10:03:00"},
        {Qt::Key_Home, 1, "10:02:00"},
        {Qt::Key_Down, 2, "10:03:00"},
        {Qt::Key_Up, 1, "10:02:00"},
    };
    for (const auto& step : steps) {
        press(step.key);
        // With two frames, every key moves between position 1 and 2. Right/Down/PgDn/End give 2
        // and the opposite keys give 1.
        QCOMPARE(window_->session().model.cubeFrameSelector.position, step.position);
        const QString tip = scroll->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("frame %1 of 2").arg(step.position)), qPrintable(tip));
        QVERIFY2(tip.contains(QLatin1String(step.time)), qPrintable(tip));
    }
    QCOMPARE(child<QLabel>(QStringLiteral("Label8"))->text(), QStringLiteral("#1/2"));

    // While the thumb is held down, setSliderPosition moves the thumb the way a drag does. The
    // live tool tip must already name frame 2 and its time.
    scroll->setSliderDown(true);  // dragging the thumb
    scroll->setSliderPosition(2);
    QVERIFY(QToolTip::text().contains(QStringLiteral("frame 2 of 2")));
    QVERIFY(QToolTip::text().contains(QStringLiteral("10:03:00")));
    // Releasing the thumb must leave the selector at frame 2.
    scroll->setSliderDown(false);
    QCOMPARE(window_->session().model.cubeFrameSelector.position, 2);
}

ORVEX_WINDOW_TEST(WindowKeyboardTest)
#include "window_keyboard_test.moc"
