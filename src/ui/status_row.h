// The main window's status row: what is followed and the time of its last frame, notices that
// stay a few seconds (every one kept in the row's tool tip), and the progress bar of a load.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QLabel;
class QProgressBar;
class QWidget;

namespace orvex {
struct Session;
struct ProgressBarModel;
}  // namespace orvex

namespace orvex::ui {

class StatusRow : public QObject {
    Q_OBJECT

  public:
    explicit StatusRow(const Session& session, QObject* parent = nullptr);

    void placeNotes(QWidget* form);
    void placeProgress(QWidget* form);

    // "following · last frame hh:mm:ss", or why not; note comes first when there is one.
    void show(const QString& note = {});
    void showProgress(const ProgressBarModel& progress);
    // Drawn now, while a load holds the event loop.
    void paintProgress(const ProgressBarModel& progress);

  private:
    static constexpr int kNoticeMilliseconds = 6000;
    static constexpr int kNoticesKept = 20;

    const Session& session_;
    QLabel* text_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QString heldNote_;  // the last notice
    QElapsedTimer heldSince_;
    QStringList notices_;  // the latest notices with their times, newest last
};

}  // namespace orvex::ui
