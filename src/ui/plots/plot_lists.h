// The Plots window's two lists: every parameter (filterable, draggable onto a panel) and the
// plotted parameters per panel (visibility box, colour, remove button; drag one to another panel).
#pragma once

#include <QStandardItemModel>
#include <QTreeWidget>

namespace orvex {
struct Session;
}

namespace orvex::ui {

class PlotCanvas;

// Columns: index, caption, unit, page, packet. The index is the item data of column 0.
class ParameterListModel : public QStandardItemModel {
    Q_OBJECT

  public:
    explicit ParameterListModel(QObject* parent = nullptr);
    // The session's derived parameters after the decoded ones (page "Derived", packet
    // "derived"), in place of those listed before.
    void setDerived(const Session& session);
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};

class PlottedList : public QTreeWidget {
    Q_OBJECT

  public:
    PlottedList(PlotCanvas* canvas, QWidget* parent = nullptr);
    // Rebuilt from the canvas's layout.
    void refresh();

  protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

  private:
    PlotCanvas* canvas_;
    bool filling_ = false;
};

}  // namespace orvex::ui
