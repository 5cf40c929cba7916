// Texts a save writes into text columns of fixed width. The server refuses a
// text longer than its column with its own English words, after part of the
// save may have run; a save checks its texts first, against the columns as
// the database defines them (its schema is the one place the widths are
// written), and refuses an over-long one in the
// clerk's words, naming the box it came from, before anything is written.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vdb {
class Connection;
}

namespace core {

// A text of a save and where it goes.
struct ColumnText {
    QString text;
    QString caption;      // the box as the clerk knows it, e.g. "البيان"
    QString focus;        // the box's object name, focused by the refusal
    QStringList columns;  // every column it is written to, "table.column"
};

// The refusal of the first text longer than the narrowest of its columns
// ("البيان اطول من 255 حرفاً"), an error focusing its box; none when every
// text fits. A column the database does not have, or one without a width,
// limits nothing. One read of the database's column definitions.
std::optional<Outcome<>> textTooLong(const Context& ctx, const QList<ColumnText>& texts);
// The same against the columns of the database of `connection` (the
// operators database, for the operators' own tables).
std::optional<Outcome<>> textTooLong(vdb::Connection& connection, const QList<ColumnText>& texts);

// The one of `editable` (a grid's editable columns, as their writer names
// them) that `column` names, whatever its case; std::invalid_argument,
// naming `what`, for a column not among them.
QString editableColumn(const QStringList& editable, const QString& column, const char* what);

} // namespace core
