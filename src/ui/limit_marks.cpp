// Colours, shapes and tool tips of the limit states, and their marks on the main window.
#include "ui/limit_marks.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTabWidget>
#include <QtMath>

#include "session/excursions.h"
#include "session/session.h"
#include "ui/parameter_page.h"

namespace orvex::ui {
namespace {

QPainterPath shapeOf(LimitState state, const QRectF& r) {
    QPainterPath path;
    if (isRed(state)) {  // octagon
        const QPointF c = r.center();
        const double radius = r.width() / 2;
        for (int k = 0; k < 8; ++k) {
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

QColor limitBackground(LimitState state) {
    if (isRed(state)) return QColor(0xC6, 0x28, 0x28);
    if (state == LimitState::Changed) return QColor(0x6A, 0x1B, 0x9A);
    if (state == LimitState::Normal) return {};
    return QColor(0xFF, 0xC1, 0x07);
}

QColor limitForeground(LimitState state) {
    if (state == LimitState::Normal) return {};
    return severity(state) == 1 ? QColor(Qt::black) : QColor(Qt::white);
}

QIcon limitIcon(LimitState state) {
    if (state == LimitState::Normal) return {};
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(limitForeground(state) == QColor(Qt::black) ? Qt::black : Qt::white, 2));
    p.setBrush(limitBackground(state));
    p.drawPath(shapeOf(state, QRectF(2, 2, 28, 28)));
    p.setPen(limitForeground(state));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(16);
    p.setFont(font);
    const QString sign = isLow(state)    ? QStringLiteral("\u2193")
                         : isHigh(state) ? QStringLiteral("\u2191")
                                         : QStringLiteral("\u0394");
    p.drawText(QRectF(2, 6, 28, 26), Qt::AlignCenter, sign);
    return QIcon(pixmap);
}

QFont limitFont(QFont font, LimitState state) {
    if (state == LimitState::Normal) return font;
    font.setBold(true);
    font.setUnderline(isRed(state));
    font.setItalic(state == LimitState::Changed);
    return font;
}

QString limitDescription(LimitState state, const ParameterLimits& l) {
    QString text;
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
    if (!l.comment.empty()) text += QStringLiteral("\n") + QString::fromStdString(l.comment);
    return text;
}

LimitMarks::LimitMarks(QTabWidget* tabs, std::vector<ParameterPage*> pages, QObject* parent)
    : QObject(parent), tabs_(tabs), pages_(std::move(pages)) {}

void LimitMarks::markBox(QLineEdit* box, ParameterIndex index, LimitState state,
                         const ParameterLimits* limits) {
    QAction*& marker = markers_[std::size_t(index)];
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
    marker->setIcon(limitIcon(state));
    marker->setVisible(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, limitBackground(state));
    palette.setColor(QPalette::Text, limitForeground(state));
    box->setPalette(palette);
    box->setToolTip(limitDescription(state, *limits));
    marker->setToolTip(box->toolTip());
}

void LimitMarks::refresh(const Session& session, const LimitSet& limits) {
    for (std::size_t page = 0; page < pages_.size(); ++page) {
        LimitState worst = LimitState::Normal;
        for (const ParameterControls& c : pages_[page]->controls()) {
            const ParameterLimits* l = limits.find(c.index);
            const LimitState state = l != nullptr && session.table.rowCount() > 0
                                         ? currentLimitState(session.table, c.index, *l)
                                         : LimitState::Normal;
            if (states_[std::size_t(c.index)] != state || state != LimitState::Normal) {
                markBox(c.value, c.index, state, l);
            }
            states_[std::size_t(c.index)] = state;
            if (severity(state) > severity(worst)) worst = state;
        }
        tabs_->setTabIcon(static_cast<int>(page), limitIcon(worst));
        tabs_->setTabToolTip(static_cast<int>(page),
                             worst == LimitState::Normal
                                 ? QString()
                                 : QStringLiteral("A parameter on this page is out of limits"));
    }
}

}  // namespace orvex::ui
