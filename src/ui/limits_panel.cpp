// The Limits panel's table of excursions.
#include "ui/limits_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include "decode/catalogue.h"
#include "decode/decode_log.h"
#include "session/limit_view.h"
#include "session/session.h"
#include "ui/limit_marks.h"

namespace orvex::ui {
namespace {

// Converts a frame's time in whole seconds to a UTC date-time. The panel keeps these in times_ so
// that excursionActivated can carry them.
QDateTime frameDateTime(const Session& session, std::size_t slot) {
    return QDateTime::fromSecsSinceEpoch(session.frames.frameTime(slot).seconds, QTimeZone::utc());
}

// The item is handed to the table by setItem, which then owns it. Only a state other than normal
// gets an icon and colours, so plain cells keep the table's own look.
QTableWidgetItem* cell(const QString& text, LimitState state = LimitState::Normal) {
    auto* item = new QTableWidgetItem(text);
    if (state != LimitState::Normal) {
        item->setIcon(limitIcon(state));
        item->setBackground(limitBackground(state));
        item->setForeground(limitForeground(state));
    }
    return item;
}

// Builds the string from pointer and length because a string_view need not end in a null. Trimming
// drops the padding around catalogue captions and units.
QString catalogueText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
}

// Six significant digits whatever the conversion left (8.00680254197609 and 4.1272 side by side
// read as 8.0068 and 4.1272), with the decimal separator of the lists, and the unit.
QString worstText(const Excursion& e, const QString& unit, char separator) {
    // Without a number, the worst value's own text is shown, already written with the lists'
    // separator.
    const std::optional<double> number = limitNumber(e.worst);
    QString text = number ? QString::number(*number, 'g', 6)
                          : QString::fromStdString(e.worst.valueText(separator));
    // QString::number always writes a point, so it is swapped for the lists' separator. For
    // example, 4.1272 becomes "4,1272" when the separator is a comma.
    if (number && separator != '.') text.replace(QLatin1Char('.'), QLatin1Char(separator));
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

// The bound the excursion went beyond: "below 3.3 V", "above 4.25 V", "changes".
QString boundText(const Excursion& e, const ParameterLimits& l, const QString& unit) {
    // Each of the four limit states picks its own bound. Any other state has no bound here, and
    // the text falls back to "changes".
    const std::optional<double> bound = e.state == LimitState::RedLow       ? l.redLow
                                        : e.state == LimitState::YellowLow  ? l.yellowLow
                                        : e.state == LimitState::YellowHigh ? l.yellowHigh
                                        : e.state == LimitState::RedHigh    ? l.redHigh
                                                                            : std::nullopt;
    if (!bound) return QStringLiteral("changes");
    const QString value =
        QString::number(*bound, 'g', 15) + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
    return (isLow(e.state) ? QStringLiteral("below %1") : QStringLiteral("above %1")).arg(value);
}

}  // namespace

// The seven column headers must match the seven items that showExcursions sets on each row. The
// message label stays hidden until showExcursions finds a message to show.
LimitsPanel::LimitsPanel(const Session& session, const LimitView& view, QWidget* parent)
    : QWidget(parent), session_(session), view_(view) {
    setObjectName(QStringLiteral("LimitsPanel"));
    setWindowTitle(QStringLiteral("Limits"));
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("LimitsMessage"));
    message_->setWordWrap(true);
    message_->hide();
    layout->addWidget(message_);
    table_ = new QTableWidget(0, 7, this);
    table_->setObjectName(QStringLiteral("LimitsTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("State"),
                                       QStringLiteral("From"), QStringLiteral("To"),
                                       QStringLiteral("Worst"), QStringLiteral("Bound"),
                                       QStringLiteral("Frames")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    connect(table_, &QTableWidget::cellActivated, this, [this](int row, int) { activate(row); });
    layout->addWidget(table_);
    resize(760, 360);
}

void LimitsPanel::stateChanged(const StateChange&) {
    // listed_ holds the view's change count from the last listing. The table is rebuilt only when
    // that count differs, so other state changes leave the rows and the selection alone.
    if (view_.excursionChanges() != listed_) showExcursions();
}

void LimitsPanel::showExcursions() {
    const Session& session = session_;
    const LimitSet& limits = view_.limits();
    const std::string& message = view_.message();
    // The count is recorded before listing, so the next stateChanged compares against this
    // listing.
    listed_ = view_.excursionChanges();
    message_->setText(QString::fromStdString(message).trimmed());
    message_->setVisible(!message.empty());
    // The panel keeps its own copy. Line numbers from activate then stay tied to these rows until
    // the next listing, even if the view moves on.
    excursions_ = view_.excursions();
    times_.clear();
    // An activated line refers to the old list, so no excursion counts as active after a rebuild.
    active_ = 0;
    table_->setRowCount(static_cast<int>(excursions_.size()));
    for (std::size_t i = 0; i < excursions_.size(); ++i) {
        const Excursion& e = excursions_[i];
        const int row = static_cast<int>(i);
        const ParameterEntry* p = findParameter(e.index);
        const QString name = QStringLiteral("%1 %2").arg(e.index).arg(catalogueText(p->caption));
        const QString unit = catalogueText(p->unit);
        // times_ runs parallel to the rows: entry i holds the first and last frame times of row i.
        times_.emplace_back(frameDateTime(session, e.firstRow), frameDateTime(session, e.lastRow));
        table_->setItem(row, 0, cell(name));
        auto* state = cell(QString::fromUtf8(limitStateName(e.state).data()), e.state);
        state->setToolTip(limitDescription(e.state, *limits.find(e.index)));
        table_->setItem(row, 1, state);
        table_->setItem(
            row, 2,
            cell(QString::fromStdString(frameTimeText(session.frames.frameTime(e.firstRow)))));
        // The last excursion of a parameter whose newest value is still out has not ended.
        const bool going = view_.lastValueRow(e.index) == e.lastRow;
        const QString to =
            QString::fromStdString(frameTimeText(session.frames.frameTime(e.lastRow)));
        table_->setItem(row, 3, cell(going ? to + QStringLiteral(" · still out at the end") : to));
        auto* worst = cell(worstText(e, unit, session.decimalSeparator));
        // The cell shows six significant digits, and the tool tip shows the value's full text.
        worst->setToolTip(QString::fromStdString(e.worst.valueText(session.decimalSeparator)));
        worst->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, 4, worst);
        table_->setItem(row, 5, cell(boundText(e, *limits.find(e.index), unit)));
        table_->setItem(row, 6, cell(QString::number(e.frames)));
    }
    // Column widths are fitted after all rows are filled, so they cover the widest entry in each
    // column.
    table_->resizeColumnsToContents();
}

void LimitsPanel::activate(int line) {
    // A line outside the list is ignored, such as -1 when no row is current.
    if (line < 0 || std::size_t(line) >= excursions_.size()) return;
    active_ = std::size_t(line) + 1;
    emit excursionActivated(excursions_[std::size_t(line)].index, times_[std::size_t(line)].first,
                            times_[std::size_t(line)].second);
}

const Excursion* LimitsPanel::activeExcursion() const {
    // Gives nullptr when nothing is active or the stored line lies past the current list.
    return active_ != 0 && active_ <= excursions_.size() ? &excursions_[active_ - 1] : nullptr;
}

}  // namespace orvex::ui
