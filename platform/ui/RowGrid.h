// The grid of the report and list windows over rows the window has loaded
// (a ledger, a trial balance, a statement): each column gives its text (or
// tick) for a row index; money columns line up on their last digit; a row
// may be drawn by its kind (marked, warning, subtotal); an optional totals
// row closes the list. The grid reads nothing itself, so the window keeps
// one copy of its rows and the grid, the print and the export all show it.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <QVector>

#include <functional>

namespace vui {

class RowGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        Column(QString name, QString caption, std::function<QString(int row)> text, bool amount = false)
            : name(std::move(name)), caption(std::move(caption)), text(std::move(text)), amount(amount)
        {
        }
        // A tick box instead of text.
        static Column ticks(QString name, QString caption, std::function<bool(int row)> tick)
        {
            Column c(std::move(name), std::move(caption), {});
            c.tick = std::move(tick);
            return c;
        }
        QString name;     // looked up by tests and handlers
        QString caption;  // the heading shown
        std::function<QString(int row)> text;
        bool amount = false;  // a money column: right-aligned, a number in an export
        std::function<bool(int row)> tick;
        // An editable column: takes the text (or "1"/"0" of a tick) the
        // operator typed into a row and answers whether it was kept; the
        // window writes it and reloads its own row. None: read-only.
        std::function<bool(int row, const QString& value)> edit;
        // The text's colour on plain rows; none: the grid's own.
        QColor colour;
    };

    // How a row is drawn.
    enum class RowKind {
        Plain,
        Marked,    // blue on light green (a reconciled line)
        Warning,   // red text (an unbalanced entry, a line short of its account)
        Subtotal,  // bold on grey
        Invoiced,  // blue on orange (a service already on an invoice)
        Flagged,   // yellow on red (a line the data marks for attention)
    };

    explicit RowGridModel(QObject* parent = nullptr);
    void setColumns(const QList<Column>& columns);
    // The rows changed: now `rows` of them.
    void reset(int rows);
    // The kind of each row; none: every row plain.
    std::function<RowKind(int row)> rowKind;
    // Rows drawn marked (kept for the windows that only mark).
    std::function<bool(int row)> highlighted;
    // A totals row after the rows, its texts by column name (bold); an empty
    // map takes it away.
    void setTotals(const QHash<QString, QString>& totals);
    bool hasTotals() const { return !totals_.isEmpty(); }
    // One column drawn apart (bold blue, under a yellow title), as a window
    // marks the column its rows are sorted by; -1: none.
    void setHighlightedColumn(int column);
    int highlightedColumn() const { return highlightedColumn_; }

    int rows() const { return rows_; }           // without the totals row
    int columnIndex(const QString& name) const;  // -1 when absent
    QString text(int row, const QString& column) const;
    const QList<Column>& columns() const { return columns_; }

    // Everything shown, as an export takes it: the headings, then one list
    // per row (amount columns as their texts without separators, so that a
    // sheet reads them as numbers), the totals row last when there is one.
    QStringList headings() const;
    QVector<QVariantList> table() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    RowKind kindOf(int row) const;
    QList<Column> columns_;
    int rows_ = 0;
    QHash<QString, QString> totals_;  // by lower-case column name
    int highlightedColumn_ = -1;
};

// How a RowGrid draws its cells: a money cell is written left to right
// whatever the window's direction, so that a negative amount keeps its minus
// in front ("-110.000") in the Arabic windows, where the bidirectional rules
// would put it after the digits. A window that draws its cells its own way
// derives from it.
class RowGridCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A grid of whole rows over a RowGridModel; the cursor is a pointing hand
// over the title row.
class RowGrid : public QTableView {
    Q_OBJECT
public:
    explicit RowGrid(QWidget* parent = nullptr);
    RowGridModel* gridModel() const { return model_; }
    int rowCount() const;    // the rows, without the totals row
    int currentRow() const;  // -1 when there is none
    void setCurrentRow(int row);
    // The selected rows (the totals row apart), top to bottom.
    QList<int> selectedRowNumbers() const;
    QString text(int row, const QString& column) const { return model_->text(row, column); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    RowGridModel* model_;
};

} // namespace vui
