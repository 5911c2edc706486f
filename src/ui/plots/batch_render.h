// orvex-decoder --render: a plot workspace rendered to PNG or SVG without a window, for reports
// and CI. Exit statuses as the command-line tool's: 0 ok, 1 usage, 2 log not loadable, 4 output
// not writable.
#pragma once

namespace orvex::ui {

// True when the arguments ask for batch rendering.
bool wantsRender(int argc, char* argv[]);
// Runs the offscreen render; creates its own QApplication.
int renderMain(int argc, char* argv[]);

}  // namespace orvex::ui
