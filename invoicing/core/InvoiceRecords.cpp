#include "invoicing/core/InvoiceRecords.h"

#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"

#include <stdexcept>

namespace invoicing {

namespace {

QVariant money(const money::Amount& a, int places) { return a.rounded(places).toVariant(); }

} // namespace

// ---------------------------------------------------------------- cashier

quint64 markCashierInvoiced(const core::Context& ctx, const CashierKey& key, qint64 invno)
{
    vdb::Query q(ctx.company());
    if (key.usn > 0) {
        q.setSql(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = :inv WHERE usn = :usn"));
        q.bind(QStringLiteral("usn"), key.usn);
    } else {
        if (key.docno.trimmed().isEmpty())
            throw std::invalid_argument("a cashier mark needs the service key or its document");
        q.setSql(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = :inv "
                                "WHERE docno = :doc AND airlineid = :air AND status = :st"));
        q.bind(QStringLiteral("doc"), key.docno.trimmed());
        bool ok = false;
        const int air = key.airlineid.trimmed().toInt(&ok);
        q.bind(QStringLiteral("air"), ok ? air : 0);
        q.bind(QStringLiteral("st"), key.status);
    }
    q.bind(QStringLiteral("inv"), invno);
    return q.exec();
}

// ---------------------------------------------------------------- the invoice

money::Amount grandTotal(const NewInvoice& inv, int places)
{
    money::Amount t = money::Amount::fromInt(0, places);
    for (const InvoiceLine& l : inv.lines)
        t += l.amount + l.srvsmony;
    return (t + inv.sprcn - inv.discount).rounded(places);
}

qint64 writeInvoiceHeader(const core::Context& ctx, const InvoiceHeader& h)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "INSERT INTO invoices (invno, subinvno, XDate, custid, custname, Docno, amount, total, sprcn, DiscPrcn, "
        "company, remarks, Description, OpID, GenCompID, xcurr, xrate, Commission, TaxPrcn, TaxAmount, StampPrcn, "
        "StampAmount, GrandTotal, invsign, paid, paidamount, dueamount, receiptno, Srvcode) "
        "VALUES (:inv, :sub, :xdate, :cust, :name, :doc, :amount, :total, :sprcn, :disc, :company, :remarks, "
        ":remarks, :opid, :comp, :xcurr, :xrate, :comm, :taxp, :tax, :stampp, :stamp, :grand, :sign, :paid, "
        ":paidamount, :dueamount, :receipt, :srvcode)"));
    const int p = ctx.places;
    q.bind(QStringLiteral("inv"), h.invno).bind(QStringLiteral("sub"), h.subinvno);
    q.bind(QStringLiteral("xdate"), h.xdate).bind(QStringLiteral("cust"), h.custid);
    q.bind(QStringLiteral("name"), h.custname).bind(QStringLiteral("doc"), core::sixDigits(h.invno));
    q.bind(QStringLiteral("amount"), money(h.amount, p)).bind(QStringLiteral("total"), money(h.total, p));
    // Percentages keep the four decimals they were typed with.
    q.bind(QStringLiteral("sprcn"), money(h.sprcn, money::kMaxPlaces));
    q.bind(QStringLiteral("disc"), money(h.discPrcn, money::kMaxPlaces));
    q.bind(QStringLiteral("company"), h.company).bind(QStringLiteral("remarks"), h.remarks);
    q.bind(QStringLiteral("opid"), ctx.userSign).bind(QStringLiteral("comp"), ctx.compId);
    q.bind(QStringLiteral("xcurr"), h.xcurr).bind(QStringLiteral("xrate"), h.xrate.toVariant());
    q.bind(QStringLiteral("comm"), money(h.commission, p));
    q.bind(QStringLiteral("taxp"), money(h.taxPrcn, money::kMaxPlaces));
    q.bind(QStringLiteral("tax"), money(h.taxAmount, p));
    q.bind(QStringLiteral("stampp"), money(h.stampPrcn, p));
    q.bind(QStringLiteral("stamp"), money(h.stampAmount, p));
    q.bind(QStringLiteral("grand"), money(h.grandTotal, p));
    const QVariant none(QMetaType::fromType<QString>());
    q.bind(QStringLiteral("sign"), h.invsign.isEmpty() ? none : QVariant(h.invsign));
    q.bind(QStringLiteral("paid"), h.paid ? 1 : 0);
    q.bind(QStringLiteral("paidamount"), money(h.paidamount, p));
    q.bind(QStringLiteral("dueamount"), money(h.dueamount, p));
    q.bind(QStringLiteral("receipt"), h.receiptno.isEmpty() ? none : QVariant(h.receiptno));
    q.bind(QStringLiteral("srvcode"), h.srvcode ? QVariant(h.srvcode) : QVariant(QMetaType::fromType<int>()));
    q.exec();
    return qint64(q.lastInsertId());
}

qint64 writeInvoicePosting(const core::Context& ctx, const InvoicePosting& p)
{
    const InvoiceHeader& h = p.header;
    core::faultPoint("invmovement");
    MovementRow m;
    m.agencyId = QString::number(h.custid);
    m.accno = p.accno;
    m.xdate = h.xdate;
    m.docno = core::sixDigits(h.invno);
    m.debit = p.debit;
    m.credit = p.credit;
    m.remarks = p.remarks;
    m.paxname = p.paxname;
    m.description = p.description;
    m.opid = p.opid;
    m.kind = MovementKind::Invoice;
    m.xcurr = h.xcurr;
    m.xrate = h.xrate;
    m.amount = h.amount;
    m.seqsn = p.seqsn;
    writeMovement(ctx, m);
    core::faultPoint("invoices");
    return writeInvoiceHeader(ctx, h);
}

qint64 invoiceSerial(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("CALL spGetGenUSN(:p1, @pusn)"));
    q.bind(QStringLiteral("p1"), 6);  // the kind of an invoice; the serial is one sequence for all kinds
    q.open();
    const qint64 n = q.field(QStringLiteral("@pusn")).asInt64();
    q.close();
    return n;
}

namespace {

void writeLine(const core::Context& ctx, const NewInvoice& inv, const InvoiceLine& l, qint64 invno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, airlineid, amount, srvsmony, "
        "paxname, description, remarks, opid, gencompid, tr, usn, seqsn, qty, price, status) "
        "VALUES (:inv, :xdate, :code, :cust, :name, :doc, :air, :amount, :fee, :pax, :descr, :remarks, :opid, "
        ":comp, :tr, :usn, :seqsn, :qty, :price, 1)"));
    q.bind(QStringLiteral("inv"), invno);
    q.bind(QStringLiteral("xdate"), l.xdate);
    q.bind(QStringLiteral("code"), l.srvcode);
    q.bind(QStringLiteral("cust"), inv.custid);
    q.bind(QStringLiteral("name"), inv.custname);
    q.bind(QStringLiteral("doc"), l.docno);
    q.bind(QStringLiteral("air"), l.airlineid);
    q.bind(QStringLiteral("amount"), money(l.amount, ctx.places));
    q.bind(QStringLiteral("fee"), money(l.srvsmony, ctx.places));
    q.bind(QStringLiteral("pax"), l.paxname);
    q.bind(QStringLiteral("descr"), l.description);
    q.bind(QStringLiteral("remarks"), l.remarks);
    q.bind(QStringLiteral("opid"), ctx.userSign);
    q.bind(QStringLiteral("comp"), ctx.compId);
    q.bind(QStringLiteral("tr"), l.tr);
    q.bind(QStringLiteral("usn"), l.usn);
    q.bind(QStringLiteral("seqsn"), l.serviceSeqsn);
    q.bind(QStringLiteral("qty"), l.qty);
    q.bind(QStringLiteral("price"), money(l.price, ctx.places));
    q.exec();
}

} // namespace

SavedInvoice saveInvoice(const core::Context& ctx, const NewInvoice& inv)
{
    if (inv.custid <= 0)
        throw std::invalid_argument("an invoice needs its customer");
    const money::Amount total = grandTotal(inv, ctx.places);
    return vdb::runInTransaction(ctx.company(), [&] {
        SavedInvoice s;
        s.total = total;
        s.invno = core::drawNumber(ctx, core::NumberSequence::Invoice);
        s.subinvno = core::drawNumber(ctx, core::NumberSequence::SubInvoice, core::NumberScope::customer(inv.custid));
        s.seqsn = invoiceSerial(ctx);

        InvoicePosting posted;
        InvoiceHeader& h = posted.header;
        h.invno = s.invno;
        h.subinvno = s.subinvno;
        h.xdate = inv.xdate;
        h.custid = inv.custid;
        h.custname = inv.custname;
        h.amount = h.total = total;
        h.sprcn = inv.sprcn.rounded(ctx.places);
        h.company = inv.company;
        h.remarks = inv.remarks;
        h.xcurr = inv.xcurr;
        h.xrate = inv.xrate;
        posted.seqsn = s.seqsn;
        posted.accno = inv.accno;
        const money::Amount zero = ctx.zero();
        posted.debit = total.isNegative() ? zero : total;
        posted.credit = total.isNegative() ? -total : zero;
        posted.description = inv.movementDescription;
        posted.opid = ctx.userSign;
        s.sn = writeInvoicePosting(ctx, posted);

        for (const InvoiceLine& l : inv.lines) {
            writeLine(ctx, inv, l, s.invno);
            if (l.cashier)
                markCashierInvoiced(ctx, *l.cashier, s.invno);
        }
        return s;
    });
}

} // namespace invoicing
