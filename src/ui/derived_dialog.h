// File → Derived Parameters…: the user's derived-parameters file in a plain-text editor, checked
// with the same reader the programs use (each problem as FILE:LINE: reason), saved through the
// safe writer and used by the session at once, so that the Plots window and everything else that
// reads the session see the new definitions without a restart.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvex {
struct Session;
}

namespace orvex::ui {

// The text a new derived-parameters file starts from: the shipped example, all commented out.
QString derivedExampleText();

class DerivedDialog : public QDialog {
    Q_OBJECT

  public:
    // path: the file edited; its text is shown, or the shipped example when it does not exist.
    DerivedDialog(Session& session, const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    QPlainTextEdit* editor() const { return editor_; }
    QPlainTextEdit* problems() const { return problems_; }

    // Reads the editor's text as the file would be read; lists and returns its problems, one
    // "FILE:LINE: reason" a line, or "No problems: N derived parameters".
    QString check();
    // Writes the text to the file (never over a loaded log) and makes the session use it; false
    // with the reason in the problems list when it could not be written.
    bool saveAndReload();

  signals:
    // The session uses the definitions just saved.
    void reloaded();

  private:
    void load();

    Session& session_;
    QString path_;
    QLabel* file_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QPlainTextEdit* problems_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace orvex::ui
