#include "invoicing/core/CreditInvoice.h"

#include "invoicing/core/InvoiceRecords.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"

namespace invoicing {

using money::Amount;

BuilderTotals creditTotals(const Amount& lines, const Amount& servicesPercent, const Amount& discountPercent,
                           int places)
{
    BuilderFigures f;
    f.kind = BuilderKind::Services;
    f.services = servicesPercent;
    f.discount = discountPercent;
    return builderTotals(lines, f, places);
}

namespace {

// The audit row under the invoice number `invno` (a text, or the variable
// of the statement that draws it).
vdb::Insert trace(const core::Context& ctx, const char* op, const QVariant& invno, const SavedCreditInvoice& n,
                  const CreditInvoice& inv)
{
    core::faultPoint("traceop");
    return core::traceRow(ctx, QString::fromLatin1(op), invno, inv.currency,
                          n.totals.grand.format(QStringLiteral("0.000")), QStringLiteral("0"));
}

// The header and the customer's posting in the ledger by invoices, under
// the numbers of the statement that draws them. A returns invoice lowers
// what the customer owes: a credit of the total's size; the row's amount
// keeps its sign.
QList<vdb::Insert> invoiceRows(const core::Context& ctx, const CreditInvoice& inv, const SavedCreditInvoice& n)
{
    const Amount total = n.totals.grand;
    InvoicePosting posted;
    InvoiceHeader& h = posted.header;
    h.xdate = n.date;
    h.custid = inv.custid;
    h.custname = inv.custname;
    h.amount = h.total = total;
    h.sprcn = inv.servicesPercent;
    h.company = inv.addressee;
    h.remarks = inv.remarks;
    h.xcurr = inv.currency.trimmed();
    h.xrate = inv.rate;
    const bool local = inv.currency.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
    h.invsign = local ? QStringLiteral("L") : QStringLiteral("F");
    posted.accno = inv.custAccount.trimmed();
    posted.debit = n.returns ? ctx.zero() : total;
    posted.credit = n.returns ? -total : ctx.zero();
    posted.remarks = inv.remarks;
    posted.description = n.returns ? QStringLiteral("فاتورة مرتجعات آجلة") : QStringLiteral("فاتورة مبيعات آجلة");
    posted.opid = ctx.operatorId;
    return drawnInvoicePostingInserts(ctx, posted);
}

} // namespace

CreditResult saveCreditInvoice(const core::Context& ctx, const CreditInvoice& inv)
{
    // A non-administrator's invoice takes the server's day, as a cash
    // sale's does; the form shows that day in its date box.
    const QDate date = core::keptVoucherDate(ctx, inv.date);
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, date, QStringLiteral("DTP1")))
        return CreditResult::refusedAs(*far);
    if (inv.custname.isEmpty())
        return CreditResult::refuse(CreditRefusal::NoCustomer, QStringLiteral("يجب  تحديد جهة الدفع"),
                                    QStringLiteral("EE1"), core::Severity::Error);
    SavedCreditInvoice n;
    n.lines = chosenServices(ctx, ChosenFilter::KnownService);
    if (n.lines.isEmpty())
        return CreditResult::refuse(CreditRefusal::NoLines, QStringLiteral("لم يتم اختيار أي تذكرة في هذه الفاتورة"),
                                    {}, core::Severity::Error);
    QList<qint64> services, parties;
    for (const ChosenService& c : n.lines) {
        services << c.usn;
        if (c.usn > 0 && !parties.contains(c.custid))
            parties << c.custid;
    }
    // The invoice bills one customer every service it lists: a service on
    // another customer (a refund the refunds account holds) would be
    // invoiced to this one while its row stays on the other.
    if (const std::optional<QString> other = anotherPartyChosen(ctx, inv.custid, parties, inv.chosenRows, services))
        return CreditResult::refuse(CreditRefusal::OtherParty, *other, QStringLiteral("EE1"), core::Severity::Error);
    n.totals = creditTotals(sumOf(n.lines, ctx.places), inv.servicesPercent, inv.discountPercent, ctx.places);
    n.returns = n.totals.grand.isNegative();
    n.date = date;
    // Nothing to invoice: the attempt leaves its audit row alone, under the
    // number the form shows, and the form stays as it is.
    if (n.totals.grand.isZero()) {
        vdb::runInTransaction(ctx.company(), [&] {
            trace(ctx, "Start Credit Invoice", core::sixDigits(core::nextNumber(ctx, core::NumberSequence::Invoice)),
                  n, inv)
                .exec(ctx.company());
        });
        return CreditResult::refuse(CreditRefusal::ZeroTotal, QString());
    }

    return core::saveInTransaction<CreditResult>(ctx.company(), [&] {
        SavedCreditInvoice s = n;
        // One statement locks the chosen services and refuses one already
        // invoiced (before any number is drawn: another workstation's
        // invoice of one of them waits there and then finds it invoiced),
        // draws the invoice's numbers and the operation serial and writes
        // every row (the audit rows, the lines, the header with its posting,
        // the cashier marks), empties the chosen lines and commits, so that
        // the counter rows are held for that statement and the commit only.
        // The rows name the numbers by its variables.
        core::faultPoint("numbers");
        ledger::DrawingStatement last;
        last.first = chosenServicesCheck(ctx, services, inv.custid, false, inv.chosenRows);
        last.entry = false;
        last.numbersOnlyInAnswer = true;
        drawInvoiceNumbers(ctx, last, inv.custid);
        const auto drawn = [](const QString& name) { return QVariant::fromValue(vdb::Variable{name}); };
        last.more << trace(ctx, "Start Credit Invoice", drawn(kDrawnInvoiceDocno), s, inv);
        // Lines an older database keeps under a number its counter never
        // recorded: the number is used, so it stays drawn with the audit row
        // and the next save takes the one after it; these lines are not
        // joined by the new ones.
        last.after << ledger::refusalWhenFound(QStringLiteral("invdetails"),
                                               QStringLiteral("invno = ") + kDrawnInvoiceNo, "invoice number used");
        last.after << chosenLinesInsert(ctx, s.lines, 0)
                          .replace(QStringLiteral("invno"), drawn(kDrawnInvoiceNo))
                          .expandedSql(ctx.company());
        core::faultPoint("cashier");
        for (const ChosenService& c : s.lines)
            if (c.usn > 0)
                last.after << markCashierInvoicedStatement(ctx, CashierKey{c.usn, c.docno, c.airlineid, 1},
                                                           kDrawnInvoiceNo);
        for (const vdb::Insert& row : invoiceRows(ctx, inv, s))
            last.after << row.expandedSql(ctx.company());
        last.after << trace(ctx, "Finish Credit Invoice", drawn(kDrawnInvoiceDocno), s, inv).expandedSql(ctx.company());
        last.after << clearChosenStatement(ctx);
        try {
            const DrawnInvoice numbers = drawnInvoice(
                ledger::writeDocumentRowsDrawing(ctx, ledger::monthOf(n.date), ledger::yearOf(n.date), {}, {}, {},
                                                 last, ctx.company().mayCommitInStatement())
                    .drawn);
            s.invno = numbers.invno;
            s.subinvno = numbers.subinvno;
            s.seqsn = numbers.seqsn;
        } catch (const vdb::DbError& e) {
            // The checks' refusals name what they refuse whether or not the
            // statement could tell at which of its steps it stopped (a
            // refusal not met again when the writes are tried once more
            // comes back without its step).
            if (const std::optional<QString> sold = soldIn(e))
                core::rollBackWith(CreditResult::refuse(CreditRefusal::Invoiced, *sold, {},
                                                        core::Severity::Error));
            if (const std::optional<QString> held = heldIn(e))
                core::rollBackWith(CreditResult::refuse(CreditRefusal::Changed, *held, {}, core::Severity::Error));
            if (const std::optional<QString> changed = ledger::markedRowRefusal(e))
                core::rollBackWith(CreditResult::refuse(CreditRefusal::Changed, *changed, {}, core::Severity::Error));
            // The statement stopped at the check: the numbers and the first
            // audit row it wrote before it are kept by the commit.
            const auto* stopped = dynamic_cast<const ledger::DrawnRowsError*>(&e);
            if (stopped && stopped->step() == ledger::DrawnStep{ledger::DrawnStep::Write::After, 0})
                return CreditResult::refuse(CreditRefusal::NumberUsed,
                                            QStringLiteral("توجد فاتورة سابقة بنفس الرقم في ملف حركة الفواتير"), {},
                                            core::Severity::Error);
            throw;
        }
        return CreditResult::done(s);
    });
}

} // namespace invoicing
