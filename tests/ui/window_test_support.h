// What the window tests share: finding a control by its object name, and clicking a radio
// button where a user clicks it.
#pragma once

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

namespace orvex::test {

// The descendant of root with this object name and type. There being none ends the test program
// at once: every later step would only fail on a null pointer.
template <typename T>
T* namedChild(const QObject& root, const QString& name) {
    T* widget = root.findChild<T*>(name);
    if (widget == nullptr) qFatal("no child %s", qPrintable(name));
    return widget;
}

// A mouse click on the button's indicator and caption, where the style says a click counts.
inline void clickOption(QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect area =
        button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, area.center());
}

}  // namespace orvex::test
