// The "Logs" window of File → Logs: each file of the loaded logs with the frames it gave, the
// span of its receive times, its warnings and the frames dropped as another file's copies.
#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;

namespace orvex {
struct Session;
}

namespace orvex::ui {

class LogsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit LogsDialog(const Session& session, QWidget* parent = nullptr);

    // Lists the session's logs anew (after a load).
    void sessionChanged();
    QTableWidget* table() const { return table_; }

  private:
    const Session& session_;
    QLabel* summary_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace orvex::ui
