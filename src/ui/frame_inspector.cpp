// The frame inspector's widgets over the session's FrameInspection.
#include "ui/frame_inspector.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "decode/packet_decoder.h"
#include "session/session.h"
#include "ui/limit_marks.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

// Eight bytes per row, so the grid has kCount / 8 rows.
constexpr int kGridColumns = 8;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

FrameInspector::FrameInspector(const Session& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("FrameInspector"));
    setWindowTitle(QStringLiteral("Frame inspector"));
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("InspectorHeading"));
    layout->addWidget(heading_);
    line_ = new QLineEdit(this);
    line_->setObjectName(QStringLiteral("InspectorLine"));
    line_->setReadOnly(true);
    line_->setFont(fixedFont(9));
    line_->setFocusPolicy(Qt::NoFocus);  // the arrow keys step through frames
    layout->addWidget(line_);

    grid_ = new QTableWidget(FrameBytes::kCount / kGridColumns, kGridColumns, this);
    grid_->setObjectName(QStringLiteral("InspectorBytes"));
    grid_->setFont(fixedFont(10));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    QStringList columns;
    for (int c = 0; c < kGridColumns; ++c) columns << QStringLiteral("+%1").arg(c);
    QStringList rows;
    // Row headers are 1-based byte numbers, 1 + 8r (1, 9, 17, …), and the column header "+c" adds
    // the offset; byte 10 is row "9", column "+1".
    for (int r = 0; r < grid_->rowCount(); ++r) rows << QString::number(1 + r * kGridColumns);
    grid_->setHorizontalHeaderLabels(columns);
    grid_->setVerticalHeaderLabels(rows);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(grid_);

    details_ = new QLabel(this);
    details_->setObjectName(QStringLiteral("InspectorDetails"));
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details_->setWordWrap(true);
    layout->addWidget(details_);

    auto* buttons = new QHBoxLayout;
    previous_ = new QPushButton(QStringLiteral("\u2190 Previous frame"), this);
    next_ = new QPushButton(QStringLiteral("Next frame \u2192"), this);
    previous_->setFocusPolicy(Qt::NoFocus);
    next_->setFocusPolicy(Qt::NoFocus);
    connect(previous_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { step(1); });
    buttons->addWidget(previous_);
    buttons->addStretch();
    buttons->addWidget(next_);
    layout->addLayout(buttons);
    resize(720, 420);
}

// Showing a chosen frame stops following the newest one.
bool FrameInspector::showFrame(ParameterIndex index, std::size_t slot) {
    if (!showSlot(index, slot)) return false;
    followsNewest_ = false;
    return true;
}

bool FrameInspector::showNewest(ParameterIndex index) {
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr) return false;
    const DecodedTable& table = session_.table;
    // Rows are numbered from 1, so the scan runs from rowCount down to 1 and does nothing on an
    // empty table. The first row of the packet's kind that holds a value is the newest.
    for (std::size_t row = table.rowCount(); row >= 1; --row) {
        if (table.kind(row) != family->kind || !table.hasValue(row, index)) continue;
        // If the newest matching row cannot be inspected, older rows are not tried.
        if (!showSlot(index, row)) return false;
        followsNewest_ = true;
        return true;
    }
    return false;
}

void FrameInspector::stateChanged(const StateChange&) {
    // An index of 0 means no frame has been shown yet, so there is nothing to refresh.
    if (inspection_.index == 0) return;
    const bool shown = followsNewest_ ? showNewest(inspection_.index)
                                      : showSlot(inspection_.index, inspection_.slot);
    if (!shown) close();
}

// Inspects into a temporary, so on failure (a non-empty message from inspectFrame) inspection_ and
// the widgets are left unchanged.
bool FrameInspector::showSlot(ParameterIndex index, std::size_t slot) {
    FrameInspection in;
    if (!inspectFrame(session_, index, slot, in).empty()) return false;
    inspection_ = std::move(in);
    fill();
    return true;
}

bool FrameInspector::step(int direction) {
    // neighbourFrame returns 0 when there is no frame in that direction. Stepping goes through
    // showFrame, so it also stops following the newest frame.
    const std::size_t slot =
        neighbourFrame(session_, inspection_.index, inspection_.slot, direction);
    return slot != 0 && showFrame(inspection_.index, slot);
}

void FrameInspector::fill() {
    const FrameInspection& in = inspection_;
    // Gives, for example, "12 Caption (V) — frame 5 of 100"; the parentheses are left out when the
    // unit is empty.
    heading_->setText(
        QStringLiteral("%1 %2 %3 \u2014 frame %4 of %5")
            .arg(in.index)
            .arg(text(in.caption), in.unit.empty() ? QString() : "(" + text(in.unit) + ")")
            .arg(in.slot)
            .arg(in.frameCount));
    line_->setText(text(in.rawLine));
    line_->setCursorPosition(0);
    // Byte n goes to row (n-1)/8, column (n-1)%8; byte 10, for example, lands in row 1, column 1.
    // readBits is indexed by the same 1-based n.
    for (int n = 1; n <= FrameBytes::kCount; ++n) {
        const bool read = in.readBits[std::size_t(n)] != 0;
        const QString hex = text(hexByteText(in.bytes.raw(n)));
        // Brackets and bold as well as colour mark the bytes read.
        auto* cell = new QTableWidgetItem(read ? "[" + hex + "]" : hex);
        cell->setTextAlignment(Qt::AlignCenter);
        if (read) {
            cell->setBackground(limitBackground(LimitState::YellowLow));
            cell->setForeground(Qt::black);
            QFont font = grid_->font();
            font.setBold(true);
            cell->setFont(font);
            // readBits holds the mask of bits read from the byte. 0xFF means the whole byte, so
            // only a partial mask such as 0x0F gets a tool tip.
            if (in.readBits[std::size_t(n)] != 0xFF) {
                cell->setToolTip(QStringLiteral("bits 0x%1")
                                     .arg(text(hexByteText(in.readBits[std::size_t(n)]))));
            }
        }
        grid_->setItem((n - 1) / kGridColumns, (n - 1) % kGridColumns, cell);
    }
    details_->setText(QStringLiteral("Packet: %1\nFrame time: %2\nReads: %3\nConversion: %4\n"
                                     "Value: %5\nThis frame's value, as the value box shows it: %6")
                          .arg(text(in.packet), text(in.frameTime), text(in.reads),
                               text(in.conversion), text(in.valueText), text(in.currentValueText)));
    // The buttons are enabled from a fresh neighbour lookup on every fill, so they follow a
    // growing log.
    previous_->setEnabled(neighbourFrame(session_, in.index, in.slot, -1) != 0);
    next_->setEnabled(neighbourFrame(session_, in.index, in.slot, 1) != 0);
}

void FrameInspector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) {
        step(-1);
    } else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) {
        step(1);
    } else {
        // Other keys go to QDialog, so Escape still closes the inspector.
        QDialog::keyPressEvent(event);
    }
}

}  // namespace orvex::ui
