// The Plots window: side lists, range presets, canvas, menus, geometry and recent workspaces.
#include "ui/plots/plots_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "export/file_replace.h"
#include "session/session.h"
#include "ui/frame_inspector.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plot_lists.h"
#include "ui/plots/plot_text.h"
#include "ui/plots/range_bar.h"
#include "ui/plots/workspace_file.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

// The recent-workspace list is trimmed to this many entries.
constexpr int kRecentCount = 8;
const QString kGeometryKey = QStringLiteral("plots/geometry");
const QString kRecentKey = QStringLiteral("plots/recentWorkspaces");

// Each call opens the same organisation and application store, so geometry and the recent list
// written by one call are seen by later ones.
QSettings settings() {
    return QSettings(QStringLiteral("orvex"), QStringLiteral("orvex-decoder"));
}

}  // namespace

// The canvas, readout and range bar are created before buildSidePanel, which places readout_ and
// hands canvas_ to the plotted list. sessionChanged comes last because it uses proxy_, rangeBar_
// and plotted_.
PlotsWindow::PlotsWindow(const Session& session, QWidget* parent)
    : QMainWindow(parent, Qt::Window), session_(session) {
    setObjectName(QStringLiteral("PlotsWindow"));
    setWindowTitle(tr("Plots"));
    canvas_ = new PlotCanvas;
    canvas_->setObjectName(QStringLiteral("PlotCanvas"));
    // The readout has a place of its own beside the panels: below them it would take their
    // height away as the mouse comes in, a line per trace.
    readout_ = new QPlainTextEdit;
    readout_->setObjectName(QStringLiteral("CursorReadout"));
    readout_->setReadOnly(true);
    readout_->setLineWrapMode(QPlainTextEdit::NoWrap);
    readout_->setPlaceholderText(
        tr("Move the mouse over a panel for the values at the cursor. Wheel: zoom, "
           "drag: pan, Shift+drag: zoom to a span, +/-/←/→/Home: keys."));

    // The range bar spans the window: beside the lists it would squeeze them.
    rangeBar_ = new RangeBar(canvas_);
    // Messages from the range bar go to this window's status bar.
    connect(rangeBar_, &RangeBar::report, this, &PlotsWindow::report);

    auto* splitter = new QSplitter;
    splitter->addWidget(buildSidePanel());
    splitter->addWidget(canvas_);
    // Stretch factor 1 on the canvas gives it any extra width; the lists keep their own width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 900});
    auto* central = new QWidget;
    auto* box = new QVBoxLayout(central);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(rangeBar_);
    box->addWidget(splitter, 1);
    setCentralWidget(central);
    buildMenus();
    closeOnEscape(this);

    // Queued: a list's own button or box may be what changed the layout.
    connect(canvas_, &PlotCanvas::layoutChanged, this, &PlotsWindow::refreshPlottedList,
            Qt::QueuedConnection);
    // Every time-range change on the canvas is mirrored by the range bar.
    connect(canvas_, &PlotCanvas::timeRangeChanged, rangeBar_, &RangeBar::showRange);
    connect(canvas_, &PlotCanvas::cursorMoved, this, [this](const QStringList& lines) {
        readout_->setPlainText(lines.join(QLatin1Char('\n')));
    });
    // Activating a sample on the canvas opens its frame in the inspector.
    connect(canvas_, &PlotCanvas::sampleActivated, this, &PlotsWindow::inspectFrame);

    resize(1200, 800);
    // On first run no geometry is stored, restoreGeometry fails on the empty value, and the
    // 1200×800 set above stays.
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
    // The model is owned by the window and reached later only through proxy_->sourceModel().
    // Calling setDerived again in sessionChanged is harmless because it replaces the derived rows.
    auto* model = new ParameterListModel(this);
    model->setDerived(session_);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model);
    // Column -1 makes the filter match any column, so one text searches caption, index, unit, page
    // and packet.
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    parameters_ = new QTreeView;
    parameters_->setObjectName(QStringLiteral("ParameterList"));
    parameters_->setModel(proxy_);
    parameters_->setRootIsDecorated(false);
    parameters_->setUniformRowHeights(true);
    parameters_->setSortingEnabled(true);
    // Column 0 holds the index as an integer in the display role, so it sorts numerically: 9
    // before 10.
    parameters_->sortByColumn(0, Qt::AscendingOrder);
    parameters_->setDragEnabled(true);
    parameters_->setDragDropMode(QAbstractItemView::DragOnly);
    parameters_->setSelectionBehavior(QAbstractItemView::SelectRows);
    parameters_->header()->resizeSection(0, 48);
    parameters_->header()->resizeSection(1, 150);
    parameters_->setToolTip(tr("Double-click to plot in a new panel, or drag onto a panel"));
    connect(filter_, &QLineEdit::textChanged, this, &PlotsWindow::setFilter);
    connect(parameters_, &QTreeView::activated, this, [this](const QModelIndex& index) {
        // Reading column 0 of the same proxy row gives the parameter index whichever cell was
        // activated, and it stays right under sorting and filtering.
        addParameter(proxy_->index(index.row(), 0).data().toInt());
    });
    // No parent is given here; adding the list to the side layout reparents it.
    plotted_ = new PlottedList(canvas_);
    plotted_->setObjectName(QStringLiteral("PlottedList"));
    box->addWidget(filter_);
    box->addWidget(parameters_, 3);
    box->addWidget(plotted_, 2);
    box->addWidget(readout_, 1);
    return side;
}

void PlotsWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open workspace…"), QKeySequence::Open, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, tr("Open workspace"), QFileInfo(proposedPath({})).absolutePath(),
            tr("Workspaces (*.json)"));
        QString error;
        // A cancelled dialog gives an empty path and no message. A failed open is shown as a
        // dialog as well as in the status bar.
        if (!path.isEmpty() && !openWorkspace(path, &error))
            QMessageBox::warning(this, tr("Open workspace"), error);
    });
    file->addAction(tr("&Save workspace…"), QKeySequence::Save, this,
                    &PlotsWindow::saveWorkspaceCommand)
        ->setObjectName(QStringLiteral("PlotsSaveWorkspace"));
    recentMenu_ = file->addMenu(tr("Recent workspaces"));
    // The menu is rebuilt each time it opens, so it reflects whatever was last saved to the
    // settings.
    connect(recentMenu_, &QMenu::aboutToShow, this, &PlotsWindow::fillRecentMenu);
    file->addSeparator();
    file->addAction(tr("Export &PNG…"), this, [this] { exportImage(false); })
        ->setObjectName(QStringLiteral("PlotsExportPng"));
    file->addAction(tr("Export S&VG…"), this, [this] { exportImage(true); })
        ->setObjectName(QStringLiteral("PlotsExportSvg"));
    file->addAction(tr("Export CSV, one row per time…"), this, [this] { exportCsv(true); })
        ->setObjectName(QStringLiteral("PlotsExportCsvWide"));
    file->addAction(tr("Export CSV, time, index, value…"), this, [this] { exportCsv(false); })
        ->setObjectName(QStringLiteral("PlotsExportCsvLong"));
    file->addSeparator();
    file->addAction(tr("&Close"), QKeySequence::Close, this, &QWidget::close);
    file->addAction(tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this,
                    &PlotsWindow::exitRequested)
        ->setObjectName(QStringLiteral("PlotsExit"));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("Whole log"), QKeySequence(Qt::Key_Home), this,
                    [this] { canvas_->setRangeChoice({}); });
    // 0.8 and 1.25 are reciprocal, so Zoom in followed by Zoom out returns to the same span (0.8 ×
    // 1.25 = 1).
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
    // The cast holds because the proxy's source is the ParameterListModel set up in
    // buildSidePanel.
    static_cast<ParameterListModel*>(proxy_->sourceModel())->setDerived(session_);
    const QString name = QFileInfo(QString::fromStdString(session_.logPath)).fileName();
    // With no log path the file name is empty and both titles fall back to plain "Plots".
    canvas_->setTitle(name.isEmpty() ? tr("Plots") : tr("ORVEX-1 telemetry, %1").arg(name));
    setWindowTitle(name.isEmpty() ? tr("Plots") : tr("Plots – %1").arg(name));
    rangeBar_->fillPasses();
    refreshPlottedList();
}

void PlotsWindow::stateChanged(const StateChange& change) {
    // Any change other than an append rebuilds everything. An append only feeds the canvas the
    // rows from firstRow on and extends the passes.
    if (change.kind != StateChange::Kind::Appended) {
        sessionChanged();
        return;
    }
    canvas_->sessionAppended(change.firstRow);
    rangeBar_->passesGrown();
}

void PlotsWindow::inspectFrame(ParameterIndex index, std::size_t slot) {
    // The inspector is created on first use, parented to this window, and reused for later
    // samples.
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
    // When the canvas refuses the parameter, the status bar says it has no values in this log and
    // false is returned.
    if (!added) report(tr("%1 has no values in this log").arg(parameterName(index, &session_)));
    return added;
}

void PlotsWindow::setFilter(const QString& text) {
    proxy_->setFilterFixedString(text);
}

int PlotsWindow::visibleParameterRows() const {
    return proxy_->rowCount();
}

void PlotsWindow::refreshPlottedList() {
    plotted_->refresh();
}

bool PlotsWindow::openWorkspace(const QString& path, QString* error) {
    WorkspaceLayout layout;
    QString why;
    QString derived;
    // On failure the canvas is left untouched, and the reason goes to the status bar and, when
    // asked for, to error.
    if (!loadWorkspace(path, layout, why, &derived)) {
        why = tr("%1 was not opened: %2. The workspace shown stays.").arg(path, why);
        report(why);
        if (error != nullptr) *error = why;
        return false;
    }
    canvas_->applyLayout(layout);
    // The baseline is taken from the canvas after applying, not from the file, so
    // hasUnsavedChanges compares against what the canvas really holds.
    savedPanels_ = canvas_->layout().panels;
    rememberWorkspace(path);
    report(tr("Workspace %1 opened").arg(QFileInfo(path).fileName()));
    // The same index may be another formula in another file: say so, the traces stay.
    const QString inUse = QFile::decodeName(QByteArray::fromStdString(session_.derived.file));
    // A warning is raised only when the workspace names a file that differs from the one in use
    // both as text and according to sameFile. Two spellings of one file therefore raise nothing.
    // This check only reports; the layout is already applied.
    if (!derived.isEmpty() && derived != inUse &&
        !sameFile(QFile::encodeName(derived).toStdString(), session_.derived.file)) {
        report(
            tr("Workspace %1 was made with the derived parameters of %2; those in use come "
               "from %3")
                .arg(QFileInfo(path).fileName(), derived, inUse.isEmpty() ? tr("no file") : inUse));
    }
    return true;
}

bool PlotsWindow::saveWorkspaceAs(const QString& path) {
    const QString derived = QFile::decodeName(QByteArray::fromStdString(session_.derived.file));
    // saveWorkspace returns an empty string on success and a reason on failure.
    if (const QString reason = saveWorkspace(path, canvas_->layout(), canvas_->inputs(), derived);
        !reason.isEmpty()) {
        report(tr("%1 could not be written: %2").arg(path, reason));
        return false;
    }
    savedPanels_ = canvas_->layout().panels;
    rememberWorkspace(path);
    report(tr("Workspace saved to %1").arg(path));
    return true;
}

QStringList PlotsWindow::recentWorkspaces() {
    return settings().value(kRecentKey).toStringList();
}

void PlotsWindow::rememberWorkspace(const QString& path) {
    QStringList recent = recentWorkspaces();
    // Storing absolute paths keeps a relative and an absolute spelling of one file from filling
    // two entries. Example: [A, B] and opening B gives [B, A]; a ninth distinct path drops the
    // oldest entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kRecentCount) recent.removeLast();
    settings().setValue(kRecentKey, recent);
}

void PlotsWindow::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList recent = recentWorkspaces();
    // An empty list shows a disabled placeholder, so the submenu never opens blank.
    if (recent.isEmpty()) recentMenu_->addAction(tr("(none)"))->setEnabled(false);
    for (const QString& path : recent)
        recentMenu_->addAction(path, this, [this, path] { openWorkspace(path); });
}

void PlotsWindow::exportImage(bool svg) {
    const QString path = askSavePath(svg ? tr("Export SVG") : tr("Export PNG"),
                                     svg ? QStringLiteral("svg") : QStringLiteral("png"),
                                     svg ? tr("SVG images (*.svg)") : tr("PNG images (*.png)"));
    if (path.isEmpty()) return;
    // Images are written at the canvas's current on-screen size.
    const QSize size = canvas_->size();
    QString reason;
    const bool ok = svg ? canvas_->saveSvg(path, size.width(), size.height(), &reason)
                        : canvas_->savePng(path, size.width(), size.height(), &reason);
    report(ok ? tr("Saved %1").arg(path) : tr("%1 could not be written: %2").arg(path, reason));
}

void PlotsWindow::exportCsv(bool wide) {
    const QString path =
        askSavePath(tr("Export CSV"), QStringLiteral("csv"), tr("CSV files (*.csv)"));
    if (path.isEmpty()) return;
    QString reason;
    report(canvas_->saveCsv(path, wide, &reason)
               ? tr("Saved %1 (visible time range)").arg(path)
               : tr("%1 could not be written: %2").arg(path, reason));
}

bool PlotsWindow::saveWorkspaceCommand() {
    const QString path =
        askSavePath(tr("Save workspace"), QStringLiteral("json"), tr("Workspaces (*.json)"));
    // A cancelled dialog returns false, the same as a failed write, so confirmExit keeps the
    // program running in both cases.
    return !path.isEmpty() && saveWorkspaceAs(path);
}

QString PlotsWindow::proposedPath(const QString& suffix) const {
    const QFileInfo log(QString::fromStdString(session_.logPath));
    // Files are proposed beside the log, or in the current directory when no log is loaded.
    const QString folder = session_.logPath.empty() ? QDir::currentPath() : log.absolutePath();
    QString name = session_.logPath.empty() ? tr("plots") : log.completeBaseName();
    QStringList indices;
    for (const PlotPanelLayout& p : canvas_->layout().panels)
        for (const PlotTrace& t : p.traces)
            if (!indices.contains(QString::number(t.index))) indices << QString::number(t.index);
    if (!indices.isEmpty()) name += QLatin1Char('_') + indices.join(QLatin1Char('-'));
    return QDir(folder).filePath(suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix);
}

QString PlotsWindow::askSavePath(const QString& title, const QString& suffix,
                                 const QString& filter) {
    const QString proposed = proposedPath(suffix);
    // When chooseSave_ is set, it replaces the native dialog.
    QString path = chooseSave_ ? chooseSave_(title, proposed, filter)
                               : QFileDialog::getSaveFileName(this, title, proposed, filter);
    if (path.isEmpty()) return path;
    // Without its extension a workspace is not listed by Open, a picture not recognised.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    return path;
}

bool PlotsWindow::hasUnsavedChanges() const {
    // A workspace with no panels never counts as unsaved, even if the last saved one had panels.
    return !canvas_->layout().panels.empty() && canvas_->layout().panels != savedPanels_;
}

bool PlotsWindow::confirmExit() {
    if (!hasUnsavedChanges()) return true;
    // When askExit_ is set, it replaces the dialog; its answer is compared with the same
    // QMessageBox button values.
    const int answer =
        askExit_
            ? askExit_()
            : QMessageBox::question(this, tr("Plots"),
                                    tr("The plot workspace has changes that were not "
                                       "saved. Save them before the program ends?"),
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                    QMessageBox::Save);
    if (answer == QMessageBox::Discard) return true;
    if (answer == QMessageBox::Save) return saveWorkspaceCommand();
    // Cancel, or any other answer, keeps the program running.
    return false;
}

void PlotsWindow::report(const QString& text) {
    // The message stays for 8000 ms.
    statusBar()->showMessage(text, 8000);
}

// Restored from the task bar: the plots draw what the log gained while the window was minimised.
void PlotsWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // WindowStateChange comes with minimising, restoring and maximising, so catchUp runs on each
    // of them.
    if (event->type() == QEvent::WindowStateChange) canvas_->catchUp();
}

void PlotsWindow::closeEvent(QCloseEvent* event) {
    // Geometry is written before the base handler runs, on every close, and restored by the next
    // constructor.
    settings().setValue(kGeometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

}  // namespace orvex::ui
