/*
 * Keeps the lines of a hotel invoice in a workstation table and saves them as a foreign-currency
 * invoice plus a second, local header for the service charge. The save first checks the form, then
 * locks and rereads the rows inside a transaction and works out the totals from them. It then
 * collects its SQL in one drawing statement, whose rows name the invoice numbers by variables
 * because the numbers are not known until that statement runs. Services picked from a second
 * scratch table are checked, marked as invoiced and removed in the same transaction. A saved
 * invoice's lines can also be loaded back into the workstation table.
 */
#include "invoicing/core/HotelInvoice.h"

#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/KeptChoices.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"

#include <QSet>
#include <QStringList>

#include <stdexcept>

namespace invoicing {

using money::Amount;

namespace {

// Null variants that still carry their type, for columns left without a value instead of given an
// empty text or a made-up day.
const QVariant kNoText(QMetaType::fromType<QString>());
const QVariant kNoDate(QMetaType::fromType<QDate>());

// A text of spaces only counts as none, and any other is trimmed: "  " gives null and " 12 " gives
// "12".
QVariant optionalText(const QString& s) { return s.trimmed().isEmpty() ? kNoText : QVariant(s.trimmed()); }

} // namespace

// ---------------------------------------------------------------- lines

QString hotelLineTable(const core::Context& ctx) { return workstationTable(ctx, QStringLiteral("tempcurrinv")); }

QList<HotelLine> readHotelLines(const core::Context& ctx)
{
    // Every line is listed: typed lines carry no customer until the save.
    vdb::Query q(ctx.company());
    // The left join keeps a line whose service code is unknown, and the order by id lists the
    // lines as they were added.
    q.setSql(QStringLiteral("SELECT %1, a.takleefno, a.takleefdate, a.EmpID "
                            "FROM `%2` a LEFT JOIN services b ON b.servcode = a.srvcode ORDER BY a.id")
                 .arg(kBuiltLineColumns, hotelLineTable(ctx)));
    q.open();
    QList<HotelLine> lines;
    for (; !q.eof(); q.next()) {
        HotelLine l;
        // readBuiltLine fills the columns of kBuiltLineColumns and returns the index of the field
        // after them. The three hotel columns must therefore stay right behind those in the
        // SELECT, in this order.
        const int c = readBuiltLine(q, l);
        l.takleefno = q.field(c).asString();
        l.takleefdate = q.field(c + 1).asDate();
        l.empId = q.field(c + 2).asString();
        lines << l;
    }
    return lines;
}

// Takes out every line of the workstation, while a save deletes only the lines it invoiced.
void emptyHotelLines(const core::Context& ctx)
{
    ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(hotelLineTable(ctx)));
}

core::Outcome<> addHotelLine(const core::Context& ctx, const HotelTypedLine& l)
{
    // The service code is the one field that can refuse a typed line; the others are stored as
    // given.
    if (l.srvcode <= 0)
        return core::Outcome<>::refuse(QStringLiteral("يجب تحديد نوع الخدمة"), QStringLiteral("cb11"));
    // The number, the customer and the customer's name are placeholders here: the save puts its
    // own in their place when it copies the row to invdetails. Amounts are kept at
    // money::kMaxPlaces, whatever the company's decimals are.
    vdb::Insert ins(hotelLineTable(ctx));
    ins.row()
        .set(QStringLiteral("xdate"), ctx.serverNow().date())
        .set(QStringLiteral("srvcode"), l.srvcode)
        .set(QStringLiteral("invno"), 0)
        .set(QStringLiteral("custid"), 0)
        .set(QStringLiteral("custname"), QString())
        .set(QStringLiteral("docno"), l.docno)
        .set(QStringLiteral("amount"), l.amount.rounded(money::kMaxPlaces).toVariant())
        .set(QStringLiteral("srvsmony"), l.srvsmony.rounded(money::kMaxPlaces).toVariant())
        .set(QStringLiteral("opid"), ctx.userSign)
        .set(QStringLiteral("gencompid"), ctx.compId)
        .set(QStringLiteral("description"), l.description)
        .set(QStringLiteral("paxname"), l.paxname)
        .set(QStringLiteral("airlineid"), QStringLiteral("0"))
        .set(QStringLiteral("takleefno"), optionalText(l.takleefno))
        .set(QStringLiteral("takleefdate"), l.takleefdate && l.takleefdate->isValid() ? QVariant(*l.takleefdate) : kNoDate)
        .set(QStringLiteral("EmpID"), optionalText(l.empId));
    ins.exec(ctx.company());
    return core::Outcome<>::done({});
}

// ---------------------------------------------------------------- totals

HotelTotals hotelTotals(const QList<HotelLine>& lines, const Amount& servicesPercent, const Amount& discountPercent,
                        int places)
{
    // Without lines the sum stays zero, and the figures are then worked out from zero.
    Amount sum = Amount::fromInt(0);
    for (const HotelLine& l : lines)
        sum += l.total();
    BuilderFigures f;
    f.kind = BuilderKind::Services;
    f.services = servicesPercent;
    f.discount = discountPercent;
    // The builders' services-and-discount figures; the service charge is an
    // invoice of its own here, so the foreign invoice is the lines less the
    // discount.
    const BuilderTotals b = builderTotals(sum, f, places);
    HotelTotals t;
    t.sum = b.sum;
    t.services = b.services;
    t.discount = b.discount;
    // With a sum of 1000 and a discount of 100 this is 900, whatever the service charge is; the
    // charge is handed on in t.services alone.
    t.foreign = b.sum - b.discount;
    return t;
}

// The two roundings can give another result than one. At two places a product of 1.01496 becomes
// 1.0150 and then 1.02, where rounding it once would give 1.01.
Amount hotelLocalCharge(const HotelTotals& t, const money::Rate& rate, int places)
{
    // At four places first, as every amount is kept, then at the company's.
    return t.services.times(rate, money::kMaxPlaces).rounded(places);
}

// ---------------------------------------------------------------- the save

namespace {

using Result = core::Outcome<HotelNumbers>;

const QString kNoLines = QStringLiteral("لم يتم اختيار أي خدمة في هذه الفاتورة");

// The values that refusal() works out from the typed texts and the customer's record. They are
// filled in as the checks pass, so they are complete only when refusal() returns nothing.
struct Checked {
    int custid = 0;
    int localId = 0;
    money::Rate rate;
    Amount services, discount;
};

// The checks made before anything is written, in the order the operator
// meets them on the form.
std::optional<Result> refusal(const core::Context& ctx, const HotelInvoice& inv, Checked& c)
{
    using core::Severity;
    if (inv.custname.trimmed().isEmpty())
        return Result::refuse(QStringLiteral("يجب  تحديد الجهة "), QStringLiteral("EE1"), Severity::Error);
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, inv.xdate, QStringLiteral("DTP1")))
        return Result::refusedAs(*far);
    if (inv.lineIds.isEmpty())
        return Result::refuse(kNoLines, {}, Severity::Error);
    // A form that shows no number is refused without a message.
    if (inv.shownNumber.trimmed().isEmpty())
        return Result::refuse(QString());
    if (inv.xcurr.trimmed().isEmpty())
        return Result::refuse(QStringLiteral("يجب  تحديد نوع العملة"), QStringLiteral("E7"), Severity::Error);
    c.rate = typedRate(inv.rate);
    if (!c.rate.isPositive())
        return Result::refuse(QStringLiteral("يجب  تحديد سعر الصرف"), QStringLiteral("Edit11"), Severity::Error);
    c.services = typedAmount(inv.servicesPercent);
    // The save writes a service-charge header with each invoice, so a percentage of zero or less
    // is refused.
    if (c.services.isZero() || c.services.isNegative())
        return Result::refuse(QStringLiteral("يجب  تحديد نسبة الخدمات"), QStringLiteral("Edit5"), Severity::Error);
    c.discount = typedAmount(inv.discountPercent);
    bool ok = false;
    // An empty or non-numeric text leaves ok false, and the customer is then not looked up. Such a
    // text and a number that findCustomer does not know end in the same refusal below.
    c.custid = inv.custNo.trimmed().toInt(&ok);
    const std::optional<Customer> customer = ok ? findCustomer(ctx, c.custid) : std::nullopt;
    if (!customer)
        return Result::refuse(QStringLiteral("لا يمكن الاستمرار في حفظ الفاتورة"), QStringLiteral("EE1"),
                              Severity::Error);
    // The service-charge invoice goes to the customer's number in the local
    // currency, as the customer's record holds it now.
    c.localId = customer->localId.toInt(&ok);
    // The same ok now tells about the local number: an empty text, one that is not a number, and
    // zero or less are refused alike.
    if (!ok || c.localId <= 0)
        return Result::refuse(QStringLiteral("يجب  تحديد رقم حساب الجهة بالدينار الليبي"), QStringLiteral("Edit12"),
                              Severity::Error);
    return std::nullopt;
}

// The rows of `table` with the given ids, locked until the save ends.
void lockRows(const core::Context& ctx, const QString& table, const QList<qint64>& ids)
{
    // Must run inside the save's transaction, or the locks would not outlast the statement. The
    // ids it selects are not read; the query is run for its locks. Both calls pass at least one
    // id, since the form check refuses an empty list of lines and the picked rows are locked only
    // when there are some.
    vdb::Query lock(ctx.company());
    lock.setSql(QStringLiteral("SELECT id FROM `%1` WHERE id IN (%2) FOR UPDATE").arg(table, idList(ids)));
    lock.open();
    lock.close();
}

} // namespace

// Checks of the form run before the transaction, and checks that depend on stored rows run inside
// it. Everything that can be refused from the rows read here is refused before the drawing
// statement is sent.
core::Outcome<HotelNumbers> saveHotelInvoice(const core::Context& ctx, const HotelInvoice& inv)
{
    Checked c;
    if (const std::optional<Result> r = refusal(ctx, inv, c))
        return *r;
    const QString table = hotelLineTable(ctx);
    const QString pickedTable = scratchTable(ctx);
    return core::saveInTransaction<Result>(ctx.company(), [&]() -> Result {
        // The rows are locked before they are read, so the totals below and the INSERT ... SELECT
        // further down work on the same lines.
        lockRows(ctx, table, inv.lineIds);
        const QSet<qint64> wanted(inv.lineIds.cbegin(), inv.lineIds.cend());
        QList<HotelLine> lines = readHotelLines(ctx);
        // readHotelLines returns the whole table, so lines that the form did not choose are
        // dropped here. A chosen id that no longer has a row is merely absent, and the save is
        // refused only when no line is left.
        lines.removeIf([&](const HotelLine& l) { return !wanted.contains(l.id); });
        if (lines.isEmpty())
            return Result::refuse(QStringLiteral("لم يتم اختيار أي تذكرة في هذه الفاتورة"), {},
                                  core::Severity::Error);
        QList<ScratchLine> picked;
        // Picked services are optional: an invoice of typed lines alone leaves picked empty.
        if (!inv.pickedIds.isEmpty()) {
            lockRows(ctx, pickedTable, inv.pickedIds);
            // Narrows the scratch rows to the picked ids. In the customer check that follows,
            // manual rows and rows with customer 0 pass, and any other must stand on the invoice's
            // own customer.
            const QSet<qint64> ids(inv.pickedIds.cbegin(), inv.pickedIds.cend());
            for (const ScratchLine& p : readScratch(ctx))
                if (ids.contains(p.id))
                    picked << p;
            // The services an invoice marks are its customer's.
            for (const ScratchLine& p : picked)
                if (!p.manual() && p.custid != 0 && p.custid != c.custid)
                    return Result::refuse(QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة"),
                                          QStringLiteral("EE1"), core::Severity::Error);
            // A picked line without its service key bills its document's one
            // sale item, checked below as the keyed ones are.
            if (const std::optional<core::Outcome<>> r = keyUnkeyedLines(ctx, pickedTable, picked, c.custid))
                return Result::refusedAs(*r);
        }

        HotelNumbers n;
        n.lines = int(lines.size());
        // Taken from the locked rows and the checked percentages, not from totals shown on the
        // form.
        n.totals = hotelTotals(lines, c.services, c.discount, ctx.places);

        // One statement draws the invoice's numbers and the operation serial
        // and writes every row (the lines, the header with its debit in the
        // ledger by invoices, the service charge's header, the cashier marks
        // and the audit row), removes the saved scratch rows and commits, so
        // that the counter rows are held for that statement and the commit
        // only. The rows name the numbers by its variables.
        core::faultPoint("numbers");
        ledger::DrawingStatement last;
        last.entry = false;
        last.numbersOnlyInAnswer = true;
        // The picked services are taken only while no other invoice has
        // them: the statement locks and checks their cashier rows before it
        // draws a number or writes.
        const QList<qint64> services = pickedServices(picked);
        last.first = chosenServicesCheck(services, c.custid, false);
        // Their ledger rows as they were picked, read again under lock.
        last.first << ledger::unchangedRowsCheck(ctx, ledger::keptChosenServices(ctx, pickedTable, services));
        // Sets up the numbers that the variables used below stand for. The rows in last.more and
        // last.after refer to those variables, so no number is known in this function until the
        // statement has answered.
        drawInvoiceNumbers(ctx, last, c.custid);
        // Marks a name as an SQL variable, so that a row takes the number drawn and not the name
        // as a text.
        const auto drawn = [](const QString& name) { return QVariant::fromValue(vdb::Variable{name}); };
        const QString ids = idList(inv.lineIds);

        core::faultPoint("invdetails");
        vdb::Query d(ctx.company());
        // The server copies the locked rows itself. The customer, currency, rate and percentage
        // come from the checked form and replace what the rows hold; the other columns are taken
        // over as typed. The number goes in through %3 and not as a bound value, because it is a
        // variable of the surrounding statement. Rows are inserted by id, the order in which
        // readHotelLines lists them.
        d.setSql(QStringLiteral(
                     "INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, amount, srvsmony, opid, "
                     "paxname, description, airlineid, remarks, gencompid, takleefno, takleefdate, Empid, xcurr, "
                     "xrate, invsign, Sprcn, status) "
                     "SELECT %3, xdate, srvcode, :cust, :name, docno, amount, srvsmony, opid, paxname, description, "
                     "airlineid, remarks, gencompid, takleefno, takleefdate, EmpID, :xcurr, :xrate, 'F', :sprcn, 1 "
                     "FROM `%1` WHERE id IN (%2) ORDER BY id")
                     .arg(table, ids, kDrawnInvoiceNo));
        d.bind(QStringLiteral("cust"), c.custid);
        d.bind(QStringLiteral("name"), inv.custname);
        d.bind(QStringLiteral("xcurr"), inv.xcurr.trimmed());
        d.bind(QStringLiteral("xrate"), c.rate.toVariant());
        d.bind(QStringLiteral("sprcn"), c.services.rounded(money::kMaxPlaces).toVariant());
        // The insert is not run here: its bound values are written into the text, which travels as
        // one step of the drawing statement.
        last.after << d.expandedSql();

        InvoicePosting posted;
        InvoiceHeader& h = posted.header;
        h.xdate = inv.xdate;
        h.custid = c.custid;
        h.custname = inv.custname;
        // The header carries the lines less the discount; the service charge is left to the second
        // header.
        h.amount = h.total = n.totals.foreign;
        h.sprcn = c.services;
        h.discPrcn = c.discount;
        h.company = inv.company;
        h.remarks = inv.remarks;
        h.xcurr = inv.xcurr.trimmed();
        h.xrate = c.rate;
        h.invsign = QStringLiteral("F");
        h.srvcode = kHotelService;
        // The posting debits the customer with the same figure as the header, and the credit stays
        // zero.
        posted.debit = n.totals.foreign;
        posted.credit = ctx.zero();
        posted.paxname = inv.company + QStringLiteral(" - ") + inv.remarks;
        posted.opid = ctx.userSign;
        // These inserts must be made before h is changed below, since h refers to the header
        // inside posted.
        last.more << drawnInvoicePostingInserts(ctx, posted);
        // The service charge: a second header under the same number, kept
        // apart by its own key (invoices.sn).
        core::faultPoint("invoices L");
        // Reuses the first header and changes only the customer, total, rate and sign, so the
        // date, company and remarks carry over. The service charge gets this header alone, with no
        // ledger posting beside it.
        h.custid = c.localId;
        h.total = n.totals.services;
        h.xrate = money::Rate::one();
        h.invsign = QStringLiteral("L");
        // Each number column is replaced by the variable that the first invoice uses, so both
        // headers get the same number from one draw.
        last.more << invoiceHeaderInsert(ctx, h)
                         .replace(QStringLiteral("invno"), drawn(kDrawnInvoiceNo))
                         .replace(QStringLiteral("subinvno"), drawn(kDrawnSubInvoiceNo))
                         .replace(QStringLiteral("Docno"), drawn(kDrawnInvoiceDocno))
                         .replace(QStringLiteral("seqsn"), drawn(ledger::kDrawnSerial));

        core::faultPoint("cashier");
        last.after << pickedLinesMarks(ctx, picked, kDrawnInvoiceNo);

        last.more << core::traceRow(ctx, QStringLiteral("فوترة فنادق عملة"), drawn(kDrawnInvoiceDocno),
                                    QString::number(c.custid), QStringLiteral("0"), QStringLiteral("0"));

        core::faultPoint("scratch");
        // This has to stand after the INSERT ... SELECT in last.after, which reads these same
        // rows; ahead of it, nothing would be left to copy. Only the chosen ids go, so other typed
        // lines stay for a later invoice.
        last.after << QStringLiteral("DELETE FROM `%1` WHERE id IN (%2)").arg(table, ids);
        if (!inv.pickedIds.isEmpty())
            last.after << QStringLiteral("DELETE FROM `%1` WHERE id IN (%2)").arg(pickedTable, idList(inv.pickedIds));
        // The ledger rows kept for these services served the unchanged-rows check above and are
        // dropped with the save. Without services there is nothing to forget.
        if (!services.isEmpty())
            last.after << ledger::forgetChosenServicesStatement(ctx, pickedTable, services);
        const QDate today = ctx.workstationNow().date();
        // Sends all that was collected above. The numbers are known only from its answer, so n is
        // completed after it.
        const DrawnInvoice numbers = drawnInvoice(writeUninvoiced<Result>(ctx, today, last).drawn);
        n.invno = numbers.invno;
        n.subinvno = numbers.subinvno;
        n.seqsn = numbers.seqsn;
        return Result::done(n);
    });
}

// ---------------------------------------------------------------- reload

void loadHotelInvoiceLines(const core::Context& ctx, qint64 invno)
{
    const QString t = hotelLineTable(ctx);
    // Clearing and refilling are one transaction, so a failure leaves the earlier lines in place.
    // On success the workstation's lines are all replaced, and an invoice number without lines
    // leaves the table empty.
    vdb::runInTransaction(ctx.company(), [&] {
        ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(t));
        vdb::Query q(ctx.company());
        // The id is not among the copied columns, so reloaded lines get keys of their own, and ids
        // held from before the reload no longer point to them. The currency, rate and percentage
        // stored with the invoice lines are not brought back either.
        q.setSql(QStringLiteral("INSERT INTO `%1` (invno, xdate, srvcode, custid, custname, docno, amount, srvsmony, "
                                "opid, gencompid, paxname, description, airlineid, remarks, takleefno, takleefdate, "
                                "EmpID) SELECT invno, xdate, srvcode, custid, custname, docno, amount, srvsmony, opid, "
                                "gencompid, paxname, description, airlineid, remarks, takleefno, takleefdate, Empid "
                                "FROM invdetails WHERE invno = :x1 ORDER BY sn")
                     .arg(t));
        q.bind(QStringLiteral("x1"), invno);
        q.exec();
    });
}

} // namespace invoicing
