// The derived-parameters editor: read, check, save and use.
#include "ui/derived_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "decode/derived_file.h"
#include "decode/limits_file.h"
#include "session/derived_parameters.h"
#include "session/session.h"
#include "ui/derived_example.h"
#include "ui/safe_save.h"

namespace orvex::ui {
namespace {

// Builds the problems pane's text, one problem per line: a problem with a line number uses its own
// text(), and one without a line falls back to "source: what". No problems give an empty string,
// which check() takes to mean the text is clean.
QString problemsText(const std::vector<DerivedProblem>& problems) {
    QStringList lines;
    for (const DerivedProblem& p : problems) {
        lines << QString::fromStdString(p.line > 0 ? p.text() : p.source + ": " + p.what);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// The example is stored as UTF-8 bytes and converted here, so non-ASCII characters in it survive.
QString derivedExampleText() {
    return QString::fromUtf8(kDerivedExample);
}

// The editor takes three parts of the height and the problems pane one. load() runs last because
// it writes into file_ and editor_, which must exist by then.
DerivedDialog::DerivedDialog(Session& session, const QString& path, QWidget* parent)
    : QDialog(parent), session_(session), path_(path) {
    setWindowTitle(tr("Derived Parameters"));
    auto* layout = new QVBoxLayout(this);
    file_ = new QLabel(this);
    file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file_);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("DerivedText"));
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(editor_, 3);
    problems_ = new QPlainTextEdit(this);
    problems_->setObjectName(QStringLiteral("DerivedProblems"));
    problems_->setReadOnly(true);
    problems_->setAccessibleName(tr("Problems"));
    layout->addWidget(problems_, 1);

    auto* buttons = new QDialogButtonBox(this);
    check_ = buttons->addButton(tr("&Check"), QDialogButtonBox::ActionRole);
    check_->setObjectName(QStringLiteral("DerivedCheck"));
    save_ = buttons->addButton(tr("&Save and Reload"), QDialogButtonBox::AcceptRole);
    save_->setObjectName(QStringLiteral("DerivedSave"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("DerivedClose"));
    // Enter outside the editor checks: it changes nothing.
    check_->setDefault(true);
    // Only Check may be the default button, so Enter never saves or closes the dialog.
    save_->setAutoDefault(false);
    close->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(check_, &QPushButton::clicked, this, &DerivedDialog::check);
    connect(save_, &QPushButton::clicked, this, &DerivedDialog::saveAndReload);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 560);
    load();
}

// Shows the file's text when it exists and reads; otherwise it shows the example. The label says
// which case applies: the file, a file that cannot be read (with the reader's reason), or a new
// file.
void DerivedDialog::load() {
    std::string text;
    std::string reason;
    // The reader takes a std::string path, so the QString is converted to the local 8-bit
    // file-name encoding.
    const std::string path = QFile::encodeName(path_).toStdString();
    if (QFileInfo::exists(path_) && readSettingsText(path, text, reason)) {
        editor_->setPlainText(QString::fromStdString(text));
        file_->setText(tr("File: %1").arg(QDir::toNativeSeparators(path_)));
    } else {
        editor_->setPlainText(derivedExampleText());
        file_->setText(
            QFileInfo::exists(path_)
                ? tr("%1 cannot be read (%2); Save and Reload replaces it")
                      .arg(QDir::toNativeSeparators(path_), QString::fromLocal8Bit(reason.c_str()))
                : tr("New file: %1").arg(QDir::toNativeSeparators(path_)));
    }
}

// Parses the editor's unsaved text under the file's own path, so problems name the file as they
// would after saving. Nothing is written and the session is not touched.
QString DerivedDialog::check() {
    const std::string path = QFile::encodeName(path_).toStdString();
    const DerivedRead read = readDerived(editor_->toPlainText().toStdString(), path);
    QString text = problemsText(read.problems);
    if (text.isEmpty()) {
        // %n selects the singular or plural form from the number of definitions read.
        text = tr("No problems: %n derived parameter(s)", nullptr, int(read.definitions.size()));
    }
    problems_->setPlainText(text);
    return text;
}

// A non-empty string from saveBytes is the reason the write failed. In that case nothing is
// reloaded and the session keeps its old definitions.
bool DerivedDialog::saveAndReload() {
    const QByteArray bytes = editor_->toPlainText().toUtf8();
    // Creates any missing parent directories, so a new file can be saved into a folder that does
    // not exist yet.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (const QString why = saveBytes(path_, bytes, inputsOf(session_)); !why.isEmpty()) {
        problems_->setPlainText(tr("%1 was not written: %2").arg(path_, why));
        return false;
    }
    // Any message from useDerivedFile lists the entries left out. The count is taken from the
    // session after the reload, so it reflects what is actually in use.
    const std::string message = useDerivedFile(session_, QFile::encodeName(path_).toStdString());
    QString text = QString::fromStdString(message).trimmed();
    const auto n = int(derivedByIndex(session_).size());
    problems_->setPlainText(text.isEmpty() ? tr("Saved; %n derived parameter(s) in use", nullptr, n)
                                           : tr("Saved; %n derived parameter(s) in use, these "
                                                "entries are left out:\n%1",
                                                nullptr, n)
                                                 .arg(text));
    // The file now exists, so the label replaces a "New file" or "cannot be read" text.
    file_->setText(tr("File: %1").arg(QDir::toNativeSeparators(path_)));
    // Emitted only after a successful write and reload.
    emit reloaded();
    return true;
}

}  // namespace orvex::ui
