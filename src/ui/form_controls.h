// The plain controls of the main window's form, made the same way wherever a view places them:
// grey right-aligned counters, read-only lists on the window's colour, and the lists' habit of
// staying at their end while lines arrive.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>

class QFont;
class QLabel;
class QListView;
class QString;
class QWidget;

namespace orvex::ui {

class StringListModel;

inline const QColor kFormGrey(128, 128, 128);

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
// A label at its fixed place; grey ones are right-aligned counters.
QLabel* makeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text,
                  bool grey);
QListView* makeList(QWidget* parent, const char* name, const QRect& place, const QFont& font,
                    StringListModel* model);

// A list at its end stays there as lines arrive, as a terminal does; elsewhere it stays put. A
// list out of view is not laid out for it now (a list of a million lines takes milliseconds to
// lay out): it goes to its end when it comes into view.
void growList(QListView* list, StringListModel* model);
// Made anew: the list shows its lines from the start, also when shown later.
void resetList(QListView* list, StringListModel* model);

}  // namespace orvex::ui
