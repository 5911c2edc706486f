// The form's plain controls and their lists' ends.
#include "ui/form_controls.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>

#include "ui/string_list_model.h"

namespace orvex::ui {
namespace {

// Set on a hidden list that was at its end when lines arrived: it goes to its end when shown.
constexpr const char* kToEndWhenShown = "orvexToEndWhenShown";

// Installed by makeList on each list and owned by it. On a Show event it consumes the flag that
// growList set and scrolls to the end. It returns false so the show proceeds normally.
class ToEndWhenShown : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->property(kToEndWhenShown).toBool()) {
            watched->setProperty(kToEndWhenShown, QVariant());
            // The cast holds because makeList installs this filter only on a QListView.
            static_cast<QListView*>(watched)->scrollToBottom();
        }
        return false;
    }
};

}  // namespace

// Copies the widget's palette and changes one role, so only this widget is affected.
void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text,
                  bool grey) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    if (grey) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextColour(label, QPalette::WindowText, kFormGrey);
    }
    return label;
}

QListView* makeList(QWidget* parent, const char* name, const QRect& place, const QFont& font,
                    StringListModel* model) {
    auto* list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(place);
    list->setFont(font);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(model);
    // The list's Base role takes the Window colour, so the list blends into the form.
    setTextColour(list, QPalette::Base, list->palette().color(QPalette::Window));
    list->installEventFilter(new ToEndWhenShown(list));
    return list;
}

// atEnd is read before grown(), because growth raises the maximum. For example, value 100 of
// maximum 100 counts as at the end; after growth to a maximum of 150 the list scrolls to 150. A
// list at 40 stays at 40.
void growList(QListView* list, StringListModel* model) {
    const QScrollBar* bar = list->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    model->grown();
    if (!atEnd) return;
    if (list->isVisible()) {
        list->scrollToBottom();
    } else {
        // A hidden list is not scrolled now; the filter scrolls it when it is next shown.
        list->setProperty(kToEndWhenShown, true);
    }
}

void resetList(QListView* list, StringListModel* model) {
    // Clears a pending scroll so a list shown after a reset starts at the top.
    list->setProperty(kToEndWhenShown, QVariant());
    model->reset();
}

}  // namespace orvex::ui
