// The main window's view of the solar-panel cube: the shaded cube on the "EPS  Solar" page, and
// the frame selector with its "#position/maximum" caption in the status row, which move the
// cube through the solar-array frames of the series lines.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace orvex {
struct Session;
}

namespace orvex::ui {

class CubeView;
class FrameSelector;
class ParameterPage;

class CubePanel : public QObject {
    Q_OBJECT

  public:
    // lineTime: the time of a series line (0-based), for the selector's tool tip.
    CubePanel(Session& session, std::function<QString(int)> lineTime, QObject* parent = nullptr);

    void placePicture(ParameterPage* page);
    void placeSelector(QWidget* form);

    // The caption, the selector and the picture as the session's model has them.
    void showAnew();
    CubeView* picture() const { return picture_; }

  private:
    void selectorMoved(int position);
    void showSelector();
    void showPicture();

    Session& session_;
    std::function<QString(int)> lineTime_;
    CubeView* picture_ = nullptr;
    QLabel* position_ = nullptr;
    FrameSelector* selector_ = nullptr;
};

}  // namespace orvex::ui
