// Several logs as one timeline in the main window: File → Open with several files, Open
// Folder, dropped folders, the Logs window and whether copies two stations heard are kept.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "session/archive.h"
#include "ui/logs_dialog.h"
#include "ui/main_window.h"
#include "ui/state_notice.h"
#include "ui/status_row.h"

namespace orvex::ui {
namespace {

std::string pathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

void MainWindow::buildArchiveMenu(QMenu* file) {
    QAction* folder = file->addAction(QStringLiteral("Open &Folder\u2026"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this,
                                      &MainWindow::openFolderCommand);
    folder->setObjectName(QStringLiteral("MenuFileOpenFolder"));
    QAction* logs =
        file->addAction(QStringLiteral("&Logs\u2026"), this, &MainWindow::showLogsDialog);
    logs->setObjectName(QStringLiteral("MenuFileLogs"));
    keepDuplicates_ = file->addAction(QStringLiteral("&Keep Duplicate Frames"));
    keepDuplicates_->setObjectName(QStringLiteral("MenuFileKeepDuplicates"));
    keepDuplicates_->setCheckable(true);
    keepDuplicates_->setToolTip(
        QStringLiteral("Keep both copies of a frame two logs hold within 10 s"));
    // Loaded logs are loaded again with the new choice.
    connect(keepDuplicates_, &QAction::toggled, this, [this] {
        const ArchiveInfo archive = session_.archive;
        if (archive.files.empty()) return;
        QStringList paths;
        for (const LogFileSummary& f : archive.files) {
            paths << QFile::decodeName(QByteArray::fromStdString(f.path));
        }
        openLogs(paths, QFile::decodeName(QByteArray::fromStdString(archive.folder)));
    });
    file->addSeparator();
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

LogsDialog* MainWindow::logsDialog() const {
    return logsDialog_;
}

void MainWindow::showLogsDialog() {
    if (logsDialog_ == nullptr) {
        logsDialog_ = new LogsDialog(session_, this);
        logsDialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(notice_, &StateNotice::changed, logsDialog_, &LogsDialog::sessionChanged);
    }
    logsDialog_->show();
    logsDialog_->raise();
    logsDialog_->activateWindow();
}

}  // namespace orvex::ui
