// The status row's follow state, notices and progress.
#include "ui/status_row.h"

#include <QDateTime>
#include <QLabel>
#include <QProgressBar>

#include "session/log_follow.h"
#include "session/session.h"
#include "ui/form_controls.h"

namespace orvex::ui {

StatusRow::StatusRow(const Session& session, QObject* parent)
    : QObject(parent), session_(session) {}

void StatusRow::placeNotes(QWidget* form) {
    text_ = makeLabel(form, "FollowStatus", QRect(8, 800, 633, 17), {}, false);
    setTextColour(text_, QPalette::WindowText, kFormGrey);
}

void StatusRow::placeProgress(QWidget* form) {
    progress_ = new QProgressBar(form);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setGeometry(8, 824, 809, 17);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
}

void StatusRow::show(const QString& note) {
    QString text;
    if (isFollowing(session_)) {
        text = QStringLiteral("following · ");
        if (waitingForFrames(session_) || session_.frames.empty()) {
            text += QStringLiteral("waiting for frames");
        } else {
            const TimeLabelText label = session_.frames.timeLabel(session_.frames.count());
            const std::string time = label.str();
            // The label is "DD.MM.YYYY hh:mm:ss": the clock time is its last eight characters.
            text += QStringLiteral("last frame ") +
                    QString::fromStdString(time.size() >= 8 ? time.substr(time.size() - 8) : time);
        }
    }
    // A notice stays a few seconds, not until the next frame's status line (a tenth of a second
    // later on a busy log); every notice is kept in the row's tool tip.
    QString shownNote = note;
    if (!note.isEmpty()) {
        heldNote_ = note;
        heldSince_.start();
        notices_.append(QDateTime::currentDateTimeUtc().toString(QStringLiteral("hh:mm:ss ")) +
                        note);
        while (notices_.size() > kNoticesKept) notices_.removeFirst();
        text_->setToolTip(notices_.join(QLatin1Char('\n')));
    } else if (!heldNote_.isEmpty() && heldSince_.isValid() &&
               heldSince_.elapsed() < kNoticeMilliseconds) {
        shownNote = heldNote_;
    }
    if (!shownNote.isEmpty())
        text = text.isEmpty() ? shownNote : shownNote + QStringLiteral(" · ") + text;
    text_->setText(text);
}

void StatusRow::showProgress(const ProgressBarModel& progress) {
    progress_->setRange(0, progress.maximum);
    progress_->setValue(progress.value);
}

void StatusRow::paintProgress(const ProgressBarModel& progress) {
    progress_->setMaximum(progress.maximum);
    progress_->setValue(progress.value);
    progress_->repaint();
}

}  // namespace orvex::ui
