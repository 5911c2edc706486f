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
}

namespace orvex::ui {

class FrameInspector : public QDialog {
    Q_OBJECT

  public:
    explicit FrameInspector(const Session& session, QWidget* parent = nullptr);

    // Shows the frame in slot for the index; false (and nothing changed) when it cannot be.
    bool showFrame(ParameterIndex index, std::size_t slot);
    const FrameInspection& inspection() const { return inspection_; }
    // Steps to the previous (-1) or next (1) frame of the same packet; false at either end.
    bool step(int direction);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fill();

    const Session& session_;
    FrameInspection inspection_;
    QLabel* heading_ = nullptr;
    QLineEdit* line_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* details_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
};

}  // namespace orvex::ui
