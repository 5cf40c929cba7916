#include "invoicing/core/InvoiceBuilder.h"

#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/KeptChoices.h"
#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/ScratchTables.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <QStringList>

#include <stdexcept>

namespace invoicing {

using money::Amount;

namespace {

const QString kOneCustomer = QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة");

// A percentage of an amount at four decimals, then at the company's places.
Amount percentOf(const Amount& base, const Amount& percent, int places)
{
    return base.at(money::kMaxPlaces).scaled(percent.units(), 100LL * 10000).rounded(places);
}

} // namespace

// ---------------------------------------------------------------- scratch

QString idList(const QList<qint64>& ids)
{
    return ledger::keyList(ids);
}

Amount typedAmount(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return Amount::parse(t.trimmed(), money::kMaxPlaces, {false, true}).value_or(Amount::fromInt(0));
}

money::Rate typedRate(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return money::Rate::parse(t.trimmed(), {false, true}).value_or(money::Rate::fromMicros(0));
}

QString scratchTable(const core::Context& ctx) { return workstationTable(ctx, QStringLiteral("tempinv")); }

QString workstationTable(const core::Context& ctx, const QString& templateName)
{
    // An empty suffix would make the workstation's table the template itself.
    if (ctx.scratchSuffix.isEmpty())
        throw std::invalid_argument("no workstation suffix");
    const QString name = core::scratchTableName(templateName, ctx.scratchSuffix);
    // DDL ends an open transaction: the table is made before any is opened,
    // once per workstation and database.
    static QSet<QString> made;
    const QString key = ctx.company().database + QLatin1Char('.') + name;
    if (!made.contains(key) && !ctx.company().inTransaction()) {
        core::ensureScratchTable(ctx.company(), templateName, ctx.scratchSuffix);
        made.insert(key);
    }
    return name;
}

int readBuiltLine(vdb::Query& q, BuiltLine& l)
{
    l.id = q.field(0).asInt64();
    l.xdate = q.field(1).asDate();
    l.srvcode = q.field(2).asInteger();
    l.servname = q.field(3).asString();
    l.docno = q.field(4).asString();
    l.amount = Amount::of(q.field(5));
    l.srvsmony = Amount::of(q.field(6));
    l.paxname = q.field(7).asString();
    l.description = q.field(8).asString();
    l.airlineid = q.field(9).asString();
    l.remarks = q.field(10).asString();
    return 11;
}

QList<ScratchLine> readScratch(const core::Context& ctx)
{
    const QString t = scratchTable(ctx);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT %1, a.invno, a.custid, a.custname, a.opid, a.tr, a.usn, a.qty, a.price, "
                            "(b.servcode IS NOT NULL AND c.agencyid IS NOT NULL) AS listed "
                            "FROM `%2` a LEFT JOIN services b ON b.servcode = a.srvcode "
                            "LEFT JOIN agencies c ON c.agencyid = a.custid ORDER BY a.id")
                 .arg(kBuiltLineColumns, t));
    q.open();
    QList<ScratchLine> lines;
    for (; !q.eof(); q.next()) {
        ScratchLine l;
        const int c = readBuiltLine(q, l);
        l.invno = q.field(c).asInteger();
        l.custid = q.field(c + 1).asInteger();
        l.custname = q.field(c + 2).asString();
        l.opid = q.field(c + 3).asString();
        l.tr = q.field(c + 4).asString();
        l.usn = q.field(c + 5).asInt64();
        l.qty = q.field(c + 6).asInteger();
        l.price = Amount::of(q.field(c + 7));
        l.listed = q.field(c + 8).asBoolean();
        lines << l;
    }
    return lines;
}

bool scratchHasRows(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM `%1` LIMIT 1").arg(scratchTable(ctx)));
    q.open();
    return !q.eof();
}

int dropInvoicedLines(const core::Context& ctx)
{
    // The lines are found by a plain read of the cashier file, which locks
    // no item, and then removed by their own keys. A delete that read the
    // file for its condition held a shared lock on each taken item it met,
    // in the lines' order, while it waited for the next one: a sale locking
    // the same items by their keys, ascending, held that next one and
    // waited for the first, in a circle.
    const QString table = scratchTable(ctx);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT t.id FROM `%1` t WHERE t.invno = 0 AND EXISTS (SELECT 1 FROM cashier c "
                            "WHERE c.usn = t.usn AND %2) ORDER BY t.id")
                 .arg(table, cashierItemTakenSql(QStringLiteral("c."))));
    q.open();
    QList<qint64> ids;
    for (; !q.eof(); q.next())
        ids << q.field(0).asInt64();
    q.close();
    if (ids.isEmpty())
        return 0;
    vdb::Query d(ctx.company());
    d.setSql(QStringLiteral("DELETE FROM `%1` WHERE id IN (%2) AND invno = 0").arg(table, idList(ids)));
    const int dropped = int(d.exec());
    if (dropped > 0)
        ledger::forgetUnlistedServices(ctx, scratchTable(ctx), scratchTable(ctx));
    return dropped;
}

Amount lineAmount(int qty, const Amount& price, int places)
{
    // The product at four places first, as every amount is kept, then at the
    // company's: a line of 37.035 in a two-place company is 37.04, as the
    // invoice's total and the customer's ledger carry it.
    return (price.at(money::kMaxPlaces) * qty).rounded(money::kMaxPlaces).rounded(places);
}

QList<LineService> typedLineServices(const core::Context& ctx, bool registeredOnly)
{
    vdb::Query q(ctx.company());
    q.setSql(registeredOnly ? QStringLiteral("Select Servcode, Servname From services where catag=1 order by sn")
                            : QStringLiteral("Select Servcode, Servname From services"));
    q.open();
    QList<LineService> services;
    for (; !q.eof(); q.next())
        services.append({q.field(0).asString(), q.field(1).asString()});
    return services;
}

core::Outcome<> addManualLine(const core::Context& ctx, const ManualLine& l)
{
    if (l.srvcode <= 0)
        return core::Outcome<>::refuse(QStringLiteral("يجب تحديد نوع الخدمة"), QStringLiteral("cb11"));
    const Amount amount = l.qty ? lineAmount(*l.qty, l.price, ctx.places) : l.amount;
    vdb::Insert ins(scratchTable(ctx));
    ins.row()
        .set(QStringLiteral("xdate"), l.xdate)
        .set(QStringLiteral("srvcode"), l.srvcode)
        .set(QStringLiteral("invno"), 0)
        .set(QStringLiteral("custid"), 0)
        .set(QStringLiteral("custname"), QString())
        .set(QStringLiteral("docno"), l.docno)
        .set(QStringLiteral("amount"), amount.rounded(money::kMaxPlaces).toVariant())
        .set(QStringLiteral("opid"), ctx.userSign)
        .set(QStringLiteral("gencompid"), ctx.compId)
        .set(QStringLiteral("description"), l.description)
        .set(QStringLiteral("paxname"), l.paxname)
        .set(QStringLiteral("airlineid"), QStringLiteral("0"))
        .set(QStringLiteral("srvsmony"), l.srvsmony.rounded(money::kMaxPlaces).toVariant())
        .set(QStringLiteral("tr"), kManualTr)
        .set(QStringLiteral("qty"), l.qty.value_or(0))
        .set(QStringLiteral("price"), l.price.rounded(money::kMaxPlaces).toVariant());
    ins.exec(ctx.company());
    return core::Outcome<>::done({});
}

void removeScratchLine(const core::Context& ctx, qint64 id)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("DELETE FROM `%1` WHERE id = :id").arg(scratchTable(ctx)));
    q.bind(QStringLiteral("id"), id);
    q.exec();
    ledger::forgetUnlistedServices(ctx, scratchTable(ctx), scratchTable(ctx));
}

void emptyScratch(const core::Context& ctx)
{
    const QString table = scratchTable(ctx);
    ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(table));
    ctx.company().execute(ledger::forgetChosenServicesStatement(ctx, table));
}

// ---------------------------------------------------------------- totals

BuilderTotals builderTotals(const QList<ScratchLine>& lines, const BuilderFigures& f, int places)
{
    Amount sum = Amount::fromInt(0);
    for (const ScratchLine& l : lines)
        sum += l.total();
    return builderTotals(sum, f, places);
}

BuilderTotals builderTotals(const Amount& sum, const BuilderFigures& f, int places)
{
    BuilderTotals t;
    t.sum = sum.rounded(places);
    const Amount zero = Amount::fromInt(0, places);
    t.services = t.discount = t.commission = t.tax = t.stamp = zero;
    if (f.kind == BuilderKind::Services) {
        t.services = percentOf(t.sum, f.services, places);
        t.discount = percentOf(t.sum, f.discount, places);
        t.grand = t.sum + t.services - t.discount;
    } else {
        t.commission = f.commission.rounded(places);
        t.tax = percentOf(t.commission, f.taxPrcn, places);
        t.stamp = f.stamp.rounded(places);
        t.grand = t.sum + t.commission + t.tax + t.stamp;
    }
    return t;
}

// ---------------------------------------------------------------- customer

std::optional<Customer> findCustomer(const core::Context& ctx, int custid)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("Select Agency, GenAccNo, LYDAgencyID From agencies Where AgencyID = :x1"));
    if (ctx.operatorLevel < 2)
        q.add(QStringLiteral(" and isnotclient<>1"));
    q.bind(QStringLiteral("x1"), QString::number(custid));
    q.open();
    if (q.eof())
        return std::nullopt;
    return Customer{q.field(0).asString(), q.field(1).asString().trimmed(), q.field(2).asString().trimmed()};
}

NextNumbers nextInvoiceNumbers(const core::Context& ctx, const QString& custNo)
{
    NextNumbers n;
    n.invno = core::sixDigits(core::nextNumber(ctx, core::NumberSequence::Invoice));
    bool ok = false;
    const int cust = custNo.trimmed().toInt(&ok);
    n.subinvno = subInvoiceText(
        ok ? core::nextNumber(ctx, core::NumberSequence::SubInvoice, core::NumberScope::customer(cust)) : 0);
    return n;
}

QString subInvoiceText(qint64 subinvno) { return QStringLiteral("%1").arg(subinvno, 4, 10, QLatin1Char('0')); }

// ---------------------------------------------------------------- the save

QList<qint64> pickedServices(const QList<ScratchLine>& lines)
{
    QList<qint64> usns;
    for (const ScratchLine& l : lines)
        if (!l.manual() && l.usn > 0)
            usns << l.usn;
    return usns;
}

std::optional<core::Outcome<>> keyUnkeyedLines(const core::Context& ctx, const QString& table,
                                               QList<ScratchLine>& lines, int custid)
{
    for (ScratchLine& l : lines) {
        if (l.usn > 0 || l.manual() || l.docno.trimmed().isEmpty())
            continue;
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT MIN(usn), MIN(tr), COUNT(*) FROM cashier WHERE docno = :doc AND airlineid = "
                                ":air AND status = 1 AND custid = :cust AND usn > 0 AND NOT (docstatus <=> 'VO')"));
        bool ok = false;
        const int air = l.airlineid.trimmed().toInt(&ok);
        q.bind(QStringLiteral("doc"), l.docno.trimmed());
        q.bind(QStringLiteral("air"), ok ? air : 0);
        q.bind(QStringLiteral("cust"), custid);
        q.open();
        if (!q.eof() && q.field(2).asInteger() > 1)
            return core::Outcome<>::refuse(QStringLiteral("للمستند %1 اكثر من خدمة في ملف الحركة لهذه الجهة، لا يمكن "
                                                          "تمييز الخدمة المفوترة. احذف السطر واختر الخدمة من القائمة")
                                               .arg(l.docno.trimmed()),
                                           {}, core::Severity::Error);
        if (q.eof() || q.field(2).asInteger() != 1) {
            // No sale item of the customer: marked by its document, the line
            // takes none of another customer's either.
            l.custid = custid;
            continue;
        }
        l.usn = q.field(0).asInt64();
        l.tr = q.field(1).asString();
        q.close();
        vdb::Query u(ctx.company());
        u.setSql(QStringLiteral("UPDATE `%1` SET usn = :usn, tr = :tr WHERE id = :id").arg(table));
        u.bind(QStringLiteral("usn"), l.usn);
        u.bind(QStringLiteral("tr"), l.tr);
        u.bind(QStringLiteral("id"), l.id);
        u.exec();
    }
    return std::nullopt;
}


QStringList pickedLinesMarks(const core::Context& ctx, const QList<ScratchLine>& lines, const QString& invno)
{
    if (!vdb::isSafeName(invno))
        throw std::invalid_argument("an invoice number's variable is a plain name");
    // A picked line marks its own cashier row by the service key; a typed
    // line marks none, even when its document number is a service's.
    QStringList marks;
    QList<qint64> usns;
    for (const ScratchLine& l : lines) {
        if (l.manual())
            continue;
        if (l.usn > 0)
            usns << l.usn;
        else if (!l.docno.trimmed().isEmpty())
            marks << markCashierInvoicedStatement(ctx, CashierKey{0, l.docno, l.airlineid, 1, l.custid}, invno);
    }
    if (!usns.isEmpty())
        marks << QStringLiteral("UPDATE cashier SET invstatus = 1, invno = %1 WHERE usn IN (%2)").arg(invno, idList(usns));
    return marks;
}


namespace {

using Result = core::Outcome<BuilderNumbers>;

// The rows the operator saw, locked until the save ends.
QList<ScratchLine> savedLines(const core::Context& ctx, const QString& table, const QList<qint64>& ids)
{
    vdb::Query lock(ctx.company());
    lock.setSql(QStringLiteral("SELECT id FROM `%1` FOR UPDATE").arg(table));
    lock.open();
    lock.close();
    QList<ScratchLine> lines = readScratch(ctx);
    if (!ids.isEmpty()) {
        const QSet<qint64> wanted(ids.cbegin(), ids.cend());
        lines.removeIf([&](const ScratchLine& l) { return !wanted.contains(l.id); });
    }
    return lines;
}


// The checks every save makes before it starts: the customer (as `custid`),
// lines, a number and, for an invoice, the currency.
std::optional<Result> refusal(const core::Context& ctx, const BuilderInvoice& inv, bool currency, int& custid)
{
    if (inv.custname.trimmed().isEmpty())
        return Result::refuse(QStringLiteral("يجب  تحديد الجهة "), QStringLiteral("EE1"), core::Severity::Error);
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, inv.xdate, QStringLiteral("DTP1")))
        return Result::refusedAs(*far);
    vdb::Query any(ctx.company());
    any.setSql(QStringLiteral("SELECT 1 FROM `%1`%2 LIMIT 1")
                   .arg(scratchTable(ctx), inv.lineIds.isEmpty() ? QString()
                                                                 : QStringLiteral(" WHERE id IN (%1)").arg(idList(inv.lineIds))));
    any.open();
    if (any.eof())
        return Result::refuse(QStringLiteral("لم يتم اختيار أي خدمة في هذه الفاتورة"), {}, core::Severity::Error);
    if (inv.shownNumber.trimmed().isEmpty())
        return Result::refuse(QString());
    if (currency && inv.xcurr.trimmed().isEmpty())
        return Result::refuse(QStringLiteral("يجب  تحديد العملة "), QStringLiteral("E8"), core::Severity::Error);
    bool ok = false;
    custid = inv.custNo.trimmed().toInt(&ok);
    const std::optional<Customer> customer = ok ? findCustomer(ctx, custid) : std::nullopt;
    if (!customer)
        return Result::refuse(QStringLiteral("لا يمكن الاستمرار في حفظ الفاتورة"), QStringLiteral("EE1"),
                              core::Severity::Error);
    return std::nullopt;
}

// Inside the save's transaction: the lines it saves, or why it may not.
std::optional<Result> linesRefusal(const QList<ScratchLine>& lines, int custid)
{
    if (lines.isEmpty())
        return Result::refuse(QStringLiteral("لم يتم اختيار أي خدمة في هذه الفاتورة"), {}, core::Severity::Error);
    // An invoice bills the customer of its picked lines, and only one.
    for (const ScratchLine& l : lines)
        if (!l.manual() && l.custid != 0 && l.custid != custid)
            return Result::refuse(kOneCustomer, QStringLiteral("EE1"), core::Severity::Error);
    return std::nullopt;
}

QList<qint64> idsOf(const QList<ScratchLine>& lines)
{
    QList<qint64> ids;
    for (const ScratchLine& l : lines)
        ids << l.id;
    return ids;
}

// What a document writes of the lines it saves: its own rows, as writes of
// the statement `last` that draws its numbers.
using DocumentWriter = std::function<void(BuilderNumbers& n, const QList<ScratchLine>& lines, int custid,
                                          const QString& table, const QString& ids, ledger::DrawingStatement& last)>;

// The save of a document built in the scratch table: the checks, then in one
// transaction the rows the operator saw (locked), their totals, and one
// statement that draws the document's numbers, writes its own rows, removes
// those scratch rows and commits, so that the counter rows are held for that
// statement and the commit only. An invoice (`invoice`) takes its picked
// services only while no other invoice has: their cashier rows are read
// under lock before anything is written. `numbers` puts what the statement
// drew in `n`.
Result saveFromScratch(const core::Context& ctx, const BuilderInvoice& inv, bool invoice, const DocumentWriter& write,
                       const std::function<void(BuilderNumbers& n, const QList<qint64>& drawn)>& numbers)
{
    int custid = 0;
    if (const std::optional<Result> r = refusal(ctx, inv, invoice, custid))
        return *r;
    const QString table = scratchTable(ctx);
    return core::saveInTransaction<Result>(ctx.company(), [&]() -> Result {
        QList<ScratchLine> lines = savedLines(ctx, table, inv.lineIds);
        if (const std::optional<Result> r = linesRefusal(lines, custid))
            return *r;
        if (invoice)
            if (const std::optional<core::Outcome<>> r = keyUnkeyedLines(ctx, table, lines, custid))
                return Result::refusedAs(*r);
        BuilderNumbers n;
        n.lines = int(lines.size());
        n.totals = builderTotals(lines, inv.figures, ctx.places);
        const QString ids = idList(idsOf(lines));
        ledger::DrawingStatement last;
        last.entry = false;
        last.numbersOnlyInAnswer = true;
        // The picked services are locked and checked by the statement that
        // writes, before it draws a number: another invoice of one of them
        // waits there and then finds it invoiced.
        // Their ledger rows as they were picked are read again too: a
        // service repriced, moved, settled or claimed since is refused
        // rather than billed at the figures its line copied.
        const QList<qint64> services = pickedServices(lines);
        if (invoice) {
            last.first = chosenServicesCheck(services, custid, false);
            last.first << ledger::unchangedRowsCheck(ctx, ledger::keptChosenServices(ctx, table, services));
        }
        write(n, lines, custid, table, ids, last);
        core::faultPoint("scratch");
        last.after << QStringLiteral("DELETE FROM `%1` WHERE id IN (%2)").arg(table, ids);
        if (!services.isEmpty())
            last.after << ledger::forgetChosenServicesStatement(ctx, table, services);
        const QDate today = ctx.workstationNow().date();
        numbers(n, writeUninvoiced<Result>(ctx, today, last).drawn);
        return Result::done(n);
    });
}

// The lines of `table` chosen by `ids` into the document's lines table:
// the insert, sent with the statement that draws the document's number
// (its variable `invno`).
QString linesInsert(const core::Context& ctx, const QString& sql, const QString& table, const QString& ids,
                    const std::function<void(vdb::Query&)>& bind)
{
    vdb::Query d(ctx.company());
    d.setSql(sql.arg(table, ids));
    bind(d);
    return d.expandedSql();
}

} // namespace

core::Outcome<BuilderNumbers> saveBuilderInvoice(const core::Context& ctx, const BuilderInvoice& inv)
{
    const auto write = [&](BuilderNumbers& n, const QList<ScratchLine>& lines, int custid, const QString& table,
                           const QString& ids, ledger::DrawingStatement& last) {
        core::faultPoint("numbers");
        drawInvoiceNumbers(ctx, last, custid);

        core::faultPoint("invdetails");
        last.after << linesInsert(
            ctx,
            QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, amount, srvsmony, "
                           "opid, paxname, description, airlineid, remarks, gencompid, tr, usn, qty, price, status) "
                           "SELECT ") +
                kDrawnInvoiceNo +
                QStringLiteral(", xdate, srvcode, :cust, :name, docno, amount, srvsmony, opid, paxname, description, "
                               "airlineid, remarks, gencompid, tr, usn, qty, price, 1 FROM `%1` WHERE id IN (%2) "
                               "ORDER BY id"),
            table, ids, [&](vdb::Query& d) {
                d.bind(QStringLiteral("cust"), custid);
                d.bind(QStringLiteral("name"), inv.custname);
            });

        InvoicePosting posted;
        InvoiceHeader& h = posted.header;
        h.xdate = inv.xdate;
        h.custid = custid;
        h.custname = inv.custname;
        h.amount = h.total = n.totals.grand;
        h.company = inv.company;
        h.remarks = inv.remarks;
        h.xcurr = inv.xcurr;
        if (inv.figures.kind == BuilderKind::Services) {
            h.sprcn = inv.figures.services;
            h.discPrcn = inv.figures.discount;
        } else {
            h.sprcn = h.commission = n.totals.commission;
            h.taxPrcn = inv.figures.taxPrcn;
            h.taxAmount = n.totals.tax;
            h.stampPrcn = h.stampAmount = n.totals.stamp;
            h.grandTotal = n.totals.grand;
        }
        posted.debit = n.totals.grand;
        posted.credit = ctx.zero();
        posted.opid = ctx.userSign;
        last.more << drawnInvoicePostingInserts(ctx, posted);

        core::faultPoint("cashier");
        last.after << pickedLinesMarks(ctx, lines, kDrawnInvoiceNo);

        last.more << core::traceRow(ctx, QStringLiteral("فوترة"), QVariant::fromValue(vdb::Variable{kDrawnInvoiceDocno}),
                                    QString::number(custid), QStringLiteral("0"), QStringLiteral("0"));
    };
    return saveFromScratch(ctx, inv, true, write, [](BuilderNumbers& n, const QList<qint64>& drawn) {
        const DrawnInvoice d = drawnInvoice(drawn);
        n.invno = d.invno;
        n.subinvno = d.subinvno;
        n.seqsn = d.seqsn;
    });
}

core::Outcome<BuilderNumbers> saveProforma(const core::Context& ctx, const BuilderInvoice& inv)
{
    const QString number = QStringLiteral("vProforma"), docno = QStringLiteral("vProforma6");
    const auto drawn = [](const QString& name) { return QVariant::fromValue(vdb::Variable{name}); };
    const auto write = [&](BuilderNumbers& n, const QList<ScratchLine>&, int custid, const QString& table,
                           const QString& ids, ledger::DrawingStatement& last) {
        core::faultPoint("numbers");
        last.draws << ledger::DrawingStatement::Draw{
            number, QStringLiteral("BIGINT"), core::drawStatement(ctx, core::NumberSequence::Proforma, {}, number)};
        last.texts << ledger::DrawingStatement::Text{
            docno, QStringLiteral("LPAD(%1, GREATEST(6, CHAR_LENGTH(%1)), '0')").arg(number)};

        core::faultPoint("profinvdetails");
        last.after << linesInsert(
            ctx,
            QStringLiteral("INSERT INTO profinvdetails (invno, xdate, srvcode, custid, custname, docno, amount, "
                           "srvsmony, opid, paxname, description, airlineid, remarks) SELECT ") +
                number +
                QStringLiteral(", xdate, srvcode, :cust, custname, docno, amount, srvsmony, opid, paxname, "
                               "description, airlineid, remarks FROM `%1` WHERE id IN (%2) ORDER BY id"),
            table, ids, [&](vdb::Query& d) { d.bind(QStringLiteral("cust"), custid); });

        core::faultPoint("profinvoices");
        const int p = ctx.places;
        vdb::Insert h(QStringLiteral("profinvoices"));
        h.row()
            .set(QStringLiteral("XDate"), inv.xdate)
            .set(QStringLiteral("custid"), custid)
            .set(QStringLiteral("invno"), drawn(number))
            .set(QStringLiteral("custname"), inv.custname)
            .set(QStringLiteral("Docno"), drawn(docno))
            .set(QStringLiteral("amount"), n.totals.grand.rounded(p).toVariant())
            .set(QStringLiteral("total"), n.totals.grand.rounded(p).toVariant())
            .set(QStringLiteral("sprcn"), inv.figures.services.toVariant())
            .set(QStringLiteral("DiscPrcn"), inv.figures.discount.toVariant())
            .set(QStringLiteral("OpID"), ctx.userSign)
            .set(QStringLiteral("GenCompID"), ctx.compId)
            .set(QStringLiteral("Description"), inv.remarks)
            .set(QStringLiteral("company"), inv.company)
            .set(QStringLiteral("remarks"), inv.remarks)
            .set(QStringLiteral("subinvno"), 0);
        last.more << h
                  << core::traceRow(ctx, QStringLiteral("فاتورة مبدئية"), drawn(docno), QString::number(custid),
                                    QStringLiteral("0"), QStringLiteral("0"));
    };
    return saveFromScratch(ctx, inv, false, write, [](BuilderNumbers& n, const QList<qint64>& drawn) {
        if (drawn.isEmpty())
            throw std::logic_error("a proforma's number is known once its statement ends");
        n.invno = drawn.first();
    });
}

// ---------------------------------------------------------------- reload

namespace {

bool hasLines(const core::Context& ctx, const QString& linesTable, qint64 invno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM %1 WHERE invno = :x1 LIMIT 1").arg(linesTable));
    q.bind(QStringLiteral("x1"), invno);
    q.open();
    return !q.eof();
}

// Empties the scratch table and copies the saved lines `columns` into it.
// `also` runs in the same transaction, after the copy.
void copyLinesBack(const core::Context& ctx, const QString& linesTable, const QString& columns, qint64 invno,
                   const std::function<void()>& also = {})
{
    const QString t = scratchTable(ctx);
    vdb::runInTransaction(ctx.company(), [&] {
        ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(t));
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("INSERT INTO `%1` (%2) SELECT %2 FROM %3 WHERE invno = :x1 ORDER BY sn")
                     .arg(t, columns, linesTable));
        q.bind(QStringLiteral("x1"), invno);
        q.exec();
        if (also)
            also();
    });
}

// The header of a saved document whose lines are in `linesTable`, read by
// `headerSql` with the columns in LoadedInvoice's order.
std::optional<LoadedInvoice> findSaved(const core::Context& ctx, const QString& linesTable, const QString& headerSql,
                                       qint64 invno)
{
    if (!hasLines(ctx, linesTable, invno))
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.setSql(headerSql);
    q.bind(QStringLiteral("x1"), invno);
    q.open();
    LoadedInvoice l;
    l.invno = invno;
    if (!q.eof()) {
        l.xdate = q.field(0).asDate();
        l.custid = q.field(1).asInteger();
        l.custname = q.field(2).asString();
        l.company = q.field(3).asString();
        l.remarks = q.field(4).asString();
        l.xcurr = q.field(5).asString();
        l.subinvno = q.field(6).asInteger();
        l.figures.services = Amount::of(q.field(7));
        l.figures.discount = Amount::of(q.field(8));
        l.figures.commission = Amount::of(q.field(9));
        l.figures.taxPrcn = Amount::of(q.field(10));
        l.figures.stamp = Amount::of(q.field(11));
        l.total = Amount::of(q.field(12));
        l.accno = q.field(13).asString().trimmed();
        l.xrate = money::Rate::of(q.field(14));
        l.grandTotal = Amount::of(q.field(15));
    }
    return l;
}

} // namespace

std::optional<LoadedInvoice> findInvoice(const core::Context& ctx, qint64 invno)
{
    return findSaved(
        ctx, QStringLiteral("invdetails"),
        QStringLiteral("SELECT a.XDate, a.custid, a.custname, a.company, a.remarks, a.xcurr, a.subinvno, a.sprcn, "
                       "a.DiscPrcn, a.Commission, a.TaxPrcn, a.StampPrcn, %1, c.GenAccNo, a.xrate, a.GrandTotal "
                       "FROM invoices a "
                       "LEFT JOIN agencies c ON c.agencyid = a.custid WHERE a.invno = :x1 ORDER BY a.sn LIMIT 1")
            .arg(invoiceValueSql(QStringLiteral("a"))),
        invno);
}

QString loadInvoiceLines(const core::Context& ctx, qint64 invno)
{
    QString stamp;
    copyLinesBack(ctx, QStringLiteral("invdetails"),
                  QStringLiteral("invno, xdate, srvcode, custid, custname, docno, amount, srvsmony, opid, paxname, "
                                 "description, airlineid, remarks, gencompid, tr, usn, qty, price"),
                  invno, [&] { stamp = invoiceStamp(ctx, invno, false); });
    return stamp;
}

QString invoiceStamp(const core::Context& ctx, qint64 invno, bool locking)
{
    const QString lock = locking ? QStringLiteral(" FOR UPDATE") : QString();
    // QUOTE tells a NULL from an empty text, and keeps each value apart.
    vdb::Query h(ctx.company());
    h.setSql(QStringLiteral("SELECT MD5(CONCAT_WS(',', QUOTE(sn), QUOTE(custid), QUOTE(total), QUOTE(Description))) "
                            "FROM invoices WHERE invno = :x1 ORDER BY sn LIMIT 1%1")
                 .arg(lock));
    h.bind(QStringLiteral("x1"), invno);
    h.open();
    const QString header = h.eof() ? QString() : h.field(0).asString();
    h.close();
    vdb::Query d(ctx.company());
    d.setSql(QStringLiteral("SELECT MD5(IFNULL(GROUP_CONCAT(sn ORDER BY sn), '')) FROM invdetails WHERE invno = :x1%1")
                 .arg(lock));
    d.bind(QStringLiteral("x1"), invno);
    d.open();
    return header + QLatin1Char(':') + (d.eof() ? QString() : d.field(0).asString());
}

std::optional<LoadedInvoice> findProforma(const core::Context& ctx, qint64 invno)
{
    // A proforma is in the local currency, without commission, tax or stamp.
    return findSaved(
        ctx, QStringLiteral("profinvdetails"),
        QStringLiteral("SELECT a.XDate, a.custid, a.custname, a.company, a.remarks, '', a.subinvno, a.sprcn, "
                       "a.DiscPrcn, 0, 0, 0, a.total, c.GenAccNo, 0, 0 FROM profinvoices a "
                       "LEFT JOIN agencies c ON c.agencyid = a.custid WHERE a.invno = :x1 ORDER BY a.sn LIMIT 1"),
        invno);
}

void loadProformaLines(const core::Context& ctx, qint64 invno)
{
    copyLinesBack(ctx, QStringLiteral("profinvdetails"),
                  QStringLiteral("invno, xdate, srvcode, custid, custname, docno, amount, srvsmony, opid, paxname, "
                                 "description, airlineid, remarks"),
                  invno);
    // A proforma keeps no service key: a line of a sold service of the
    // customer (its one sale item of that document and carrier) comes back
    // as the cashier-file picker appends it, with its key and TR, so that an
    // invoice made of the proforma bills it only while no other invoice
    // does, and marks its own item rather than another invoice's. The items
    // are found by a plain read, which locks none of them (an update joined
    // to the cashier file held a shared lock on every item it read, against
    // the cashier's saves), and the lines are then keyed one by one.
    const QString table = scratchTable(ctx);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT t.id, MIN(c.usn), MIN(c.tr) FROM `%1` t JOIN cashier c ON c.docno = t.docno AND "
                            "c.airlineid = t.airlineid AND c.custid = t.custid AND c.status = 1 AND c.usn > 0 AND NOT "
                            "(c.docstatus <=> 'VO') WHERE IFNULL(t.usn, 0) = 0 AND NOT (t.tr <=> '%2') GROUP BY t.id "
                            "HAVING COUNT(*) = 1")
                 .arg(table, kManualTr));
    q.open();
    struct Key {
        qint64 id, usn;
        QString tr;
    };
    QList<Key> keys;
    for (; !q.eof(); q.next())
        keys.append({q.field(0).asInt64(), q.field(1).asInt64(), q.field(2).asString()});
    q.close();
    for (const Key& k : keys) {
        vdb::Query u(ctx.company());
        u.setSql(QStringLiteral("UPDATE `%1` SET usn = :usn, tr = :tr WHERE id = :id").arg(table));
        u.bind(QStringLiteral("usn"), k.usn).bind(QStringLiteral("tr"), k.tr).bind(QStringLiteral("id"), k.id);
        u.exec();
    }
}

// ---------------------------------------------------------------- bank

QStringList bankBlock(const core::Context& ctx, const QString& accname)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("Select companyname, Bankname, Accountno, iban, swift, country, details1, details2 "
                            "From bankdetails where AccName = :x1"));
    q.bind(QStringLiteral("x1"), accname);
    q.open();
    if (q.eof())
        return {};
    const QString d1 = q.field(6).asString(), d2 = q.field(7).asString();
    return {q.field(0).asString(),
            QStringLiteral("Bankname: ") + q.field(1).asString(),
            QStringLiteral("Acc. No# : ") + q.field(2).asString(),
            QStringLiteral("IBAN: ") + q.field(3).asString(),
            QStringLiteral("SWIFT: ") + q.field(4).asString(),
            QStringLiteral("Coutry: ") + q.field(5).asString(),
            d1.trimmed().isEmpty() ? QString() : QStringLiteral("details: ") + d1,
            d2.trimmed().isEmpty() ? QString() : QStringLiteral("More details: ") + d2};
}

} // namespace invoicing
