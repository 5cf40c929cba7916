#include "invoicing/core/InvoiceRecords.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"

#include <QHash>

#include <stdexcept>

namespace invoicing {

namespace {

QVariant money(const money::Amount& a, int places) { return a.rounded(places).toVariant(); }

} // namespace

// ---------------------------------------------------------------- cashier

namespace {

// The marks of `key` with the invoice number `invno`, an SQL value (a
// number, or a variable of the statement the marks are sent in).
QString cashierMarks(const core::Context& ctx, const CashierKey& key, const QString& invno)
{
    vdb::Query q(ctx.company());
    if (key.usn > 0) {
        q.setSql(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = %1 WHERE usn = :usn").arg(invno));
        q.bind(QStringLiteral("usn"), key.usn);
    } else {
        if (key.docno.trimmed().isEmpty())
            throw std::invalid_argument("a cashier mark needs the service key or its document");
        // By its document alone, a mark takes only the items no invoice
        // holds yet: never another invoice's item, nor a void's own item
        // (no sale to bill).
        q.setSql(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = %1 "
                                "WHERE docno = :doc AND airlineid = :air AND status = :st%2 AND invstatus = 0 "
                                "AND invno = 0 AND NOT (docstatus <=> 'VO')")
                     .arg(invno, key.custid > 0 ? QStringLiteral(" AND custid = :cust") : QString()));
        q.bind(QStringLiteral("doc"), key.docno.trimmed());
        bool ok = false;
        const int air = key.airlineid.trimmed().toInt(&ok);
        q.bind(QStringLiteral("air"), ok ? air : 0);
        q.bind(QStringLiteral("st"), key.status);
        if (key.custid > 0)
            q.bind(QStringLiteral("cust"), key.custid);
    }
    return q.expandedSql();
}

} // namespace

quint64 markCashierInvoiced(const core::Context& ctx, const CashierKey& key, qint64 invno)
{
    vdb::Query q(ctx.company());
    q.setExpandedSql(cashierMarks(ctx, key, QString::number(invno)));
    return q.exec();
}

QString markCashierInvoicedStatement(const core::Context& ctx, const CashierKey& key, const QString& invno)
{
    if (!vdb::isSafeName(invno))
        throw std::invalid_argument("an invoice number's variable is a plain name");
    return cashierMarks(ctx, key, invno);
}

QString refundPaidSql(const QString& c)
{
    return QStringLiteral("(%1status = 2 AND (COALESCE(%1paid, 0) <> 0 OR COALESCE(%1paidout, 0) <> 0))").arg(c);
}

QString cashierItemTakenSql(const QString& c)
{
    return QStringLiteral("(%1invstatus <> 0 OR %1invno <> 0 OR %2)").arg(c, refundPaidSql(c));
}

std::optional<QString> firstInvoiced(const core::Context& ctx, const QList<qint64>& usns)
{
    QStringList ids;
    for (qint64 usn : usns)
        if (usn > 0)
            ids << QString::number(usn);
    if (ids.isEmpty())
        return std::nullopt;
    // Found by a read that locks nothing and locked by their keys, ascending
    // (found again until the two agree), as invoicedCheck and every save
    // take them: along the service index they came in their services' order.
    const QList<qint64> keys = ledger::lockFoundKeys(
        ctx.company(), QStringLiteral("cashier"),
        QStringLiteral("SELECT sn FROM cashier WHERE usn IN (%1)").arg(ids.join(QLatin1Char(','))));
    if (keys.isEmpty())
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT invstatus <> 0 OR invno <> 0, %1, airlineid, docno FROM cashier WHERE sn IN (%2) "
                            "ORDER BY sn FOR UPDATE")
                 .arg(cashierItemTakenSql(QString()), ledger::keyList(keys)));
    q.open();
    for (; !q.eof(); q.next())
        if (q.field(1).asBoolean()) {
            const QString fulldoc = q.field(2).asString().trimmed() + QLatin1Char('-') + q.field(3).asString().trimmed();
            return q.field(0).asBoolean() ? alreadyInvoicedText(fulldoc) : paidRefundText(fulldoc);
        }
    return std::nullopt;
}

namespace {
// What the check's refusal starts with, before the service it names.
const QString kSoldMark = QStringLiteral("vantoro-invoiced:");
} // namespace

QStringList invoicedCheck(const QList<qint64>& usns)
{
    QStringList ids;
    for (qint64 usn : usns)
        if (usn > 0)
            ids << QString::number(usn);
    if (ids.isEmpty())
        return {};
    const QString in = ids.join(QLatin1Char(','));
    // The services' cashier rows found by a read that locks nothing and
    // locked by their keys, ascending, as every save takes them, then found
    // again until the two agree; a taken one (the first by its key) comes
    // first, named with what took it ("I" an invoice, "P" a refund's
    // payment). A locking read along the service index took them in their
    // services' order, which is not their keys' when two stations wrote
    // them at once: a save taking them by key held one and waited for the
    // other while this read did the opposite.
    const QString items = QStringLiteral("SELECT JSON_ARRAYAGG(sn ORDER BY sn) FROM cashier WHERE usn IN (%1)").arg(in);
    const QString taken = cashierItemTakenSql(QStringLiteral("c."));
    return {QStringLiteral("SET @vSold = NULL, @vItems = NULL, @vItemsAgain = NULL"),
            QStringLiteral("REPEAT SET @vSold = NULL; SELECT (%1) INTO @vItems; SELECT IF(%2, CONCAT(IF(c.invstatus <> 0 "
                           "OR c.invno <> 0, 'I', 'P'), TRIM(IFNULL(c.airlineid, '')), '-', TRIM(IFNULL(c.docno, ''))), "
                           "NULL) INTO @vSold FROM JSON_TABLE(@vItems, '$[*]' COLUMNS (k BIGINT PATH '$')) vk "
                           "STRAIGHT_JOIN cashier c FORCE INDEX (PRIMARY) ON c.sn = vk.k ORDER BY %2 DESC, vk.k LIMIT 1 "
                           "FOR UPDATE; SELECT (%1) INTO @vItemsAgain; UNTIL @vItems <=> @vItemsAgain END REPEAT")
                .arg(items, taken),
            QStringLiteral("IF @vSold IS NOT NULL THEN BEGIN DECLARE vSoldText VARCHAR(128) DEFAULT CONCAT('%1', "
                           "LEFT(@vSold, 100)); SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vSoldText; END; END IF")
                .arg(kSoldMark)};
}

namespace {

// What a held-row refusal starts with, before its text.
const QString kHeldMark = QStringLiteral("vantoro-held:");

// Why a customer-ledger row `m` of a service another customer or document
// holds now is not taken: moved to another customer than `party`, and for
// a document that settles them (`marks`) settled or put on a claim of
// services. NULL for a row as chosen.
QString heldReason(qint64 party, bool marks)
{
    const QString doc = QStringLiteral("TRIM(IFNULL(m.Docno, ''))");
    return QStringLiteral(
               "CASE WHEN IFNULL(m.agentid, 0) <> %1 THEN CONCAT('الحركة ', %2, ' نقلت الى حساب العميل رقم ', "
               "IFNULL(m.agentid, 0), ' بعد اختيارها، لم يتم الحفظ') "
               "WHEN %3 AND (m.applyx = 1 OR TRIM(IFNULL(m.compromise, '')) NOT IN ('', '0')) THEN CONCAT('الحركة ', %2, "
               "' تمت تسويتها بالتسوية رقم ', IFNULL(NULLIF(TRIM(m.compromise), ''), '0'), ' بعد اختيارها، لم يتم الحفظ') "
               "WHEN %3 AND %4 THEN CONCAT('الحركة ', %2, ' وضعت في المطالبة', IFNULL(CONCAT(' رقم ', %5), ''), "
               "' بعد اختيارها، لم يتم الحفظ') END")
        .arg(party)
        .arg(doc, marks ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
             ledger::claimedRowSql(QStringLiteral("m.")), ledger::rowClaimSql(QStringLiteral("m.")));
}

// The keys of the customer-ledger rows of the services `in` (their keys, a
// list for IN), ascending, as a JSON array, read without a lock.
QString serviceRowKeys(const QString& in)
{
    return QStringLiteral("SELECT JSON_ARRAYAGG(sn ORDER BY sn) FROM agentmove WHERE usn IN (%1)").arg(in);
}

QString keysIn(const QList<qint64>& usns)
{
    QStringList ids;
    for (qint64 usn : usns)
        if (usn > 0)
            ids << QString::number(usn);
    return ids.join(QLatin1Char(','));
}

} // namespace

QStringList chosenServicesCheck(const QList<qint64>& usns, qint64 party, bool settles)
{
    QStringList statements = invoicedCheck(usns);
    const QString in = keysIn(usns);
    if (in.isEmpty())
        return statements;
    // After the cashier rows, in the order every save and move takes them:
    // the services' rows found by a read that locks nothing and locked by
    // their keys, ascending, the one named first another customer or
    // document holds now, then found again until the two agree (as the
    // posting layer's guards do). A locking read along the services' index
    // held its entries, which a change of a row's settled mark, holding the
    // row, waited for while this read waited for the row.
    const QString reason = heldReason(party, settles);
    const QString keys = serviceRowKeys(in);
    return statements
           << QStringLiteral("SET @vHeld = NULL, @vKeys = NULL, @vAgain = NULL")
           << QStringLiteral("REPEAT SET @vHeld = NULL; SELECT (%1) INTO @vKeys; SELECT %2 INTO @vHeld FROM "
                             "JSON_TABLE(@vKeys, '$[*]' COLUMNS (k BIGINT PATH '$')) vk STRAIGHT_JOIN agentmove m ON "
                             "m.sn = vk.k ORDER BY (%2) IS NULL, vk.k LIMIT 1 FOR UPDATE; SELECT (%1) INTO @vAgain; "
                             "UNTIL @vKeys <=> @vAgain END REPEAT")
                  .arg(keys, reason)
           << QStringLiteral("IF @vHeld IS NOT NULL THEN BEGIN DECLARE vHeldText VARCHAR(255) DEFAULT CONCAT('%1', "
                             "LEFT(@vHeld, 110)); SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vHeldText; END; END IF")
                  .arg(kHeldMark);
}

QStringList chosenServicesCheck(const core::Context& ctx, const QList<qint64>& usns, qint64 party, bool settles,
                                const QList<ledger::ChosenRow>& chosen)
{
    if (chosen.isEmpty())
        return chosenServicesCheck(usns, party, settles);
    // Reading the services' ledger rows again by the service key as well
    // would lock each of them twice, and cost the save a second read.
    return invoicedCheck(usns) + ledger::unchangedRowsCheck(ctx, chosen);
}

std::optional<QString> firstHeldService(const core::Context& ctx, const QList<qint64>& usns, qint64 party)
{
    const QString in = keysIn(usns);
    if (in.isEmpty())
        return std::nullopt;
    // The rows found by a read that locks nothing and locked by their keys
    // (ledger::lockFoundRows), then read by them.
    const QList<qint64> keys = ledger::lockFoundRows(ctx.company(), ledger::RowLedger::Customer,
                                                     QStringLiteral("SELECT sn FROM agentmove WHERE usn IN (%1)").arg(in));
    if (keys.isEmpty())
        return std::nullopt;
    QStringList list;
    for (qint64 k : keys)
        list << QString::number(k);
    const QString reason = heldReason(party, true);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT %1 FROM agentmove m WHERE m.sn IN (%2) ORDER BY (%1) IS NULL, m.sn LIMIT 1")
                 .arg(reason, list.join(QLatin1Char(','))));
    q.open();
    if (q.eof() || q.field(0).isNull())
        return std::nullopt;
    return q.field(0).asString();
}

std::optional<QString> heldIn(const vdb::DbError& error)
{
    constexpr unsigned kSignal = 1644;  // ER_SIGNAL_EXCEPTION
    if (error.code() != kSignal || !error.message().startsWith(kHeldMark))
        return std::nullopt;
    return error.message().mid(kHeldMark.size());
}

std::optional<QString> soldIn(const vdb::DbError& error)
{
    constexpr unsigned kSignal = 1644;  // ER_SIGNAL_EXCEPTION
    if (error.code() != kSignal || !error.message().startsWith(kSoldMark))
        return std::nullopt;
    const QString taken = error.message().mid(kSoldMark.size());
    const QString fulldoc = taken.mid(1);
    return taken.startsWith(QLatin1Char('P')) ? paidRefundText(fulldoc) : alreadyInvoicedText(fulldoc);
}

std::optional<QString> changedSinceShown(const core::Context& ctx, const QList<ShownCashierRow>& shown)
{
    if (shown.isEmpty())
        return std::nullopt;
    QStringList keys;
    for (const ShownCashierRow& r : shown)
        keys << QString::number(r.sn);
    struct Now {
        money::Amount total, amount;
        QString xcurr;
        qint64 custid = 0;
    };
    QHash<qint64, Now> now;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, total, amount, xcurr, custid FROM cashier WHERE sn IN (%1) ORDER BY sn "
                            "FOR UPDATE")
                 .arg(keys.join(QLatin1Char(','))));
    q.open();
    for (; !q.eof(); q.next())
        now.insert(q.field(0).asInt64(), {money::Amount::of(q.field(1)), money::Amount::of(q.field(2)),
                                          q.field(3).asString().trimmed().toUpper(), q.field(4).asInt64()});
    for (const ShownCashierRow& r : shown) {
        const auto n = now.constFind(r.sn);
        if (n == now.constEnd() || n->total != r.total || n->amount != r.amount || n->custid != r.custid ||
            (r.xcurr && n->xcurr != r.xcurr->trimmed().toUpper()))
            return QStringLiteral("المعاملة %1 تغيرت بعد عرضها، يرجى العرض من جديد").arg(r.fulldoc.trimmed());
    }
    return std::nullopt;
}

QString alreadyInvoicedText(const QString& fulldoc)
{
    return QStringLiteral("تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى ") + fulldoc;
}

QString paidRefundText(const QString& fulldoc)
{
    return QStringLiteral("تم سداد هذا الترجيع سابقاً، لا يمكن فوترته مرة اخرى ") + fulldoc;
}

QString settledServiceText(const QString& fulldoc, const QString& settlement)
{
    return QStringLiteral("تمت تسوية الخدمة %1 في التسوية رقم %2، لا يمكن فوترتها او سدادها مرة اخرى")
        .arg(fulldoc.trimmed(), settlement.trimmed());
}

QString morePartiesText(const core::Context& ctx, qint64 first, qint64 other, const QString& firstShown,
                        const QString& otherShown)
{
    const auto named = [&ctx](qint64 number, const QString& shown) {
        const std::optional<lookups::Party> p = lookups::customerNumbered(ctx, QString::number(number), false);
        const QString name = p && !p->name.trimmed().isEmpty() ? p->name.trimmed() : shown.trimmed();
        return name.isEmpty() ? QStringLiteral("الجهة رقم %1").arg(number)
                              : QStringLiteral("الجهة رقم %1 (%2)").arg(number).arg(name);
    };
    return QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة: %1 و%2")
        .arg(named(first, firstShown), named(other, otherShown));
}

std::optional<QString> anotherPartyChosen(const core::Context& ctx, qint64 party, const QList<qint64>& lineParties,
                                          const QList<ledger::ChosenRow>& kept, const QList<qint64>& usns)
{
    for (qint64 p : lineParties)
        if (p != party)
            return morePartiesText(ctx, party, p);
    for (const ledger::ChosenRow& r : kept)
        if (r.ledger == ledger::RowLedger::Customer && r.party != party && usns.contains(r.usn))
            return morePartiesText(ctx, party, r.party);
    return std::nullopt;
}

// ---------------------------------------------------------------- the invoice

QString invoiceValueSql(const QString& alias)
{
    return invoiceValueOfSql(alias + QStringLiteral(".amount"), alias + QStringLiteral(".total"),
                             alias + QStringLiteral(".paid"));
}

QString invoiceValueOfSql(const QString& amount, const QString& total, const QString& paid)
{
    return QStringLiteral("CASE WHEN %2 = 0 AND %3 <> 0 THEN %1 ELSE %2 END").arg(amount, total, paid);
}

QString invoiceClaimedSql(const QString& p)
{
    return QStringLiteral("(%1requested <> 0 OR EXISTS (SELECT 1 FROM invrequests r WHERE r.invoiceno = %1invno "
                          "AND r.agentid <=> %1custid))")
        .arg(p);
}

QString invoiceClaimSql(const QString& p)
{
    return QStringLiteral("(SELECT MAX(r.requestno) FROM invrequests r WHERE r.invoiceno = %1invno "
                          "AND r.agentid <=> %1custid LOCK IN SHARE MODE)")
        .arg(p);
}

vdb::Insert invoiceHeaderInsert(const core::Context& ctx, const InvoiceHeader& h)
{
    const int p = ctx.places;
    const QVariant none(QMetaType::fromType<QString>());
    vdb::Insert ins(QStringLiteral("invoices"));
    ins.set(QStringLiteral("invno"), h.invno)
        .set(QStringLiteral("subinvno"), h.subinvno)
        .set(QStringLiteral("XDate"), h.xdate)
        .set(QStringLiteral("custid"), h.custid)
        .set(QStringLiteral("custname"), h.custname)
        .set(QStringLiteral("Docno"), core::sixDigits(h.invno))
        .set(QStringLiteral("amount"), money(h.amount, p))
        .set(QStringLiteral("total"), money(h.total, p))
        // Percentages keep the four decimals they were typed with.
        .set(QStringLiteral("sprcn"), money(h.sprcn, money::kMaxPlaces))
        .set(QStringLiteral("DiscPrcn"), money(h.discPrcn, money::kMaxPlaces))
        .set(QStringLiteral("company"), h.company)
        .set(QStringLiteral("remarks"), h.remarks)
        .set(QStringLiteral("Description"), h.remarks)
        .set(QStringLiteral("OpID"), ctx.userSign)
        .set(QStringLiteral("GenCompID"), ctx.compId)
        .set(QStringLiteral("xcurr"), h.xcurr)
        .set(QStringLiteral("xrate"), h.xrate.toVariant())
        .set(QStringLiteral("Commission"), money(h.commission, p))
        .set(QStringLiteral("TaxPrcn"), money(h.taxPrcn, money::kMaxPlaces))
        .set(QStringLiteral("TaxAmount"), money(h.taxAmount, p))
        .set(QStringLiteral("StampPrcn"), money(h.stampPrcn, p))
        .set(QStringLiteral("StampAmount"), money(h.stampAmount, p))
        .set(QStringLiteral("GrandTotal"), money(h.grandTotal, p))
        .set(QStringLiteral("invsign"), h.invsign.isEmpty() ? none : QVariant(h.invsign))
        .set(QStringLiteral("paid"), h.paid ? 1 : 0)
        .set(QStringLiteral("paidamount"), money(h.paidamount, p))
        .set(QStringLiteral("dueamount"), money(h.dueamount, p))
        .set(QStringLiteral("receiptno"), h.receiptno.isEmpty() ? none : QVariant(h.receiptno))
        .set(QStringLiteral("Srvcode"), h.srvcode ? QVariant(h.srvcode) : QVariant(QMetaType::fromType<int>()))
        .set(QStringLiteral("seqsn"), h.seqsn);
    return ins;
}

qint64 writeInvoiceHeader(const core::Context& ctx, const InvoiceHeader& h)
{
    vdb::Insert ins = invoiceHeaderInsert(ctx, h);
    ins.exec(ctx.company());
    return qint64(ins.lastInsertId());
}

QList<vdb::Insert> invoicePostingInserts(const core::Context& ctx, const InvoicePosting& p)
{
    const InvoiceHeader& h = p.header;
    core::faultPoint("invmovement");
    MovementRow m;
    m.agencyId = QString::number(h.custid);
    m.accno = p.accno;
    m.xdate = h.xdate;
    m.docno = core::sixDigits(h.invno);
    m.debit = p.debit;
    m.credit = p.credit;
    m.remarks = p.remarks;
    m.paxname = p.paxname;
    m.description = p.description;
    m.opid = p.opid;
    m.kind = MovementKind::Invoice;
    m.xcurr = h.xcurr;
    m.xrate = h.xrate;
    m.amount = h.amount;
    m.seqsn = p.seqsn;
    m.serialDrawn = p.serialDrawn;
    QList<vdb::Insert> rows{movementInsert(ctx, m)};
    core::faultPoint("invoices");
    InvoiceHeader serial = h;
    serial.seqsn = p.seqsn;
    rows << invoiceHeaderInsert(ctx, serial);
    if (p.serialDrawn)
        rows.last().replace(QStringLiteral("seqsn"), QVariant::fromValue(vdb::Variable{ledger::kDrawnSerial}));
    return rows;
}

qint64 writeInvoicePosting(const core::Context& ctx, const InvoicePosting& p)
{
    QList<vdb::Insert> rows = invoicePostingInserts(ctx, p);
    rows[0].exec(ctx.company());
    rows[1].exec(ctx.company());
    return qint64(rows[1].lastInsertId());
}

void drawInvoiceNumbers(const core::Context& ctx, ledger::DrawingStatement& statement, int custid)
{
    const auto draw = [&](const QString& variable, core::NumberSequence seq, const core::NumberScope& scope) {
        statement.draws << ledger::DrawingStatement::Draw{variable, QStringLiteral("BIGINT"),
                                                          core::drawStatement(ctx, seq, scope, variable)};
    };
    draw(kDrawnInvoiceNo, core::NumberSequence::Invoice, {});
    draw(kDrawnSubInvoiceNo, core::NumberSequence::SubInvoice, core::NumberScope::customer(custid));
    statement.draws << ledger::DrawingStatement::Draw{ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                                                      core::serialStatement(ledger::kDrawnSerial)};
    statement.texts << ledger::DrawingStatement::Text{
        kDrawnInvoiceDocno, QStringLiteral("LPAD(%1, GREATEST(6, CHAR_LENGTH(%1)), '0')").arg(kDrawnInvoiceNo)};
}

DrawnInvoice drawnInvoice(const QList<qint64>& drawn)
{
    if (drawn.size() < 3)
        throw std::logic_error("an invoice's numbers are known once its statement ends");
    return {drawn[0], drawn[1], drawn[2]};
}

QList<vdb::Insert> drawnInvoicePostingInserts(const core::Context& ctx, InvoicePosting posting)
{
    posting.serialDrawn = true;
    QList<vdb::Insert> rows = invoicePostingInserts(ctx, posting);
    const auto drawn = [](const QString& name) { return QVariant::fromValue(vdb::Variable{name}); };
    rows[0].replace(QStringLiteral("Docno"), drawn(kDrawnInvoiceDocno));
    rows[1]
        .replace(QStringLiteral("invno"), drawn(kDrawnInvoiceNo))
        .replace(QStringLiteral("subinvno"), drawn(kDrawnSubInvoiceNo))
        .replace(QStringLiteral("Docno"), drawn(kDrawnInvoiceDocno));
    return rows;
}

bool invoiceHasLines(const core::Context& ctx, qint64 invno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM invdetails WHERE invno = :x1 LIMIT 1"));
    q.bind(QStringLiteral("x1"), invno);
    q.open();
    return !q.eof();
}

} // namespace invoicing
