#include "ledger/core/Settlements.h"

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/ScratchTables.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace ledger {

using money::Amount;

namespace {

struct Book {
    const char* table;
    const char* flag;
    core::NumberSequence series;
    const char* party;  // the column naming the row's party
    const char* code;   // the column naming the row's kind; "" for none
};

Book bookOf(SettlementBook b)
{
    if (b == SettlementBook::Vendor)
        return {"vendorstatment", "applied", core::NumberSequence::VendorCompromise, "vendorid", "srvstype"};
    if (b == SettlementBook::Invoice)
        return {"invmovement", "applyx", core::NumberSequence::InvCompromise, "agencyid", ""};
    return {"agentmove", "applyx", core::NumberSequence::Compromise, "agentid", "srvcode"};
}

// The column list's text for the row's kind (0 for a book without one).
QString codeColumn(const Book& b, const QString& prefix)
{
    return *b.code ? QStringLiteral("IFNULL(%1%2, 0)").arg(prefix, QLatin1String(b.code)) : QStringLiteral("0");
}

// Whether a row of the book carries a settlement: the customer and vendor
// ledgers read it as the posting layer does (carriesSettlement); the ledger
// by invoices, whose carried line keeps its settlement's number on an open
// row of no kind of its own, by the flag.
bool rowSettled(const Book& b, bool flag, const QString& number, int code)
{
    return *b.code ? carriesSettlement(flag, number, code) : flag;
}

// The ledger by invoices keeps its number as a whole number (0: none); the
// others keep the six-digit text (empty: none).
QString releasedNumber(SettlementBook b) { return b == SettlementBook::Invoice ? QStringLiteral("0") : QStringLiteral("''"); }

// The rows' keys once each, in the order given.
QList<qint64> distinctKeys(const QList<SettlementLine>& lines)
{
    QList<qint64> out;
    QSet<qint64> seen;
    for (const SettlementLine& l : lines)
        if (!seen.contains(l.sn)) {
            seen.insert(l.sn);
            out << l.sn;
        }
    return out;
}

bool carriesNumber(const core::Context& ctx, const Book& b, const QString& number)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM %1 WHERE compromise = :n LIMIT 1").arg(QLatin1String(b.table)));
    q.bind(QStringLiteral("n"), number);
    q.open();
    return !q.eof();
}

using Result = core::Outcome<Settled>;

// The variables of a settlement's statement: its number, drawn there, in
// six digits, and the texts of a carried line made of it.
inline const QString kDrawnSettlement = QStringLiteral("vSetl");
inline const QString kDrawnSettlementText = QStringLiteral("vSetl6");
inline const QString kDrawnCarriedRemarks = QStringLiteral("vCarryRemarks");
inline const QString kDrawnCarriedText = QStringLiteral("vCarryText");

} // namespace

QString settlementScratch(const core::Context& ctx, SettlementBook book)
{
    const QString base = book == SettlementBook::Vendor ? QStringLiteral("tempvendcompromise")
                                                        : QStringLiteral("tempcompromise");
    if (!ctx.company().inTransaction())
        core::ensureScratchTable(ctx.company(), base, ctx.scratchSuffix);
    return core::scratchTableName(base, ctx.scratchSuffix);
}

void handLines(const core::Context& ctx, SettlementBook book, const QList<HandedLine>& lines)
{
    const QString table = settlementScratch(ctx, book);
    const bool vendor = book == SettlementBook::Vendor;
    vdb::runInTransaction(ctx.company(), [&] {
        ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(table));
        QSet<qint64> seen;
        for (const HandedLine& l : lines) {
            if (seen.contains(l.sn))
                continue;
            seen.insert(l.sn);
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("INSERT INTO `%1` (sn, description, docno, debit, credit, xdate, %2) "
                                    "VALUES (:sn, :d, :doc, :deb, :cre, :x, :a, :b)")
                         .arg(table, vendor ? QStringLiteral("status, vendorid") : QStringLiteral("usn, seqsn")));
            q.bind(QStringLiteral("sn"), l.sn);
            q.bind(QStringLiteral("d"), l.description);
            q.bind(QStringLiteral("doc"), l.docno);
            q.bind(QStringLiteral("deb"), l.debit.toVariant());
            q.bind(QStringLiteral("cre"), l.credit.toVariant());
            q.bind(QStringLiteral("x"), l.xdate.isValid() ? QVariant(l.xdate) : QVariant::fromValue(nullptr));
            q.bind(QStringLiteral("a"), vendor ? QVariant(l.status) : QVariant(l.usn));
            q.bind(QStringLiteral("b"), vendor ? QVariant(l.vendorId) : QVariant(l.seqsn));
            q.exec();
        }
    });
}

QList<HandedLine> handedLines(const core::Context& ctx, SettlementBook book)
{
    const QString table = settlementScratch(ctx, book);
    const bool vendor = book == SettlementBook::Vendor;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, description, docno, debit, credit, xdate, %1 FROM `%2`")
                 .arg(vendor ? QStringLiteral("status, vendorid") : QStringLiteral("usn, seqsn"), table));
    q.open();
    QList<HandedLine> out;
    for (; !q.eof(); q.next()) {
        HandedLine l;
        l.sn = q.field(0).asInt64();
        l.description = q.field(1).asString();
        l.docno = q.field(2).asString();
        l.debit = Amount::of(q.field(3));
        l.credit = Amount::of(q.field(4));
        l.xdate = q.field(5).asDate();
        if (vendor) {
            l.status = q.field(6).asString();
            l.vendorId = q.field(7).asInt64();
        } else {
            l.usn = q.field(6).asInt64();
            l.seqsn = q.field(7).asInt64();
        }
        out << l;
    }
    return out;
}

QString proposedSettlementNo(const core::Context& ctx, SettlementBook book)
{
    return core::sixDigits(core::nextNumber(ctx, bookOf(book).series));
}

bool settlementNumberUsed(const core::Context& ctx, SettlementBook book, const QString& number)
{
    return !number.trimmed().isEmpty() && carriesNumber(ctx, bookOf(book), number.trimmed());
}

core::Outcome<QString> skipSettlementNo(const core::Context& ctx, SettlementBook book, const QString& shownNumber,
                                        const QString& partyNo)
{
    using R = core::Outcome<QString>;
    bool ok = false;
    const qint64 n = shownNumber.trimmed().toLongLong(&ok);
    if (!ok || n <= 0)
        return R::refuse(QStringLiteral("رقم التسوية غير صحيح"), QStringLiteral("Edit4"));
    vdb::runInTransaction(ctx.company(), [&] {
        core::WriteTrace(ctx, QStringLiteral("تخطي رقم تسوية"), core::sixDigits(n), partyNo, QStringLiteral("0"),
                         QStringLiteral("0"));
        // A number some other save claimed meanwhile is skipped already.
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("INSERT IGNORE INTO %1 (sn) VALUES (:n)")
                     .arg(book == SettlementBook::Vendor    ? QStringLiteral("vendorcompromsn")
                          : book == SettlementBook::Invoice ? QStringLiteral("invcompromisn")
                                                            : QStringLiteral("compromisn")));
        q.bind(QStringLiteral("n"), n);
        q.exec();
    });
    return R::done(proposedSettlementNo(ctx, book));
}

SettlementTotals settlementTotals(const core::Context& ctx, SettlementBook book, const QList<qint64>& rows,
                                  const SettlementValue& value)
{
    SettlementTotals t;
    if (rows.isEmpty())
        return t;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT coalesce(sum(%1), 0), coalesce(sum(%2), 0) FROM %3 a WHERE a.sn IN (%4)")
                 .arg(value.debit, value.credit, QLatin1String(bookOf(book).table), keyList(rows)));
    q.open();
    t.debit = Amount::of(q.field(0));
    t.credit = Amount::of(q.field(1));
    return t;
}

namespace {

// The account of the vendor whose code is `code` (the key of his ledger
// rows); empty when no vendor has it.
QString vendorAccount(const core::Context& ctx, const QString& code)
{
    bool numbered = false;
    const qint64 n = code.trimmed().toLongLong(&numbered);
    if (!numbered)
        return {};
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT TRIM(IFNULL(GLaccno, '')) FROM vendors WHERE code = :c ORDER BY GLaccno LIMIT 1"));
    q.bind(QStringLiteral("c"), n);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// Settles the request's rows, and with `carry` writes their difference as
// one open line: one transaction (see settle and carryDifference).
core::Outcome<Settled> settleRows(const core::Context& ctx, const SettleRequest& r, const CarryRequest* carry)
{
    const Book b = bookOf(r.book);
    const QList<qint64> keys = distinctKeys(r.lines);
    if (keys.isEmpty())
        return Result::refuse(QString::fromUtf8(carry ? kSettleEmptyCarry : kSettleEmpty), {}, core::Severity::Error);
    if (r.value.credit.isEmpty() || r.value.debit.isEmpty())
        throw std::invalid_argument("settle: no line value");

    return core::saveInTransaction<Result>(ctx.company(), [&] {
        if (auto changed = unchangedRowsRefusal(ctx, r.chosen))
            core::rollBackWith(Result::refusedAs(*changed));
        // The rows, locked until the settlement commits: a second save of
        // any of them waits here and then finds them settled.
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT a.sn, a.%1, a.compromise, a.Docno, %2, %3, a.xcurr, TRIM(IFNULL(a.%6, '')), %7 "
                                "FROM %4 a WHERE a.sn IN (%5) ORDER BY a.sn FOR UPDATE")
                     .arg(QLatin1String(b.flag), r.value.debit, r.value.credit, QLatin1String(b.table), keyList(keys),
                          QLatin1String(b.party), codeColumn(b, QStringLiteral("a."))));
        q.open();
        Settled s;
        QSet<qint64> found;
        QSet<QString> currencies;
        QMap<QString, Amount> differences;  // by currency
        // The party the settlement is for: the customer the form names by
        // number (both customer books key their rows by his number); the
        // vendor the form names by code, by the account that keys his rows
        // (the account the statement was shown for when no vendor has the
        // code); else the first row's. Numbers compare as numbers: the ledger
        // by invoices keeps its customer as text.
        const auto partyText = [](const QString& text) {
            bool number = false;
            const qint64 n = text.trimmed().toLongLong(&number);
            return number ? QString::number(n) : text.trimmed();
        };
        bool numbered = false;
        r.partyNo.trimmed().toLongLong(&numbered);
        bool named = numbered && r.book != SettlementBook::Vendor;
        QString party = named ? partyText(r.partyNo) : QString();
        if (r.book == SettlementBook::Vendor) {
            QString account = vendorAccount(ctx, r.partyNo);
            if (account.isEmpty())
                account = r.partyAccount.trimmed();
            bool accountNumbered = false;
            account.toLongLong(&accountNumbered);
            if (accountNumbered) {
                named = true;
                party = partyText(account);
            }
        }
        for (; !q.eof(); q.next()) {
            const qint64 sn = q.field(0).asInt64();
            found.insert(sn);
            // A row moved to another party since it was handed (a voucher
            // or a note given another customer meanwhile) is not settled
            // with this party's rows, in any book.
            const QString rowParty = partyText(q.field(7).asString());
            if (!named) {
                party = rowParty;
                named = true;
            } else if (rowParty != party) {
                core::rollBackWith(Result::refuse(
                    QStringLiteral("السطر %1 (المستند %2) لم يعد في حساب %3 %4، هو الآن في الحساب %5، لم يتم حفظ التسوية")
                        .arg(sn)
                        .arg(q.field(3).asString().trimmed(),
                             r.book == SettlementBook::Vendor ? QStringLiteral("المزود") : QStringLiteral("العميل"),
                             party, rowParty),
                    {}, core::Severity::Error));
            }
            if (rowSettled(b, q.field(1).asBoolean(), q.field(2).asString(), q.field(8).asInteger())) {
                QString shown = q.field(3).asString();
                for (const SettlementLine& l : r.lines)
                    if (l.sn == sn && !l.docno.isEmpty())
                        shown = l.docno;
                QString number = q.field(2).asString();
                if (r.book == SettlementBook::Invoice)
                    number = core::sixDigits(number.toLongLong());
                core::rollBackWith(Result::refuse(
                    QStringLiteral("السطر %1 (المستند %2) تمت تسويته بالتسوية رقم %3، لم يتم حفظ التسوية")
                        .arg(sn)
                        .arg(shown, number),
                    {}, core::Severity::Error));
            }
            s.totals.debit += Amount::of(q.field(4));
            s.totals.credit += Amount::of(q.field(5));
            const QString currency = q.field(6).asString().trimmed().toUpper();
            currencies.insert(currency);
            differences[currency] += Amount::of(q.field(5)) - Amount::of(q.field(4));
        }
        q.close();
        for (qint64 sn : keys)
            if (!found.contains(sn))
                core::rollBackWith(Result::refuse(
                    QStringLiteral("السطر %1 لم يعد موجوداً في الحساب، لم يتم حفظ التسوية").arg(sn), {},
                    core::Severity::Error));
        if (carry) {
            // Nothing to carry: the button does nothing.
            if (s.totals.difference().isZero())
                core::rollBackWith(Result::refuse(QString()));
            // The carried line is of one currency: it could not stand for
            // lines of several.
            if (currencies.size() > 1)
                core::rollBackWith(Result::refuse(QString::fromUtf8(kCarryMixedCurrencies), {}, core::Severity::Error));
        } else if (!s.totals.difference().isZero()) {
            core::rollBackWith(Result::refuse(QString::fromUtf8(kSettleNotZero), {}, core::Severity::Error));
        } else {
            // Lines of one currency cannot pay lines of another: the
            // settlement nets to zero in each currency of its lines.
            for (auto d = differences.cbegin(); d != differences.cend(); ++d)
                if (!d.value().isZero())
                    core::rollBackWith(Result::refuse(
                        QStringLiteral("حركات العملة %1 في هذه التسوية لا يساوي فرقها 0 (الفرق %2)، لم يتم حفظ التسوية")
                            .arg(d.key().isEmpty() ? QStringLiteral("-") : d.key(), d.value().toString()),
                        {}, core::Severity::Error));
        }

        // One statement draws the settlement's number, then the operation
        // serial when the settlement takes one (the order every save takes
        // the counter rows in), and writes the marks, the carried line and
        // the audit rows, so that the counter rows are held for that
        // statement and the commit only; it commits the save too when the
        // transaction is this save's own. The rows name the numbers by its
        // variables.
        core::faultPoint("numbers");
        const auto drawn = [](const QString& variable) { return QVariant::fromValue(vdb::Variable{variable}); };
        const bool serial = r.book == SettlementBook::Customer || carry;
        DrawingStatement last;
        last.entry = false;
        last.numbersOnlyInAnswer = true;
        // The number the form shows, when some line of the book carries it
        // already, refuses the save before anything is drawn or written.
        const QString shown = r.shownNumber.trimmed();
        if (!shown.isEmpty())
            last.first << refusalWhenFound(QLatin1String(b.table),
                                           QStringLiteral("compromise = ") + ctx.company().quote(shown),
                                           "settlement number used");
        last.draws << DrawingStatement::Draw{kDrawnSettlement, QStringLiteral("BIGINT"),
                                             core::drawStatement(ctx, b.series, {}, kDrawnSettlement)};
        if (serial)
            last.draws << DrawingStatement::Draw{kDrawnSerial, QStringLiteral("BIGINT"),
                                                 core::serialStatement(kDrawnSerial)};
        last.texts << DrawingStatement::Text{kDrawnSettlementText,
                                             QStringLiteral("LPAD(%1, GREATEST(6, CHAR_LENGTH(%1)), '0')")
                                                 .arg(kDrawnSettlement)};
        const QString numberColumn = r.book == SettlementBook::Invoice ? kDrawnSettlement : kDrawnSettlementText;
        // Lines an older database keeps under a number its counter never
        // recorded: that number is refused (kNumberCarried), before this
        // settlement's own rows carry it.
        last.after << refusalWhenFound(QLatin1String(b.table), QStringLiteral("compromise = ") + kDrawnSettlementText,
                                       "settlement number carried");
        last.after << QStringLiteral("UPDATE %1 SET %2 = 1, compromise = %3 WHERE sn IN (%4) AND %2 = 0; "
                                     "IF ROW_COUNT() <> %5 THEN "
                                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'settle: a locked row changed'; END IF")
                          .arg(QLatin1String(b.table), QLatin1String(b.flag), numberColumn, keyList(keys))
                          .arg(keys.size());
        const QVariant number = drawn(kDrawnSettlementText);
        if (carry) {
            const Amount difference = s.totals.difference();
            const bool debit = difference.isNegative();
            MovementRow m;
            m.agencyId = r.partyNo.trimmed();
            m.accno = carry->account;
            m.xdate = carry->date;
            m.debit = debit ? -difference : Amount();
            m.credit = debit ? Amount() : difference;
            m.paxname = QString::fromUtf8(kCarriedPaxname);
            m.opid = ctx.operatorId;
            m.kind = MovementKind::Invoice;
            // The lines' own currency: the one-currency statements list it.
            m.xcurr = currencies.isEmpty() ? QString() : *currencies.cbegin();
            m.serialDrawn = true;
            vdb::Insert ins = movementInsert(ctx, m);
            ins.replace(QStringLiteral("Docno"), number);
            ins.replace(QStringLiteral("Remarks"), drawn(kDrawnCarriedRemarks));
            ins.replace(QStringLiteral("description"), drawn(kDrawnCarriedText));
            ins.set(QStringLiteral("compromise"), drawn(kDrawnSettlement)).set(QStringLiteral("applyx"), 0);
            last.texts << DrawingStatement::Text{kDrawnCarriedRemarks,
                                                 QStringLiteral("CONCAT(%1, %2)")
                                                     .arg(ctx.company().quote(QString::fromUtf8(kCarriedRemarks)),
                                                          kDrawnSettlementText)}
                       << DrawingStatement::Text{
                              kDrawnCarriedText,
                              QStringLiteral("CONCAT(%1, %2)")
                                  .arg(ctx.company().quote(QString::fromUtf8(debit ? kCarriedDebit : kCarriedCredit) +
                                                           QStringLiteral(" رقم# ")),
                                       kDrawnSettlementText)};
            last.after << ins.expandedSql(ctx.company());
        }

        if (r.book == SettlementBook::Customer) {
            const QVariant usn = drawn(kDrawnSerial);
            for (const SettlementLine& l : r.lines)
                last.more << core::traceRow(ctx, QStringLiteral("تسوية"), number, r.partyName, l.docno, usn);
            last.more << core::traceRow(ctx, QStringLiteral("تسوية"), number, r.partyName, r.partyNo, usn);
        } else if (r.book == SettlementBook::Invoice) {
            // The carry leaves no audit row of its own: its open line, named
            // by the settlement's number, is its record.
            if (!carry)
                last.more << core::traceRow(ctx, QStringLiteral("تسوية"), number, r.partyNo, QStringLiteral("0"),
                                            QStringLiteral("0"));
        } else {
            last.more << core::traceRow(ctx, QStringLiteral("تسوية خطوط"), number, r.partyNo, QStringLiteral("0"),
                                        QStringLiteral("0"));
        }
        // The form's scratch selection is emptied with the rows written.
        if (!r.scratchTable.isEmpty())
            last.after << QStringLiteral("DELETE FROM `%1`").arg(r.scratchTable);
        const QDate today = ctx.workstationNow().date();
        DrawnRows written;
        try {
            written = writeDocumentRowsDrawing(ctx, monthOf(today), yearOf(today), {}, {}, {}, last,
                                               ctx.company().mayCommitInStatement());
        } catch (const DrawnRowsError& e) {
            if (e.step() == DrawnStep{DrawnStep::Write::After, 0} ||
                (!shown.isEmpty() && e.step() == DrawnStep{DrawnStep::Write::First, 0}))
                core::rollBackWith(Result::refuse(QString::fromUtf8(kSettleNumberUsed), QStringLiteral("Edit4"),
                                                  core::Severity::Error));
            throw;
        }
        if (written.drawn.size() != last.draws.size())
            throw std::logic_error("a settlement's numbers are known once its statement ends");
        s.number = core::sixDigits(written.drawn[0]);
        if (r.book == SettlementBook::Customer)
            s.serial = written.drawn[1];
        if (carry) {
            vdb::Query line(ctx.company());
            line.setSql(QStringLiteral("SELECT sn FROM invmovement WHERE compromise = :n AND applyx = 0 "
                                       "ORDER BY sn DESC LIMIT 1"));
            line.bind(QStringLiteral("n"), written.drawn[0]);
            line.open();
            s.carriedLine = line.eof() ? 0 : line.field(0).asInt64();
        }
        return Result::done(s);
    });
}

} // namespace

core::Outcome<Settled> settle(const core::Context& ctx, const SettleRequest& r) { return settleRows(ctx, r, nullptr); }

core::Outcome<Settled> carryDifference(const core::Context& ctx, const CarryRequest& c)
{
    if (c.settlement.book != SettlementBook::Invoice)
        throw std::invalid_argument("a settlement difference is carried in the ledger by invoices only");
    // The carried line is dated by the settlement form's date box.
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, c.date, QStringLiteral("DTP1")))
        return Result::refusedAs(*far);
    return settleRows(ctx, c.settlement, &c);
}

Amount carriedDifference(const core::Context& ctx, const QString& number)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT coalesce(sum(Credit + Debit), 0) FROM agentmove WHERE Docno = :n AND srvcode = 9"));
    q.bind(QStringLiteral("n"), number);
    q.open();
    return Amount::of(q.field(0));
}

namespace {

// Deletes the line that carries the difference of settlement `number` of
// the ledger by invoices: released lines with their difference still open
// would count it twice. A carried line that a later settlement holds is not
// taken out from under it: the undo is refused, naming that settlement.
// The carried line and the settlement's own rows (`settled`: its number as
// its rows carry it) are locked at once by their keys (found, locked, found
// again): along the document's index the line's entry was held while a
// save that had locked the line by its key, deleting it, waited for it.
void dropCarriedLine(const core::Context& ctx, const QString& number, const QString& settled)
{
    vdb::Connection& c = ctx.company();
    const QList<qint64> keys = lockFoundKeys(
        c, QStringLiteral("invmovement"),
        QStringLiteral("SELECT sn FROM invmovement WHERE compromise = %1 UNION SELECT sn FROM invmovement "
                       "WHERE Docno = %2 AND Remarks = %3 AND paxname = %4")
            .arg(c.quote(settled), c.quote(number), c.quote(QString::fromUtf8(kCarriedRemarks) + number),
                 c.quote(QString::fromUtf8(kCarriedPaxname))));
    if (keys.isEmpty())
        return;
    vdb::Query q(c);
    q.setSql(QStringLiteral("SELECT sn, applyx, compromise FROM invmovement WHERE sn IN (%1) AND Docno = :doc "
                            "AND Remarks = :rem AND paxname = :pax ORDER BY sn FOR UPDATE")
                 .arg(keyList(keys)));
    q.bind(QStringLiteral("doc"), number);
    q.bind(QStringLiteral("rem"), QString::fromUtf8(kCarriedRemarks) + number);
    q.bind(QStringLiteral("pax"), QString::fromUtf8(kCarriedPaxname));
    q.open();
    QList<qint64> carried;
    for (; !q.eof(); q.next()) {
        if (q.field(1).asBoolean() && core::sixDigits(q.field(2).asInt64()) != number)
            core::rollBackWith(core::Outcome<int>::refuse(
                QStringLiteral("فرق هذه التسوية ضمن التسوية رقم %1، يجب الغاء التسوية رقم %1 أولاً")
                    .arg(core::sixDigits(q.field(2).asInt64())),
                {}, core::Severity::Error));
        carried << q.field(0).asInt64();
    }
    q.close();
    removeMovements(ctx, carried);
}

} // namespace

core::Outcome<int> undoSettlement(const core::Context& ctx, SettlementBook book, const QString& number,
                                  const QString& partyName, int places)
{
    using R = core::Outcome<int>;
    if (ctx.operatorLevel < (book == SettlementBook::Invoice ? 1 : 3))
        return R::refuse(QString::fromUtf8(kNoLevel), {}, core::Severity::Error);
    const QString n = number.trimmed();
    const Book b = bookOf(book);
    if (n.isEmpty() || n == QLatin1String("0") || !carriesNumber(ctx, b, n))
        return R::refuse(QString::fromUtf8(kNotSettled), {}, core::Severity::Error);

    auto release = [ctx, book, n, partyName, b]() {
        return core::saveInTransaction<R>(ctx.company(), [&] {
            // The invoice statements' undo keeps no audit row of its own.
            if (book != SettlementBook::Invoice)
                core::WriteTrace(ctx, QStringLiteral("الغاء تسوية"), partyName, n, QStringLiteral("0"),
                                 QStringLiteral("0"));
            // The settlement's own rows in the customer ledger, its carried
            // difference, go once released; they are no line of it.
            QList<qint64> settlementRows;
            if (book == SettlementBook::Customer) {
                // Its carried difference and its lines locked at once by
                // their keys (found, locked, found again): taken in two
                // steps, the difference along the document's index first,
                // a release held one of the settlement's rows while it waited
                // for the others, against a save locking them all in key
                // order.
                const QString quoted = ctx.company().quote(n);
                lockFoundRows(ctx.company(), RowLedger::Customer,
                              QStringLiteral("SELECT sn FROM agentmove WHERE Docno = %1 AND srvcode = %2 UNION "
                                             "SELECT sn FROM agentmove WHERE compromise = %1")
                                  .arg(quoted)
                                  .arg(kCarriedDifferenceCode));
                vdb::Query own(ctx.company());
                own.setSql(QStringLiteral("SELECT sn, applyx, compromise FROM agentmove WHERE Docno = :n AND "
                                          "srvcode = :code ORDER BY sn"));
                own.bind(QStringLiteral("n"), n).bind(QStringLiteral("code"), kCarriedDifferenceCode);
                own.open();
                for (; !own.eof(); own.next()) {
                    // A carried difference settled since under a settlement
                    // of its own is that settlement's: not taken from under it.
                    const QString holder = own.field(2).asString().trimmed();
                    if (own.field(1).asBoolean() && !holder.isEmpty() && holder != QLatin1String("0") && holder != n)
                        core::rollBackWith(R::refuse(
                            QStringLiteral("فرق هذه التسوية ضمن التسوية رقم %1، يجب الغاء التسوية رقم %1 أولاً")
                                .arg(holder),
                            {}, core::Severity::Error));
                    settlementRows << own.field(0).asInt64();
                }
                own.close();
                // The names of the services, read without a lock: a locking
                // read joined to the list would lock its rows too, and two
                // releases holding each other's list rows and ledger rows
                // would wait on each other.
                QHash<QString, QString> names;
                vdb::Query services(ctx.company());
                services.setSql(QStringLiteral("SELECT servcode, servname FROM services"));
                services.open();
                for (; !services.eof(); services.next())
                    names.insert(services.field(0).asString().trimmed(), services.field(1).asString());
                services.close();
                // The lines found by a read that locks nothing and locked by
                // their keys (ledger::lockFoundRows): a locking read by the
                // settlement number takes them in that index's order, against
                // saves locking the same rows by their keys.
                const QList<qint64> lineKeys = lockFoundRows(
                    ctx.company(), RowLedger::Customer,
                    QStringLiteral("SELECT a.sn FROM agentmove a WHERE a.compromise = %1").arg(ctx.company().quote(n)) +
                        (settlementRows.isEmpty()
                             ? QString()
                             : QStringLiteral(" AND a.sn NOT IN (%1)").arg(keyList(settlementRows))));
                vdb::Query lines(ctx.company());
                // One row per line of a known service: a line whose code is
                // in no service list names nothing and is released unnamed.
                lines.setSql(QStringLiteral("SELECT a.usn, a.agentid, a.srvcode FROM agentmove a WHERE a.sn IN (%1) "
                                            "ORDER BY a.sn FOR UPDATE")
                                 .arg(lineKeys.isEmpty() ? QStringLiteral("0") : keyList(lineKeys)));
                lines.open();
                QList<QStringList> rows;
                for (; !lines.eof(); lines.next()) {
                    const auto name = names.constFind(lines.field(2).asString().trimmed());
                    if (!lines.field(2).isNull() && name != names.constEnd())
                        rows << QStringList{*name, lines.field(1).asString(), lines.field(0).asString()};
                }
                lines.close();
                for (const QStringList& row : rows)
                    core::WriteTrace(ctx, QStringLiteral("فك تسوية"), n, row[0], row[1], row[2]);
            }
            if (book == SettlementBook::Invoice)
                dropCarriedLine(ctx, core::sixDigits(n.toLongLong()), n);
            // A vendor's or an invoices' settlement: its rows locked by
            // their keys first (found, locked, found again), as the
            // customers' are above; an UPDATE along the number's index
            // holds its entries while it waits for a row a save marking it
            // by its key holds.
            if (book != SettlementBook::Customer)
                lockFoundKeys(ctx.company(), QLatin1String(b.table),
                              QStringLiteral("SELECT sn FROM %1 WHERE compromise = %2")
                                  .arg(QLatin1String(b.table), ctx.company().quote(n)));
            // Every row of the number released at once, the settlement's
            // own rows apart (they are not counted).
            const QString release = QStringLiteral("UPDATE %1 SET compromise = %3, %2 = 0 WHERE compromise = :n")
                                        .arg(QLatin1String(b.table), QLatin1String(b.flag), releasedNumber(book));
            const QString own = settlementRows.isEmpty() ? QString() : keyList(settlementRows);
            vdb::Query up(ctx.company());
            up.setSql(release + (own.isEmpty() ? QString() : QStringLiteral(" AND sn NOT IN (%1)").arg(own)));
            up.bind(QStringLiteral("n"), n);
            const int released = static_cast<int>(up.exec());
            if (!own.isEmpty()) {
                vdb::Query carried(ctx.company());
                carried.setSql(release + QStringLiteral(" AND sn IN (%1)").arg(own));
                carried.bind(QStringLiteral("n"), n);
                carried.exec();
                // A carried difference a later settlement holds stays: the
                // removal refuses it, naming that settlement.
                removeCustomerRows(ctx, RowSelection::ofRows(settlementRows));
            }
            return R::done(released);
        });
    };
    if (book != SettlementBook::Customer)
        return release();
    // Releasing the lines while keeping the carried difference would count
    // the difference twice: the answer No leaves everything as it is.
    const QString question =
        QString::fromUtf8(kDifferenceQuestion) + carriedDifference(ctx, n).format(money::formatOf(places));
    return R::ask(question, [release](bool yes) {
        if (!yes)
            return R::refuse(QString());
        return release();
    });
}

QString shownLineRefusal(const ShownLine& shown, qint64 party, const QString& docno, const money::Amount& amount)
{
    if (party != shown.party)
        return QStringLiteral("تم نقل هذا السجل الى الجهة رقم %1 من مستخدم آخر بعد عرضه، لم يتم حفظ العملية، "
                              "اعد عرض الكشف")
            .arg(party);
    if (docno.trimmed() != shown.docno.trimmed() || amount != shown.amount)
        return QStringLiteral("تم تعديل هذا السجل من مستخدم آخر بعد عرضه، لم يتم حفظ العملية، اعد عرض الكشف");
    return QString();
}

namespace {

core::Outcome<> deleteLine(const core::Context& ctx, SettlementBook book, qint64 sn, const ShownLine* shown,
                           const QString& operation, const QString& details, const QString& more1,
                           const QString& more2)
{
    const Book b = bookOf(book);
    using R = core::Outcome<>;
    if (ctx.operatorLevel <= 2 || !ctx.rights.GenDeleteRecord)
        return R::refuse(QString::fromUtf8(kNoLevel), {}, core::Severity::Error);
    return core::saveInTransaction<R>(ctx.company(), [&] {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT %1, compromise, %3%4 FROM %2 WHERE sn = :sn FOR UPDATE")
                     .arg(QLatin1String(b.flag), QLatin1String(b.table), codeColumn(b, QString()),
                          shown ? QStringLiteral(", IFNULL(%1, 0), TRIM(IFNULL(Docno, '')), IFNULL(amount, 0)")
                                      .arg(QLatin1String(b.party))
                                : QString()));
        q.bind(QStringLiteral("sn"), sn);
        q.open();
        if (q.eof())
            core::rollBackWith(R::refuse(QStringLiteral("هذا السجل غير موجود"), {}, core::Severity::Error));
        if (shown) {
            const QString changed = shownLineRefusal(*shown, q.field(3).asInt64(), q.field(4).asString(),
                                                     money::Amount::of(q.field(5)));
            if (!changed.isEmpty())
                core::rollBackWith(R::refuse(changed, {}, core::Severity::Error));
        }
        if (rowSettled(b, q.field(0).asBoolean(), q.field(1).asString(), q.field(2).asInteger()))
            core::rollBackWith(R::refuse(
                QStringLiteral("هذا السجل ضمن التسوية رقم %1، يجب الغاء التسوية أولاً").arg(q.field(1).asString()), {},
                core::Severity::Error));
        q.close();
        switch (book) {
        case SettlementBook::Customer: removeCustomerRows(ctx, RowSelection::ofRows({sn})); break;
        case SettlementBook::Vendor: removeVendorRows(ctx, RowSelection::ofRows({sn})); break;
        case SettlementBook::Invoice: removeMovements(ctx, {sn}); break;
        }
        core::WriteTrace(ctx, operation, details, more1, more2, QStringLiteral("0"));
        return R::done({});
    });
}

} // namespace

core::Outcome<> deleteLedgerLine(const core::Context& ctx, SettlementBook book, qint64 sn, const QString& operation,
                                 const QString& details, const QString& more1, const QString& more2)
{
    return deleteLine(ctx, book, sn, nullptr, operation, details, more1, more2);
}

core::Outcome<> deleteLedgerLine(const core::Context& ctx, SettlementBook book, qint64 sn, const ShownLine& shown,
                                 const QString& operation, const QString& details, const QString& more1,
                                 const QString& more2)
{
    return deleteLine(ctx, book, sn, &shown, operation, details, more1, more2);
}

} // namespace ledger
