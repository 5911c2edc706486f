// Construction of the main window: menus, tab pages, chart frame, lists, counters and the
// status row, all at fixed places on a client area of 826 x 856 pixels.
#include "ui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>

#include "decode/catalogue.h"
#include "ingest/display_text.h"
#include "ui/about_box.h"
#include "ui/csv_dialog.h"
#include "ui/cube_panel.h"
#include "ui/cube_view.h"
#include "ui/form_controls.h"
#include "ui/frame_inspector.h"
#include "ui/limits_panel.h"
#include "ui/logs_dialog.h"
#include "ui/page_layout.h"
#include "ui/page_tabs.h"
#include "ui/plots/plot_hooks.h"
#include "ui/plots/plots_window.h"
#include "ui/safe_save.h"
#include "ui/series_panel.h"
#include "ui/state_notice.h"
#include "ui/status_row.h"
#include "ui/string_list_model.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

constexpr int kClientWidth = 826;
constexpr int kClientHeight = 856;

QFrame* makeRule(QWidget* parent, const char* name, int y) {
    auto* rule = new QFrame(parent);
    rule->setObjectName(QLatin1String(name));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(0, y, kClientWidth, 2);
    return rule;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ORVEX-1 Telemetry Decoder (QQ9XX)"));
    setWindowIcon(programIcon());
    setFont(sansFont());
    setAcceptDrops(true);
    const QChar point = QLocale::system().decimalPoint().front();
    session_.decimalSeparator = point == QLatin1Char(',') ? ',' : '.';
    messageHook_ = [this](QMessageBox::Icon icon, const QString& text) {
        QMessageBox box(icon, windowTitle(), text, QMessageBox::Ok, this);
        box.exec();
    };
    session_.model.rangeWarning = [this](const std::string& text) {
        showMessage(QMessageBox::Information, QString::fromStdString(displayText(text)));
    };

    notice_ = new StateNotice(session_, this);
    // The window's own views first: the limit and series views they bring up to date are what
    // the other windows read.
    connect(notice_, &StateNotice::changed, this, &MainWindow::showState);
    series_ = new SeriesPanel(session_, seriesView_, this);
    cube_ = new CubePanel(
        session_, [this](int line) { return series_->lineTime(line); }, this);
    status_ = new StatusRow(session_, this);

    auto* central = new QWidget(this);
    central->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(central);
    buildMenus();
    makeRule(central, "Line1", 0);
    buildTabs(central);
    series_->placeChart(central, QRect(8, 256, 809, 369));
    buildListsAndCounters(central);
    makeRule(central, "Line2", 792);
    buildStatusRow(central);
    placeTabContents();
    buildLimits();

    // Start-up drawing of the cube; captions and units came from the catalogue with the pages.
    cube_->picture()->drawStartup();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    centreOnScreen(this);
}

MainWindow::~MainWindow() {
    // The secondary windows are top-level windows of their own; they must not outlive the
    // session they read.
    delete csvDialog_;
    delete aboutBox_;
    delete plotsWindow_;
    delete limitsPanel_;
    delete inspector_;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (plotsWindow_ != nullptr && !plotsWindow_->confirmExit()) {
        event->ignore();
        return;
    }
    // The windows that show this window's log go with it; an open about box or CSV dialog keeps
    // the program running until it is closed, as it always has.
    for (QWidget* w :
         std::initializer_list<QWidget*>{plotsWindow_, limitsPanel_, inspector_, logsDialog_}) {
        if (w != nullptr) w->close();
    }
    QMainWindow::closeEvent(event);
}

CsvDialog* MainWindow::csvDialog() const {
    return csvDialog_;
}

AboutBox* MainWindow::aboutBox() const {
    return aboutBox_;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    QAction* open = file->addAction(QStringLiteral("&Open"), QKeySequence::Open, this,
                                    &MainWindow::openCommand);
    open->setObjectName(QStringLiteral("MenuFileOpen"));
    buildArchiveMenu(file);
    buildFollowing(file);
    QAction* derived = file->addAction(QStringLiteral("&Derived Parameters\u2026"), this,
                                       &MainWindow::showDerivedDialog);
    derived->setObjectName(QStringLiteral("MenuFileDerived"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                                    this, &QWidget::close);
    exit->setObjectName(QStringLiteral("MenuFileExit"));

    QMenu* tlm = menuBar()->addMenu(QStringLiteral("&TLM File"));
    tlm->setObjectName(QStringLiteral("MnuSettings"));
    QAction* csv =
        tlm->addAction(QStringLiteral("&Write CSV File"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                       &MainWindow::showCsvDialog);
    csv->setObjectName(QStringLiteral("WriteCSVFile"));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("MnuView"));
    QAction* plots = view->addAction(QStringLiteral("&Plots"), QKeySequence(Qt::CTRL | Qt::Key_P),
                                     this, &MainWindow::showPlotsWindow);
    plots->setObjectName(QStringLiteral("MenuViewPlots"));
    // Off at first start: the chart as it always was, until the user asks for the bands.
    QAction* bands = view->addAction(QStringLiteral("Limit &Bands on Chart"));
    bands->setObjectName(QStringLiteral("MenuViewLimitBands"));
    bands->setCheckable(true);
    bands->setChecked(QSettings(QStringLiteral("orvex"), QStringLiteral("orvex-decoder"))
                          .value(QStringLiteral("chart/limitBands"), false)
                          .toBool());
    connect(bands, &QAction::toggled, this, [this](bool on) {
        QSettings(QStringLiteral("orvex"), QStringLiteral("orvex-decoder"))
            .setValue(QStringLiteral("chart/limitBands"), on);
        series_->showLimits(on);
    });
    limitBands_ = bands;

    QAction* info = menuBar()->addAction(QStringLiteral("&Info"));
    info->setObjectName(QStringLiteral("MnuInfo"));
    // A menu-bar command has no menu to show its key in; it works from anywhere in the window.
    info->setShortcut(QKeySequence(Qt::Key_F1));
    info->setShortcutContext(Qt::WindowShortcut);
    addAction(info);
    connect(info, &QAction::triggered, this, &MainWindow::showAboutBox);
}

void MainWindow::buildTabs(QWidget* central) {
    pageTabs_ = new PageTabs(central);
    pageTabs_->setObjectName(QStringLiteral("Beacon"));
    pageTabs_->setGeometry(8, 8, 809, 241);
    options_ = new QButtonGroup(this);
    options_->setExclusive(true);
    connect(options_, &QButtonGroup::idClicked, this, &MainWindow::selectOption);

    beaconLinesModel_ = new StringListModel(&session_, &session_.model.beaconLines, this);
    for (std::string_view caption : kTabCaptions) {
        auto* page = new ParameterPage(caption, options_);
        pageTabs_->addTab(page, QString::fromUtf8(caption.data(), qsizetype(caption.size())));
        pages_.push_back(page);
        for (const ParameterControls& c : page->controls()) {
            parameters_[c.index] = c;
            addPlotHooks(c.option, c.index, [this](int index) { addToPlot(index); });
        }
        if (caption == kPageBeacon) {
            const QRect place(16, 48, 769, 184);
            beaconList_ = makeList(page, "List4", place, fixedFont(12, true), beaconLinesModel_);
            page->addPlacedChild(beaconList_, place);
        } else if (caption == kPageEpsSolar) {
            cube_->placePicture(page);
        }
    }
    for (std::size_t i = 0; i < kTabCaptions.size(); ++i) {
        if (kTabCaptions[i] == kPageAdcs) pageTabs_->setCurrentIndex(static_cast<int>(i));
    }
    connect(pageTabs_, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    // The pages only get their final place in the tab control when it lays itself out.
    if (auto* stack = pageTabs_->findChild<QStackedWidget*>()) stack->installEventFilter(this);
}

void MainWindow::buildListsAndCounters(QWidget* central) {
    logTitle_ = new QLineEdit(central);
    logTitle_->setObjectName(QStringLiteral("Text4"));
    logTitle_->setGeometry(8, 632, 617, 19);
    logTitle_->setReadOnly(true);
    logTitle_->setFrame(false);
    logTitle_->setAcceptDrops(false);
    logTitle_->setFocusPolicy(Qt::ClickFocus);
    setTextColour(logTitle_, QPalette::Base, logTitle_->palette().color(QPalette::Window));
    setTextColour(logTitle_, QPalette::Text, kFormGrey);
    frameCount_ = makeLabel(central, "Label1", QRect(728, 632, 89, 17), {}, true);

    timeFrameLinesModel_ = new StringListModel(&session_, &session_.model.timeFrameLines, this);
    series_->placeList(central);
    timeFrameList_ =
        makeList(central, "List5", QRect(408, 656, 409, 109), fixedFont(9), timeFrameLinesModel_);
    makeLabel(central, "Label5", QRect(408, 768, 121, 17), QStringLiteral("time frames"), false);
    timeFrameCount_ = makeLabel(central, "Label4", QRect(760, 768, 49, 17), {}, true);
}

void MainWindow::buildStatusRow(QWidget* central) {
    status_->placeNotes(central);
    cube_->placeSelector(central);
    status_->placeProgress(central);
}

// The rows are measured from the top-left corner of the tab control.
void MainWindow::placeTabContents() {
    const QPoint origin = pageTabs_->pageOrigin();
    for (ParameterPage* page : pages_) page->placeRows(origin);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) placeTabContents();
    return QMainWindow::eventFilter(watched, event);
}

// The tab control hands the focus of a page that goes out of view to the incoming page's last
// focused control, often a selector that is no longer its Tab stop; the stop is where it belongs.
void MainWindow::pageChanged(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    ParameterPage* page = pages_[static_cast<std::size_t>(index)];
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || (focus != page && !page->isAncestorOf(focus))) return;
    if (QWidget* stop = page->tabStop()) stop->setFocus(Qt::TabFocusReason);
}

}  // namespace orvex::ui
