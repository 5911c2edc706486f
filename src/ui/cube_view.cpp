// Drawing of the solar-panel cube into its retained image.
#include "ui/cube_view.h"

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <array>
#include <string>

#include "session/cube_shading.h"

namespace orvex::ui {
namespace {

struct FaceShape {
    std::array<QPoint, 4> corners;  // in polygon order
    QPoint label;                   // top-left corner of the label text
};

// Upper view (-Z on top, +X left, +Y right) and lower view (-Y left, -X right, +Z at the
// bottom), in the drawing order +X, -X, +Y, -Y, +Z, -Z of kCubeFaceLabels.
constexpr std::array<FaceShape, 6> kFaces = {{
    {{{{60, 20}, {60, 80}, {110, 90}, {110, 30}}}, {75, 50}},
    {{{{110, 110}, {110, 170}, {160, 180}, {160, 120}}}, {130, 140}},
    {{{{110, 30}, {110, 90}, {160, 80}, {160, 20}}}, {130, 50}},
    {{{{60, 120}, {60, 180}, {110, 170}, {110, 110}}}, {75, 140}},
    {{{{60, 180}, {110, 190}, {160, 180}, {110, 170}}}, {103, 175}},
    {{{{60, 20}, {110, 30}, {160, 20}, {110, 10}}}, {103, 12}},
}};
static_assert(kFaces.size() == kCubeFaceLabels.size());

const QPoint kTimePosition(130, 195);

QColor toColor(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// "MS Sans Serif" 9.75 pt bold, i.e. 13 pixels at 96 dpi; any sans-serif when it is missing.
// Drawn without antialiasing so that every text pixel has exactly the text colour.
QFont cubeFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// Prints a text with its top-left corner at the position, as far as the area reaches.
void printText(QPainter& painter, QPoint topLeft, const QString& text) {
    const QRect box(topLeft, QPoint(CubeView::kWidth - 1, CubeView::kHeight - 1));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

}  // namespace

CubeView::CubeView(QWidget* parent)
    : QWidget(parent), image_(kWidth, kHeight, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("Picture1"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    clear();
}

void CubeView::drawStartup() {
    for (std::size_t face = 0; face < kFaces.size(); ++face) drawFace(face, Rgb{0, 0, 0});
    update();
}

void CubeView::showPicture(const orvex::CubePicture& picture) {
    clear();
    if (!picture.timeText.empty()) {
        QPainter painter(&image_);
        painter.setFont(cubeFont());
        painter.setPen(palette().color(QPalette::ButtonText));
        printText(painter, kTimePosition, QString::fromStdString(picture.timeText));
    }
    for (std::size_t face = 0; face < kFaces.size(); ++face) drawFace(face, picture.faces[face]);
    update();
}

void CubeView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, kWidth, kHeight), image_);
}

void CubeView::clear() {
    image_.fill(palette().color(QPalette::Window));
}

void CubeView::drawFace(std::size_t face, Rgb colour) {
    const FaceShape& shape = kFaces[face];
    const QColor text = toColor(faceTextColour(colour));
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(QPen(text, 0));  // cosmetic one-pixel outline
    painter.setBrush(toColor(colour));
    painter.drawPolygon(shape.corners.data(), static_cast<int>(shape.corners.size()));
    painter.setFont(cubeFont());
    printText(painter, shape.label, QString::fromLatin1(kCubeFaceLabels[face]));
}

}  // namespace orvex::ui
