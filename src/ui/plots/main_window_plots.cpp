// The main window's way into the plot workspace: View → Plots and adding a parameter to it.
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"

namespace orvex::ui {

PlotsWindow* MainWindow::plotsWindow() const {
    return plotsWindow_;
}

void MainWindow::showPlotsWindow() {
    if (plotsWindow_ == nullptr) {
        // A window of its own like the CSV dialog; the main window deletes it with the session.
        plotsWindow_ = new PlotsWindow(session_);
        plotsWindow_->setAttribute(Qt::WA_DeleteOnClose);
        plotsWindow_->canvas()->setLimits(&limits_);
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
