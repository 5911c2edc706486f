// Ctrl+click and context menu of a parameter selector.
#include "ui/plots/plot_hooks.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMouseEvent>

namespace orvex::ui {
namespace {

// Swallows the Ctrl+click so the selector is not selected, and adds its parameter instead.
class CtrlClickFilter : public QObject {
  public:
    // The filter is parented to the selector, so Qt deletes it together with the button. It keeps
    // its own copy of the parameter index and the callback.
    CtrlClickFilter(QAbstractButton* selector, int index, std::function<void(int)> add)
        : QObject(selector), index_(index), add_(std::move(add)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        // The cast holds because the three event types let through above are all mouse events.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left button with Ctrl held is taken over. Any other button, or a click without
        // Ctrl, goes to the base filter and reaches the button unchanged.
        if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier))
            return QObject::eventFilter(watched, event);
        // Press, release and double-click are all consumed, so the button never toggles or emits
        // clicked. Only the release calls the callback, so one Ctrl+click adds the parameter once.
        if (type == QEvent::MouseButtonRelease) add_(index_);
        return true;
    }

  private:
    int index_;
    std::function<void(int)> add_;
};

}  // namespace

void addPlotHooks(QAbstractButton* selector, int index, std::function<void(int)> addToPlot) {
    selector->installEventFilter(new CtrlClickFilter(selector, index, addToPlot));
    // CustomContextMenu makes the widget emit customContextMenuRequested with a position local to
    // the widget, not show a default menu.
    selector->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(selector, &QWidget::customContextMenuRequested, selector,
                     [selector, index, addToPlot](const QPoint& pos) {
                         // The menu lives on the stack: exec blocks until an action is chosen or
                         // the menu is dismissed, and then the menu is destroyed.
                         QMenu menu(selector);
                         menu.addAction(QObject::tr("Add to plot"), selector,
                                        [index, addToPlot] { addToPlot(index); });
                         menu.exec(selector->mapToGlobal(pos));
                     });
}

}  // namespace orvex::ui
