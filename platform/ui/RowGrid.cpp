/*
 * Serves a table view from callbacks: the model keeps the columns, a row count and the totals
 * texts, and asks each column's functions for text or ticks whenever a cell is drawn or exported.
 * The rows themselves stay with the window, so reset() must follow each change in their number, or
 * the callbacks are asked for indexes that are gone. A totals row sits at index rows_, one past
 * the last data row, and is recognised by that comparison alone. Edits travel back through
 * setData() to the column's edit function. The view leaves the totals row out of the row numbers
 * it hands out.
 */
#include "platform/ui/RowGrid.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

namespace vui {

RowGridModel::RowGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The highlighted column is kept as a position, not a name, so after a new column list the same
// number may mark another column; totals are found by name and follow theirs.
void RowGridModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

// A full reset even when the count is unchanged: the view drops its current cell and selection, so
// a caller wanting to stay on a row sets it again afterwards. Totals are kept and move to the new
// last index.
void RowGridModel::reset(int rows)
{
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

void RowGridModel::setTotals(const QHash<QString, QString>& totals)
{
    // Only the totals row changes: the rows and the current one stay.
    const bool had = !totals_.isEmpty(), has = !totals.isEmpty();
    // rowCount() depends on totals_ being empty, so the begin call must come before the map
    // changes and the end call after. With 5 rows the totals row comes or goes at index 5.
    if (had && !has)
        beginRemoveRows({}, rows_, rows_);
    else if (!had && has)
        beginInsertRows({}, rows_, rows_);
    totals_.clear();
    // text() looks totals up in lower case, so the keys are stored that way; of two keys differing
    // only in case, one survives.
    for (auto it = totals.begin(); it != totals.end(); ++it)
        totals_.insert(it.key().toLower(), it.value());
    if (had && !has)
        endRemoveRows();
    else if (!had && has)
        endInsertRows();
    else if (has)
        emit dataChanged(index(rows_, 0), index(rows_, columnCount() - 1));
}

int RowGridModel::columnIndex(const QString& name) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString RowGridModel::text(int row, const QString& column) const
{
    const int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    // Tested before any callback runs, since those know only indexes below rows_. Without totals,
    // this index was already turned away by the rowCount() check.
    if (row == rows_)
        return totals_.value(column.toLower());
    const Column& col = columns_[c];
    if (col.tick)
        return col.tick(row) ? QStringLiteral("1") : QStringLiteral("0");
    return col.text ? col.text(row) : QString();
}

QStringList RowGridModel::headings() const
{
    QStringList out;
    for (const Column& c : columns_)
        out << c.caption;
    return out;
}

QVector<QVariantList> RowGridModel::table() const
{
    QVector<QVariantList> out;
    out.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QVariantList row;
        for (const Column& c : columns_) {
            // Fetched by name, and columnIndex() takes the first match, so column names must
            // differ even beyond case for each column to export its own text.
            QString t = text(r, c.name);
            // "1,250.500" goes out as "1250.500", still a string; the totals row is treated alike.
            if (c.amount)
                t.remove(QLatin1Char(','));
            row << t;
        }
        out << row;
    }
    return out;
}

int RowGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_ + (totals_.isEmpty() ? 0 : 1);
}

int RowGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

RowGridModel::RowKind RowGridModel::kindOf(int row) const
{
    if (row == rows_)
        return RowKind::Subtotal;
    // Once rowKind is set it decides alone, and highlighted is not asked.
    if (rowKind)
        return rowKind(row);
    return highlighted && highlighted(row) ? RowKind::Marked : RowKind::Plain;
}

Qt::ItemFlags RowGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_.size())
        return f;
    const Column& col = columns_[index.column()];
    // A tick column gets a check box to toggle and no text editor. RowGrid turns edit triggers
    // off, so a text column opens an editor only where a window enables or starts editing itself.
    if (col.edit)
        f |= col.tick ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool RowGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_.size())
        return false;
    const Column& col = columns_[index.column()];
    if (!col.edit)
        return false;
    QString text;
    if (col.tick && role == Qt::CheckStateRole)
        text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (!col.tick && role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // The edit function does the storing; on false nothing is announced and the cell goes on
    // showing what the callbacks give.
    if (!col.edit(index.row(), text))
        return false;
    // The whole row is announced, as keeping one value may change other cells computed from it.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), int(columns_.size()) - 1));
    return true;
}

QVariant RowGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columns_.size())
        return {};
    const Column& col = columns_[index.column()];
    const bool totalsRow = index.row() == rows_;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // No text beside a tick box; the totals row has no box there and may show a text instead.
        if (col.tick && !totalsRow)
            return {};
        return text(index.row(), col.name);
    case Qt::CheckStateRole:
        if (col.tick && !totalsRow)
            return col.tick(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Money lines up on its last digit, on the right, whatever the
        // window's direction.
        return QVariant::fromValue(Qt::Alignment(
            (col.amount ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeading) | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        switch (kindOf(index.row())) {
        case RowKind::Marked:
            return QColor(204, 255, 204);
        case RowKind::Subtotal:
            return QColor(230, 230, 230);
        case RowKind::Invoiced:
            return QColor(255, 163, 70);
        case RowKind::Flagged:
            return QColor(Qt::red);
        default:
            return {};
        }
    case Qt::ForegroundRole:
        switch (kindOf(index.row())) {
        case RowKind::Marked:
        case RowKind::Invoiced:
            return QColor(Qt::blue);
        case RowKind::Warning:
            return QColor(Qt::red);
        case RowKind::Flagged:
            return QColor(Qt::yellow);
        default:
            // Reached by plain and subtotal rows only: a row kind with its own colour beats the
            // highlighted column, which in turn beats the column's colour.
            if (index.column() == highlightedColumn_)
                return QColor(Qt::blue);
            return col.colour.isValid() ? QVariant(col.colour) : QVariant();
        }
    case Qt::FontRole:
        if (kindOf(index.row()) == RowKind::Subtotal || index.column() == highlightedColumn_) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

void RowGridModel::setHighlightedColumn(int column)
{
    highlightedColumn_ = column;
    // The max keeps the last section from becoming -1 when there are no columns.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, int(columns_.size()) - 1));
    // Every cell is repainted, since both the column losing the highlight and the one gaining it
    // change.
    if (rowCount() > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(columns_.size()) - 1));
}

QVariant RowGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section >= 0 && section < columns_.size() ? QVariant(columns_[section].caption) : QVariant();
    if (orientation == Qt::Horizontal && section == highlightedColumn_) {
        if (role == Qt::BackgroundRole)
            return QColor(Qt::yellow);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::blue);
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void RowGridCells::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Null when the view shows another model, such as a proxy; its cells then keep the usual
    // direction.
    const auto* model = qobject_cast<const RowGridModel*>(index.model());
    if (model && index.column() < model->columns().size() && model->columns()[index.column()].amount)
        option->direction = Qt::LeftToRight;
}

RowGrid::RowGrid(QWidget* parent) : QTableView(parent), model_(new RowGridModel(this))
{
    setModel(model_);
    // A view does not own its delegate; the parent given here is what frees it.
    setItemDelegate(new RowGridCells(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setCursor(Qt::PointingHandCursor);
    verticalHeader()->setDefaultSectionSize(22);
}

int RowGrid::rowCount() const { return model_->rows(); }

QList<int> RowGrid::selectedRowNumbers() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (i.row() < model_->rows())
            rows << i.row();
    // The selection model promises no order, so the rows are sorted here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int RowGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() && i.row() < model_->rows() ? i.row() : -1;
}

void RowGrid::setCurrentRow(int row)
{
    // The totals row counts as out of range too: asking for it clears the current cell, and
    // currentRow() then gives -1.
    if (row < 0 || row >= model_->rows()) {
        setCurrentIndex({});
        return;
    }
    const QModelIndex i = model_->index(row, 0);
    setCurrentIndex(i);
    scrollTo(i);
}

void RowGrid::keyPressEvent(QKeyEvent* event)
{
    // No grid of the program deletes rows by itself.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier))
        return;
    QTableView::keyPressEvent(event);
}

} // namespace vui
