// Small helpers shared by the windows: the two type faces (the classic dialog sans-serif and a
// monospaced face, each falling back to whatever sans-serif or monospaced font the system has,
// at the same size), centring a window on its screen and closing a window with Esc.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

namespace orvex::ui {

inline QFont sansFont(double pointSize = 8.25, bool bold = false) {
    QFont font;
    // Liberation Sans (installed with the program) has the widths the fixed places were made
    // for; a caption that still does not fit its place is drawn smaller where it stands.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

inline QFont fixedFont(double pointSize, bool bold = false) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies(
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Secondary windows are plain windows, not dialogs, so Esc needs wiring to close them.
inline void closeOnEscape(QWidget* window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

// Outside a dialog a push button takes Space only; Enter on it presses it too, as users expect of
// the button that does a window's work.
inline void pressOnEnter(QPushButton* button) {
    struct EnterPresses : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::KeyPress) return false;
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
    };
    button->installEventFilter(new EnterPresses(button));
}

inline void centreOnScreen(QWidget* window) {
    if (const QScreen* screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

}  // namespace orvex::ui
