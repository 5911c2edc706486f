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
#include "ui/chart_view.h"
#include "ui/csv_dialog.h"
#include "ui/cube_view.h"
#include "ui/frame_inspector.h"
#include "ui/frame_selector.h"
#include "ui/limits_panel.h"
#include "ui/logs_dialog.h"
#include "ui/page_layout.h"
#include "ui/page_tabs.h"
#include "ui/plots/plot_hooks.h"
#include "ui/plots/plots_window.h"
#include "ui/safe_save.h"
#include "ui/string_list_model.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

constexpr int kClientWidth = 826;
constexpr int kClientHeight = 856;
const QColor kGrey(128, 128, 128);

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text,
                  bool grey) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    if (grey) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextColour(label, QPalette::WindowText, kGrey);
    }
    return label;
}

QListView* makeList(QWidget* parent, const char* name, const QRect& place, const QFont& font,
                    StringListModel* model) {
    auto* list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(place);
    list->setFont(font);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(model);
    setTextColour(list, QPalette::Base, list->palette().color(QPalette::Window));
    return list;
}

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

    auto* central = new QWidget(this);
    central->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(central);
    buildMenus();
    makeRule(central, "Line1", 0);
    buildTabs(central);
    buildChartFrame(central);
    buildListsAndCounters(central);
    keepListEndsWhenShown();
    makeRule(central, "Line2", 792);
    buildStatusRow(central);
    placeTabContents();
    buildLimits();

    // Start-up drawing of the cube; captions and units came from the catalogue with the pages.
    picture1_->drawStartup();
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
        showChartBands();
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
    beacon_ = new PageTabs(central);
    beacon_->setObjectName(QStringLiteral("Beacon"));
    beacon_->setGeometry(8, 8, 809, 241);
    options_ = new QButtonGroup(this);
    options_->setExclusive(true);
    connect(options_, &QButtonGroup::idClicked, this, &MainWindow::selectOption);

    list4Model_ = new StringListModel(&session_, &session_.model.beaconLines, this);
    for (std::string_view caption : kTabCaptions) {
        auto* page = new ParameterPage(caption, options_);
        beacon_->addTab(page, QString::fromUtf8(caption.data(), qsizetype(caption.size())));
        pages_.push_back(page);
        for (const ParameterControls& c : page->controls()) {
            parameters_[c.index] = c;
            addPlotHooks(c.option, c.index, [this](int index) { addToPlot(index); });
        }
        if (caption == kPageBeacon) {
            list4_ =
                makeList(page, "List4", QRect(16, 48, 769, 184), fixedFont(12, true), list4Model_);
            page->addPlacedChild(list4_, QRect(16, 48, 769, 184));
        } else if (caption == kPageEpsSolar) {
            picture1_ = new CubeView(page);
            picture1_->setObjectName(QStringLiteral("Picture1"));
            page->addPlacedChild(picture1_, QRect(568, 24, CubeView::kWidth, CubeView::kHeight));
        }
    }
    for (std::size_t i = 0; i < kTabCaptions.size(); ++i) {
        if (kTabCaptions[i] == kPageAdcs) beacon_->setCurrentIndex(static_cast<int>(i));
    }
    connect(beacon_, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    // The pages only get their final place in the tab control when it lays itself out.
    if (auto* stack = beacon_->findChild<QStackedWidget*>()) stack->installEventFilter(this);
}

void MainWindow::buildChartFrame(QWidget* central) {
    frame1_ = new QGroupBox(central);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setGeometry(8, 256, 809, 369);
    frame1_->setFont(sansFont(9.75, true));
    chart_ = new ChartView(frame1_);
    chart_->setObjectName(QStringLiteral("MSChart1"));
    chart_->setFont(sansFont());
    chart_->setGeometry(8, 16, 793, 345);
    chart_->setToolTip(QStringLiteral("graphical value"));
    chart_->setInputs([this] { return inputsOf(session_); });
}

void MainWindow::buildListsAndCounters(QWidget* central) {
    text4_ = new QLineEdit(central);
    text4_->setObjectName(QStringLiteral("Text4"));
    text4_->setGeometry(8, 632, 617, 19);
    text4_->setReadOnly(true);
    text4_->setFrame(false);
    text4_->setAcceptDrops(false);
    text4_->setFocusPolicy(Qt::ClickFocus);
    setTextColour(text4_, QPalette::Base, text4_->palette().color(QPalette::Window));
    setTextColour(text4_, QPalette::Text, kGrey);
    label1_ = makeLabel(central, "Label1", QRect(728, 632, 89, 17), {}, true);

    list1Model_ = new StringListModel(&session_, &session_.model.seriesLines, this);
    list5Model_ = new StringListModel(&session_, &session_.model.timeFrameLines, this);
    list1_ = makeList(central, "List1", QRect(8, 656, 393, 109), fixedFont(9), list1Model_);
    list5_ = makeList(central, "List5", QRect(408, 656, 409, 109), fixedFont(9), list5Model_);

    makeLabel(central, "Label6", QRect(8, 768, 81, 17), QStringLiteral("values"), false);
    label3_ = makeLabel(central, "Label3", QRect(344, 768, 49, 17), {}, true);
    makeLabel(central, "Label5", QRect(408, 768, 121, 17), QStringLiteral("time frames"), false);
    label4_ = makeLabel(central, "Label4", QRect(760, 768, 49, 17), {}, true);
}

void MainWindow::buildStatusRow(QWidget* central) {
    followStatus_ = makeLabel(central, "FollowStatus", QRect(8, 800, 633, 17), {}, false);
    setTextColour(followStatus_, QPalette::WindowText, kGrey);
    label8_ = makeLabel(central, "Label8", QRect(648, 800, 49, 17), {}, false);
    setTextColour(label8_, QPalette::WindowText, kGrey);
    label8_->hide();

    hscroll1_ = new FrameSelector(central);
    hscroll1_->setObjectName(QStringLiteral("HScroll1"));
    hscroll1_->setGeometry(704, 800, 113, 17);
    hscroll1_->setRange(1, 1);
    hscroll1_->setValue(1);
    hscroll1_->setTimeOf([this](int position) { return seriesTime(position - 1); });
    hscroll1_->hide();
    connect(hscroll1_, &QScrollBar::valueChanged, this, &MainWindow::scrollMoved);

    progress1_ = new QProgressBar(central);
    progress1_->setObjectName(QStringLiteral("ProgressBar1"));
    progress1_->setGeometry(8, 824, 809, 17);
    progress1_->setRange(0, 100);
    progress1_->setValue(0);
    progress1_->setTextVisible(false);
}

// The rows are measured from the top-left corner of the tab control.
void MainWindow::placeTabContents() {
    const QPoint origin = beacon_->pageOrigin();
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
