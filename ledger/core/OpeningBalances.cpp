#include "ledger/core/OpeningBalances.h"

#include "platform/db/Db.h"
#include "shell/core/Numbers.h"

#include <QList>
#include <QTime>

namespace openbal {

namespace {

using money::Amount;
using money::Rate;
using ledger::EntryKey;
using ledger::Side;

const QString kOpenBalance = QStringLiteral("Open Balance");

bool isLocal(const core::Context& ctx, const QString& xcurr)
{
    return xcurr.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
}

bool accountInChart(const core::Context& ctx, const QString& accno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT ano FROM acclist WHERE ano = :a"));
    q.bind(QStringLiteral("a"), accno);
    q.open();
    return !q.eof();
}

// The party's own ledger account: the customer's or vendor's, or the
// account itself. Empty when the party is not on file.
struct PartyAccount {
    bool found = false;
    QString accno;
    qint64 number = 0;  // customer number or vendor code
};

PartyAccount partyAccount(const core::Context& ctx, Party party, const QString& no)
{
    PartyAccount p;
    vdb::Query q(ctx.company());
    bool ok = false;
    switch (party) {
    case Party::Customer:
        p.number = no.trimmed().toLongLong(&ok);
        if (!ok)
            return p;
        q.setSql(QStringLiteral("SELECT GenAccNo FROM agencies WHERE CAST(agencyid AS SIGNED) = :n"));
        q.bind(QStringLiteral("n"), p.number);
        break;
    case Party::Vendor:
        p.number = no.trimmed().toLongLong(&ok);
        if (!ok)
            return p;
        q.setSql(QStringLiteral("SELECT GLaccno FROM vendors WHERE code = :n"));
        q.bind(QStringLiteral("n"), p.number);
        break;
    case Party::Other:
        p.found = !no.trimmed().isEmpty() && accountInChart(ctx, no.trimmed());
        p.accno = no.trimmed();
        return p;
    }
    q.open();
    if (q.eof())
        return p;
    p.found = true;
    p.accno = q.field(0).asString().trimmed();
    return p;
}

struct OldLine {
    qint64 sn = 0;
    EntryKey key;
    QVariant costcenter;
    QString moredesc;
};

// The opened account's earlier opening lines in this currency, locked.
QList<OldLine> oldLines(const core::Context& ctx, const QString& accno, const QString& xcurr)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, EntityNo, Mon, Yr, costcenter, moredesc FROM details "
                            "WHERE AccNo = :a AND srvcode = :c AND xcurr = :x AND docno = :a "
                            "ORDER BY sn FOR UPDATE"));
    q.bind(QStringLiteral("a"), accno).bind(QStringLiteral("c"), kOpeningCode).bind(QStringLiteral("x"), xcurr);
    q.open();
    QList<OldLine> lines;
    for (; !q.eof(); q.next()) {
        OldLine l;
        l.sn = q.field(0).asInt64();
        l.key = {q.field(1).asInt64(), q.field(2).asString(), q.field(3).asString()};
        l.costcenter = q.field(4).asVariant();
        l.moredesc = q.field(5).asString();
        lines << l;
    }
    return lines;
}

// Writes the entry: the opened account on the balance's side, the offset
// account on the other. An earlier opening of the same account and currency
// is replaced; its number is kept while the entry stays in its month.
EntryKey writeEntry(const core::Context& ctx, const Input& in, const QString& accno, const Rate& rate,
                    const Amount& amount, const Amount& local)
{
    const QList<OldLine> old = oldLines(ctx, accno, in.xcurr);
    const QString mon = ledger::monthOf(in.date), yr = ledger::yearOf(in.date);
    for (const OldLine& l : old) {
        vdb::Query del(ctx.company());
        del.setSql(QStringLiteral("DELETE FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y "
                                  "AND srvcode = :c AND docno = :a"));
        del.bind(QStringLiteral("n"), l.key.entityNo).bind(QStringLiteral("m"), l.key.mon);
        del.bind(QStringLiteral("y"), l.key.yr).bind(QStringLiteral("c"), kOpeningCode);
        del.bind(QStringLiteral("a"), accno);
        del.exec();
    }
    // A number moved to another month would meet that month's own entries.
    const bool keep = !old.isEmpty() && old.first().key.mon == mon && old.first().key.yr == yr;
    const EntryKey key{keep ? old.first().key.entityNo
                            : core::drawNumber(ctx, core::NumberSequence::JournalEntry,
                                               core::NumberScope::month(mon, yr)),
                       mon, yr};

    const Side other = in.side == Side::Debit ? Side::Credit : Side::Debit;
    ledger::JournalLine line = ledger::JournalLine::posted(in.side, local, amount);
    line.key = key;
    line.xdate = in.date;
    line.accno = accno;
    line.description = in.description;
    line.moredesc = old.isEmpty() ? kOpenBalance : old.first().moredesc;
    line.docno = accno;
    line.costcenter = old.isEmpty() ? QVariant(ctx.officeId) : old.first().costcenter;
    line.srvcode = kOpeningCode;
    line.xcurr = in.xcurr;
    line.xrate = rate;
    line.glxcurr = ctx.localCurrency;
    if (!old.isEmpty())
        line.sn = old.first().sn;
    ledger::writeJournalLine(ctx, line);

    ledger::JournalLine offset = ledger::JournalLine::posted(other, local, amount);
    offset.key = key;
    offset.xdate = in.date;
    offset.accno = in.offsetAccno.trimmed();
    offset.description = in.description;
    offset.moredesc = kOpenBalance;
    offset.docno = accno;  // the opened account: the entry is found by it
    offset.costcenter = line.costcenter;
    offset.srvcode = kOpeningCode;
    offset.xcurr = in.xcurr;
    offset.xrate = rate;
    offset.glxcurr = ctx.localCurrency;
    ledger::writeJournalLine(ctx, offset);
    return key;
}

// The context of the operator, branch and company that wrote a row: a
// rewritten ledger row keeps them.
core::Context keptContext(const core::Context& ctx, const QVariant& opid, const QVariant& comp,
                          const QVariant& office)
{
    core::Context k = ctx;
    if (opid.isValid() && !opid.isNull())
        k.operatorId = opid.toString();
    if (comp.isValid() && !comp.isNull())
        k.compId = comp.toInt();
    if (office.isValid() && !office.isNull())
        k.officeId = office.toInt();
    return k;
}

void writeCustomer(const core::Context& ctx, const Input& in, qint64 agentId, const QString& accno, const Rate& rate,
                   const Amount& amount, const Amount& local)
{
    ledger::CustomerRow r;
    r.agentId = agentId;
    r.accno = accno;
    r.docno = accno;
    r.remarks = QStringLiteral("0");
    r.paxname = in.description;
    r.grandtot = amount;
    core::Context writer = ctx;

    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT GenAccno, Docno, paxname, grandtot, OpID, GenCompID, GenOfficeID FROM agentmove "
                            "WHERE agentid = :id AND srvcode = :c AND xcurr = :x ORDER BY sn FOR UPDATE"));
    q.bind(QStringLiteral("id"), agentId).bind(QStringLiteral("c"), kOpeningCode).bind(QStringLiteral("x"), in.xcurr);
    q.open();
    if (!q.eof()) {
        r.accno = q.field(0).asString();
        r.docno = q.field(1).asString();
        r.paxname = q.field(2).asString();
        r.grandtot = Amount::of(q.field(3), ctx.places);
        writer = keptContext(ctx, q.field(4).asVariant(), q.field(5).asVariant(), q.field(6).asVariant());
        q.close();
        vdb::Query del(ctx.company());
        del.setSql(QStringLiteral("DELETE FROM agentmove WHERE agentid = :id AND srvcode = :c AND xcurr = :x"));
        del.bind(QStringLiteral("id"), agentId).bind(QStringLiteral("c"), kOpeningCode);
        del.bind(QStringLiteral("x"), in.xcurr);
        del.exec();
    }
    r.xdate = in.date;
    r.debit = in.side == Side::Debit ? local : ctx.zero();
    r.credit = in.side == Side::Credit ? local : ctx.zero();
    r.srvcode = kOpeningCode;
    r.xcurr = in.xcurr;
    r.xrate = rate;
    r.amount = amount;
    r.routex = kOpenBalance;
    r.airlineid = QString();
    ledger::writeCustomerRow(writer, r);
}

void writeVendor(const core::Context& ctx, const Input& in, qint64 code, qint64 vendorAcc, const Rate& rate,
                 const Amount& amount, const Amount& local)
{
    ledger::VendorRow r;
    r.vendorId = vendorAcc;
    r.agentId = vendorAcc;
    r.docno = QString::number(code);
    r.description = in.description;
    r.status = QStringLiteral("NW");
    core::Context writer = ctx;

    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT Agentid, Docno, Description, officeid FROM vendorstatment "
                            "WHERE vendorid = :id AND srvstype = :c AND xcurr = :x ORDER BY sn FOR UPDATE"));
    q.bind(QStringLiteral("id"), vendorAcc).bind(QStringLiteral("c"), kOpeningCode).bind(QStringLiteral("x"), in.xcurr);
    q.open();
    if (!q.eof()) {
        r.agentId = q.field(0).asInt64();
        r.docno = q.field(1).asString();
        r.description = q.field(2).asString();
        writer = keptContext(ctx, QVariant(), QVariant(), q.field(3).asVariant());
        q.close();
        vdb::Query del(ctx.company());
        del.setSql(QStringLiteral("DELETE FROM vendorstatment WHERE vendorid = :id AND srvstype = :c AND xcurr = :x"));
        del.bind(QStringLiteral("id"), vendorAcc).bind(QStringLiteral("c"), kOpeningCode);
        del.bind(QStringLiteral("x"), in.xcurr);
        del.exec();
    }
    r.srvstype = kOpeningCode;
    r.xdate = in.date;
    r.debit = in.side == Side::Debit ? local : ctx.zero();
    r.credit = in.side == Side::Credit ? local : ctx.zero();
    r.xcurr = in.xcurr;
    r.xrate = rate;
    // Positive on both sides, as a service gives a vendor's credit.
    r.amount = amount;
    ledger::writeVendorRow(writer, r);
}

// One voucher row numbered 99999 of the balance's kind; an earlier one of
// either kind for the account and currency goes, so the vouchers say what
// the journal says.
void writeVoucher(const core::Context& ctx, const Input& in, const QString& accno, const Rate& rate,
                  const Amount& amount)
{
    vdb::Query del(ctx.company());
    del.setSql(QStringLiteral("DELETE FROM receipt WHERE receiptno = :no AND srvcode = :c AND fracc = :a AND xcurr = :x"));
    del.bind(QStringLiteral("no"), kVoucherNo).bind(QStringLiteral("c"), kOpeningCode);
    del.bind(QStringLiteral("a"), accno).bind(QStringLiteral("x"), in.xcurr);
    del.exec();
    vdb::Query del2(ctx.company());
    del2.setSql(QStringLiteral("DELETE FROM paidout WHERE returnno = :no AND srvcode = :c AND fracc = :a AND xcurr = :x"));
    del2.bind(QStringLiteral("no"), kVoucherNo).bind(QStringLiteral("c"), kOpeningCode);
    del2.bind(QStringLiteral("a"), accno).bind(QStringLiteral("x"), in.xcurr);
    del2.exec();

    const QTime now = ctx.workstationNow().time();
    vdb::Query q(ctx.company());
    if (in.side == Side::Debit) {
        q.setSql(QStringLiteral(
            "INSERT INTO receipt (receiptno, srvcode, servcode, xdate, duedate, xtime, docno, name, description, "
            "xmoney, amount, PType, bank, chequeno, clientbankaccno, fracc, toacc, glaccno, opid, usersign, compid, "
            "officeid, invoce_no, xcurr, toxcurr, xrate, xstatus, chqflg, seqsn) "
            "VALUES (:no, :c, :cs, :d, :d, :t, 'Client', :n, :n, :m, :m, 0, '', '', '0', :a, :a, :a, 0, :u, :comp, "
            ":off, 0, :x, :x, :r, 'NW', 0, 0)"));
        q.bind(QStringLiteral("cs"), QString::number(kOpeningCode));
        q.bind(QStringLiteral("n"), QStringLiteral("رصيد مرحل"));
    } else {
        q.setSql(QStringLiteral(
            "INSERT INTO paidout (returnno, srvcode, xdate, xtime, docno, name, description, xmoney, amount, PType, "
            "bank, chequeno, fracc, toacc, glaccno, opid, usersign, compid, officeid, cvstatus, invoce_no, status, "
            "xcurr, toxcurr, xrate, xstatus, seqsn) "
            "VALUES (:no, :c, :d, :t, '0', :n, :n, :m, :m, 0, '', '', :a, :a, :a, 0, :u, :comp, :off, 2, 0, 'GLP', "
            ":x, :x, :r, 'NW', 0)"));
        q.bind(QStringLiteral("n"), QStringLiteral("رصيد افتتاحي"));
    }
    q.bind(QStringLiteral("no"), kVoucherNo).bind(QStringLiteral("c"), kOpeningCode);
    q.bind(QStringLiteral("d"), in.date).bind(QStringLiteral("t"), now.toString(QStringLiteral("HH:mm:ss")));
    q.bind(QStringLiteral("m"), amount.toVariant()).bind(QStringLiteral("a"), accno);
    q.bind(QStringLiteral("u"), ctx.userSign).bind(QStringLiteral("comp"), ctx.compId);
    q.bind(QStringLiteral("off"), ctx.officeId).bind(QStringLiteral("x"), in.xcurr);
    q.bind(QStringLiteral("r"), rate.toVariant());
    q.exec();
}

void recordOffset(const core::Context& ctx, const QString& accno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("INSERT INTO openbalset (id, offsetacc) VALUES (1, :a) "
                            "ON DUPLICATE KEY UPDATE offsetacc = VALUES(offsetacc)"));
    q.bind(QStringLiteral("a"), accno);
    q.exec();
}

} // namespace

QString message(Refusal refusal, Party party)
{
    switch (refusal) {
    case Refusal::None: return QString();
    case Refusal::NoParty:
        return party == Party::Vendor ? QStringLiteral("يجب تحديد المزود بشكل صحيح")
                                      : QStringLiteral("يجب تحديد الجهة بشكل صحيح");
    case Refusal::NoAccount:
        return party == Party::Vendor ? QStringLiteral("لا يوجد حساب عام صحيح لهذا المزود")
                                      : QStringLiteral("لا يوجد حساب عام لهذه الجهة");
    case Refusal::NoAmount: return QStringLiteral("يجب تحديد القيمة بشكل صحيح");
    case Refusal::NoCurrency: return QStringLiteral("يجب تحديد العملة بشكل صحيح");
    case Refusal::NoRate: return QStringLiteral("يجب تحديد سعر الصرف بشكل صحيح");
    case Refusal::NoOffset: return QStringLiteral("يجب تحديد حساب الارصدة الافتتاحية المقابل بشكل صحيح");
    case Refusal::OffsetIsAccount: return QStringLiteral("الحساب المقابل لا يكون الحساب نفسه");
    case Refusal::PartyAccount:
        return QStringLiteral("هذا الحساب لعميل او مزود، ويضبط رصيده الافتتاحي من شاشة العملاء او المزودين");
    }
    return QString();
}

Rate rateOf(const core::Context& ctx, const QString& xcurr)
{
    if (isLocal(ctx, xcurr))
        return Rate::one();
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT xrate FROM exchangecurr WHERE fcurr = :f AND tcurr = :t"));
    q.bind(QStringLiteral("f"), xcurr.trimmed()).bind(QStringLiteral("t"), ctx.localCurrency.trimmed());
    q.open();
    return q.eof() ? Rate() : Rate::of(q.field(0));
}

QString offsetAccount(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT offsetacc FROM openbalset WHERE id = 1"));
    q.open();
    return q.eof() ? QString() : q.field(0).asString().trimmed();
}

Result save(const core::Context& ctx, const Input& in)
{
    Result r;
    auto refuse = [&](Refusal why) {
        r.refusal = why;
        return r;
    };
    if (in.partyNo.trimmed().isEmpty())
        return refuse(Refusal::NoParty);
    const std::optional<Amount> amount =
        in.amountText.trimmed().startsWith(QLatin1Char('-')) ? std::nullopt : Amount::parse(in.amountText.trimmed(), ctx.places);
    if (!amount)
        return refuse(Refusal::NoAmount);
    if (in.xcurr.trimmed().isEmpty())
        return refuse(Refusal::NoCurrency);
    const Rate rate = isLocal(ctx, in.xcurr) ? Rate::one() : in.rate;
    if (!rate.isPositive())
        return refuse(Refusal::NoRate);
    if (!in.date.isValid())
        throw std::invalid_argument("an opening balance needs a date");

    const PartyAccount party = partyAccount(ctx, in.party, in.partyNo);
    if (!party.found)
        return refuse(Refusal::NoParty);
    bool numeric = false;
    const qint64 vendorAcc = party.accno.toLongLong(&numeric);
    if (party.accno.isEmpty() || (in.party == Party::Vendor && !numeric))
        return refuse(Refusal::NoAccount);
    // The sub-ledgers follow the journal: a customer's or vendor's account
    // is opened only with its ledger row, from its own window.
    auto ledgerAccount = [&](const QString& accno) {
        return ledger::customerOfAccount(ctx, accno).has_value() || ledger::isVendorAccount(ctx, accno);
    };
    if (in.party == Party::Other && ledgerAccount(party.accno))
        return refuse(Refusal::PartyAccount);
    const QString offset = in.offsetAccno.trimmed();
    if (offset.isEmpty() || !accountInChart(ctx, offset) || ledgerAccount(offset))
        return refuse(Refusal::NoOffset);
    if (offset == party.accno)
        return refuse(Refusal::OffsetIsAccount);

    r.accno = party.accno;
    r.amount = *amount;
    r.local = amount->times(rate, ctx.places);
    Input input = in;
    input.xcurr = in.xcurr.trimmed();
    input.offsetAccno = offset;
    r.key = vdb::runInTransaction(ctx.company(), [&] {
        const EntryKey key = writeEntry(ctx, input, party.accno, rate, r.amount, r.local);
        switch (input.party) {
        case Party::Customer:
            writeCustomer(ctx, input, party.number, party.accno, rate, r.amount, r.local);
            break;
        case Party::Vendor:
            writeVendor(ctx, input, party.number, vendorAcc, rate, r.amount, r.local);
            break;
        case Party::Other:
            writeVoucher(ctx, input, party.accno, rate, r.amount);
            break;
        }
        recordOffset(ctx, offset);
        return key;
    });
    return r;
}

} // namespace openbal
