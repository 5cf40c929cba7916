/*
 * Lists the receipts that have no party account and voids one of them once its party is found in
 * the ledgers. The list keeps each receipt's office, currency, box and number beside its text
 * columns, and those four form the key with which a removal loads the receipt afresh. The removal
 * then searches the customer and vendor ledgers, puts the party it finds into the loaded voucher
 * and hands that to the vouchers module's void. Nothing is kept between calls.
 */
#include "cash/core/ConflictReceipts.h"

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "vouchers/core/ReceiptChange.h"

namespace cash {

namespace {

using R = core::Outcome<>;

// The party of a receipt from the ledger row of its document number (and
// its serial, when both carry one) in its branch: a customer's number, or
// a vendor's account.
struct Party {
    vouchers::PartyKind kind = vouchers::PartyKind::Other;
    QString code;
};

Party partyOf(const core::Context& ctx, const QString& docno, int branch, qint64 seqsn)
{
    // With serial 57 the row must carry 57, 0 or NULL, so a row of another operation under the
    // same number is passed over. A receipt without a serial is matched by number and branch
    // alone.
    const QString serial = seqsn > 0 ? QStringLiteral(" AND (seqsn = :s OR COALESCE(seqsn, 0) = 0)") : QString();
    // Customers are tried first: the vendor ledger is read only when no customer row matches.
    for (const bool customer : {true, false}) {
        vdb::Query q(ctx.company());
        q.setSql(customer ? QStringLiteral("SELECT agentid FROM agentmove WHERE srvcode = 4 AND docno = :d AND "
                                           "GenOfficeID = :b AND Debit = 0") + serial + QStringLiteral(" ORDER BY sn LIMIT 1")
                          : QStringLiteral("SELECT vendorid FROM vendorstatment WHERE srvstype = 4 AND docno = :d AND "
                                           "officeid = :b") + serial + QStringLiteral(" ORDER BY sn LIMIT 1"));
        q.bind(QStringLiteral("d"), docno).bind(QStringLiteral("b"), branch);
        // Bound only when the text above put `:s` into the statement.
        if (seqsn > 0)
            q.bind(QStringLiteral("s"), seqsn);
        q.open();
        if (!q.eof())
            return {customer ? vouchers::PartyKind::Customer : vouchers::PartyKind::Vendor,
                    q.field(0).asString().trimmed()};
    }
    return {};
}

} // namespace

ConflictList listConflictReceipts(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // The parentheses keep both glaccno cases under whatever condition is appended next.
    q.add(QStringLiteral("SELECT * FROM receipt a WHERE (a.glaccno IS NULL OR a.glaccno = :x1)"));
    // The receipts of the boxes the operator may see.
    core::SeenCasasOnly(ctx, q, QStringLiteral("a.fracc"));
    q.add(QStringLiteral("ORDER BY a.sn"));
    q.bind(QStringLiteral("x1"), QString(QLatin1String("")));
    q.open();
    ConflictList list;
    // Read before the rows, so that an empty list still has its headings.
    for (int c = 0; c < q.fieldCount(); ++c)
        list.columns << q.fieldName(c);
    const int sn = list.columns.indexOf(QStringLiteral("sn"));
    const int number = list.columns.indexOf(QStringLiteral("receiptno"));
    const int office = list.columns.indexOf(QStringLiteral("officeid"));
    const int currency = list.columns.indexOf(QStringLiteral("xcurr"));
    const int box = list.columns.indexOf(QStringLiteral("fracc"));
    for (; !q.eof(); q.next()) {
        ConflictReceipt r;
        for (int c = 0; c < list.columns.size(); ++c)
            r.values << q.field(c).asString();
        r.sn = q.field(sn).asInt64();
        r.receiptNo = q.field(number).asInt64();
        r.officeId = q.field(office).asInteger();
        r.currency = q.field(currency).asString().trimmed();
        r.box = q.field(box).asString().trimmed();
        list.rows.append(r);
    }
    return list;
}

core::Outcome<> removeConflictReceipt(const core::Context& ctx, const ConflictReceipt& row)
{
    const vouchers::ReceiptKey key{row.officeId, row.currency, row.box, row.receiptNo};
    const auto loaded = vouchers::loadReceipt(ctx, key, {}, true);
    if (loaded.refused())
        return R::refusedAs(loaded);
    vouchers::LoadedReceipt l = loaded.numbers;
    // The receipt names no party account: the ledger row its save wrote
    // under its document number tells whose it is.
    const Party party = partyOf(ctx, key.docno(), row.officeId, l.seqsn);
    // `Other` is what partyOf leaves when neither ledger has a matching row.
    if (party.kind == vouchers::PartyKind::Other)
        return R::refuse(ConflictRefusal::NoLedgerRow,
                         QStringLiteral("هذا الايصال غير موجود في كشف حساب الجهة او المزود، لا يمكن الغاؤه"), {},
                         core::Severity::Error);
    // A reference into `l`, so the party set here reaches the void through both of its arguments.
    vouchers::NewReceipt& n = l.shown.voucher;
    n.kind = party.kind;
    if (party.kind == vouchers::PartyKind::Customer)
        n.partyCode = party.code;
    else
        n.partyAccount = party.code;
    return vouchers::voidReceipt(ctx, l, l.shown);
}

} // namespace cash
