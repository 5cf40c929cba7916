/*
 * Adds and removes rows of `organizeroute`, the list of watched folders, and gives the text for
 * each result of adding one.
 */
#include "shell/core/ProbeFolders.h"

#include "platform/db/Db.h"

namespace probe {

QString message(AddStatus status)
{
    switch (status) {
    case AddStatus::Added: return QStringLiteral("تم اضافة هذا المسار بنجاح");
    case AddStatus::NoPath: return QStringLiteral("يجب تحديد المسار بصورة صحيحة");
    case AddStatus::PathTaken: return QStringLiteral("هذا المسار تم اضافته سابقاً");
    }
    return QString();
}

AddStatus addFolder(const core::Context& ctx, const QString& path, const QString& remarks)
{
    const QString folder = path.trimmed();
    // Tested after trimming, so a path of blanks only counts as none.
    if (folder.isEmpty())
        return AddStatus::NoPath;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("Select xfilepath from organizeroute where xfilepath= :x1"));
    q.bind(QStringLiteral("x1"), folder);
    q.open();
    if (!q.eof())
        return AddStatus::PathTaken;
    q.close();
    q.setSql(QStringLiteral("Insert into organizeroute (xfilepath,remarks) values (:x1, :x2)"));
    q.bind(QStringLiteral("x1"), folder);
    q.bind(QStringLiteral("x2"), remarks.trimmed());
    try {
        q.exec();
    } catch (const vdb::DbError& e) {
        // Another workstation can insert the folder between the select above and this insert. The
        // table's key then refuses it, which gives the same answer as finding it; other database
        // errors go on to the caller.
        if (vdb::isDuplicateKey(e))
            return AddStatus::PathTaken;
        throw;
    }
    return AddStatus::Added;
}

bool removeFolder(const core::Context& ctx, qint64 sn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("Delete from organizeroute where sn= :x1"));
    q.bind(QStringLiteral("x1"), sn);
    // No row deleted means that `sn` was already gone.
    return q.exec() == 1;
}

} // namespace probe
