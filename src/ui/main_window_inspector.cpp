// The frame inspector of the main window: the frame behind a line of the values list, or the
// newest frame of the series lines' parameter, which it keeps showing as a followed log grows.
#include "session/excursions.h"
#include "ui/frame_inspector.h"
#include "ui/main_window.h"
#include "ui/state_notice.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {

FrameInspector* MainWindow::frameInspector() const {
    return inspector_;
}

void MainWindow::inspectSeriesLine(int line) {
    showSeriesFrame(line, true);
}

void MainWindow::showSeriesFrame(int line, bool bringForward) {
    const ParameterIndex index = seriesView_.index();
    if (index == 0) return;
    const std::vector<std::size_t> rows = seriesRows(session_.table, index);
    if (rows.empty()) return;
    const std::size_t row = line < 0 ? rows.size() - 1 : std::size_t(line);
    if (row >= rows.size()) return;
    if (inspector_ == nullptr) {
        inspector_ = new FrameInspector(session_);
        inspector_->setAttribute(Qt::WA_DeleteOnClose);
        connect(notice_, &StateNotice::changed, inspector_, &FrameInspector::stateChanged);
        centreOnScreen(inspector_);
    }
    // Opened on the newest frame, it keeps showing the newest one as the log grows.
    if (line < 0) {
        inspector_->showNewest(index);
    } else {
        inspector_->showFrame(index, rows[row]);
    }
    inspector_->show();
    if (!bringForward) return;
    inspector_->raise();
    inspector_->activateWindow();
}

}  // namespace orvex::ui
