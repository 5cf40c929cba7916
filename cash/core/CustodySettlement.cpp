#include "cash/core/CustodySettlement.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/MoneyWords.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/ScratchTables.h"
#include "vouchers/core/PaymentRows.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherPostings.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace custody {

using money::Amount;
using money::Rate;

namespace {

const QString kTemplate = QStringLiteral("temppetty");
const QString kCustomerPrefix = QStringLiteral("113");
const QString kVendorPrefix = QStringLiteral("211");
constexpr int kPaxnameWidth = 150;  // agentmove.paxname
constexpr int kRoutexWidth = 100;   // agentmove.routex
// The variables of a settlement's statement: its number, drawn there, and
// that number in six digits.
const QString kDrawnSettlement = QStringLiteral("vPetty");
const QString kDrawnSettlementText = QStringLiteral("vPetty6");

bool sameCurrency(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// A line with no currency chosen is in the local currency.
bool isLocal(const core::Context& ctx, const QString& currency)
{
    return currency.trimmed().isEmpty() || sameCurrency(currency, ctx.localCurrency);
}

core::Outcome<> refuse(const char* message, const QString& focus, core::Severity severity = core::Severity::Error)
{
    return core::Outcome<>::refuse(QString::fromUtf8(message), focus, severity);
}

int lineCount(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(scratchTable(ctx)));
    q.open();
    return q.field(0).asInteger();
}

} // namespace

QString scratchTable(const core::Context& ctx) { return core::scratchTableName(kTemplate, ctx.scratchSuffix); }

void ensureScratch(const core::Context& ctx) { core::ensureScratchTable(ctx.company(), kTemplate, ctx.scratchSuffix); }

core::Outcome<> addLine(const core::Context& ctx, const LineInput& in)
{
    if (in.custodyAccountName.trimmed().isEmpty())
        return refuse("يجب ادخال رقم العهدة", box::CustodyName);
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, in.date, box::Date))
        return *far;
    // An amount beyond what the amount columns hold is no amount either.
    static const Amount kTooLarge = Amount::fromInt(100000000000000LL);  // 10^14
    if (in.amountText.trimmed().isEmpty() || in.amount.sign() <= 0 || in.amount >= kTooLarge)
        return refuse("يجب ادخال القيمة المطلوبة", box::Amount);
    if (in.accountName.trimmed().isEmpty())
        return refuse("يجب ادخال رقم الحساب", box::Account);
    if (lineCount(ctx) >= kMaxLines)
        return refuse("لا يمكن تسجيل اكثر من 5 عمليات صرف في المرة الواحدة", {}, core::Severity::Warning);
    // A line in another currency is spent at its rate: without one it
    // would reach the books as nothing.
    const bool local = isLocal(ctx, in.currency);
    if (!local && !in.rate.isPositive())
        return refuse("لا يوجد سعر صرف من هذه العملة الى العملة المحلية، لا يمكن اضافة البند", box::Currency);
    const Rate rate = local ? Rate::one() : in.rate;
    const Amount amount = in.amount.rounded(ctx.places);
    const Amount value = amount.times(rate, ctx.places);
    vdb::Insert(scratchTable(ctx))
        .set(QStringLiteral("pno"), in.custody.trimmed())
        .set(QStringLiteral("paccno"), in.custodyAccount.trimmed())
        .set(QStringLiteral("xdate"), in.date)
        .set(QStringLiteral("xmoney"), amount.toVariant())
        .set(QStringLiteral("xcurr"), local ? ctx.localCurrency : in.currency.trimmed())
        .set(QStringLiteral("xrate"), rate.toVariant())
        .set(QStringLiteral("toaccno"), in.account.trimmed())
        .set(QStringLiteral("description"), core::leftChars(in.description, 255))
        .set(QStringLiteral("docno"), core::leftChars(in.docno.trimmed(), 50))
        .set(QStringLiteral("toaccname"), core::leftChars(in.accountName, 150))
        .set(QStringLiteral("debit"), value.toVariant())
        .set(QStringLiteral("credit"), 0)
        .exec(ctx.company());
    return core::Outcome<>::done({});
}

QList<Line> lines(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, pno, paccno, xdate, xmoney, xcurr, xrate, toaccno, description, docno, "
                            "toaccname, debit FROM `%1` ORDER BY sn")
                 .arg(scratchTable(ctx)));
    q.open();
    QList<Line> out;
    for (; !q.eof(); q.next()) {
        Line l;
        l.sn = q.field(0).asInt64();
        l.custody = q.field(1).asString();
        l.custodyAccount = q.field(2).asString();
        l.date = q.field(3).asDate();
        l.amount = Amount::of(q.field(4)).rounded(ctx.places);
        l.currency = q.field(5).asString();
        l.rate = Rate::of(q.field(6));
        l.account = q.field(7).asString();
        l.description = q.field(8).asString();
        l.docno = q.field(9).asString();
        l.accountName = q.field(10).asString();
        l.local = Amount::of(q.field(11)).rounded(ctx.places);
        out.append(l);
    }
    return out;
}

Amount total(const core::Context& ctx, const QList<Line>& lines)
{
    Amount sum = ctx.zero();
    for (const Line& l : lines)
        sum += l.local;
    return sum;
}

void clearLines(const core::Context& ctx)
{
    ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(scratchTable(ctx)));
}

// ---------------------------------------------------------------- custodies

QList<Account> custodyAccounts(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT ano, aname FROM acclist WHERE ano LIKE :code AND LENGTH(ano) > 3 ORDER BY ano"));
    q.bind(QStringLiteral("code"), ctx.settings.GenPettyCashCode.trimmed() + QLatin1Char('%'));
    q.open();
    QList<Account> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), q.field(1).asString()});
    return out;
}

QStringList custodiesOf(const core::Context& ctx, const QString& account)
{
    // The account is compared as the text it is: a custody account read as
    // a whole number would match "0110..." and "110..." alike.
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT pid FROM pettydetails WHERE (Frmacc = :a OR toacc = :a) AND pid <> '' "
                            "GROUP BY pid ORDER BY MIN(sn)"));
    q.bind(QStringLiteral("a"), account.trimmed());
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

std::optional<Amount> custodyBalance(const core::Context& ctx, const QString& pid, const QString& account)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(pcredit), 0) - COALESCE(SUM(pdebit), 0) FROM pettydetails "
                            "WHERE pid = :p AND (Frmacc = :a OR toacc = :a)"));
    q.bind(QStringLiteral("p"), pid.trimmed()).bind(QStringLiteral("a"), account.trimmed());
    q.open();
    if (q.field(0).asInt64() == 0)
        return std::nullopt;
    return Amount::of(q.field(1)).rounded(ctx.places);
}

// ---------------------------------------------------------------- the save

namespace {

// The currency a custody was handed out in: its funding movements'; the
// local currency when they name none (a custody record's, or no custody).
QString custodyCurrency(const core::Context& ctx, const QString& pid)
{
    if (pid.trimmed().isEmpty())
        return ctx.localCurrency;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT xcurr FROM pettydetails WHERE pid = :p AND pcredit <> 0 AND xcurr <> '' "
                            "ORDER BY sn LIMIT 1"));
    q.bind(QStringLiteral("p"), pid.trimmed());
    q.open();
    return q.eof() ? ctx.localCurrency : q.field(0).asString().trimmed();
}

// The customer whose account it is, as the operator may see customers.
std::optional<qint64> customerOf(const core::Context& ctx, const QString& account)
{
    const std::optional<lookups::Party> c = lookups::customerOfAccountSeen(ctx, account);
    if (!c || c->number.isEmpty())
        return std::nullopt;
    return c->number.toLongLong();
}

// A line as it is posted: its value in the local currency and what it
// takes out of its custody, in the custody's currency.
struct Planned {
    Line line;
    QString currency;         // the line's (the local one when none)
    QString custodyCurrency;
    Rate custodyRate;         // custody currency -> local
    Amount spent;             // pdebit
    std::optional<qint64> customer;
};

// A journal line on one side: `amount` in `currency` at `rate`, `local` in
// the local currency.
struct Side {
    QString accno, currency;
    Rate rate;
    Amount amount, local;
    QList<int> lines;  // the settlement's lines it holds
};

// Lines of one account, currency and rate go on one journal line, unless
// their summed local values no longer agree with their summed amount at
// the rate (each line's own value rounded apart): then each keeps its own.
QList<Side> grouped(const QList<Side>& single, int places)
{
    std::map<std::tuple<QString, QString, qint64>, Side> byKey;
    QList<std::tuple<QString, QString, qint64>> order;
    for (const Side& s : single) {
        const auto key = std::make_tuple(s.accno, s.currency, s.rate.micros());
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            byKey.emplace(key, s);
            order << key;
            continue;
        }
        it->second.amount += s.amount;
        it->second.local += s.local;
        it->second.lines += s.lines;
    }
    QList<Side> out;
    for (const auto& key : order) {
        const Side& g = byKey.at(key);
        if (g.lines.size() == 1 || ledger::lineAgrees(g.amount, g.rate, g.local, places)) {
            out << g;
            continue;
        }
        for (const Side& s : single)
            if (std::make_tuple(s.accno, s.currency, s.rate.micros()) == key)
                out << s;
    }
    return out;
}

SaveResult refuseText(const QString& message, const QString& focus = {})
{
    return SaveResult::refuse(message, focus, core::Severity::Error);
}

} // namespace

SaveResult saveSettlement(const core::Context& ctx, const Settlement& s)
{
    if (s.lines.isEmpty())
        return SaveResult::refuse(QString());
    if (!s.date.isValid())
        throw std::invalid_argument("a custody settlement needs its date");
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, s.date, box::Date))
        return SaveResult::refusedAs(*far);

    // Every line is checked before anything is written.
    QList<Planned> plan;
    QHash<QString, QString> currencies;  // custody -> currency
    for (const Line& l : s.lines) {
        Planned p;
        p.line = l;
        p.currency = isLocal(ctx, l.currency) ? ctx.localCurrency : l.currency.trimmed();
        if (!sameCurrency(p.currency, ctx.localCurrency) && !l.rate.isPositive())
            return refuseText(QStringLiteral("لا يوجد سعر صرف من العملة ") + p.currency +
                                  QStringLiteral(" الى العملة المحلية، لا يمكن تسجيل التسوية"),
                              box::Currency);
        p.line.rate = sameCurrency(p.currency, ctx.localCurrency) ? Rate::one() : l.rate;
        p.line.local = p.line.amount.times(p.line.rate, ctx.places);
        if (!currencies.contains(l.custody))
            currencies.insert(l.custody, custodyCurrency(ctx, l.custody));
        p.custodyCurrency = currencies.value(l.custody);
        if (sameCurrency(p.custodyCurrency, p.currency)) {
            p.custodyRate = p.line.rate;
            p.spent = p.line.amount;
        } else if (sameCurrency(p.custodyCurrency, ctx.localCurrency)) {
            p.custodyRate = Rate::one();
            p.spent = p.line.local;
        } else {
            p.custodyRate = core::GetExchangeRate(ctx, p.custodyCurrency, ctx.localCurrency);
            if (!p.custodyRate.isPositive())
                return refuseText(QStringLiteral("لا يوجد سعر صرف من عملة العهدة ") + p.custodyCurrency +
                                  QStringLiteral(" الى العملة المحلية، لا يمكن تسجيل التسوية"));
            p.spent = p.line.local.dividedBy(p.custodyRate, ctx.places);
        }
        if (l.account.trimmed().startsWith(kCustomerPrefix)) {
            p.customer = customerOf(ctx, l.account);
            if (!p.customer)
                return refuseText(QStringLiteral("الحساب ") + l.account.trimmed() +
                                  QStringLiteral(" لا يخص اي عميل، لا يمكن الصرف عليه من العهدة"));
        }
        plan << p;
    }

    // The entry: the spent-to accounts debited, the custody accounts
    // credited, each line of the one in the other's total.
    QList<Side> debits, credits;
    for (int i = 0; i < plan.size(); ++i) {
        const Planned& p = plan[i];
        debits << Side{p.line.account.trimmed(), p.currency, p.line.rate, p.line.amount, p.line.local, {i}};
        credits << Side{p.line.custodyAccount.trimmed(), p.custodyCurrency, p.custodyRate, p.spent, p.line.local, {i}};
    }
    debits = grouped(debits, ctx.places);
    credits = grouped(credits, ctx.places);
    const bool one = plan.size() == 1;
    const Line& first = plan.first().line;

    return core::saveInTransaction<SaveResult>(ctx.company(), [&] {
        // The custodies spent from are held to the commit, first of all: a
        // custody's payment modified at the same moment gives the custody
        // its record's number either after this settlement, taking what it
        // spent along, or before it, and then nothing stands under the
        // number the lines name any more.
        QStringList held;
        for (const Planned& p : plan)
            if (!p.line.custody.trimmed().isEmpty() && !held.contains(p.line.custody.trimmed()))
                held << p.line.custody.trimmed();
        // Every row of each custody, locked by its key in the order every
        // save takes a custody's rows in (vouchers::paymentrows::
        // lockCustodyRows), before any number is drawn: locked along the
        // custody's index, the index entry was held here while a payment's
        // change, holding its row, waited for it.
        const QList<vouchers::paymentrows::CustodyRow> locked = vouchers::paymentrows::lockCustodyRows(ctx, held);
        for (const QString& pid : std::as_const(held)) {
            bool found = std::any_of(locked.begin(), locked.end(), [&](const vouchers::paymentrows::CustodyRow& r) {
                return r.pid.trimmed().compare(pid, Qt::CaseInsensitive) == 0;
            });
            // A custody whose payment was voided holds nothing handed out:
            // nothing is spent from it (read once its rows are held, so a
            // void waiting on them is seen).
            if (found) {
                vdb::Query q(ctx.company());
                q.setSql(QStringLiteral("SELECT 1 FROM pettydetails WHERE pid = :p AND pcredit <> 0 LIMIT 1"));
                q.bind(QStringLiteral("p"), pid);
                q.open();
                found = !q.eof();
            }
            if (!found)
                core::rollBackWith(refuseText(QStringLiteral("لا توجد عهدة بالرقم ") + pid +
                                                  QStringLiteral("، يرجى اختيار العهدة من جديد"),
                                              box::CustodyName));
        }
        Saved out;
        out.total = ctx.zero();
        for (const Planned& p : plan)
            out.total += p.line.local;
        // One statement draws the settlement's number, the operation serial
        // and the month's entry number, in that order, and writes every row,
        // so that their counter rows are held for that statement and the
        // commit only; it commits the save too when the transaction is this
        // save's own. The rows name the numbers by its variables.
        core::faultPoint("numbers");
        using vouchers::drawnValue;
        ledger::DrawingStatement last;
        last.numbersOnlyInAnswer = true;
        last.draws << ledger::DrawingStatement::Draw{
                          kDrawnSettlement, QStringLiteral("BIGINT"),
                          core::drawStatement(ctx, core::NumberSequence::MultiPetty, {}, kDrawnSettlement)}
                   << ledger::DrawingStatement::Draw{ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                                                     core::serialStatement(ledger::kDrawnSerial)};
        last.texts << ledger::DrawingStatement::Text{kDrawnSettlementText, vouchers::sixDigitsOf(kDrawnSettlement)};
        for (const char* table : {"details", "agentmove", "vendorstatment"})
            last.columns << ledger::DrawingStatement::Column{QString::fromLatin1(table), QStringLiteral("seqsn"),
                                                             ledger::kDrawnSerial};

        ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), kSettlementCode, s.date});
        const Amount zero = ctx.zero();
        for (const Side& d : debits) {
            const Line& l = plan[d.lines.first()].line;
            ledger::JournalLine j = ledger::JournalLine::posted(ledger::Side::Debit, d.local, d.amount);
            j.xdate = s.date;
            j.accno = d.accno;
            j.description = l.description;
            j.moredesc = d.lines.size() == 1 ? l.docno : QString();
            j.docno = d.lines.size() == 1 ? l.docno : QString();
            j.costcenter = ctx.officeId;
            j.xcurr = d.currency;
            j.xrate = d.rate;
            posting.add(j);
        }
        for (const Side& c : credits) {
            ledger::JournalLine j = ledger::JournalLine::posted(ledger::Side::Credit, c.local, c.amount);
            j.xdate = s.date;
            j.accno = c.accno;
            j.description = one ? first.description : QString();
            j.moredesc = first.description;
            j.docno = one ? first.docno : QString();
            j.costcenter = ctx.officeId;
            j.xcurr = c.currency;
            j.xrate = c.rate;
            posting.add(j);
        }
        // Money spent into a cash box or bank account comes into the box:
        // only for one who may receive into it.
        if (!ledger::mayMoveBoxLines(ctx, posting.lines()))
            core::rollBackWith(
                refuseText(QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"), box::Account));
        // Each line on a customer's or a vendor's account is its own
        // movement in that party's ledger, with its own amount and text.
        for (const Planned& p : plan) {
            const Line& l = p.line;
            const QString account = l.account.trimmed();
            if (p.customer) {
                ledger::CustomerRow c;
                c.agentId = *p.customer;
                c.accno = account;
                c.xdate = s.date;
                c.drawnReference = true;
                c.debit = l.local;
                c.credit = zero;
                c.remarks = QStringLiteral("0");
                c.paxname = core::leftChars(l.description, kPaxnameWidth);
                c.routex = core::leftChars(l.description, kRoutexWidth);
                c.airlineid = QString();
                c.srvcode = kSettlementCode;
                c.xcurr = p.currency;
                c.xrate = l.rate;
                c.signedAmount = l.amount;
                c.xdebit = l.amount;
                c.xcredit = zero;
                posting.add(c);
            } else if (account.startsWith(kVendorPrefix)) {
                ledger::VendorRow v;
                v.vendorId = account.toLongLong();
                v.srvstype = kSettlementCode;
                v.xdate = s.date;
                v.drawnReference = true;
                v.status = QStringLiteral("PP");
                v.debit = l.local;
                v.credit = zero;
                v.description = QStringLiteral("صرف من عهدة");
                v.xcurr = p.currency;
                v.xrate = l.rate;
                // A payment to the vendor lowers what is owed him.
                v.amount = -l.amount;
                v.xdebit = l.amount;
                posting.add(v);
            }
        }

        // The custody movements, one per line, each under its own custody,
        // account and date.
        core::faultPoint("pettydetails");
        vdb::Insert moves(QStringLiteral("pettydetails"));
        for (const Planned& p : plan) {
            const Line& l = p.line;
            moves.row()
                .set(QStringLiteral("pid"), l.custody.trimmed())
                .set(QStringLiteral("pdebit"), p.spent.toVariant())
                .set(QStringLiteral("balance"), p.spent.toVariant())
                .set(QStringLiteral("description"), core::leftChars(l.description, 255))
                .set(QStringLiteral("docno"), core::leftChars(l.docno, 50))
                .set(QStringLiteral("Frmacc"), l.account.trimmed())
                .set(QStringLiteral("toacc"), l.custodyAccount.trimmed())
                .set(QStringLiteral("xdate"), l.date.isValid() ? l.date : s.date)
                .set(QStringLiteral("xcurr"), p.custodyCurrency)
                .set(QStringLiteral("officeid"), ctx.officeId)
                .set(QStringLiteral("seqsn"), drawnValue(ledger::kDrawnSerial))
                .set(QStringLiteral("settleno"), drawnValue(kDrawnSettlement))
                .set(QStringLiteral("xamount"), l.amount.toVariant())
                .set(QStringLiteral("linecurr"), p.currency)
                .set(QStringLiteral("xrate"), l.rate.toVariant());
        }
        core::faultPoint("traceop");
        last.more << moves
                  << core::traceRow(ctx, QStringLiteral("تسوية عهدة"), drawnValue(kDrawnSettlementText),
                                    first.custodyAccount.trimmed(), out.total.toString(),
                                    drawnValue(ledger::kDrawnSerial));

        // The lines saved leave the workstation's table with the save.
        QStringList saved;
        for (const Planned& p : plan)
            if (p.line.sn > 0)
                saved << QString::number(p.line.sn);
        if (!saved.isEmpty()) {
            core::faultPoint("temppetty");
            ctx.company().execute(
                QStringLiteral("DELETE FROM `%1` WHERE sn IN (%2)").arg(scratchTable(ctx), saved.join(QLatin1Char(','))));
        }

        const QString mon = ledger::monthOf(s.date), yr = ledger::yearOf(s.date);
        const core::Outcome<ledger::Written> written =
            posting.writeDrawingEntry(mon, yr, last, ctx.company().mayCommitInStatement());
        if (written.refused())
            core::rollBackWith(SaveResult::refusedAs(written));
        if (written.numbers.drawn.size() != last.draws.size())
            throw std::logic_error("a custody settlement's numbers are known once its statement ends");
        out.number = written.numbers.drawn[0];
        out.seqsn = written.numbers.drawn[1];
        out.entry = written.numbers.entry;
        if (out.entry.entityNo == 0) {
            // Saved, but the answer was lost with the connection: the entry
            // is the one its lines carry.
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("SELECT EntityNo FROM details WHERE seqsn = :s AND srvcode = :c LIMIT 1"));
            q.bind(QStringLiteral("s"), out.seqsn).bind(QStringLiteral("c"), kSettlementCode);
            q.open();
            out.entry = {q.field(0).asInt64(), mon, yr};
        }
        return SaveResult::done(out);
    });
}

// ---------------------------------------------------------------- the voucher

QString Voucher::payTo() const
{
    return single() ? lines.first().account + QStringLiteral(" / ") + lines.first().accountName
                    : QStringLiteral("الحسابات الموضحة بالقيد المرفق");
}

QString Voucher::forWhat() const { return single() ? lines.first().description : QStringLiteral("حسب المرفق"); }

money::Amount Voucher::value() const { return single() ? lines.first().amount : total; }

QString Voucher::spentFrom() const
{
    return single() ? custodyAccount + QStringLiteral(" / ") + lines.first().description : custodyAccount;
}

std::optional<Voucher> settlementVoucher(const core::Context& ctx, qint64 number)
{
    Voucher v;
    v.number = number;
    v.total = ctx.zero();
    qint64 seqsn = 0;
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT m.Frmacc, a.aname, m.description, m.docno, m.xamount, m.xrate, m.toacc, "
                                "c.aname, m.seqsn FROM pettydetails m LEFT JOIN acclist a ON a.ano = m.Frmacc "
                                "LEFT JOIN acclist c ON c.ano = m.toacc WHERE m.settleno = :n ORDER BY m.sn"));
        q.bind(QStringLiteral("n"), number);
        q.open();
        for (; !q.eof(); q.next()) {
            SettledLine l;
            l.account = q.field(0).asString();
            l.accountName = q.field(1).asString();
            l.description = q.field(2).asString();
            l.docno = q.field(3).asString();
            l.amount = Amount::of(q.field(4)).times(Rate::of(q.field(5)), ctx.places);
            l.custodyAccount = q.field(6).asString();
            v.custodyAccount = l.custodyAccount;
            v.custodyAccountName = q.field(7).asString();
            seqsn = q.field(8).asInt64();
            v.total += l.amount;
            v.lines << l;
        }
    }
    if (v.lines.isEmpty())
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT d.madeen, d.daeen, a.aname, d.description, d.docno, d.AccNo, d.EntityNo, d.Mon, "
                            "d.Yr, d.xdate FROM details d LEFT JOIN acclist a ON a.ano = d.AccNo "
                            "WHERE d.seqsn = :s AND d.srvcode = :c ORDER BY d.sn"));
    q.bind(QStringLiteral("s"), seqsn).bind(QStringLiteral("c"), kSettlementCode);
    q.open();
    for (; !q.eof(); q.next()) {
        v.journal << VoucherLine{Amount::of(q.field(0)).rounded(ctx.places), Amount::of(q.field(1)).rounded(ctx.places),
                                 q.field(2).asString(), q.field(3).asString(), q.field(4).asString(),
                                 q.field(5).asString()};
        if (v.reference.isEmpty()) {
            v.reference = ledger::reference({q.field(6).asInt64(), q.field(7).asString(), q.field(8).asString()});
            v.date = q.field(9).asDate();
        }
    }
    v.words = money::moneyToWords(v.value(), money::readCurrencyWords(ctx.company(), ctx.localCurrency));
    return v;
}

} // namespace custody
