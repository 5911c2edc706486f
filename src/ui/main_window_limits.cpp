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
#include "ui/string_list_model.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {

void MainWindow::buildLimits() {
    limitMarks_ = new LimitMarks(beacon_, pages_, this);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Limits"));
    menu->setObjectName(QStringLiteral("MenuLimits"));
    QAction* panel =
        menu->addAction(QStringLiteral("Limits &Panel"), QKeySequence(Qt::CTRL | Qt::Key_L), this,
                        &MainWindow::showLimitsPanel);
    panel->setObjectName(QStringLiteral("MenuLimitsPanel"));
    // The frame behind the values list's current line ("bytes").
    // Without a line chosen, the newest frame of the selected parameter.
    QAction* inspect = menu->addAction(QStringLiteral("&Inspect Selected Value"),
                                       QKeySequence(Qt::CTRL | Qt::Key_B), this,
                                       [this] { inspectSeriesLine(list1_->currentIndex().row()); });
    inspect->setObjectName(QStringLiteral("MenuInspectValue"));
    connect(list1_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { inspectSeriesLine(index.row()); });
    // An open inspector follows the values list's line.
    connect(list1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (inspector_ != nullptr && inspector_->isVisible() && index.isValid())
                    showSeriesFrame(index.row(), false);
            });
    // The marks of the value boxes, as high as a line so that the lines keep their height.
    const int line = list1_->fontMetrics().height();
    list1_->setIconSize(QSize(line - 2, line - 2));
    list1Model_->setDecoration(
        [this, icons = std::array<QIcon, 6>{}](int row, int role) mutable -> QVariant {
            if (std::size_t(row) >= seriesStates_.size()) return {};
            const LimitState state = seriesStates_[std::size_t(row)];
            if (state == LimitState::Normal) return {};
            if (role == Qt::BackgroundRole) return limitBackground(state);
            if (role == Qt::ForegroundRole) return limitForeground(state);
            // Lines keep their height, so the mark beside the colour is the font: bold, underlined
            // for red, italic for a change.
            if (role == Qt::FontRole) return limitFont(list1_->font(), state);
            if (role == Qt::DecorationRole) {
                QIcon& icon = icons[std::size_t(state)];  // drawn once, not at each repaint
                if (icon.isNull()) icon = limitIcon(state);
                return icon;
            }
            if (role == Qt::ToolTipRole)
                return limitDescription(state, *limits_.find(seriesIndex_));
            return {};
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
        connect(derivedDialog_, &DerivedDialog::reloaded, this, [this] {
            if (plotsWindow_ != nullptr) plotsWindow_->sessionChanged();
            refreshLimits();
        });
    }
    derivedDialog_->show();
    derivedDialog_->raise();
    derivedDialog_->activateWindow();
}

void MainWindow::useLimitsFile(const QString& path) {
    LimitsLoad load = loadLimits(QFile::encodeName(path).toStdString());
    limits_ = std::move(load.limits);
    limitsMessage_ = std::move(load.message);
    panelListed_.clear();
    if (!limitsMessage_.empty()) {
        // Said once the window is up; not an error that stops anything.
        QTimer::singleShot(0, this, [this, text = QString::fromStdString(limitsMessage_)] {
            showMessage(QMessageBox::Warning, text);
        });
    }
    if (plotsWindow_ != nullptr) plotsWindow_->canvas()->setLimits(&limits_);
    refreshLimits();
}

LimitsPanel* MainWindow::limitsPanel() const {
    return limitsPanel_;
}

FrameInspector* MainWindow::frameInspector() const {
    return inspector_;
}

LimitState MainWindow::limitState(ParameterIndex index) const {
    return limitMarks_->state(index);
}

void MainWindow::refreshLimits(bool grown) {
    if (limitMarks_ == nullptr) return;
    limitMarks_->refresh(session_, limits_);
    const int checked = options_->checkedId();
    const ParameterIndex shown = seriesIndex_;
    seriesIndex_ = parameterRow(checked) != nullptr ? checked : 0;
    const ParameterLimits* l = seriesIndex_ != 0 ? limits_.find(seriesIndex_) : nullptr;
    const std::size_t rows = session_.table.rowCount();
    if (grown && l != nullptr && shown == seriesIndex_ && statedRows_ > 0 && rows >= statedRows_) {
        // A followed log grew: only the new rows' values need their states.
        appendSeriesStates(session_.table, seriesIndex_, *l, statedRows_ + 1, seriesStates_);
    } else {
        seriesStates_ = l != nullptr && !session_.frames.empty()
                            ? seriesStates(session_.table, seriesIndex_, *l)
                            : std::vector<LimitState>{};
    }
    statedRows_ = rows;
    showChartBands();
    // An open inspector follows the selection to the new parameter's newest frame.
    if (inspector_ != nullptr && inspector_->isVisible() && shown != seriesIndex_)
        showSeriesFrame(-1, false);
    // The excursions change with the log and the limits only, not with each selection.
    const std::string listed = session_.logPath + '\n' + std::to_string(session_.frames.count()) +
                               '\n' + std::to_string(session_.frames.bytes());
    if (limitsPanel_ != nullptr && listed != panelListed_) {
        limitsPanel_->showExcursions(session_, limits_, limitsMessage_);
        panelListed_ = listed;
    }
}

void MainWindow::showChartBands() {
    const bool on = limitBands_ != nullptr && limitBands_->isChecked() && seriesIndex_ != 0;
    chart_->setLimitBands(on ? limits_.find(seriesIndex_) : nullptr, seriesStates_);
}

void MainWindow::showLimitsPanel() {
    if (limitsPanel_ == nullptr) {
        limitsPanel_ = new LimitsPanel;  // a window of its own, like the CSV dialog
        limitsPanel_->setAttribute(Qt::WA_DeleteOnClose);
        connect(limitsPanel_, &LimitsPanel::excursionActivated, this, &MainWindow::followExcursion);
        closeOnEscape(limitsPanel_);
        // Ctrl+Q there ends the program as it does here.
        if (auto* exit = findChild<QAction*>(QStringLiteral("MenuFileExit"))) {
            auto* exitHere = new QAction(limitsPanel_);
            exitHere->setShortcut(exit->shortcut());
            connect(exitHere, &QAction::triggered, this, &QWidget::close);
            limitsPanel_->addAction(exitHere);
        }
        panelListed_.clear();
        refreshLimits();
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
        if (c.option != nullptr && page->isAncestorOf(c.option)) beacon_->setCurrentWidget(page);
    const std::vector<std::size_t> rows = seriesRows(session_.table, e->index);
    const auto at = std::lower_bound(rows.begin(), rows.end(), e->firstRow);
    if (at != rows.end() && *at == e->firstRow) {
        const QModelIndex line = list1Model_->index(static_cast<int>(at - rows.begin()));
        list1_->setCurrentIndex(line);
        list1_->scrollTo(line, QAbstractItemView::PositionAtTop);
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

void MainWindow::inspectSeriesLine(int line) {
    showSeriesFrame(line, true);
}

void MainWindow::showSeriesFrame(int line, bool bringForward) {
    if (seriesIndex_ == 0) return;
    const std::vector<std::size_t> rows = seriesRows(session_.table, seriesIndex_);
    if (rows.empty()) return;
    const std::size_t row = line < 0 ? rows.size() - 1 : std::size_t(line);
    if (row >= rows.size()) return;
    if (inspector_ == nullptr) {
        inspector_ = new FrameInspector(session_);
        inspector_->setAttribute(Qt::WA_DeleteOnClose);
        centreOnScreen(inspector_);
    }
    inspector_->showFrame(seriesIndex_, rows[row]);
    inspector_->show();
    if (!bringForward) return;
    inspector_->raise();
    inspector_->activateWindow();
}

}  // namespace orvex::ui
