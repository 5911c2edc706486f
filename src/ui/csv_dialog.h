// The CSV export dialog CSVFile: which packet sets to write, the separator, and a status line.
// A modeless window of its own; it exports from the session the main window holds, so a log
// loaded while it is open is the one written.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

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

    // Several logs loaded as one have no single log to write beside: "Generate" asks where the
    // files go and how they start (a save dialog, given the default). Tests answer it here.
    using PrefixChooser = std::function<QString(const QString& suggested)>;
    void setPrefixChooser(PrefixChooser chooser) { choosePrefix_ = std::move(chooser); }

  public slots:
    // The "Generate CSV" button: writes every checked set and shows the status.
    void generate();

  private:
    const Session& session_;
    CsvDialogModel model_;
    std::array<QCheckBox*, 3> setBoxes_{};  // in the order of csvExportSets()
    QRadioButton* comma_ = nullptr;
    QLabel* status_ = nullptr;
    PrefixChooser choosePrefix_;
};

}  // namespace orvex::ui
