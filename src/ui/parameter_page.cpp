// Parameter pages: absolute placement of selectors, value boxes and unit labels.
#include "ui/parameter_page.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>

#include "decode/catalogue.h"
#include "ingest/display_text.h"
#include "ui/page_layout.h"

namespace orvex::ui {
namespace {

QString text(std::string_view singleByte) {
    return QString::fromStdString(displayText(singleByte));
}

QLineEdit* makeValueBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setAcceptDrops(false);
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    box->setPalette(p);
    return box;
}

}  // namespace

ParameterPage::ParameterPage(std::string_view caption, QButtonGroup* group, QWidget* parent)
    : QWidget(parent) {
    for (const ControlPlace& place : controlPlaces()) {
        if (pageOf(place) != caption) continue;
        const ParameterEntry* entry = findParameter(place.index);
        const QString suffix = QString::number(place.index);

        ParameterControls c;
        c.index = place.index;
        c.option = new QRadioButton(this);
        c.option->setObjectName(QStringLiteral("Option1_") + suffix);
        if (entry != nullptr) c.option->setText(text(entry->caption));
        group->addButton(c.option, place.index);

        c.value = makeValueBox(this);
        c.value->setObjectName(QStringLiteral("Text1_") + suffix);

        c.unit = new QLabel(this);
        c.unit->setObjectName(QStringLiteral("Label2_") + suffix);
        if (entry != nullptr) c.unit->setText(text(entry->unit));
        controls_.push_back(c);
    }
    placeRows(0);
}

void ParameterPage::placeRows(int pageTop) {
    for (const ParameterControls& c : controls_) {
        const ControlPlace* place = findControlPlace(c.index);
        if (place == nullptr) continue;
        const int y = place->y - pageTop;
        c.option->setGeometry(place->selectorX, y, place->selectorWidth, kSelectorHeight);
        c.value->setGeometry(place->valueX, y, place->valueWidth, kValueBoxHeight);
        c.unit->setGeometry(place->unitX, y, place->unitWidth, kUnitLabelHeight);
    }
}

}  // namespace orvex::ui
