// The tab control of the parameter pages: a one-row tab strip of fixed height, and the keys
// that switch pages from anywhere in the window (Ctrl+PgDown / Ctrl+Tab forward,
// Ctrl+PgUp / Ctrl+Shift+Tab back, wrapping around).
#pragma once

#include <QTabWidget>

namespace orvex::ui {

class PageTabs : public QTabWidget {
    Q_OBJECT

  public:
    static constexpr int kStripHeight = 35;

    explicit PageTabs(QWidget* parent = nullptr);

    // Where the pages' top-left corner lies in this control.
    QPoint pageOrigin() const;

  public slots:
    void nextPage();
    void previousPage();
};

}  // namespace orvex::ui
