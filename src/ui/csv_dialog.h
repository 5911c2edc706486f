// The CSV export dialog CSVFile: which packet sets to write, the separator, and a status line.
// A modeless window of its own; it exports from the session the main window holds, so a log
// loaded while it is open is the one written.
#pragma once

#include <QWidget>
#include <array>

#include "session/csv_dialog_model.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace orvex {
struct Session;
}

namespace orvex::ui {

class CsvDialog : public QWidget {
    Q_OBJECT

  public:
    explicit CsvDialog(const Session& session, QWidget* parent = nullptr);

  public slots:
    // The "Generate CSV" button: writes every checked set and shows the status.
    void generate();

  private:
    const Session& session_;
    CsvDialogModel model_;
    std::array<QCheckBox*, 3> setBoxes_{};  // in the order of csvExportSets()
    QRadioButton* comma_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace orvex::ui
