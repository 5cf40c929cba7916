#include "cash/core/BankFees.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherPostings.h"

namespace cash {

using money::Amount;
using money::Rate;

QString bankFeeDocno(qint64 id) { return QStringLiteral("BF-") + core::sixDigits(id); }

std::optional<Amount> feeAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Amount::fromInt(0, money::kMaxPlaces);
    // Only digits and one point, as the boxes let the operator type.
    for (const QChar c : t)
        if (!c.isDigit() && c != QLatin1Char('.'))
            return std::nullopt;
    return Amount::parse(t, money::kMaxPlaces);
}

QString feeText(const Amount& amount) { return amount.format(QStringLiteral("0.000")); }

QString bankFeeSavedText() { return QStringLiteral("تم تسجيل هذه المعاملة بنجاح"); }

namespace {

BankFeeResult wrongInput(const QString& box)
{
    return BankFeeResult::refuse(QStringLiteral("هذا الادخال غير صحيح"), box, core::Severity::Error);
}

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// The fee saved, its completion text shown as a confirmation.
BankFeeResult savedFee(const SavedBankFee& s)
{
    BankFeeResult r = BankFeeResult::done(s, bankFeeSavedText());
    r.severity = core::Severity::Confirmation;
    return r;
}

// The fee's amounts as checked and posted.
struct FeeValues {
    Amount fee, added, total;             // in the fee's currency
    Rate rate;                            // the currency to the local one
    Amount localFee, localAdded, localTotal;
};

ledger::JournalLine feeLine(const core::Context& ctx, const NewBankFee& n, const FeeValues& v, ledger::Side side,
                            const QString& accno, const Amount& local, const Amount& amount)
{
    ledger::JournalLine l = ledger::JournalLine::posted(side, local, amount);
    l.xdate = n.date;
    l.accno = accno;
    l.description = n.description;
    l.moredesc = n.chequeNo;
    l.costcenter = ctx.officeId;
    l.xcurr = n.currency.trimmed();
    l.xrate = v.rate;
    l.glxcurr = ctx.localCurrency;
    return l;
}

} // namespace

BankFeeResult saveBankFee(const core::Context& ctx, const NewBankFee& n)
{
    if (!n.date.isValid())
        throw std::invalid_argument("a bank fee needs its date");
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, n.date, feebox::Date))
        return BankFeeResult::refusedAs(*far);
    if (blank(n.chargedCode) || blank(n.chargedAccount))
        return wrongInput(feebox::Customer);
    if (blank(n.bankAccount))
        return wrongInput(feebox::Bank);
    if (blank(n.currency))
        return wrongInput(feebox::Currency);
    if (blank(n.bankName))
        return wrongInput(feebox::BankName);
    if (blank(n.chequeNo))
        return wrongInput(feebox::Cheque);
    // The fee is paid out of the bank: the operator must hold the payment
    // right on it, as on any box a payment leaves.
    if (!core::HasCasaRight(ctx, core::casaRightsUser(ctx), n.bankAccount.trimmed(), QStringLiteral("P")))
        return BankFeeResult::refuse(QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"), feebox::Bank,
                                     core::Severity::Error);
    // An amount that is no number is refused here, before anything is
    // written, rather than read as 0 (or failing the insert half-way).
    const std::optional<Amount> fee = feeAmount(n.feeText);
    if (!fee)
        return wrongInput(feebox::Fee);
    const std::optional<Amount> added = feeAmount(n.addedText);
    if (!added)
        return wrongInput(feebox::Added);
    // Every amount the fee writes is kept at the company's decimals, as its
    // journal lines are: the fee row, the ledger row and the entry then
    // hold the same figures, and the total is the sum of what is written.
    FeeValues v;
    v.fee = fee->rounded(ctx.places);
    v.added = added->rounded(ctx.places);
    v.total = v.fee + v.added;
    if (v.total.isZero() || v.total.rounded(3).isZero())
        return wrongInput(feebox::Total);

    const QString currency = n.currency.trimmed();
    // A fee in a foreign currency goes to the books at its rate to the
    // local currency: its local columns are what the ledgers add up.
    v.rate = vouchers::sameCurrency(currency, ctx.localCurrency) ? Rate::one()
                                                                 : core::GetExchangeRate(ctx, currency, ctx.localCurrency);
    if (v.rate.isZero())
        return BankFeeResult::refuse(QStringLiteral("لا يوجد سعر صرف لهذه العملة الى العملة المحلية"),
                                     feebox::Currency, core::Severity::Error);
    v.localFee = v.fee.times(v.rate, money::kMaxPlaces).rounded(ctx.places);
    v.localAdded = v.added.times(v.rate, money::kMaxPlaces).rounded(ctx.places);
    v.localTotal = v.localFee + v.localAdded;

    // The customer whose account is charged, read before the save holds
    // any row.
    const QString charged = n.chargedAccount.trimmed();
    const std::optional<qint64> customer = ledger::customerOfAccount(ctx, charged);

    return core::saveInTransaction<BankFeeResult>(ctx.company(), [&] {
        SavedBankFee s;
        s.rate = v.rate;
        s.total = v.total;
        const QString mon = ledger::monthOf(n.date), yr = ledger::yearOf(n.date);

        // The posting, checked (balanced, every account in the chart) before
        // the fee takes its number. Its rows carry the fee's document number
        // and the serial that the writing statement gives them.
        ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), kBankFeeCode, n.date});
        posting.keyDrawnInStatement();
        posting.add(feeLine(ctx, n, v, ledger::Side::Debit, charged, v.localTotal, v.total));
        if (v.added.isZero()) {
            posting.add(feeLine(ctx, n, v, ledger::Side::Credit, n.bankAccount.trimmed(), v.localTotal, v.total));
        } else {
            posting.add(feeLine(ctx, n, v, ledger::Side::Credit, n.bankAccount.trimmed(), v.localFee, v.fee));
            posting.add(feeLine(ctx, n, v, ledger::Side::Credit, ctx.settings.GenMIChequeCollect.trimmed(),
                                v.localAdded, v.added));
        }
        if (customer) {
            ledger::CustomerRow c;
            c.agentId = *customer;
            c.accno = charged;
            c.xdate = n.date;
            c.orderno = QStringLiteral("0");
            c.debit = v.localTotal;
            c.credit = ctx.zero();
            c.remarks = n.description;
            c.status = QStringLiteral("NW");
            c.paxage = QStringLiteral("ADT");
            c.paxname = (n.description + QStringLiteral("رقم الصك ") + n.chequeNo.trimmed()).left(vouchers::kPaxnameWidth);
            c.airlineid = QStringLiteral("0");
            c.srvcode = kBankFeeCode;
            c.xcurr = currency;
            c.xrate = v.rate;
            c.amount = v.total;
            c.signedAmount = v.total;
            c.xdebit = v.total;
            posting.add(c);
            s.customerRow = true;
        }
        if (const std::optional<core::Outcome<>> refused = posting.check())
            core::rollBackWith(BankFeeResult::refusedAs(*refused));

        // The fee's row first: its number is the server's own key, which
        // holds no counter row. Its serial and entry come with the statement
        // below.
        core::faultPoint("bankfees");
        vdb::Insert row(QStringLiteral("bankfees"));
        row.set(QStringLiteral("FrAcc"), charged)
            .set(QStringLiteral("ToAcc"), n.bankAccount.trimmed())
            .set(QStringLiteral("xdate"), n.date)
            .set(QStringLiteral("xcurr"), currency)
            .set(QStringLiteral("xrate"), v.rate.toVariant())
            .set(QStringLiteral("xmoney"), v.fee.toVariant())
            .set(QStringLiteral("xadd"), v.added.toVariant())
            .set(QStringLiteral("bankName"), n.bankName.trimmed().left(150))
            .set(QStringLiteral("chequeno"), n.chequeNo.trimmed().left(45))
            .set(QStringLiteral("description"), n.description.left(255))
            .set(QStringLiteral("receiptno"), n.receiptNo.trimmed().left(45))
            .set(QStringLiteral("usersign"), ctx.userSign)
            .set(QStringLiteral("BranchID"), ctx.officeId)
            .set(QStringLiteral("mon"), mon)
            .set(QStringLiteral("yr"), yr);
        row.exec(ctx.company());
        s.id = qint64(row.lastInsertId());
        s.docno = bankFeeDocno(s.id);

        // One statement draws the operation serial and the month's entry
        // number, in that order, and writes every other row, so that their
        // counter rows are held for that statement and the commit only; it
        // commits the save too when the transaction is this save's own.
        core::faultPoint("numbers");
        ledger::DrawingStatement last;
        last.draws << ledger::DrawingStatement::Draw{ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                                                     core::serialStatement(ledger::kDrawnSerial)};
        last.texts << ledger::DrawingStatement::Text{ledger::kDrawnDocno, ctx.company().quote(s.docno)};
        core::faultPoint("traceop");
        // The audit row's last value is the fee's serial, by which the
        // audit view finds every row of the operation.
        last.more << core::traceRow(ctx, QStringLiteral("اضافة عمولة مصرفية"), n.chargedCode.trimmed(),
                                    n.bankAccount.trimmed(), n.feeText.trimmed(),
                                    vouchers::drawnValue(ledger::kDrawnSerial));
        last.after << QStringLiteral("UPDATE bankfees SET seqsn = %1, entityno = %2 WHERE id = %3")
                          .arg(ledger::kDrawnSerial, ledger::kDrawnEntry)
                          .arg(s.id);
        const core::Outcome<ledger::Written> written =
            posting.writeDrawingEntry(mon, yr, last, ctx.company().mayCommitInStatement());
        if (written.refused())
            core::rollBackWith(BankFeeResult::refusedAs(written));
        if (written.numbers.drawn.size() == 1 && written.numbers.entry.entityNo != 0) {
            s.seqsn = written.numbers.drawn.first();
            s.entry = written.numbers.entry;
        } else {
            // Saved, but the statement's answer was lost with the
            // connection: the numbers are read from the fee's row.
            vdb::Query saved(ctx.company());
            saved.setSql(QStringLiteral("SELECT seqsn, entityno FROM bankfees WHERE id = :id"));
            saved.bind(QStringLiteral("id"), s.id);
            saved.open();
            s.seqsn = saved.field(0).asInt64();
            s.entry = {saved.field(1).asInt64(), mon, yr};
        }
        return savedFee(s);
    });
}

// ---------------------------------------------------------------- the form's lists

QList<FeeParty> feeCustomers(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT CAST(AgencyID AS SIGNED) AS AgencyID, Agency, GenAccNo FROM agencies"));
    q.add(QStringLiteral("WHERE agencyid <> :x1"));
    if (ctx.operatorLevel < 2)
        q.add(QStringLiteral(" AND isnotclient <> 1"));
    q.add(QStringLiteral("ORDER BY CAST(AgencyID AS SIGNED)"));
    q.bind(QStringLiteral("x1"), QStringLiteral("998899"));
    q.open();
    QList<FeeParty> out;
    for (; !q.eof(); q.next())
        out.append({QString::number(q.field(0).asInt64()), q.field(1).asString(),
                    QString::number(q.field(2).asInt64())});
    return out;
}

QList<FeeParty> feeBankAccounts(const core::Context& ctx)
{
    // Only the banks the save lets the operator take the fee from.
    QList<FeeParty> out;
    for (const core::CasaBox& bank :
         core::CasaBoxes(ctx, core::casaRightsUser(ctx), QStringLiteral("P"), core::CasaHeads::Banks))
        out.append({bank.account, bank.name, bank.account});
    return out;
}

// ---------------------------------------------------------------- the report

QList<BankFeeRow> listBankFees(const core::Context& ctx, const QDate& from, const QDate& to, const QString& currency)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral(
        "SELECT a.id, a.FrAcc, b.aname AS MadeenName, a.ToAcc, c.aname AS DaeenName, a.xdate, a.xcurr, a.xmoney, "
        "a.xadd, a.bankName, a.chequeno, a.description, a.usersign, a.ts, a.receiptno "
        "FROM bankfees a INNER JOIN acclist b ON a.FrAcc = b.ano INNER JOIN acclist c ON a.ToAcc = c.ano "
        "WHERE a.xdate >= :d1 AND a.xdate <= :d2 AND a.xcurr = :c"));
    // The bank the fee was taken from.
    core::SeenCasasOnly(ctx, q, QStringLiteral("a.ToAcc"));
    q.add(QStringLiteral(" ORDER BY a.xdate, a.id"));
    q.bind(QStringLiteral("d1"), from).bind(QStringLiteral("d2"), to).bind(QStringLiteral("c"), currency.trimmed());
    q.open();
    QList<BankFeeRow> out;
    out.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        BankFeeRow r;
        r.id = q.field(0).asInt64();
        r.docno = bankFeeDocno(r.id);
        r.frAcc = q.field(1).asString();
        r.madeenName = q.field(2).asString();
        r.toAcc = q.field(3).asString();
        r.daeenName = q.field(4).asString();
        r.xdate = q.field(5).asDate();
        r.xcurr = q.field(6).asString();
        r.xmoney = Amount::of(q.field(7));
        r.xadd = Amount::of(q.field(8));
        r.bankName = q.field(9).asString();
        r.chequeNo = q.field(10).asString();
        r.description = q.field(11).asString();
        r.userSign = q.field(12).asString();
        r.ts = q.field(13).asDateTime();
        r.receiptNo = q.field(14).asString();
        out.append(r);
    }
    return out;
}

QStringList bankFeeExportHeadings()
{
    return {QStringLiteral("ر.م"),        QStringLiteral("من حساب"),   QStringLiteral("اسم الحساب"),
            QStringLiteral("الى حساب"),   QStringLiteral("اسم الحساب"), QStringLiteral("التاريخ"),
            QStringLiteral("العملة"),     QStringLiteral("القيمة"),    QStringLiteral("الاضافي"),
            QStringLiteral("اسم المصرف"), QStringLiteral("رقم الصك"),  QStringLiteral("البيان"),
            QStringLiteral("المشغل"),     QStringLiteral("رقم الايصال"), QStringLiteral("الوقت")};
}

QVector<QVariantList> bankFeeExportRows(const QList<BankFeeRow>& rows)
{
    QVector<QVariantList> out;
    out.reserve(rows.size());
    for (const BankFeeRow& r : rows)
        out.append(QVariantList{QString::number(r.id), r.frAcc, r.madeenName, r.toAcc, r.daeenName,
                                r.xdate.toString(QStringLiteral("dd/MM/yyyy")), r.xcurr, feeText(r.xmoney),
                                feeText(r.xadd), r.bankName, r.chequeNo, r.description, r.userSign, r.receiptNo,
                                r.ts.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))});
    return out;
}

QString deleteQuestion(qint64 id)
{
    return QStringLiteral("هل ترغب فعلاً في حذف المعاملة رقم ") + QStringLiteral("\n\r") + bankFeeDocno(id);
}

QString deletedText(const QString& docno) { return QStringLiteral("تم حذف المعاملة رقم") + QStringLiteral("\n\r") + docno; }

namespace {
BankFeeDelete deleteNow(const core::Context& ctx, qint64 id);
} // namespace

BankFeeDelete deleteBankFee(const core::Context& ctx, qint64 id)
{
    if (ctx.operatorLevel < 3)
        return BankFeeDelete::refuse(QStringLiteral("لا يوجد لديك مستوى صلاحية لإجراء هذه العملية"), {},
                                     core::Severity::Error);
    return BankFeeDelete::ask(deleteQuestion(id), [&ctx, id](bool yes) {
        if (!yes)
            return BankFeeDelete::refuse(QString());
        return deleteNow(ctx, id);
    });
}

namespace {

// The rows a fee without a serial wrote: the journal lines and the
// customer-ledger row under its document number that carry no serial (at
// most the three lines and the one row a fee writes), locked.
struct UnserialFeeRows {
    QList<qint64> lines, customer;
};

UnserialFeeRows unserialFeeRows(const core::Context& ctx, const QString& docno)
{
    UnserialFeeRows out;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM details WHERE docno = :d AND COALESCE(seqsn, 0) = 0 "
                            "AND COALESCE(srvcode, 0) IN (0, :c) ORDER BY sn LIMIT 3 FOR UPDATE"));
    q.bind(QStringLiteral("d"), docno).bind(QStringLiteral("c"), kBankFeeCode);
    q.open();
    for (; !q.eof(); q.next())
        out.lines.append(q.field(0).asInt64());
    q.close();
    q.setSql(QStringLiteral("SELECT sn FROM agentmove WHERE Docno = :d AND srvcode = :c AND COALESCE(seqsn, 0) = 0 "
                            "ORDER BY sn LIMIT 1 FOR UPDATE"));
    q.clearParams();
    q.bind(QStringLiteral("d"), docno).bind(QStringLiteral("c"), kBankFeeCode);
    q.open();
    for (; !q.eof(); q.next())
        out.customer.append(q.field(0).asInt64());
    return out;
}

BankFeeDelete deletedFee(const DeletedBankFee& d)
{
    BankFeeDelete r = BankFeeDelete::done(d, deletedText(d.docno));
    r.severity = core::Severity::Confirmation;
    return r;
}

BankFeeDelete deleteNow(const core::Context& ctx, qint64 id)
{
    return core::saveInTransaction<BankFeeDelete>(ctx.company(), [&] {
        DeletedBankFee d;
        d.docno = bankFeeDocno(id);
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral(
            "SELECT FrAcc, ToAcc, seqsn, entityno, mon, yr FROM bankfees WHERE id = :id FOR UPDATE"));
        q.bind(QStringLiteral("id"), id);
        q.open();
        // Deleted meanwhile on another workstation: nothing is left to do.
        if (q.isEmpty())
            return deletedFee(d);
        const QString frAcc = q.field(0).asString(), toAcc = q.field(1).asString();
        const qint64 seqsn = q.field(2).asInt64();
        const ledger::EntryKey entry{q.field(3).asInt64(), q.field(4).asString(), q.field(5).asString()};
        q.close();
        // Taken back out of the bank as it was paid out of it: the payment
        // right on the bank the fee stands in, as its save asks.
        if (!core::HasCasaRight(ctx, core::casaRightsUser(ctx), toAcc.trimmed(), QStringLiteral("P")))
            core::rollBackWith(BankFeeDelete::refuse(QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"),
                                                     {}, core::Severity::Error));

        // The fee's own rows: its number, its code and its serial together,
        // so no other fee's rows can be taken.
        // A customer row that a settlement holds stays, and the fee with
        // it: taken away, the settlement would no longer net to zero.
        auto refuseSettled = [&](const ledger::RowSelection& customer) {
            if (const std::optional<core::Outcome<>> settled = ledger::settledRowsRefusal(ctx, customer))
                core::rollBackWith(BankFeeDelete::refusedAs(*settled));
        };
        if (seqsn > 0) {
            const ledger::DocumentKey key{d.docno, seqsn, kBankFeeCode, {}};
            const ledger::RowSelection customer = ledger::RowSelection::ofDocument(key);
            refuseSettled(customer);
            if (entry.valid()) {
                QList<qint64> sns;
                for (const ledger::JournalLine& l : ledger::documentLines(ctx, key, entry))
                    if (l.sn)
                        sns.append(*l.sn);
                d.journalLines = int(ledger::removeJournalLines(ctx, ledger::LineSelection::ofLines(sns)));
            }
            d.customerRows = int(ledger::removeCustomerRows(ctx, customer));
        } else {
            // A fee saved without a serial (every fee written before the
            // serials) is known by its document number alone; its rows
            // carry no serial either. Left behind, they would keep in the
            // books a fee that no longer exists.
            const UnserialFeeRows older = unserialFeeRows(ctx, d.docno);
            const ledger::RowSelection customer = ledger::RowSelection::ofRows(older.customer);
            refuseSettled(customer);
            d.journalLines = int(ledger::removeJournalLines(ctx, ledger::LineSelection::ofLines(older.lines)));
            d.customerRows = int(ledger::removeCustomerRows(ctx, customer));
        }

        core::faultPoint("bankfees");
        vdb::Query del(ctx.company());
        del.setSql(QStringLiteral("DELETE FROM bankfees WHERE id = :id"));
        del.bind(QStringLiteral("id"), id);
        del.exec();

        core::faultPoint("traceop");
        core::WriteTrace(ctx, QStringLiteral("حذف معاملة مصرفية"), d.docno, frAcc, toAcc, QString::number(seqsn));
        return deletedFee(d);
    });
}

} // namespace

// ---------------------------------------------------------------- bank names

QStringList bankNames(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT bankname FROM banknames ORDER BY sn"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out.append(q.field(0).asString());
    return out;
}

bool addBankName(const core::Context& ctx, const QString& name)
{
    const QString n = name.trimmed().left(150);
    if (n.isEmpty())
        return false;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("INSERT IGNORE INTO banknames (bankname) VALUES (:n)"));
    q.bind(QStringLiteral("n"), n);
    return q.exec() == 1;
}

bool removeBankName(const core::Context& ctx, const QString& name)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("DELETE FROM banknames WHERE bankname = :n"));
    q.bind(QStringLiteral("n"), name.trimmed());
    return q.exec() == 1;
}

bool mayEditBankNames(const core::Context& ctx) { return ctx.rights.IsVantoroAdmin; }

} // namespace cash
