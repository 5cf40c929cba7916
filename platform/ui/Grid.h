// Grids over query results: a read-only copy of the rows, shown in a table
// view; optionally live, writing an edited cell straight back to its table.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>

namespace vdb {
class Connection;
class Query;
} // namespace vdb

namespace vui {

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(QObject* parent = nullptr);

    // Copies every row of the query (opening it first when it is not open);
    // the query's cursor ends after the last row.
    void reload(vdb::Query& query);
    void clear();

    // Column headings: by position, or by field name; both survive reloads.
    // A column without one shows its field name.
    void setCaptions(const QStringList& captions);
    void setCaption(const QString& column, const QString& caption);

    int columnIndex(const QString& name) const;  // case-insensitive; -1 when absent
    QString columnName(int column) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;

    // Live editing: a changed cell is written with
    //   UPDATE <table> SET <column> = :v WHERE <keyColumn> = :k
    // using the row's key value. The column names are the query's field
    // names; only `columns` can be edited (all but the key when empty).
    // Names that are not plain names are refused (std::invalid_argument).
    void setLiveEdit(vdb::Connection& connection, const QString& table, const QString& keyColumn,
                     const QStringList& columns = {});
    void setReadOnly();
    bool isLiveEdit() const { return connection_ != nullptr; }
    // A writer of the table's own in place of the plain UPDATE, for a table
    // whose changes are checked or audited: it gets the row, the column's
    // name and the value as the UPDATE would store it, writes it and answers
    // whether it did (false: refused, the cell keeps its value; it tells the
    // operator why). The cell then shows what the table holds.
    using CellWriter = std::function<bool(int row, const QString& column, const QVariant& value)>;
    void setCellWriter(CellWriter writer) { writer_ = std::move(writer); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the cell to the database first; on an error of the server the
    // operator sees its message and the cell keeps its old value.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void cellWritten(int row, int column);

private:
    enum class Kind { Text, Integer, Decimal, Float, Date, DateTime };
    bool editable(int column) const;

    QStringList names_;
    QList<Kind> kinds_;
    QList<QList<QVariant>> rows_;
    QStringList positionalCaptions_;
    QHash<QString, QString> namedCaptions_;  // by lower-case name

    vdb::Connection* connection_ = nullptr;
    QString table_;
    QString keyColumn_;
    QStringList editColumns_;
    CellWriter writer_;
};

// A table view over a QueryModel: whole rows are selected, the current
// row's values are read by column name, and Ctrl+Delete does nothing (no
// grid of the program deletes rows by itself).
class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    QueryModel* queryModel() const { return model_; }
    // Reloads the rows; the first row becomes the current one.
    void reload(vdb::Query& query);

    int rowCount() const { return model_->rowCount(); }
    bool isEmpty() const { return model_->rowCount() == 0; }
    int currentRow() const;  // -1 when there is none
    void setCurrentRow(int row);
    // The current row's value; invalid when there is no row or no such column.
    QVariant currentValue(const QString& column) const;
    QVariant value(int row, const QString& column) const { return model_->value(row, column); }

    void setLiveEdit(vdb::Connection& connection, const QString& table, const QString& keyColumn,
                     const QStringList& columns = {});
    void setReadOnly();

signals:
    void currentRowChanged(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QueryModel* model_;
};

} // namespace vui
