// The Limits panel: every excursion of the loaded log beyond the limits (parameter, state, first
// and last frame time, worst value, frames), and any problem of the user's limits file.
// Activating a line emits excursionActivated, which the main window and a plot workspace follow.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <string>
#include <vector>

#include "session/excursions.h"

class QLabel;
class QTableWidget;

namespace orvex {
struct Session;
}

namespace orvex::ui {

class LimitsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit LimitsPanel(QWidget* parent = nullptr);

    // Lists the session's excursions; message (problems of the user's file) is shown above.
    void showExcursions(const Session& session, const LimitSet& limits, const std::string& message);
    const std::vector<Excursion>& excursions() const { return excursions_; }
    // Emits excursionActivated for the line, as a double-click or Enter does.
    void activate(int line);
    // The excursion last activated, or nullptr.
    const Excursion* activeExcursion() const;

  signals:
    // From and to are the frame times (UTC) of the excursion's first and last frame.
    void excursionActivated(int index, const QDateTime& fromTime, const QDateTime& toTime);

  private:
    QLabel* message_ = nullptr;
    QTableWidget* table_ = nullptr;
    std::vector<Excursion> excursions_;
    std::vector<std::pair<QDateTime, QDateTime>> times_;
    std::size_t active_ = 0;  // line + 1 of the excursion last activated, 0 for none
};

}  // namespace orvex::ui
