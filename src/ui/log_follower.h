// Watches the followed log for the main window: a file-system watcher for prompt news, and a
// poll once a second where the watcher says nothing (network folders, a file replaced under
// its name). Either only asks the window to look; the window reads what was appended.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace orvex::ui {

class LogFollower : public QObject {
    Q_OBJECT

  public:
    explicit LogFollower(QObject* parent = nullptr);

    // Watches path (replacing any earlier one); an empty path stops watching.
    void watch(const QString& path);
    bool watching() const { return !path_.isEmpty(); }

    // The watcher, so that tests can signal a change through the same path as the system does.
    QFileSystemWatcher& watcher() { return watcher_; }
    static constexpr int kPollMs = 1000;

  signals:
    // The log may have grown, shrunk or been replaced.
    void mayHaveChanged();

  private:
    void look();

    QString path_;
    QFileSystemWatcher watcher_;
    QTimer poll_;
};

}  // namespace orvex::ui
