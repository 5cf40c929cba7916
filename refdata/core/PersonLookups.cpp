/*
 * Keeps the entries of five lookup tables, writing through stored procedures and reading with one
 * select that fits each kind. The kind picks the table, columns, procedure and audit text through
 * parallel switches, so a new kind needs a case in each of them. An add or a change runs the
 * required-text check, the trimming, the procedure and the audit row in that order, the last two
 * inside one transaction. A change and a removal first call find in that transaction, and a
 * removal takes from it the texts for its audit row. No state is kept here between calls.
 */
#include "refdata/core/PersonLookups.h"

#include "shell/core/Audit.h"

#include <QVariant>

#include <stdexcept>

namespace personlookups {

namespace {

enum class Op { Add, Change, Delete };

// Must run inside the caller's transaction, after the procedure, so that the entry and its audit
// row stand or fall together. For an add or a change `e` holds the trimmed new texts, for a
// removal the texts that find read before the procedure ran.
void audit(const core::Context& ctx, Kind kind, Op op, const Entry& e)
{
    // Takes the texts in the fixed order add, change, delete. They hold Arabic letters as UTF-8,
    // which a Latin-1 conversion would garble.
    auto pick = [op](const char* add, const char* change, const char* del) {
        return QString::fromUtf8(op == Op::Add ? add : op == Op::Change ? change : del);
    };
    switch (kind) {
    case Kind::Countries:
        core::WriteTrace(ctx, pick("اضافة دولة وجنسية", "تعديل جنسية", "حذف جنسية"), e.interCode, e.name, e.nation);
        break;
    case Kind::Relations:
        core::WriteTrace(ctx, pick("اضافة صلة قرابة", "تعديل صلة قرابة", "حذف صلة قرابة"), e.name);
        break;
    case Kind::Education:
        // An add passes an empty English name here, while a change or a removal passes the one in
        // the entry. Marital statuses follow the same rule.
        core::WriteTrace(ctx, pick("اضافة المستوى التعليمي", "تعديل المستوى التعليمي", "حذف مستوى التعليمي"),
                         e.name, op == Op::Add ? QString() : e.ename);
        break;
    case Kind::Titles:
        core::WriteTrace(ctx, pick("اضافة صفة", "تعديل صفة", "حذف صفة"), e.name);
        break;
    case Kind::MaritalStatus:
        core::WriteTrace(ctx, pick("اضافة حالة اجتماعية", "تعديل حالة اجتماعية", "حذف حالة اجتماعية"), e.name,
                         op == Op::Add ? QString() : e.ename);
        break;
    }
}

QString nameColumn(Kind kind)
{
    switch (kind) {
    case Kind::Countries: return QStringLiteral("Countryname");
    case Kind::Relations: return QStringLiteral("RelationName");
    case Kind::Education: return QStringLiteral("eduname");
    case Kind::Titles: return QStringLiteral("titleName");
    case Kind::MaritalStatus: return QStringLiteral("MaritalStatus");
    }
    return {};
}

// For relations this is an SQL empty-string literal instead of a column name. It keeps the third
// place in find's select filled, so the later fields have the same positions for every kind.
QString enameColumn(Kind kind)
{
    switch (kind) {
    case Kind::Countries: return QStringLiteral("CountryEname");
    case Kind::Relations: return QStringLiteral("''");
    case Kind::Education: return QStringLiteral("EduEName");
    case Kind::Titles: return QStringLiteral("titleEName");
    case Kind::MaritalStatus: return QStringLiteral("EMaritalStatus");
    }
    return {};
}

// Fills Entry by position, so the values must follow the order in which its fields are declared. A
// code2 of " ly " becomes "LY", while interCode is trimmed but keeps its case.
Entry trimmed(Kind kind, const Entry& e)
{
    Entry t{e.id, e.name.trimmed(), e.ename.trimmed(), e.interCode.trimmed(), e.code2.trimmed().toUpper(),
            e.code3.trimmed().toUpper(), e.nation.trimmed()};
    if (kind == Kind::Relations)
        t.ename.clear();
    return t;
}

// Runs one procedure with input parameters and reads no result from it; add asks for the new id
// separately.
void call(vdb::Connection& company, const QString& name, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    vdb::StoredProc proc(company);
    proc.procName = name;
    for (const auto& [n, v] : params)
        proc.in(QLatin1String(n), v);
    proc.execProc();
}

} // namespace

// The names returned here and by idColumn become part of find's SQL text, so they must stay fixed
// identifiers and never come from input. The empty string after the switch is reached only by a
// value outside the enum.
QString table(Kind kind)
{
    switch (kind) {
    case Kind::Countries: return QStringLiteral("uxindx_countries");
    case Kind::Relations: return QStringLiteral("uxindx_relations");
    case Kind::Education: return QStringLiteral("uxindx_education");
    case Kind::Titles: return QStringLiteral("uxindx_titles");
    case Kind::MaritalStatus: return QStringLiteral("uxindx_maritalstatus");
    }
    return {};
}

QString idColumn(Kind kind)
{
    switch (kind) {
    case Kind::Countries: return QStringLiteral("Countryid");
    case Kind::Relations: return QStringLiteral("relationid");
    case Kind::Education: return QStringLiteral("eduid");
    case Kind::Titles: return QStringLiteral("titleid");
    case Kind::MaritalStatus: return QStringLiteral("msid");
    }
    return {};
}

// Says that item 1 can be neither deleted nor changed, being one of the program's basics. change
// and remove only return Result::RowOne and leave showing this text to their caller.
QString rowOneRefused() { return QStringLiteral("لا يمكن حذف او تعديل البيان رقم 1، من اساسيات البرنامج"); }

// Returns the first gap it meets: a country with the code "LY" but neither name nor nationality
// gives 2, and gives 3 once the name is filled. Texts of spaces count as empty. The English name,
// code2 and code3 are not required.
int requiredMissing(Kind kind, const Entry& e)
{
    if (kind == Kind::Countries) {
        if (e.interCode.trimmed().isEmpty())
            return 1;
        if (e.name.trimmed().isEmpty())
            return 2;
        if (e.nation.trimmed().isEmpty())
            return 3;
        return 0;
    }
    return e.name.trimmed().isEmpty() ? 1 : 0;
}

// Seven columns come back for every kind: id, name, English name and four country texts, which the
// other kinds fill with empty literals. A row whose Status is 0 or NULL is not found, so change
// and remove treat it as missing.
std::optional<Entry> find(vdb::Connection& company, Kind kind, int id)
{
    vdb::Query q(company);
    const QString countryColumns = kind == Kind::Countries ? QStringLiteral("InterCode, Code2, Code3, Nation")
                                                           : QStringLiteral("'', '', '', ''");
    // One arg call replaces all the names and puts the id column in both places of %1. The id
    // itself is bound as a value.
    q.add(QStringLiteral("select %1, %2, %3, %4 from %5 where %1 = :i and Status <> 0")
              .arg(idColumn(kind), nameColumn(kind), enameColumn(kind), countryColumns, table(kind)));
    q.bind(QStringLiteral("i"), id);
    q.open();
    if (q.eof())
        return std::nullopt;
    return Entry{q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(),
                 q.field(4).asString(),  q.field(5).asString(), q.field(6).asString()};
}

int add(const core::Context& ctx, Kind kind, const Entry& entry)
{
    if (requiredMissing(kind, entry) != 0)
        throw std::invalid_argument("a lookup entry needs its name");
    const Entry e = trimmed(kind, entry);
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        switch (kind) {
        case Kind::Countries:
            // Countries share one procedure for both writes: "I" with id 0 adds, and change sends
            // "U" with the entry's id.
            call(company, QStringLiteral("uxsp_InsertUpdateCountries"),
                 {{"optype", QStringLiteral("I")}, {"pid", 0}, {"pInterCode", e.interCode},
                  {"pCountryname", e.name}, {"pCountryEname", e.ename}, {"pCode2", e.code2},
                  {"pCode3", e.code3}, {"pNation", e.nation}});
            break;
        case Kind::Relations:
            call(company, QStringLiteral("uxsp_InsertRelation"), {{"pRelationName", e.name}});
            break;
        case Kind::Education:
            call(company, QStringLiteral("uxsp_InsertEducation"), {{"pEduName", e.name}, {"pEduEName", e.ename}});
            break;
        case Kind::Titles:
            call(company, QStringLiteral("uxsp_InsertTitle"), {{"pTitleName", e.name}, {"pTitleEName", e.ename}});
            break;
        case Kind::MaritalStatus:
            call(company, QStringLiteral("uxsp_InsertMaritalStatus"),
                 {{"pMaritalStatus", e.name}, {"pEMaritalStatus", e.ename}});
            break;
        }
        // last_insert_id() belongs to the connection, so it must be asked on the one the procedure
        // ran on, and before the audit row, whose own insert could replace the value.
        vdb::Query q(company);
        q.add(QStringLiteral("select last_insert_id()"));
        q.open();
        const int id = q.field(0).asInteger();
        q.close();
        audit(ctx, kind, Op::Add, e);
        return id;
    });
}

Result change(const core::Context& ctx, Kind kind, const Entry& entry)
{
    // Comes before the required-text check, so id 1 gives RowOne even when its name is empty,
    // instead of raising.
    if (entry.id == 1)
        return Result::RowOne;
    if (requiredMissing(kind, entry) != 0)
        throw std::invalid_argument("a lookup entry needs its name");
    const Entry e = trimmed(kind, entry);
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        // Without this test an entry taken off the lists meanwhile would still reach the
        // procedure, and the audit row would report a change to it.
        if (!find(company, kind, e.id))
            return Result::Missing;
        switch (kind) {
        case Kind::Countries:
            call(company, QStringLiteral("uxsp_InsertUpdateCountries"),
                 {{"optype", QStringLiteral("U")}, {"pid", e.id}, {"pInterCode", e.interCode},
                  {"pCountryname", e.name}, {"pCountryEname", e.ename}, {"pCode2", e.code2},
                  {"pCode3", e.code3}, {"pNation", e.nation}});
            break;
        case Kind::Relations:
            call(company, QStringLiteral("uxsp_UpdateRelation"), {{"pRelationid", e.id}, {"pRelationName", e.name}});
            break;
        case Kind::Education:
            call(company, QStringLiteral("uxsp_UpdateEducation"),
                 {{"pEduid", e.id}, {"pEduName", e.name}, {"pEduEName", e.ename}});
            break;
        case Kind::Titles:
            call(company, QStringLiteral("uxsp_UpdateTitle"),
                 {{"pTitleid", e.id}, {"pTitleName", e.name}, {"pTitleEName", e.ename}});
            break;
        case Kind::MaritalStatus:
            call(company, QStringLiteral("uxsp_UpdateDeleteMaritalStatus"),
                 {{"OpType", QStringLiteral("U")}, {"pmsid", e.id}, {"pMaritalStatus", e.name},
                  {"pEMaritalStatus", e.ename}});
            break;
        }
        audit(ctx, kind, Op::Change, e);
        return Result::Done;
    });
}

Result remove(const core::Context& ctx, Kind kind, int id)
{
    if (id == 1)
        return Result::RowOne;
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        // Read before the procedure runs, because the caller gives only an id and the audit row
        // needs the names. Once the entry is off the lists, find no longer returns it.
        const std::optional<Entry> e = find(company, kind, id);
        if (!e)
            return Result::Missing;
        switch (kind) {
        case Kind::Countries:
            // pNationid receives the country's id, since a country and its nationality are one
            // row.
            call(company, QStringLiteral("uxsp_DeleteNation"), {{"pNationid", id}});
            break;
        case Kind::Relations:
            call(company, QStringLiteral("uxsp_DeleteRelation"), {{"prelationid", id}});
            break;
        case Kind::Education:
            call(company, QStringLiteral("uxsp_DeleteEducation"), {{"peduid", id}});
            break;
        case Kind::Titles:
            call(company, QStringLiteral("uxsp_DeleteTitle"), {{"ptitleid", id}});
            break;
        case Kind::MaritalStatus:
            // The names are not read for a removal.
            call(company, QStringLiteral("uxsp_UpdateDeleteMaritalStatus"),
                 {{"OpType", QStringLiteral("D")}, {"pmsid", id}, {"pMaritalStatus", QString()},
                  {"pEMaritalStatus", QString()}});
            break;
        }
        audit(ctx, kind, Op::Delete, *e);
        return Result::Done;
    });
}

} // namespace personlookups
