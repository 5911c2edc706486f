// The two type faces of the windows: the classic dialog sans-serif and a monospaced face, each
// falling back to whatever sans-serif or monospaced font the system has, at the same size.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace orvex::ui {

inline QFont sansFont(double pointSize = 8.25, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

inline QFont fixedFont(double pointSize, bool bold = false) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("Courier New"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace orvex::ui
