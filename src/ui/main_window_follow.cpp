// File → Follow log: the loaded log is read again whenever it grows, and the window shows the
// new frames without losing the user's place: lists keep their scroll position unless they were
// at the end, the chart keeps its zoom, the status row says what is followed.
#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>

#include "ingest/display_text.h"
#include "session/log_follow.h"
#include "ui/log_follower.h"
#include "ui/main_window.h"
#include "ui/plots/plots_window.h"
#include "ui/string_list_model.h"

namespace orvex::ui {
namespace {

QString pathOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Set on a hidden list that was at its end when lines arrived: it goes to its end when shown.
constexpr const char* kToEndWhenShown = "orvexToEndWhenShown";

// A list at its end stays there as lines arrive, as a terminal does; elsewhere it stays put. A
// list on a page out of view is not laid out for it now (a list of a million lines takes
// milliseconds to lay out): it goes to its end when it comes into view.
void growList(QListView* list, StringListModel* model) {
    const QScrollBar* bar = list->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    model->grown();
    if (!atEnd) return;
    if (list->isVisible()) {
        list->scrollToBottom();
    } else {
        list->setProperty(kToEndWhenShown, true);
    }
}

class ToEndWhenShown : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->property(kToEndWhenShown).toBool()) {
            watched->setProperty(kToEndWhenShown, QVariant());
            static_cast<QListView*>(watched)->scrollToBottom();
        }
        return false;
    }
};

}  // namespace

// Called once the lists exist.
void MainWindow::keepListEndsWhenShown() {
    auto* toEnd = new ToEndWhenShown(this);
    for (QListView* list : {list1_, list4_, list5_}) list->installEventFilter(toEnd);
}

void MainWindow::forgetListEnds() {
    for (QListView* list : {list1_, list4_, list5_}) list->setProperty(kToEndWhenShown, QVariant());
}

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

bool MainWindow::following() const {
    return followAction_ != nullptr && followAction_->isChecked();
}

// Turned on, the loaded log is read again from its start as a followed log; turned off, the
// session keeps what it holds.
void MainWindow::setFollowing(bool on) {
    if (!on) {
        stopFollowing(session_);
        follower_->watch({});
        showFollowStatus({});
        return;
    }
    if (!session_.logPath.empty()) openLogs({pathOf(session_.logPath)});
}

void MainWindow::startWatching(const QString& path) {
    follower_->watch(path);
    showFollowStatus({});
}

void MainWindow::readFollowedLog() {
    // During a load the session is the load's; the next look comes soon enough.
    if (loading_ || !isFollowing(session_)) return;
    const FollowUpdate update = followAppended(session_);
    switch (update.kind) {
        case FollowUpdate::Kind::Unchanged:
            return;
        case FollowUpdate::Kind::Missing:
        case FollowUpdate::Kind::Deleted:
        case FollowUpdate::Kind::Failed:
            if (update.rebuilt) {  // the log had to be let go (no memory for the rest)
                syncFromModel();
                if (plotsWindow_ != nullptr) plotsWindow_->sessionChanged();
            }
            showFollowStatus(QString::fromStdString(displayText(update.message)));
            return;
        case FollowUpdate::Kind::Reloaded:
        case FollowUpdate::Kind::Appended:
            break;
    }
    if (update.rebuilt) {
        syncFromModel();
        if (plotsWindow_ != nullptr) plotsWindow_->sessionChanged();
    } else {
        growList(list1_, list1Model_);
        growList(list4_, list4Model_);
        growList(list5_, list5Model_);
        syncControls(false);
    }
    showFollowStatus(update.kind == FollowUpdate::Kind::Reloaded
                         ? QString::fromStdString(displayText(update.message))
                         : QString());
}

// "following · last frame hh:mm:ss", or why not; note comes first when there is one.
void MainWindow::showFollowStatus(const QString& note) {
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
        followStatus_->setToolTip(notices_.join(QLatin1Char('\n')));
    } else if (!heldNote_.isEmpty() && heldSince_.isValid() &&
               heldSince_.elapsed() < kNoticeMilliseconds) {
        shownNote = heldNote_;
    }
    if (!shownNote.isEmpty())
        text = text.isEmpty() ? shownNote : shownNote + QStringLiteral(" · ") + text;
    followStatus_->setText(text);
}

}  // namespace orvex::ui
