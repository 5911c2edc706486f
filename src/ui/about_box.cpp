// The about box and the satellite picture it shows.
#include "ui/about_box.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

constexpr const char* kVersion = "0.9 BETA";
constexpr const char* kBuildDate = "Mar 17, 2012";
constexpr const char* kHomePage = "orvex1.example.org";
constexpr const char* kEmail = "qq9xx@example.org";

// The parent owns the new label through Qt's object tree, so the raw pointer returned needs no
// deleting. The object name lets the label be found by the names the header gives. The text is
// always centred vertically.
QLabel* addLabel(QWidget* parent, const char* name, const QRect& place, const QString& text,
                 const QFont& font, bool rightAligned) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setFont(font);
    label->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return label;
}

// Only the text colour changes; the rest of the label's palette is kept.
void setColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Underline, blue and the hand cursor only make the label look clickable. Clicks are handled by
// AboutBox::eventFilter, not by QLabel.
QLabel* addLink(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    QFont font = sansFont();
    font.setUnderline(true);
    QLabel* label = addLabel(parent, name, place, text, font, false);
    setColour(label, Qt::blue);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

// The flags give a top-level window with a title, a system menu and only a close button. The link
// opener starts as the desktop's URL handler until setLinkOpener replaces it.
AboutBox::AboutBox(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      openLink_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(programIcon());
    setFixedSize(591, 364);
    setFont(sansFont());
    closeOnEscape(this);
    // The palette is white behind black text, matching the white fill of paintEvent.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    addLabel(this, "Label1", QRect(264, 16, 313, 25), QStringLiteral("ORVEX-1 Telemetry Decoder"),
             sansFont(13.5, true), true);
    addLabel(this, "Label3", QRect(360, 56, 217, 17),
             QStringLiteral("\u00a9 2012 ORVEX-1 ground team"), sansFont(), true);
    addLabel(this, "Label8", QRect(528, 80, 49, 17), QStringLiteral("QQ9XX"), sansFont(8.25, true),
             true);
    // Left empty here; showEvent sets its text each time the box opens.
    version_ = addLabel(this, "Label2", QRect(368, 112, 209, 17), QString(), sansFont(), true);
    addLabel(this, "Label6", QRect(392, 160, 57, 17), QStringLiteral("Homepage:"), sansFont(),
             false);
    homePage_ = addLink(this, "Label4", QRect(456, 160, 121, 17), QLatin1String(kHomePage));
    addLabel(this, "Label7", QRect(392, 176, 41, 17), QStringLiteral("e-mail:"), sansFont(), false);
    email_ = addLink(this, "Label5", QRect(456, 176, 121, 17), QLatin1String(kEmail));
    QLabel* beta = addLabel(this, "Label9", QRect(384, 208, 185, 25), QStringLiteral("BETA"),
                            fixedFont(20.25, true), true);
    // The BETA label alone is dark red and in the fixed-width font.
    setColour(beta, QColor(192, 0, 0));

    // The box watches the two link labels so that a left-button release on either opens its link
    // in eventFilter.
    homePage_->installEventFilter(this);
    email_->installEventFilter(this);
}

QString AboutBox::versionText() {
    return QStringLiteral("Version ") + QLatin1String(kVersion) + QStringLiteral("    (") +
           QLatin1String(kBuildDate) + QStringLiteral(")");
}

void AboutBox::showEvent(QShowEvent* event) {
    version_->setText(versionText());
    QWidget::showEvent(event);
}

// Fills the whole box white, then draws the picture in a 300 by 300 square on the left. The child
// labels are painted over it.
void AboutBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    paintSatellite(painter, QRectF(16, 40, 300, 300));
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    // Only button releases count. With no opener set, clicks fall through to the base handler and
    // nothing opens.
    if (event->type() == QEvent::MouseButtonRelease && openLink_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (watched == homePage_) {
                // The text is trimmed, and fromUserInput gives a bare host name an http scheme so
                // it opens as a web address.
                openLink_(QUrl::fromUserInput(homePage_->text().trimmed()));
                // Returning true consumes the release so the label sees no further handling.
                return true;
            }
            if (watched == email_) {
                // The mailto: prefix makes the desktop open a mail program addressed to the
                // label's text.
                openLink_(QUrl(QStringLiteral("mailto:") + email_->text()));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Drawn on a 200 x 200 grid: the body as a cube seen from above right, a solar wing on each
// side and four whip antennas.
void paintSatellite(QPainter& painter, const QRectF& area) {
    // Saving and restoring the painter hands the caller back its own transform, pen and brush.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    // Maps the 200 by 200 grid onto area; an area that is not square stretches the picture.
    painter.scale(area.width() / 200.0, area.height() / 200.0);

    const QPen outline(QColor(40, 40, 40), 1.2);
    // The antennas come first so the wings and body drawn later cover their inner ends.
    painter.setPen(QPen(QColor(90, 90, 90), 1.5));
    painter.drawLine(QPointF(82, 124), QPointF(45, 185));
    painter.drawLine(QPointF(118, 124), QPointF(150, 190));
    painter.drawLine(QPointF(88, 66), QPointF(55, 12));
    painter.drawLine(QPointF(135, 66), QPointF(170, 15));

    painter.setPen(outline);
    for (const double x : {4.0, 146.0}) {
        const QRectF wing(x, 82, 50, 32);
        painter.setBrush(QColor(30, 55, 125));
        painter.drawRect(wing);
        painter.setPen(QPen(QColor(150, 170, 220), 0.8));
        for (int i = 1; i < 4; ++i)
            painter.drawLine(QPointF(x + i * 12.5, 82), QPointF(x + i * 12.5, 114));
        painter.drawLine(QPointF(x, 98), QPointF(x + 50, 98));
        // The outline pen comes back for the next wing and the body.
        painter.setPen(outline);
    }
    // Short struts join each wing to the body.
    painter.drawLine(QPointF(54, 98), QPointF(75, 98));
    painter.drawLine(QPointF(138, 95), QPointF(146, 98));

    // The top and side faces are drawn before the front square, so its outline lies over their
    // shared edges. The top is lighter than the side to show depth.
    const QPolygonF top({{75, 75}, {90, 62}, {140, 62}, {125, 75}});
    const QPolygonF side({{125, 75}, {140, 62}, {140, 112}, {125, 125}});
    painter.setBrush(QColor(215, 215, 215));
    painter.drawPolygon(top);
    painter.setBrush(QColor(150, 150, 150));
    painter.drawPolygon(side);
    painter.setBrush(QColor(185, 185, 185));
    painter.drawRect(QRectF(75, 75, 50, 50));
    painter.setBrush(QColor(30, 55, 125));
    // An inset panel in the wings' blue on the front face.
    painter.drawRect(QRectF(83, 83, 34, 34));
    painter.restore();
}

QIcon programIcon() {
    QIcon icon;
    // The same picture is drawn into transparent pixmaps of three sizes, so the icon can offer the
    // one nearest a requested size.
    for (const int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSatellite(painter, QRectF(0, 0, size, size));
        // The painter is ended before the pixmap is handed to the icon, so the drawing is finished
        // when it is added.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace orvex::ui
