// Lines of the controls' model shown through Qt's item views.
#include "ui/string_list_model.h"

#include "ingest/display_text.h"

namespace orvex::ui {

// shown_ starts at the line count the list already has, so a grown() straight after construction
// finds nothing new and signals nothing.
StringListModel::StringListModel(const Session* session, const LineList* lines, QObject* parent)
    : QAbstractListModel(parent),
      session_(session),
      lines_(lines),
      shown_(lines != nullptr ? static_cast<int>(lines->size()) : 0) {}

int StringListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || lines_ == nullptr) return 0;
    return static_cast<int>(lines_->size());
}

QModelIndex StringListModel::index(int row, int column, const QModelIndex& parent) const {
    const bool exists = row >= 0 && column == 0 && !parent.isValid() && lines_ != nullptr &&
                        static_cast<std::size_t>(row) < lines_->size();
    return exists ? createIndex(row, 0) : QModelIndex();
}

QVariant StringListModel::data(const QModelIndex& index, int role) const {
    // rowCount() reads the list's size live, so an index left over from before the list shrank
    // gets an empty value instead of a line read past the end.
    if (!index.isValid() || lines_ == nullptr || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole) return decoration_ ? decoration_(index.row(), role) : QVariant();
    // The text of a row is made only when a view asks for it; session_ is dereferenced unchecked,
    // so a model given a line list must also be given a session.
    const std::string line = lineText(*session_, *lines_, static_cast<std::size_t>(index.row()));
    return QString::fromStdString(displayText(line));
}

void StringListModel::reset() {
    beginResetModel();
    shown_ = lines_ != nullptr ? static_cast<int>(lines_->size()) : 0;
    endResetModel();
}

void StringListModel::grown() {
    const int now = lines_ != nullptr ? static_cast<int>(lines_->size()) : 0;
    // Fewer lines than last shown cannot be an append, so the views are reset. Equal counts need
    // no signal. For example, with shown_ 10 and now 14, rows 10 to 13 are announced and shown_
    // becomes 14.
    if (now < shown_) {
        reset();
        return;
    }
    if (now == shown_) return;
    // The lines are already there; the views learn of them as if they were being inserted.
    beginInsertRows(QModelIndex(), shown_, now - 1);
    shown_ = now;
    endInsertRows();
}

}  // namespace orvex::ui
