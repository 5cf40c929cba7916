#include "ledger/core/LedgerRows.h"

#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"

#include <stdexcept>

namespace ledger {

namespace {

QVariant text(const money::Amount& a) { return a.toVariant(); }

QVariant orNull(const QVariant& v, QMetaType type)
{
    return v.isValid() ? v : QVariant(type);
}

} // namespace

QString monthOf(const QDate& date) { return date.toString(QStringLiteral("MM")); }
QString yearOf(const QDate& date) { return date.toString(QStringLiteral("yyyy")); }

EntryKey EntryKey::of(qint64 entityNo, const QDate& date) { return {entityNo, monthOf(date), yearOf(date)}; }

QString reference(const EntryKey& key)
{
    return QString::number(key.entityNo) + QStringLiteral(" / ") + key.mon + QStringLiteral(" / ") + key.yr;
}

JournalLine JournalLine::posted(Side side, const money::Amount& local, const money::Amount& amount)
{
    JournalLine l;
    const bool debit = side == Side::Debit;
    const money::Amount noLocal = money::Amount::fromInt(0, local.places());
    const money::Amount noAmount = money::Amount::fromInt(0, amount.places());
    l.debit = debit ? local : noLocal;
    l.credit = debit ? noLocal : local;
    l.amount = amount;
    l.xdebit = debit ? amount : noAmount;
    l.xcredit = debit ? noAmount : amount;
    return l;
}

qint64 writeJournalLine(const core::Context& ctx, const JournalLine& l)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "INSERT INTO details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
        "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn, reconcil, tag1x) "
        "VALUES (:sn, :n, :m, :y, :xdate, :acc, :madeen, :daeen, :descr, :moredesc, :docno, :cc, :srv, :xcurr, "
        ":xrate, :amount, :xmadeen, :xdaeen, :gl, :chq, :seqsn, :rec, :tag)"));
    // NULL lets the table give the line a new key.
    q.bind(QStringLiteral("sn"), l.sn ? QVariant(*l.sn) : QVariant(QMetaType::fromType<qint64>()));
    q.bind(QStringLiteral("n"), l.key.entityNo);
    q.bind(QStringLiteral("m"), l.key.mon);
    q.bind(QStringLiteral("y"), l.key.yr);
    q.bind(QStringLiteral("xdate"), l.xdate);
    q.bind(QStringLiteral("acc"), l.accno);
    q.bind(QStringLiteral("madeen"), text(l.debit));
    q.bind(QStringLiteral("daeen"), text(l.credit));
    q.bind(QStringLiteral("descr"), l.description);
    q.bind(QStringLiteral("moredesc"), l.moredesc);
    q.bind(QStringLiteral("docno"), l.docno);
    q.bind(QStringLiteral("cc"), orNull(l.costcenter, QMetaType::fromType<int>()));
    q.bind(QStringLiteral("srv"), orNull(l.srvcode, QMetaType::fromType<int>()));
    q.bind(QStringLiteral("xcurr"), l.xcurr);
    q.bind(QStringLiteral("xrate"), l.xrate.toVariant());
    q.bind(QStringLiteral("amount"), text(l.amount));
    q.bind(QStringLiteral("xmadeen"), text(l.xdebit));
    q.bind(QStringLiteral("xdaeen"), text(l.xcredit));
    q.bind(QStringLiteral("gl"), l.glxcurr);
    q.bind(QStringLiteral("chq"), l.chqflg);
    q.bind(QStringLiteral("seqsn"), orNull(l.seqsn, QMetaType::fromType<qint64>()));
    q.bind(QStringLiteral("rec"), l.reconcil);
    q.bind(QStringLiteral("tag"), l.tag1x);
    q.exec();
    return l.sn ? *l.sn : qint64(q.lastInsertId());
}

void writeCustomerRow(const core::Context& ctx, const CustomerRow& r)
{
    const bool foreign = r.xcurr.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) != 0;
    const money::Amount amount =
        r.signedAmount ? *r.signedAmount : foreign && !r.credit.isZero() ? -r.amount : r.amount;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, Credit, "
        "Balance, Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, grandtot, paxname, "
        "routex, airlineid, exchangeamount, srvcode, tr, xcurr, amount, xrate, xdebit, xcredit, usn, seqsn, "
        "oldagentid, rfstatus) "
        "VALUES (:agentid, :acc, :xdate, :ref, :orderno, :prc, :mony, :debit, :credit, 0, :remarks, :opid, :comp, "
        ":office, :status, :paxage, :exch, :fare, :grand, :paxname, :routex, :airline, :exchamount, :code, :tr, "
        ":xcurr, :amount, :xrate, :xdebit, :xcredit, :usn, :seqsn, :old, :rf)"));
    q.bind(QStringLiteral("agentid"), r.agentId);
    q.bind(QStringLiteral("acc"), r.accno);
    q.bind(QStringLiteral("xdate"), r.xdate);
    q.bind(QStringLiteral("ref"), r.docno);
    q.bind(QStringLiteral("orderno"), r.orderno);
    q.bind(QStringLiteral("prc"), text(r.prcComm));
    q.bind(QStringLiteral("mony"), text(r.monyComm));
    q.bind(QStringLiteral("debit"), text(r.debit));
    q.bind(QStringLiteral("credit"), text(r.credit));
    q.bind(QStringLiteral("remarks"), r.remarks);
    q.bind(QStringLiteral("opid"), ctx.operatorNo());
    q.bind(QStringLiteral("comp"), ctx.compId);
    q.bind(QStringLiteral("office"), ctx.officeId);
    q.bind(QStringLiteral("status"), r.status);
    q.bind(QStringLiteral("paxage"), r.paxage);
    q.bind(QStringLiteral("exch"), r.exchangetkt);
    q.bind(QStringLiteral("fare"), text(r.fare));
    q.bind(QStringLiteral("grand"), text(r.grandtot));
    q.bind(QStringLiteral("paxname"), r.paxname);
    q.bind(QStringLiteral("routex"), r.routex);
    q.bind(QStringLiteral("airline"), r.airlineid);
    q.bind(QStringLiteral("exchamount"), text(r.exchangeamount));
    q.bind(QStringLiteral("code"), r.srvcode);
    q.bind(QStringLiteral("tr"), r.tr);
    q.bind(QStringLiteral("xcurr"), r.xcurr);
    q.bind(QStringLiteral("amount"), text(amount));
    q.bind(QStringLiteral("xrate"), r.xrate.toVariant());
    q.bind(QStringLiteral("xdebit"), text(r.xdebit));
    q.bind(QStringLiteral("xcredit"), text(r.xcredit));
    q.bind(QStringLiteral("usn"), r.usn);
    q.bind(QStringLiteral("seqsn"), r.seqsn);
    q.bind(QStringLiteral("old"), r.oldagentid.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                         : QVariant(r.oldagentid));
    q.bind(QStringLiteral("rf"), r.rfstatus);
    q.exec();
}

void writeVendorRow(const core::Context& ctx, const VendorRow& r)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "INSERT INTO vendorstatment (vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, Credit, "
        "Balance, Description, xcurr, xrate, amount, tr, officeid, compromise, xdebit, xcredit, usn, seqsn, "
        "airlineid) "
        "VALUES (:vendorid, :agentid, :code, :xdate, :ref, :inv, :status, :debit, :credit, 0, :descr, :xcurr, "
        ":xrate, :amount, :tr, :office, :compromise, :xdebit, :xcredit, :usn, :seqsn, :airline)"));
    q.bind(QStringLiteral("vendorid"), r.vendorId);
    q.bind(QStringLiteral("agentid"), r.agentId);
    q.bind(QStringLiteral("code"), r.srvstype);
    q.bind(QStringLiteral("xdate"), r.xdate);
    q.bind(QStringLiteral("ref"), r.docno);
    q.bind(QStringLiteral("inv"), r.invoiceno);
    q.bind(QStringLiteral("status"), r.status);
    q.bind(QStringLiteral("debit"), text(r.debit));
    q.bind(QStringLiteral("credit"), text(r.credit));
    q.bind(QStringLiteral("descr"), r.description);
    q.bind(QStringLiteral("xcurr"), r.xcurr);
    q.bind(QStringLiteral("xrate"), r.xrate.toVariant());
    q.bind(QStringLiteral("amount"), text(r.amount));
    q.bind(QStringLiteral("tr"), r.tr);
    q.bind(QStringLiteral("office"), ctx.officeId);
    q.bind(QStringLiteral("compromise"), r.compromise);
    q.bind(QStringLiteral("xdebit"), text(r.xdebit));
    q.bind(QStringLiteral("xcredit"), text(r.xcredit));
    q.bind(QStringLiteral("usn"), r.usn);
    q.bind(QStringLiteral("seqsn"), r.seqsn);
    q.bind(QStringLiteral("airline"), r.airlineid ? QVariant(*r.airlineid) : QVariant(QMetaType::fromType<QString>()));
    q.exec();
}

void writeJournalLines(const core::Context& ctx, const QList<JournalLine>& lines)
{
    if (lines.isEmpty())
        return;
    QString sql = QStringLiteral(
        "INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
        "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn, reconcil, tag1x) VALUES ");
    for (int k = 0; k < lines.size(); ++k) {
        if (k > 0)
            sql += QLatin1String(", ");
        sql += QStringLiteral("(:n%1, :m%1, :y%1, :xdate%1, :acc%1, :madeen%1, :daeen%1, :descr%1, :moredesc%1, "
                              ":docno%1, :cc%1, :srv%1, :xcurr%1, :xrate%1, :amount%1, :xmadeen%1, :xdaeen%1, :gl%1, "
                              ":chq%1, :seqsn%1, :rec%1, :tag%1)")
                   .arg(k);
    }
    vdb::Query q(ctx.company());
    q.setSql(sql);
    for (int k = 0; k < lines.size(); ++k) {
        const JournalLine& l = lines[k];
        if (l.sn)
            throw std::invalid_argument("writeJournalLines writes new lines only");
        const QString n = QString::number(k);
        q.bind(QStringLiteral("n") + n, l.key.entityNo);
        q.bind(QStringLiteral("m") + n, l.key.mon);
        q.bind(QStringLiteral("y") + n, l.key.yr);
        q.bind(QStringLiteral("xdate") + n, l.xdate);
        q.bind(QStringLiteral("acc") + n, l.accno);
        q.bind(QStringLiteral("madeen") + n, text(l.debit));
        q.bind(QStringLiteral("daeen") + n, text(l.credit));
        q.bind(QStringLiteral("descr") + n, l.description);
        q.bind(QStringLiteral("moredesc") + n, l.moredesc);
        q.bind(QStringLiteral("docno") + n, l.docno);
        q.bind(QStringLiteral("cc") + n, orNull(l.costcenter, QMetaType::fromType<int>()));
        q.bind(QStringLiteral("srv") + n, orNull(l.srvcode, QMetaType::fromType<int>()));
        q.bind(QStringLiteral("xcurr") + n, l.xcurr);
        q.bind(QStringLiteral("xrate") + n, l.xrate.toVariant());
        q.bind(QStringLiteral("amount") + n, text(l.amount));
        q.bind(QStringLiteral("xmadeen") + n, text(l.xdebit));
        q.bind(QStringLiteral("xdaeen") + n, text(l.xcredit));
        q.bind(QStringLiteral("gl") + n, l.glxcurr);
        q.bind(QStringLiteral("chq") + n, l.chqflg);
        q.bind(QStringLiteral("seqsn") + n, orNull(l.seqsn, QMetaType::fromType<qint64>()));
        q.bind(QStringLiteral("rec") + n, l.reconcil);
        q.bind(QStringLiteral("tag") + n, l.tag1x);
    }
    q.exec();
}

void numberServiceRows(const core::Context& ctx, qint64 usn, qint64 tr, qint64 seqsn)
{
    if (usn <= 0)
        throw std::invalid_argument("a service's rows are numbered by its usn");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE agentmove a JOIN vendorstatment v ON v.usn = a.usn "
                            "SET a.tr = :tr, a.seqsn = :seq, v.tr = :tr, v.seqsn = :seq WHERE a.usn = :usn"));
    q.bind(QStringLiteral("tr"), tr).bind(QStringLiteral("seq"), seqsn).bind(QStringLiteral("usn"), usn);
    q.exec();
}

quint64 rewriteServiceCustomerRow(const core::Context& ctx, qint64 usn, const CustomerRow& r, bool withParty,
                                  bool approval)
{
    if (usn <= 0)
        throw std::invalid_argument("a service's rows are found by its usn");
    const bool foreign = r.xcurr.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) != 0;
    const money::Amount amount =
        r.signedAmount ? *r.signedAmount : foreign && !r.credit.isZero() ? -r.amount : r.amount;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE agentmove SET XDate = :xdate, Docno = :ref, Debit = :debit, Credit = :credit, "
                            "xdebit = :xdebit, xcredit = :xcredit, amount = :amount, xcurr = :xcurr, xrate = :xrate, "
                            "Remarks = :remarks, Status = :status, paxage = :paxage, paxname = :paxname, "
                            "airlineid = :airline, srvcode = :code, tr = :tr") +
             (withParty ? QStringLiteral(", agentid = :agentid, GenAccno = :acc") : QString()) +
             (approval ? QStringLiteral(", rfstatus = :rf") : QString()) +
             QStringLiteral(" WHERE usn = :usn LIMIT 1"));
    q.bind(QStringLiteral("xdate"), r.xdate);
    q.bind(QStringLiteral("ref"), r.docno);
    q.bind(QStringLiteral("debit"), text(r.debit));
    q.bind(QStringLiteral("credit"), text(r.credit));
    q.bind(QStringLiteral("xdebit"), text(r.xdebit));
    q.bind(QStringLiteral("xcredit"), text(r.xcredit));
    q.bind(QStringLiteral("amount"), text(amount));
    q.bind(QStringLiteral("xcurr"), r.xcurr);
    q.bind(QStringLiteral("xrate"), r.xrate.toVariant());
    q.bind(QStringLiteral("remarks"), r.remarks);
    q.bind(QStringLiteral("status"), r.status);
    q.bind(QStringLiteral("paxage"), r.paxage);
    q.bind(QStringLiteral("paxname"), r.paxname);
    q.bind(QStringLiteral("airline"), r.airlineid);
    q.bind(QStringLiteral("code"), r.srvcode);
    q.bind(QStringLiteral("tr"), r.tr);
    if (withParty) {
        q.bind(QStringLiteral("agentid"), r.agentId);
        q.bind(QStringLiteral("acc"), r.accno);
    }
    if (approval)
        q.bind(QStringLiteral("rf"), r.rfstatus);
    q.bind(QStringLiteral("usn"), usn);
    return q.exec();
}

quint64 rewriteServiceVendorRow(const core::Context& ctx, qint64 usn, const VendorRow& r, bool withParty)
{
    if (usn <= 0)
        throw std::invalid_argument("a service's rows are found by its usn");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE vendorstatment SET vendorid = :vendorid, srvstype = :code, XDate = :xdate, "
                            "Docno = :ref, status = :status, Debit = :debit, Credit = :credit, xdebit = :xdebit, "
                            "xcredit = :xcredit, amount = :amount, xcurr = :xcurr, xrate = :xrate, "
                            "Description = :descr, tr = :tr, airlineid = :airline") +
             (withParty ? QStringLiteral(", Agentid = :agentid") : QString()) +
             QStringLiteral(" WHERE usn = :usn LIMIT 1"));
    q.bind(QStringLiteral("vendorid"), r.vendorId);
    q.bind(QStringLiteral("code"), r.srvstype);
    q.bind(QStringLiteral("xdate"), r.xdate);
    q.bind(QStringLiteral("ref"), r.docno);
    q.bind(QStringLiteral("status"), r.status);
    q.bind(QStringLiteral("debit"), text(r.debit));
    q.bind(QStringLiteral("credit"), text(r.credit));
    q.bind(QStringLiteral("xdebit"), text(r.xdebit));
    q.bind(QStringLiteral("xcredit"), text(r.xcredit));
    q.bind(QStringLiteral("amount"), text(r.amount));
    q.bind(QStringLiteral("xcurr"), r.xcurr);
    q.bind(QStringLiteral("xrate"), r.xrate.toVariant());
    q.bind(QStringLiteral("descr"), r.description);
    q.bind(QStringLiteral("tr"), r.tr);
    q.bind(QStringLiteral("airline"), r.airlineid ? QVariant(*r.airlineid) : QVariant(QMetaType::fromType<QString>()));
    if (withParty)
        q.bind(QStringLiteral("agentid"), r.agentId);
    q.bind(QStringLiteral("usn"), usn);
    return q.exec();
}

std::optional<EntryKey> removeServiceJournal(const core::Context& ctx, qint64 seqsn)
{
    if (seqsn <= 0)
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT EntityNo, Mon, Yr FROM details WHERE seqsn = :seq ORDER BY sn LIMIT 1 FOR UPDATE"));
    q.bind(QStringLiteral("seq"), seqsn);
    q.open();
    if (q.eof())
        return std::nullopt;
    const EntryKey key{q.field(0).asString().trimmed().toLongLong(), q.field(1).asString(), q.field(2).asString()};
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("DELETE FROM details WHERE seqsn = :seq"));
    q.bind(QStringLiteral("seq"), seqsn);
    q.exec();
    return key;
}

std::optional<qint64> customerOfAccount(const core::Context& ctx, const QString& accno)
{
    const auto customer = lookups::customerOfAccount(ctx.company(), accno);
    if (!customer)
        return std::nullopt;
    return customer->number.toLongLong();
}

bool isVendorAccount(const core::Context& ctx, const QString& accno)
{
    return lookups::vendorOfAccount(ctx.company(), accno).has_value();
}

} // namespace ledger
