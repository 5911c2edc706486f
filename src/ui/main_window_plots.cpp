// The main window's way into the plot workspace: View → Plots and adding a parameter to it.
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"
#include "ui/state_notice.h"

namespace orvex::ui {

PlotsWindow* MainWindow::plotsWindow() const {
    return plotsWindow_;
}

void MainWindow::showPlotsWindow() {
    if (plotsWindow_ == nullptr) {
        // A window of its own like the CSV dialog; the main window deletes it with the session.
        // Closing only hides it: the workspace stays for the session, Ctrl+P brings it back.
        plotsWindow_ = new PlotsWindow(session_);
        plotsWindow_->canvas()->setLimits(&limitView_.limits());
        connect(notice_, &StateNotice::changed, plotsWindow_, &PlotsWindow::stateChanged);
        connect(plotsWindow_, &PlotsWindow::exitRequested, this, &QWidget::close);
    }
    plotsWindow_->show();
    plotsWindow_->raise();
    plotsWindow_->activateWindow();
}

void MainWindow::addToPlot(int index) {
    showPlotsWindow();
    plotsWindow_->addParameter(index);
}

}  // namespace orvex::ui
