#include "ledger/core/LedgerRepair.h"

#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/Numbers.h"
#include "shell/core/VoucherRows.h"

#include <QSet>

#include <stdexcept>

namespace repair {

namespace {

const QString AuditOperation = QStringLiteral("اصلاح حساب جهة");
constexpr int OpeningBalanceCode = 22;

// The refusal of anyone but the administrator; none when he is one.
std::optional<core::Outcome<Result>> notTheAdministrator(const core::Context& ctx)
{
    if (ctx.rights.IsVantoroAdmin)
        return std::nullopt;
    return core::Outcome<Result>::refuse(QStringLiteral("هذا العمل لمدير النظام فقط"), {}, core::Severity::Error);
}

bool inLedger(const core::Context& ctx, qint64 agentId, const QString& docno, int srvcode)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("select sn from agentmove where agentid = :x1 and Docno = :x2 and srvcode = :x3 limit 1"));
    q.bind(QStringLiteral("x1"), agentId);
    q.bind(QStringLiteral("x2"), docno);
    q.bind(QStringLiteral("x3"), srvcode);
    q.open();
    return !q.eof();
}

// A customer-ledger row the repair books, through the posting layer: a
// document of its own without journal lines.
void postRow(const core::Context& ctx, const ledger::CustomerRow& row)
{
    ledger::Posting posting(ctx, ledger::DocumentKey{row.docno, QVariant(), row.srvcode, row.xdate});
    posting.add(row);
    const auto written = posting.write(ledger::EntryKey{});
    if (!written.saved())
        throw std::logic_error("a ledger row without journal lines is never refused");
}

// A customer-ledger row in the local currency at rate one; the caller sets
// its amount, the side that moves.
ledger::CustomerRow localRow(const core::Context& ctx, qint64 agentId, const QString& accno, const QDate& xdate,
                             const QString& docno, const money::Amount& debit, const money::Amount& credit)
{
    ledger::CustomerRow row;
    row.agentId = agentId;
    row.accno = accno;
    row.xdate = xdate;
    row.docno = docno;
    row.debit = debit;
    row.credit = credit;
    row.xcurr = ctx.localCurrency;
    row.xrate = money::Rate::one();
    row.airlineid = QStringLiteral("0");
    return row;
}

struct Booking {
    const char* table;
    const char* select;
    QDate from, to;
    int srvcode;
    const char* what;
};

const Booking hotel{"reservations",
                    "select custid, xdate, voucher, lydamount, hotelname, opid, gencompid, guestname, reservcoid "
                    "from reservations where xdate >= :d1 and xdate <= :d2 order by xdate",
                    HotelFrom, HotelTo, HotelService, "hotel"};
const Booking insurance{"insurance",
                        "select custid, xdate, certificateno, amount, region, opid, gencompid, personname, vendorid "
                        "from insurance where xdate >= :d1 and xdate <= :d2 order by xdate",
                        InsuranceFrom, InsuranceTo, InsuranceService, "insurance"};

int countOf(const core::Context& ctx, const Booking& b)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("select count(*) from ") + QLatin1String(b.table) +
             QStringLiteral(" where xdate >= :d1 and xdate <= :d2"));
    q.bind(QStringLiteral("d1"), b.from);
    q.bind(QStringLiteral("d2"), b.to);
    q.open();
    return q.field(0).asInteger();
}

core::Outcome<Result> post(const core::Context& ctx, const Booking& b)
{
    if (auto refused = notTheAdministrator(ctx))
        return *refused;
    return core::Outcome<Result>::done(vdb::runInTransaction(ctx.company(), [&] {
        Result r;
        vdb::Query q(ctx.company());
        q.setSql(QString::fromLatin1(b.select));
        q.bind(QStringLiteral("d1"), b.from);
        q.bind(QStringLiteral("d2"), b.to);
        q.open();
        for (; !q.eof(); q.next()) {
            const qint64 customer = q.field(0).asInt64();
            const QString docno = q.field(2).asString();
            if (inLedger(ctx, customer, docno, b.srvcode)) {
                ++r.skipped;
                continue;
            }
            // The booking's own operator and company stay on its row.
            core::Context writer = ctx;
            writer.operatorId = q.field(5).asString();
            writer.compId = q.field(6).asInteger();
            ledger::CustomerRow row = localRow(ctx, customer, QStringLiteral("0"), q.field(1).asDate(), docno,
                                               money::Amount::of(q.field(3), ctx.places), ctx.zero());
            row.remarks = q.field(4).asString();
            row.paxname = q.field(7).asString();
            row.routex = q.field(8).asString();
            row.srvcode = b.srvcode;
            row.amount = row.debit;
            postRow(writer, row);
            ++r.written;
        }
        core::WriteTrace(ctx, AuditOperation, QString::fromLatin1(b.what), QString::number(r.written),
                         QString::number(r.skipped));
        return r;
    }));
}

} // namespace

std::optional<Customer> findCustomer(const core::Context& ctx, qint64 agencyId)
{
    vdb::Query q(ctx.company());
    // Customer numbers are text compared as numbers ("0101" is customer 101).
    q.setSql(QStringLiteral("Select AgencyID, Agency, GenAccNo From agencies Where cast(AgencyID as signed)= :X1"));
    q.bind(QStringLiteral("X1"), agencyId);
    q.open();
    if (q.eof())
        return std::nullopt;
    return Customer{agencyId, q.field(1).asString(), q.field(2).asString()};
}

namespace {

// A receipt voucher of the customer, with what finds its ledger rows.
struct Voucher {
    qint64 seqsn = 0;      // the operation serial; 0: saved before serials
    QDate xdate;
    QString receiptno;
    QString docno;         // the document number its own rows carry: box-000000
    QVariant officeId;     // its branch; null: none kept
    money::Amount xmoney;  // in the voucher's currency
    QString name;
    QString xcurr;
    money::Rate xrate;     // local currency per unit of xcurr
};

// The customer's receipt vouchers (core::customerReceiptCondition). A
// box's own opening balance (a note into the box) names the box there,
// and an opening balance's voucher (srvcode 22) keeps its own ledger row;
// a voided voucher stays as its void left it.
QVector<Voucher> receiptsOf(const core::Context& ctx, qint64 agencyId)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT r.xdate, r.receiptno, r.xmoney, r.name, r.xcurr, r.xrate, r.seqsn, r.fracc, "
                            "r.officeid FROM receipt r WHERE ") +
             core::customerReceiptCondition(QStringLiteral("r"), QStringLiteral("x1")) +
             QStringLiteral(" AND r.toacc <> IFNULL(r.fracc, '') AND r.srvcode <> :x2 "
                            "AND IFNULL(r.xstatus, '') <> 'VO' ORDER BY r.sn"));
    q.bind(QStringLiteral("x1"), agencyId);
    q.bind(QStringLiteral("x2"), OpeningBalanceCode);
    q.open();
    QVector<Voucher> out;
    for (; !q.eof(); q.next()) {
        Voucher v;
        v.xdate = q.field(0).asDate();
        v.receiptno = q.field(1).asString();
        v.xmoney = money::Amount::of(q.field(2), ctx.places);
        v.name = q.field(3).asString();
        // A voucher without a currency is one of the local currency.
        v.xcurr = q.field(4).asString().trimmed();
        if (v.xcurr.isEmpty())
            v.xcurr = ctx.localCurrency;
        v.xrate = money::Rate::one();
        if (v.xcurr != ctx.localCurrency) {
            v.xrate = money::Rate::of(q.field(5));
            // Booking a foreign payment at some guessed rate would put a
            // wrong local value on the customer: refuse.
            if (v.xrate.isZero())
                throw std::runtime_error(QStringLiteral("ايصال القبض رقم %1 بعملة %2 بلا سعر صرف: لم يتغير شيء")
                                             .arg(v.receiptno, v.xcurr)
                                             .toStdString());
        }
        v.seqsn = q.field(6).asInt64();
        const QString box = q.field(7).asString().trimmed();
        v.docno = box.isEmpty() ? v.receiptno : box + QLatin1Char('-') + core::sixDigits(q.field(1).asInt64());
        v.officeId = q.field(8).asVariant();
        out.append(std::move(v));
    }
    return out;
}

// The customer's ledger rows of the voucher, locked: by its serial, or for
// a voucher saved before serials among the customer's credit rows without
// one, by its document number (the box's, or the bare number an earlier
// repair wrote).
QList<qint64> rowsOf(const core::Context& ctx, qint64 agencyId, const Voucher& v)
{
    vdb::Query q(ctx.company());
    if (v.seqsn > 0) {
        q.setSql(QStringLiteral("SELECT sn FROM agentmove WHERE agentid = :a AND seqsn = :s AND srvcode = 4 "
                                "ORDER BY sn FOR UPDATE"));
        q.bind(QStringLiteral("s"), v.seqsn);
    } else {
        q.setSql(QStringLiteral("SELECT sn FROM agentmove WHERE agentid = :a AND IFNULL(seqsn, 0) = 0 "
                                "AND (srvcode IS NULL OR srvcode IN (0, 4)) AND Credit <> 0 "
                                "AND Docno IN (:d1, :d2) ORDER BY sn FOR UPDATE"));
        q.bind(QStringLiteral("d1"), v.docno);
        q.bind(QStringLiteral("d2"), v.receiptno);
    }
    q.bind(QStringLiteral("a"), agencyId);
    q.open();
    QList<qint64> sns;
    for (; !q.eof(); q.next())
        sns << q.field(0).asInt64();
    return sns;
}

} // namespace

core::Outcome<Result> repostReceipts(const core::Context& ctx, const Customer& customer)
{
    if (auto refused = notTheAdministrator(ctx))
        return *refused;
    return core::Outcome<Result>::done(vdb::runInTransaction(ctx.company(), [&] {
        Result r;
        const QVector<Voucher> vouchers = receiptsOf(ctx, customer.agencyId);

        // Each voucher's own rows go. A voucher without a serial names its
        // rows by a number that another box's voucher may carry too: where
        // its number finds more than one row, or a row another voucher
        // found, which row is whose cannot be told, and nothing changes.
        QList<qint64> replaced;
        QSet<qint64> taken;
        for (const Voucher& v : vouchers) {
            const QList<qint64> own = rowsOf(ctx, customer.agencyId, v);
            const bool ambiguous =
                v.seqsn <= 0 && (own.size() > 1 || (own.size() == 1 && taken.contains(own.first())));
            if (ambiguous)
                throw std::runtime_error(
                    QStringLiteral("ايصال القبض رقم %1 بلا رقم عملية وللجهة اكثر من قيد بهذا الرقم: لم يتغير شيء")
                        .arg(v.receiptno)
                        .toStdString());
            for (qint64 sn : own)
                if (!taken.contains(sn)) {
                    taken.insert(sn);
                    replaced << sn;
                }
        }
        r.removed += int(ledger::removeCustomerRows(ctx, ledger::RowSelection::ofRows(replaced)));

        for (const Voucher& v : vouchers) {
            // The credit in the local currency is the voucher's amount at
            // its own rate; the row keeps the amount in the voucher's
            // currency, and the voucher's serial and branch that find it.
            ledger::CustomerRow row = localRow(ctx, customer.agencyId, customer.account, v.xdate, v.docno,
                                               ctx.zero(), v.xmoney.times(v.xrate, ctx.places));
            row.paxname = v.name;
            row.srvcode = 4;
            row.xcurr = v.xcurr;
            row.xrate = v.xrate;
            row.amount = v.xmoney;
            row.xcredit = v.xmoney;
            row.seqsn = v.seqsn;
            if (!v.officeId.isNull())
                row.officeId = v.officeId.toInt();
            postRow(ctx, row);
            ++r.written;
        }
        core::WriteTrace(ctx, AuditOperation, QString::number(customer.agencyId), QString::number(r.written),
                         QString::number(r.removed));
        return r;
    }));
}

int countHotelBookings(const core::Context& ctx) { return countOf(ctx, hotel); }
core::Outcome<Result> postHotelBookings(const core::Context& ctx) { return post(ctx, hotel); }
int countInsurance(const core::Context& ctx) { return countOf(ctx, insurance); }
core::Outcome<Result> postInsurance(const core::Context& ctx) { return post(ctx, insurance); }

} // namespace repair
