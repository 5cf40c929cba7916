#include "vouchers/core/PaymentChange.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "vouchers/core/VoucherChanges.h"

namespace vouchers {

using money::Amount;
using money::Rate;

namespace {

using namespace changes;

QString u(const char* text) { return QString::fromUtf8(text); }


bool same(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
QString lockClause(bool lock) { return lock ? QStringLiteral(" FOR UPDATE") : QString(); }

// What is stored of a payment now; read with `lock` inside a void.
struct Stored {
    bool found = false;
    qint64 sn = 0;
    bool casaClosed = false;
    int journalLines = 0;
    std::optional<ledger::EntryKey> entry;
    QString tag;
    int ledgerRows = 0;
    std::optional<qint64> ledgerSn;    // the customer's or the vendor's row
    QString compromise;
    std::optional<qint64> movementSn;  // the customer's row in the ledger by invoices
    QList<qint64> custody;             // its custody movements
};

Stored readStored(const core::Context& ctx, const LoadedPayment& l, bool lock)
{
    Stored s;
    const QString docno = l.key.docno();
    const bool serial = l.seqsn > 0;
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT sn, CasaClosed FROM paidout WHERE sn = :sn AND returnno = :n AND officeid = :b "
                                "AND xcurr = :c AND fracc = :f") +
                 lockClause(lock));
        q.bind(QStringLiteral("sn"), l.sn).bind(QStringLiteral("n"), l.key.number);
        q.bind(QStringLiteral("b"), l.key.officeId).bind(QStringLiteral("c"), l.key.currency);
        q.bind(QStringLiteral("f"), l.key.cashAccount.trimmed());
        q.open();
        if (q.eof())
            return s;
        s.found = true;
        s.sn = q.field(0).asInt64();
        s.casaClosed = q.field(1).asInteger() != 0;
    }
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT EntityNo, Mon, Yr, tag1x FROM details WHERE srvcode = 5 AND docno = :d AND ") +
                 (serial ? QStringLiteral("seqsn = :s") : QStringLiteral("costcenter = :b")) +
                 QStringLiteral(" ORDER BY sn") + lockClause(lock));
        q.bind(QStringLiteral("d"), docno);
        if (serial)
            q.bind(QStringLiteral("s"), l.seqsn);
        else
            q.bind(QStringLiteral("b"), l.key.officeId);
        q.open();
        s.journalLines = q.recordCount();
        for (; !q.eof(); q.next()) {
            if (!s.entry)
                s.entry = ledger::EntryKey{q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString()};
            if (q.field(3).asInteger() != 0 && s.tag.isEmpty())
                s.tag = QString::number(q.field(3).asInteger());
        }
    }
    const PartyKind kind = l.shown.kind;
    if (kind != PartyKind::Other) {
        vdb::Query q(ctx.company());
        if (kind == PartyKind::Customer) {
            q.setSql(QStringLiteral("SELECT sn, compromise FROM agentmove WHERE agentid = :a AND srvcode = 5 AND "
                                    "Docno = :d AND Credit = 0 AND GenOfficeID = :b") +
                     (serial ? QStringLiteral(" AND seqsn = :s") : QString()) + QStringLiteral(" ORDER BY sn") +
                     lockClause(lock));
            q.bind(QStringLiteral("a"), l.partyNumber.toLongLong());
        } else {
            q.setSql(QStringLiteral("SELECT sn, compromise FROM vendorstatment WHERE vendorid = :a AND srvstype = 5 AND "
                                    "Docno = :d AND officeid = :b AND xcurr = :x") +
                     (serial ? QStringLiteral(" AND seqsn = :s") : QString()) + QStringLiteral(" ORDER BY sn") +
                     lockClause(lock));
            q.bind(QStringLiteral("a"), l.shown.partyAccount.toLongLong());
            q.bind(QStringLiteral("x"), l.accountCurrency);
        }
        q.bind(QStringLiteral("d"), docno).bind(QStringLiteral("b"), l.key.officeId);
        if (serial)
            q.bind(QStringLiteral("s"), l.seqsn);
        q.open();
        s.ledgerRows = q.recordCount();
        if (!q.eof()) {
            s.ledgerSn = q.field(0).asInt64();
            s.compromise = q.field(1).asString().trimmed();
        }
    }
    if (kind == PartyKind::Customer) {
        // By the serial (an invoice of the same document number carries its
        // own); a row written before serials by the document, the customer,
        // the vouchers' kind and the debit side.
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT sn FROM invmovement WHERE Docno = :d AND optype = 2 AND ") +
                 (serial ? QStringLiteral("seqsn = :s") : QStringLiteral("agencyid = :a AND Credit = 0")) +
                 QStringLiteral(" ORDER BY sn LIMIT 1") + lockClause(lock));
        q.bind(QStringLiteral("d"), docno);
        if (serial)
            q.bind(QStringLiteral("s"), l.seqsn);
        else
            q.bind(QStringLiteral("a"), l.partyNumber);
        q.open();
        if (!q.eof())
            s.movementSn = q.field(0).asInt64();
    }
    if (serial) {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT sn FROM pettydetails WHERE seqsn = :s ORDER BY sn") + lockClause(lock));
        q.bind(QStringLiteral("s"), l.seqsn);
        q.open();
        for (; !q.eof(); q.next())
            s.custody << q.field(0).asInt64();
    }
    return s;
}

// The refusals that depend on what is stored: gone, locked, settled and
// changed, a tagged voucher's date changed.
std::optional<Refusal> storedRefusal(const Stored& s, const LoadedPayment& l, const PaymentBoxes& now)
{
    if (!s.found)
        return refusal(PaymentRefusal::NotFound, u("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"));
    if (s.casaClosed)
        return refusal(PaymentRefusal::Locked, u("هذا الايصال مقفل لايمكن الغاءه"));
    if (settledBy(s.compromise)) {
        const bool changed = now.amount != l.xmoney || now.branch != l.key.officeId ||
                             !same(now.boxCurrency, l.key.currency) || !same(now.accountCurrency, l.accountCurrency) ||
                             !same(now.cashAccount, l.key.cashAccount);
        if (changed)
            return refusal(PaymentRefusal::Settled, u("لا يمكن تعديل ايصال سبق تسويته"));
    }
    if (settledBy(s.tag) && now.date != l.shown.date)
        return refusal(PaymentRefusal::Tagged, u("لا يمكن تعديل تاريخ ايصال سبق وسمه "));
    return std::nullopt;
}

std::optional<Refusal> checkBoxes(const PaymentBoxes& b)
{
    using R = PaymentRefusal;
    const auto warn = core::Severity::Warning;
    if (b.number.trimmed().isEmpty())
        return refusal(R::Check, u("يجب تحديد رقم الايصال"), QStringLiteral("L1"), warn);
    if (b.partyName.isEmpty())
        return refusal(R::Check, u("يجب  تحديد جهة الدفع"), QStringLiteral("EE1"), warn);
    if (b.amountText.trimmed().isEmpty())
        return refusal(R::Check, u("يجب  تحديد المبلغ المصروف"), QStringLiteral("EE4"), warn);
    if (b.paymentType == -1)
        return refusal(R::Check, u("يجب  تحديد نوع الصرف"), {}, warn);
    if (b.statement.isEmpty())
        return refusal(R::Check, u("يجب  تحديد البيــان"), QStringLiteral("EE5"), warn);
    if (b.paymentType == 1 && b.chequeNo.isEmpty())
        return refusal(R::Check, u("يجب  تحديد رقم الصك"), QStringLiteral("EE9"), warn);
    if (b.paymentType == 1 && b.bank.isEmpty())
        return refusal(R::Check, u("يجب  تحديد اسم المصرف"), QStringLiteral("EE8"), warn);
    if (b.branch <= 0)
        return refusal(R::Check, u("يجب تحديد الفرع بصورة صحيحة"), QStringLiteral("ComboBox4"), warn);
    return std::nullopt;
}

// Asks each question in turn; every Yes goes on, the first No ends it all.
core::Outcome<> askInTurn(QStringList questions, std::function<core::Outcome<>()> then)
{
    if (questions.isEmpty())
        return then();
    const QString first = questions.takeFirst();
    return core::Outcome<>::ask(first, [questions, then](bool yes) {
        if (!yes)
            return core::Outcome<>::refuse(PaymentRefusal::Declined, QString());
        return askInTurn(questions, then);
    });
}

core::Outcome<> performVoid(const core::Context& ctx, const LoadedPayment& l, const PaymentBoxes& now)
{
    const PartyKind kind = l.shown.kind;
    try {
        vdb::runInTransaction(ctx.company(), [&] {
            const Stored s = readStored(ctx, l, true);
            if (const std::optional<Refusal> r = storedRefusal(s, l, now))
                throw *r;
            if (s.journalLines == 0 || !s.entry)
                throw refusal(PaymentRefusal::MissingRow, u("قيد هذا الايصال غير موجود في اليومية") + kLines +
                                                              u(" Not Exist In details"));
            if (kind == PartyKind::Customer && !s.ledgerSn)
                throw refusal(PaymentRefusal::MissingRow, customerMissing());
            if (kind == PartyKind::Vendor && !s.ledgerSn)
                throw refusal(PaymentRefusal::MissingRow, vendorMissing());
            if (kind == PartyKind::Customer && !s.movementSn)
                throw refusal(PaymentRefusal::MissingRow, u("هذا الايصال غير موجود في كشف حساب الجهة بالفواتير") +
                                                              kLines + u(" Not Exist In invmovement"));

            core::faultPoint("traceop");
            core::WriteTrace(ctx, u("حذف ايصال دفع"), l.shown.number, QString(), QStringLiteral("0"),
                             QString::number(l.seqsn));
            core::faultPoint("paidout");
            exec(ctx, QStringLiteral("UPDATE paidout SET xmoney = 0, amount = 0, xstatus = 'VO' WHERE sn = :sn"),
                 {{QStringLiteral("sn"), s.sn}});
            const QVariant serial = l.seqsn > 0 ? QVariant(l.seqsn) : QVariant();
            ledger::voidDocument(ctx, ledger::DocumentKey{l.key.docno(), serial, 5, l.shown.date}, *s.entry,
                                 {QStringLiteral("VOID"), QStringLiteral("VO")});
            exec(ctx,
                 QStringLiteral("UPDATE details SET description = :t WHERE srvcode = 5 AND docno = :d AND EntityNo = :n "
                                "AND Mon = :m AND Yr = :y"),
                 {{QStringLiteral("t"), u("قيد ايصال دفع ملغي رقم  ") + l.shown.number},
                  {QStringLiteral("d"), l.key.docno()},
                  {QStringLiteral("n"), s.entry->entityNo},
                  {QStringLiteral("m"), s.entry->mon},
                  {QStringLiteral("y"), s.entry->yr}});
            if (kind == PartyKind::Customer) {
                if (settledBy(s.compromise))
                    releaseCustomerSettlement(ctx, l.partyNumber, s.compromise, std::nullopt);
                core::faultPoint("agentmove");
                exec(ctx,
                     QStringLiteral("UPDATE agentmove SET Debit = 0, Credit = 0, amount = 0, xdebit = 0, xcredit = 0, "
                                    "Remarks = 'VOID', Status = 'VO' WHERE sn = :sn"),
                     {{QStringLiteral("sn"), *s.ledgerSn}});
                core::faultPoint("invmovement");
                exec(ctx,
                     QStringLiteral("UPDATE invmovement SET Debit = 0, Credit = 0, amount = 0, description = 'VOID', "
                                    "xstatus = 'VO' WHERE sn = :sn"),
                     {{QStringLiteral("sn"), *s.movementSn}});
            }
            if (kind == PartyKind::Vendor) {
                if (settledBy(s.compromise))
                    releaseVendorSettlement(ctx, s.compromise);
                core::faultPoint("vendorstatment");
                exec(ctx,
                     QStringLiteral("UPDATE vendorstatment SET Debit = 0, Credit = 0, amount = 0, xdebit = 0, "
                                    "xcredit = 0, Description = 'VOID' WHERE sn = :sn"),
                     {{QStringLiteral("sn"), *s.ledgerSn}});
            }
            // The custody no longer holds money that was never handed out.
            for (qint64 sn : s.custody) {
                core::faultPoint("pettydetails");
                exec(ctx, QStringLiteral("UPDATE pettydetails SET pcredit = 0, balance = 0 WHERE sn = :sn"),
                     {{QStringLiteral("sn"), sn}});
            }
        });
    } catch (const Refusal& r) {
        return r.as<core::NoNumbers>();
    }
    return core::Outcome<>::done({}, paymentVoidedMessage());
}

} // namespace

QString PaymentKey::docno() const { return cashAccount.trimmed() + QLatin1Char('-') + core::sixDigits(number); }

core::Outcome<LoadedPayment> loadPayment(const core::Context& ctx, const PaymentKey& key, bool withoutLedgerRow)
{
    using Result = core::Outcome<LoadedPayment>;
    if (key.officeId <= 0)
        return Result::refuse(PaymentRefusal::NoBranch, u("يجب تحديد الفرع بصورة صحيحة"), QStringLiteral("ComboBox4"),
                              core::Severity::Error);
    LoadedPayment l;
    l.key = key;
    PaymentBoxes& b = l.shown;
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral(
            "SELECT sn, seqsn, xdate, docno, name, description, xmoney, PType, bank, chequeno, toacc, usersign, "
            "cvstatus, glaccno, xrate, amount, toxcurr, CasaClosed, xstatus FROM paidout "
            "WHERE returnno = :n AND officeid = :b AND fracc = :f AND xcurr = :c ORDER BY sn DESC LIMIT 1"));
        q.bind(QStringLiteral("n"), key.number).bind(QStringLiteral("b"), key.officeId);
        q.bind(QStringLiteral("f"), key.cashAccount.trimmed()).bind(QStringLiteral("c"), key.currency);
        q.open();
        if (q.eof())
            return Result::refuse(PaymentRefusal::NotFound, u("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"), {},
                                  core::Severity::Error);
        l.sn = q.field(0).asInt64();
        l.seqsn = q.field(1).asInt64();
        b.date = q.field(2).asDate();
        b.documentNo = q.field(3).asString();
        b.payee = q.field(4).asString();
        b.statement = q.field(5).asString();
        l.xmoney = Amount::of(q.field(6));
        b.paymentType = q.field(7).isNull() ? -1 : q.field(7).asInteger();
        b.bank = q.field(8).asString();
        b.chequeNo = q.field(9).asString();
        l.partyNumber = q.field(10).asString().trimmed();
        l.userSign = b.userSign = q.field(11).asString();
        const int cvstatus = q.field(12).asInteger();
        b.kind = cvstatus == 1 ? PartyKind::Vendor : cvstatus == 2 ? PartyKind::Other : PartyKind::Customer;
        b.partyAccount = q.field(13).asString().trimmed();
        b.rate = Rate::of(q.field(14));
        b.equivalent = Amount::of(q.field(15)).rounded(ctx.places);
        l.accountCurrency = b.accountCurrency = q.field(16).asString().trimmed();
        l.casaClosed = q.field(17).asInteger() != 0;
        l.status = q.field(18).asString();
    }
    b.branch = key.officeId;
    b.number = core::sixDigits(key.number);
    b.cashAccount = key.cashAccount.trimmed();
    b.cashAccountName = core::GetAccountName(ctx, b.cashAccount);
    b.boxCurrency = key.currency;
    b.amount = l.xmoney.rounded(ctx.places);
    b.amountText = b.amount.toString();
    b.rateText = b.rate.toString();
    b.equivalentText = b.equivalent.toString();
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT Pname FROM paymethods WHERE PType = :p"));
        q.bind(QStringLiteral("p"), b.paymentType);
        q.open();
        b.paymentName = q.eof() ? QString() : q.field(0).asString();
    }
    // The party: a customer or another account by the number the voucher
    // names, a vendor by its account.
    {
        vdb::Query q(ctx.company());
        switch (b.kind) {
        case PartyKind::Customer:
            q.setSql(QStringLiteral("SELECT CAST(AgencyID AS SIGNED), Agency, GenAccNo FROM agencies WHERE AgencyID = :a"));
            q.bind(QStringLiteral("a"), l.partyNumber);
            break;
        case PartyKind::Vendor:
            q.setSql(QStringLiteral("SELECT CAST(Code AS SIGNED), vendorname, glaccno FROM vendors WHERE glaccno = :a "
                                    "ORDER BY 1 LIMIT 1"));
            q.bind(QStringLiteral("a"), b.partyAccount);
            break;
        case PartyKind::Other:
            q.setSql(QStringLiteral("SELECT ano, aname, ano FROM acclist WHERE ano = :a"));
            q.bind(QStringLiteral("a"), l.partyNumber);
            break;
        }
        q.open();
        b.partyCode = b.kind == PartyKind::Vendor ? QString() : l.partyNumber;
        if (!q.eof()) {
            b.partyCode = q.field(0).asString();
            b.partyName = q.field(1).asString();
        }
    }
    // The voucher's own journal lines: its entry and its tag.
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT EntityNo, Mon, Yr, tag1x FROM details WHERE srvcode = 5 AND docno = :d AND ") +
                 (l.seqsn > 0 ? QStringLiteral("seqsn = :s") : QStringLiteral("costcenter = :b")) +
                 QStringLiteral(" ORDER BY sn"));
        q.bind(QStringLiteral("d"), key.docno());
        if (l.seqsn > 0)
            q.bind(QStringLiteral("s"), l.seqsn);
        else
            q.bind(QStringLiteral("b"), key.officeId);
        q.open();
        for (; !q.eof(); q.next()) {
            if (!l.entry)
                l.entry = ledger::EntryKey{q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString()};
            if (q.field(3).asInteger() != 0 && b.tag.isEmpty())
                b.tag = QString::number(q.field(3).asInteger());
        }
        b.tagged = !b.tag.isEmpty();
        b.entryNo = l.entry ? QString::number(l.entry->entityNo) : QString();
    }
    // A vendor's settlement, from its row in the voucher's own branch.
    if (b.kind == PartyKind::Vendor) {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT compromise FROM vendorstatment WHERE vendorid = :v AND srvstype = 5 AND "
                                "Docno = :d AND officeid = :b AND xcurr = :x") +
                 (l.seqsn > 0 ? QStringLiteral(" AND seqsn = :s") : QString()) + QStringLiteral(" ORDER BY sn LIMIT 1"));
        q.bind(QStringLiteral("v"), b.partyAccount.toLongLong()).bind(QStringLiteral("d"), key.docno());
        q.bind(QStringLiteral("b"), key.officeId).bind(QStringLiteral("x"), l.accountCurrency);
        if (l.seqsn > 0)
            q.bind(QStringLiteral("s"), l.seqsn);
        q.open();
        if (q.eof()) {
            if (!withoutLedgerRow)
                return Result::refuse(PaymentRefusal::NoLedgerRow, vendorMissing(), {}, core::Severity::Error);
            l.ledgerMissing = vendorMissing();
        } else {
            b.compromise = q.field(0).asString().trimmed();
        }
    }
    return Result::done(l);
}

QString paymentVoidedMessage() { return u("تم الغاء هذا الايصال بنجاح "); }

core::Outcome<> voidPayment(const core::Context& ctx, const LoadedPayment& l, const PaymentBoxes& now)
{
    using Result = core::Outcome<>;
    if (l.sn == 0)
        return Result::refuse(PaymentRefusal::NotFound, u("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"), {},
                              core::Severity::Error);
    if (!core::HasCasaRight(ctx, operatorNo(ctx), now.cashAccount.trimmed(), QStringLiteral("P")))
        return Result::refuse(PaymentRefusal::NoRight, u("انت غير مخول بالعمل على هذه الخزينة او المصرف"), {},
                              core::Severity::Error);
    const Stored before = readStored(ctx, l, false);
    if (!before.found || before.casaClosed)
        return storedRefusal(before, l, now)->as<core::NoNumbers>();
    if (const std::optional<Refusal> r = checkBoxes(now))
        return r->as<core::NoNumbers>();
    // A changed key is asked about; the void still acts on the loaded one.
    QStringList questions;
    if (!same(now.boxCurrency, l.key.currency))
        questions << u("هل ترغب فعلاً في تغيير عملة هذا الايصال");
    if (!same(now.cashAccount, l.key.cashAccount))
        questions << u("هل ترغب فعلاً في تغيير خزينة هذا الايصال");
    if (now.branch != l.key.officeId)
        questions << u("هل ترغب فعلاً في تغيير الفرع لهذا الايصال");
    const core::Context* c = &ctx;
    const LoadedPayment loaded = l;
    const PaymentBoxes boxes = now;
    return askInTurn(questions, [c, loaded, boxes, before]() -> Result {
        if (const std::optional<Refusal> r = storedRefusal(before, loaded, boxes))
            return r->as<core::NoNumbers>();
        return Result::ask(u("هل أنت متأكد من إجراء عملية الغاء الايصال"), [c, loaded, boxes](bool yes) {
            if (!yes)
                return Result::refuse(PaymentRefusal::Declined, QString());
            return performVoid(*c, loaded, boxes);
        });
    });
}

} // namespace vouchers
