// Opening logs in the main window: File → Open (one log, or several as one timeline), Open
// Folder, a drop, the command line; the load itself with the window kept painted, what it
// reports, and the watching of a log opened to be followed. The views hear of the result through
// the window's change notice.
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <algorithm>
#include <exception>
#include <new>

#include "ingest/display_text.h"
#include "session/archive.h"
#include "session/log_follow.h"
#include "session/open_log.h"
#include "ui/log_follower.h"
#include "ui/main_window.h"
#include "ui/state_notice.h"
#include "ui/status_row.h"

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

std::string pathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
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
        if (progress) status_->paintProgress(session_.model.progress);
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
        // A load that ran out of memory may have let the shown log go.
        notice_->check();
        status_->showProgress(c.progress);
        showMessage(QMessageBox::Warning, pathText(result.error));
        return false;
    }
    notice_->check();
    // Two stations hearing the same frame is normal: the status row says so, no modal box.
    LoadReport problems = result.report;
    problems.duplicatesDropped = 0;
    const std::vector<std::string> warnings = describeWarnings(problems);
    if (!warnings.empty()) showLoadReport(warnings);
    if (result.report.duplicatesDropped > 0) {
        LoadReport dropped;
        dropped.duplicatesDropped = result.report.duplicatesDropped;
        status_->show(shown(describeWarnings(dropped).front()));
    }
    return true;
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

void MainWindow::openFolderCommand() {
    const QString folder = chooseFolder_ ? chooseFolder_()
                                         : QFileDialog::getExistingDirectory(
                                               this, QStringLiteral("Open the logs of a folder"));
    if (!folder.isEmpty()) openFolder(folder);
}

bool MainWindow::openFolder(const QString& folder) {
    return openLogs({folder}, folder);
}

bool MainWindow::openLogs(const QStringList& paths, const QString& folder) {
    if (paths.size() == 1 && folder.isEmpty() && !QFileInfo(paths.front()).isDir()) {
        return openLog(paths.front());
    }
    std::vector<std::string> operands;
    for (const QString& path : paths) operands.push_back(pathBytes(path));
    std::string error;
    std::vector<std::string> skipped;
    const std::vector<std::string> files = expandLogOperands(operands, false, error, &skipped);
    if (!error.empty()) {
        showMessage(QMessageBox::Warning, QFile::decodeName(QByteArray::fromStdString(error)));
        return false;
    }
    const std::string title = pathBytes(folder);
    const ArchiveOptions options{keepDuplicates_ != nullptr && keepDuplicates_->isChecked()};
    const bool ok = runLoad([&](const LoadHooks& hooks) {
        return openArchive(session_, files, title, options, hooks);
    });
    if (ok) startWatching(QString());  // an archive is not followed
    // A folder's entries passed over (a dangling link, a FIFO named *.log) are no error: the
    // status row says so, and its tool tip keeps them.
    if (ok) {
        for (const std::string& entry : skipped) {
            status_->show(QFile::decodeName(QByteArray::fromStdString(entry)));
        }
    }
    return ok;
}

bool MainWindow::following() const {
    return followAction_ != nullptr && followAction_->isChecked();
}

void MainWindow::startWatching(const QString& path) {
    follower_->watch(path);
    status_->show();
}

}  // namespace orvex::ui
