// The frame inspector: one frame of the loaded log seen through one parameter — the raw line,
// the 32 bytes in a hex grid with the bytes the parameter reads marked, packet and frame time,
// the conversion written out, the value and current-value texts. The arrow keys step to the
// previous or next frame of the same packet.
#pragma once

#include <QDialog>
#include <cstddef>

#include "session/frame_inspection.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvex {
struct Session;
struct StateChange;
}  // namespace orvex

namespace orvex::ui {

class FrameInspector : public QDialog {
    Q_OBJECT

  public:
    explicit FrameInspector(const Session& session, QWidget* parent = nullptr);

    // Shows the frame in slot for the index; false (and nothing changed) when it cannot be.
    bool showFrame(ParameterIndex index, std::size_t slot);
    const FrameInspection& inspection() const { return inspection_; }
    // Shows the newest frame holding a value of the index, and keeps showing the newest one as
    // the log grows until another frame is shown; false when the index has none.
    bool showNewest(ParameterIndex index);
    bool followsNewest() const { return followsNewest_; }
    // Steps to the previous (-1) or next (1) frame of the same packet; false at either end.
    bool step(int direction);
    // After a change of the session's state: the newest frame when it follows the newest, else
    // the same frame shown again (its neighbours and the frame count may have changed); a frame
    // the session no longer holds closes the inspector.
    void stateChanged(const orvex::StateChange& change);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fill();
    bool showSlot(ParameterIndex index, std::size_t slot);

    const Session& session_;
    FrameInspection inspection_;
    QLabel* heading_ = nullptr;
    QLineEdit* line_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* details_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    bool followsNewest_ = false;
};

}  // namespace orvex::ui
