/*
 * Joins template name and suffix into a workstation's table name, checks the result, and creates
 * that table on request.
 */
#include "shell/core/ScratchTables.h"

#include "platform/db/Db.h"

#include <stdexcept>

namespace core {

QString scratchTableName(const QString& base, const QString& suffix)
{
    const QString name = base + suffix;
    if (!vdb::isSafeName(name))
        throw std::invalid_argument("the workstation suffix must be letters and digits only: \"" +
                                    suffix.toStdString() + '"');
    return name;
}

void ensureScratchTable(vdb::Connection& company, const QString& base, const QString& suffix)
{
    const QString table = scratchTableName(base, suffix);
    if (company.inTransaction())
        throw std::logic_error("scratch tables are made outside a transaction");
    // LIKE copies the template's columns and indexes but no rows; an existing table keeps its
    // rows.
    company.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE `%2`").arg(table, base));
}

} // namespace core
