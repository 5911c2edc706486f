// A read-only list model over one of the controls' model's line lists. The view asks only for
// the rows it paints, so lists of a hundred thousand lines stay instant.
#pragma once

#include <QAbstractListModel>
#include <functional>
#include <string>
#include <vector>

namespace orvex::ui {

class StringListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    explicit StringListModel(const std::vector<std::string>* lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Tells the views that the lines have been replaced.
    void reset();

    // Answers the roles other than the text (colours, icons, tool tips) of a row.
    using Decoration = std::function<QVariant(int row, int role)>;
    void setDecoration(Decoration decoration) { decoration_ = std::move(decoration); }

  private:
    const std::vector<std::string>* lines_;
    Decoration decoration_;
};

}  // namespace orvex::ui
