// The cube's frame selector: a horizontal scroll bar over the frames of the solar packet. On a
// long log one pixel of it spans hundreds of frames and the counter beside it keeps its
// "#1/N" text, so while it moves a tool tip names the frame and its time; the keys step it
// (arrows one frame, PgUp/PgDn a twentieth of the frames, Home/End to either end).
#pragma once

#include <QScrollBar>
#include <functional>

namespace orvex::ui {

class FrameSelector : public QScrollBar {
    Q_OBJECT

  public:
    explicit FrameSelector(QWidget* parent = nullptr);

    // The time label of the frame at a position, for the tool tip; empty when unknown.
    using TimeOf = std::function<QString(int position)>;
    void setTimeOf(TimeOf timeOf) { timeOf_ = std::move(timeOf); }

    // What the tool tip says for the current position.
    QString positionText() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void sliderChange(SliderChange change) override;

  private:
    void showPosition();

    TimeOf timeOf_;
};

}  // namespace orvex::ui
