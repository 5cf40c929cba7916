/*
 * Turns a filter over the notes in crdbtlist into rows for a list, and those rows and the filter's
 * choices into text for showing and exporting. registerLines builds one SELECT from the filter and
 * returns plain values, which registerExportRows can take without touching the database again. The
 * name lookups stand apart from that query and answer a blank number or sign with an empty string.
 * Nothing here writes to the database or keeps state between calls.
 */
#include "settlements/core/NoteRegister.h"

#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"

namespace settlements {

QList<RegisterLine> registerLines(const core::Context& ctx, const RegisterFilter& f)
{
    vdb::Query q(ctx.company());
    QString sql = QStringLiteral("SELECT a.crddbtno, a.xdate, a.agentid, a.amount, a.xtype, a.description, a.usersign, "
                                 "a.acctype, a.glaccno, b.aname, a.cancelled FROM crdbtlist a "
                                 "INNER JOIN acclist b ON a.glaccno = b.ano "
                                 "WHERE a.xdate >= :d1 AND a.xdate <= :d2");
    q.bind(QStringLiteral("d1"), f.from).bind(QStringLiteral("d2"), f.to);
    if (f.types != NoteTypes::All) {
        sql += QStringLiteral(" AND a.xtype = :t");
        q.bind(QStringLiteral("t"), typeText(f.types == NoteTypes::Debit ? NoteKind::Debit : NoteKind::Credit));
    }
    if (!f.operatorSign.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.usersign = :u");
        q.bind(QStringLiteral("u"), f.operatorSign.trimmed());
    }
    if (f.party) {
        const QString number = f.party->number.trimmed();
        switch (f.party->kind) {
        case NoteParty::Customer:
            sql += QStringLiteral(" AND a.acctype = 1 AND a.agentid = :p");
            q.bind(QStringLiteral("p"), number.toLongLong());
            break;
        // Account kind 2 is shared with cash boxes, so the vendor's code alone is not enough: the
        // note must also stand on the ledger account the vendors table gives for that code.
        case NoteParty::Vendor:
            sql += QStringLiteral(" AND a.acctype = 2 AND a.agentid = :p AND a.glaccno = "
                                  "(SELECT v.GLaccno FROM vendors v WHERE v.code = :p2)");
            q.bind(QStringLiteral("p"), number.toLongLong()).bind(QStringLiteral("p2"), number.toLongLong());
            break;
        // The account number is compared as text, without conversion, so leading zeros count.
        case NoteParty::CashBox:
            sql += QStringLiteral(" AND a.acctype = 2 AND a.glaccno = :p");
            q.bind(QStringLiteral("p"), number);
            break;
        }
    }
    // Notes of the same date follow one another by sn.
    sql += QStringLiteral(" ORDER BY a.xdate, a.sn");
    q.setSql(sql);
    q.open();
    QList<RegisterLine> lines;
    for (; !q.eof(); q.next()) {
        RegisterLine l;
        // Fields are read by position, so a change to the SELECT's column order must be made here
        // too.
        l.number = q.field(0).asInt64();
        l.date = q.field(1).asDate();
        l.party = q.field(2).asInt64();
        l.amount = money::Amount::of(q.field(3));
        l.type = q.field(4).asString();
        l.statement = q.field(5).asString();
        l.userSign = q.field(6).asString();
        l.accountKind = q.field(7).asInteger();
        l.account = q.field(8).asString();
        l.accountName = q.field(9).asString();
        // Cancelled notes are listed as well, since no condition leaves them out; any value but
        // zero sets the flag.
        l.cancelled = q.field(10).asInteger() != 0;
        lines << l;
    }
    return lines;
}

QString foundMessage(qsizetype count)
{
    return QStringLiteral("تم العثور على عدد ") + QString::number(count) + QStringLiteral(" عملية ");
}

QString partyName(const core::Context& ctx, NoteParty kind, const QString& number)
{
    const QString n = number.trimmed();
    if (n.isEmpty())
        return {};
    std::optional<lookups::Party> party;
    switch (kind) {
    case NoteParty::Customer:
        party = lookups::customerNumbered(ctx, n, false);
        break;
    case NoteParty::Vendor: {
        // Text such as "12a" ends here with an empty name; unchecked, the failed conversion would
        // look up vendor 0.
        bool isNumber = false;
        const qint64 code = n.toLongLong(&isNumber);
        if (!isNumber)
            return {};
        party = lookups::vendorNumbered(ctx.company(), code);
        break;
    }
    case NoteParty::CashBox:
        return lookups::accountName(ctx.company(), n);
    }
    return party ? party->name : QString();
}

QString operatorName(const core::Context& ctx, const QString& sign)
{
    // The connection is tested before ctx.operators() is used, so without one the name is simply
    // empty.
    if (sign.trimmed().isEmpty() || !ctx.operatorsConnection)
        return {};
    vdb::Query q(ctx.operators());
    q.setSql(QStringLiteral("SELECT username FROM operators WHERE usersign = :x1"));
    q.bind(QStringLiteral("x1"), sign.trimmed());
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QString loginName(const core::Context& ctx, const QString& sign)
{
    if (sign.trimmed().isEmpty() || !ctx.operatorsConnection)
        return {};
    vdb::Query q(ctx.operators());
    q.setSql(QStringLiteral("SELECT username FROM login WHERE usersign = :x1"));
    q.bind(QStringLiteral("x1"), sign.trimmed());
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QString registerTitle(NoteTypes types)
{
    switch (types) {
    case NoteTypes::Debit:
        return QStringLiteral("قائمة بالاشعارات المدينة");
    case NoteTypes::Credit:
        return QStringLiteral("قائمة بالاشعارات الدائنة");
    // All leaves the switch for the general title below.
    case NoteTypes::All:
        break;
    }
    return QStringLiteral("قائمة بجميع الاشعارات");
}

QString cancelledWord() { return QStringLiteral("ملغي"); }

// The match is exact, and a type that is neither of the two comes back unchanged.
QString shownType(const QString& stored)
{
    if (stored == typeText(NoteKind::Debit))
        return QStringLiteral("مدين");
    if (stored == typeText(NoteKind::Credit))
        return QStringLiteral("دائن");
    return stored;
}

// Every cell is text, numbers and amounts included; 5 March 2024 becomes "05/03/2024". The
// cancelled flag is not among the columns, so a cancelled note's row looks like any other.
QVector<QVariantList> registerExportRows(const QList<RegisterLine>& lines)
{
    QVector<QVariantList> rows;
    for (const RegisterLine& l : lines)
        rows << QVariantList{QString::number(l.number), l.date.toString(QStringLiteral("dd/MM/yyyy")),
                             l.amount.format(QStringLiteral("0.000")), l.type, QString::number(l.party),
                             l.accountName, l.statement, l.userSign};
    return rows;
}

} // namespace settlements
