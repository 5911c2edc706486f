// What the main window does: loading a log, selecting a parameter, moving the cube's frame
// selector, opening the secondary windows, and copying the controls' model to the controls.
#include <QApplication>
#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <algorithm>
#include <exception>
#include <new>

#include "decode/catalogue.h"
#include "ingest/display_text.h"
#include "session/archive.h"
#include "session/chart_series.h"
#include "session/cube_shading.h"
#include "session/log_follow.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "ui/about_box.h"
#include "ui/chart_view.h"
#include "ui/csv_dialog.h"
#include "ui/cube_view.h"
#include "ui/frame_selector.h"
#include "ui/logs_dialog.h"
#include "ui/main_window.h"
#include "ui/plots/plots_window.h"
#include "ui/string_list_model.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

constexpr qint64 kRepaintIntervalMs = 30;

QString shown(const std::string& singleByte) {
    return QString::fromStdString(displayText(singleByte));
}

// Paths travel through the core as the file system's bytes.
QString pathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString parameterCaption(int index) {
    const ParameterEntry* entry = findParameter(index);
    return entry != nullptr ? shown(std::string(entry->caption)) : QString::number(index);
}

// The window takes no input while a log loads: the wait cursor shows and no events are
// processed apart from the progress bar's own repaints.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// "Battery Voltage" -> "battery-voltage": safe in a file name on any system.
QString slug(const QString& caption) {
    QString out;
    for (const QChar ch : caption.toLower()) {
        if (ch.isLetterOrNumber() && ch.unicode() < 128) {
            out += ch;
        } else if (!out.isEmpty() && !out.endsWith(QLatin1Char('-'))) {
            out += QLatin1Char('-');
        }
    }
    while (out.endsWith(QLatin1Char('-'))) out.chop(1);
    return out;
}

}  // namespace

void MainWindow::openCommand() {
    QStringList paths;
    if (chooseFile_) {
        if (const QString path = chooseFile_(); !path.isEmpty()) paths << path;
    } else {  // several files open as one timeline
        QString filter = QStringLiteral("Log Files (*.log)");
        paths = QFileDialog::getOpenFileNames(
            this, QString(), QString(),
            QStringLiteral("Log Files (*.log);;Text Files (*.txt);;All Files (*.*)"), &filter);
    }
    if (paths.isEmpty()) return;
    openLogs(paths);
}

bool MainWindow::openLog(const QString& path) {
    const std::string file = QFile::encodeName(path).toStdString();
    // Pipes and FIFOs are read once, as without following.
    const bool follow = following() && QFileInfo(path).isFile();
    const bool ok = runLoad([this, &file, follow](const LoadHooks& hooks) {
        return follow ? startFollowing(session_, file, hooks)
                      : orvex::openLog(session_, file, hooks);
    });
    if (ok) startWatching(isFollowing(session_) ? path : QString());
    return ok;
}

bool MainWindow::runLoad(const std::function<LoadResult(const LoadHooks&)>& load) {
    WindowModel& c = session_.model;
    // The window stays painted during a long load, about thirty times a second; user input waits
    // until the load is done.
    QElapsedTimer sincePaint;
    sincePaint.start();
    const auto keepPainted = [this, &sincePaint](bool progress) {
        if (sincePaint.elapsed() < kRepaintIntervalMs) return;
        if (progress) {
            progress1_->setMaximum(session_.model.progress.maximum);
            progress1_->setValue(session_.model.progress.value);
            progress1_->repaint();
        }
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sincePaint.restart();
    };
    // The report of the previous load says nothing about this one, whether it succeeds or not.
    if (loadReport_ != nullptr) loadReport_->close();
    c.progressChanged = [keepPainted](int) { keepPainted(true); };
    LoadHooks hooks;
    hooks.reading = [keepPainted](double) { keepPainted(false); };
    LoadResult result;
    {
        BusyCursor busy;
        loading_ = true;
        try {
            result = load(hooks);
        } catch (const std::bad_alloc&) {  // the loads report their own; this is what is left
            result.ok = false;
            result.error = "Not enough memory to open the log";
        } catch (const std::exception& e) {
            result.ok = false;
            result.error = e.what();
        }
        loading_ = false;
    }
    c.progressChanged = nullptr;
    if (!result.ok) {
        progress1_->setRange(0, c.progress.maximum);
        progress1_->setValue(c.progress.value);
        showMessage(QMessageBox::Warning, pathText(result.error));
        return false;
    }
    syncFromModel();
    if (plotsWindow_ != nullptr) plotsWindow_->sessionChanged();
    if (logsDialog_ != nullptr) logsDialog_->sessionChanged();
    // Two stations hearing the same frame is normal: the status row says so, no modal box.
    LoadReport problems = result.report;
    problems.duplicatesDropped = 0;
    const std::vector<std::string> warnings = describeWarnings(problems);
    if (!warnings.empty()) showLoadReport(warnings);
    if (result.report.duplicatesDropped > 0) {
        LoadReport dropped;
        dropped.duplicatesDropped = result.report.duplicatesDropped;
        showFollowStatus(shown(describeWarnings(dropped).front()));
    }
    return true;
}

void MainWindow::syncFromModel() {
    forgetListEnds();
    list1Model_->reset();
    list4Model_->reset();
    list5Model_->reset();
    syncControls(true);
}

void MainWindow::syncControls(bool chartAnew) {
    const WindowModel& c = session_.model;
    for (const ParameterControls& p : parameters_) {
        if (p.value == nullptr) continue;
        const QString value = shown(c.currentValues[static_cast<std::size_t>(p.index)]);
        if (p.value->text() != value) p.value->setText(value);
    }
    text4_->setText(pathText(logTitle(session_)));
    text4_->setCursorPosition(0);
    label1_->setText(c.frameCount ? QStringLiteral("%1 frames").arg(*c.frameCount) : QString());
    label3_->setText(c.seriesCount ? QString::number(*c.seriesCount) : QString());
    label4_->setText(c.timeFrameCount ? QString::number(*c.timeFrameCount) : QString());
    label8_->setText(c.cubeFramePosition ? shown(framePositionText(*c.cubeFramePosition))
                                         : QString());
    label8_->setVisible(c.cubeFramePositionVisible);
    syncScrollBar();
    progress1_->setRange(0, c.progress.maximum);
    progress1_->setValue(c.progress.value);
    frame1_->setTitle(shown(c.chartTitle));
    if (chartAnew) {
        chart_->showChart(c.chart);
    } else {
        chart_->extendChart(c.chart);
    }
    updateChartDetails();
    showCube();
    refreshLimits(!chartAnew);
}

// The time label at the start of series line n ("DD.MM.YYYY hh:mm:ss UTC:   value unit").
QString MainWindow::seriesTime(int line) const {
    const LineList& lines = session_.model.seriesLines;
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size()) return {};
    const std::string text = lineText(session_, lines, static_cast<std::size_t>(line));
    const std::size_t end = text.find(" UTC:");
    return shown(text.substr(0, end == std::string::npos ? text.size() : end));
}

// What the chart needs beyond its points: the rows' full times and the unit for the hover
// readout, and the title and a file name for exports. The title names the parameter.
void MainWindow::updateChartDetails() {
    const std::string& title = session_.model.chartTitle;
    const ParameterEntry* shownEntry = nullptr;
    for (const ParameterEntry& entry : parameterCatalogue()) {
        if (chartTitle(entry) != title) continue;
        shownEntry = &entry;
        if (options_->checkedId() == entry.index) break;
    }
    const std::size_t rows = session_.model.chart.values.size();
    // The series lines belong to the chart only while a scan has not replaced them since.
    const bool linesMatch = session_.model.seriesLines.size() == rows;
    chart_->setRowTimes(linesMatch
                            ? ChartView::RowTimes([this](int row) { return seriesTime(row - 1); })
                            : ChartView::RowTimes());
    if (shownEntry == nullptr) {
        chart_->setDescription(shown(title), QString(), QString());
        return;
    }
    const QString caption = shown(std::string(shownEntry->caption));
    QString name = QStringLiteral("%1_%2").arg(shownEntry->index).arg(slug(caption));
    if (!session_.logPath.empty()) {
        name = QFileInfo(pathText(session_.logPath)).completeBaseName() + QLatin1Char('_') + name;
    }
    chart_->setDescription(shown(title), shown(std::string(shownEntry->unit)), name);
}

// The model's scroll bar allows a maximum below its minimum (no frame found: maximum 0,
// minimum 1); the widget gets the same span in ascending order and the model stays in charge.
void MainWindow::syncScrollBar() {
    const ScrollBarModel& m = session_.model.cubeFrameSelector;
    const QSignalBlocker block(hscroll1_);
    hscroll1_->setRange(std::min(m.minimum, m.maximum), std::max(m.minimum, m.maximum));
    hscroll1_->setValue(m.position);
    hscroll1_->setVisible(m.visible);
}

void MainWindow::showCube() {
    const CubePicture& picture = session_.model.cubePicture;
    if (picture.hasTime) picture1_->showPicture(picture);
}

void MainWindow::selectOption(int index) {
    try {
        selectParameter(session_, index);
    } catch (const ScanError& e) {
        syncFromModel();
        showMessage(QMessageBox::Warning, QStringLiteral("The scan of %1 stopped at frame %2: %3")
                                              .arg(parameterCaption(index))
                                              .arg(e.frame())
                                              .arg(shown(e.what())));
        return;
    } catch (const std::exception& e) {
        syncFromModel();
        showMessage(QMessageBox::Warning, QStringLiteral("The scan of %1 failed: %2")
                                              .arg(parameterCaption(index), shown(e.what())));
        return;
    }
    syncFromModel();
}

void MainWindow::scrollMoved(int position) {
    setScrollPosition(session_, position);
    if (hscroll1_->value() != session_.model.cubeFrameSelector.position) syncScrollBar();
    showCube();
}

void MainWindow::showCsvDialog() {
    if (csvDialog_ == nullptr) {
        // A window of its own (no parent), so that it keeps the program running when the main
        // window closes first.
        csvDialog_ = new CsvDialog(session_);
        csvDialog_->setAttribute(Qt::WA_DeleteOnClose);
        centreOnScreen(csvDialog_);
    }
    csvDialog_->show();
    csvDialog_->raise();
    csvDialog_->activateWindow();
}

void MainWindow::showAboutBox() {
    if (aboutBox_ == nullptr) {
        aboutBox_ = new AboutBox;
        aboutBox_->setAttribute(Qt::WA_DeleteOnClose);
        centreOnScreen(aboutBox_);
    }
    aboutBox_->show();
    aboutBox_->raise();
    aboutBox_->activateWindow();
}

void MainWindow::showMessage(QMessageBox::Icon icon, const QString& text) {
    if (messageHook_) messageHook_(icon, text);
}

void MainWindow::showLoadReport(const std::vector<std::string>& lines) {
    if (loadReport_ != nullptr) loadReport_->close();
    QStringList details;
    for (const std::string& line : lines) details << shown(line);
    auto* box = new QMessageBox(QMessageBox::Information, windowTitle(),
                                (session_.archive.files.empty()
                                     ? QStringLiteral("The log %1 was loaded; some lines were not "
                                                      "as expected.")
                                     : QStringLiteral("The logs %1 were loaded; some lines were "
                                                      "not as expected."))
                                    .arg(pathText(logTitle(session_))),
                                QMessageBox::Ok, this);
    box->setInformativeText(details.join(QLatin1Char('\n')));
    box->setModal(false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    loadReport_ = box;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() &&
        std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
        event->acceptProposedAction();
    }
}

// One file opens as ever; a folder, or several files and folders, as one timeline.
void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() ||
        !std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
        return;
    }
    event->acceptProposedAction();
    QStringList paths;
    for (const QUrl& url : urls) paths << url.toLocalFile();
    if (paths.size() == 1 && QFileInfo(paths.front()).isDir()) {
        openFolder(paths.front());
    } else {
        openLogs(paths);
    }
}

}  // namespace orvex::ui
