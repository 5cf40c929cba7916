/*
 * Turns chosen lines of a statement into the input of another document: settlement lines held in
 * memory, or rows on the invoice and cash-sale scratch tables. A line is picked by its position in
 * s.lines, and the same position reads its text columns through Statement::text. The settlement
 * functions touch no database. The two hand-over functions empty their scratch table and refill it
 * inside one transaction on the company connection, so a new choice replaces the earlier one as a
 * whole. handToCashSale does not call cashSaleRefusal; that check is the caller's, before the
 * lines are handed over.
 */
#include "statements/core/StatementActions.h"

#include "invoicing/core/ChosenServices.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "platform/db/Db.h"
#include "shell/core/RowWriters.h"

namespace statements {

bool isSoldService(const core::Context& ctx, int code)
{
    // Whether a row comes back is the whole answer, so the query selects a constant and stops at
    // the first match. An unknown code and a code of another category both give false.
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM services WHERE servcode = :c AND catag = 1 LIMIT 1"));
    q.bind(QStringLiteral("c"), code);
    q.open();
    return !q.eof();
}

namespace {

// What every handed line carries: the key, the document as shown, the
// counted debit and credit and the date. A statement of signed amounts (a
// foreign currency) counts each line's amount on one side only; the
// settlement form's one-amount layout reads it from both, so the amount
// goes on both (a letter that prints the debit column would print 0).
ledger::HandedLine handedLine(const Statement& s, int i)
{
    // i must be a valid position in s.lines; the text column below is read by the same i.
    const Line& l = s.lines[i];
    ledger::HandedLine h;
    h.sn = l.sn;
    h.docno = s.text(i, QStringLiteral("docno"));
    const bool signedAmounts = s.amounts == Amounts::Signed;
    // A signed line of -50 goes out as debit -50 and credit -50; otherwise a line with debit 80
    // and credit 0 keeps 80 and 0.
    h.debit = signedAmounts ? l.amount : l.debit;
    h.credit = signedAmounts ? l.amount : l.credit;
    h.xdate = l.date;
    return h;
}

} // namespace

// The result follows the order of indexes, not that of the statement, and a repeated index gives a
// repeated line.
QList<ledger::HandedLine> handedLines(const Statement& s, const QList<int>& indexes, const QString& description)
{
    QList<ledger::HandedLine> out;
    for (int i : indexes) {
        ledger::HandedLine h = handedLine(s, i);
        h.description = s.text(i, description);
        // Both serials are kept as text columns; toLongLong gives 0 for an empty or non-numeric
        // text.
        h.usn = s.text(i, QStringLiteral("usn")).toLongLong();
        h.seqsn = s.text(i, QStringLiteral("seqsn")).toLongLong();
        out << h;
    }
    return out;
}

QList<ledger::HandedLine> vendorHandedLines(const Statement& s, const QList<int>& indexes, qint64 vendor)
{
    QList<ledger::HandedLine> out;
    for (int i : indexes) {
        ledger::HandedLine h = handedLine(s, i);
        h.description = s.text(i, QStringLiteral("description"));
        h.status = s.lines[i].status;
        h.vendorId = vendor;
        out << h;
    }
    return out;
}

void handToInvoice(const core::Context& ctx, const Statement& s, const QList<int>& indexes, qint64 customer,
                   const QString& name, bool local, const InvoiceHandOver& how)
{
    const QString table = invoicing::scratchTable(ctx);
    // foreignTr counts only for a list that is not local; a local hand-over reads the tr column
    // even when foreignTr is set.
    const QString tr = !local && !how.foreignTr.isEmpty() ? how.foreignTr : QStringLiteral("tr");
    vdb::runInTransaction(ctx.company(), [&] {
        invoicing::emptyScratch(ctx);
        // Comes after the emptying on purpose: with nothing chosen the earlier rows still go. The
        // return leaves only the lambda, and no insert without rows is run.
        if (indexes.isEmpty())
            return;
        vdb::Insert ins(table);
        for (int i : indexes) {
            const Line& l = s.lines[i];
            // For debit 100 and credit 30 a local row gets 70, or 100 with debitOnly; a foreign
            // row gets l.amount whatever debitOnly says. The document comes from the docnox
            // column, whereas settlement lines take docno.
            ins.row()
                .set(QStringLiteral("xdate"), l.date)
                .set(QStringLiteral("srvcode"), l.service)
                .set(QStringLiteral("invno"), 0)
                .set(QStringLiteral("custid"), customer)
                .set(QStringLiteral("custname"), name)
                .set(QStringLiteral("docno"), s.text(i, QStringLiteral("docnox")))
                .set(QStringLiteral("amount"),
                     (!local ? l.amount : how.debitOnly ? l.debit : l.debit - l.credit).toVariant())
                .set(QStringLiteral("opid"), ctx.userSign)
                .set(QStringLiteral("gencompid"), ctx.compId)
                .set(QStringLiteral("description"), s.text(i, how.description))
                .set(QStringLiteral("paxname"), s.text(i, QStringLiteral("paxname")))
                .set(QStringLiteral("airlineid"), s.text(i, QStringLiteral("airlineid")))
                .set(QStringLiteral("tr"), s.text(i, tr));
        }
        ins.exec(ctx.company());
    });
}

QString cashSaleRefusal(const Line& l)
{
    // The first test that applies gives the message, so a settled line that also has a credit is
    // reported as settled. Only an unsettled line with a zero credit and a nonzero debit passes.
    if (l.settled)
        return QStringLiteral("لا يمكن اختيار خدمة سبق تسويتها");
    if (!l.credit.isZero())
        return QStringLiteral("لا يمكن اختيار خدمة قيمتها الدائنة لا تساوي صفر");
    if (l.debit.isZero())
        return QStringLiteral("لا يمكن اختيار خدمة قيمتها صفر");
    return QString();
}

money::Amount handToCashSale(const core::Context& ctx, const Statement& s, const QList<int>& indexes,
                             qint64 customer, const QString& name)
{
    invoicing::chosenTable(ctx);
    money::Amount sum;
    vdb::runInTransaction(ctx.company(), [&] {
        invoicing::clearChosen(ctx);
        // sum lives outside the lambda, so it is set back here; were the body run a second time,
        // the debits would otherwise be counted twice.
        sum = money::Amount();
        for (int i : indexes) {
            const Line& l = s.lines[i];
            sum += l.debit;
            const QString doc = s.text(i, QStringLiteral("docnox"));
            // The document and the passenger each fill two arguments, and the date goes in as the
            // start of its day. l.sn and customer are passed as int and must fit one.
            core::AddTempProforma(ctx, l.date.startOfDay(), int(l.sn), l.service, 0, int(customer), name, doc, l.debit,
                                  ctx.userSign, s.text(i, QStringLiteral("paxname")), s.text(i, QStringLiteral("paxname")),
                                  doc, s.text(i, QStringLiteral("remarks")), s.text(i, QStringLiteral("airlineid")),
                                  s.text(i, QStringLiteral("tr")), l.status, s.text(i, QStringLiteral("xcurr")), l.rate,
                                  l.amount, s.text(i, QStringLiteral("usn")).toLongLong(),
                                  s.text(i, QStringLiteral("seqsn")).toLongLong());
        }
    });
    return sum;
}

} // namespace statements
