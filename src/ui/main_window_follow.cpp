// File → Follow log: the loaded log is read again whenever it grows, and the session's views are
// told of what it gained; the status row says what is followed.
#include <QAction>
#include <QFile>
#include <QMenu>

#include "ingest/display_text.h"
#include "session/log_follow.h"
#include "ui/log_follower.h"
#include "ui/main_window.h"
#include "ui/state_notice.h"
#include "ui/status_row.h"

namespace orvex::ui {
namespace {

QString pathOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

void MainWindow::buildFollowing(QMenu* file) {
    followAction_ = file->addAction(QStringLiteral("Follo&w log"));
    followAction_->setObjectName(QStringLiteral("MenuFileFollow"));
    followAction_->setCheckable(true);
    // On from the start: a log opened during a pass shows its frames as they arrive.
    followAction_->setChecked(true);
    followAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(followAction_, &QAction::toggled, this, &MainWindow::setFollowing);
    follower_ = new LogFollower(this);
    connect(follower_, &LogFollower::mayHaveChanged, this, &MainWindow::readFollowedLog);
}

// Turned on, the loaded log is read again from its start as a followed log; turned off, the
// session keeps what it holds.
void MainWindow::setFollowing(bool on) {
    if (!on) {
        stopFollowing(session_);
        follower_->watch({});
        status_->show();
        return;
    }
    if (!session_.logPath.empty()) openLogs({pathOf(session_.logPath)});
}

void MainWindow::readFollowedLog() {
    // During a load the session is the load's; the next look comes soon enough.
    if (loading_ || !isFollowing(session_)) return;
    const FollowUpdate update = followAppended(session_);
    if (update.kind == FollowUpdate::Kind::Unchanged) return;
    // The log may have had to be let go (no memory for the rest): the views hear of it too.
    listsAnew_ = update.rebuilt;
    notice_->check();
    listsAnew_ = false;
    const bool said = update.kind != FollowUpdate::Kind::Appended;
    status_->show(said ? QString::fromStdString(displayText(update.message)) : QString());
}

}  // namespace orvex::ui
