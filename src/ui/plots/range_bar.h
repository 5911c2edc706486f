// The Plots window's time-range bar: the whole log, the last hour or day, one pass (a list
// searched by typing: its number, date or time), or times typed into "from" and "to".
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QLineEdit;

namespace orvex::ui {

class PlotCanvas;

// A UTC time as typed: "2012-03-17 06:00:00", with "T" for the space, without the seconds, or
// followed by "UTC" or "Z"; nullopt for anything else.
std::optional<double> parseUtcTime(const QString& text);

class RangeBar : public QWidget {
    Q_OBJECT

  public:
    explicit RangeBar(PlotCanvas* canvas, QWidget* parent = nullptr);

    // The passes of a newly loaded log.
    void fillPasses();
    // The log grew: the last pass listed may be longer, and passes may have been added.
    void passesGrown();
    // Shows the canvas's range and how it was chosen.
    void showRange();
    // The typed times become the range; false, with the field marked and the reason reported,
    // when one of them is no time or "to" is not after "from".
    bool applyTyped();

  signals:
    void report(const QString& text);

  private:
    void presetChosen(int item);
    void passChosen(int item);
    void markField(QLineEdit* field, bool wrong);

    PlotCanvas* canvas_;
    QComboBox* presets_ = nullptr;
    QComboBox* passes_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
};

}  // namespace orvex::ui
