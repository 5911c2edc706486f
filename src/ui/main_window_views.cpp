// What the main window shows of the session: the value boxes of the parameter pages, the log's
// title and counters, the beacon and time-frame lists, the series panel, the cube, the progress
// bar and the limit marks. Each change of the session's state reaches them through showState;
// a selection, which changes the lists but not the decoded state, through syncFromModel.
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "ingest/display_text.h"
#include "session/archive.h"
#include "ui/cube_panel.h"
#include "ui/form_controls.h"
#include "ui/frame_inspector.h"
#include "ui/limit_marks.h"
#include "ui/main_window.h"
#include "ui/series_panel.h"
#include "ui/status_row.h"
#include "ui/string_list_model.h"

namespace orvex::ui {
namespace {

QString shown(const std::string& singleByte) {
    return QString::fromStdString(displayText(singleByte));
}

}  // namespace

void MainWindow::showState(const StateChange& change) {
    limitView_.follow(session_);
    if (change.kind != StateChange::Kind::Appended || listsAnew_) {
        syncFromModel();
        return;
    }
    growList(beaconList_, beaconLinesModel_);
    growList(timeFrameList_, timeFrameLinesModel_);
    seriesView_.extend(session_, limitView_.limits());
    showControls();
    series_->showGrown();
    showLimitMarks();
}

void MainWindow::syncFromModel() {
    limitView_.follow(session_);
    resetList(beaconList_, beaconLinesModel_);
    resetList(timeFrameList_, timeFrameLinesModel_);
    const ParameterIndex listed = seriesView_.index();
    seriesView_.rebuild(session_, limitView_.limits());
    showControls();
    series_->showAnew();
    showLimitMarks();
    // An open inspector follows the selection to the new parameter's newest frame.
    if (inspector_ != nullptr && inspector_->isVisible() && listed != seriesView_.index())
        showSeriesFrame(-1, false);
}

void MainWindow::showControls() {
    const WindowModel& c = session_.model;
    for (const ParameterControls& p : parameters_) {
        if (p.value == nullptr) continue;
        const QString value = shown(c.currentValues[static_cast<std::size_t>(p.index)]);
        if (p.value->text() != value) p.value->setText(value);
    }
    // Boxes set again to the text they show would still be painted again.
    const QString title = QFile::decodeName(QByteArray::fromStdString(logTitle(session_)));
    if (logTitle_->text() != title) {
        logTitle_->setText(title);
        logTitle_->setCursorPosition(0);
    }
    frameCount_->setText(c.frameCount ? QStringLiteral("%1 frames").arg(*c.frameCount) : QString());
    timeFrameCount_->setText(c.timeFrameCount ? QString::number(*c.timeFrameCount) : QString());
    cube_->showAnew();
    status_->showProgress(c.progress);
}

void MainWindow::showLimitMarks() {
    if (limitMarks_ != nullptr) limitMarks_->refresh(limitView_);
}

}  // namespace orvex::ui
