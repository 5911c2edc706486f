// The Limits panel: every excursion of the loaded log beyond the limits (parameter, state, first
// and last frame time, worst value, frames), and any problem of the user's limits file.
// Activating a line emits excursionActivated, which the main window and a plot workspace follow.
// It lists what the window's limit view found, again whenever that changed.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "session/excursions.h"

class QLabel;
class QTableWidget;

namespace orvex {
struct Session;
struct StateChange;
class LimitView;
}  // namespace orvex

namespace orvex::ui {

class LimitsPanel : public QWidget {
    Q_OBJECT

  public:
    // The view must be kept up to date with the session by its owner, before the panel hears of
    // a change.
    LimitsPanel(const Session& session, const LimitView& view, QWidget* parent = nullptr);

    // Lists the view's excursions; the problems of the user's limits file are shown above.
    void showExcursions();
    // After a change of the session's state: listed again when the excursions changed.
    void stateChanged(const orvex::StateChange& change);
    const std::vector<Excursion>& excursions() const { return excursions_; }
    // Emits excursionActivated for the line, as a double-click or Enter does.
    void activate(int line);
    // The excursion last activated, or nullptr.
    const Excursion* activeExcursion() const;

  signals:
    // From and to are the frame times (UTC) of the excursion's first and last frame.
    void excursionActivated(int index, const QDateTime& fromTime, const QDateTime& toTime);

  private:
    const Session& session_;
    const LimitView& view_;
    std::uint64_t listed_ = 0;  // the view's excursion changes when last listed
    QLabel* message_ = nullptr;
    QTableWidget* table_ = nullptr;
    std::vector<Excursion> excursions_;
    std::vector<std::pair<QDateTime, QDateTime>> times_;
    std::size_t active_ = 0;  // line + 1 of the excursion last activated, 0 for none
};

}  // namespace orvex::ui
