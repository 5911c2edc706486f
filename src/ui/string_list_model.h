// A read-only list model over one of the controls' model's line lists. The view asks only for
// the rows it paints, and only those lines are made, so lists of millions of lines stay instant.
#pragma once

#include <QAbstractListModel>
#include <functional>
#include <string>
#include <vector>

#include "session/line_list.h"

namespace orvex::ui {

class StringListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    // The session outlives the model (both belong to the main window).
    StringListModel(const Session* session, const LineList* lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The list view asks for the index of every row whenever rows are added; answered without
    // the base class's virtual row and column counts.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Tells the views that the lines have been replaced.
    void reset();
    // Tells the views that lines were added at the end since the last reset or growth, so that
    // they keep their scroll position and selection.
    void grown();

    // Answers the roles other than the text (colours, icons, tool tips) of a row.
    using Decoration = std::function<QVariant(int row, int role)>;
    void setDecoration(Decoration decoration) { decoration_ = std::move(decoration); }

  private:
    const Session* session_;
    const LineList* lines_;
    Decoration decoration_;
    int shown_ = 0;  // rows as of the last reset or growth
};

}  // namespace orvex::ui
