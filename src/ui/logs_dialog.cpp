// The Logs window: one row per file.
#include "ui/logs_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ingest/frame_bytes.h"
#include "session/archive.h"
#include "session/session.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

// QFile::decodeName turns the byte path into a QString using the local file-name encoding.
QString pathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Receive times come in milliseconds and are divided by 1000 to give seconds, so 1500 ms becomes
// 1.5 s. A file without a receive time shows "-".
QString receiveText(const std::optional<double>& ms) {
    return ms ? QString::fromStdString(frameTimeText(unixSecondsToDate(*ms / 1000)))
              : QStringLiteral("-");
}

// Counts are right-aligned so the digits line up down each column.
QTableWidgetItem* number(std::size_t n) {
    auto* item = new QTableWidgetItem(QString::number(n));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

// The first column, holding log names, stretches to fill the width, and the other columns fit
// their contents. The constructor ends with sessionChanged, so the table is filled at once.
LogsDialog::LogsDialog(const Session& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("LogsDialog"));
    setWindowTitle(QStringLiteral("Logs"));
    closeOnEscape(this);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LogsSummary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);
    table_ = new QTableWidget(0, 6, this);
    table_->setObjectName(QStringLiteral("LogsTable"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Log"), QStringLiteral("Frames"), QStringLiteral("Received from (UTC)"),
         QStringLiteral("to"), QStringLiteral("Warnings"), QStringLiteral("Duplicates dropped")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(table_);
    resize(980, 380);
    sessionChanged();
}

void LogsDialog::sessionChanged() {
    const std::vector<LogFileSummary>& files = session_.archive.files;
    // Rows are cleared first so that each call rebuilds the table from the session. With no log
    // loaded, the table stays empty under the message.
    table_->setRowCount(0);
    if (session_.logPath.empty()) {
        summary_->setText(QStringLiteral("No log is loaded."));
        return;
    }
    if (files.empty()) {  // one log: its frames are all it gave
        // A single log has no per-file summary, so its row shows the session's frame count and "-"
        // in the four remaining columns.
        summary_->setText(QStringLiteral("One log, %1 frames.").arg(session_.frames.count()));
        table_->setRowCount(1);
        table_->setItem(0, 0, new QTableWidgetItem(pathText(session_.logPath)));
        table_->setItem(0, 1, number(session_.frames.count()));
        for (int column = 2; column < 6; ++column) {
            table_->setItem(0, column, new QTableWidgetItem(QStringLiteral("-")));
        }
        return;
    }
    // The duplicates of all files are added up for the summary line.
    std::size_t dropped = 0;
    table_->setRowCount(static_cast<int>(files.size()));
    for (std::size_t k = 0; k < files.size(); ++k) {
        const LogFileSummary& f = files[k];
        const int row = static_cast<int>(k);
        // The cell shows only the file name, and the tool tip shows the full path.
        auto* name = new QTableWidgetItem(QFileInfo(pathText(f.path)).fileName());
        name->setToolTip(pathText(f.path));
        table_->setItem(row, 0, name);
        table_->setItem(row, 1, number(f.frames));
        table_->setItem(row, 2, new QTableWidgetItem(receiveText(f.firstReceiveMs)));
        table_->setItem(row, 3, new QTableWidgetItem(receiveText(f.lastReceiveMs)));
        table_->setItem(row, 4, number(f.warnings));
        table_->setItem(row, 5, number(f.duplicatesDropped));
        dropped += f.duplicatesDropped;
    }
    // The frame count is the session's total for the combined timeline, not a sum of the per-file
    // rows.
    summary_->setText(QStringLiteral("%1 logs as one timeline: %2 frames, %3 duplicates dropped.")
                          .arg(files.size())
                          .arg(session_.frames.count())
                          .arg(dropped));
}

}  // namespace orvex::ui
