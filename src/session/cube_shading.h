// Shading of the solar-panel cube: which table row the scroll position shows and the colour of
// each face from its panel's MPPT current.
#pragma once

#include <array>
#include <string_view>

#include "decode/catalogue.h"
#include "session/window_model.h"

namespace orvex {

struct Session;

// Faces in drawing order +X, -X, +Y, -Y, +Z, -Z with the MPPT parameter that shades each.
inline constexpr std::array<ParameterIndex, 6> kCubeFaceParameters = {98, 99, 96, 113, 102, 110};
inline constexpr std::array<const char*, 6> kCubeFaceLabels = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// Black at 0 mA rising to yellow: r = g = round-half-even(mA * 0.73), at most 255, blue 0.
Rgb panelColour(double milliamperes);
// red + 256 green + 65536 blue
long colourNumber(Rgb colour);
// Text and outline colour on a face: black above colour number 49343, otherwise white.
Rgb faceTextColour(Rgb faceColour);

// Draws the frame of the selector position into the cube picture: the last kind-23 row whose time
// label occurs in the position's series line. No match leaves the picture as it was.
void redrawCube(Session& session);
// The same for a given series line.
void redrawCubeForLine(Session& session, std::string_view line);

// Moves the frame selector (as the user does) and redraws the cube when the position changed.
void setScrollPosition(Session& session, int position);

}  // namespace orvex
