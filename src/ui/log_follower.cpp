// The watcher drops a path whose file was removed or renamed; every look adds it back once a
// file of that name exists again.
#include "ui/log_follower.h"

#include <QFileInfo>

namespace orvex::ui {

LogFollower::LogFollower(QObject* parent) : QObject(parent) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &LogFollower::look);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &LogFollower::look);
}

void LogFollower::watch(const QString& path) {
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    path_ = path;
    if (path_.isEmpty()) {
        poll_.stop();
        return;
    }
    if (QFileInfo::exists(path_)) watcher_.addPath(path_);
    poll_.start();
}

void LogFollower::look() {
    if (path_.isEmpty()) return;
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
    emit mayHaveChanged();
}

}  // namespace orvex::ui
