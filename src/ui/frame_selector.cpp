// The cube's frame selector.
#include "ui/frame_selector.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <algorithm>

namespace orvex::ui {
namespace {

// PgUp/PgDn move by a twentieth of the frames.
constexpr int kPagesPerRange = 20;

}  // namespace

FrameSelector::FrameSelector(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::sliderMoved, this, &FrameSelector::showPosition);
}

QString FrameSelector::positionText() const {
    // Uses sliderPosition rather than value, so the text follows the handle while it is dragged.
    // An example result is "frame 250 of 1000" with the time on a second line when timeOf_ gives
    // one.
    const QString time = timeOf_ ? timeOf_(sliderPosition()) : QString();
    const QString frame = tr("frame %1 of %2").arg(sliderPosition()).arg(maximum());
    return time.isEmpty() ? frame : frame + QStringLiteral("\n") + time;
}

// Forward is to the right, whichever key: a page down the list of frames is a step in time.
void FrameSelector::keyPressEvent(QKeyEvent* event) {
    SliderAction action = SliderNoAction;
    switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            action = SliderSingleStepAdd;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            action = SliderSingleStepSub;
            break;
        case Qt::Key_PageDown:
            action = SliderPageStepAdd;
            break;
        case Qt::Key_PageUp:
            action = SliderPageStepSub;
            break;
        case Qt::Key_Home:
            action = SliderToMinimum;
            break;
        case Qt::Key_End:
            action = SliderToMaximum;
            break;
        default:
            // Unhandled keys go to the scroll bar unchanged and pop no tool tip.
            QScrollBar::keyPressEvent(event);
            return;
    }
    triggerAction(action);
    // After a key moves the handle, the tool tip is shown at the handle, just as it is while
    // dragging.
    showPosition();
    event->accept();
}

void FrameSelector::sliderChange(SliderChange change) {
    if (change == SliderRangeChange) {
        // The page step is set before the base class handles the range change. A range of 1..1000
        // gives 1000/20 = 50; fewer than 20 frames give 0, which the max raises to 1.
        setPageStep(std::max(1, (maximum() - minimum() + 1) / kPagesPerRange));
    }
    QScrollBar::sliderChange(change);
    // Keeps the hover tool tip current after value and range changes.
    if (change == SliderValueChange || change == SliderRangeChange) setToolTip(positionText());
}

// Asks the style for the handle's rectangle and pops the tool tip at its bottom-left corner in
// screen coordinates.
void FrameSelector::showPosition() {
    setToolTip(positionText());
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    QToolTip::showText(mapToGlobal(handle.bottomLeft()), toolTip(), this);
}

}  // namespace orvex::ui
