// The solar-panel cube: six faces in two views, each shaded by its panel's MPPT current, and the
// time of the frame shown. The drawing is retained in an off-screen image, so it survives the
// page being hidden and is only changed by the next drawing.
#pragma once

#include <QImage>
#include <QWidget>

#include "session/window_model.h"

namespace orvex::ui {

class CubeView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 217;
    static constexpr int kHeight = 209;

    explicit CubeView(QWidget* parent = nullptr);

    // Six black faces with white outlines and labels, drawn over what is there; no time.
    void drawStartup();
    // Clears the area and draws the frame's time and the six shaded faces.
    void showPicture(const orvex::CubePicture& picture);

    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void clear();
    void drawFace(std::size_t face, orvex::Rgb colour);

    QImage image_;
};

}  // namespace orvex::ui
