// Parameter pages: absolute placement of selectors, value boxes and unit labels, captions
// fitted to their selectors, and the arrow keys and Tab stop of the selectors.
#include "ui/parameter_page.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

#include "decode/catalogue.h"
#include "ingest/display_text.h"
#include "ui/page_layout.h"

namespace orvex::ui {
namespace {

// A selector row is only 13 pixels high; the toolkit's usual round indicator is taller and
// would lose its bottom. This one fits the row, and a narrower gap leaves the caption room.
constexpr int kIndicatorSize = 11;
constexpr int kIndicatorGap = 4;
// Captions that are too long for their selector are drawn smaller, down to this size.
constexpr double kSmallestCaptionPoints = 6.0;
constexpr double kCaptionShrinkStep = 0.25;

class SelectorStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight:
                return kIndicatorSize;
            case PM_RadioButtonLabelSpacing:
                return kIndicatorGap;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

QString text(std::string_view singleByte) {
    return QString::fromStdString(displayText(singleByte));
}

QLineEdit* makeValueBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setAcceptDrops(false);
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    box->setPalette(p);
    return box;
}

// Width the caption may take: the selector less its indicator and the gap after it.
int captionRoom(const QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
}

void fitCaption(QRadioButton* button, const QFont& base) {
    QFont font = base;
    const int room = captionRoom(button);
    while (font.pointSizeF() > kSmallestCaptionPoints &&
           std::ceil(QFontMetricsF(font).horizontalAdvance(button->text())) > room) {
        font.setPointSizeF(font.pointSizeF() - kCaptionShrinkStep);
    }
    button->setFont(font);
}

}  // namespace

ParameterPage::ParameterPage(std::string_view caption, QButtonGroup* group, QWidget* parent)
    : QWidget(parent), selectorStyle_(new SelectorStyle) {
    selectorStyle_->setParent(this);
    for (const ControlPlace& place : controlPlaces()) {
        if (pageOf(place) != caption) continue;
        const ParameterEntry* entry = findParameter(place.index);
        const QString suffix = QString::number(place.index);

        ParameterControls c;
        c.index = place.index;
        c.option = new QRadioButton(this);
        c.option->setObjectName(QStringLiteral("Option1_") + suffix);
        c.option->setStyle(selectorStyle_);
        if (entry != nullptr) c.option->setText(text(entry->caption));
        group->addButton(c.option, place.index);
        c.option->installEventFilter(this);
        connect(c.option, &QAbstractButton::toggled, this, &ParameterPage::updateTabStop);

        c.value = makeValueBox(this);
        c.value->setObjectName(QStringLiteral("Text1_") + suffix);

        c.unit = new QLabel(this);
        c.unit->setObjectName(QStringLiteral("Label2_") + suffix);
        if (entry != nullptr) c.unit->setText(text(entry->unit));
        controls_.push_back(c);
    }
    std::vector<const ControlPlace*> order;
    for (const ParameterControls& c : controls_) order.push_back(findControlPlace(c.index));
    std::stable_sort(order.begin(), order.end(), [](const ControlPlace* a, const ControlPlace* b) {
        return std::pair(a->selectorX, a->y) < std::pair(b->selectorX, b->y);
    });
    for (const ControlPlace* p : order) {
        for (const ParameterControls& c : controls_) {
            if (c.index == p->index) readingOrder_.push_back(c.option);
        }
    }
    placeRows(QPoint());
    updateTabStop();
}

void ParameterPage::placeRows(QPoint origin) {
    for (const ParameterControls& c : controls_) {
        const ControlPlace* place = findControlPlace(c.index);
        if (place == nullptr) continue;
        const int y = place->y - origin.y();
        c.option->setGeometry(place->selectorX - origin.x(), y, place->selectorWidth,
                              kSelectorHeight);
        c.value->setGeometry(place->valueX - origin.x(), y, place->valueWidth, kValueBoxHeight);
        c.unit->setGeometry(place->unitX - origin.x(), y, place->unitWidth, kUnitLabelHeight);
    }
    for (const auto& [child, rect] : placedChildren_) child->setGeometry(rect.translated(-origin));
    fitCaptions();
}

void ParameterPage::addPlacedChild(QWidget* child, const QRect& inTabControl) {
    child->setParent(this);
    placedChildren_.emplace_back(child, inTabControl);
    child->setGeometry(inTabControl);
}

// The selectors carry fonts of their own once fitted, so they do not follow the page's font.
void ParameterPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) fitCaptions();
    QWidget::changeEvent(event);
}

void ParameterPage::fitCaptions() {
    for (QRadioButton* button : readingOrder_) fitCaption(button, font());
}

QRadioButton* ParameterPage::tabStop() const {
    if (readingOrder_.empty()) return nullptr;
    const auto checked = std::find_if(readingOrder_.begin(), readingOrder_.end(),
                                      [](const QRadioButton* b) { return b->isChecked(); });
    return checked != readingOrder_.end() ? *checked : readingOrder_.front();
}

// The exclusive group takes the Tab stop away from every unticked selector of every page,
// which would leave the pages without the ticked one unreachable; each page keeps its own.
void ParameterPage::updateTabStop() {
    const QRadioButton* stop = tabStop();
    for (QRadioButton* button : readingOrder_) {
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void ParameterPage::step(QRadioButton* from, int by) {
    const auto at = std::find(readingOrder_.begin(), readingOrder_.end(), from);
    if (at == readingOrder_.end()) return;
    const auto n = static_cast<std::ptrdiff_t>(readingOrder_.size());
    const std::ptrdiff_t next = ((at - readingOrder_.begin()) + by + n) % n;
    QRadioButton* target = readingOrder_[static_cast<std::size_t>(next)];
    target->setFocus(Qt::OtherFocusReason);
    target->click();
}

bool ParameterPage::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QRadioButton*>(watched);
    if (button == nullptr || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Right:
            step(button, 1);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Left:
            step(button, -1);
            return true;
        default:
            return false;
    }
}

}  // namespace orvex::ui
