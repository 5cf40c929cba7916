#include "invoicing/core/CreditInvoice.h"

#include "invoicing/core/InvoiceRecords.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "vouchers/core/VoucherPostings.h"

namespace invoicing {

using money::Amount;

CreditTotals creditTotals(const Amount& lines, const Amount& servicesPercent, const Amount& discountPercent,
                          int places)
{
    // A percentage keeps its ten-thousandths: 12.5 % of 1,000 is 125.
    const Amount base = lines.rounded(places);
    CreditTotals t;
    t.lines = base;
    t.services = base.scaled(servicesPercent.units(), 100LL * 10000);
    t.discount = base.scaled(discountPercent.units(), 100LL * 10000);
    t.grand = (t.lines + t.services - t.discount).rounded(places);
    return t;
}

namespace {

void trace(const core::Context& ctx, const char* op, const SavedCreditInvoice& n, const CreditInvoice& inv)
{
    core::faultPoint("traceop");
    core::WriteTrace(ctx, QString::fromLatin1(op), core::sixDigits(n.invno), inv.currency,
                     n.totals.grand.format(QStringLiteral("0.000")), QString::number(n.seqsn));
}

void writeHeader(const core::Context& ctx, const CreditInvoice& inv, const SavedCreditInvoice& n)
{
    core::faultPoint("invoices");
    const QVariant total = n.totals.grand.toVariant();
    const bool local = inv.currency.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
    vdb::Insert ins(QStringLiteral("invoices"));
    ins.set(QStringLiteral("XDate"), n.date)
        .set(QStringLiteral("invno"), n.invno)
        .set(QStringLiteral("custid"), inv.custid)
        .set(QStringLiteral("custname"), inv.custname)
        .set(QStringLiteral("Docno"), core::sixDigits(n.invno))
        .set(QStringLiteral("amount"), total)
        .set(QStringLiteral("total"), total)
        .set(QStringLiteral("OpID"), ctx.userSign)
        .set(QStringLiteral("GenCompID"), ctx.compId)
        .set(QStringLiteral("paid"), 0)
        .set(QStringLiteral("company"), inv.addressee)
        .set(QStringLiteral("remarks"), inv.remarks)
        .set(QStringLiteral("subinvno"), n.subinvno)
        .set(QStringLiteral("sprcn"), inv.servicesPercent.toVariant())
        .set(QStringLiteral("xcurr"), inv.currency.trimmed())
        .set(QStringLiteral("xrate"), inv.rate.toVariant())
        .set(QStringLiteral("invsign"), local ? QStringLiteral("L") : QStringLiteral("F"));
    ins.exec(ctx.company());
}

void writePosting(const core::Context& ctx, const CreditInvoice& inv, const SavedCreditInvoice& n)
{
    core::faultPoint("invmovement");
    const Amount total = n.totals.grand;
    MovementRow m;
    m.agencyId = QString::number(inv.custid);
    m.accno = inv.custAccount.trimmed();
    m.xdate = n.date;
    m.docno = core::sixDigits(n.invno);
    // A returns invoice lowers what the customer owes: a credit of the
    // total's size; `amount` keeps its sign.
    m.debit = n.returns ? ctx.zero() : total;
    m.credit = n.returns ? -total : ctx.zero();
    m.remarks = inv.remarks;
    m.description = n.returns ? QStringLiteral("فاتورة مرتجعات آجلة") : QStringLiteral("فاتورة مبيعات آجلة");
    m.opid = ctx.operatorId;
    m.kind = MovementKind::Invoice;
    m.xcurr = inv.currency.trimmed();
    m.xrate = inv.rate;
    m.amount = total;
    m.seqsn = n.seqsn;
    writeMovement(ctx, m);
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
    // Nothing to invoice: the form stays as it is.
    if (n.totals.grand.isZero())
        return CreditResult::refuse(CreditRefusal::ZeroTotal, QString());
    n.returns = n.totals.grand.isNegative();
    n.date = ctx.serverNow().date();

    return vdb::runInTransaction(ctx.company(), [&] {
        SavedCreditInvoice s = n;
        core::faultPoint("numbers");
        s.invno = core::drawNumber(ctx, core::NumberSequence::Invoice);
        s.subinvno = core::drawNumber(ctx, core::NumberSequence::SubInvoice, core::NumberScope::customer(inv.custid));
        s.seqsn = vouchers::operationSerial(ctx, 6);
        trace(ctx, "Start Credit Invoice", s, inv);
        writeChosenLines(ctx, s.lines, s.invno);
        core::faultPoint("cashier");
        for (const ChosenService& c : s.lines)
            if (c.usn > 0)
                markCashierInvoiced(ctx, CashierKey{c.usn, c.docno, c.airlineid, 1}, s.invno);
        writePosting(ctx, inv, s);
        writeHeader(ctx, inv, s);
        trace(ctx, "Finish Credit Invoice", s, inv);
        clearChosen(ctx);
        return CreditResult::done(s);
    });
}

} // namespace invoicing
