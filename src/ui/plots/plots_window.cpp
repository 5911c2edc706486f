// The Plots window: side lists, range presets, canvas, menus, geometry and recent workspaces.
#include "ui/plots/plots_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "session/session.h"
#include "ui/frame_inspector.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plot_lists.h"
#include "ui/plots/plot_text.h"
#include "ui/plots/workspace_file.h"

namespace orvex::ui {
namespace {

constexpr int kRecentCount = 8;
const QString kGeometryKey = QStringLiteral("plots/geometry");
const QString kRecentKey = QStringLiteral("plots/recentWorkspaces");

QSettings settings() {
    return QSettings(QStringLiteral("orvex"), QStringLiteral("orvex-decoder"));
}

QDateTime utc(double seconds) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
}

}  // namespace

PlotsWindow::PlotsWindow(const Session& session, QWidget* parent)
    : QMainWindow(parent, Qt::Window), session_(session) {
    setObjectName(QStringLiteral("PlotsWindow"));
    setWindowTitle(tr("Plots"));
    canvas_ = new PlotCanvas;
    canvas_->setObjectName(QStringLiteral("PlotCanvas"));
    readout_ = new QLabel;
    readout_->setObjectName(QStringLiteral("CursorReadout"));
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readout_->setWordWrap(true);
    readout_->setText(
        tr("Move the mouse over a panel for the values at the cursor. Wheel: zoom, "
           "drag: pan, Shift+drag: zoom to a span, +/-/←/→/Home: keys."));

    auto* right = new QWidget;
    auto* box = new QVBoxLayout(right);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(buildRangeBar());
    box->addWidget(canvas_, 1);
    box->addWidget(readout_);

    auto* splitter = new QSplitter;
    splitter->addWidget(buildSidePanel());
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 900});
    setCentralWidget(splitter);
    buildMenus();

    // Queued: a list's own button or box may be what changed the layout.
    connect(canvas_, &PlotCanvas::layoutChanged, this, &PlotsWindow::refreshPlottedList,
            Qt::QueuedConnection);
    connect(canvas_, &PlotCanvas::timeRangeChanged, this, &PlotsWindow::showRange);
    connect(canvas_, &PlotCanvas::cursorMoved, this,
            [this](const QStringList& lines) { readout_->setText(lines.join(QLatin1Char('\n'))); });
    connect(canvas_, &PlotCanvas::sampleActivated, this, &PlotsWindow::inspectFrame);

    resize(1200, 800);
    restoreGeometry(settings().value(kGeometryKey).toByteArray());
    sessionChanged();
}

PlotsWindow::~PlotsWindow() = default;

QWidget* PlotsWindow::buildSidePanel() {
    auto* side = new QWidget;
    auto* box = new QVBoxLayout(side);
    box->setContentsMargins(4, 4, 4, 4);
    filter_ = new QLineEdit;
    filter_->setObjectName(QStringLiteral("ParameterFilter"));
    filter_->setPlaceholderText(tr("Filter: caption, index, unit, page, packet"));
    filter_->setClearButtonEnabled(true);
    auto* model = new ParameterListModel(this);
    model->setDerived(session_);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model);
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    parameters_ = new QTreeView;
    parameters_->setObjectName(QStringLiteral("ParameterList"));
    parameters_->setModel(proxy_);
    parameters_->setRootIsDecorated(false);
    parameters_->setUniformRowHeights(true);
    parameters_->setSortingEnabled(true);
    parameters_->sortByColumn(0, Qt::AscendingOrder);
    parameters_->setDragEnabled(true);
    parameters_->setDragDropMode(QAbstractItemView::DragOnly);
    parameters_->setSelectionBehavior(QAbstractItemView::SelectRows);
    parameters_->header()->resizeSection(0, 48);
    parameters_->header()->resizeSection(1, 150);
    parameters_->setToolTip(tr("Double-click to plot in a new panel, or drag onto a panel"));
    connect(filter_, &QLineEdit::textChanged, this, &PlotsWindow::setFilter);
    connect(parameters_, &QTreeView::activated, this, [this](const QModelIndex& index) {
        addParameter(proxy_->index(index.row(), 0).data().toInt());
    });
    plotted_ = new PlottedList(canvas_);
    plotted_->setObjectName(QStringLiteral("PlottedList"));
    box->addWidget(filter_);
    box->addWidget(parameters_, 3);
    box->addWidget(plotted_, 2);
    return side;
}

QWidget* PlotsWindow::buildRangeBar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    presets_ = new QComboBox;
    presets_->setObjectName(QStringLiteral("RangePresets"));
    presets_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    from_ = new QDateTimeEdit;
    to_ = new QDateTimeEdit;
    for (QDateTimeEdit* edit : {from_, to_}) {
        edit->setTimeSpec(Qt::UTC);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    from_->setObjectName(QStringLiteral("RangeFrom"));
    to_->setObjectName(QStringLiteral("RangeTo"));
    auto* apply = new QPushButton(tr("Apply"));
    connect(presets_, qOverload<int>(&QComboBox::activated), this, &PlotsWindow::applyPreset);
    connect(apply, &QPushButton::clicked, this, &PlotsWindow::applyCustomRange);
    row->addWidget(new QLabel(tr("Time range:")));
    row->addWidget(presets_);
    row->addSpacing(12);
    row->addWidget(new QLabel(tr("from")));
    row->addWidget(from_);
    row->addWidget(new QLabel(tr("to")));
    row->addWidget(to_);
    row->addWidget(new QLabel(tr("UTC")));
    row->addWidget(apply);
    row->addStretch();
    return bar;
}

void PlotsWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open workspace…"), QKeySequence::Open, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Open workspace"), QString(),
                                                          tr("Workspaces (*.json)"));
        if (!path.isEmpty()) openWorkspace(path);
    });
    file->addAction(tr("&Save workspace…"), QKeySequence::Save, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Save workspace"), QString(),
                                                          tr("Workspaces (*.json)"));
        if (!path.isEmpty()) saveWorkspaceAs(path);
    });
    recentMenu_ = file->addMenu(tr("Recent workspaces"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &PlotsWindow::fillRecentMenu);
    file->addSeparator();
    file->addAction(tr("Export &PNG…"), this, [this] { exportImage(false); });
    file->addAction(tr("Export S&VG…"), this, [this] { exportImage(true); });
    file->addAction(tr("Export CSV, one row per time…"), this, [this] { exportCsv(true); });
    file->addAction(tr("Export CSV, time, index, value…"), this, [this] { exportCsv(false); });
    file->addSeparator();
    file->addAction(tr("&Close"), QKeySequence::Close, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("Whole log"), QKeySequence(Qt::Key_Home), this,
                    [this] { canvas_->setTimeRange(canvas_->wholeLog()); });
    view->addAction(tr("Zoom in"), QKeySequence::ZoomIn, this, [this] { canvas_->zoomTime(0.8); });
    view->addAction(tr("Zoom out"), QKeySequence::ZoomOut, this,
                    [this] { canvas_->zoomTime(1.25); });
    view->addAction(tr("Earlier"), QKeySequence(Qt::ALT | Qt::Key_Left), this,
                    [this] { canvas_->panTime(-0.25); });
    view->addAction(tr("Later"), QKeySequence(Qt::ALT | Qt::Key_Right), this,
                    [this] { canvas_->panTime(0.25); });
}

void PlotsWindow::sessionChanged() {
    // The frame it shows belonged to the log before.
    if (inspector_ != nullptr) inspector_->close();
    canvas_->setSession(&session_);
    static_cast<ParameterListModel*>(proxy_->sourceModel())->setDerived(session_);
    const QString name = QFileInfo(QString::fromStdString(session_.logPath)).fileName();
    canvas_->setTitle(name.isEmpty() ? tr("Plots") : tr("ORVEX-1 telemetry, %1").arg(name));
    setWindowTitle(name.isEmpty() ? tr("Plots") : tr("Plots – %1").arg(name));
    fillPresets();
    refreshPlottedList();
}

void PlotsWindow::inspectFrame(ParameterIndex index, std::size_t slot) {
    if (inspector_ == nullptr) {
        inspector_ = new FrameInspector(session_, this);
        inspector_->setAttribute(Qt::WA_DeleteOnClose);
    }
    inspector_->showFrame(index, slot);
    inspector_->show();
    inspector_->raise();
    inspector_->activateWindow();
}

FrameInspector* PlotsWindow::frameInspector() const {
    return inspector_;
}

bool PlotsWindow::addParameter(int index) {
    const bool added = canvas_->addParameter(index, -1);
    if (!added) report(tr("%1 has no values in this log").arg(parameterName(index, &session_)));
    return added;
}

void PlotsWindow::setFilter(const QString& text) {
    proxy_->setFilterFixedString(text);
}

int PlotsWindow::visibleParameterRows() const {
    return proxy_->rowCount();
}

// Whole log, every pass, the last hour and day of the log, and a custom span.
void PlotsWindow::fillPresets() {
    presets_->clear();
    presets_->addItem(tr("Whole log"));
    const auto& passes = canvas_->passes();
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const double minutes = (passes[i].to - passes[i].from) / 60.0;
        presets_->addItem(tr("Pass %1: %2 (%3 min)")
                              .arg(i + 1)
                              .arg(utcText(passes[i].from))
                              .arg(minutes, 0, 'f', 0));
    }
    presets_->addItem(tr("Last hour"));
    presets_->addItem(tr("Last 24 h"));
    presets_->addItem(tr("Custom (from/to)"));
}

void PlotsWindow::applyPreset(int item) {
    const TimeRange whole = canvas_->wholeLog();
    const auto& passes = canvas_->passes();
    const int passCount = static_cast<int>(passes.size());
    applyingPreset_ = true;
    if (item == 0) {
        canvas_->setTimeRange(whole);
    } else if (item <= passCount) {
        // A little room on both sides so the first and last frames are not on the border.
        const TimeRange p = passes[std::size_t(item - 1)];
        const double pad = std::max(30.0, (p.to - p.from) * 0.03);
        canvas_->setTimeRange({p.from - pad, p.to + pad});
    } else if (item == passCount + 1) {
        canvas_->setTimeRange({whole.to - 3600, whole.to});
    } else if (item == passCount + 2) {
        canvas_->setTimeRange({whole.to - 86400, whole.to});
    } else {
        from_->setFocus();
    }
    applyingPreset_ = false;
}

void PlotsWindow::applyCustomRange() {
    canvas_->setTimeRange(
        {double(from_->dateTime().toSecsSinceEpoch()), double(to_->dateTime().toSecsSinceEpoch())});
}

void PlotsWindow::showRange(double from, double to) {
    from_->setDateTime(utc(from));
    to_->setDateTime(utc(to));
    // A range reached by zooming or panning is no preset any more.
    if (!applyingPreset_ && presets_->count() > 0) {
        const TimeRange whole = canvas_->wholeLog();
        presets_->setCurrentIndex(from == whole.from && to == whole.to ? 0 : presets_->count() - 1);
    }
}

void PlotsWindow::refreshPlottedList() {
    plotted_->refresh();
}

bool PlotsWindow::openWorkspace(const QString& path) {
    WorkspaceLayout layout;
    QString error;
    if (!loadWorkspace(path, layout, error)) {
        report(tr("%1 could not be opened: %2").arg(path, error));
        return false;
    }
    canvas_->applyLayout(layout);
    rememberWorkspace(path);
    report(tr("Workspace %1 opened").arg(QFileInfo(path).fileName()));
    return true;
}

bool PlotsWindow::saveWorkspaceAs(const QString& path) {
    if (const QString reason = saveWorkspace(path, canvas_->layout(), canvas_->inputs());
        !reason.isEmpty()) {
        report(tr("%1 could not be written: %2").arg(path, reason));
        return false;
    }
    rememberWorkspace(path);
    report(tr("Workspace saved to %1").arg(path));
    return true;
}

QStringList PlotsWindow::recentWorkspaces() {
    return settings().value(kRecentKey).toStringList();
}

void PlotsWindow::rememberWorkspace(const QString& path) {
    QStringList recent = recentWorkspaces();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kRecentCount) recent.removeLast();
    settings().setValue(kRecentKey, recent);
}

void PlotsWindow::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList recent = recentWorkspaces();
    if (recent.isEmpty()) recentMenu_->addAction(tr("(none)"))->setEnabled(false);
    for (const QString& path : recent)
        recentMenu_->addAction(path, this, [this, path] { openWorkspace(path); });
}

void PlotsWindow::exportImage(bool svg) {
    const QString path =
        QFileDialog::getSaveFileName(this, svg ? tr("Export SVG") : tr("Export PNG"), QString(),
                                     svg ? tr("SVG images (*.svg)") : tr("PNG images (*.png)"));
    if (path.isEmpty()) return;
    const QSize size = canvas_->size();
    QString reason;
    const bool ok = svg ? canvas_->saveSvg(path, size.width(), size.height(), &reason)
                        : canvas_->savePng(path, size.width(), size.height(), &reason);
    report(ok ? tr("Saved %1").arg(path) : tr("%1 could not be written: %2").arg(path, reason));
}

void PlotsWindow::exportCsv(bool wide) {
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Export CSV"), QString(), tr("CSV files (*.csv)"));
    if (path.isEmpty()) return;
    QString reason;
    report(canvas_->saveCsv(path, wide, &reason)
               ? tr("Saved %1 (visible time range)").arg(path)
               : tr("%1 could not be written: %2").arg(path, reason));
}

void PlotsWindow::report(const QString& text) {
    statusBar()->showMessage(text, 8000);
}

void PlotsWindow::closeEvent(QCloseEvent* event) {
    settings().setValue(kGeometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

}  // namespace orvex::ui
