// The parameter pages' tab control.
#include "ui/page_tabs.h"

#include <QAction>
#include <QStackedWidget>
#include <QTabBar>

namespace orvex::ui {
namespace {

// Keeps the toolkit's tab widths but gives every tab the height kStripHeight, so the strip's
// height does not follow the font or style.
class FixedHeightTabBar : public QTabBar {
  public:
    using QTabBar::QTabBar;

  protected:
    QSize tabSizeHint(int index) const override {
        return {QTabBar::tabSizeHint(index).width(), PageTabs::kStripHeight};
    }
    QSize minimumTabSizeHint(int index) const override {
        return {QTabBar::minimumTabSizeHint(index).width(), PageTabs::kStripHeight};
    }
};

// The action belongs to owner and has window context, so its keys work from any widget in owner's
// window, not only while the tab control has focus.
QAction* addPageAction(QWidget* owner, const QList<QKeySequence>& keys) {
    auto* action = new QAction(owner);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(action);
    return action;
}

}  // namespace

PageTabs::PageTabs(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new FixedHeightTabBar(this));
    tabBar()->setExpanding(true);
    // Expanding tabs and no scroll buttons keep all tabs in one row across the full width.
    setUsesScrollButtons(false);
    connect(addPageAction(this, {QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                                 QKeySequence(Qt::CTRL | Qt::Key_Tab)}),
            &QAction::triggered, this, &PageTabs::nextPage);
    connect(addPageAction(this, {QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}),
            &QAction::triggered, this, &PageTabs::previousPage);
}

QPoint PageTabs::pageOrigin() const {
    // QTabWidget keeps its pages in a direct QStackedWidget child; its contents corner is mapped
    // into this control's coordinates. If there is no such child, (0, 0) is returned.
    const auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (stack == nullptr) return {};
    return stack->mapTo(this, stack->contentsRect().topLeft());
}

void PageTabs::nextPage() {
    // The modulo wraps from the last page to the first; the count check avoids a modulo by zero.
    if (count() > 0) setCurrentIndex((currentIndex() + 1) % count());
}

void PageTabs::previousPage() {
    // Adding count before subtracting 1 keeps the operand non-negative: from page 0 of 7, (0 + 7 −
    // 1) % 7 = 6, the last page.
    if (count() > 0) setCurrentIndex((currentIndex() + count() - 1) % count());
}

}  // namespace orvex::ui
