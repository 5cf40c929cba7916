#include "invoicing/core/InvoiceChange.h"

#include "invoicing/core/HotelInvoice.h"
#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/Posting.h"
#include "ledger/core/Settlements.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"

#include <algorithm>
#include <optional>

namespace invoicing {

namespace {

const QString kNoInvoice = QStringLiteral("لا يوجد فاتورة بهذا الرقم");
const QString kNoCustomer = QStringLiteral("يجب  تحديد الجهة");
const QString kNoLines = QStringLiteral("لم يتم اختيار أي تذكرة في هذه الفاتورة");
const QString kChangedSinceShown = QStringLiteral("تم تعديل هذه الفاتورة من مستخدم آخر بعد عرضها، لم يتم حفظ التعديل. "
                                                  "اعرض الفاتورة من جديد ثم أعد التعديل");

QVariant money(const money::Amount& a, int places) { return a.rounded(places).toVariant(); }

// A row by invoices (columns named with `m`, an alias and a dot) that a
// paid refund wrote under its purchase number, which an invoice's number
// may equal: its returns invoice and the payment of it, both of the
// invoices' kind. Known by its serial, which the refund's payment voucher
// or its customer's payment row (kind 5; 23 on account before such
// payments took a voucher) carries, or, for rows written before serials,
// by the texts only a paid refund writes on rows of that kind.
QString paidRefundMovementSql(const QString& m)
{
    return QStringLiteral("((%1seqsn > 0 AND (EXISTS (SELECT 1 FROM paidout p WHERE p.seqsn = %1seqsn) OR EXISTS "
                          "(SELECT 1 FROM agentmove a WHERE a.seqsn = %1seqsn AND a.srvcode IN (5, 23)))) OR "
                          "IFNULL(%1description, '') = 'فاتورة مرتجعات' OR IFNULL(%1description, '') LIKE 'ايصال دفع %')")
        .arg(m);
}

// The invoice's own row in the ledger by invoices: the row of the invoices'
// kind that its operation wrote (the header's serial) for the customer the
// header names. Its number tells nothing: a paid refund writes rows of the
// same kind for the same customer under purchase numbers of the same form,
// and a settlement carries its difference under its own number. A header
// without a serial (written before headers kept it, and left without one by
// the scripts: another document's rows stand under its number too) takes
// the row a manager named its own (nameInvoiceRow), or else is told among
// the rows under its number and customer once a paid refund's rows and a
// settlement's carried difference are set aside: the one row left is its
// own; of several, the one written before serials, when it alone was;
// none, and it has none; anything else is refused, rather than taking
// another document's row. sn 0 when there is none.
struct OwnRow {
    qint64 sn = 0;
    qint64 seqsn = 0;          // the invoice's operation, 0 when unknown
    std::optional<QString> refusal;
};
QString cannotTellText(qint64 invno)
{
    return QStringLiteral("لا يمكن تمييز حركة الفاتورة رقم %1 في كشف الحساب بالفواتير عن حركة مستند آخر بنفس "
                          "الرقم، لا يمكن تعديل الفاتورة او الغاؤها")
        .arg(core::sixDigits(invno));
}
// The rows under the number `invno` and the customer `custid` that may be
// the invoice's own (a paid refund's and a carried difference set aside),
// by key, with their serials.
QList<std::pair<qint64, qint64>> ownRowCandidates(const core::Context& ctx, qint64 invno, const QString& custid)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT m.sn, m.seqsn FROM invmovement m WHERE m.Docno = :doc AND m.agencyid = :c "
                            "AND m.optype = 1 AND NOT (m.paxname <=> :carried AND m.Remarks <=> "
                            "CONCAT(:carriedRemarks, m.Docno)) AND NOT %1 ORDER BY m.sn")
                 .arg(paidRefundMovementSql(QStringLiteral("m."))));
    q.bind(QStringLiteral("doc"), core::sixDigits(invno)).bind(QStringLiteral("c"), custid);
    q.bind(QStringLiteral("carried"), QString::fromUtf8(ledger::kCarriedPaxname));
    q.bind(QStringLiteral("carriedRemarks"), QString::fromUtf8(ledger::kCarriedRemarks));
    q.open();
    QList<std::pair<qint64, qint64>> rows;
    for (; !q.eof(); q.next())
        rows.append({q.field(0).asInt64(), q.field(1).asInt64()});
    return rows;
}
OwnRow ownMovementRow(const core::Context& ctx, qint64 invno)
{
    vdb::Query h(ctx.company());
    h.setSql(QStringLiteral("SELECT custid, seqsn, ownmovesn FROM invoices WHERE invno = :inv ORDER BY sn LIMIT 1"));
    h.bind(QStringLiteral("inv"), invno);
    h.open();
    if (h.eof())
        return {};
    const QString custid = h.field(0).asString().trimmed();
    const qint64 serial = h.field(1).asInt64();
    const qint64 named = h.field(2).asInt64();
    h.close();
    vdb::Query q(ctx.company());
    if (serial > 0) {
        q.setSql(QStringLiteral("SELECT sn FROM invmovement WHERE seqsn = :s AND agencyid = :c AND optype = 1 "
                                "ORDER BY sn LIMIT 1"));
        q.bind(QStringLiteral("s"), serial).bind(QStringLiteral("c"), custid);
        q.open();
        return {q.eof() ? 0 : q.field(0).asInt64(), serial, std::nullopt};
    }
    if (named > 0) {
        // The row named stays the invoice's while it stands under its
        // customer; moved or gone, nothing else is taken for it.
        q.setSql(QStringLiteral("SELECT seqsn FROM invmovement WHERE sn = :sn AND agencyid = :c AND optype = 1"));
        q.bind(QStringLiteral("sn"), named).bind(QStringLiteral("c"), custid);
        q.open();
        if (q.eof())
            return {0, 0, cannotTellText(invno)};
        return {named, q.field(0).asInt64(), std::nullopt};
    }
    const QList<std::pair<qint64, qint64>> rows = ownRowCandidates(ctx, invno, custid);
    if (rows.isEmpty())
        return {};
    if (rows.size() == 1)
        return {rows.first().first, rows.first().second, std::nullopt};
    QList<qint64> unserialled;
    for (const auto& [sn, seqsn] : rows)
        if (seqsn == 0)
            unserialled << sn;
    if (unserialled.size() == 1)
        return {unserialled.first(), 0, std::nullopt};
    return {0, 0, cannotTellText(invno)};
}

} // namespace

bool mayNameInvoiceRow(const core::Context& ctx) { return ctx.operatorLevel >= 3; }

namespace {

// The questions of askInvoiceRow from the row `k` of `rows` on.
core::Outcome<> askAboutRows(const core::Context& ctx, qint64 invno, const QString& refusal,
                             const QList<InvoiceRowCandidate>& rows, qsizetype k)
{
    using Result = core::Outcome<>;
    if (k >= rows.size())
        return Result::refuse(InvoiceChangeRefusal::UntoldRow, refusal, {}, core::Severity::Error);
    const InvoiceRowCandidate& r = rows[k];
    const QString question =
        refusal + QStringLiteral(".\nهل حركة الفاتورة هي الحركة بتاريخ %1 مدين %2 دائن %3 %4؟")
                      .arg(r.xdate.toString(QStringLiteral("dd/MM/yyyy")), r.debit.rounded(ctx.places).toString(),
                           r.credit.rounded(ctx.places).toString(), r.description.trimmed())
                      .trimmed();
    const core::Context* c = &ctx;
    return Result::ask(
        question,
        [c, invno, refusal, rows, k](bool yes) -> Result {
            return yes ? nameInvoiceRow(*c, invno, rows[k].sn) : askAboutRows(*c, invno, refusal, rows, k + 1);
        },
        core::Severity::Confirmation);
}

// The columns an invoice line takes from its scratch row.
const QStringList kLineColumns{
    QStringLiteral("invno"),    QStringLiteral("xdate"),       QStringLiteral("srvcode"),   QStringLiteral("custid"),
    QStringLiteral("custname"), QStringLiteral("docno"),       QStringLiteral("amount"),    QStringLiteral("srvsmony"),
    QStringLiteral("opid"),     QStringLiteral("paxname"),     QStringLiteral("description"), QStringLiteral("airlineid"),
    QStringLiteral("remarks"),  QStringLiteral("gencompid"),   QStringLiteral("tr"),        QStringLiteral("usn"),
    QStringLiteral("qty"),      QStringLiteral("price")};

// What tells a saved line from the invoice's other lines: its service (or,
// for a typed line, its kind, document and carrier) and its TR number. The
// operator can change a loaded line's amounts and remarks, never these.
struct LineIdentity {
    qint64 usn = 0;
    int srvcode = 0;
    QString docno, airlineid, tr;
    bool operator==(const LineIdentity&) const = default;
};

LineIdentity identityOf(const ScratchLine& l)
{
    return {l.usn, l.srvcode, l.docno.trimmed(), l.airlineid.trimmed(), l.tr.trimmed()};
}

// The invoice's saved lines, by their key; `locking`: locked until the
// modification ends.
QList<std::pair<qint64, LineIdentity>> savedLines(const core::Context& ctx, qint64 invno, bool locking = true)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, usn, srvcode, docno, airlineid, tr FROM invdetails WHERE invno = :x1 "
                            "ORDER BY sn%1")
                 .arg(locking ? QStringLiteral(" FOR UPDATE") : QString()));
    q.bind(QStringLiteral("x1"), invno);
    q.open();
    QList<std::pair<qint64, LineIdentity>> lines;
    for (; !q.eof(); q.next())
        lines.append({q.field(0).asInt64(),
                      {q.field(1).asInt64(), q.field(2).asInteger(), q.field(3).asString().trimmed(),
                       q.field(4).asString().trimmed(), q.field(5).asString().trimmed()}});
    return lines;
}

// Writes the scratch rows `lines` back as the invoice's lines, each loaded
// line over the saved line it came from: that line keeps its key, its
// serial, its void mark and the columns the view does not show (a hotel
// line's assignment, its currency and rate) and takes what the scratch row
// holds; a line picked or typed since the load is added; a saved line whose
// scratch row the operator removed is removed. Nothing changed: nothing is
// written. Answers the services of the removed lines, and whether any line
// was written.
struct RewrittenLines {
    QList<qint64> released;
    bool changed = false;
};
RewrittenLines rewriteLines(const core::Context& ctx, qint64 invno, const QString& scratch,
                            const QList<ScratchLine>& lines)
{
    QList<std::pair<qint64, LineIdentity>> saved = savedLines(ctx, invno);
    QList<bool> used(saved.size(), false);
    QList<std::pair<qint64, qint64>> kept;  // scratch id, saved key
    QList<qint64> added;
    for (const ScratchLine& l : lines) {
        const LineIdentity id = identityOf(l);
        int match = -1;
        for (int k = 0; l.invno == invno && match < 0 && k < saved.size(); ++k)
            if (!used[k] && saved[k].second == id)
                match = k;
        if (match < 0) {
            added << l.id;
            continue;
        }
        used[match] = true;
        kept.append({l.id, saved[match].first});
    }
    QList<qint64> gone, released;
    for (int k = 0; k < saved.size(); ++k)
        if (!used[k]) {
            gone << saved[k].first;
            if (saved[k].second.usn > 0)
                released << saved[k].second.usn;
        }

    core::faultPoint("invdetails");
    QStringList sets;
    for (const QString& c : kLineColumns)
        sets << QStringLiteral("d.%1 = s.%1").arg(c);
    // The server counts only the rows an update changed: a kept line equal
    // to its scratch row counts none.
    bool changed = !gone.isEmpty() || !added.isEmpty();
    for (const auto& [scratchId, sn] : kept) {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("UPDATE invdetails d JOIN `%1` s ON s.id = :id SET %2, d.status = 1 WHERE d.sn = :sn")
                     .arg(scratch, sets.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("id"), scratchId).bind(QStringLiteral("sn"), sn);
        if (q.exec() > 0)
            changed = true;
    }
    if (!gone.isEmpty())
        ctx.company().execute(QStringLiteral("DELETE FROM invdetails WHERE sn IN (%1)").arg(idList(gone)));
    if (!added.isEmpty()) {
        const QString cols = kLineColumns.join(QStringLiteral(", "));
        ctx.company().execute(QStringLiteral("INSERT INTO invdetails (%1) SELECT %1 FROM `%2` WHERE id IN (%3) ORDER BY id")
                                  .arg(cols, scratch, idList(added)));
    }
    return {released, changed};
}

// A column of a row a modification writes, with the value it takes.
struct Column {
    QString name;
    QVariant value;
    bool text = false;  // compared byte for byte: a changed letter case is a change
};

// Whether the row `sn` of `table` holds every value of `columns` already.
bool holds(const core::Context& ctx, const QString& table, qint64 sn, const QList<Column>& columns)
{
    QStringList same;
    for (int k = 0; k < columns.size(); ++k) {
        const Column& c = columns[k];
        same << (c.text ? QStringLiteral("CAST(%1 AS BINARY) <=> CAST(:v%2 AS BINARY)")
                        : QStringLiteral("%1 <=> :v%2"))
                    .arg(c.name)
                    .arg(k);
    }
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE sn = :sn").arg(same.join(QStringLiteral(" AND ")), table));
    for (int k = 0; k < columns.size(); ++k)
        q.bind(QStringLiteral("v%1").arg(k), columns[k].value);
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    return !q.eof() && q.field(0).asInteger() == 1;
}

// Writes `columns` into the row `sn` of `table`.
void writeColumns(const core::Context& ctx, const QString& table, qint64 sn, const QList<Column>& columns)
{
    QStringList sets;
    for (int k = 0; k < columns.size(); ++k)
        sets << QStringLiteral("%1 = :v%2").arg(columns[k].name).arg(k);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE %1 SET %2 WHERE sn = :sn").arg(table, sets.join(QStringLiteral(", "))));
    for (int k = 0; k < columns.size(); ++k)
        q.bind(QStringLiteral("v%1").arg(k), columns[k].value);
    q.bind(QStringLiteral("sn"), sn);
    q.exec();
}

// The key of the invoice's first header (the one the view shows), locked
// until the modification ends; 0 when it has none.
qint64 firstHeader(const core::Context& ctx, qint64 invno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM invoices WHERE invno = :x2 ORDER BY sn LIMIT 1 FOR UPDATE"));
    q.bind(QStringLiteral("x2"), invno);
    q.open();
    return q.eof() ? 0 : q.field(0).asInt64();
}

// Whether invoice `invno` is a hotel invoice: its first header the
// invoice of the hotels in their currency, the service charge a second
// header of its own under the number.
bool isHotelInvoice(const core::Context& ctx, qint64 invno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT invsign, Srvcode FROM invoices WHERE invno = :x1 ORDER BY sn LIMIT 1"));
    q.bind(QStringLiteral("x1"), invno);
    q.open();
    return !q.eof() && q.field(0).asString().trimmed() == QLatin1String("F") && q.field(1).asInteger() == kHotelService;
}

// The cashier rows of services taken off the invoice become open again, so
// that another invoice may take them; a row some other invoice holds stays.
void releaseServices(const core::Context& ctx, qint64 invno, const QList<qint64>& usns)
{
    if (usns.isEmpty())
        return;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE cashier SET invstatus = 0, invno = 0 WHERE usn IN (%1) AND invno = :inv")
                 .arg(idList(usns)));
    q.bind(QStringLiteral("inv"), invno);
    q.exec();
}

// Inside a void, the invoice's headers locked until it ends: why it may not
// be voided, naming the document that holds it, or none. A claim that asks
// the customer for the invoice would keep asking for rows the void zeroes;
// a cash sale's receipt would stay paid and settled while its services
// are sold again. The receipt is voided on its own form first, under its
// box's rights and period lock: that releases the settlement and unpays
// the services, and the invoice may then be voided.
std::optional<QString> voidRefusal(const core::Context& ctx, qint64 invno, const OwnRow& own)
{
    vdb::Query q(ctx.company());
    // The claim's lines read with a lock, as the invoice is: a claim another
    // workstation committed after this void began is named, not only its mark.
    q.setSql(QStringLiteral("SELECT i.custid, i.requested, %1 FROM invoices i WHERE i.invno = :inv ORDER BY i.sn "
                            "FOR UPDATE")
                 .arg(invoiceClaimSql(QStringLiteral("i."))));
    q.bind(QStringLiteral("inv"), invno);
    q.open();
    for (; !q.eof(); q.next()) {
        if (!q.field(2).isNull())
            return QStringLiteral("هذه الفاتورة مضافة الى المطالبة رقم %1، لا يمكن الغاؤها قبل حذفها من المطالبة")
                .arg(q.field(2).asString().trimmed());
        if (q.field(1).asInteger() == 1)
            return QStringLiteral("هذه الفاتورة مضافة الى مطالبة، لا يمكن الغاؤها قبل حذفها من المطالبة");
    }
    // The sale's receipt carries the serial of the invoice's own row; a
    // sale saved before serials is known by its services' payment marks.
    vdb::Query paid(ctx.company());
    if (own.seqsn > 0) {
        paid.setSql(QStringLiteral("SELECT CONCAT(TRIM(fracc), '-', LPAD(receiptno, 6, '0')) FROM receipt "
                                   "WHERE seqsn = :s AND IFNULL(xstatus, '') <> 'VO' ORDER BY sn LIMIT 1 FOR UPDATE"));
        paid.bind(QStringLiteral("s"), own.seqsn);
    } else {
        paid.setSql(QStringLiteral("SELECT TRIM(receiptno) FROM cashier WHERE invno = :inv "
                                   "AND TRIM(IFNULL(receiptno, '')) <> '' ORDER BY sn LIMIT 1 FOR UPDATE"));
        paid.bind(QStringLiteral("inv"), invno);
    }
    paid.open();
    if (!paid.eof())
        return QStringLiteral("هذه الفاتورة مدفوعة بايصال القبض %1، يجب الغاء الايصال قبل الغاء الفاتورة")
            .arg(paid.field(0).asString());
    return std::nullopt;
}

// What a modification is about to give the invoice's header: the figures
// a claim of invoices asks of its customer, and that customer.
struct ClaimedFigures {
    int custid = 0;
    money::Amount amount, sprcn, total;
};

// Inside a modification, the header `header` locked: why it may not take
// `to`, naming the claim of invoices that holds it, or none. A claim asks
// its customer for the invoice's amount, services and value as they stood
// when it was saved; a claimed invoice keeps them, and its customer, until
// it leaves its claim (its lines, dates and texts may change). The claim's
// lines are read with a lock, as the header is, so a claim another
// workstation committed after this modification began is named too.
std::optional<QString> claimRefusal(const core::Context& ctx, qint64 header, const ClaimedFigures& to)
{
    const auto figure = [](const char* name) {
        return QStringLiteral("CAST(:%1 AS DECIMAL(18,4))").arg(QLatin1String(name));
    };
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT i.invno, %1, %2, i.custid <=> :c AND i.amount = %3 AND i.sprcn = %4 AND %5 = %6 "
                            "FROM invoices i WHERE i.sn = :sn FOR UPDATE")
                 .arg(invoiceClaimSql(QStringLiteral("i.")), invoiceClaimedSql(QStringLiteral("i.")), figure("a"),
                      figure("p"), invoiceValueSql(QStringLiteral("i")),
                      invoiceValueOfSql(figure("a"), figure("t"), QStringLiteral("i.paid"))));
    q.bind(QStringLiteral("sn"), header);
    q.bind(QStringLiteral("c"), to.custid);
    q.bind(QStringLiteral("a"), to.amount.toVariant());
    q.bind(QStringLiteral("p"), to.sprcn.toVariant());
    q.bind(QStringLiteral("t"), to.total.toVariant());
    q.open();
    if (q.eof() || !q.field(2).asBoolean() || q.field(3).asBoolean())
        return std::nullopt;
    const QString invoice = QStringLiteral("الفاتورة رقم ") + q.field(0).asString().trimmed();
    if (!q.field(1).isNull())
        return invoice + QStringLiteral(" مضافة الى المطالبة رقم %1، لا يمكن تغيير مبلغها او عملتها او عميلها قبل "
                                        "حذفها من المطالبة")
                             .arg(q.field(1).asString().trimmed());
    return invoice + QStringLiteral(" معلمة كمطالب بها، لا يمكن تغيير مبلغها او عملتها او عميلها قبل الغاء مطالبتها");
}

} // namespace

core::Outcome<> setLineServices(const core::Context& ctx, qint64 id, const QString& typed)
{
    QString t = typed.trimmed();
    t.remove(QLatin1Char(','));
    const std::optional<money::Amount> a = money::Amount::parse(t, ctx.places, {false, true});
    if (!a || a->isNegative())
        return core::Outcome<>::refuse(QStringLiteral("'%1' قيمة غير صحيحة").arg(typed), {},
                                       core::Severity::Error);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE `%1` SET srvsmony = :v WHERE id = :id").arg(scratchTable(ctx)));
    q.bind(QStringLiteral("v"), a->toVariant());
    q.bind(QStringLiteral("id"), id);
    q.exec();
    return core::Outcome<>::done({});
}

void setLineRemarks(const core::Context& ctx, qint64 id, const QString& remarks)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE `%1` SET remarks = :v WHERE id = :id").arg(scratchTable(ctx)));
    q.bind(QStringLiteral("v"), remarks);
    q.bind(QStringLiteral("id"), id);
    q.exec();
}

qint64 invoiceOfMovement(const core::Context& ctx, qint64 sn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT m.seqsn, m.Docno, (SELECT i.invno FROM invoices i WHERE i.seqsn = m.seqsn "
                            "AND CAST(i.custid AS CHAR) = m.agencyid ORDER BY i.sn LIMIT 1) "
                            "FROM invmovement m WHERE m.sn = :sn AND m.optype = 1"));
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    if (q.eof())
        return 0;
    // The invoice that keeps the row's serial, or else the one of its
    // number (a header without a serial); either owns it only when its own
    // row is found to be this one.
    const qint64 bySerial = q.field(0).asInt64() > 0 ? q.field(2).asInt64() : 0;
    const qint64 invno = bySerial > 0 ? bySerial : invoiceNumber(q.field(1).asString());
    q.close();
    return invno > 0 && ownMovementRow(ctx, invno).sn == sn ? invno : 0;
}

QList<InvoiceRowCandidate> invoiceRowCandidates(const core::Context& ctx, qint64 invno)
{
    vdb::Query h(ctx.company());
    h.setSql(QStringLiteral("SELECT custid FROM invoices WHERE invno = :inv ORDER BY sn LIMIT 1"));
    h.bind(QStringLiteral("inv"), invno);
    h.open();
    if (h.eof())
        return {};
    const QString custid = h.field(0).asString().trimmed();
    h.close();
    QList<InvoiceRowCandidate> out;
    for (const auto& [sn, seqsn] : ownRowCandidates(ctx, invno, custid)) {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT XDate, Debit, Credit, description FROM invmovement WHERE sn = :sn"));
        q.bind(QStringLiteral("sn"), sn);
        q.open();
        if (q.eof())
            continue;
        out.append({sn, seqsn, q.field(0).asDate(), money::Amount::of(q.field(1)), money::Amount::of(q.field(2)),
                    q.field(3).asString()});
    }
    return out;
}

core::Outcome<> nameInvoiceRow(const core::Context& ctx, qint64 invno, qint64 sn)
{
    using Result = core::Outcome<>;
    if (!mayNameInvoiceRow(ctx))
        return Result::refuse(QStringLiteral("لاتوجد لديك صلاحية"), {}, core::Severity::Error);
    return core::saveInTransaction<Result>(ctx.company(), [&]() -> Result {
        // The invoice's headers held while it is named, as its void and
        // modification hold them.
        vdb::Query h(ctx.company());
        h.setSql(QStringLiteral("SELECT custid FROM invoices WHERE invno = :inv ORDER BY sn FOR UPDATE"));
        h.bind(QStringLiteral("inv"), invno);
        h.open();
        if (h.eof())
            core::rollBackWith(Result::refuse(kNoInvoice, {}, core::Severity::Error));
        const QString custid = h.field(0).asString().trimmed();
        h.close();
        // Told meanwhile (another manager named it): nothing to name.
        if (!ownMovementRow(ctx, invno).refusal)
            return Result::done({});
        qint64 serial = -1;
        for (const auto& [row, seqsn] : ownRowCandidates(ctx, invno, custid))
            if (row == sn)
                serial = seqsn;
        if (serial < 0)
            core::rollBackWith(Result::refuse(
                QStringLiteral("الحركة المختارة ليست من حركات الفاتورة رقم %1 في كشف الحساب بالفواتير")
                    .arg(core::sixDigits(invno)),
                {}, core::Severity::Error));
        core::faultPoint("invoices");
        // A row with a serial gives the invoice its serial, as the scripts
        // give one where the rows tell it; a row written before serials is
        // named by its key.
        vdb::Query q(ctx.company());
        q.setSql(serial > 0 ? QStringLiteral("UPDATE invoices SET seqsn = :v WHERE invno = :inv AND custid = :c")
                            : QStringLiteral("UPDATE invoices SET ownmovesn = :v WHERE invno = :inv AND custid = :c"));
        q.bind(QStringLiteral("v"), serial > 0 ? serial : sn);
        q.bind(QStringLiteral("inv"), invno).bind(QStringLiteral("c"), custid);
        q.exec();
        core::faultPoint("traceop");
        core::WriteTrace(ctx, QStringLiteral("تحديد حركة الفاتورة"), core::sixDigits(invno), QString::number(sn),
                         custid, QStringLiteral("0"));
        return Result::done({});
    });
}

core::Outcome<> askInvoiceRow(const core::Context& ctx, qint64 invno)
{
    const OwnRow own = ownMovementRow(ctx, invno);
    if (!own.refusal)
        return core::Outcome<>::done({});
    if (!mayNameInvoiceRow(ctx))
        return core::Outcome<>::refuse(InvoiceChangeRefusal::UntoldRow, *own.refusal, {}, core::Severity::Error);
    return askAboutRows(ctx, invno, *own.refusal, invoiceRowCandidates(ctx, invno), 0);
}

qint64 invoiceNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

core::Outcome<ChangedInvoice> modifyInvoice(const core::Context& ctx, const InvoiceChange& c)
{
    using Result = core::Outcome<ChangedInvoice>;
    const qint64 invno = invoiceNumber(c.invoiceNo);
    if (c.custname.trimmed().isEmpty())
        return Result::refuse(kNoCustomer, QStringLiteral("EE1"), core::Severity::Error);
    bool custOk = false;
    const int custid = c.custNo.trimmed().toInt(&custOk);
    if (!custOk || custid <= 0)
        return Result::refuse(kNoCustomer, QStringLiteral("EE1"), core::Severity::Error);
    const QString t = scratchTable(ctx);
    const QList<ScratchLine> lines = readScratch(ctx);
    if (std::none_of(lines.begin(), lines.end(), [](const ScratchLine& l) { return l.listed; }))
        return Result::refuse(kNoLines, {}, core::Severity::Error);
    if (invno <= 0 || !invoiceHasLines(ctx, invno))
        return Result::refuse(kNoInvoice, QStringLiteral("Edit4"), core::Severity::Error);

    ChangedInvoice out;
    out.invno = invno;
    BuilderFigures services = c.figures;
    services.kind = BuilderKind::Services;
    out.totals = builderTotals(lines, services, ctx.places);
    BuilderFigures panel = c.figures;
    panel.kind = BuilderKind::Commission;
    const BuilderTotals p = builderTotals(lines, panel, ctx.places);
    // A commission invoice is charged, as when it was saved, its lines with
    // the commission, tax and stamp; its services figure is the commission.
    const bool commission = c.figures.kind == BuilderKind::Commission;
    out.total = commission ? p.grand : out.totals.grand;
    // A hotel invoice charges its lines less their discount, as its save
    // did; their service charge is its second header's, billed apart.
    const bool hotel = isHotelInvoice(ctx, invno);
    if (hotel)
        out.total = out.totals.sum - out.totals.discount;
    const QString docno = core::sixDigits(invno);
    // Picked since the load: the rows the number has not reached yet, and
    // the loaded rows whose saved line is gone (taken off elsewhere, its
    // service released and maybe invoiced again): both join as picked ones,
    // only while no other invoice has them, and are marked this invoice's.
    QList<qint64> picked;
    {
        QList<std::pair<qint64, LineIdentity>> saved = savedLines(ctx, invno, false);
        for (const ScratchLine& l : lines) {
            if (l.manual() || l.usn <= 0)
                continue;
            if (l.invno == 0) {
                picked << l.usn;
                continue;
            }
            if (l.invno != invno)
                continue;
            const auto found = std::find_if(saved.begin(), saved.end(),
                                            [&](const auto& s) { return s.second == identityOf(l); });
            if (found == saved.end())
                picked << l.usn;
            else
                saved.erase(found);
        }
    }

    return core::saveInTransaction<Result>(ctx.company(), [&]() -> Result {
        // A service picked since the load joins only while no other invoice
        // has it: its cashier row is read under lock before any write.
        if (const std::optional<QString> sold = firstInvoiced(ctx, picked))
            core::rollBackWith(Result::refuse(*sold, {}, core::Severity::Error));
        // The header, then its lines, held before anything is decided on
        // them (after the cashier items, as the void takes them): the form
        // changes the invoice it loaded, or nothing. Another workstation's
        // change since (its customer, total, lines or void) is refused.
        const qint64 header = firstHeader(ctx, invno);
        // Voided by another workstation since the form loaded it (its void
        // takes the same header first): a change would give its lines back
        // to it while the void has released its services to other invoices.
        if (header > 0 && holds(ctx, QStringLiteral("invoices"), header,
                                   {{QStringLiteral("Description"), QStringLiteral("VOID"), true}}))
            core::rollBackWith(
                Result::refuse(QStringLiteral("هذه الفاتورة ملغاة، لا يمكن تعديلها"), {}, core::Severity::Error));
        if (!c.loaded.isEmpty() && invoiceStamp(ctx, invno, true) != c.loaded)
            core::rollBackWith(Result::refuse(kChangedSinceShown, {}, core::Severity::Error));
        // Found before the header takes the new customer.
        const OwnRow own = ownMovementRow(ctx, invno);
        if (own.refusal)
            core::rollBackWith(Result::refuse(InvoiceChangeRefusal::UntoldRow, *own.refusal, {}, core::Severity::Error));
        // A date changed is the clerk's, and held to the documents' reach;
        // the date the invoice was saved with stays its own.
        if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, c.xdate, QStringLiteral("DTP1")))
            if (header == 0 || !holds(ctx, QStringLiteral("invoices"), header, {{QStringLiteral("XDate"), c.xdate}}))
                core::rollBackWith(Result::refusedAs(*far));
        const money::Amount zero = ctx.zero();
        // The invoice's own row by invoices: a returns invoice stays a
        // credit; the row keeps its texts, and its account while the
        // customer stays the same.
        const QList<Column> movement{
            {QStringLiteral("agencyid"), QString::number(custid), true},
            {QStringLiteral("XDate"), c.xdate},
            {QStringLiteral("Debit"), money(out.total.isNegative() ? zero : out.total, ctx.places)},
            {QStringLiteral("Credit"), money(out.total.isNegative() ? -out.total : zero, ctx.places)},
            {QStringLiteral("amount"), money(out.total, ctx.places)}};
        // The header the view shows: the first of the number. A hotel
        // invoice's second header, its services charge to the customer's
        // local account, stays its own. What the operator sees and types;
        // only an invoice with a commission, tax or stamp has a grand total
        // of its own, the others keep theirs (none).
        const bool ownGrand = commission || !p.commission.isZero() || !p.tax.isZero() || !p.stamp.isZero();
        // What a claim of invoices asks of the header, as it is to be written.
        const ClaimedFigures claimed{custid, (hotel ? out.total : out.totals.sum).rounded(ctx.places),
                                     commission ? p.commission.rounded(ctx.places)
                                                : c.figures.services.rounded(money::kMaxPlaces),
                                     out.total.rounded(ctx.places)};
        QList<Column> shown{
            {QStringLiteral("XDate"), c.xdate},
            {QStringLiteral("custid"), custid},
            {QStringLiteral("custname"), c.custname, true},
            {QStringLiteral("company"), c.company, true},
            {QStringLiteral("remarks"), c.remarks, true},
            {QStringLiteral("sprcn"), claimed.sprcn.toVariant()},
            {QStringLiteral("total"), claimed.total.toVariant()},
            {QStringLiteral("Commission"), money(p.commission, ctx.places)},
            {QStringLiteral("TaxPrcn"), money(c.figures.taxPrcn, money::kMaxPlaces)},
            {QStringLiteral("TaxAmount"), money(p.tax, ctx.places)},
            {QStringLiteral("StampPrcn"), money(c.figures.stamp, ctx.places)},
            {QStringLiteral("StampAmount"), money(p.stamp, ctx.places)}};
        if (ownGrand)
            shown.append({QStringLiteral("GrandTotal"), money(p.grand, ctx.places)});
        if (header > 0)
            if (const std::optional<QString> held = claimRefusal(ctx, header, claimed))
                core::rollBackWith(Result::refuse(*held, {}, core::Severity::Error));
        // Compared before anything is written: a modification that changes
        // nothing the operator sees leaves the header and the posting as they
        // were, with the operator and the texts that wrote them.
        const bool postingHolds = own.sn == 0 || holds(ctx, QStringLiteral("invmovement"), own.sn, movement);
        // A row settled by invoices keeps the customer and the figures its
        // settlement nets.
        if (own.sn > 0)
            ledger::refuseSettledMovementChange(
                ctx, own.sn,
                {QString::number(custid), (out.total.isNegative() ? zero : out.total).rounded(ctx.places),
                 (out.total.isNegative() ? -out.total : zero).rounded(ctx.places), out.total.rounded(ctx.places),
                 std::nullopt});
        const bool headerHolds = header == 0 || holds(ctx, QStringLiteral("invoices"), header, shown);
        {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("UPDATE `%1` SET invno = :x1").arg(t));
            q.bind(QStringLiteral("x1"), invno);
            q.exec();
        }
        // The service key, the typed-line mark and the quantities go back
        // with the lines, so a later void or statement still finds them.
        const RewrittenLines rewritten = rewriteLines(ctx, invno, t, lines);
        core::faultPoint("cashier");
        releaseServices(ctx, invno, rewritten.released);
        if (!picked.isEmpty()) {
            QStringList ids;
            for (qint64 usn : picked)
                ids << QString::number(usn);
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = :inv WHERE usn IN (%1)")
                         .arg(ids.join(QLatin1Char(','))));
            q.bind(QStringLiteral("inv"), invno);
            q.exec();
        }
        if (!rewritten.changed && postingHolds && headerHolds)
            return Result::done(out);
        core::faultPoint("invmovement");
        if (own.sn > 0) {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("UPDATE invmovement SET GenAccno = IF(agencyid = :x1, GenAccno, '') WHERE sn = :sn"));
            q.bind(QStringLiteral("x1"), QString::number(custid));
            q.bind(QStringLiteral("sn"), own.sn);
            q.exec();
            writeColumns(ctx, QStringLiteral("invmovement"), own.sn,
                         movement + QList<Column>{{QStringLiteral("Balance"), 0},
                                                  {QStringLiteral("OpID"), ctx.userSign},
                                                  {QStringLiteral("GenCompID"), ctx.compId},
                                                  {QStringLiteral("Status"), 1}});
        }
        core::faultPoint("invoices");
        if (header > 0)
            writeColumns(ctx, QStringLiteral("invoices"), header,
                         shown + QList<Column>{{QStringLiteral("Docno"), docno},
                                               {QStringLiteral("amount"), claimed.amount.toVariant()},
                                               {QStringLiteral("OpID"), ctx.userSign},
                                               {QStringLiteral("GenCompID"), ctx.compId},
                                               {QStringLiteral("description"), c.remarks}});
        if (hotel) {
            // The service charge follows the lines.
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("UPDATE invoices SET total = :t, sprcn = :p WHERE invno = :x1 AND invsign = 'L' "
                                    "AND sn <> :h AND NOT (total <=> :t AND sprcn <=> :p)"));
            q.bind(QStringLiteral("t"), money(out.totals.services, ctx.places));
            q.bind(QStringLiteral("p"), claimed.sprcn.toVariant());
            q.bind(QStringLiteral("x1"), invno);
            q.bind(QStringLiteral("h"), header);
            q.exec();
        }
        return Result::done(out);
    });
}

core::Outcome<qint64> voidInvoice(const core::Context& ctx, const InvoiceVoid& v)
{
    using Result = core::Outcome<qint64>;
    if (v.custname.trimmed().isEmpty())
        return Result::refuse(kNoCustomer, QStringLiteral("EE1"), core::Severity::Error);
    const qint64 invno = invoiceNumber(v.invoiceNo);
    if (invno == 0)
        return Result::refuse(QStringLiteral("رقم الفاتورة غير صحيح"), QStringLiteral("Edit4"), core::Severity::Error);
    if (!invoiceHasLines(ctx, invno))
        return Result::refuse(kNoInvoice, {}, core::Severity::Error);
    const QString docno = core::sixDigits(invno);

    return core::saveInTransaction<Result>(ctx.company(), [&]() -> Result {
        // The invoice's cashier items first, found by a read that locks
        // nothing and locked by their keys: a void of the sale's receipt
        // takes them before the receipt, which the check below locks.
        ledger::lockFoundKeys(ctx.company(), QStringLiteral("cashier"),
                              QStringLiteral("SELECT sn FROM cashier WHERE invno = %1").arg(invno));
        const OwnRow own = ownMovementRow(ctx, invno);
        if (own.refusal)
            core::rollBackWith(Result::refuse(InvoiceChangeRefusal::UntoldRow, *own.refusal, {}, core::Severity::Error));
        if (const std::optional<QString> held = voidRefusal(ctx, invno, own))
            core::rollBackWith(Result::refuse(*held, {}, core::Severity::Error));
        core::WriteTrace(ctx, QStringLiteral("الغاء فاتورة"),
                         v.invoiceNo.trimmed() + QLatin1Char('-') + v.xdate.toString(QStringLiteral("dd/MM/yyyy")),
                         v.custNo.trimmed() + QLatin1Char('-') + v.custname.trimmed(), v.custNo.trimmed(),
                         QStringLiteral("0"));
        {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("UPDATE cashier SET invstatus = 0, receiptno = '', invno = 0, dueamount = amount, "
                                    "paid = 0 WHERE invno = :x1"));
            q.bind(QStringLiteral("x1"), invno);
            q.exec();
        }
        core::faultPoint("invdetails");
        {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("UPDATE invdetails SET amount = 0, remarks = 'VOID', Status = 0 WHERE invno = :x1"));
            q.bind(QStringLiteral("x1"), invno);
            q.exec();
        }
        if (own.sn > 0)
            ledger::voidMovements(ctx, {own.sn}, {{}, {}, QStringLiteral("VOID")});
        core::faultPoint("invoices");
        {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("UPDATE invoices SET Description = 'VOID', amount = 0, paidamount = 0, "
                                    "dueamount = 0 WHERE invno = :x1"));
            q.bind(QStringLiteral("x1"), invno);
            q.exec();
        }
        return Result::done(invno);
    });
}

} // namespace invoicing
