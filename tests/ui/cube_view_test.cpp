// Solar-panel cube widget. Links orvex_core, Qt6::Widgets and Qt6::Test; built from
// src/ui/cube_view.cpp.
#include "ui/cube_view.h"

#include <QImage>
#include <QRect>
#include <QTest>
#include <array>

#include "session/cube_shading.h"
#include "window_test_main.h"

using orvex::ui::CubeView;

namespace {

// A point well inside each face, clear of its outline and label; order +X, -X, +Y, -Y, +Z, -Z.
constexpr std::array<QPoint, 6> kInside = {
    {{65, 40}, {115, 125}, {115, 40}, {65, 130}, {80, 180}, {80, 20}}};
// The label boxes of the four side faces, which lie wholly inside their face.
constexpr std::array<QRect, 4> kSideLabels = {{QRect(75, 50, 20, 13), QRect(130, 140, 20, 13),
                                               QRect(130, 50, 20, 13), QRect(75, 140, 20, 13)}};
// A point on the left edge of the +X face, where the outline colour (white or black) can be read.
const QPoint kXPlusOutline(60, 50);  // on the left edge of +X
// The box at the bottom right where the time text is printed. It lies inside the 217 by 209 image.
const QRect kTimeArea(130, 195, 87, 14);

QColor rgb(orvex::Rgb c) {
    return QColor(c.red, c.green, c.blue);
}

// Counts exact colour matches, so anti-aliased pixels at edges are not included.
int countPixels(const QImage& image, const QRect& area, QColor colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour) ++count;
        }
    }
    return count;
}

// Gives all six faces one colour and sets a time text. An empty text is still marked as present.
orvex::CubePicture uniform(orvex::Rgb colour, const char* time) {
    orvex::CubePicture picture;
    picture.faces.fill(colour);
    picture.hasTime = true;
    picture.timeText = time;
    return picture;
}

}  // namespace

class CubeViewTest : public QObject {
    Q_OBJECT

  private slots:
    void fixedSizeOnTheBackground() {
        CubeView view;
        // The widget and its image have a fixed size, and unpainted areas such as the corner show
        // the window background colour.
        QCOMPARE(view.objectName(), QStringLiteral("Picture1"));
        QCOMPARE(view.size(), QSize(217, 209));
        QCOMPARE(view.image().size(), QSize(217, 209));
        QCOMPARE(view.image().pixelColor(5, 5), view.palette().color(QPalette::Window));
    }

    void startupDrawsBlackFacesWithWhiteLabels() {
        CubeView view;
        view.drawStartup();
        for (const QPoint& p : kInside) QCOMPARE(view.image().pixelColor(p), QColor(Qt::black));
        for (const QRect& box : kSideLabels) QVERIFY(countPixels(view.image(), box, Qt::white) > 0);
        QCOMPARE(view.image().pixelColor(kXPlusOutline), QColor(Qt::white));
        // No time is printed.
        const QColor background = view.palette().color(QPalette::Window);
        // Every pixel of the time area is background, so no text is there.
        QCOMPARE(countPixels(view.image(), kTimeArea, background),
                 kTimeArea.width() * kTimeArea.height());
    }

    void darkYellowKeepsWhiteLabels() {
        CubeView view;
        // panelColour(262) gives a face of (191, 191, 0), and the labels and outline stay white.
        // At 263 they switch to black.
        const orvex::Rgb face = orvex::panelColour(262.0);
        view.showPicture(uniform(face, "4 12:34:56"));
        for (const QPoint& p : kInside) QCOMPARE(view.image().pixelColor(p), QColor(191, 191, 0));
        for (const QRect& box : kSideLabels) QVERIFY(countPixels(view.image(), box, Qt::white) > 0);
        QCOMPARE(view.image().pixelColor(kXPlusOutline), QColor(Qt::white));
    }

    void brightYellowTakesBlackLabels() {
        CubeView view;
        const orvex::Rgb face = orvex::panelColour(263.0);
        view.showPicture(uniform(face, "4 12:34:56"));
        // The face is drawn in exactly the colour panelColour returned, and no white remains in
        // any side label.
        for (const QPoint& p : kInside) QCOMPARE(view.image().pixelColor(p), rgb(face));
        for (const QRect& box : kSideLabels) {
            QVERIFY(countPixels(view.image(), box, Qt::black) > 0);
            QCOMPARE(countPixels(view.image(), box, Qt::white), 0);
        }
        QCOMPARE(view.image().pixelColor(kXPlusOutline), QColor(Qt::black));
    }

    void eachFaceTakesItsOwnColour() {
        CubeView view;
        orvex::CubePicture picture;
        for (std::size_t f = 0; f < picture.faces.size(); ++f) {
            // Faces take panelColour at 40, 80, ..., 240 in the order +X, -X, +Y, -Y, +Z, -Z. Each
            // is checked at its point in kInside.
            picture.faces[f] = orvex::panelColour(40.0 * static_cast<double>(f + 1));
        }
        view.showPicture(picture);
        for (std::size_t f = 0; f < picture.faces.size(); ++f) {
            QCOMPARE(view.image().pixelColor(kInside[f]), rgb(picture.faces[f]));
        }
    }

    void timeIsPrintedAndClearedWithTheNextPicture() {
        CubeView view;
        const QColor background = view.palette().color(QPalette::Window);
        const int area = kTimeArea.width() * kTimeArea.height();
        // panelColour(400) gives full yellow (255, 255, 0), and the time text must paint part of
        // the time area.
        view.showPicture(uniform(orvex::panelColour(400.0), "4 12:34:56"));
        QVERIFY(countPixels(view.image(), kTimeArea, background) < area);
        QCOMPARE(view.image().pixelColor(kInside[0]), QColor(255, 255, 0));

        // The next picture, with a default colour and an empty time, must wipe the earlier time
        // completely and repaint the faces black.
        view.showPicture(uniform(orvex::Rgb{}, ""));
        QCOMPARE(countPixels(view.image(), kTimeArea, background), area);
        QCOMPARE(view.image().pixelColor(kInside[0]), QColor(Qt::black));
    }
};

ORVEX_WINDOW_TEST(CubeViewTest)
#include "cube_view_test.moc"
