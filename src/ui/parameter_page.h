// One tab page of parameters: per parameter a selector, a value box and a unit label, placed
// as the page layout table says.
#pragma once

#include <QWidget>
#include <string_view>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace orvex::ui {

// The three controls of one parameter index.
struct ParameterControls {
    int index = 0;
    QRadioButton* option = nullptr;  // Option1(i)
    QLineEdit* value = nullptr;      // Text1(i)
    QLabel* unit = nullptr;          // Label2(i)
};

class ParameterPage : public QWidget {
    Q_OBJECT

  public:
    // Builds the controls of every parameter on the page named caption, with the catalogue's
    // captions and units. Every selector joins group with its index as id.
    ParameterPage(std::string_view caption, QButtonGroup* group, QWidget* parent = nullptr);

    // Places the rows; pageTop is the distance from the top of the tab control to the top of
    // this page, since the rows are measured from the tab control.
    void placeRows(int pageTop);

    const std::vector<ParameterControls>& controls() const { return controls_; }

  private:
    std::vector<ParameterControls> controls_;
};

}  // namespace orvex::ui
