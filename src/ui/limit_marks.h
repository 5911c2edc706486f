// How the window marks values out of limits: a background and text colour that read in light
// and dark palettes, and a shape for each state (a triangle for yellow, an octagon for red, a
// diamond for a counter that changed) on value boxes and tab captions, or a font on list lines,
// so that the state never rests on colour alone.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QPalette>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "decode/limits.h"

class QAction;
class QLineEdit;
class QTabWidget;

namespace orvex {
class LimitView;
}

namespace orvex::ui {

class ParameterPage;

QColor limitBackground(LimitState state);
QColor limitForeground(LimitState state);
// The state's shape in its colour; a null icon for normal.
QIcon limitIcon(LimitState state);
// The font of a list line in the state: bold; underlined for red, italic for a change.
QFont limitFont(QFont font, LimitState state);
// "red, below 3.3" and the limit's comment, for tool tips.
QString limitDescription(LimitState state, const ParameterLimits& limits);

// Marks the value boxes and tab captions of the main window from the current values' states.
class LimitMarks : public QObject {
    Q_OBJECT

  public:
    LimitMarks(QTabWidget* tabs, std::vector<ParameterPage*> pages, QObject* parent = nullptr);

    void refresh(const LimitView& view);
    // The state each index was last marked with.
    LimitState state(ParameterIndex index) const { return states_[std::size_t(index)]; }

  private:
    void markBox(QLineEdit* box, ParameterIndex index, LimitState state,
                 const ParameterLimits* limits);

    QTabWidget* tabs_;
    std::vector<ParameterPage*> pages_;
    std::array<LimitState, kIndexSlots> states_{};
    // Each page tab's mark as set last (none before the first refresh): setting a tab's icon lays
    // the tab widget out and repaints every box on the page, so it is set only when it changes.
    std::vector<std::optional<LimitState>> tabMarks_;
    std::array<QAction*, kIndexSlots> markers_{};
    std::array<QPalette, kIndexSlots> plainPalettes_{};  // each box's own, saved at its first mark
};

}  // namespace orvex::ui
