// The CSV export dialog: nine packet check boxes of which three have an export, two separator
// options, the button and the status line.
#include "ui/csv_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "session/archive.h"
#include "session/session.h"
#include "ui/about_box.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

// Pairs each check box's object name with its caption. The caption is also what the constructor
// compares with the export sets' captions, so it decides whether a box is enabled.
struct BoxPlace {
    const char* name;
    const char* caption;
};

// Top to bottom. Only the boxes whose caption names an export set are enabled.
constexpr std::array<BoxPlace, 9> kBoxes = {{
    {"Check1", "ADCS #1"},
    {"Check2", "ADCS #2"},
    {"Check3", "ADCS #3"},
    {"Check4", "COMM"},
    {"Check5", "EPS #1"},
    {"Check6", "EPS #2"},
    {"Check9", "EPS #3"},
    {"Check7", "OBC #1"},
    {"Check8", "OBC #2"},
}};

// The dialog has a fixed size. The status line's width comes from it: 329 - 16 = 313 pixels.
constexpr int kWidth = 329;
constexpr int kHeight = 289;

}  // namespace

CsvDialog::CsvDialog(const Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      session_(session) {
    setObjectName(QStringLiteral("CSVFile"));
    setWindowTitle(QStringLiteral("Generate CSV File"));
    setWindowIcon(programIcon());
    setFixedSize(kWidth, kHeight);
    setFont(sansFont());
    closeOnEscape(this);

    // A box is enabled only when an export set has the same caption. The k-th matching set stores
    // its box in setBoxes_[k]. A set that matches no box leaves its slot null, and generate reads
    // a null slot as unchecked. Only the first three sets are considered.
    const std::span<const CsvExportSet> sets = csvExportSets();
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        auto* box = new QCheckBox(QLatin1String(kBoxes[i].caption), this);
        box->setObjectName(QLatin1String(kBoxes[i].name));
        // The boxes are 24 pixels apart, so the ninth (i = 8) sits at y = 208, above the status
        // line at y = 240.
        box->setGeometry(16, 16 + 24 * static_cast<int>(i), 113, 17);
        box->setEnabled(false);
        for (std::size_t k = 0; k < sets.size() && k < setBoxes_.size(); ++k) {
            if (sets[k].caption != kBoxes[i].caption) continue;
            box->setEnabled(true);
            setBoxes_[k] = box;
        }
    }

    comma_ = new QRadioButton(QStringLiteral("comma separated"), this);
    comma_->setObjectName(QStringLiteral("Option1"));
    comma_->setGeometry(152, 16, 161, 17);
    // Comma is the default separator. The button group keeps exactly one of the two options
    // checked.
    comma_->setChecked(true);
    auto* semicolon = new QRadioButton(QStringLiteral("semicolon separated"), this);
    semicolon->setObjectName(QStringLiteral("Option2"));
    semicolon->setGeometry(152, 40, 161, 17);
    auto* separators = new QButtonGroup(this);
    separators->addButton(comma_);
    separators->addButton(semicolon);

    auto* command = new QPushButton(QStringLiteral("Generate CSV"), this);
    command->setObjectName(QStringLiteral("Command1"));
    command->setFont(sansFont(8.25, true));
    command->setGeometry(152, 80, 129, 33);
    connect(command, &QPushButton::clicked, this, &CsvDialog::generate);
    pressOnEnter(command);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label1"));
    status_->setGeometry(8, 240, kWidth - 16, 41);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void CsvDialog::generate() {
    // The prefix is cleared first so that an earlier choice is not reused when the archive has no
    // files.
    model_.outputPrefix.clear();
    if (!session_.archive.files.empty()) {
        const QString suggested =
            QFile::decodeName(QByteArray::fromStdString(defaultCsvPrefix(session_)));
        QString chosen = choosePrefix_
                             ? choosePrefix_(suggested)
                             : QFileDialog::getSaveFileName(
                                   this, QStringLiteral("Write the CSV files as"), suggested,
                                   QStringLiteral("Name the files start with (*)"), nullptr,
                                   QFileDialog::DontConfirmOverwrite);
        // Cancelling the dialog returns before anything is written. The model's check marks and
        // the status line keep their old values.
        if (chosen.isEmpty()) return;
        // The answer names how the files start, so a typed ".csv" suffix is removed, in any case:
        // "run.CSV" becomes "run".
        if (chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) chosen.chop(4);
        // The prefix goes back into the file system's encoding, just as the suggestion was decoded
        // from it.
        model_.outputPrefix = QFile::encodeName(chosen).toStdString();
    }
    // The check marks are read afresh on each press, so the model always reflects the boxes as
    // they are now.
    for (std::size_t k = 0; k < setBoxes_.size(); ++k) {
        model_.checked[k] = setBoxes_[k] != nullptr && setBoxes_[k]->isChecked();
    }
    model_.commaSeparated = comma_->isChecked();
    generateCsv(session_, model_);
    // The status names a file, whose path is in the file system's encoding.
    const QString status = QFile::decodeName(QByteArray::fromStdString(model_.status));
    status_->setText(status);
    // The tool tip repeats the status text, because the label is only 41 pixels high and can cut
    // off a long path.
    status_->setToolTip(status);
}

}  // namespace orvex::ui
