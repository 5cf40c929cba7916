#include "vouchers/core/PaymentChange.h"

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "vouchers/core/VoucherChanges.h"

namespace vouchers {

using money::Amount;
using money::Rate;

namespace {

using namespace changes;

QString u(const char* text) { return QString::fromUtf8(text); }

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

} // namespace vouchers
