// One tab page of parameters: per parameter a selector, a value box and a unit label, placed
// as the page layout table says. The page also owns the keyboard use of its selectors: the
// arrow keys move among this page's selectors only, and the page keeps one Tab stop.
#pragma once

#include <QPoint>
#include <QWidget>
#include <string_view>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStyle;

namespace orvex::ui {

// The three controls of one parameter index.
struct ParameterControls {
    int index = 0;
    QRadioButton* option = nullptr;  // selects the parameter
    QLineEdit* value = nullptr;      // its current value
    QLabel* unit = nullptr;
};

class ParameterPage : public QWidget {
    Q_OBJECT

  public:
    // Builds the controls of every parameter on the page named caption, with the catalogue's
    // captions and units. Every selector joins group with its index as id.
    ParameterPage(std::string_view caption, QButtonGroup* group, QWidget* parent = nullptr);

    // Places the rows; origin is where this page's top-left corner lies in the tab control,
    // since the rows are measured from the tab control.
    void placeRows(QPoint origin);
    // Another child placed like the rows, by its rectangle in the tab control.
    void addPlacedChild(QWidget* child, const QRect& inTabControl);

    const std::vector<ParameterControls>& controls() const { return controls_; }
    // The selectors in reading order: down the left column, then the next column.
    const std::vector<QRadioButton*>& selectorsInReadingOrder() const { return readingOrder_; }
    // The selector Tab stops at: the ticked one when it is on this page, else the first.
    QRadioButton* tabStop() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void updateTabStop();
    void step(QRadioButton* from, int by);
    void fitCaptions();

    std::vector<ParameterControls> controls_;
    std::vector<QRadioButton*> readingOrder_;
    std::vector<std::pair<QWidget*, QRect>> placedChildren_;
    QStyle* selectorStyle_ = nullptr;
};

}  // namespace orvex::ui
