/*
 * Keeps a company's chart of accounts in the table acclist: it reads the chart, proposes the next
 * number under a parent, adds, changes and deletes accounts, and replaces the whole chart from a
 * sheet. The length table in numberLength ties these together: a number's length follows from its
 * level and the chart's depth, 5 or 6, and an account's number begins with its parent's.
 * nextNumber and checkDelete look without locks; addSubAccount and deleteAccount run the same
 * checks with the account's row locked, inside the transaction that writes. replaceChart takes
 * rows in the form checkSheet builds and does not test their numbering again.
 */
#include "ledger/core/Chart.h"

#include "refdata/core/Lookups.h"

#include "shell/core/Audit.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Text.h"

#include <QHash>
#include <QMap>

namespace chart {

namespace {

using vtext::isDigits;

// An optional text column: NULL rather than an empty text.
QVariant textOrNull(const QString& text)
{
    // The null still carries the text type, so an empty value is bound as a missing text and not
    // as an untyped value.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// A text column that always holds a value.
QVariant text(const QString& value) { return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value); }

// A NULL level reads as 0, which levelOf takes as "no level stored" and works out from the
// number's length instead.
int storedLevel(const vdb::Field& f) { return f.isNull() ? 0 : f.asInteger(); }

// The result is an int, enough for the steps of numberLength: the widest is 3 digits (6 to 9),
// which gives 1000.
int power10(int digits)
{
    int n = 1;
    for (int i = 0; i < digits; ++i)
        n *= 10;
    return n;
}

} // namespace

// ---------------------------------------------------------------- levels

int numberLength(int depth, int level)
{
    // Total digits of a number at each level, not the digits a level adds. With six levels, level
    // 4 has 5 digits and level 3 has 3, so a level 4 account adds 2 digits to its parent's number.
    // Lengths must grow with the level, because the differences are used as widths and levelOf
    // finds a level by its length.
    static const int six[] = {1, 2, 3, 5, 6, 9};
    static const int five[] = {1, 2, 4, 6, 9};
    if (depth == 6 && level >= 1 && level <= 6)
        return six[level - 1];
    if (depth == 5 && level >= 1 && level <= 5)
        return five[level - 1];
    // 0 stands for "no such level or depth". No account number has that length, so callers can
    // compare against it without a separate test.
    return 0;
}

// The stored level wins even when the number's length disagrees with it; the length is used only
// for accounts stored without one. With depth 5 a 4-digit number is level 3; with depth 6 no level
// has 4 digits, so the answer is 0, unknown.
int levelOf(int stored, const QString& ano, int depth)
{
    if (stored > 0)
        return stored;
    for (int level = 1; level <= depth; ++level)
        if (numberLength(depth, level) == ano.size())
            return level;
    return 0;
}

// ---------------------------------------------------------------- reading

QList<Account> accounts(vdb::Connection& company)
{
    vdb::Query q(company);
    // Each Account is filled by position, so the order of the columns here has to stay in step
    // with the order of its members.
    q.add(QStringLiteral("Select ano, aname, acclevel, xcurr, accgroup, accName_En, accShortn from acclist order by ano"));
    q.open();
    QList<Account> out;
    out.reserve(q.recordCount());
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), q.field(1).asString(), storedLevel(q.field(2)), q.field(3).asString(),
                    q.field(4).asString(), q.field(5).asString(), q.field(6).asString()});
    return out;
}

// Answers nothing when the number is not in the chart, so a caller can tell a missing account from
// one with empty fields. The level is the stored one, 0 when there is none; it is not worked out
// from the length here.
std::optional<AccountDetails> find(vdb::Connection& company, const QString& ano)
{
    vdb::Query q(company);
    q.add(QStringLiteral("Select ano, aname, acclevel, xcurr, accgroup, accName_En, accShortn"));
    q.add(QStringLiteral("from acclist where ano = :x1"));
    q.bind(QStringLiteral("x1"), ano);
    q.open();
    if (q.eof())
        return std::nullopt;
    AccountDetails d;
    d.ano = q.field(0).asString();
    d.aname = q.field(1).asString();
    d.acclevel = storedLevel(q.field(2));
    d.xcurr = q.field(3).asString();
    d.accgroup = q.field(4).asString();
    d.accName_En = q.field(5).asString();
    d.accShortn = q.field(6).asString();
    return d;
}

// ---------------------------------------------------------------- adding

QString AddResult::message() const
{
    // The text for RangeFull needs both parent and capacity, so numberUnder fills them in before
    // any return with that status.
    switch (status) {
    case AddStatus::Added: return QStringLiteral("تم اضافةالحساب بنجاح");
    case AddStatus::Proposed: return QString();
    case AddStatus::NoName: return QStringLiteral("يجب تحديد اسم الحساب");
    case AddStatus::UnknownDepth:
        return QStringLiteral("لا يمكن اضافة حساب جديد: ترقيم الحسابات معرف لدليل من 5 او 6 مستويات فقط");
    case AddStatus::ParentMissing:
        return QStringLiteral("لا يمكن اضافة حساب جديد: الحساب %1 لم يعد موجودا في الدليل").arg(parent);
    case AddStatus::ParentUnknownLevel:
        return QStringLiteral("لا يمكن اضافة حساب جديد: مستوى الحساب %1 غير معروف").arg(parent);
    case AddStatus::DeepestLevel: return QStringLiteral("لايمكن اضافة حساب فرعي  في هذا المستوى");
    case AddStatus::RangeFull:
        return QStringLiteral("لا يمكن اضافة حساب جديد: اكتملت ارقام الحسابات الفرعية للحساب %1"
                              " (لا يتسع لاكثر من %2 حساب فرعي)")
            .arg(parent)
            .arg(capacity);
    case AddStatus::NumberTaken: return QStringLiteral("يوجد حساب بنفس الرقم");
    }
    return QString();
}

namespace {

// Works out the number a new sub-account would get, without writing anything. The answer is
// Proposed with ano and acclevel set, or the reason there is none. With `lock` the parent's row
// stays locked until the caller's transaction ends, so two adds under one parent take turns and
// the second counts the first one's number.
AddResult numberUnder(vdb::Connection& company, const QString& parent, int depth, bool lock)
{
    AddResult r;
    r.parent = parent;
    if (depth != 5 && depth != 6) {
        r.status = AddStatus::UnknownDepth;
        return r;
    }
    vdb::Query q(company);
    q.add(QStringLiteral("Select acclevel from acclist where ano = :x1"));
    if (lock)
        q.add(QStringLiteral("for update"));
    q.bind(QStringLiteral("x1"), parent);
    q.open();
    if (q.eof()) {
        r.status = AddStatus::ParentMissing;
        return r;
    }
    const int parentLevel = levelOf(storedLevel(q.field(0)), parent, depth);
    q.close();
    // This has to come before the widths are worked out: numberLength gives 0 for a level below
    // the deepest, and the width would turn negative.
    if (parentLevel >= depth) {
        r.status = AddStatus::DeepestLevel;
        return r;
    }
    // Level 0 means that neither the stored level nor the length places the parent. A parent with
    // other characters than digits is refused too, since the new number is built by adding digits
    // to it.
    if (parentLevel == 0 || !isDigits(parent)) {
        r.status = AddStatus::ParentUnknownLevel;
        return r;
    }
    // With depth 5 and a parent at level 3 the width is 6 - 4 = 2 digits, so the capacity is 10^2
    // - 1 = 99: the sub-accounts run from 01 to 99, and 00 is not given out.
    const int width = numberLength(depth, parentLevel + 1) - numberLength(depth, parentLevel);
    r.acclevel = parentLevel + 1;
    r.capacity = power10(width) - 1;
    // A parent whose stored level is lower than its length suggests can lead to a number longer
    // than the chart allows; it is answered as a full range.
    if (parent.size() + width > MaxNumberLength) {
        r.status = AddStatus::RangeFull;
        return r;
    }

    // The sub-accounts are the numbers of the parent's prefix that are one
    // step longer, whatever level they were stored with (or without one).
    q.clear();
    // SQL counts characters from 1, so the part after a 4-digit parent starts at 5. The cast makes
    // the maximum a numeric one, and ifNull turns "no sub-account yet" into 0. Under 1101 with
    // 110101 and 110107 the maximum is 7 and the next number is 110108.
    q.add(QStringLiteral("Select ifNull(max(cast(substring(ano, :x3) as unsigned)), 0) from acclist"));
    q.add(QStringLiteral("where ano like :x1 and char_length(ano) = :x2"));
    q.bind(QStringLiteral("x1"), parent + QLatin1Char('%'));
    q.bind(QStringLiteral("x2"), static_cast<int>(parent.size() + width));
    q.bind(QStringLiteral("x3"), static_cast<int>(parent.size() + 1));
    q.open();
    const qint64 next = q.field(0).asInt64() + 1;
    // The next number follows the highest one, so gaps are not filled: once 99 is in use the range
    // counts as full even if 50 was deleted.
    if (next > r.capacity) {
        r.status = AddStatus::RangeFull;
        return r;
    }
    // Zeros on the left keep the length fixed: next 8 with width 2 gives "08". Without them the
    // number would have the length of another level, or of none.
    r.ano = parent + QStringLiteral("%1").arg(next, width, 10, QLatin1Char('0'));
    r.status = AddStatus::Proposed;
    return r;
}

} // namespace

// A proposal for display: nothing is reserved, and another workstation may take the number first.
// addSubAccount works the number out again under the lock, so the account saved can get a
// different one.
AddResult nextNumber(vdb::Connection& company, const QString& parent, int depth)
{
    return numberUnder(company, parent, depth, false);
}

namespace {

// The chart's audit row, written through the writer's own connection so that
// it joins its transaction.
void auditAccount(vdb::Connection& company, const core::Context* ctx, const QString& what, const QString& ano,
                  const QString& name)
{
    // Without a context no audit row is written; the change itself goes ahead all the same.
    if (ctx)
        core::WriteTraceVia(company, company.database, *ctx, QStringLiteral("دليل الحسابات"), what, ano, name);
}

} // namespace

// Number, insert and audit row share one transaction, so the parent's lock covers the time from
// choosing the number to storing it. deleteAccount locks the same row: if the delete comes first,
// this finds the parent missing; if this comes first, the delete waits and then sees the new
// sub-account. Proposed does not leave this method, as insertAccount turns it into Added or
// NumberTaken.
AddResult addSubAccount(vdb::Connection& company, const QString& parent, int depth, const AccountValues& values,
                        const core::Context* ctx)
{
    if (values.aname.trimmed().isEmpty()) {
        AddResult r;
        r.parent = parent;
        r.status = AddStatus::NoName;
        return r;
    }
    return vdb::runInTransaction(company, [&] {
        AddResult r = numberUnder(company, parent, depth, true);
        if (r.status == AddStatus::Proposed)
            r.status = insertAccount(company, r.ano, r.acclevel, values);
        if (r.status == AddStatus::Added)
            auditAccount(company, ctx, QStringLiteral("اضافة حساب"), r.ano, values.aname.trimmed());
        return r;
    });
}

// Wraps addSubAccount for a form: each status other than Added becomes a refusal with its text.
// The name is tested here first, so that this refusal can also carry the name of the input it
// concerns.
core::Outcome<AddResult> addAccount(vdb::Connection& company, const QString& parent, int depth,
                                    const AccountValues& values, const core::Context* ctx)
{
    using Result = core::Outcome<AddResult>;
    if (values.aname.trimmed().isEmpty()) {
        AddResult noName;
        noName.status = AddStatus::NoName;
        return Result::refuse(AddStatus::NoName, noName.message(), QStringLiteral("lbledtNewAccName"),
                              core::Severity::Error);
    }
    // With no parent there is nothing to add under, and the refusal carries an empty text.
    if (parent.isEmpty())
        return Result::refuse(QString());
    const AddResult r = addSubAccount(company, parent, depth, values, ctx);
    if (r.status != AddStatus::Added)
        return Result::refuse(r.status, r.message(), QString(), core::Severity::Error);
    Result done = Result::done(r, r.message());
    done.severity = core::Severity::Confirmation;
    return done;
}

// Stores the number and level as given, without checking that they fit each other or that a parent
// exists; addSubAccount gets both from numberUnder. It opens no transaction and writes no audit
// row, which is left to the caller.
AddStatus insertAccount(vdb::Connection& company, const QString& ano, int acclevel, const AccountValues& values)
{
    vdb::Query q(company);
    q.add(QStringLiteral("Select ano from acclist where ano = :x1"));
    q.bind(QStringLiteral("x1"), ano);
    q.open();
    if (!q.eof())
        return AddStatus::NumberTaken;
    q.close();

    const int firstDigit = ano.isEmpty() ? 0 : ano.at(0).digitValue();
    q.clear();
    q.add(QStringLiteral("Insert into acclist (ano, aname, acctype, acclevel, xcurr, accgroup, accName_En, accShortn)"));
    q.add(QStringLiteral("values (:ano, :aname, :acctype, :acclevel, :xcurr, :accgroup, :accName_En, :accShortn)"));
    q.bind(QStringLiteral("ano"), ano);
    q.bind(QStringLiteral("aname"), text(values.aname.trimmed()));
    // The type follows from the first digit: 1101 starts with an odd digit and gets 0, 2101 with
    // an even one and gets 1. An empty number counts as digit 0 and gets 1.
    q.bind(QStringLiteral("acctype"), firstDigit % 2 == 1 ? 0 : 1);
    q.bind(QStringLiteral("acclevel"), acclevel);
    q.bind(QStringLiteral("xcurr"), textOrNull(values.xcurr.trimmed()));
    q.bind(QStringLiteral("accgroup"), values.accgroup.isEmpty() ? QStringLiteral("-1") : values.accgroup);
    q.bind(QStringLiteral("accName_En"), textOrNull(values.accName_En.trimmed()));
    q.bind(QStringLiteral("accShortn"), textOrNull(values.accShortn.trimmed()));
    try {
        // A duplicate key is an expected answer here and becomes a status; other database errors
        // go on to the caller.
        q.exec();
    } catch (const vdb::DbError& e) {
        // Another workstation wrote the number between the look and the insert.
        if (vdb::isDuplicateKey(e))
            return AddStatus::NumberTaken;
        throw;
    }
    return AddStatus::Added;
}

// ---------------------------------------------------------------- changing

bool updateAccount(vdb::Connection& company, const QString& ano, const AccountValues& values, bool allValues,
                   const core::Context* ctx)
{
    // Whether the account exists is decided by this locked read and not by the number of rows the
    // update changed, which MySQL can report as 0 when the values are the same as before. Saving
    // an unchanged account therefore still answers true.
    return vdb::runInTransaction(company, [&] {
        vdb::Query q(company);
        q.add(QStringLiteral("Select ano from acclist where ano = :x2 for update"));
        q.bind(QStringLiteral("x2"), ano);
        q.open();
        if (q.eof())
            return false;
        q.close();
        q.clear();
        if (allValues) {
            q.add(QStringLiteral("update acclist set aname= :x1, accgroup= :x3, accName_En= :x4, accShortn= :x5,"
                                 " xcurr= :x6"));
            // An empty group is stored as 0 here, while insertAccount stores -1 for a new account
            // without one.
            q.bind(QStringLiteral("x3"), values.accgroup.isEmpty() ? QStringLiteral("0") : values.accgroup);
            q.bind(QStringLiteral("x4"), textOrNull(values.accName_En.trimmed()));
            q.bind(QStringLiteral("x5"), textOrNull(values.accShortn.trimmed()));
            q.bind(QStringLiteral("x6"), textOrNull(values.xcurr.trimmed()));
        } else {
            // Without allValues the group, the currency and the two other names stay as stored,
            // whatever `values` holds for them.
            q.add(QStringLiteral("update acclist set aname= :x1"));
        }
        q.add(QStringLiteral("where ano= :x2 limit 1"));
        q.bind(QStringLiteral("x1"), text(values.aname.trimmed()));
        q.bind(QStringLiteral("x2"), ano);
        q.exec();
        auditAccount(company, ctx, QStringLiteral("تعديل حساب"), ano, values.aname.trimmed());
        return true;
    });
}

QString message(DeleteStatus status)
{
    // There is no default case, so a compiler that checks enum switches can point out a new status
    // that has no text yet.
    switch (status) {
    case DeleteStatus::Deleted:
    case DeleteStatus::Allowed: return QString();
    case DeleteStatus::NotFound: return QStringLiteral("الحساب لم يعد موجودا في الدليل");
    case DeleteStatus::TopLevel: return QStringLiteral("لايمكن حذف حساب في هذا المستوى");
    case DeleteStatus::HasMovements: return QStringLiteral("توجد حركة سابقة على هذا الحساب ، لذلك لا يمكن حذفه");
    case DeleteStatus::HasSubAccounts: return QStringLiteral("لا يمكن حذف حساب له حسابات فرعية");
    case DeleteStatus::OwnedByCustomer: return QStringLiteral("هذا الحساب حساب زبون ، لذلك لا يمكن حذفه");
    case DeleteStatus::OwnedByVendor: return QStringLiteral("هذا الحساب حساب مورد ، لذلك لا يمكن حذفه");
    }
    return QString();
}

namespace {

// The first reason found is the one reported, so the order of the checks decides what the user
// reads: an account with both movements and sub-accounts answers HasMovements. With `lock` the
// account's row is held until the caller's transaction ends, which keeps addSubAccount from adding
// under it meanwhile.
DeleteStatus deleteCheck(vdb::Connection& company, const QString& ano, int depth, bool lock)
{
    vdb::Query q(company);
    q.add(QStringLiteral("Select acclevel from acclist where ano = :x1"));
    if (lock)
        q.add(QStringLiteral("for update"));
    q.bind(QStringLiteral("x1"), ano);
    q.open();
    if (q.eof())
        return DeleteStatus::NotFound;
    const int level = levelOf(storedLevel(q.field(0)), ano, depth);
    q.close();
    // An account whose level cannot be told has level 0 and passes this test; the checks below
    // still apply to it.
    if (level == 1)
        return DeleteStatus::TopLevel;

    // A customer's or a vendor's account stays while its owner does, and an
    // account with rows in any ledger keeps its history readable.
    const auto exists = [&](const QString& sql, const QVariant& value) {
        q.clear();
        q.add(sql);
        q.bind(QStringLiteral("X1"), value);
        q.open();
        const bool found = !q.eof();
        q.close();
        return found;
    };
    if (exists(QStringLiteral("Select AccNo From details Where AccNo= :X1 limit 1"), ano)
        || exists(QStringLiteral("Select sn From agentmove Where GenAccno= :X1 limit 1"), ano))
        return DeleteStatus::HasMovements;
    bool numeric = false;
    const qint64 number = ano.toLongLong(&numeric);
    // The vendor ledger holds the account as a number, so it is asked only when the whole text
    // converts to one.
    if (numeric && exists(QStringLiteral("Select sn From vendorstatment Where vendorid= :X1 limit 1"), number))
        return DeleteStatus::HasMovements;
    if (lookups::customerOfAccount(company, ano))
        return DeleteStatus::OwnedByCustomer;
    if (lookups::vendorOfAccount(company, ano))
        return DeleteStatus::OwnedByVendor;

    // A plain read: a lock here would hold no gap (the saves run at READ
    // COMMITTED), only, when the account has no sub-account, the next
    // account of the chart, which another workstation may be changing.
    q.clear();
    // The prefix matches numbers of any greater length, so 1101 is held back by 110101 and by
    // 110101001 alike. The pattern matches the account itself too, which is why it is excluded.
    q.add(QStringLiteral("Select ano from acclist where ano like :x1 and ano <> :x2 limit 1"));
    q.bind(QStringLiteral("x1"), ano + QLatin1Char('%'));
    q.bind(QStringLiteral("x2"), ano);
    q.open();
    if (!q.eof())
        return DeleteStatus::HasSubAccounts;
    return DeleteStatus::Allowed;
}

} // namespace

// The answer holds for the moment of asking only; deleteAccount repeats the checks under its lock
// before it removes anything.
DeleteStatus checkDelete(vdb::Connection& company, const QString& ano, int depth)
{
    return deleteCheck(company, ano, depth, false);
}

// The checks, the audit row and the delete run in one transaction. Any status other than Allowed
// is handed back as it is and nothing has been written by then.
DeleteStatus deleteAccount(vdb::Connection& company, const QString& ano, int depth, const core::Context* ctx)
{
    return vdb::runInTransaction(company, [&] {
        const DeleteStatus status = deleteCheck(company, ano, depth, true);
        if (status != DeleteStatus::Allowed)
            return status;
        vdb::Query q(company);
        if (ctx) {
            // The audit row names the account, so the name has to be read before the row is gone.
            // The check above found the row and locked it, so this read is sure to return it.
            q.add(QStringLiteral("Select aname from acclist where ano = :x1"));
            q.bind(QStringLiteral("x1"), ano);
            q.open();
            auditAccount(company, ctx, QStringLiteral("حذف حساب"), ano, q.field(0).asString());
            q.close();
            q.clear();
            q.clearParams();
        }
        q.add(QStringLiteral("Delete from acclist where ano= :x1 limit 1"));
        q.bind(QStringLiteral("x1"), ano);
        q.exec();
        return DeleteStatus::Deleted;
    });
}

// ---------------------------------------------------------------- import

ImportCheck checkSheet(const Cells& sheet, int depth)
{
    // The sheet is tested in two passes, because a parent may stand below its sub-accounts: the
    // first tests each row by itself and collects the accounts, the second tests levels, lengths
    // and parents against the complete list. The first problem ends the check.
    ImportCheck check;
    auto fail = [&](int row, const QString& problem) {
        // The rows collected so far are dropped, so a failed check does not hand back part of a
        // chart.
        check.rows.clear();
        check.error = QStringLiteral("الصف %1: %2").arg(row).arg(problem);
        return check;
    };

    auto cell = [&](int row, int column) {
        // Rows and columns count from 1, as a user sees them in the file, hence the shift by one.
        // A row outside the sheet reads as empty.
        return row >= 1 && row <= sheet.size() ? sheet[row - 1].value(column - 1).trimmed() : QString();
    };
    auto isBlank = [&](int row, int column) { return cell(row, column).isEmpty(); };
    const int rowCount = static_cast<int>(sheet.size());
    bool columnAEmpty = true;
    bool columnDUsed = false;
    // Row 1 is left out here and in the loops below: accounts start at row 2.
    for (int row = 2; row <= rowCount; ++row) {
        columnAEmpty = columnAEmpty && isBlank(row, 1);
        columnDUsed = columnDUsed || !isBlank(row, 4);
    }
    // The level is read from column A, unless A is empty in all the rows and column D has a value
    // somewhere; then D is the level column.
    const int levelColumn = columnAEmpty && columnDUsed ? 4 : 1;
    // The other columns the chart's own export writes: the currency, the
    // group and the two other names, each with its widest value. A column no
    // row fills is not the file's.
    struct Extra {
        int column;
        // A pointer to the member lets one loop below fill all four optional fields of a row.
        std::optional<QString> ImportRow::*field;
        int widest;
        const char* what;
    };
    static const Extra extras[] = {
        {5, &ImportRow::xcurr, 10, "عملة الحساب"},
        {6, &ImportRow::accgroup, 20, "مجموعة الحساب"},
        {7, &ImportRow::accName_En, 150, "الاسم الانجليزي للحساب"},
        {8, &ImportRow::accShortn, 60, "الاسم المختصر للحساب"},
    };
    QList<const Extra*> given;
    for (const Extra& e : extras)
        for (int row = 2; row <= rowCount; ++row)
            if (!isBlank(row, e.column)) {
                // One filled cell is enough to count the column as the file's. From then on its
                // empty cells give an empty text, while a column not in the file leaves the field
                // without a value; replaceChart tells the two apart for the currency.
                given << &e;
                break;
            }

    QHash<QString, int> rowOfNumber;
    for (int row = 2; row <= rowCount; ++row) {
        const QString levelText = cell(row, levelColumn);
        const QString ano = cell(row, 2);
        const QString aname = cell(row, 3);
        // Level, number and name decide whether a row is blank, so a row with values in the other
        // columns alone is skipped as well.
        if (levelText.isEmpty() && ano.isEmpty() && aname.isEmpty())
            continue;
        if (!isDigits(ano) || ano.size() > MaxNumberLength)
            return fail(row, QStringLiteral("رقم الحساب \"%1\" يجب ان يتكون من ارقام فقط، من رقم واحد الى %2 ارقام")
                                 .arg(ano)
                                 .arg(MaxNumberLength));
        bool ok = false;
        const int level = levelText.toInt(&ok);
        // The level is held to the widest range here, since the depth may not be known yet; the
        // second pass compares it with the depth.
        if (!ok || level < 1 || level > 6)
            return fail(row, QStringLiteral("مستوى الحساب %1 \"%2\" يجب ان يكون رقما من 1 الى 6").arg(ano, levelText));
        if (aname.isEmpty())
            return fail(row, QStringLiteral("اسم الحساب %1 فارغ").arg(ano));
        if (vtext::holdsNul(aname))
            return fail(row, vtext::nulRefusal(QStringLiteral("اسم الحساب %1").arg(ano)));
        if (aname.size() > 150)
            return fail(row, QStringLiteral("اسم الحساب %1 اطول من 150 حرفا").arg(ano));
        if (rowOfNumber.contains(ano))
            return fail(row, QStringLiteral("رقم الحساب %1 مكرر، فقد ورد في الصف %2").arg(ano).arg(rowOfNumber.value(ano)));
        ImportRow r{level, ano, aname};
        for (const Extra* e : std::as_const(given)) {
            const QString value = cell(row, e->column);
            const QString what = QStringLiteral("%1 %2").arg(QString::fromUtf8(e->what), ano);
            if (vtext::holdsNul(value))
                return fail(row, vtext::nulRefusal(what));
            if (value.size() > e->widest)
                return fail(row, QStringLiteral("%1 اطول من %2 حرفا").arg(what).arg(e->widest));
            r.*(e->field) = value;
        }
        // Skipped blank rows make a position in check.rows differ from the row in the file, so the
        // second pass looks up the file's row here for its messages.
        rowOfNumber.insert(ano, row);
        check.rows.append(r);
    }
    if (check.rows.isEmpty()) {
        check.error = QStringLiteral("لا يحتوي الملف على اي حساب ابتداء من الصف 2");
        return check;
    }

    if (depth != 5 && depth != 6) {
        int deepest = 0;
        for (const ImportRow& r : check.rows)
            deepest = std::max(deepest, r.acclevel);
        // When the caller gives no depth of 5 or 6, the deepest level in the file decides: 5 gives
        // 5, 6 gives 6, and a file that stops at level 4 is measured as a chart of six levels.
        depth = deepest == 5 || deepest == 6 ? deepest : 6;
    }
    QHash<QString, int> levelOfNumber;
    for (const ImportRow& r : check.rows)
        levelOfNumber.insert(r.ano, r.acclevel);
    for (const ImportRow& r : check.rows) {
        const int row = rowOfNumber.value(r.ano);
        if (r.acclevel > depth)
            return fail(row, QStringLiteral("مستوى الحساب %1 \"%2\" اعمق من مستويات الدليل (%3)")
                                 .arg(r.ano)
                                 .arg(r.acclevel)
                                 .arg(depth));
        const int length = numberLength(depth, r.acclevel);
        if (r.ano.size() != length)
            return fail(row, QStringLiteral("رقم الحساب %1 في المستوى %2 يجب ان يتكون من %3 ارقام")
                                 .arg(r.ano)
                                 .arg(r.acclevel)
                                 .arg(length));
        if (r.acclevel > 1) {
            // With depth 6, account 11201 at level 4 has the parent 112, its first 3 digits, which
            // must be in the file at level 3. A parent not in the file reads as level 0 and fails
            // too, since the level asked for is at least 1.
            const QString parent = r.ano.left(numberLength(depth, r.acclevel - 1));
            if (levelOfNumber.value(parent) != r.acclevel - 1)
                return fail(row, QStringLiteral("الحساب الرئيسي %1 للحساب %2 غير موجود في الملف في المستوى %3")
                                     .arg(parent, r.ano)
                                     .arg(r.acclevel - 1));
        }
    }
    return check;
}

// ---------------------------------------------------------------- replacing the chart

QStringList accountsInUseMissing(vdb::Connection& company, const QSet<QString>& kept)
{
    // Each user of accounts: the query giving the account and the values
    // that name the use, and how the use is said (one placeholder a value).
    struct User {
        const char* sql;
        const char* text;
    };
    static const User users[] = {
        {"select AccNo, count(*) from details where AccNo <> '' group by AccNo", "%1 سطر في القيود"},
        {"select GenAccNo, AgencyID, agency from agencies where GenAccNo <> ''", "العميل %1 %2"},
        {"select GLaccno, code, vendorname from vendors where GLaccno <> ''", "المزود %1 %2"},
    };
    // A map sorted by account, so an account used in several places is named once with all its
    // uses, and the list comes in the same order each time.
    QMap<QString, QStringList> uses;
    vdb::Query q(company);
    for (const User& user : users) {
        q.setSql(QString::fromUtf8(user.sql));
        for (q.open(); !q.eof(); q.next()) {
            // The number is trimmed before it is compared, so spaces around it in the using table
            // do not make it look missing.
            const QString ano = q.field(0).asString().trimmed();
            if (kept.contains(ano))
                continue;
            const QString text = QString::fromUtf8(user.text);
            // The postings query gives two columns and the party queries three. Both values go in
            // with one arg call, so a party's name that happens to contain "%1" is not filled in
            // again.
            const QString use = q.fieldCount() > 2 ? text.arg(q.field(1).asString(), q.field(2).asString())
                                                   : text.arg(q.field(1).asString());
            uses[ano] << use.trimmed();
        }
        q.close();
    }
    QStringList missing;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        missing << QStringLiteral("%1 (%2)").arg(it.key(), it.value().join(QStringLiteral("، ")));
    return missing;
}

namespace {

// The accounts of a refusal: the first ten, and how many more.
QString namedAccounts(const QStringList& accounts)
{
    constexpr int kNamed = 10;
    QString list = QStringList(accounts.mid(0, kNamed)).join(QStringLiteral("؛ "));
    // With 14 accounts the text names ten and says that 4 more follow.
    if (accounts.size() > kNamed)
        list += QStringLiteral("؛ و%1 حسابات اخرى").arg(accounts.size() - kNamed);
    return list;
}

// An account as the chart holds it, in the columns an import may keep or
// rewrite (its type it always keeps).
struct Stored {
    QVariant xcurr, accgroup, accName_En, accShortn, GenCompID;
};

// The value the file gives where it gives a non-empty one, else `kept`.
QVariant keptUnlessGiven(const std::optional<QString>& given, const QVariant& kept)
{
    // A cell with nothing but spaces counts as not given, so an import cannot empty one of these
    // columns for an account that has a value in it.
    return given && !given->trimmed().isEmpty() ? QVariant(given->trimmed()) : kept;
}

} // namespace

// Both refusals inside the transaction come before the first write, so the chart is then left as
// it was. After them the accounts not among the rows are deleted, those already stored are updated
// and the others inserted. The rows must already have distinct numbers and fitting levels and
// parents, as checkSheet ensures.
core::Outcome<> replaceChart(const core::Context& ctx, const QVector<ImportRow>& rows, const ChartStamp& stamp,
                             const std::function<void(int)>& writing)
{
    using R = core::Outcome<>;
    // The whole chart is replaced by the administrator only, whatever road
    // calls it (its form and the migration's import ask it too).
    if (!ctx.rights.IsVantoroAdmin)
        return R::refuse(QStringLiteral("هذا العمل لمدير النظام فقط"), {}, core::Severity::Error);
    QSet<QString> kept;
    for (const ImportRow& r : rows)
        kept.insert(r.ano);
    vdb::Connection& company = ctx.company();
    return core::saveInTransaction<R>(company, [&] {
        // The chart as it stands, held to the commit: what a kept account
        // keeps is read under the lock that the writes then take.
        QHash<QString, Stored> stored;
        vdb::Query q(company);
        q.add(QStringLiteral("Select ano, xcurr, accgroup, accName_En, accShortn, GenCompID from acclist"
                             " for update"));
        const auto textAt = [&q](int i) {
            return q.field(i).isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(q.field(i).asString());
        };
        const auto numberAt = [&q](int i) {
            return q.field(i).isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(q.field(i).asInteger());
        };
        for (q.open(); !q.eof(); q.next())
            stored.insert(q.field(0).asString(),
                          {textAt(1), textAt(2), textAt(3), textAt(4), numberAt(5)});
        q.close();
        // Replacing the chart must not strand the postings and parties on
        // it: every account in use has to be among the rows.
        const QStringList missing = accountsInUseMissing(company, kept);
        if (!missing.isEmpty())
            return R::refuse(
                QStringLiteral("لم يستورد الدليل ولم يتغير شيء: حسابات مستخدمة غير موجودة في الملف: %1")
                    .arg(namedAccounts(missing)),
                QString(), core::Severity::Error);
        // A new account that postings may reach needs its currency told (an
        // empty cell of the file's currency column tells none, as the
        // chart's own export writes an account without one): taking one for
        // it would offer a dollar box in dinars.
        if (stamp.newNeedsCurrency) {
            QStringList untold;
            // The test is whether the field has a value at all, so it is the file without a
            // currency column that is refused here. Accounts already in the chart are not asked,
            // as they keep their stored currency.
            for (const ImportRow& r : rows)
                if (!r.xcurr && isPostingAccount(r.ano) && !stored.contains(r.ano))
                    untold << r.ano;
            if (!untold.isEmpty())
                return R::refuse(QStringLiteral("لم يستورد الدليل ولم يتغير شيء: لا يحدد الملف عملة الحسابات"
                                                " الجديدة التالية (العمود E): %1")
                                     .arg(namedAccounts(untold)),
                                 QString(), core::Severity::Error);
        }

        QStringList gone;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (!kept.contains(it.key()))
                gone << it.key();
        // A hash has no fixed order; sorting makes the deletes run in the same order each time, a
        // parent before its sub-accounts.
        gone.sort();
        for (const QString& ano : std::as_const(gone)) {
            q.clear();
            q.clearParams();
            q.add(QStringLiteral("Delete from acclist where ano = :x1"));
            q.bind(QStringLiteral("x1"), ano);
            q.exec();
        }
        const QVariant none(QMetaType::fromType<QString>());
        const QVariant installation(ctx.compId);
        for (int i = 0; i < rows.size(); ++i) {
            // Called with the row's index, from 0, before that row is written. The transaction is
            // still open, so a reported row is not yet saved for good.
            if (writing)
                writing(i);
            const ImportRow& r = rows[i];
            q.clear();
            q.clearParams();
            const auto was = stored.constFind(r.ano);
            // `stored` still holds the values read before the deletes and is not changed in this
            // loop, so the iterator stays valid and gives the account's earlier values.
            if (was != stored.cend()) {
                q.add(QStringLiteral("Update acclist set acclevel = :x0, aname = :x2, xcurr = :x3, accgroup = :x4,"
                                     " accName_En = :x5, accShortn = :x6, GenCompID = :x7 where ano = :x1"));
                q.bind(QStringLiteral("x3"), keptUnlessGiven(r.xcurr, was->xcurr));
                q.bind(QStringLiteral("x4"), keptUnlessGiven(r.accgroup, was->accgroup));
                q.bind(QStringLiteral("x5"), keptUnlessGiven(r.accName_En, was->accName_En));
                q.bind(QStringLiteral("x6"), keptUnlessGiven(r.accShortn, was->accShortn));
                // Without the installation stamp a kept account keeps the GenCompID it had, and a
                // new one below gets NULL.
                q.bind(QStringLiteral("x7"), stamp.installation ? installation : was->GenCompID);
            } else {
                q.add(QStringLiteral("Insert into acclist (acclevel, ano, aname, acctype, xcurr, accgroup, accName_En,"
                                     " accShortn, GenCompID) values (:x0, :x1, :x2, :x8, :x3, :x4, :x5, :x6, :x7)"));
                const int firstDigit = r.ano.isEmpty() ? 0 : r.ano.at(0).digitValue();
                q.bind(QStringLiteral("x8"), firstDigit % 2 == 1 ? 0 : 1);
                q.bind(QStringLiteral("x3"), keptUnlessGiven(r.xcurr, none));
                // A new account has no earlier group to fall back on, so it gets -1 as in
                // insertAccount; its currency and other names stay NULL when the file gives none.
                q.bind(QStringLiteral("x4"), keptUnlessGiven(r.accgroup, QStringLiteral("-1")));
                q.bind(QStringLiteral("x5"), keptUnlessGiven(r.accName_En, none));
                q.bind(QStringLiteral("x6"), keptUnlessGiven(r.accShortn, none));
                q.bind(QStringLiteral("x7"), stamp.installation ? installation : QVariant(QMetaType::fromType<int>()));
            }
            q.bind(QStringLiteral("x0"), r.acclevel);
            q.bind(QStringLiteral("x1"), r.ano);
            q.bind(QStringLiteral("x2"), text(r.aname));
            q.exec();
        }
        // The count is that of the rows written, updated and inserted together; the deleted
        // accounts are not in it.
        core::WriteImportTrace(ctx, QStringLiteral("acclist"), int(rows.size()));
        return R::done({});
    });
}

} // namespace chart
