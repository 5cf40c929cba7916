/*
 * Copies a query's rows into memory, shows them in a table view and, once live editing is switched
 * on, writes changed cells to the database. A reload fills parallel lists of field names, column
 * kinds and rows; the view and its callers then read these copies, and the kind decides how a
 * value is formatted, aligned and prepared for storing. An edit reaches setData, which stores the
 * value, reads that one cell back and then signals. The view starts read-only and reports row
 * changes as plain numbers, with -1 for no row.
 */
#include "Grid.h"

#include "Dates.h"
#include "Dialogs.h"
#include "Guard.h"

#include "platform/db/Db.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <stdexcept>

namespace vui {

namespace {

// Column types of the client library's protocol (stable numbers), so that
// this layer needs none of its headers.
enum ColumnType {
    typeDecimal = 0, typeTiny = 1, typeShort = 2, typeLong = 3, typeFloat = 4, typeDouble = 5,
    typeTimestamp = 7, typeLongLong = 8, typeInt24 = 9, typeDate = 10, typeDateTime = 12,
    typeYear = 13, typeNewDate = 14, typeNewDecimal = 246,
};

} // namespace

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryModel::reload(vdb::Query& query)
{
    // Opening comes before the reset begins, so an open that throws leaves the old rows in place
    // and no reset half done.
    if (!query.active())
        query.open();
    beginResetModel();
    names_.clear();
    kinds_.clear();
    rows_.clear();
    const int columns = query.fieldCount();
    for (int c = 0; c < columns; ++c) {
        names_ << query.fieldName(c);
        Kind kind = Kind::Text;
        switch (query.fieldType(c)) {
        case typeTiny: case typeShort: case typeLong: case typeLongLong: case typeInt24: case typeYear:
            kind = Kind::Integer; break;
        case typeDecimal: case typeNewDecimal: kind = Kind::Decimal; break;
        case typeFloat: case typeDouble: kind = Kind::Float; break;
        case typeDate: case typeNewDate: kind = Kind::Date; break;
        case typeDateTime: case typeTimestamp: kind = Kind::DateTime; break;
        // Any type not listed keeps Kind::Text, so its values are shown and stored without
        // conversion.
        default: break;
        }
        kinds_ << kind;
    }
    rows_.reserve(query.recordCount());
    for (query.first(); !query.eof(); query.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << query.field(c).asVariant();
        rows_ << row;
    }
    endResetModel();
}

void QueryModel::clear()
{
    // Captions and live-edit settings are left alone; they apply again to the next rows loaded.
    beginResetModel();
    names_.clear();
    kinds_.clear();
    rows_.clear();
    endResetModel();
}

void QueryModel::setCaptions(const QStringList& captions)
{
    positionalCaptions_ = captions;
    // With no columns the last section would be 0 - 1 = -1, an invalid range to announce.
    if (!names_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(names_.size()) - 1);
}

void QueryModel::setCaption(const QString& column, const QString& caption)
{
    // Keyed in lower case because headerData looks it up that way: "Price" and "PRICE" share one
    // entry, and the later call wins. The column need not exist yet.
    namedCaptions_.insert(column.toLower(), caption);
    const int c = columnIndex(column);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

int QueryModel::columnIndex(const QString& name) const
{
    // When two fields share a name, the first one is found.
    for (int c = 0; c < names_.size(); ++c)
        if (names_[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString QueryModel::columnName(int column) const { return names_.value(column); }

QVariant QueryModel::value(int row, int column) const
{
    // Also catches the -1 that columnIndex gives for an unknown name and currentRow gives for no
    // row, so callers can pass either straight in.
    if (row < 0 || row >= rows_.size() || column < 0 || column >= names_.size())
        return {};
    return rows_[row][column];
}

QVariant QueryModel::value(int row, const QString& column) const
{
    return value(row, columnIndex(column));
}

void QueryModel::setLiveEdit(vdb::Connection& connection, const QString& table, const QString& keyColumn,
                             const QStringList& columns)
{
    // These names become part of the SQL text, since placeholders can stand for values but not for
    // identifiers. All of them are checked before anything is assigned, so a refused call leaves
    // the earlier settings unchanged.
    if (!vdb::isSafeName(table) || !vdb::isSafeName(keyColumn))
        throw std::invalid_argument("live grid: table or key is not a plain name");
    for (const QString& c : columns)
        if (!vdb::isSafeName(c))
            throw std::invalid_argument("live grid: column is not a plain name");
    // Only the address is kept, so the connection must outlive live editing or be dropped through
    // setReadOnly first.
    connection_ = &connection;
    table_ = table;
    keyColumn_ = keyColumn;
    editColumns_ = columns;
}

void QueryModel::setReadOnly() { connection_ = nullptr; }

bool QueryModel::editable(int column) const
{
    if (!connection_ || column < 0 || column >= names_.size())
        return false;
    const QString& name = names_[column];
    // The key locates the row in the UPDATE, so it stays fixed even when listed as editable. With
    // fields id, name and price and key id, the list {price} opens price alone; an empty list
    // opens name and price.
    if (name.compare(keyColumn_, Qt::CaseInsensitive) == 0)
        return false;
    if (editColumns_.isEmpty())
        return true;
    return editColumns_.contains(name, Qt::CaseInsensitive);
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children in a table model, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= names_.size())
        return {};
    const QVariant& v = rows_[index.row()][index.column()];
    const Kind kind = kinds_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        if (v.isNull())
            return QString();
        switch (kind) {
        case Kind::Date: return formatDate(v.toDate());
        case Kind::DateTime:
            return v.toDateTime().isValid() ? v.toDateTime().toString(dateFormat() + QStringLiteral(" hh:mm:ss"))
                                            : QString();
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, not
        // 0.30000000000000004.
        case Kind::Float: return QString::number(v.toDouble(), 'g', 15);
        default: return v.toString();
        }
    case Qt::EditRole:
        // Text, so that the editor neither rounds an amount nor limits a number.
        if (kind == Kind::Date)
            return formatDate(v.toDate());
        if (kind == Kind::Float)
            return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
        return v.isNull() ? QString() : v.toString();
    case Qt::TextAlignmentRole:
        if (kind == Kind::Integer || kind == Kind::Decimal || kind == Kind::Float)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignTrailing | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeading | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= names_.size())
        return {};
    // A positional caption wins over a named one. An empty string in the list skips its position,
    // so that column falls back to the named caption and then to the field name.
    if (section < positionalCaptions_.size() && !positionalCaptions_[section].isEmpty())
        return positionalCaptions_[section];
    const auto named = namedCaptions_.constFind(names_[section].toLower());
    if (named != namedCaptions_.constEnd())
        return *named;
    return names_[section];
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && editable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !editable(index.column()))
        return false;
    const int row = index.row();
    const int column = index.column();
    const int key = columnIndex(keyColumn_);
    const QString name = names_[column];
    // The query must include the key column, and this row's key must not be null: in SQL, "= NULL"
    // matches no row.
    if (key < 0 || rows_[row][key].isNull() || !vdb::isSafeName(name))
        return false;

    const Kind kind = kinds_[column];
    QVariant stored = value;
    const QString text = value.toString().trimmed();
    if (kind != Kind::Text && text.isEmpty()) {
        stored = QVariant(QMetaType::fromType<QString>());  // an emptied number or date is no value, not zero
    } else if (kind == Kind::Date && value.metaType().id() == QMetaType::QString) {
        const QDate d = parseDate(text);
        if (!d.isValid()) {
            messageDlg(QStringLiteral("'%1' is not a valid date").arg(text), MsgType::Error, mbOK);
            return false;
        }
        stored = d;
    } else if (kind != Kind::Text) {
        // Numbers travel as trimmed text, so " 12.50 " is sent as "12.50" and a decimal never
        // passes through a double. Text columns skip this branch and keep their spaces.
        stored = text;
    }

    vdb::Query q(*connection_);
    try {
        if (writer_) {
            if (!writer_(row, name, stored))
                return false;
        } else {
            q.add(QStringLiteral("UPDATE `%1` SET `%2` = :v WHERE `%3` = :k").arg(table_, name, keyColumn_));
            q.bind(QStringLiteral("v"), stored);
            q.bind(QStringLiteral("k"), rows_[row][key]);
            q.exec();
        }
        // The cell shows what the table now holds (an amount rounded to its
        // places, a text cut to its length), as a fresh read would.
        q.clear();
        // The row is found by the key in the local copy, which editing cannot change. Only the
        // edited cell is read again; other columns keep their loaded values.
        q.add(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3` = :k").arg(name, table_, keyColumn_));
        q.bind(QStringLiteral("k"), rows_[row][key]);
        q.open();
        if (!q.eof())
            rows_[row][column] = q.field(0).asVariant();
    } catch (const vdb::DbError& e) {
        // The operator is told in Arabic that the cell was not written; the
        // server's text goes to the log.
        reportError(e, QStringLiteral("Grid %1.%2").arg(table_, name));
        return false;
    }
    emit dataChanged(index, index);
    // Sent after the local copy is updated, so a listener that reads the cell gets the new
    // content.
    emit cellWritten(row, column);
    return true;
}

// ---------------------------------------------------------------- grid

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new QueryModel(this))
{
    // Must precede the connect below: setModel installs a new selection model, and that is the one
    // to listen to.
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
}

void Grid::reload(vdb::Query& query)
{
    model_->reload(query);
    resizeColumnsToContents();
    // A model reset clears the current index without a signal. Selecting row 0 therefore announces
    // itself through the selection model, while an empty result has to announce -1 here.
    if (model_->rowCount() > 0)
        setCurrentRow(0);
    else
        emit currentRowChanged(-1);
}

int Grid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void Grid::setCurrentRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // Keeps the operator's column when moving between rows; column 0 is used when no cell is
    // current.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(row, column));
}

QVariant Grid::currentValue(const QString& column) const
{
    return model_->value(currentRow(), column);
}

void Grid::setLiveEdit(vdb::Connection& connection, const QString& table, const QString& keyColumn,
                       const QStringList& columns)
{
    // Goes first because it throws on a refused name, leaving the edit triggers as they were. The
    // triggers only allow an editor to start; the model's flags still decide for each cell.
    model_->setLiveEdit(connection, table, keyColumn, columns);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
}

void Grid::setReadOnly()
{
    model_->setReadOnly();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void Grid::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event also keeps it from travelling on to a parent widget. Other modifiers may
    // be held too, so Ctrl+Shift+Delete is swallowed as well, while plain Delete reaches the table
    // view.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace vui

// Compiled here rather than with the library's other meta-object code, so
// that a program using no grid does not pull the grid, and the database
// layer with it, into its link.
