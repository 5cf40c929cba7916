#include "statements/core/StatementActions.h"

#include "platform/db/Db.h"

namespace statements {

bool isSoldService(const core::Context& ctx, int code)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM services WHERE servcode = :c AND catag = 1 LIMIT 1"));
    q.bind(QStringLiteral("c"), code);
    q.open();
    return !q.eof();
}

QList<ledger::HandedLine> handedLines(const Statement& s, const QList<int>& indexes)
{
    QList<ledger::HandedLine> out;
    for (int i : indexes) {
        const Line& l = s.lines[i];
        ledger::HandedLine h;
        h.sn = l.sn;
        h.description = s.text(i, QStringLiteral("paxname"));
        h.docno = s.text(i, QStringLiteral("docno"));
        h.debit = l.debit;
        h.credit = l.credit;
        h.xdate = l.date;
        h.usn = s.text(i, QStringLiteral("usn")).toLongLong();
        h.seqsn = s.text(i, QStringLiteral("seqsn")).toLongLong();
        out << h;
    }
    return out;
}

} // namespace statements
