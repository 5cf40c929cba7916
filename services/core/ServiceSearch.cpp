/*
 * Finds stored services in a company database chosen by the operator and turns the rows found back
 * into amounts. A name from companyDatabases goes through CompanyDatabase::chosen, and the
 * resulting object qualifies each table of the search, which runs over the current company's
 * connection. build() writes the statement both for searchServices, which runs it, and for
 * searchStatement, which returns its text. The result is kept as one block of bytes with cell
 * offsets, read by column name through value(); storedAmounts relies on that and on the kinds from
 * searchLookups.
 */
#include "services/core/ServiceSearch.h"

#include "platform/db/Db.h"
#include "shell/core/NewDatabase.h"

namespace services {

namespace {

using money::Amount;

// The amount columns, read as absolute values: a refund shows positive.
const char* const kAmountColumns[] = {"fcvndfix",      "saledisamount", "saleaddamount",  "vdisvalue",
                                      "vdiscount",     "vendtax",       "fcagentdvalue",  "fcrvendprice",
                                      "fcvendcvalue",  "fcvendcamount", "fccompcvalue",   "fccompcamount",
                                      "fcagentdamount", "lccompcamount", "clientdue",     "lcagentdamount"};

// Each ABS column is given its plain name back as alias, because the cells are later looked up by
// column name; without the alias value() would find no such column and return an empty string.
QString selectList()
{
    QStringList c = {QStringLiteral("a.sn, a.xdate, a.docno, a.status, a.paxage, a.paxname, a.srvscode, a.xfrom, "
                                    "a.xto, a.carrier, a.remarks, a.refno, a.description, a.vendglaccno, "
                                    "a.clientglaccno, a.xrate, a.xcurr, a.salecurr, a.salexrate, b.vendorname, "
                                    "b.code, c.agency, c.agencyid, d.servName")};
    for (const char* col : kAmountColumns)
        c << QStringLiteral("ABS(a.%1) AS %1").arg(QLatin1String(col));
    c << QStringLiteral("a.vdiscountype, a.tr, a.usersign, a.fcvendctype, a.fccompctype, a.fcagentdtype, a.evrate, "
                        "a.isclosed, a.opid, e.r1, e.r2, e.r3, e.r4, e.r5, e.r6, e.r7, e.r8, e.r9, e.r10, e.r11, "
                        "e.r12, e.tktype, e.tktclass, e.flightno, e.papertkt, f.wv, f.yr, f.yq, f.xt, f.cp, "
                        "f.libya, f.penalty");
    return c.join(QStringLiteral(", "));
}

// The statement and its parameters.
void build(vdb::Query& q, const CompanyDatabase& db, const SearchFilter& f)
{
    // Clauses are appended in order. The end date is a condition of every search and supplies the
    // WHERE, so each later filter can start with AND.
    q.add(QStringLiteral("SELECT ") + selectList());
    // The inner joins drop a service whose vendor account, customer account or service code has no
    // matching row. Route and tax rows are left joined, so a service without them is still found.
    q.add(QStringLiteral("FROM %1 a INNER JOIN %2 b ON a.vendglaccno = b.glaccno "
                         "INNER JOIN %3 c ON a.clientglaccno = c.genaccno "
                         "INNER JOIN %4 d ON a.srvscode = d.servcode "
                         "LEFT JOIN %5 e ON a.sn = e.usn LEFT JOIN %6 f ON a.sn = f.usn")
              .arg(db.table(QStringLiteral("foreigntrans")), db.table(QStringLiteral("vendors")),
                   db.table(QStringLiteral("agencies")), db.table(QStringLiteral("services")),
                   db.table(QStringLiteral("foredetails")), db.table(QStringLiteral("foretax"))));
    q.add(QStringLiteral("WHERE a.xdate <= :x2"));
    q.bind(QStringLiteral("x2"), f.to);
    // An unset filter adds neither clause nor parameter, which keeps the bound names matched to
    // the statement. A filter that is set but empty still applies and matches only empty values.
    auto equal = [&q](const auto& value, const char* clause, const char* param) {
        if (!value)
            return;
        q.add(QLatin1String(clause));
        q.bind(QLatin1String(param), *value);
    };
    equal(f.from, "AND a.xdate >= :x1", "x1");
    // The code is trimmed and upper-cased here and the column upper-cased in SQL, so "usd " finds
    // both "usd" and "USD".
    if (f.currency) {
        q.add(QStringLiteral("AND UPPER(a.xcurr) = :x3"));
        q.bind(QStringLiteral("x3"), f.currency->trimmed().toUpper());
    }
    equal(f.docno, "AND a.docno = :x4", "x4");
    equal(f.customerAccount, "AND a.clientglaccno = :x5", "x5");
    equal(f.description, "AND a.description = :x6", "x6");
    equal(f.vendorAccount, "AND a.vendglaccno = :x7", "x7");
    equal(f.serviceCode, "AND a.srvscode = :x8", "x8");
    equal(f.carrier, "AND a.carrier = :x9", "x9");
    if (f.paxName) {
        q.add(QStringLiteral("AND a.paxname LIKE :x10"));
        q.bind(QStringLiteral("x10"), vdb::likeContaining(*f.paxName));
    }
    equal(f.refno, "AND a.refno = :x11", "x11");
    // The status list shows each code in quotes; the quotes are no part of it.
    QStringList params;
    for (const QString& status : f.statuses) {
        QString code = status.trimmed();
        // 'AB' in quotes becomes AB. The length test keeps a single quote character from being
        // taken as both the opening and the closing one.
        if (code.size() >= 2 && code.startsWith(QLatin1Char('\'')) && code.endsWith(QLatin1Char('\'')))
            code = code.mid(1, code.size() - 2);
        // Each status gets its own parameter, st0, st1 and so on, so the codes are bound and not
        // written into the text.
        const QString name = QStringLiteral("st%1").arg(params.size());
        params << QLatin1Char(':') + name;
        q.bind(name, code);
    }
    // With no status chosen the condition is left out and all statuses match; an empty IN list
    // would be a syntax error.
    if (!params.isEmpty())
        q.add(QStringLiteral("AND a.status IN (") + params.join(QStringLiteral(" , ")) + QLatin1Char(')'));
}

// Pairs an amount with whether its kind is the one named "=". The row stores the kind as an id,
// which the lookup turns into a name; an id missing there counts as "%", so the flag is false.
KindedValue kinded(const FoundServices& found, int row, const char* value, const char* kind,
                   const SearchLookups& lookups)
{
    const int id = found.value(row, QLatin1String(kind)).toInt();
    return {Amount::fromDecimalText(found.value(row, QLatin1String(value))),
            lookups.kinds.value(id, QStringLiteral("%")).trimmed() == QLatin1String("=")};
}

} // namespace

QStringList companyDatabases(vdb::Connection& server) { return newdb::companyDatabases(server); }

// Keeps the server's databases that the operator has a grant for. Names are compared in lower case
// but returned in the server's order and spelling, which chosen() later compares exactly. An
// operator without grants gets an empty list.
QStringList companyDatabases(vdb::Connection& server, vdb::Connection& operators, const QString& userid)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("select xdatabase from userights where userid = :u"));
    q.bind(QStringLiteral("u"), userid);
    q.open();
    QStringList granted;
    for (; !q.eof(); q.next())
        granted << q.field(0).asString().toLower();
    QStringList out;
    for (const QString& name : companyDatabases(server))
        if (granted.contains(name.toLower()))
            out << name;
    return out;
}

// The name must stand in the list letter for letter. The backtick and name checks come on top
// because table() puts the name between backticks without escaping it, so a backtick inside would
// end the quoting early.
std::optional<CompanyDatabase> CompanyDatabase::chosen(const QStringList& listed, const QString& name)
{
    if (name.isEmpty() || !listed.contains(name) || name.contains(QLatin1Char('`')) || !vdb::isSafeName(name))
        return std::nullopt;
    return CompanyDatabase(name);
}

// Gives database and table, each in backticks and joined by a dot. The table argument is not
// checked, so pass only names fixed in code.
QString CompanyDatabase::table(const QString& table) const
{
    return QLatin1Char('`') + name_ + QStringLiteral("`.`") + table + QLatin1Char('`');
}

// Reads the choice lists from the database being searched, not from the current company's. One
// query object serves all four statements in turn, closed before each new one is set.
SearchLists searchLists(const core::Context& ctx, const CompanyDatabase& db)
{
    SearchLists l;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT xcurr FROM %1 ORDER BY sn").arg(db.table(QStringLiteral("currnsz"))));
    q.open();
    for (; !q.eof(); q.next())
        l.currencies << q.field(0).asString();
    q.close();
    // Operators below level 2 do not get accounts marked isnotclient. A NULL in that column hides
    // the account from them too, since NULL <> 1 is not true in SQL.
    q.setSql(QStringLiteral("SELECT GenAccNo FROM %1 %2 ORDER BY AgencyID")
                 .arg(db.table(QStringLiteral("agencies")),
                      ctx.operatorLevel < 2 ? QStringLiteral("WHERE isnotclient <> 1") : QString()));
    q.open();
    for (; !q.eof(); q.next())
        l.customerAccounts << q.field(0).asString();
    q.close();
    q.setSql(QStringLiteral("SELECT servcode, servName FROM %1 WHERE catag = 1 ORDER BY sn")
                 .arg(db.table(QStringLiteral("services"))));
    q.open();
    for (; !q.eof(); q.next())
        l.services.append({q.field(0).asInteger(), q.field(1).asString()});
    q.close();
    q.setSql(QStringLiteral("SELECT code, vendorname, glaccno FROM %1 ORDER BY code")
                 .arg(db.table(QStringLiteral("vendors"))));
    q.open();
    for (; !q.eof(); q.next())
        l.vendors.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
    return l;
}

// Returns one cell as text. An unknown column or a row out of range gives an empty string, just
// like an empty cell, so a misspelt column name raises no error. Names are compared with case.
QString FoundServices::value(int row, const QString& column) const
{
    const int k = columns.indexOf(column);
    if (k < 0 || row < 0 || row >= rows)
        return QString();
    // Cells lie row after row, and ends holds where each one stops, so a cell starts where the
    // previous one ended. With two columns and the cells AB, C, an empty one and DEF, ends is 2,
    // 3, 3, 6; row 1, column 1 is cell 3 and spans bytes 3 to 6. The cast comes before the product
    // so that a large result does not overflow int.
    const qsizetype at = qsizetype(row) * columns.size() + k;
    const qsizetype begin = at == 0 ? 0 : ends[at - 1];
    return QString::fromUtf8(bytes.constData() + begin, ends[at] - begin);
}

// Returns the statement without running it. Sharing build() with searchServices keeps this text in
// step with what a search sends.
QString searchStatement(const core::Context& ctx, const CompanyDatabase& db, const SearchFilter& filter)
{
    vdb::Query q(ctx.company());
    build(q, db, filter);
    return q.expandedSql();
}

// Copies the whole result into memory, so the rows can be read after the query is gone. The bytes
// are stored undecoded and only turned from UTF-8 into text when value() is asked for a cell.
FoundServices searchServices(const core::Context& ctx, const CompanyDatabase& db, const SearchFilter& filter)
{
    vdb::Query q(ctx.company());
    build(q, db, filter);
    q.open();
    FoundServices found;
    const int n = q.fieldCount();
    for (int k = 0; k < n; ++k)
        found.columns << q.field(k).name();
    found.ends.reserve(qsizetype(q.recordCount()) * n);
    for (; !q.eof(); q.next()) {
        // The order, columns within rows, is the one value() counts on, and an offset is noted for
        // an empty cell too; skipping one would shift all the cells after it.
        for (int k = 0; k < n; ++k) {
            found.bytes.append(q.field(k).asBytes());
            found.ends << found.bytes.size();
        }
        ++found.rows;
    }
    return found;
}

// Table names are unqualified here, so these lookups come from the connection's current database,
// not from the one searched. Accounts are trimmed before they become keys and have to be trimmed
// the same way when looked up; of two rows with the same key the later one stays.
SearchLookups searchLookups(const core::Context& ctx)
{
    SearchLookups l;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT GLaccno, code, vendorName FROM vendors"));
    q.open();
    for (; !q.eof(); q.next())
        l.vendors.insert(q.field(0).asString().trimmed(), {q.field(1).asString(), q.field(2).asString()});
    q.close();
    q.setSql(QStringLiteral("SELECT GenAccNo, AgencyID, Agency FROM agencies"));
    q.open();
    for (; !q.eof(); q.next())
        l.customers.insert(q.field(0).asString().trimmed(), {q.field(1).asString().trimmed(), q.field(2).asString()});
    q.close();
    q.setSql(QStringLiteral("SELECT id, name FROM discountypes"));
    q.open();
    for (; !q.eof(); q.next())
        l.kinds.insert(q.field(0).asInteger(), q.field(1).asString());
    return l;
}

// Finds a customer by a typed number. Empty or non-numeric text returns nothing without asking the
// database.
std::optional<FilterCustomer> filterCustomer(const core::Context& ctx, const QString& number)
{
    bool digits = !number.trimmed().isEmpty();
    // isDigit() also accepts digits of other scripts, such as Arabic-Indic ones; the limit of 128
    // lets through only 0 to 9.
    for (const QChar c : number.trimmed())
        digits = digits && c.isDigit() && c.unicode() < 128;
    if (!digits)
        return std::nullopt;
    vdb::Query q(ctx.company());
    // Applies the same level rule as the customer list of searchLists, so a number typed by hand
    // does not bring up an account that the list leaves out.
    q.setSql(QStringLiteral("SELECT Agency, GenAccNo FROM agencies WHERE AgencyID = :x1") +
             (ctx.operatorLevel < 2 ? QStringLiteral(" AND isnotclient <> 1") : QString()) +
             QStringLiteral(" LIMIT 1"));
    q.bind(QStringLiteral("x1"), number.trimmed().toLongLong());
    q.open();
    if (q.eof())
        return std::nullopt;
    return FilterCustomer{q.field(0).asString(), q.field(1).asString()};
}

// Reads the amounts of one found row. The columns selected through ABS come out positive for a
// refund as well, so the status has to tell the two apart; the tax columns and evrate keep the
// sign they are stored with.
StoredAmounts storedAmounts(const FoundServices& found, int row, const SearchLookups& lookups)
{
    auto amount = [&](const char* column) { return Amount::fromDecimalText(found.value(row, QLatin1String(column))); };
    StoredAmounts s;
    s.status = found.value(row, QStringLiteral("status"));
    s.base = amount("fcrvendprice");
    s.wv = amount("wv");
    s.yr = amount("yr");
    s.yq = amount("yq");
    s.xt = amount("xt");
    s.libya = amount("libya");
    s.cp = amount("cp");
    s.penalty = amount("penalty");
    // These four take the values as entered together with their kind, not the worked-out amounts
    // stored beside them, such as fcvendcamount.
    s.vendorCommission = kinded(found, row, "fcvendcvalue", "fcvendctype", lookups);
    s.vendorDiscount = kinded(found, row, "vdiscount", "vdiscountype", lookups);
    s.customerExtra = kinded(found, row, "fccompcvalue", "fccompctype", lookups);
    s.customerDiscount = kinded(found, row, "fcagentdvalue", "fcagentdtype", lookups);
    s.vendorFixed = amount("fcvndfix");
    s.saleRate = money::Rate::fromDecimalText(found.value(row, QStringLiteral("evrate")));
    s.saleExtra = amount("saleaddamount");
    s.saleDiscount = amount("saledisamount");
    return s;
}

QString noDatabaseMessage() { return QStringLiteral("يجب تحديد قاعدة البيانات"); }

} // namespace services
