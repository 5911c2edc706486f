// The main window's limits and provenance: the marks on value boxes, tab captions and values
// list lines, the Limits panel and the frame inspector opened from the values list.
#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QListView>
#include <QMenuBar>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <array>

#include "decode/limits_file.h"
#include "decode/packet_decoder.h"
#include "session/derived_parameters.h"
#include "ui/chart_view.h"
#include "ui/derived_dialog.h"
#include "ui/frame_inspector.h"
#include "ui/limit_marks.h"
#include "ui/limits_panel.h"
#include "ui/main_window.h"
#include "ui/page_tabs.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"
#include "ui/series_panel.h"
#include "ui/state_notice.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {

void MainWindow::buildLimits() {
    limitMarks_ = new LimitMarks(pageTabs_, pages_, this);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Limits"));
    menu->setObjectName(QStringLiteral("MenuLimits"));
    QAction* panel =
        menu->addAction(QStringLiteral("Limits &Panel"), QKeySequence(Qt::CTRL | Qt::Key_L), this,
                        &MainWindow::showLimitsPanel);
    panel->setObjectName(QStringLiteral("MenuLimitsPanel"));
    // The frame behind the values list's current line ("bytes").
    // Without a line chosen, the newest frame of the selected parameter.
    QListView* values = series_->valuesList();
    QAction* inspect = menu->addAction(
        QStringLiteral("&Inspect Selected Value"), QKeySequence(Qt::CTRL | Qt::Key_B), this,
        [this, values] { inspectSeriesLine(values->currentIndex().row()); });
    inspect->setObjectName(QStringLiteral("MenuInspectValue"));
    connect(values, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { inspectSeriesLine(index.row()); });
    // An open inspector follows the values list's line.
    connect(values->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (inspector_ != nullptr && inspector_->isVisible() && index.isValid())
                    showSeriesFrame(index.row(), false);
            });

    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString user = QDir(config).filePath(QStringLiteral("limits.toml"));
    useLimitsFile(QFile::exists(user) ? user : QString());
    // Derived parameters come from the same folder; each bad entry is said once and left out.
    const QString derived = userDerivedPath();
    if (QFile::exists(derived)) {
        const std::string message =
            useDerivedFile(session_, QFile::encodeName(derived).toStdString());
        if (!message.empty()) {
            QTimer::singleShot(0, this, [this, text = QString::fromStdString(message)] {
                showMessage(QMessageBox::Warning, text);
            });
        }
    }
}

QString MainWindow::userDerivedPath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(config).filePath(QStringLiteral("derived.toml"));
}

DerivedDialog* MainWindow::derivedDialog() const {
    return derivedDialog_;
}

void MainWindow::showDerivedDialog() {
    if (derivedDialog_ == nullptr) {
        derivedDialog_ = new DerivedDialog(session_, userDerivedPath(), this);
        derivedDialog_->setAttribute(Qt::WA_DeleteOnClose);
        // Everything that reads the session's derived parameters shows the new ones.
        connect(derivedDialog_, &DerivedDialog::reloaded, notice_, &StateNotice::check);
    }
    derivedDialog_->show();
    derivedDialog_->raise();
    derivedDialog_->activateWindow();
}

void MainWindow::useLimitsFile(const QString& path) {
    LimitsLoad load = loadLimits(QFile::encodeName(path).toStdString());
    limitView_.setLimits(std::move(load.limits), std::move(load.message));
    if (!limitView_.message().empty()) {
        // Said once the window is up; not an error that stops anything.
        QTimer::singleShot(0, this, [this, text = QString::fromStdString(limitView_.message())] {
            showMessage(QMessageBox::Warning, text);
        });
    }
    if (plotsWindow_ != nullptr) plotsWindow_->canvas()->setLimits(&limitView_.limits());
    // Every view of the limits reads them anew; the lists and values stay as they are.
    limitView_.follow(session_);
    seriesView_.rebuild(session_, limitView_.limits());
    series_->showLimits(limitBands_ != nullptr && limitBands_->isChecked());
    showLimitMarks();
    if (limitsPanel_ != nullptr) limitsPanel_->showExcursions();
}

LimitsPanel* MainWindow::limitsPanel() const {
    return limitsPanel_;
}

LimitState MainWindow::limitState(ParameterIndex index) const {
    return limitMarks_->state(index);
}

void MainWindow::showLimitsPanel() {
    if (limitsPanel_ == nullptr) {
        // A window of its own, like the CSV dialog.
        // The excursions are found while the panel lists them.
        limitView_.keepExcursions(true);
        limitView_.follow(session_);
        limitsPanel_ = new LimitsPanel(session_, limitView_);
        limitsPanel_->setAttribute(Qt::WA_DeleteOnClose);
        connect(limitsPanel_, &QObject::destroyed, this,
                [this] { limitView_.keepExcursions(false); });
        connect(limitsPanel_, &LimitsPanel::excursionActivated, this, &MainWindow::followExcursion);
        closeOnEscape(limitsPanel_);
        // Ctrl+Q there ends the program as it does here.
        if (auto* exit = findChild<QAction*>(QStringLiteral("MenuFileExit"))) {
            auto* exitHere = new QAction(limitsPanel_);
            exitHere->setShortcut(exit->shortcut());
            connect(exitHere, &QAction::triggered, this, &QWidget::close);
            limitsPanel_->addAction(exitHere);
        }
        connect(notice_, &StateNotice::changed, limitsPanel_, &LimitsPanel::stateChanged);
        limitsPanel_->showExcursions();
        centreOnScreen(limitsPanel_);
    }
    limitsPanel_->show();
    limitsPanel_->raise();
    limitsPanel_->activateWindow();
}

// Selects the excursion's parameter and shows its first frame in the values list.
void MainWindow::followExcursion() {
    const Excursion* active = limitsPanel_ != nullptr ? limitsPanel_->activeExcursion() : nullptr;
    if (active == nullptr) return;
    const Excursion excursion = *active;  // selecting may list the panel anew
    const Excursion* e = &excursion;
    const ParameterControls& c = parameters_[std::size_t(e->index)];
    if (c.option != nullptr && options_->checkedId() != e->index) {
        c.option->setChecked(true);
        selectOption(e->index);
    }
    // The page of the parameter comes forward, so that its ticked selector is in view.
    for (ParameterPage* page : pages_)
        if (c.option != nullptr && page->isAncestorOf(c.option)) pageTabs_->setCurrentWidget(page);
    const std::vector<std::size_t> rows = seriesRows(session_.table, e->index);
    const auto at = std::lower_bound(rows.begin(), rows.end(), e->firstRow);
    if (at != rows.end() && *at == e->firstRow) {
        QListView* values = series_->valuesList();
        const QModelIndex line = values->model()->index(static_cast<int>(at - rows.begin()), 0);
        values->setCurrentIndex(line);
        values->scrollTo(line, QAbstractItemView::PositionAtTop);
    }
    if (plotsWindow_ != nullptr) showExcursionInPlots(*e);
}

// An open plot workspace goes to the excursion: its parameter plotted (added when it is not),
// the time axis on its frames with some room either side.
void MainWindow::showExcursionInPlots(const Excursion& e) {
    PlotCanvas* canvas = plotsWindow_->canvas();
    bool plotted = false;
    for (const PlotPanelLayout& panel : canvas->layout().panels) {
        for (const PlotTrace& t : panel.traces) plotted = plotted || t.index == e.index;
    }
    if (!plotted) plotsWindow_->addParameter(e.index);
    const auto from = static_cast<double>(session_.frames.frameTime(e.firstRow).seconds);
    const auto to = static_cast<double>(session_.frames.frameTime(e.lastRow).seconds);
    const double room = std::max(60.0, (to - from) * 0.1);
    canvas->setTimeRange({from - room, to + room});
}

}  // namespace orvex::ui
