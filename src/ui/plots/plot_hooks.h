// How the main window's parameter selectors add a parameter to the plot workspace: Ctrl+click,
// or "Add to plot" in the selector's context menu. A plain click keeps selecting as before.
#pragma once

#include <functional>

class QAbstractButton;

namespace orvex::ui {

void addPlotHooks(QAbstractButton* selector, int index, std::function<void(int)> addToPlot);

}  // namespace orvex::ui
