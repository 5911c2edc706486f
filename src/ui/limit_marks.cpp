// Colours, shapes and tool tips of the limit states, and their marks on the main window.
#include "ui/limit_marks.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTabWidget>
#include <QtMath>
#include <algorithm>

#include "session/limit_view.h"
#include "ui/parameter_page.h"

namespace orvex::ui {
namespace {

// Builds the outline of a mark: an octagon for red states, a diamond for Changed, and an upward
// triangle for every other state. The octagon's radius is half the width, so it assumes a square
// rectangle, as limitIcon passes.
QPainterPath shapeOf(LimitState state, const QRectF& r) {
    QPainterPath path;
    if (isRed(state)) {  // octagon
        const QPointF c = r.center();
        const double radius = r.width() / 2;
        for (int k = 0; k < 8; ++k) {
            // Vertices sit at 22.5°, 67.5°, … 337.5°, which gives flat edges at the top, bottom
            // and sides.
            const double a = (22.5 + 45.0 * k) * M_PI / 180.0;
            const QPointF p(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
            k == 0 ? path.moveTo(p) : path.lineTo(p);
        }
    } else if (state == LimitState::Changed) {  // diamond
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.left(), r.center().y());
    } else {  // triangle
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
    }
    path.closeSubpath();
    return path;
}

}  // namespace

// Normal returns an invalid QColor. Red states, Changed and every other state each get one fixed
// colour.
QColor limitBackground(LimitState state) {
    if (isRed(state)) return QColor(0xC6, 0x28, 0x28);
    if (state == LimitState::Changed) return QColor(0x6A, 0x1B, 0x9A);
    if (state == LimitState::Normal) return {};
    return QColor(0xFF, 0xC1, 0x07);
}

QColor limitForeground(LimitState state) {
    if (state == LimitState::Normal) return {};
    // Black text where severity is 1 and white for higher severities; Normal returns an invalid
    // colour.
    return severity(state) == 1 ? QColor(Qt::black) : QColor(Qt::white);
}

namespace {

// The sign inside the shape, drawn as strokes a sixth of the mark wide: a font's arrow glyph
// scaled down to a value box's 13 pixels is two pixels of grey.
void drawSign(QPainter& p, LimitState state, const QRectF& r) {
    // The pen is a sixth of the mark wide but never under 1.5: a 12-pixel mark gets 2.0, a
    // 48-pixel one 8.0.
    const double s = r.width();
    QPen pen(limitForeground(state), std::max(1.5, s / 6.0), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A triangle's room is low in it.
    const double cy =
        isRed(state) || state == LimitState::Changed ? r.center().y() : r.top() + r.height() * 0.62;
    const double cx = r.center().x();
    // h is half the sign's height, larger inside the octagon; at 16 pixels it is 4.32 for red and
    // 3.2 otherwise.
    const double h = s * (isRed(state) ? 0.27 : 0.2);
    if (state == LimitState::Changed) {
        QPainterPath delta;
        delta.moveTo(cx, cy - h);
        delta.lineTo(cx + h, cy + h * 0.8);
        delta.lineTo(cx - h, cy + h * 0.8);
        delta.closeSubpath();
        p.drawPath(delta);
        return;
    }
    // For low states dir is 1, so the head sits below the centre and the arrow points down; for
    // high states it points up.
    const double dir = isLow(state) ? 1 : -1;  // the head's side
    p.drawLine(QPointF(cx, cy - dir * h), QPointF(cx, cy + dir * h));
    p.drawPolyline(QPolygonF{QPointF(cx - h * 0.75, cy + dir * h * 0.25), QPointF(cx, cy + dir * h),
                             QPointF(cx + h * 0.75, cy + dir * h * 0.25)});
}

}  // namespace

// Drawn at each size it is shown at, the shape from edge to edge, rather than scaled down.
QIcon limitIcon(LimitState state) {
    // Normal gets a null icon, which removes the mark from a tab.
    if (state == LimitState::Normal) return {};
    QIcon icon;
    for (int size : {12, 13, 14, 16, 18, 20, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangle is inset by half a pixel, so the one-pixel outline lands on pixel centres.
        const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
        p.setPen(QPen(limitBackground(state).darker(160), 1));
        p.setBrush(limitBackground(state));
        p.drawPath(shapeOf(state, r));
        drawSign(p, state, r);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Every non-normal state is bold; red states are also underlined and Changed is italic, so the
// states differ without relying on colour.
QFont limitFont(QFont font, LimitState state) {
    if (state == LimitState::Normal) return font;
    font.setBold(true);
    font.setUnderline(isRed(state));
    font.setItalic(state == LimitState::Changed);
    return font;
}

QString limitDescription(LimitState state, const ParameterLimits& l) {
    QString text;
    // A bound that is not set prints as 0.
    const auto bound = [](std::optional<double> v) { return QString::number(v.value_or(0)); };
    switch (state) {
        case LimitState::RedLow:
            text = QStringLiteral("red: below %1").arg(bound(l.redLow));
            break;
        case LimitState::RedHigh:
            text = QStringLiteral("red: above %1").arg(bound(l.redHigh));
            break;
        case LimitState::YellowLow:
            text = QStringLiteral("yellow: below %1").arg(bound(l.yellowLow));
            break;
        case LimitState::YellowHigh:
            text = QStringLiteral("yellow: above %1").arg(bound(l.yellowHigh));
            break;
        case LimitState::Changed:
            text = QStringLiteral("changed");
            break;
        case LimitState::Normal:
            text = QStringLiteral("within limits");
            break;
    }
    // The limit's comment, when present, follows on its own line.
    if (!l.comment.empty()) text += QStringLiteral("\n") + QString::fromStdString(l.comment);
    return text;
}

LimitMarks::LimitMarks(QTabWidget* tabs, std::vector<ParameterPage*> pages, QObject* parent)
    : QObject(parent), tabs_(tabs), pages_(std::move(pages)) {}

void LimitMarks::markBox(QLineEdit* box, ParameterIndex index, LimitState state,
                         const ParameterLimits* limits) {
    // markers_ and plainPalettes_ are indexed by parameter index. The marker action is created
    // only on the first non-normal state, and the box's palette at that moment is kept so it can
    // be restored.
    QAction*& marker = markers_[std::size_t(index)];
    // Back to Normal: the marker is hidden and the saved palette restored only when a marker was
    // ever made. The tool tip still gives "within limits" and the comment when limits exist.
    if (state == LimitState::Normal) {
        if (marker != nullptr) {
            marker->setVisible(false);
            box->setPalette(plainPalettes_[std::size_t(index)]);
        }
        box->setToolTip(limits != nullptr ? limitDescription(state, *limits) : QString());
        return;
    }
    if (marker == nullptr) {
        plainPalettes_[std::size_t(index)] = box->palette();
        marker = box->addAction(QIcon(), QLineEdit::TrailingPosition);
    }
    // Set again to what they are, the icon and colours would still repaint the box.
    if (marker->data() != QVariant(int(state))) {
        marker->setIcon(limitIcon(state));
        marker->setData(int(state));
    }
    marker->setVisible(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, limitBackground(state));
    palette.setColor(QPalette::Text, limitForeground(state));
    // The palette is compared first, so an unchanged state does not repaint the box.
    if (palette != box->palette()) box->setPalette(palette);
    box->setToolTip(limitDescription(state, *limits));
    marker->setToolTip(box->toolTip());
}

// For each page, marks the boxes and finds the worst state by severity; a page's tab icon and tool
// tip change only when its worst state changes.
void LimitMarks::refresh(const LimitView& view) {
    const LimitSet& limits = view.limits();
    for (std::size_t page = 0; page < pages_.size(); ++page) {
        LimitState worst = LimitState::Normal;
        for (const ParameterControls& c : pages_[page]->controls()) {
            const ParameterLimits* l = limits.find(c.index);
            const LimitState state = view.current(c.index);
            // Boxes that were Normal and still are get skipped. Any non-normal box is marked
            // again, which markBox keeps cheap by checking before repainting.
            if (states_[std::size_t(c.index)] != state || state != LimitState::Normal) {
                markBox(c.value, c.index, state, l);
            }
            states_[std::size_t(c.index)] = state;
            if (severity(state) > severity(worst)) worst = state;
        }
        // tabMarks_ is sized on the first refresh with empty entries, so the first comparison
        // always differs and every tab gets set once.
        if (tabMarks_.size() != pages_.size()) tabMarks_.assign(pages_.size(), std::nullopt);
        if (tabMarks_[page] == worst) continue;
        tabMarks_[page] = worst;
        tabs_->setTabIcon(static_cast<int>(page), limitIcon(worst));
        tabs_->setTabToolTip(static_cast<int>(page),
                             worst == LimitState::Normal
                                 ? QString()
                                 : QStringLiteral("A parameter on this page is out of limits"));
    }
}

}  // namespace orvex::ui
