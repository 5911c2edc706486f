// Several logs as one timeline in the main window: the File menu's Open Folder and Logs commands,
// the Logs window and whether copies two stations heard are kept.
#include <QAction>
#include <QFile>
#include <QMenu>

#include "session/archive.h"
#include "ui/logs_dialog.h"
#include "ui/main_window.h"
#include "ui/state_notice.h"

namespace orvex::ui {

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
