/*
 * Turns spreadsheet cells into database rows for the chart of accounts, the customers and table
 * a0. Each import function runs its check function first, which hands back either the parsed rows
 * or the first problem with an empty row list, and writes only what that check returned. Customers
 * and a0 are written through writeAll, which holds the transaction and the catch, while the chart
 * goes through chart::replaceChart with a catch of its own. All three keep a current-row variable
 * up to date while writing, so a database error caught outside can be tied to a spreadsheet row.
 * Refused input and database errors both come back as an Outcome.
 */
#include "ledger/core/MigrationImport.h"

#include "ledger/core/Chart.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/Text.h"

#include <QHash>

#include <utility>

namespace migration {

namespace {

// Row and column count from 1, as the operator sees them. A row outside the sheet or a column past
// the end of a short row reads as an empty string, so callers need no bounds checks, and trimming
// makes a cell of spaces count as empty.
QString cell(const Cells& cells, int row, int column)
{
    if (row < 1 || row > cells.size())
        return QString();
    return cells[row - 1].value(column - 1).trimmed();
}

// Looks only at the first `columns` cells, so a note typed further right does not make a row count
// as data. The checks skip such rows instead of stopping, so gaps between data rows are allowed.
bool blankRow(const Cells& cells, int row, int columns)
{
    for (int c = 1; c <= columns; ++c)
        if (!cell(cells, row, c).isEmpty())
            return false;
    return true;
}

// The error text must not be empty: Outcome::ok() looks at nothing else, so a failure without text
// would pass for success. Row 0 marks a problem that belongs to no single row.
Outcome failure(int row, const QString& error)
{
    Outcome o;
    o.row = row;
    o.error = error;
    return o;
}

// Empty cells are stored as NULL, not as ''. The null variant still carries the string type, so
// the parameter is bound as a text.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QString tooLong(const QString& what, int max) { return QStringLiteral("%1 اطول من %2 حرفا").arg(what).arg(max); }

// The server refused the write of spreadsheet row `row` (0: not a row's
// fault); the transaction undid everything.
Outcome refusedByServer(int row, const vdb::DbError& e)
{
    Outcome o = failure(row, QStringLiteral("لم تقبل قاعدة البيانات حفظ البيانات، لم يستورد الملف ولم يتغير شيء"));
    o.serverText = e.message();
    return o;
}

// Writes the rows in one transaction. A row the server refuses undoes every
// row before it and is reported by its spreadsheet row; `rowOf` follows the
// row being written.
template <class Work>
Outcome writeAll(const core::Context& ctx, int count, Work&& work)
{
    // The work receives this by reference and sets it before each row. It lives outside the try
    // block, so its last value survives the unwinding and names the row that was being written.
    int current = 0;
    try {
        vdb::runInTransaction(ctx.company(), [&] { work(current); });
    } catch (const vdb::DbError& e) {
        // Only DbError becomes an Outcome here; an exception of another type passes on to the
        // caller.
        return refusedByServer(current, e);
    }
    Outcome o;
    o.written = count;
    return o;
}

} // namespace

QString Outcome::message() const
{
    // Row 0 would read as "row 0" to the operator, so such errors are shown without a row prefix.
    // On success this returns the empty error text.
    if (ok() || row <= 0)
        return error;
    return QStringLiteral("الصف %1: %2").arg(row).arg(error);
}

// ---------------------------------------------------------------- chart

// The chart's own numbering: an imported chart is numbered as the chart
// window numbers it.
int chartNumberLength(int depth, int level) { return chart::numberLength(depth, level); }

ChartCheck checkChart(const Cells& cells, int currentDepth)
{
    ChartCheck check;
    // Clears the rows collected so far, so a failed check never carries a partial list that a
    // caller could write. It returns a copy of `check`, which lets each test below end the
    // function in one statement.
    auto fail = [&](int row, const QString& error) {
        check.rows.clear();
        check.outcome = failure(row, error);
        return check;
    };

    QHash<QString, int> rowOfNumber;
    // First rows whose number length occurs in one kind of chart only. 0 can stand for "not seen"
    // because data rows start at ChartFirstRow.
    int sixOnlyRow = 0, fiveOnlyRow = 0;
    for (int row = ChartFirstRow; row <= cells.size(); ++row) {
        if (blankRow(cells, row, 2))
            continue;
        const QString ano = cell(cells, row, 1);
        const QString aname = cell(cells, row, 2);
        if (!vtext::isDigits(ano) || ano.size() > 9)
            return fail(row, QStringLiteral("رقم الحساب \"%1\" يجب ان يتكون من ارقام فقط، من رقم واحد الى 9 ارقام").arg(ano));
        if (aname.isEmpty())
            return fail(row, QStringLiteral("اسم الحساب %1 فارغ").arg(ano));
        if (vtext::holdsNul(aname))
            return fail(row, vtext::nulRefusal(QStringLiteral("اسم الحساب %1").arg(ano)));
        if (aname.size() > 150)
            return fail(row, tooLong(QStringLiteral("اسم الحساب %1").arg(ano), 150));
        // Compared as text, unlike customer numbers: "1" and "01" are different accounts here,
        // since the length of the number decides its level.
        if (rowOfNumber.contains(ano))
            return fail(row, QStringLiteral("رقم الحساب %1 مكرر، فقد ورد في الصف %2").arg(ano).arg(rowOfNumber.value(ano)));
        rowOfNumber.insert(ano, row);
        if ((ano.size() == 3 || ano.size() == 5) && !sixOnlyRow)
            sixOnlyRow = row;
        if (ano.size() == 4 && !fiveOnlyRow)
            fiveOnlyRow = row;
        // The level stays 0 for now. It depends on the depth, which is known only after every
        // row's length has been seen.
        check.rows.append({row, ano, aname, 0});
    }
    if (check.rows.isEmpty())
        return fail(0, QStringLiteral("لا يحتوي الملف على اي حساب ابتداء من الصف %1").arg(ChartFirstRow));
    // The later of the two first rows is reported, because that is where the file begins to
    // contradict itself. With a 3-digit number first in row 4 and a 4-digit one first in row 9,
    // row 9 is named as the failure and the text cites both.
    if (sixOnlyRow && fiveOnlyRow)
        return fail(std::max(sixOnlyRow, fiveOnlyRow),
                    QStringLiteral("اطوال ارقام الحسابات لا تتبع دليلا واحدا: الصف %1 من دليل بستة مستويات والصف %2 من دليل "
                                   "بخمسة مستويات")
                        .arg(sixOnlyRow)
                        .arg(fiveOnlyRow));
    // The file's own evidence outranks currentDepth. A file with only 1-digit and 2-digit numbers
    // takes a currentDepth of 5 as it is, while a currentDepth of 0 gives 6.
    check.depth = sixOnlyRow ? 6 : fiveOnlyRow ? 5 : (currentDepth == 5 || currentDepth == 6 ? currentDepth : 6);

    QHash<QString, int> levelOfNumber;
    for (ChartRow& r : check.rows) {
        for (int level = 1; level <= check.depth; ++level)
            if (chartNumberLength(check.depth, level) == r.ano.size())
                r.level = level;
        // A number can pass the 9-digit limit above and still fit no level of the chosen depth;
        // its level is then still 0.
        if (r.level == 0)
            return fail(r.row, QStringLiteral("طول رقم الحساب %1 لا يوافق اي مستوى في دليل من %2 مستويات")
                                   .arg(r.ano)
                                   .arg(check.depth));
        levelOfNumber.insert(r.ano, r.level);
    }
    // A separate pass, run once all levels are known, so a parent may stand below its sub-accounts
    // in the file.
    for (const ChartRow& r : check.rows) {
        if (r.level == 1)
            continue;
        const QString parent = r.ano.left(chartNumberLength(check.depth, r.level - 1));
        // QHash::value gives 0 for a missing number, and r.level - 1 is at least 1 here, so one
        // comparison refuses both an absent parent and one on the wrong level.
        if (levelOfNumber.value(parent) != r.level - 1)
            return fail(r.row, QStringLiteral("الحساب الرئيسي %1 للحساب %2 غير موجود في الملف").arg(parent, r.ano));
    }
    return check;
}

Outcome importChart(const core::Context& ctx, const Cells& cells, int currentDepth)
{
    // The chart is replaced by the administrator only, whatever road calls.
    if (!ctx.rights.IsVantoroAdmin)
        return failure(0, QStringLiteral("هذا العمل لمدير النظام فقط"));
    const ChartCheck check = checkChart(cells, currentDepth);
    if (!check.outcome.ok())
        return check.outcome;
    // Built one for one and in the same order as check.rows. The callback below depends on this
    // when it uses its index to look up the spreadsheet row: with row 4 blank, index 1 can stand
    // for row 5.
    QVector<chart::ImportRow> rows;
    for (const ChartRow& r : check.rows)
        rows.append({r.level, r.ano, r.aname});
    // The chart form's import replaces the chart by the same rule.
    chart::ChartStamp stamp;
    stamp.installation = true;
    int current = 0;
    core::Outcome<> replaced;
    try {
        replaced = chart::replaceChart(ctx, rows, stamp, [&](int i) { current = check.rows[i].row; });
    } catch (const vdb::DbError& e) {
        return refusedByServer(current, e);
    }
    // A refusal by replaceChart's own rules comes back as a value, not as a DbError, and concerns
    // the chart as a whole, hence row 0.
    if (replaced.refused())
        return failure(0, replaced.message);
    Outcome o;
    o.written = rows.size();
    return o;
}

// ---------------------------------------------------------------- customers

CustomersCheck checkCustomers(const Cells& cells)
{
    CustomersCheck check;
    auto fail = [&](int row, const QString& error) {
        check.rows.clear();
        check.outcome = failure(row, error);
        return check;
    };
    QHash<QString, int> rowOfNumber;
    for (int row = CustomersFirstRow; row <= cells.size(); ++row) {
        if (blankRow(cells, row, 5))
            continue;
        CustomerRow c{row, cell(cells, row, 1), cell(cells, row, 2), cell(cells, row, 3), cell(cells, row, 4),
                      cell(cells, row, 5)};
        // Customer numbers are compared as numbers everywhere (cast as signed).
        if (!vtext::isDigits(c.agencyid) || c.agencyid.size() > 10)
            return fail(row, QStringLiteral("رقم العميل \"%1\" يجب ان يتكون من ارقام فقط، من رقم واحد الى 10 ارقام")
                                 .arg(c.agencyid));
        // Leading zeros are dropped, so "007" and "7" share the key "7" and the second is refused
        // as a duplicate. Ten digits can exceed 32 bits, so the conversion is to a 64-bit integer.
        const QString key = QString::number(c.agencyid.toLongLong());
        if (rowOfNumber.contains(key))
            return fail(row, QStringLiteral("رقم العميل %1 مكرر، فقد ورد في الصف %2").arg(c.agencyid).arg(rowOfNumber.value(key)));
        rowOfNumber.insert(key, row);
        if (c.agency.isEmpty())
            return fail(row, QStringLiteral("اسم العميل %1 فارغ").arg(c.agencyid));
        // The customer number is left out because it has already been proved to be digits only.
        for (const auto& [text, what] : {std::pair{&c.agency, "اسم العميل"}, std::pair{&c.name, "اسم المندوب"},
                                         std::pair{&c.email, "البريد الالكتروني"}, std::pair{&c.tel1, "الهاتف"}})
            if (vtext::holdsNul(*text))
                return fail(row, vtext::nulRefusal(QString::fromUtf8(what)));
        // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji,
        // counts as two.
        if (c.agency.size() > 50)
            return fail(row, tooLong(QStringLiteral("اسم العميل"), 50));
        if (c.name.size() > 50)
            return fail(row, tooLong(QStringLiteral("اسم المندوب"), 50));
        if (c.email.size() > 50)
            return fail(row, tooLong(QStringLiteral("البريد الالكتروني"), 50));
        if (c.tel1.size() > 20)
            return fail(row, tooLong(QStringLiteral("الهاتف"), 20));
        check.rows.append(c);
    }
    if (check.rows.isEmpty())
        return fail(0, QStringLiteral("لا يحتوي الملف على اي عميل ابتداء من الصف %1").arg(CustomersFirstRow));
    return check;
}

Outcome importCustomers(const core::Context& ctx, const Cells& cells)
{
    if (!ctx.rights.IsVantoroAdmin)
        return failure(0, QStringLiteral("هذا العمل لمدير النظام فقط"));
    const CustomersCheck check = checkCustomers(cells);
    if (!check.outcome.ok())
        return check.outcome;
    // Holds the refusal of a number already in use. It is kept outside the work because writeAll
    // turns the exception that ends the work into its general server message.
    Outcome taken;
    Outcome written = writeAll(ctx, check.rows.size(), [&](int& current) {
        // Both are reset on entry, so nothing from an earlier run of the work can leak into this
        // one.
        taken = {};
        current = 0;
        vdb::Query exists(ctx.company());
        // The cast makes a stored "007" match 7, the same rule checkCustomers applies within the
        // file. The shared lock keeps a row that was found from being changed by others until the
        // transaction ends.
        exists.setSql(QStringLiteral("select agencyid from agencies where cast(agencyid as signed) = :x1 limit 1 "
                                     "lock in share mode"));
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("insert into agencies (agencyid, agency, name, email, tel1, GenAccNo, custype, nocomm, "
                                "comp_status) values (:x1, :x2, :x3, :x4, :x5, NULL, :x6, 1, 0)"));
        for (const CustomerRow& c : check.rows) {
            current = c.row;
            exists.bind(QStringLiteral("x1"), c.agencyid.toLongLong());
            exists.open();
            if (!exists.eof()) {
                taken = failure(c.row, QStringLiteral("رقم العميل %1 مستخدم لعميل اخر").arg(c.agencyid));
                // Leaving by an error undoes the rows already written.
                throw vdb::DbError(0, QStringLiteral("HY000"), taken.error);
            }
            exists.close();
            // Kept in the one form every table keeps a customer's number in.
            q.bind(QStringLiteral("x1"), vtext::partyNumber(c.agencyid));
            q.bind(QStringLiteral("x2"), c.agency);
            q.bind(QStringLiteral("x3"), textOrNull(c.name));
            q.bind(QStringLiteral("x4"), textOrNull(c.email));
            q.bind(QStringLiteral("x5"), textOrNull(c.tel1));
            q.bind(QStringLiteral("x6"), ImportedCustomerType);
            q.exec();
        }
        // The rows are done, so an error while writing the trace must not be blamed on the last
        // customer. As the trace is written inside the work, such an error also undoes the import.
        current = 0;
        core::WriteImportTrace(ctx, QStringLiteral("agencies"), int(check.rows.size()));
    });
    // `taken` is still ok unless a number was in use; `written` then tells of success or of a
    // server refusal.
    return taken.ok() ? written : taken;
}

// ---------------------------------------------------------------- a0

namespace {

QDate parseDate(const QString& text)
{
    // A date cell reads dd/mm/yyyy, with its time when it has one.
    const QString day = text.section(QLatin1Char(' '), 0, 0);
    // Tried in order, day before month: "5/3/2024" fails the first format, matches the second and
    // means 5 March. The time was cut off at the first space, so "05/03/2024 14:30" matches the
    // first.
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(day, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return QDate();
}

} // namespace

// Looser than the customers' check: the customer number may be any text up to 20 characters,
// repeated values are accepted, and a file without data rows passes with an empty list.
WorkCheck checkWorkTable(const Cells& cells)
{
    WorkCheck check;
    auto fail = [&](int row, const QString& error) {
        check.rows.clear();
        check.outcome = failure(row, error);
        return check;
    };
    for (int row = WorkTableFirstRow; row <= cells.size(); ++row) {
        if (blankRow(cells, row, 5))
            continue;
        WorkRow w;
        w.row = row;
        w.status = cell(cells, row, 1);
        w.cvStatus = cell(cells, row, 2);
        w.receiptno = cell(cells, row, 3);
        w.agencyid = cell(cells, row, 4);
        const QString date = cell(cells, row, 5);
        for (const QString* text : {&w.status, &w.cvStatus, &w.receiptno, &w.agencyid})
            if (vtext::holdsNul(*text))
                return fail(row, vtext::nulRefusal(QStringLiteral("قيمة في الاعمدة من 1 الى 4")));
        if (w.status.size() > 50 || w.cvStatus.size() > 50 || w.receiptno.size() > 50)
            return fail(row, tooLong(QStringLiteral("قيمة في الاعمدة من 1 الى 3"), 50));
        if (w.agencyid.size() > 20)
            return fail(row, tooLong(QStringLiteral("رقم العميل"), 20));
        // An empty date is allowed and leaves xdate invalid, which is later stored as NULL. A date
        // that is given but cannot be read refuses the file.
        if (!date.isEmpty()) {
            w.xdate = parseDate(date);
            if (!w.xdate.isValid())
                return fail(row, QStringLiteral("التاريخ \"%1\" غير صحيح").arg(date));
        }
        check.rows.append(w);
    }
    return check;
}

Outcome importWorkTable(const core::Context& ctx, const Cells& cells)
{
    const WorkCheck check = checkWorkTable(cells);
    if (!check.outcome.ok())
        return check.outcome;
    return writeAll(ctx, check.rows.size(), [&](int& current) {
        current = 0;
        vdb::Query del(ctx.company());
        // The old rows go in the same transaction as the inserts, so a refused row brings them
        // back. MySQL's TRUNCATE would commit at once and lose that. With an empty list, this
        // leaves a0 empty.
        del.setSql(QStringLiteral("Delete from a0"));
        del.exec();
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("insert into a0 (status, CVStatus, receiptno, Agencyid, xdate) "
                                "values (:x1, :x2, :x3, :x4, :x5)"));
        for (const WorkRow& w : check.rows) {
            current = w.row;
            q.bind(QStringLiteral("x1"), textOrNull(w.status));
            q.bind(QStringLiteral("x2"), textOrNull(w.cvStatus));
            q.bind(QStringLiteral("x3"), textOrNull(w.receiptno));
            q.bind(QStringLiteral("x4"), textOrNull(w.agencyid));
            q.bind(QStringLiteral("x5"), w.xdate.isValid() ? QVariant(w.xdate) : QVariant(QMetaType::fromType<QDate>()));
            q.exec();
        }
        current = 0;
        core::WriteImportTrace(ctx, QStringLiteral("a0"), int(check.rows.size()));
    });
}

} // namespace migration
