// What the main window does on a selection and with its small secondary windows (the CSV dialog
// and the about box). What it shows of the session is in main_window_views.cpp.
#include <QButtonGroup>
#include <exception>

#include "decode/catalogue.h"
#include "ingest/display_text.h"
#include "session/parameter_selection.h"
#include "ui/about_box.h"
#include "ui/csv_dialog.h"
#include "ui/main_window.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

QString shown(const std::string& singleByte) {
    return QString::fromStdString(displayText(singleByte));
}

QString parameterCaption(int index) {
    const ParameterEntry* entry = findParameter(index);
    return entry != nullptr ? shown(std::string(entry->caption)) : QString::number(index);
}

}  // namespace

void MainWindow::selectOption(int index) {
    try {
        selectParameter(session_, index);
    } catch (const ScanError& e) {
        syncFromModel();
        showMessage(QMessageBox::Warning, QStringLiteral("The scan of %1 stopped at frame %2: %3")
                                              .arg(parameterCaption(index))
                                              .arg(e.frame())
                                              .arg(shown(e.what())));
        return;
    } catch (const std::exception& e) {
        syncFromModel();
        showMessage(QMessageBox::Warning, QStringLiteral("The scan of %1 failed: %2")
                                              .arg(parameterCaption(index), shown(e.what())));
        return;
    }
    syncFromModel();
}

void MainWindow::showCsvDialog() {
    if (csvDialog_ == nullptr) {
        // A window of its own (no parent), so that it keeps the program running when the main
        // window closes first.
        csvDialog_ = new CsvDialog(session_);
        csvDialog_->setAttribute(Qt::WA_DeleteOnClose);
        centreOnScreen(csvDialog_);
    }
    csvDialog_->show();
    csvDialog_->raise();
    csvDialog_->activateWindow();
}

void MainWindow::showAboutBox() {
    if (aboutBox_ == nullptr) {
        aboutBox_ = new AboutBox;
        aboutBox_->setAttribute(Qt::WA_DeleteOnClose);
        centreOnScreen(aboutBox_);
    }
    aboutBox_->show();
    aboutBox_->raise();
    aboutBox_->activateWindow();
}

}  // namespace orvex::ui
