// The cube, its frame selector and the selector's caption.
#include "ui/cube_panel.h"

#include <QLabel>

#include "ingest/display_text.h"
#include "session/cube_shading.h"
#include "session/session.h"
#include "ui/cube_view.h"
#include "ui/form_controls.h"
#include "ui/frame_selector.h"
#include "ui/parameter_page.h"

namespace orvex::ui {

// lineTime is kept and later called with 0-based series line numbers.
CubePanel::CubePanel(Session& session, std::function<QString(int)> lineTime, QObject* parent)
    : QObject(parent), session_(session), lineTime_(std::move(lineTime)) {}

void CubePanel::placePicture(ParameterPage* page) {
    picture_ = new CubeView(page);
    picture_->setObjectName(QStringLiteral("Picture1"));
    page->addPlacedChild(picture_, QRect(568, 24, CubeView::kWidth, CubeView::kHeight));
}

void CubePanel::placeSelector(QWidget* form) {
    // The caption stays hidden until showAnew applies the model's visibility.
    position_ = makeLabel(form, "Label8", QRect(648, 800, 49, 17), {}, false);
    setTextColour(position_, QPalette::WindowText, kFormGrey);
    position_->hide();

    selector_ = new FrameSelector(form);
    selector_->setObjectName(QStringLiteral("HScroll1"));
    selector_->setGeometry(704, 800, 113, 17);
    // This 1..1 range only holds until showSelector copies the model's span in.
    selector_->setRange(1, 1);
    selector_->setValue(1);
    selector_->setTimeOf([this](int position) { return lineTime_(position - 1); });
    selector_->hide();
    // Only user moves reach selectorMoved, because showSelector blocks the signals while it sets
    // the widget from the model.
    connect(selector_, &QScrollBar::valueChanged, this, &CubePanel::selectorMoved);
}

void CubePanel::showAnew() {
    const WindowModel& m = session_.model;
    // With no frame position in the model, the caption text is empty.
    position_->setText(m.cubeFramePosition ? QString::fromStdString(displayText(
                                                 framePositionText(*m.cubeFramePosition)))
                                           : QString());
    position_->setVisible(m.cubeFramePositionVisible);
    showSelector();
    showPicture();
}

// The model's scroll bar allows a maximum below its minimum (no frame found: maximum 0,
// minimum 1); the widget gets the same span in ascending order and the model stays in charge.
void CubePanel::showSelector() {
    const ScrollBarModel& m = session_.model.cubeFrameSelector;
    const QSignalBlocker block(selector_);
    selector_->setRange(std::min(m.minimum, m.maximum), std::max(m.minimum, m.maximum));
    selector_->setValue(m.position);
    selector_->setVisible(m.visible);
}

void CubePanel::showPicture() {
    const CubePicture& picture = session_.model.cubePicture;
    // Without a time, the cube keeps its previous picture.
    if (picture.hasTime) picture_->showPicture(picture);
}

void CubePanel::selectorMoved(int position) {
    // The model decides the final position. If it keeps a different one than the widget shows, the
    // widget is reset to match the model.
    setScrollPosition(session_, position);
    if (selector_->value() != session_.model.cubeFrameSelector.position) showSelector();
    showPicture();
}

}  // namespace orvex::ui
