// The parameter list model and the list of plotted parameters.
#include "ui/plots/plot_lists.h"

#include <QHeaderView>
#include <QMimeData>
#include <QPixmap>
#include <QToolButton>

#include "decode/catalogue.h"
#include "session/session.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plot_text.h"

namespace orvex::ui {
namespace {

// These item-data roles lie above Qt::UserRole, so they do not clash with the display or tooltip
// roles. kIndexRole holds the parameter index and kPanelRole the zero-based panel number of a
// plotted item.
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kPanelRole = Qt::UserRole + 2;

// A solid 12×12 swatch used as the trace colour icon in the plotted list.
QIcon colourIcon(const QColor& colour) {
    QPixmap swatch(12, 12);
    swatch.fill(colour);
    return QIcon(swatch);
}

}  // namespace

ParameterListModel::ParameterListModel(QObject* parent) : QStandardItemModel(parent) {
    setHorizontalHeaderLabels({tr("Index"), tr("Caption"), tr("Unit"), tr("Page"), tr("Packet")});
    for (const ParameterEntry& e : parameterCatalogue()) {
        QList<QStandardItem*> row;
        auto* index = new QStandardItem;
        index->setData(e.index, Qt::DisplayRole);  // sorts as a number
        // setDerived and mimeData read the index back from this role, whatever the display text
        // shows.
        index->setData(e.index, kIndexRole);
        row << index << new QStandardItem(catalogueText(e.caption))
            << new QStandardItem(catalogueText(e.unit))
            << new QStandardItem(catalogueText(e.tabPage))
            << new QStandardItem(QStringLiteral("%1/%2").arg(catalogueText(e.packetType),
                                                             catalogueText(e.packetSubtype)));
        // Every cell of a row can start a drag, but mimeData uses only the row, so the column
        // grabbed does not matter.
        for (QStandardItem* item : row) {
            item->setEditable(false);
            item->setDragEnabled(true);
        }
        appendRow(row);
    }
}

void ParameterListModel::setDerived(const Session& session) {
    // Walking backwards keeps the rows not yet visited in place as rows are removed. Dropping
    // every derived row first makes repeated calls replace the derived rows instead of piling up
    // copies.
    for (int r = rowCount() - 1; r >= 0; --r) {
        if (isDerivedIndex(item(r, 0)->data(kIndexRole).toInt())) removeRow(r);
    }
    for (const DerivedDefinition* d : derivedByIndex(session)) {
        QList<QStandardItem*> row;
        auto* index = new QStandardItem;
        index->setData(d->index, Qt::DisplayRole);
        index->setData(d->index, kIndexRole);
        row << index << new QStandardItem(QString::fromStdString(d->caption))
            << new QStandardItem(QString::fromStdString(d->unit))
            << new QStandardItem(QStringLiteral("Derived"))
            << new QStandardItem(QStringLiteral("derived"));
        for (QStandardItem* item : row) {
            item->setEditable(false);
            item->setDragEnabled(true);
            // The formula is the tooltip of every cell of a derived row.
            item->setToolTip(QString::fromStdString(d->expression));
        }
        appendRow(row);
    }
}

QStringList ParameterListModel::mimeTypes() const {
    return {QString::fromLatin1(kParameterMime)};
}

QMimeData* ParameterListModel::mimeData(const QModelIndexList& indexes) const {
    // An empty selection starts no drag.
    if (indexes.isEmpty()) return nullptr;
    // Only the first index's row is used, so a multi-row drag carries one parameter. The payload
    // is the index as decimal text, e.g. "33".
    const int parameter = item(indexes.front().row(), 0)->data(kIndexRole).toInt();
    auto* data = new QMimeData;
    data->setData(kParameterMime, QByteArray::number(parameter));
    data->setText(parameterName(parameter));
    return data;
}

PlottedList::PlottedList(PlotCanvas* canvas, QWidget* parent)
    : QTreeWidget(parent), canvas_(canvas) {
    setColumnCount(2);
    setHeaderLabels({tr("Plotted"), QString()});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // refresh also fires itemChanged as it sets check states, and filling_ silences those.
        // Panel rows have no parent and carry no index, so they are skipped too.
        if (filling_ || column != 0 || item->parent() == nullptr) return;
        canvas_->setTraceVisible(item->data(0, kPanelRole).toInt(),
                                 item->data(0, kIndexRole).toInt(),
                                 item->checkState(0) == Qt::Checked);
    });
}

void PlottedList::refresh() {
    // clear deletes every item and its remove button, so the tree is rebuilt from the layout each
    // time.
    filling_ = true;
    clear();
    const WorkspaceLayout& layout = canvas_->layout();
    for (std::size_t p = 0; p < layout.panels.size(); ++p) {
        const PlotPanelLayout& panel = layout.panels[p];
        auto* top = new QTreeWidgetItem(this);
        // An xIndex of 0 marks a panel plotted against time; any other value is the X parameter. p
        // is zero-based, so p = 0 shows as "Panel 1".
        top->setText(0, panel.xIndex == 0
                            ? tr("Panel %1").arg(p + 1)
                            : tr("Panel %1, X-Y against %2").arg(p + 1).arg(panel.xIndex));
        // Panel rows are only enabled, never selectable, checkable or draggable; mimeData also
        // refuses them.
        top->setFlags(Qt::ItemIsEnabled);
        for (const PlotTrace& t : panel.traces) {
            auto* item = new QTreeWidgetItem(top);
            item->setText(0, parameterName(t.index, canvas_->session()));
            item->setIcon(0, colourIcon(traceQColor(t.colour)));
            item->setData(0, kIndexRole, t.index);
            item->setData(0, kPanelRole, static_cast<int>(p));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                           Qt::ItemIsUserCheckable);
            item->setCheckState(0, t.visible ? Qt::Checked : Qt::Unchecked);
            auto* remove = new QToolButton;
            remove->setText(QStringLiteral("✕"));
            remove->setToolTip(tr("Remove from the plot"));
            remove->setAutoRaise(true);
            // For example, panel 0 and parameter 33 give "Remove_0_33".
            remove->setObjectName(QStringLiteral("Remove_%1_%2").arg(p).arg(t.index));
            const int panelNumber = static_cast<int>(p);
            const int index = t.index;
            // The button outlives neither the item nor the next refresh, so the lambda copies the
            // panel and index instead of reading them from the item. The connection is tied to
            // canvas_.
            connect(remove, &QToolButton::clicked, canvas_, [canvas = canvas_, panelNumber, index] {
                canvas->removeParameter(panelNumber, index);
            });
            setItemWidget(item, 1, remove);
        }
    }
    expandAll();
    filling_ = false;
}

QStringList PlottedList::mimeTypes() const {
    return {QString::fromLatin1(kParameterMime)};
}

QMimeData* PlottedList::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // Unlike the parameter list's payload, this one carries the source panel as well: "index
    // panel", e.g. "33 1" for parameter 33 in the second panel.
    if (items.isEmpty() || items.front()->parent() == nullptr) return nullptr;
    auto* data = new QMimeData;
    data->setData(kParameterMime, QStringLiteral("%1 %2")
                                      .arg(items.front()->data(0, kIndexRole).toInt())
                                      .arg(items.front()->data(0, kPanelRole).toInt())
                                      .toLatin1());
    return data;
}

}  // namespace orvex::ui
