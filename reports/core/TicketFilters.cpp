/*
 * Puts the ticket-kind and staff-sign conditions of a report into its statement, and supplies the
 * headings, the refusal text and the sign list that go with these choices. The clause functions
 * write only a condition beginning with AND, so the query they extend must already have a where
 * clause and must name the service a and its segment row b. They bind parameters xx1 to xx4 and
 * sg0 upwards, names the rest of the statement has to leave free.
 */
#include "reports/core/TicketFilters.h"

#include "platform/db/Db.h"

namespace reports {

QString kindHeading(TicketKind kind)
{
    switch (kind) {
    case TicketKind::Electronic:
        return QStringLiteral("تذاكر الكترونية فقط");
    case TicketKind::Paper:
        return QStringLiteral("تذاكر ورقية");
    case TicketKind::PaperExternal:
        return QStringLiteral("تذاكر ورقية خارجية ");
    case TicketKind::PaperInternal:
        return QStringLiteral("تذاكر ورقية داخلية");
    case TicketKind::Any:
        break;
    }
    return QString();
}

// The electronic case binds its own pattern and returns, because its condition holds no :xx2; the
// three paper cases break out to the shared binding of "4%" after the switch.
void addKindClause(vdb::Query& q, TicketKind kind)
{
    switch (kind) {
    case TicketKind::Any:
        return;
    case TicketKind::Electronic:
        q.add(QStringLiteral(" AND a.docno LIKE :xx1"));
        q.bind(QStringLiteral("xx1"), QStringLiteral("2%"));
        return;
    case TicketKind::Paper:
        q.add(QStringLiteral(" AND a.docno LIKE :xx2"));
        break;
    case TicketKind::PaperExternal:
        q.add(QStringLiteral(" AND a.docno LIKE :xx2 AND b.tktype = :xx3"));
        q.bind(QStringLiteral("xx3"), 0);
        break;
    case TicketKind::PaperInternal:
        q.add(QStringLiteral(" AND a.docno LIKE :xx2 AND b.tktype = :xx4"));
        q.bind(QStringLiteral("xx4"), 1);
        break;
    }
    q.bind(QStringLiteral("xx2"), QStringLiteral("4%"));
}

QString signsRefusal() { return QStringLiteral("يجب تحديد توقيعات بصورة صحيحة"); }

// Two ticked signs give " AND a.usersign IN (:sg0, :sg1)". StaffFilter::wantsSigns must be false
// here: with a choice made and no sign ticked the brackets would stay empty.
void addStaffClause(vdb::Query& q, const StaffFilter& staff)
{
    if (staff.choice == StaffChoice::AllSigns)
        return;
    QStringList names;
    for (qsizetype i = 0; i < staff.signs.size(); ++i) {
        const QString name = QStringLiteral("sg%1").arg(i);
        names << QLatin1Char(':') + name;
        q.bind(name, staff.signs[i]);
    }
    q.add((staff.choice == StaffChoice::OnlyTicked ? QStringLiteral(" AND a.usersign IN (")
                                                   : QStringLiteral(" AND a.usersign NOT IN (")) +
          names.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

QStringList staffSigns(const core::Context& ctx)
{
    vdb::Query q(ctx.operators());
    q.add(QStringLiteral("SELECT usersign FROM operators"));
    q.open();
    QStringList signs;
    for (; !q.eof(); q.next())
        signs << q.field(0).asString().toUpper();
    return signs;
}

QString quotedSign(const QString& sign)
{
    QString s = sign;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace reports
