#include "shell/core/Numbers.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace core {

namespace {
} // namespace

QString sixDigits(qint64 number)
{
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- save-time draw

namespace {

struct SequenceInfo {
    const char* name;          // the counter row's `seq`
    NumberScope::Kind scope;
    const char* maxSelect;     // largest number in use within the scope
    const char* numberInsert;  // the number table's insert, or nullptr
    // The company's stored routine that draws the number in one call (scope
    // values, then the number as an OUT parameter): drawNumber calls it, and
    // the statement of a save that draws its numbers as it writes its rows.
    const char* routine;
    // The routine serves several sequences and takes the sequence's name
    // first.
    bool routineNamesSequence = false;
};

// The routines that draw the numbers of several sequences, told apart by
// the sequence's name: those kept in a number table of their own, and the
// vouchers of a cash box.
const char* const kListed = "spDrawListed";
const char* const kBoxes = "spDrawBoxNo";

const SequenceInfo& infoOf(NumberSequence seq)
{
    using K = NumberScope::Kind;
    static const SequenceInfo table[] = {
        {"TR", K::Whole, "SELECT MAX(trsn) FROM trsn", "INSERT INTO trsn (trsn) VALUES (:n)", "spDrawTR"},
        {"ExtTR", K::Whole, "SELECT MAX(trsn) FROM extrsn", "INSERT INTO extrsn (trsn) VALUES (:n)", kListed, true},
        {"Refund", K::Whole, "SELECT MAX(rfsn) FROM rfsn", "INSERT INTO rfsn (rfsn) VALUES (:n)", kListed, true},
        {"Invoice", K::Whole, "SELECT MAX(invno) FROM invno", "INSERT INTO invno (invno) VALUES (:n)",
         kListed, true},
        {"Proforma", K::Whole, "SELECT MAX(invno) FROM proformainvno",
         "INSERT INTO proformainvno (invno) VALUES (:n)", kListed, true},
        {"Purchase", K::Whole, "SELECT MAX(invno) FROM purchno", "INSERT INTO purchno (invno) VALUES (:n)",
         kListed, true},
        {"Compromise", K::Whole, "SELECT MAX(sn) FROM compromisn", "INSERT INTO compromisn (sn) VALUES (:n)",
         kListed, true},
        {"InvCompromise", K::Whole, "SELECT MAX(sn) FROM invcompromisn",
         "INSERT INTO invcompromisn (sn) VALUES (:n)", kListed, true},
        {"VendorCompromise", K::Whole, "SELECT MAX(sn) FROM vendorcompromsn",
         "INSERT INTO vendorcompromsn (sn) VALUES (:n)", kListed, true},
        {"MultiPetty", K::Whole, "SELECT MAX(sn) FROM multipettysn", "INSERT INTO multipettysn (sn) VALUES (:n)",
         kListed, true},
        {"CreditNote", K::Whole, "SELECT MAX(sn) FROM creditnotesn", "INSERT INTO creditnotesn (sn) VALUES (:n)",
         kListed, true},
        {"DebitNote", K::Whole, "SELECT MAX(sn) FROM debitnotesn", "INSERT INTO debitnotesn (sn) VALUES (:n)",
         kListed, true},
        {"JournalEntry", K::Month, "SELECT MAX(EntityNo) FROM details WHERE Mon = :v0 AND Yr = :v1", nullptr,
         "spDrawEntry"},
        {"SubInvoice", K::Customer, "SELECT MAX(subinvno) FROM invoices WHERE custid = :v0", nullptr,
         "spDrawSubInvoiceNo"},
        // The box's largest number read down its index from the top, not
        // as MAX(): the kind left out is not in the index, and MAX() would
        // read (and lock) every voucher of the box.
        {"Receipt", K::CashAccount,
         "SELECT receiptNo FROM receipt WHERE officeid = :v0 AND xcurr = :v1 AND fracc = :v2 AND srvcode <> 22 "
         "ORDER BY receiptNo DESC LIMIT 1",
         nullptr, kBoxes, true},
        {"Paidout", K::CashAccount,
         "SELECT returnno FROM paidout WHERE officeid = :v0 AND xcurr = :v1 AND fracc = :v2 "
         "AND NOT (srvcode <=> 22) ORDER BY returnno DESC LIMIT 1",
         nullptr, kBoxes, true},
        {"Petty", K::Whole, "SELECT MAX(pettyid) FROM petty", nullptr, "spDrawPettyNo"},
        {"Claim", K::Whole, "SELECT MAX(Invoce_No) FROM requestsn", "INSERT INTO requestsn (Invoce_No) VALUES (:n)",
         kListed, true},
        {"InvoiceClaim", K::Whole, "SELECT MAX(Invoce_No) FROM invrequestsn",
         "INSERT INTO invrequestsn (Invoce_No) VALUES (:n)", kListed, true},
    };
    const auto i = std::size_t(seq);
    if (i >= std::size(table))
        throw std::invalid_argument("drawNumber: unknown sequence");
    return table[i];
}

qint64 largestInUse(vdb::Connection& conn, const SequenceInfo& info, const NumberScope& scope)
{
    vdb::Query q(conn);
    q.setSql(QLatin1String(info.maxSelect));
    const QVariantList& values = scope.values();
    for (int k = 0; k < values.size(); ++k)
        q.bind(QStringLiteral("v%1").arg(k), values[k]);
    q.open();
    // No row: none in use (the statements that read down an index give none).
    return q.eof() ? 0 : q.field(0).asInt64();
}

void checkScope(const SequenceInfo& info, const NumberScope& scope)
{
    if (scope.kind() != info.scope)
        throw std::invalid_argument("the scope does not fit the number sequence");
}

} // namespace

NumberScope NumberScope::month(const QString& mon, const QString& yr)
{
    // "3" and "03" would count as two months and hand out the same numbers.
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const bool monthOk = mon.size() == 2 && digit(mon[0]) && digit(mon[1]) &&
                         ((mon[0] == QLatin1Char('0') && mon[1] != QLatin1Char('0')) ||
                          (mon[0] == QLatin1Char('1') && mon[1] <= QLatin1Char('2')));
    const bool yearOk = yr.size() == 4 && std::all_of(yr.cbegin(), yr.cend(), digit);
    if (!monthOk || !yearOk)
        throw std::invalid_argument("journal entry scope needs a month \"01\"..\"12\" and a four-digit year");
    NumberScope s;
    s.kind_ = Kind::Month;
    s.values_ = {mon, yr};
    s.key_ = yr + QLatin1Char('-') + mon;
    return s;
}

NumberScope NumberScope::customer(int custid)
{
    NumberScope s;
    s.kind_ = Kind::Customer;
    s.values_ = {custid};
    s.key_ = QString::number(custid);
    return s;
}

NumberScope NumberScope::cashAccount(int officeid, const QString& xcurr, const QString& fracc)
{
    if (xcurr.trimmed().isEmpty() || fracc.trimmed().isEmpty())
        throw std::invalid_argument("voucher scope needs a currency and a cash account");
    NumberScope s;
    s.kind_ = Kind::CashAccount;
    s.values_ = {officeid, xcurr, fracc};
    s.key_ = QString::number(officeid) + QLatin1Char('/') + xcurr + QLatin1Char('/') + fracc;
    if (s.key_.size() > 120)
        throw std::invalid_argument("voucher scope is too long");
    return s;
}

namespace {

// The call of the sequence's routine that draws its next number within
// `scope` into `variable`, with its values written in.
QString drawCall(vdb::Connection& conn, const SequenceInfo& info, const NumberScope& scope, const QString& variable)
{
    checkScope(info, scope);
    if (!vdb::isSafeName(variable))
        throw std::invalid_argument("drawStatement: the variable is no plain name");
    QString call = QStringLiteral("CALL ") + QLatin1String(info.routine) + QLatin1Char('(');
    if (info.routineNamesSequence)
        call += conn.literal(QString::fromLatin1(info.name)) + QStringLiteral(", ");
    for (const QVariant& v : scope.values())
        call += conn.literal(v) + QStringLiteral(", ");
    return call + variable + QLatin1Char(')');
}

} // namespace

qint64 drawNumber(vdb::Connection& conn, NumberSequence seq, const NumberScope& scope)
{
    const SequenceInfo& info = infoOf(seq);
    if (!conn.inTransaction())
        throw std::logic_error("numbers are drawn inside the saving transaction");
    // The call and the read of its number in one statement (one round trip
    // while the counter row is held).
    vdb::Query q(conn);
    q.setExpandedSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE vDrawn BIGINT; ") +
                     drawCall(conn, info, scope, QStringLiteral("vDrawn")) + QStringLiteral("; SELECT vDrawn; END"));
    q.open();
    return q.field(0).asInt64();
}

QString drawStatement(const Context& ctx, NumberSequence seq, const NumberScope& scope, const QString& variable)
{
    return drawCall(ctx.company(), infoOf(seq), scope, variable);
}

QString serialStatement(const QString& variable)
{
    if (!vdb::isSafeName(variable))
        throw std::invalid_argument("serialStatement: the variable is no plain name");
    return QStringLiteral("CALL spStepGenUSN(") + variable + QLatin1Char(')');
}

namespace {

void checkBlock(const QString& variable, int count)
{
    if (!vdb::isSafeName(variable))
        throw std::invalid_argument("a block of numbers: the variable is no plain name");
    if (count < 1)
        throw std::invalid_argument("a block of numbers holds at least one number");
}

} // namespace

QString serialBlockStatement(const QString& variable, int count)
{
    checkBlock(variable, count);
    return QStringLiteral("CALL spStepGenUSNBlock(%1, %2)").arg(count).arg(variable);
}

QString invoiceBlockStatement(vdb::Connection& conn, const QString& invType, int year, int count,
                              const QString& variable)
{
    checkBlock(variable, count);
    return QStringLiteral("CALL spStepInvNoBlock(%1, %2, %3, %4)")
        .arg(conn.literal(invType))
        .arg(year)
        .arg(count)
        .arg(variable);
}

qint64 drawSerial(const Context& ctx)
{
    vdb::Connection& conn = ctx.company();
    if (!conn.inTransaction())
        throw std::logic_error("numbers are drawn inside the saving transaction");
    vdb::Query q(conn);
    q.setSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE vSerial BIGINT; ") + serialStatement(QStringLiteral("vSerial")) +
             QStringLiteral("; SELECT vSerial; END"));
    q.open();
    return q.field(0).asInt64();
}

qint64 nextNumber(const Context& ctx, NumberSequence seq, const NumberScope& scope)
{
    const SequenceInfo& info = infoOf(seq);
    checkScope(info, scope);
    return largestInUse(ctx.company(), info, scope) + 1;
}

QString claimStatement(const Context& ctx, NumberSequence seq, qint64 number)
{
    const SequenceInfo& info = infoOf(seq);
    if (!info.numberInsert)
        throw std::invalid_argument("the number sequence has no number table to claim a number in");
    vdb::Query q(ctx.company());
    q.setSql(QLatin1String(info.numberInsert));
    q.bind(QStringLiteral("n"), number);
    return q.expandedSql();
}

void claimNumber(const Context& ctx, NumberSequence seq, qint64 number)
{
    vdb::Query q(ctx.company());
    q.setExpandedSql(claimStatement(ctx, seq, number));
    q.exec();
}

} // namespace core
