#include "cash/core/MoneyMovement.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "platform/db/SharedTexts.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/SaveRun.h"
#include "shell/core/ScratchTables.h"

#include <optional>
#include <utility>

namespace cash {

using money::Amount;

namespace {

const QString kTemplate = QStringLiteral("mmovement");

// Which side of a voucher the box is on.
enum class Side {
    Voucher,   // the box received (a receipt) or paid (a payment): fracc
    Transfer,  // the box is the target of another box's payment: toacc
};

// The optional conditions of a selection, each with its own parameter.
void addFilters(vdb::Query& q, const MovementSelection& s, Side side)
{
    if (!s.operatorSign.isEmpty()) {
        q.add(QStringLiteral(" and usersign = :op"));
        q.bind(QStringLiteral("op"), s.operatorSign);
    }
    if (s.branch) {
        q.add(QStringLiteral(" and officeid = :br"));
        q.bind(QStringLiteral("br"), *s.branch);
    }
    if (!s.account.isEmpty()) {
        q.add(QStringLiteral(" and glaccno = :acc"));
        q.bind(QStringLiteral("acc"), s.account);
    }
    if (s.restrictsBox()) {
        q.add(side == Side::Voucher ? QStringLiteral(" and fracc = :box") : QStringLiteral(" and toacc = :box"));
        q.bind(QStringLiteral("box"), s.box);
    }
    if (s.payType) {
        q.add(QStringLiteral(" and PType = :pt"));
        q.bind(QStringLiteral("pt"), *s.payType);
    }
    if (!s.accountCurrency.isEmpty()) {
        q.add(QStringLiteral(" and toxcurr = :cur2"));
        q.bind(QStringLiteral("cur2"), s.accountCurrency);
    }
}

// The payments whose account side is a cash box or bank account in the
// box currency: the box's incoming transfers, before or within a period.
void addTransferRule(vdb::Query& q, const core::Context& ctx)
{
    q.add(QStringLiteral(" and toxcurr = :cur and (glaccno like :cashacc or glaccno like :bankacc)"));
    q.bind(QStringLiteral("cashacc"), vdb::likeBeginning(ctx.settings.GenCashAcc));
    q.bind(QStringLiteral("bankacc"), vdb::likeBeginning(ctx.settings.GenBankAcc));
}

const QString kColumns = QStringLiteral(
    " (xstatus, XDATE, XTime, DESCRIPTION1, DESCRIPTION2, SALES, RECEIPTS, RRETURNS, glaccno, DocNo, OpID, MType, "
    "AgencyID, usersign, bank, chequeno, xcurr, xrate, amount, casaID, BranchID, RPStatus, JourNO, toxcurr, seqsn, "
    "CasaClosed)");

// The receipts (or the payments) of the box in the period, as lines of the
// movement; with `cheque`, only those whose cheque number begins with it.
void copyVouchers(const core::Context& ctx, const QString& table, const MovementSelection& s, bool receipts,
                  const std::optional<QString>& cheque = std::nullopt)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("INSERT INTO ") + table + kColumns);
    q.add(QStringLiteral("SELECT xstatus, xdate, xtime, name, description, 0, ")
          + (receipts ? QStringLiteral("COALESCE(xmoney, 0), 0, glaccno, receiptno")
                      : QStringLiteral("0, COALESCE(xmoney, 0), glaccno, returnno"))
          + QStringLiteral(", opid, PType, toacc, usersign, bank, chequeno, xcurr, xrate, amount, fracc, officeid, ")
          + (receipts ? QStringLiteral("1") : QStringLiteral("0"))
          + QStringLiteral(", invoce_no, toxcurr, seqsn, CasaClosed FROM ")
          + (receipts ? QStringLiteral("receipt") : QStringLiteral("paidout"))
          + QStringLiteral(" WHERE xdate >= :d1 AND xdate <= :d2 AND xcurr = :cur"));
    addFilters(q, s, Side::Voucher);
    if (cheque && !cheque->isEmpty()) {
        q.add(QStringLiteral(" and chequeno like :chq"));
        q.bind(QStringLiteral("chq"), vdb::likeBeginning(*cheque));
    }
    q.add(QStringLiteral(" ORDER BY sn"));
    q.bind(QStringLiteral("d1"), s.from);
    q.bind(QStringLiteral("d2"), s.to);
    q.bind(QStringLiteral("cur"), s.currency);
    q.exec();
}

void copyTransfers(const core::Context& ctx, const QString& table, const MovementSelection& s,
                   const FillStyle& style)
{
    // A transfer from a cash box shows the paying box as its account and
    // cash as its pay type; from a bank, its own.
    const QString account = style.transferOwnColumns
                                ? QStringLiteral("glaccno")
                                : QStringLiteral("CASE WHEN glaccno LIKE :fromcash THEN fracc ELSE glaccno END");
    const QString payType = style.transferOwnColumns
                                ? QStringLiteral("PType")
                                : QStringLiteral("CASE WHEN glaccno LIKE :fromcash THEN 0 ELSE PType END");
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("INSERT INTO ") + table + kColumns);
    q.add(QStringLiteral("SELECT 'VR', xdate, xtime, name, description, 0, ABS(COALESCE(amount, 0)), 0, ") + account
          + QStringLiteral(", returnno, opid, ") + payType
          + QStringLiteral(", toacc, usersign, bank, chequeno, toxcurr, xrate, ABS(amount), toacc, officeid, 0, "
                           "invoce_no, toxcurr, seqsn, CasaClosed FROM paidout WHERE xdate >= :d1 AND xdate <= :d2"));
    addTransferRule(q, ctx);
    addFilters(q, s, Side::Transfer);
    q.add(QStringLiteral(" ORDER BY sn"));
    if (!style.transferOwnColumns)
        q.bind(QStringLiteral("fromcash"), vdb::likeContaining(ctx.settings.GenCashAcc));
    q.bind(QStringLiteral("d1"), s.from);
    q.bind(QStringLiteral("d2"), s.to);
    q.bind(QStringLiteral("cur"), s.currency);
    q.exec();
}

// The box's balance before the first day, in the box currency: its
// receipts and payments, and the transfers into it, summed in one statement.
Amount openingBalance(const core::Context& ctx, const MovementSelection& s)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT (SELECT COALESCE(SUM(xmoney), 0) FROM receipt WHERE xdate < :d1 and xcurr = :cur"));
    addFilters(q, s, Side::Voucher);
    q.add(QStringLiteral(") + (SELECT COALESCE(SUM(ABS(amount)), 0) FROM paidout WHERE xdate < :d1"));
    addTransferRule(q, ctx);
    addFilters(q, s, Side::Transfer);
    q.add(QStringLiteral(") - (SELECT COALESCE(SUM(xmoney), 0) FROM paidout WHERE xdate < :d1 and xcurr = :cur"));
    addFilters(q, s, Side::Voucher);
    q.add(QStringLiteral(")"));
    q.bind(QStringLiteral("d1"), s.from);
    q.bind(QStringLiteral("cur"), s.currency);
    q.open();
    return q.eof() ? Amount() : Amount::of(q.field(0));
}

QString orderClause(const QString& orderBy)
{
    if (orderBy.isEmpty())
        return QStringLiteral(" ORDER BY a.id");
    for (const QString& c : movementSortColumns())
        if (c.compare(orderBy, Qt::CaseInsensitive) == 0) {
            const QString column = c == QLatin1String("MTYPE") ? QStringLiteral("COALESCE(b.Pname, a.MType)")
                                                                : QStringLiteral("a.") + c;
            return QStringLiteral(" ORDER BY ") + column + QStringLiteral(", a.id");
        }
    throw std::invalid_argument("the movement has no column " + orderBy.toStdString());
}

void emptyTable(const core::Context& ctx, const QString& table)
{
    ctx.company().execute(QStringLiteral("DELETE FROM ") + table);
}

constexpr unsigned kNoSuchTable = 1146;

// Runs a fill; a workstation whose table is missing gets it made (outside
// the fill's transaction, which a table's creation would end) and the fill
// runs again. Asking for the table before every fill cost a statement each.
template <class Fill>
auto withTable(const core::Context& ctx, Fill&& fill) -> decltype(fill(QString()))
{
    const QString table = movementTable(ctx);
    try {
        return fill(table);
    } catch (const vdb::DbError& e) {
        if (e.code() != kNoSuchTable || ctx.company().inTransaction())
            throw;
    }
    core::ensureScratchTable(ctx.company(), kTemplate, ctx.scratchSuffix);
    return fill(table);
}

// Runs a fill in one transaction that reads the vouchers without locking
// them: at the default level an INSERT … SELECT keeps shared locks on the
// voucher rows and gaps it copied until it commits, and a cashier saving
// into the same box and days would wait for the view.
template <class Result, class Work>
Result fillTransaction(vdb::Connection& c, Work&& work)
{
    if (c.inTransaction())
        return core::saveInTransaction<Result>(c, std::forward<Work>(work));
    c.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    vdb::Transaction trx(c);
    Result r = core::saveInTransaction<Result>(c, std::forward<Work>(work));
    trx.commit();
    return r;
}

template <class Result>
Result refusedWith(const core::Outcome<>& r)
{
    return Result::refusedAs(r);
}

} // namespace

QString movementTable(const core::Context& ctx) { return core::scratchTableName(kTemplate, ctx.scratchSuffix); }

const QStringList& movementSortColumns()
{
    static const QStringList columns = {
        QStringLiteral("XDATE"),    QStringLiteral("usersign"),     QStringLiteral("glaccno"),
        QStringLiteral("AgencyID"), QStringLiteral("casaID"),       QStringLiteral("DocNo"),
        QStringLiteral("xcurr"),    QStringLiteral("toxcurr"),      QStringLiteral("xstatus"),
        QStringLiteral("RECEIPTS"), QStringLiteral("RRETURNS"),     QStringLiteral("MTYPE"),
        QStringLiteral("DESCRIPTION1"), QStringLiteral("DESCRIPTION2"), QStringLiteral("chequeno"),
        QStringLiteral("bank"),     QStringLiteral("OpID"),         QStringLiteral("JourNO"),
        QStringLiteral("CasaClosed")};
    return columns;
}

core::Outcome<> checkSelection(const core::Context& ctx, const MovementSelection& s)
{
    using R = core::Outcome<>;
    if (s.currency.trimmed().isEmpty())
        return R::refuse(MovementRefusal::NoCurrency, QStringLiteral("يجب تحديد العملة المطلوبة"),
                         QStringLiteral("XE7"), core::Severity::Error);
    if (s.boxName.isEmpty() && ctx.operatorLevel != 4)
        return R::refuse(MovementRefusal::NoBox, QStringLiteral("يجب تحديد الخزينة المطلوبة"), QStringLiteral("EE7"),
                         core::Severity::Error);
    // Without "خزينة" the vouchers of every box are read: only for an
    // operator who may see every box.
    if (!core::MaySeeCasa(ctx, s.box) || (!s.boxOnly && !core::MaySeeEveryCasa(ctx)))
        return R::refuse(MovementRefusal::NoRight, QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"),
                         QString(), core::Severity::Error);
    return R::done({});
}

QVector<MovementLine> readMovement(const core::Context& ctx, const QString& orderBy)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
                 "SELECT a.id, a.xstatus, a.XDATE, a.XTime, a.DESCRIPTION1, a.DESCRIPTION2, a.RECEIPTS, a.RRETURNS, "
                 "a.glaccno, a.DocNo, a.OpID, a.MType, COALESCE(b.Pname, a.MType), a.AgencyID, a.usersign, a.bank, "
                 "a.chequeno, a.xcurr, a.xrate, a.amount, a.casaID, a.BranchID, a.RPStatus, a.JourNO, a.toxcurr, "
                 "a.seqsn, a.CasaClosed FROM ")
             + movementTable(ctx) + QStringLiteral(" a LEFT JOIN paymethods b ON b.PType = a.MType")
             + orderClause(orderBy));
    q.open();
    vdb::SharedTexts texts;
    QVector<MovementLine> lines;
    lines.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        MovementLine l;
        l.id = q.field(0).asInt64();
        l.status = texts(q.field(1));
        l.date = q.field(2).asDate();
        l.time = QTime::fromString(q.field(3).asString(), QStringLiteral("hh:mm:ss"));
        l.description1 = q.field(4).asString();
        l.description2 = q.field(5).asString();
        l.receipts = Amount::of(q.field(6));
        l.payments = Amount::of(q.field(7));
        l.account = texts(q.field(8));
        l.docNo = q.field(9).asInt64();
        l.opId = texts(q.field(10));
        l.payType = q.field(11).asInteger();
        l.payTypeName = texts(q.field(12));
        l.agencyId = texts(q.field(13));
        l.userSign = texts(q.field(14));
        l.bank = texts(q.field(15));
        l.chequeNo = q.field(16).asString();
        l.currency = texts(q.field(17));
        l.rate = money::Rate::of(q.field(18));
        l.amount = Amount::of(q.field(19));
        l.casaId = texts(q.field(20));
        l.branchId = q.field(21).asInteger();
        l.receipt = q.field(22).asInteger() != 0;
        l.journalNo = q.field(23).asInt64();
        l.accountCurrency = texts(q.field(24));
        l.seqsn = q.field(25).asInt64();
        l.closed = q.field(26).asInteger() != 0;
        lines.append(std::move(l));
    }
    return lines;
}

core::Outcome<Movement> showMovement(const core::Context& ctx, const MovementSelection& s, const FillStyle& style)
{
    using R = core::Outcome<Movement>;
    // An unknown column is refused before anything is read or written.
    orderClause(style.orderBy);
    const auto checked = checkSelection(ctx, s);
    if (checked.refused() && checked.reasonAs<MovementRefusal>() != MovementRefusal::NoRight)
        return refusedWith<R>(checked);
    if (checked.refused()) {
        // What the operator may not view does not stay on the workstation.
        withTable(ctx, [&](const QString& table) { emptyTable(ctx, table); });
        return refusedWith<R>(checked);
    }
    return withTable(ctx, [&](const QString& table) {
        return fillTransaction<R>(ctx.company(), [&] {
            Movement m;
            emptyTable(ctx, table);
            m.totals.opening = openingBalance(ctx, s);
            if (s.lines != MovementLines::Payments)
                copyVouchers(ctx, table, s, true);
            if (s.lines != MovementLines::Receipts) {
                copyVouchers(ctx, table, s, false);
                copyTransfers(ctx, table, s, style);
            }
            core::faultPoint("mmovement");
            m.lines = readMovement(ctx, style.orderBy);
            Amount in, out;
            for (const MovementLine& l : std::as_const(m.lines)) {
                in += l.receipts;
                out += l.payments;
            }
            m.totals.receipts = in;
            m.totals.payments = out;
            m.totals.net = in - out;
            m.totals.balance = m.totals.opening + m.totals.net;
            return R::done(std::move(m));
        });
    });
}

core::Outcome<QVector<MovementLine>> searchCheques(const core::Context& ctx, const MovementSelection& s,
                                                   const QString& cheque)
{
    using R = core::Outcome<QVector<MovementLine>>;
    const auto checked = checkSelection(ctx, s);
    if (checked.refused())
        return refusedWith<R>(checked);
    return withTable(ctx, [&](const QString& table) {
        return fillTransaction<R>(ctx.company(), [&] {
            emptyTable(ctx, table);
            copyVouchers(ctx, table, s, true, cheque);
            copyVouchers(ctx, table, s, false, cheque);
            return R::done(readMovement(ctx));
        });
    });
}

QString operatorName(const core::Context& ctx, const QString& sign)
{
    vdb::Query q(ctx.operators());
    q.setSql(QStringLiteral("SELECT username FROM login WHERE usersign = :x1"));
    q.bind(QStringLiteral("x1"), sign);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QString lockWarning()
{
    return QStringLiteral("في حال اقفال الخزينة لن تتمكن من اجراء اي تعديل على الايصالات المقفلة");
}

QString lockedMessage(bool lock)
{
    return lock ? QStringLiteral("تم اقفال هذه الفترة") : QStringLiteral("تم الغاء اقفال هذه الفترة");
}

QString lockOperation(bool lock)
{
    return lock ? QStringLiteral("اقفال فترة خزينة") : QStringLiteral("الغاء اقفال فترة خزينة");
}

core::Outcome<> lockPeriod(const core::Context& ctx, const MovementSelection& s, bool lock)
{
    using R = core::Outcome<>;
    // A box's period is locked and opened again by the administrator only
    // (his menu holds the form), whatever road calls it.
    if (!ctx.rights.IsVantoroAdmin)
        return R::refuse(MovementRefusal::NoRight, QStringLiteral("هذا العمل لمدير النظام فقط"), {},
                         core::Severity::Error);
    const R checked = checkSelection(ctx, s);
    if (checked.refused())
        return checked;
    return R::ask(lockWarning(), [&ctx, s, lock](bool yes) {
        if (!yes)
            return R::refuse(MovementRefusal::Declined, QString());
        return core::saveInTransaction<R>(ctx.company(), [&] {
            // The receipts and payments that "الكل" lists of the box; its
            // incoming transfers are other boxes' payments. Found by a read
            // that locks nothing, then locked by their keys and read again
            // there as they stand (one moved out of the period meanwhile is
            // left), and marked by their keys: a write along the dates
            // reads, and waits for, the box's first voucher after the
            // period, which a cashier may hold. Never found by a locking
            // read along the dates: at REPEATABLE READ it held the gaps of
            // the period, where an opening of the box, holding the box's
            // other voucher that the lock then waited for, put its own.
            int marked = 0;
            for (const QString& table : {QStringLiteral("receipt"), QStringLiteral("paidout")}) {
                core::faultPoint(table);
                const auto vouchers = [&](vdb::Query& q, const QString& from, const QString& keys) {
                    q.add(QStringLiteral("SELECT sn FROM ") + table + from +
                          QStringLiteral(" WHERE xdate >= :d1 AND xdate <= :d2 AND xcurr = :cur") + keys);
                    addFilters(q, s, Side::Voucher);
                    q.bind(QStringLiteral("d1"), s.from);
                    q.bind(QStringLiteral("d2"), s.to);
                    q.bind(QStringLiteral("cur"), s.currency);
                };
                QList<qint64> keys;
                {
                    vdb::Query find(ctx.company());
                    vouchers(find, QString(), QString());
                    find.open();
                    for (; !find.eof(); find.next())
                        keys << find.field(0).asInt64();
                }
                if (keys.isEmpty())
                    continue;
                {
                    vdb::Query lock(ctx.company());
                    vouchers(lock, QStringLiteral(" FORCE INDEX (PRIMARY)"),
                             QStringLiteral(" AND sn IN (%1)").arg(ledger::keyList(keys)));
                    lock.add(QStringLiteral(" ORDER BY sn FOR UPDATE"));
                    lock.open();
                    keys.clear();
                    for (; !lock.eof(); lock.next())
                        keys << lock.field(0).asInt64();
                }
                if (keys.isEmpty())
                    continue;
                ctx.company().execute(QStringLiteral("UPDATE %1 SET CasaClosed = %2 WHERE sn IN (%3)")
                                          .arg(table)
                                          .arg(lock ? 1 : 0)
                                          .arg(ledger::keyList(keys)));
                marked += static_cast<int>(keys.size());
            }
            // Who locked or opened which box's period, in the change's own
            // transaction: the box (every box when none was chosen), the
            // period, the currency and the vouchers marked.
            const QString day = QStringLiteral("dd/MM/yyyy");
            core::WriteTrace(ctx, lockOperation(lock), s.restrictsBox() ? s.box : QStringLiteral("كل الخزائن"),
                             s.from.toString(day) + u'-' + s.to.toString(day),
                             s.currency + u' ' + QString::number(marked));
            R done = R::done({}, lockedMessage(lock));
            done.severity = core::Severity::Confirmation;
            return done;
        });
    });
}

} // namespace cash
