// Cube face colours and the frame lookup of the scroll position.
#include "session/cube_shading.h"

#include <algorithm>
#include <cmath>

#include "decode/value.h"
#include "session/session.h"

namespace orvex {
namespace {
// Scales a current in milliamperes to a 0 to 255 level. 200 mA gives 146. 350 mA gives 255.5,
// which rounds to even as 256 and is then clamped to 255.
constexpr double kLevelPerMilliampere = 0.73;
// The threshold is compared against colourNumber. For a yellow face, level 192 gives 192 + 49152 =
// 49344, so black text; level 191 gives 49087, so white text.
constexpr long kDarkTextLimit = 49343;
// The cube keeps a row's time text from this 1-based column, or character index 9, onward.
constexpr std::size_t kCubeTimeColumn = 10;
}  // namespace

Rgb panelColour(double milliamperes) {
    // A negative current is treated as zero, so the face is black.
    if (milliamperes < 0) milliamperes = 0;
    double r = std::nearbyint(milliamperes * kLevelPerMilliampere);
    if (r > 255) r = 255;
    const auto level = static_cast<std::uint8_t>(r);
    return {level, level, 0};
}

long colourNumber(Rgb colour) {
    return colour.red + 256L * colour.green + 65536L * colour.blue;
}

Rgb faceTextColour(Rgb faceColour) {
    return colourNumber(faceColour) > kDarkTextLimit ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

void redrawCube(Session& session) {
    const WindowModel& m = session.model;
    // The selector position is 1-based over seriesLines. Position 0, or one past the end, leaves
    // the line empty, and the cube is then not redrawn.
    const int p = m.cubeFrameSelector.position;
    std::string line;
    if (p >= 1 && static_cast<std::size_t>(p) <= m.seriesLines.size()) {
        line = lineText(session, m.seriesLines, static_cast<std::size_t>(p - 1));
    }
    redrawCubeForLine(session, line);
}

void redrawCubeForLine(Session& session, std::string_view line) {
    WindowModel& m = session.model;
    if (line.empty()) return;  // a position without a series line matches no frame
    const std::size_t rows = session.table.rowCount();
    // Table rows are numbered from 1. The loop does not stop at a match, so the last matching
    // row's picture is the one that stays.
    for (std::size_t i = 1; i <= rows; ++i) {
        if (session.table.kind(i) != PacketKind::EpsSolarArrays) continue;
        const TimeLabelText timeText = session.rowTime(i);
        const std::string_view time = timeText.view();
        // A row matches when its whole time label appears anywhere in the series line.
        if (line.find(time) == std::string_view::npos) continue;
        CubePicture picture;
        picture.hasTime = true;
        picture.timeText = time.size() >= kCubeTimeColumn
                               ? std::string(time.substr(kCubeTimeColumn - 1))
                               : std::string();
        for (std::size_t f = 0; f < kCubeFaceParameters.size(); ++f) {
            const std::string text =
                session.table.valueText(i, kCubeFaceParameters[f], session.decimalSeparator);
            // Each face's current is read back from the value's text, using the session's decimal
            // separator.
            picture.faces[f] = panelColour(readValueNumber(text, session.decimalSeparator));
        }
        m.cubePicture = std::move(picture);
    }
}

void setScrollPosition(Session& session, int position) {
    if (session.model.cubeFrameSelector.setPosition(position)) redrawCube(session);
}

}  // namespace orvex
