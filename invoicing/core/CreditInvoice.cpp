#include "invoicing/core/CreditInvoice.h"

#include "invoicing/core/InvoiceRecords.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"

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

void trace(const core::Context& ctx, const char* op, const SavedCreditInvoice& n, const CreditInvoice& inv)
{
    core::faultPoint("traceop");
    core::WriteTrace(ctx, QString::fromLatin1(op), core::sixDigits(n.invno), inv.currency,
                     n.totals.grand.format(QStringLiteral("0.000")), QStringLiteral("0"));
}

// The header and the customer's posting in the ledger by invoices. A
// returns invoice lowers what the customer owes: a credit of the total's
// size; the row's amount keeps its sign.
void writeInvoice(const core::Context& ctx, const CreditInvoice& inv, const SavedCreditInvoice& n)
{
    const Amount total = n.totals.grand;
    InvoicePosting posted;
    InvoiceHeader& h = posted.header;
    h.invno = n.invno;
    h.subinvno = n.subinvno;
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
    posted.seqsn = n.seqsn;
    posted.accno = inv.custAccount.trimmed();
    posted.debit = n.returns ? ctx.zero() : total;
    posted.credit = n.returns ? -total : ctx.zero();
    posted.remarks = inv.remarks;
    posted.description = n.returns ? QStringLiteral("فاتورة مرتجعات آجلة") : QStringLiteral("فاتورة مبيعات آجلة");
    posted.opid = ctx.operatorId;
    writeInvoicePosting(ctx, posted);
}

} // namespace

CreditResult saveCreditInvoice(const core::Context& ctx, const CreditInvoice& inv)
{
    if (inv.custname.isEmpty())
        return CreditResult::refuse(CreditRefusal::NoCustomer, QStringLiteral("يجب  تحديد جهة الدفع"),
                                    QStringLiteral("EE1"), core::Severity::Error);
    SavedCreditInvoice n;
    n.lines = chosenServices(ctx, ChosenFilter::KnownService);
    if (n.lines.isEmpty())
        return CreditResult::refuse(CreditRefusal::NoLines, QStringLiteral("لم يتم اختيار أي تذكرة في هذه الفاتورة"),
                                    {}, core::Severity::Error);
    n.totals = creditTotals(sumOf(n.lines, ctx.places), inv.servicesPercent, inv.discountPercent, ctx.places);
    n.returns = n.totals.grand.isNegative();
    n.date = ctx.serverNow().date();
    // Nothing to invoice: the attempt leaves its audit row alone, under the
    // number the form shows, and the form stays as it is.
    if (n.totals.grand.isZero()) {
        vdb::runInTransaction(ctx.company(), [&] {
            SavedCreditInvoice shown = n;
            shown.invno = core::nextNumber(ctx, core::NumberSequence::Invoice);
            trace(ctx, "Start Credit Invoice", shown, inv);
        });
        return CreditResult::refuse(CreditRefusal::ZeroTotal, QString());
    }
    QList<qint64> services;
    for (const ChosenService& c : n.lines)
        services << c.usn;

    return core::saveInTransaction<CreditResult>(ctx.company(), [&] {
        SavedCreditInvoice s = n;
        if (const std::optional<QString> sold = firstInvoiced(ctx, services))
            core::rollBackWith(CreditResult::refuse(CreditRefusal::Invoiced, alreadyInvoicedText(*sold), {},
                                                    core::Severity::Error));
        core::faultPoint("numbers");
        s.invno = core::drawNumber(ctx, core::NumberSequence::Invoice);
        trace(ctx, "Start Credit Invoice", s, inv);
        // Lines an older database keeps under a number its counter never
        // recorded: the number is used, so it stays drawn with the audit row
        // and the next save takes the one after it; these lines are not
        // joined by the new ones.
        if (invoiceHasLines(ctx, s.invno))
            return CreditResult::refuse(CreditRefusal::NumberUsed,
                                        QStringLiteral("توجد فاتورة سابقة بنفس الرقم في ملف حركة الفواتير"), {},
                                        core::Severity::Error);
        s.subinvno = core::drawNumber(ctx, core::NumberSequence::SubInvoice, core::NumberScope::customer(inv.custid));
        s.seqsn = core::drawSerial(ctx);
        writeChosenLines(ctx, s.lines, s.invno);
        core::faultPoint("cashier");
        for (const ChosenService& c : s.lines)
            if (c.usn > 0)
                markCashierInvoiced(ctx, CashierKey{c.usn, c.docno, c.airlineid, 1}, s.invno);
        writeInvoice(ctx, inv, s);
        trace(ctx, "Finish Credit Invoice", s, inv);
        clearChosen(ctx);
        return CreditResult::done(s);
    });
}

} // namespace invoicing
