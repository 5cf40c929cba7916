/*
 * Checks and stores the customers (agencies) and vendors of a company, together with their
 * accounts in the chart (acclist). A save runs its refusal checks inside the transaction, then
 * writes the chart account and after it the party's row; guardedSave turns a duplicate key into a
 * named refusal by running the same checks again. A delete locks the party's row and looks for
 * ledger and journal rows first. An import reads and checks the whole sheet before it writes the
 * first row, so one refused row leaves nothing stored. The propose functions suggest free numbers
 * without reserving them, and formatDecimal stands apart, rounding decimal text.
 */
#include "refdata/core/Parties.h"

#include "shell/core/Audit.h"
#include "shell/core/SaveRun.h"


#include <QHash>
#include <QSet>
#include <QVariant>

#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace parties {

namespace {

using Params = std::initializer_list<std::pair<const char*, QVariant>>;

// Names are given without the colon and must match the placeholders of the SQL text that was added
// to the query before this call.
void bindAll(vdb::Query& q, Params params)
{
    for (const auto& [name, value] : params)
        q.bind(QLatin1String(name), value);
}

// Only the presence of a row counts, so the selected column does not matter and most callers add
// "limit 1".
bool found(vdb::Connection& c, const QString& sql, Params params)
{
    vdb::Query q(c);
    q.add(sql);
    bindAll(q, params);
    q.open();
    return !q.eof();
}

// An invalid QVariant stands both for no row and for an SQL NULL. The NULL case matters for the
// max() queries below: an aggregate over no rows still returns one row, with NULL in it.
QVariant scalar(vdb::Connection& c, const QString& sql, Params params)
{
    vdb::Query q(c);
    q.add(sql);
    bindAll(q, params);
    q.open();
    return q.eof() || q.field(0).isNull() ? QVariant() : q.field(0).asVariant();
}

quint64 run(vdb::Connection& c, const QString& sql, Params params)
{
    vdb::Query q(c);
    q.add(sql);
    bindAll(q, params);
    return q.exec();
}


// Gives the number after the highest one in use, so a max of 41 gives "42". Without a max the
// first number is cut out of the party's account.
QString nextNumber(const QVariant& max, const QString& account)
{
    if (max.isValid())
        return QString::number(max.toLongLong() + 1);
    // Takes the sixth to ninth characters: account "120300451" gives "0451". A shorter account
    // gives fewer characters, and one of five or less gives an empty text.
    return account.mid(5, 4);
}

// Runs a save; when the unique keys refuse it because another workstation
// wrote the same number or account meanwhile, the refusal is named by
// running the checks again.
template <class Work, class Recheck>
SaveOutcome guardedSave(vdb::Connection& company, Work&& work, Recheck&& recheck)
{
    try {
        // A refusal is an ordinary return value of work, not an exception. The saves here return
        // it before their first write, so a refused save has nothing to undo; keep that order when
        // adding steps.
        return vdb::runInTransaction(company, work);
    } catch (const vdb::DbError& e) {
        // Only a duplicate key on a connection that has left its transaction is turned into a
        // result. While a transaction is still open the error goes on to the caller, because the
        // recheck would read inside unfinished work.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        const Refusal refusal = recheck();
        // The checks may find nothing, for instance when the key that collided is one they do not
        // cover. The database error is then passed on instead of reporting a refusal without a
        // reason.
        if (refusal == Refusal::None)
            throw;
        return {refusal, 0, false};
    }
}

void audit(const core::Context& ctx, const QString& operation, const QString& details, const QString& more1,
           const QString& more2)
{
    core::WriteTrace(ctx, operation, details, more1, more2, QStringLiteral("0"));
}

// The chart's audit row of a party's account.
void auditAccount(const core::Context& ctx, const QString& ano, const QString& name)
{
    audit(ctx, QStringLiteral("دليل الحسابات"), QStringLiteral("اضافة حساب"), ano, name);
}

// Does not look whether the account exists already. Callers settle that first, either with
// accountInChart or through customerRefusal, and call this inside their transaction so that the
// account and the party's row are stored together.
void addAccount(vdb::Connection& c, const QString& ano, const QString& name, const ChartPlace& place)
{
    run(c, QStringLiteral("insert into acclist (ano, aname, GenCompID, AccLevel) values (:a, :n, :c, :l)"),
        {{"a", ano}, {"n", name}, {"c", place.compId}, {"l", place.accLevel}});
}

bool accountInChart(vdb::Connection& c, const QString& ano)
{
    return found(c, QStringLiteral("select ano from acclist where ano = :a"), {{"a", ano}});
}

// ---- customers

bool customerAccountTaken(vdb::Connection& c, const QString& account, int exceptSn)
{
    // exceptSn leaves out the row being changed, so that a customer does not collide with itself.
    // New customers and imported rows pass 0.
    return found(c, QStringLiteral("select sn from agencies where GenAccNo = :a and sn <> :x limit 1"),
                 {{"a", account}, {"x", exceptSn}});
}

// Numbers are compared as numbers where both are digits: the customer
// ledger keeps the number as an integer, so "0012" and "12" are one customer.
// A number of digits is looked for in each of its forms with leading zeros
// that the column can hold, so the check is a few lookups on the unique
// index instead of a scan of every customer (an import checks every row).
bool customerNumberTaken(vdb::Connection& c, const QString& number, int exceptSn)
{
    constexpr int kNumberWidth = 10;  // agencies.agencyid
    vdb::Query q(c);
    q.add(QStringLiteral("select sn from agencies where sn <> :x and agencyid in (:t"));
    q.bind(QStringLiteral("x"), exceptSn);
    // The text as given is looked for in any case. It is the sole value for a number that is not
    // digits, or one with more than ten digits after its leading zeros.
    q.bind(QStringLiteral("t"), number);
    if (isDigits(number)) {
        QString bare = number;
        // One character is left standing, so "000" becomes "0" and not an empty text.
        while (bare.size() > 1 && bare.startsWith(u'0'))
            bare.remove(0, 1);
        // For "0012" the bare number is "12" and the widths run from 2 to 10, which adds "12",
        // "012" and so on up to "0000000012" under the names v2 to v10. The name is built from the
        // width, so no two placeholders clash.
        for (qsizetype width = bare.size(); width <= kNumberWidth; ++width) {
            const QString name = QStringLiteral("v%1").arg(width);
            q.add(QStringLiteral(", :") + name);
            q.bind(name, bare.rightJustified(width, u'0'));
        }
    }
    q.add(QStringLiteral(") limit 1"));
    q.open();
    return !q.eof();
}

// Binds the placeholders that the insert in addCustomer and the update in modifyCustomer have in
// common; the update binds :sn itself. A new column has to be added here, in both statements and
// in loadCustomer, or a save after a load would lose it.
void bindCustomer(vdb::Query& q, const Customer& c, int compId)
{
    q.bind(QStringLiteral("agencyid"), c.agencyid);
    q.bind(QStringLiteral("agency"), c.agency);
    q.bind(QStringLiteral("name"), c.name);
    q.bind(QStringLiteral("tel1"), c.tel1);
    q.bind(QStringLiteral("tel2"), c.tel2);
    q.bind(QStringLiteral("fax"), c.fax);
    q.bind(QStringLiteral("email"), c.email);
    q.bind(QStringLiteral("site"), c.site);
    q.bind(QStringLiteral("notes"), c.notes);
    // A blank maxdebit is stored as "0". Any other text is trimmed and handed to the database
    // without being checked here.
    q.bind(QStringLiteral("maxdebit"), c.maxdebit.trimmed().isEmpty() ? QStringLiteral("0") : c.maxdebit.trimmed());
    q.bind(QStringLiteral("comp_status"), c.comp_status ? 1 : 0);
    q.bind(QStringLiteral("nocomm"), c.nocomm ? 1 : 0);
    q.bind(QStringLiteral("GenCompID"), compId);
    q.bind(QStringLiteral("GenAccNo"), c.GenAccNo);
    q.bind(QStringLiteral("iatano"), c.iatano);
    q.bind(QStringLiteral("amadeusid"), c.amadeusid);
    q.bind(QStringLiteral("isnotclient"), c.isnotclient ? 1 : 0);
    q.bind(QStringLiteral("custype"), c.custype);
    q.bind(QStringLiteral("xcurr"), c.xcurr);
    q.bind(QStringLiteral("LYDAgencyID"), c.LYDAgencyID);
    q.bind(QStringLiteral("ename"), c.ename);
    q.bind(QStringLiteral("groupid"), c.groupid);
}

// The first test that fails names the refusal, so the order decides what the user is told.
// ownAccount is the account the row holds now, and it is exempt from the heading and chart tests:
// a customer whose account lies outside today's heading can still be edited as long as the account
// stays the same. A new customer passes an empty ownAccount. The function only reads, which lets
// guardedSave call it a second time after a failed save.
Refusal customerRefusal(vdb::Connection& c, const Customer& customer, int exceptSn, const QString& ownAccount,
                        const QString& heading)
{
    if (!isDigits(customer.GenAccNo))
        return Refusal::AccountNotDigits;
    if (customer.GenAccNo != ownAccount && !underHeading(customer.GenAccNo, heading))
        return Refusal::AccountOutsideHeading;
    if (customerAccountTaken(c, customer.GenAccNo, exceptSn))
        return Refusal::AccountOfAnother;
    if (customerNumberTaken(c, customer.agencyid, exceptSn))
        return Refusal::NumberTaken;
    // A customer's account is its own: one the chart holds already belongs
    // to someone else (a vendor, a cash box), except the customer's own.
    if (customer.GenAccNo != ownAccount && accountInChart(c, customer.GenAccNo))
        return Refusal::AccountInChart;
    return Refusal::None;
}

// ---- vendors

bool vendorAccountTaken(vdb::Connection& c, const QString& account, int exceptSn)
{
    return found(c, QStringLiteral("select sn from vendors where GLaccno = :a and sn <> :x limit 1"),
                 {{"a", account}, {"x", exceptSn}});
}

// The code is compared as an integer, so it needs no list of forms with leading zeros as a
// customer's number does.
bool vendorNumberTaken(vdb::Connection& c, qint64 code, int exceptSn)
{
    return found(c, QStringLiteral("select sn from vendors where code = :c and sn <> :x limit 1"),
                 {{"c", code}, {"x", exceptSn}});
}

// Turns the typed number into the integer that is stored, so "0012" gives 12. Bad input throws
// std::invalid_argument and is not a Refusal; callers of addVendor and modifyVendor must be ready
// for it.
qint64 vendorCode(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 code = t.toLongLong(&ok);
    // The digit test is needed beside ok because toLongLong by itself also takes a sign. Ten
    // digits fit a qint64 with room to spare.
    if (!isDigits(t) || t.size() > 10 || !ok)
        throw std::invalid_argument("a vendor number is up to ten digits");
    return code;
}

// Expects code to come from vendorCode already. Unlike customerRefusal it has no test against the
// chart, so after it returns None the account may or may not exist there and the saves have to
// look.
Refusal vendorRefusal(vdb::Connection& c, const Vendor& v, qint64 code, int exceptSn, const QString& ownAccount,
                      const QString& heading)
{
    if (!isDigits(v.GLaccno))
        return Refusal::AccountNotDigits;
    // A vendor may take an account the chart holds: one under the vendors'
    // heading, never a cash box's or a bank's.
    if (v.GLaccno != ownAccount && !underHeading(v.GLaccno, heading))
        return Refusal::AccountOutsideHeading;
    // Sharing is allowed with the chart but not with another vendor: two vendors on one account
    // would mix their rows in the vendor ledger, which is kept by account.
    if (vendorAccountTaken(c, v.GLaccno, exceptSn))
        return Refusal::AccountOfAnother;
    if (vendorNumberTaken(c, code, exceptSn))
        return Refusal::NumberTaken;
    return Refusal::None;
}

// A blank percentage is stored as "0". Other text is only trimmed, not checked for being a number
// or for its range.
QString percent(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// Leaves out inactive on purpose of the two statements: addVendor writes a literal 0 and
// modifyVendor binds the value itself. All other columns are shared, so a new one belongs here and
// in both statements.
void bindVendor(vdb::Query& q, const Vendor& v, qint64 code)
{
    q.bind(QStringLiteral("code"), code);
    q.bind(QStringLiteral("unicode"), v.unicode);
    q.bind(QStringLiteral("vendorName"), v.vendorName);
    q.bind(QStringLiteral("officecomm"), percent(v.officecomm));
    q.bind(QStringLiteral("agentcomm"), percent(v.agentcomm));
    q.bind(QStringLiteral("domcomm"), percent(v.domcomm));
    q.bind(QStringLiteral("domagentcomm"), percent(v.domagentcomm));
    q.bind(QStringLiteral("cashprcnt"), percent(v.cashprcnt));
    q.bind(QStringLiteral("GLaccno"), v.GLaccno);
    q.bind(QStringLiteral("tel1"), v.tel1);
    q.bind(QStringLiteral("tel2"), v.tel2);
    q.bind(QStringLiteral("fax"), v.fax);
    q.bind(QStringLiteral("website"), v.website);
    q.bind(QStringLiteral("email"), v.email);
    q.bind(QStringLiteral("contactperson"), v.contactperson);
    q.bind(QStringLiteral("iatano"), v.iatano);
    q.bind(QStringLiteral("amadeusid"), v.amadeusid);
    q.bind(QStringLiteral("vendortype"), v.vendortype);
    q.bind(QStringLiteral("casaNo"), v.casaNo);
}

// ---- imports

struct ImportRow {
    // Row number as the sheet counts it, from 1. Blank rows are skipped while reading, so the
    // position in the list cannot be used to name a row in a refusal.
    int sheetRow = 0;
    QString number, name, account, tel, type;
};

// Ends the import, rolling back whatever it wrote, with the sheet's row
// `row` refused for `reason`.
[[noreturn]] void refuseRow(int row, const QString& reason)
{
    // Control does not return to the caller, so the code after a refuseRow call may rely on the
    // tested condition. The outcome reports 0 rows stored. It has to be called inside the
    // saveInTransaction of importRows, as readImportRows and the check callbacks are.
    core::rollBackWith(ImportOutcome{0, row, reason, {}});
}

// Row and column count from 1, as in the sheet. A missing row or a row that ends early reads as
// empty cells, so short rows need no special care in readImportRows.
QString cellText(const Cells& sheet, int row, int column)
{
    if (row < 1 || row > sheet.size())
        return QString();
    return sheet[row - 1].value(column - 1).trimmed();
}

// Reads rows 3 onwards and checks each on its own and against the rows
// above it; the first row that cannot be stored ends the import (refuseRow).
QList<ImportRow> readImportRows(const Cells& sheet, bool vendors)
{
    QList<ImportRow> rows;
    // The database checks run before any row is written and so cannot see two equal rows of the
    // same sheet. These sets catch them.
    QSet<QString> numbers, accounts;
    for (int r = 3; r <= sheet.size(); ++r) {
        // Columns 2 to 6 hold the number, name, account, telephone and type. Column 1 is not read.
        ImportRow row{r, cellText(sheet, r, 2), cellText(sheet, r, 3), cellText(sheet, r, 4), cellText(sheet, r, 5),
                      cellText(sheet, r, 6)};
        // A blank row is passed over and does not end the reading, so data below a gap is still
        // imported.
        if (row.number.isEmpty() && row.name.isEmpty() && row.account.isEmpty() && row.tel.isEmpty()
            && row.type.isEmpty())
            continue;
        if (row.number.isEmpty())
            refuseRow(r, QStringLiteral("الرقم فارغ"));
        // Each text is tested for a NUL character before its other rules, and the paired label
        // names the column in the refusal.
        for (const auto& [text, what] : {std::pair{&row.number, "الرقم"}, std::pair{&row.name, "الاسم"},
                                         std::pair{&row.account, "رقم الحساب"}, std::pair{&row.tel, "رقم الهاتف"},
                                         std::pair{&row.type, "النوع"}})
            if (vtext::holdsNul(*text))
                refuseRow(r, vtext::nulRefusal(QString::fromUtf8(what)));
        if (vendors && !isDigits(row.number))
            refuseRow(r, QStringLiteral("رقم المزود يجب ان يكون ارقاماً فقط"));
        // The limit counts characters, leading zeros included: "00000000012" is refused although
        // its value is 12. Customer numbers may hold other characters than digits, vendor numbers
        // were held to digits above.
        if (row.number.size() > 10)
            refuseRow(r, QStringLiteral("الرقم اطول من 10 خانات"));
        if (row.name.isEmpty())
            refuseRow(r, QStringLiteral("الاسم فارغ"));
        if (row.name.size() > 50)
            refuseRow(r, QStringLiteral("الاسم اطول من 50 حرفاً"));
        if (!isDigits(row.account) || row.account.size() > 10)
            refuseRow(r, QStringLiteral("رقم الحساب غير صحيح"));
        if (row.tel.size() > 20)
            refuseRow(r, QStringLiteral("رقم الهاتف اطول من 20 خانة"));
        if (!row.type.isEmpty() && (!isDigits(row.type) || row.type.size() > 10))
            refuseRow(r, QStringLiteral("النوع غير صحيح"));
        // Digits are compared by value, so "0012" and "12" both give the key "12" and the second
        // of them is refused. Other texts are compared exactly as they stand. With at most ten
        // digits the conversion cannot overflow.
        const QString key = isDigits(row.number) ? QString::number(row.number.toULongLong()) : row.number;
        if (numbers.contains(key))
            refuseRow(r, QStringLiteral("الرقم مكرر في الملف"));
        if (accounts.contains(row.account))
            refuseRow(r, QStringLiteral("رقم الحساب مكرر في الملف"));
        numbers.insert(key);
        accounts.insert(row.account);
        rows.append(row);
    }
    // A sheet without data is a refusal as well, reported on row 3, where the data should begin.
    if (rows.isEmpty())
        refuseRow(3, QStringLiteral("لا توجد بيانات للاستيراد"));
    return rows;
}

// Shared frame of both imports. check must end a bad row through refuseRow, and insert writes one
// row. All rows are checked before the first is written, and everything runs in one transaction,
// so the result is either the whole sheet or nothing. A database error is turned into an outcome
// that names the row being worked on.
template <class Check, class Insert>
ImportOutcome importRows(const core::Context& ctx, const Cells& sheet, bool vendors, Check&& check,
                         Insert&& insert, const QString& table, const ImportProgress& progress)
{
    vdb::Connection& company = ctx.company();
    // Lives outside the try so that the catch below can still tell which sheet row was at hand. 0
    // means that no single row is to blame.
    int current = 0;
    try {
        return core::saveInTransaction<ImportOutcome>(company, [&] {
            const QList<ImportRow> rows = readImportRows(sheet, vendors);
            // Checking and writing each count as half of the work.
            const int total = static_cast<int>(rows.size()) * 2;
            int done = 0;
            auto step = [&] {
                ++done;
                // Reports every hundredth step and the last one: 130 rows make a total of 260 and
                // reports at 100, 200 and 260. The last report comes before the trace is written
                // and the transaction ends, so it does not yet mean the import is stored. An empty
                // progress is allowed.
                if (progress && (done % 100 == 0 || done == total))
                    progress(done, total);
            };
            for (const ImportRow& row : rows) {
                current = row.sheetRow;
                check(row);
                step();
            }
            for (const ImportRow& row : rows) {
                current = row.sheetRow;
                insert(row);
                step();
            }
            // An error from the trace or from ending the transaction must not be blamed on the
            // last row inserted.
            current = 0;
            core::WriteImportTrace(ctx, table, static_cast<int>(rows.size()));
            return ImportOutcome{static_cast<int>(rows.size()), 0, QString(), {}};
        });
    } catch (const vdb::DbError& e) {
        // The same rule as in guardedSave: an error inside a transaction that is still open is
        // left to the caller. Otherwise any database error, not just a duplicate key, becomes an
        // outcome with 0 rows stored.
        if (company.inTransaction())
            throw;
        // The clerk is told in the program's words; the server's own text
        // is kept for the log.
        return {0, current,
                QStringLiteral("تعذر حفظ هذا السطر في قاعدة البيانات (رمز الخطأ %1)").arg(e.code()),
                QString::fromUtf8(e.what())};
    }
}

} // namespace

// Compares as text, and the account must be longer than the heading. Under "1203" the account
// "12030001" passes, while "1203" itself and "1204001" do not. With a blank heading nothing
// passes, so a company without that setting cannot take new accounts.
bool underHeading(const QString& account, const QString& heading)
{
    const QString h = heading.trimmed();
    return !h.isEmpty() && account.size() > h.size() && account.startsWith(h);
}

QString outsideHeading(const QString& account, const QString& heading, bool vendors)
{
    // Both values go into one arg call, which fills the two places in a single pass. In chained
    // calls a percent sign with a digit in the account would be taken for a place of its own.
    return (vendors ? QStringLiteral("رقم الحساب %1 ليس من حسابات الموردين، يجب ان يكون تحت الحساب %2 في دليل "
                                     "الحسابات")
                    : QStringLiteral("رقم الحساب %1 ليس من حسابات العملاء، يجب ان يكون تحت الحساب %2 في دليل "
                                     "الحسابات"))
        .arg(account, heading.trimmed());
}

// ---------------------------------------------------------------- types and proposals

QList<AccountType> accountTypes(vdb::Connection& company, const QString& branchCode, int accLevel)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select ano, aname from acclist where acclevel = :l and ano like :p order by ano"));
    // The types are the accounts one level above the parties' own: for parties on level 4 the
    // accounts of level 3 that begin with the branch code are listed.
    q.bind(QStringLiteral("l"), accLevel - 1);
    q.bind(QStringLiteral("p"), vdb::likeBeginning(branchCode));
    q.open();
    QList<AccountType> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), q.field(1).asString()});
    return out;
}

// Suggests the next account of a type, formed as the type followed by three digits. With type
// "1203" and 1203017 as the highest account, the answer is "1203018". The second value of the
// result is true only when all numbers of the type are used up; a type that is not valid gives an
// empty proposal instead.
AccountProposal proposeAccount(vdb::Connection& company, const QString& typeNo, int accLevel)
{
    const QString type = typeNo.trimmed();
    // Up to 15 digits are taken because three more are added below, and 18 digits still fit a
    // qint64.
    if (!isDigits(type) || type.size() > 15)
        return {};
    // Only numbers of the type's own width count: a longer or shorter number
    // under the same prefix is not one of its accounts.
    const QVariant max =
        scalar(company,
               QStringLiteral("select max(cast(ano as unsigned)) from acclist"
                              " where ano like :p and acclevel = :l and char_length(ano) = :w"),
               {{"p", vdb::likeBeginning(type)}, {"l", accLevel}, {"w", static_cast<int>(type.size()) + 3}});
    // The type has no account of this width yet, so numbering starts at 001: type "1203" gives
    // "1203001".
    if (!max.isValid())
        return {type + QStringLiteral("001"), false};
    const qint64 next = max.toLongLong() + 1;
    // The highest number that keeps the type as its prefix: 1203 gives 1203999. One more would be
    // 1204000, which lies under another type.
    const qint64 last = type.toLongLong() * 1000 + 999;
    if (next > last)
        return {QString(), true};
    return {QString::number(next), false};
}

// Looks for the highest number within one customer type and leaves out rows with one fixed
// amadeusid. Nothing is reserved: addCustomer checks the number again, against customers of all
// types, so a proposal can still be refused.
QString proposeCustomerNumber(vdb::Connection& company, const QString& typeNo, const QString& account)
{
    const QVariant max = scalar(company,
                                QStringLiteral("select max(cast(agencyid as signed)) from agencies"
                                               " where amadeusid <> :x2 and custype = :x3"),
                                {{"x2", QStringLiteral("TIPLYxxxx")}, {"x3", typeNo.trimmed()}});
    return nextNumber(max, account);
}

// Works like proposeCustomerNumber, but over the vendors of all types. The account is used only
// while no vendor counts towards the maximum.
QString proposeVendorNumber(vdb::Connection& company, const QString& account)
{
    const QVariant max =
        scalar(company, QStringLiteral("select max(cast(code as signed)) from vendors where amadeusid <> :x2"),
               {{"x2", QStringLiteral("VTX")}});
    return nextNumber(max, account);
}

// ---------------------------------------------------------------- customers

std::optional<Customer> loadCustomer(vdb::Connection& company, int sn)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select agencyid, agency, ename, name, tel1, tel2, fax, email, site, notes, maxdebit,"
                         " comp_status, nocomm, GenAccNo, iatano, amadeusid, isnotclient, custype, xcurr,"
                         " LYDAgencyID, groupid from agencies where sn = :sn"));
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    if (q.eof())
        return std::nullopt;
    // Fields are read by name, so the order of the columns in the select does not matter, but each
    // name used below must be in it.
    auto s = [&](const char* f) { return q.field(QLatin1String(f)).asString(); };
    Customer c;
    c.agencyid = s("agencyid");
    c.agency = s("agency");
    c.ename = s("ename");
    c.name = s("name");
    c.tel1 = s("tel1");
    c.tel2 = s("tel2");
    c.fax = s("fax");
    c.email = s("email");
    c.site = s("site");
    c.notes = s("notes");
    c.maxdebit = s("maxdebit");
    c.comp_status = q.field(QStringLiteral("comp_status")).asInteger() != 0;
    c.nocomm = q.field(QStringLiteral("nocomm")).asInteger() != 0;
    c.GenAccNo = s("GenAccNo");
    c.iatano = s("iatano");
    c.amadeusid = s("amadeusid");
    // Only the value 1 counts as set here, while the two flags above take any value other than 0.
    c.isnotclient = q.field(QStringLiteral("isnotclient")).asInteger() == 1;
    c.custype = s("custype");
    c.xcurr = s("xcurr");
    c.LYDAgencyID = s("LYDAgencyID");
    c.groupid = q.field(QStringLiteral("groupid")).asInteger();
    return c;
}

namespace {

// The customer as it is kept: its number in the one form every table keeps
// a customer's number in, so that texts compared on their index mean the
// number ("0002" is kept "2").
Customer kept(const Customer& typed)
{
    Customer c = typed;
    c.agencyid = vtext::partyNumber(typed.agencyid);
    return c;
}

} // namespace

// Adds the customer with a chart account of its own. customerRefusal turns down an account the
// chart already holds, so the account is created without a further look and the outcome always
// reports it as new. An error in any later step undoes the account too.
SaveOutcome addCustomer(const core::Context& ctx, const Customer& typed, const ChartPlace& place)
{
    // The number is brought to its stored form before anything uses it, so the checks, the row and
    // the audit text all agree.
    const Customer customer = kept(typed);
    vdb::Connection& company = ctx.company();
    const QString& heading = ctx.settings.GenClientCode;
    auto work = [&]() -> SaveOutcome {
        if (const Refusal r = customerRefusal(company, customer, 0, QString(), heading); r != Refusal::None)
            return {r, 0, false};
        addAccount(company, customer.GenAccNo, customer.agency, place);
        auditAccount(ctx, customer.GenAccNo, customer.agency);
        vdb::Query q(company);
        q.add(QStringLiteral("insert into agencies (agencyid, agency, name, tel1, tel2, fax, email, site, notes,"
                             " maxdebit, comp_status, nocomm, GenCompID, GenAccNo, iatano, amadeusid, isnotclient,"
                             " custype, xcurr, LYDAgencyID, ename, groupid)"));
        q.add(QStringLiteral("values (:agencyid, :agency, :name, :tel1, :tel2, :fax, :email, :site, :notes,"
                             " :maxdebit, :comp_status, :nocomm, :GenCompID, :GenAccNo, :iatano, :amadeusid,"
                             " :isnotclient, :custype, :xcurr, :LYDAgencyID, :ename, :groupid)"));
        bindCustomer(q, customer, place.compId);
        q.exec();
        const int sn = static_cast<int>(q.lastInsertId());
        audit(ctx, QStringLiteral("اضافة عميل"), customer.agencyid, customer.agency,
              customer.nocomm ? QStringLiteral("بدون عمولة") : QStringLiteral("بعمولة"));
        return {Refusal::None, sn, true};
    };
    // When two workstations save number 42 at once, both may pass the check, and the later insert
    // fails on the unique key. This second check then finds the other's row and the user is told
    // NumberTaken. The failed save's own chart account is gone by then and cannot be mistaken for
    // someone else's.
    return guardedSave(company, work, [&] { return customerRefusal(company, customer, 0, QString(), heading); });
}

// Writes all columns of the customer, not just the changed ones. The caller has to pass a complete
// record, normally one from loadCustomer with edits, as a field left empty overwrites the stored
// value.
SaveOutcome modifyCustomer(const core::Context& ctx, int sn, const Customer& typed, const ChartPlace& place)
{
    const Customer customer = kept(typed);
    vdb::Connection& company = ctx.company();
    const QString& heading = ctx.settings.GenClientCode;
    // Declared outside work because the recheck after a failed save needs the account that work
    // read from the row.
    QString ownAccount;
    auto work = [&]() -> SaveOutcome {
        vdb::Query row(company);
        // The lock holds the row until the transaction ends, so the account read here is still the
        // customer's own when the checks and the update use it.
        row.add(QStringLiteral("select GenAccNo from agencies where sn = :sn for update"));
        row.bind(QStringLiteral("sn"), sn);
        row.open();
        if (row.eof())
            return {Refusal::NotFound, 0, false};
        ownAccount = row.field(0).asString();
        row.close();
        if (const Refusal r = customerRefusal(company, customer, sn, ownAccount, heading); r != Refusal::None)
            return {r, 0, false};
        bool created = false;
        // After the checks, an account found in the chart can only be the customer's own, so
        // renaming it is right. The other branch serves a new account number and also an own
        // account the chart lacks. When the number changes, the former account stays in the chart
        // under its old name.
        if (accountInChart(company, customer.GenAccNo)) {
            run(company, QStringLiteral("update acclist set aname = :n where ano = :a"),
                {{"n", customer.agency}, {"a", customer.GenAccNo}});
        } else {
            addAccount(company, customer.GenAccNo, customer.agency, place);
            auditAccount(ctx, customer.GenAccNo, customer.agency);
            created = true;
        }
        vdb::Query q(company);
        q.add(QStringLiteral("update agencies set agencyid = :agencyid, agency = :agency, name = :name,"
                             " tel1 = :tel1, tel2 = :tel2, fax = :fax, email = :email, site = :site, notes = :notes,"
                             " maxdebit = :maxdebit, comp_status = :comp_status, nocomm = :nocomm,"
                             " GenCompID = :GenCompID, GenAccNo = :GenAccNo, iatano = :iatano,"
                             " amadeusid = :amadeusid, isnotclient = :isnotclient, custype = :custype,"
                             " xcurr = :xcurr, LYDAgencyID = :LYDAgencyID, ename = :ename, groupid = :groupid"));
        q.add(QStringLiteral("where sn = :sn"));
        bindCustomer(q, customer, place.compId);
        q.bind(QStringLiteral("sn"), sn);
        q.exec();
        audit(ctx, QStringLiteral("تعديل عميل"), customer.agencyid, customer.agency, QString());
        return {Refusal::None, sn, created};
    };
    return guardedSave(company, work, [&] { return customerRefusal(company, customer, sn, ownAccount, heading); });
}

// Removes the row in agencies only if neither the customer ledger nor the journal refers to it.
// The customer's account stays in the chart.
Refusal deleteCustomer(const core::Context& ctx, int sn)
{
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        vdb::Query row(company);
        // Locks the customer against a change or another delete while the ledgers are searched.
        // The values are copied out here because the audit text needs them after the row is gone.
        row.add(QStringLiteral("select agencyid, agency, GenAccNo from agencies where sn = :sn for update"));
        row.bind(QStringLiteral("sn"), sn);
        row.open();
        if (row.eof())
            return Refusal::NotFound;
        const QString number = row.field(0).asString();
        const QString name = row.field(1).asString();
        const QString account = row.field(2).asString();
        row.close();
        // The customer ledger keeps the number as an integer; a number that
        // is not digits has no ledger rows of its own. The reads lock what
        // they find: a row another writer has not committed yet makes them
        // wait for it, and then they see it.
        if (isDigits(number)
            && found(company, QStringLiteral("select sn from agentmove where agentid = :x1 limit 1 lock in share mode"),
                     {{"x1", number.toLongLong()}}))
            return Refusal::HasLedgerRows;
        // The journal keeps the account as text, so this test needs just a non-empty account, not
        // digits.
        if (!account.isEmpty()
            && found(company, QStringLiteral("select sn from details where accno = :x1 limit 1 lock in share mode"),
                     {{"x1", account}}))
            return Refusal::HasJournalLines;
        run(company, QStringLiteral("delete from agencies where sn = :sn"), {{"sn", sn}});
        audit(ctx, QStringLiteral("حذف عميل"), number, name, account);
        return Refusal::None;
    });
}

// ---------------------------------------------------------------- vendors

std::optional<Vendor> loadVendor(vdb::Connection& company, int sn)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select code, unicode, vendorName, GLaccno, vendortype, officecomm, agentcomm, domcomm,"
                         " domagentcomm, cashprcnt, casaNo, inactive, tel1, tel2, fax, website, email,"
                         " contactperson, iatano, amadeusid from vendors where sn = :sn"));
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    if (q.eof())
        return std::nullopt;
    auto s = [&](const char* f) { return q.field(QLatin1String(f)).asString(); };
    Vendor v;
    // The code is handed out as text for editing, and vendorCode turns it back into a number on
    // saving.
    v.code = s("code");
    v.unicode = s("unicode");
    v.vendorName = s("vendorName");
    v.GLaccno = s("GLaccno");
    v.vendortype = s("vendortype");
    v.officecomm = s("officecomm");
    v.agentcomm = s("agentcomm");
    v.domcomm = s("domcomm");
    v.domagentcomm = s("domagentcomm");
    v.cashprcnt = s("cashprcnt");
    v.casaNo = s("casaNo");
    v.inactive = q.field(QStringLiteral("inactive")).asInteger() != 0;
    v.tel1 = s("tel1");
    v.tel2 = s("tel2");
    v.fax = s("fax");
    v.website = s("website");
    v.email = s("email");
    v.contactperson = s("contactperson");
    v.iatano = s("iatano");
    v.amadeusid = s("amadeusid");
    return v;
}

// Adds the vendor and either creates its chart account or attaches the one that exists. An
// attached account keeps the name it has in the chart; modifyVendor, in contrast, renames it.
SaveOutcome addVendor(const core::Context& ctx, const Vendor& vendor, const ChartPlace& place)
{
    vdb::Connection& company = ctx.company();
    const QString& heading = ctx.settings.GenVendorCode;
    // Parsed before the transaction starts, so a malformed number throws without touching the
    // database. guardedSave would not catch it, since it handles only database errors.
    const qint64 code = vendorCode(vendor.code);
    auto work = [&]() -> SaveOutcome {
        if (const Refusal r = vendorRefusal(company, vendor, code, 0, QString(), heading); r != Refusal::None)
            return {r, 0, false};
        // Must be asked before the account is added; the answer also tells the caller whether this
        // save made the account.
        const bool created = !accountInChart(company, vendor.GLaccno);
        if (created) {
            addAccount(company, vendor.GLaccno, vendor.vendorName, place);
        }
        // The chart's audit row follows the vendor's account whether the
        // account was made now or attached as it stood.
        auditAccount(ctx, vendor.GLaccno, vendor.vendorName);
        vdb::Query q(company);
        q.add(QStringLiteral("insert into vendors (code, unicode, vendorName, officecomm, agentcomm, domcomm,"
                             " domagentcomm, cashprcnt, GLaccno, inactive, tel1, tel2, fax, website, email,"
                             " contactperson, iatano, amadeusid, vendortype, casaNo)"));
        // A new vendor is always stored as active: the literal 0 goes in whatever vendor.inactive
        // says.
        q.add(QStringLiteral("values (:code, :unicode, :vendorName, :officecomm, :agentcomm, :domcomm,"
                             " :domagentcomm, :cashprcnt, :GLaccno, 0, :tel1, :tel2, :fax, :website, :email,"
                             " :contactperson, :iatano, :amadeusid, :vendortype, :casaNo)"));
        bindVendor(q, vendor, code);
        q.exec();
        const int sn = static_cast<int>(q.lastInsertId());
        audit(ctx, QStringLiteral("اضافة مزود"), QString::number(code), vendor.vendorName, QString());
        return {Refusal::None, sn, created};
    };
    return guardedSave(company, work, [&] { return vendorRefusal(company, vendor, code, 0, QString(), heading); });
}

// Follows the same steps as modifyCustomer, under the vendors' rules, and likewise overwrites all
// columns it names. A malformed number throws before the row is looked up.
SaveOutcome modifyVendor(const core::Context& ctx, int sn, const Vendor& vendor, const ChartPlace& place)
{
    vdb::Connection& company = ctx.company();
    const QString& heading = ctx.settings.GenVendorCode;
    const qint64 code = vendorCode(vendor.code);
    QString ownAccount;
    auto work = [&]() -> SaveOutcome {
        vdb::Query row(company);
        // The row with sn 0 is never offered for change; asking for it gives NotFound, the same as
        // a missing row.
        row.add(QStringLiteral("select GLaccno from vendors where sn = :sn and sn <> 0 for update"));
        row.bind(QStringLiteral("sn"), sn);
        row.open();
        if (row.eof())
            return {Refusal::NotFound, 0, false};
        ownAccount = row.field(0).asString();
        row.close();
        if (const Refusal r = vendorRefusal(company, vendor, code, sn, ownAccount, heading); r != Refusal::None)
            return {r, 0, false};
        bool created = false;
        // The account may be one that stood in the chart before the vendor took it. It is renamed
        // to the vendor all the same, and a former account is left as it was.
        if (accountInChart(company, vendor.GLaccno)) {
            run(company, QStringLiteral("update acclist set aname = :n where ano = :a"),
                {{"n", vendor.vendorName}, {"a", vendor.GLaccno}});
        } else {
            addAccount(company, vendor.GLaccno, vendor.vendorName, place);
            auditAccount(ctx, vendor.GLaccno, vendor.vendorName);
            created = true;
        }
        vdb::Query q(company);
        q.add(QStringLiteral("update vendors set code = :code, unicode = :unicode, vendorName = :vendorName,"
                             " officecomm = :officecomm, agentcomm = :agentcomm, domcomm = :domcomm,"
                             " domagentcomm = :domagentcomm, cashprcnt = :cashprcnt, GLaccno = :GLaccno,"
                             " inactive = :inactive, tel1 = :tel1, tel2 = :tel2, fax = :fax, website = :website,"
                             " email = :email, contactperson = :contactperson, iatano = :iatano,"
                             " amadeusid = :amadeusid, vendortype = :vendortype, casaNo = :casaNo"));
        q.add(QStringLiteral("where sn = :sn"));
        bindVendor(q, vendor, code);
        // inactive is bound here because bindVendor leaves it out; the statement would otherwise
        // have an unbound place.
        q.bind(QStringLiteral("inactive"), vendor.inactive ? 1 : 0);
        q.bind(QStringLiteral("sn"), sn);
        q.exec();
        audit(ctx, QStringLiteral("تعديل مزود"), QString::number(code), vendor.vendorName, QString());
        return {Refusal::None, sn, created};
    };
    return guardedSave(company, work, [&] { return vendorRefusal(company, vendor, code, sn, ownAccount, heading); });
}

// Removes the vendor's row only if neither ledger refers to its account, and leaves the account in
// the chart. The row with sn 0 is treated as not found.
Refusal deleteVendor(const core::Context& ctx, int sn)
{
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        vdb::Query row(company);
        row.add(QStringLiteral("select code, vendorName, GLaccno from vendors where sn = :sn and sn <> 0 for update"));
        row.bind(QStringLiteral("sn"), sn);
        row.open();
        if (row.eof())
            return Refusal::NotFound;
        const QString code = row.field(0).asString();
        const QString name = row.field(1).asString();
        const QString account = row.field(2).asString();
        row.close();
        // The vendor ledger keeps the account as a number; a vendor without
        // a proper account has no ledger rows of its own. Locking reads, as
        // for a customer.
        if (isDigits(account)) {
            // The ledger's vendorid holds the vendor's account as a number, not its code: account
            // "2101005" is looked for as 2101005.
            if (found(company,
                      QStringLiteral("select vendorid from vendorstatment where vendorid = :x1 limit 1 lock in share mode"),
                      {{"x1", account.toLongLong()}}))
                return Refusal::HasLedgerRows;
            if (found(company, QStringLiteral("select sn from details where accno = :x1 limit 1 lock in share mode"),
                      {{"x1", account}}))
                return Refusal::HasJournalLines;
        }
        run(company, QStringLiteral("delete from vendors where sn = :x1 and sn <> 0"), {{"x1", sn}});
        audit(ctx, QStringLiteral("حذف مزود"), code, name, account);
        return Refusal::None;
    });
}

// ---------------------------------------------------------------- imports

ImportOutcome importCustomers(const core::Context& ctx, const Cells& sheet, const ImportProgress& progress)
{
    vdb::Connection& company = ctx.company();
    const QString& heading = ctx.settings.GenClientCode;
    const int compId = ctx.settings.GenCompID;
    return importRows(
        ctx, sheet, false,
        [&](const ImportRow& row) {
            // The rules for accounts are tested from the general to the particular, and each
            // refusal names the sheet row. Digits and lengths were settled by readImportRows, so
            // just the heading and the stored customers remain.
            if (!underHeading(row.account, heading))
                refuseRow(row.sheetRow, outsideHeading(row.account, heading, false));
            if (customerNumberTaken(company, row.number, 0))
                refuseRow(row.sheetRow, QStringLiteral("توجد شركة بنفس الرقم"));
            if (customerAccountTaken(company, row.account, 0))
                refuseRow(row.sheetRow, QStringLiteral("توجد شركة بنفس رقم الحساب"));
        },
        [&](const ImportRow& row) {
            // Writes the row in agencies and nothing in the chart. If the chart lacks the account,
            // a later modifyCustomer adds it. The number is stored in the same form as in
            // addCustomer, so later lookups find it.
            run(company,
                QStringLiteral("insert into agencies (Agencyid, Agency, GenAccNo, TEL1, GenCompID, Custype, xcurr,"
                               " Comp_Status, nocomm) values (:b, :c, :d, :e, :g, :f, 'LYD', 0, 1)"),
                {{"b", vtext::partyNumber(row.number)}, {"c", row.name}, {"d", row.account}, {"e", row.tel}, {"g", compId},
                 {"f", row.type}});
        },
        QStringLiteral("agencies"), progress);
}

ImportOutcome importVendors(const core::Context& ctx, const Cells& sheet, const ImportProgress& progress)
{
    vdb::Connection& company = ctx.company();
    const QString& heading = ctx.settings.GenVendorCode;
    return importRows(
        ctx, sheet, true,
        [&](const ImportRow& row) {
            if (!underHeading(row.account, heading))
                refuseRow(row.sheetRow, outsideHeading(row.account, heading, true));
            // The conversion cannot fail here: readImportRows has held vendor numbers to digits
            // and to ten characters.
            if (vendorNumberTaken(company, row.number.toLongLong(), 0))
                refuseRow(row.sheetRow, QStringLiteral("يوجد مزود بنفس رقم المزود"));
            if (vendorAccountTaken(company, row.account, 0))
                refuseRow(row.sheetRow, QStringLiteral("يوجد  مزود بنفس الرقم"));
        },
        [&](const ImportRow& row) {
            // As with customers, the chart is not touched. Columns not named here are left to the
            // defaults of the table.
            run(company,
                QStringLiteral("insert into vendors (code, vendorName, GLaccno, tel1, vendortype)"
                               " values (:b, :c, :d, :e, :f)"),
                {{"b", row.number.toLongLong()}, {"c", row.name}, {"d", row.account}, {"e", row.tel},
                 {"f", row.type}});
        },
        QStringLiteral("vendors"), progress);
}

// ---------------------------------------------------------------- texts

std::optional<QString> formatDecimal(const QString& text, const QString& format)
{
    // Works on the digits as text, so a value such as 2.345 is rounded exactly and never passes
    // through a binary fraction. The sign is set aside first and put back at the end.
    QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? t : t.left(point);
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    // One side of the point may be empty, so "5." and ".5" are accepted, while an empty text, "."
    // and "-" are not. A second point ends up in the fraction and fails the digit test there, as
    // "1.2.3" does.
    if ((whole.isEmpty() && fraction.isEmpty()) || (!whole.isEmpty() && !isDigits(whole))
        || (!fraction.isEmpty() && !isDigits(fraction)))
        return std::nullopt;
    // Without a format the number is still checked, but returned as typed, apart from the outer
    // blanks.
    if (format.isEmpty())
        return text.trimmed();
    const qsizetype formatPoint = format.indexOf(QLatin1Char('.'));
    // Only the count of characters after the first point of the format matters: "0.00" gives 2,
    // and a format without a point gives 0.
    const int places = formatPoint < 0 ? 0 : static_cast<int>(format.size() - formatPoint - 1);

    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // One digit more than is shown is needed to decide the rounding. "1.5" with two places is
    // filled up to "500", so the index below stays in range.
    fraction = fraction.leftJustified(places + 1, QLatin1Char('0'));
    // Looks at the first dropped digit alone and rounds a half away from zero, as the sign is
    // already off: with two places 2.345 gives 2.35 and -2.345 gives -2.35.
    const bool roundUp = fraction[places] >= u'5';
    QString digits = whole + fraction.left(places);
    if (roundUp) {
        // Adds one to the last digit and carries to the left through nines. With two places
        // "9.995" has the digits "999", which turn to "000" and run past the front.
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The carry left the number, so it grows by a digit: "000" becomes "1000", which is shown
        // as 10.00.
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    // The point is set by counting from the right, because a carry may have made the whole part
    // longer.
    QString intPart = digits.left(digits.size() - places);
    // Leading zeros are dropped but one digit is kept, so "007" gives "7" and "000" gives "0".
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    QString out = places > 0 ? intPart + QLatin1Char('.') + digits.right(places) : intPart;
    bool zero = true;
    for (const QChar c : out)
        zero = zero && (c == u'0' || c == u'.');
    // A negative number that rounds to nothing loses its sign: -0.004 with two places gives "0.00"
    // and not "-0.00".
    if (negative && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace parties
