#include "ledger/core/LedgerRepair.h"

#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"

#include <QSet>

#include <stdexcept>

namespace repair {

namespace {

const QString AuditOperation = QStringLiteral("اصلاح حساب جهة");
constexpr int OpeningBalanceCode = 22;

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

Result post(const core::Context& ctx, const Booking& b)
{
    return vdb::runInTransaction(ctx.company(), [&] {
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
    });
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

Result repostReceipts(const core::Context& ctx, const Customer& customer)
{
    return vdb::runInTransaction(ctx.company(), [&] {
        Result r;
        struct Voucher {
            QDate xdate;
            QString receiptno;
            money::Amount xmoney;  // in the voucher's currency
            QString name;
            QString xcurr;
            money::Rate xrate;     // local currency per unit of xcurr
        };
        QVector<Voucher> vouchers;
        QSet<QString> numbers;
        if (!customer.account.isEmpty()) {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("Select a.toacc, a.xdate, a.receiptno, a.xmoney, a.name, a.docno, a.xcurr, a.xrate"
                                    " From receipt a "
                                    "where a.toacc= :x1 and (a.srvcode is null or a.srvcode <> :x2) order by a.sn"));
            // An opening balance keeps its own ledger row; its voucher is no payment.
            q.bind(QStringLiteral("x2"), OpeningBalanceCode);
            q.bind(QStringLiteral("x1"), customer.account);
            q.open();
            for (; !q.eof(); q.next()) {
                // A voucher without a currency is one of the local currency.
                QString xcurr = q.field(6).asString().trimmed();
                if (xcurr.isEmpty())
                    xcurr = ctx.localCurrency;
                money::Rate rate = money::Rate::one();
                if (xcurr != ctx.localCurrency) {
                    rate = money::Rate::of(q.field(7));
                    // Booking a foreign payment at some guessed rate would
                    // put a wrong local value on the customer: refuse.
                    if (rate.isZero())
                        throw std::runtime_error(QStringLiteral("ايصال القبض رقم %1 بعملة %2 بلا سعر صرف: لم يتغير شيء")
                                                     .arg(q.field(2).asString(), xcurr)
                                                     .toStdString());
                }
                vouchers.append({q.field(1).asDate(), q.field(2).asString(),
                                 money::Amount::of(q.field(3), ctx.places), q.field(4).asString(), xcurr, rate});
                numbers.insert(q.field(2).asString());
            }
        }

        vdb::Query rows(ctx.company());
        rows.setSql(QStringLiteral("select sn, Docno from agentmove where agentid = :x1 and Credit <> 0 "
                                "and (srvcode is null or srvcode in (0, 4)) for update"));
        rows.bind(QStringLiteral("x1"), customer.agencyId);
        rows.open();
        QList<qint64> replaced;
        for (; !rows.eof(); rows.next())
            if (numbers.contains(rows.field(1).asString()))
                replaced << rows.field(0).asInt64();
        rows.close();
        r.removed += int(ledger::removeCustomerRows(ctx, ledger::RowSelection::ofRows(replaced)));

        for (const Voucher& v : vouchers) {
            // The credit in the local currency is the voucher's amount at
            // its own rate; the row keeps the amount in the voucher's currency.
            ledger::CustomerRow row = localRow(ctx, customer.agencyId, customer.account, v.xdate, v.receiptno,
                                               ctx.zero(), v.xmoney.times(v.xrate, ctx.places));
            row.paxname = v.name;
            row.srvcode = 4;
            row.xcurr = v.xcurr;
            row.xrate = v.xrate;
            row.amount = v.xmoney;
            row.xcredit = v.xmoney;
            postRow(ctx, row);
            ++r.written;
        }
        core::WriteTrace(ctx, AuditOperation, QString::number(customer.agencyId), QString::number(r.written),
                         QString::number(r.removed));
        return r;
    });
}

int countHotelBookings(const core::Context& ctx) { return countOf(ctx, hotel); }
Result postHotelBookings(const core::Context& ctx) { return post(ctx, hotel); }
int countInsurance(const core::Context& ctx) { return countOf(ctx, insurance); }
Result postInsurance(const core::Context& ctx) { return post(ctx, insurance); }

} // namespace repair
