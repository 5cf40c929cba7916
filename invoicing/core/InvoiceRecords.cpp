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

std::optional<QString> firstInvoiced(const core::Context& ctx, const QList<qint64>& usns)
{
    QStringList ids;
    for (qint64 usn : usns)
        if (usn > 0)
            ids << QString::number(usn);
    if (ids.isEmpty())
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT invstatus, invno, airlineid, docno FROM cashier WHERE usn IN (%1) "
                            "ORDER BY sn FOR UPDATE")
                 .arg(ids.join(QLatin1Char(','))));
    q.open();
    for (; !q.eof(); q.next())
        if (q.field(0).asInteger() != 0 || q.field(1).asInt64() != 0)
            return q.field(2).asString().trimmed() + QLatin1Char('-') + q.field(3).asString().trimmed();
    return std::nullopt;
}

QString alreadyInvoicedText(const QString& fulldoc)
{
    return QStringLiteral("تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى ") + fulldoc;
}

// ---------------------------------------------------------------- the invoice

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

bool invoiceHasLines(const core::Context& ctx, qint64 invno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM invdetails WHERE invno = :x1 LIMIT 1"));
    q.bind(QStringLiteral("x1"), invno);
    q.open();
    return !q.eof();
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

} // namespace invoicing
