// The widening of the money columns: a company database made by the earlier
// creation scripts (amounts at three decimals, the currency's rate a DOUBLE)
// takes the present scripts, keeps its values and holds four decimals after;
// on a database made by the present scripts the widening changes nothing.
#include "shell/core/Money.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace {

using vtest::TempDatabase;

QString script(const QString& file)
{
    QFile f(vtest::sqlDir() + QStringLiteral("/company/") + file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.toStdString());
    return QString::fromUtf8(f.readAll());
}

// The creation scripts without the widening script, each as `earlier`
// makes it of the present one.
void loadEarlierScripts(vdb::Connection& c, const std::function<void(const QString& file, QString& text)>& earlier)
{
    const QStringList files = QDir(vtest::sqlDir() + QStringLiteral("/company"))
                                  .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        if (f.contains(QStringLiteral("widen")))
            continue;
        QString text = script(f);
        earlier(f, text);
        vdb::runScript(c, text);
    }
}

// The creation scripts as they were before the widening: amounts at three
// decimals, the currency's rate a DOUBLE, and no widening script.
void loadEarlierSchema(vdb::Connection& c)
{
    loadEarlierScripts(c, [](const QString& f, QString& text) {
        text.replace(QStringLiteral("DECIMAL(18,4)"), QStringLiteral("DECIMAL(18,3)"));
        if (f.startsWith(QStringLiteral("20-")))
            text.replace(QRegularExpression(QStringLiteral("(CREATE TABLE IF NOT EXISTS currnsz \\([^;]*?xrate\\s+)"
                                                           "DECIMAL\\(18,6\\)")),
                         QStringLiteral("\\1DOUBLE"));
    });
}

// table.column -> column type, of every column of the listed kinds.
std::map<QString, QString> columnTypes(vdb::Connection& c)
{
    vdb::Query q(c);
    q.add(QStringLiteral("select table_name, column_name, column_type from information_schema.columns"
                         " where table_schema = database() and (data_type in ('decimal', 'double', 'float'))"));
    q.open();
    std::map<QString, QString> out;
    for (; !q.eof(); q.next())
        out[q.field(0).asString() + u'.' + q.field(1).asString()] = q.field(2).asString().toLower();
    return out;
}

QString text(vdb::Connection& c, const QString& sql)
{
    vdb::Query q(c);
    q.add(sql);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

TEST(WidenMoney, AnEarlierDatabaseKeepsItsValuesAndTakesFourDecimals)
{
    TempDatabase db(TempDatabase::Empty, QStringLiteral("widen"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    c.open();
    loadEarlierSchema(c);
    // A workstation's scratch table made from the old template.
    c.execute(QStringLiteral("CREATE TABLE tempdetailsws07 LIKE tempdetails"));

    const std::map<QString, QString> before = columnTypes(c);
    ASSERT_EQ(before.at(QStringLiteral("details.madeen")), "decimal(18,3)");
    ASSERT_EQ(before.at(QStringLiteral("currnsz.xrate")), "double");

    c.execute(QStringLiteral("insert into currnsz (sn, xcurr, name, decimalplace, xrate) values"
                             " (1, 'LYD', 'دينار', 3, 1), (2, 'USD', 'دولار', 2, 4.85),"
                             " (3, 'EUR', 'يورو', 2, 1/3), (4, 'GBP', 'جنيه', 2, 0.2061855)"));
    c.execute(QStringLiteral("insert into details (sn, EntityNo, Mon, Yr, AccNo, madeen, daeen, xmadeen, xdaeen,"
                             " amount, xrate) values"
                             " (1, 1, '01', '2025', '1101', 1250.5, 0, 257.835, 0, 257.835, 4.85),"
                             " (2, 1, '01', '2025', '1101', 0, 12345678901234.567, 0, 0.001, 0.001, 1),"
                             " (3, 1, '01', '2025', '1101', -0.001, 0, 0, 0, 0, 0.123456)"));
    c.execute(QStringLiteral("insert into tempdetailsws07 (sn, madeen, daeen) values (1, 99.999, 0)"));
    c.execute(QStringLiteral("insert into vendors (code, officecomm) values (1, 7.125)"));
    const QString sumBefore = text(c, QStringLiteral("select sum(madeen) - sum(daeen) from details"));

    // The present scripts over it, as an upgrade runs them: the tables are
    // there already, so only the widening acts.
    vtest::loadSchema(db.name(), QStringLiteral("company"));

    const std::map<QString, QString> after = columnTypes(c);
    int widened = 0;
    for (const auto& [column, type] : before) {
        SCOPED_TRACE(column.toStdString());
        const QString now = after.at(column);
        if (type == "decimal(18,3)" || type == "double") {
            const bool rate = column.endsWith(QStringLiteral(".xrate"), Qt::CaseInsensitive)
                              || column.endsWith(QStringLiteral(".xrateSale"), Qt::CaseInsensitive);
            EXPECT_EQ(now, rate ? "decimal(18,6)" : "decimal(18,4)");
            ++widened;
        } else {
            EXPECT_EQ(now, type);  // commissions and percentages stay as they are
        }
    }
    EXPECT_GT(widened, 40);
    EXPECT_EQ(after.at(QStringLiteral("tempdetailsws07.madeen")), "decimal(18,4)");
    EXPECT_EQ(after.at(QStringLiteral("vendors.officecomm")), "decimal(9,3)");
    // NOT NULL and the default come with the definition.
    EXPECT_EQ(text(c, QStringLiteral("select concat(is_nullable, '/', column_default) from information_schema.columns"
                                     " where table_schema = database() and table_name = 'details'"
                                     " and column_name = 'madeen'")),
              "NO/0.0000");

    // The values are kept; the DOUBLE rates are rounded once to six decimals.
    EXPECT_EQ(text(c, QStringLiteral("select group_concat(xrate order by sn) from currnsz")),
              "1.000000,4.850000,0.333333,0.206186");
    EXPECT_EQ(text(c, QStringLiteral("select group_concat(concat(madeen, '/', daeen, '/', xmadeen, '/', xrate)"
                                     " order by sn separator ' ') from details")),
              "1250.5000/0.0000/257.8350/4.850000 0.0000/12345678901234.5670/0.0000/1.000000"
              " -0.0010/0.0000/0.0000/0.123456");
    EXPECT_EQ(text(c, QStringLiteral("select sum(madeen) - sum(daeen) from details")),
              money::Amount::fromDecimalText(sumBefore).toString());
    EXPECT_EQ(text(c, QStringLiteral("select madeen from tempdetailsws07")), "99.9990");
    EXPECT_EQ(text(c, QStringLiteral("select officecomm from vendors")), "7.125");

    // A 4-decimal company's amount is kept whole from now on.
    c.execute(QStringLiteral("update details set madeen = 0.0001 where sn = 3"));
    EXPECT_EQ(text(c, QStringLiteral("select madeen from details where sn = 3")), "0.0001");

    // Again: nothing left to change.
    vtest::loadScript(db.name(), QStringLiteral("company/95-widen-money.sql"));
    EXPECT_EQ(columnTypes(c), after);
    EXPECT_EQ(text(c, QStringLiteral("select madeen from details where sn = 3")), "0.0001");
}

TEST(WidenMoney, TheJournalRemarkHoldsAServiceDescription)
{
    TempDatabase db(TempDatabase::Empty, QStringLiteral("widen"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    c.open();
    // The journal's remark as the earlier scripts made it: 150 characters,
    // while a service's description (which the save writes there) holds 200.
    loadEarlierScripts(c, [](const QString&, QString& text) {
        text.replace(QStringLiteral("moredesc    VARCHAR(200)"), QStringLiteral("moredesc    VARCHAR(150)"));
    });
    c.execute(QStringLiteral("CREATE TABLE tempdetailsws07 LIKE tempdetails"));
    const QString lengths = QStringLiteral(
        "select group_concat(concat(table_name, '=', character_maximum_length) order by table_name)"
        " from information_schema.columns where table_schema = database() and column_name = 'moredesc'");
    ASSERT_EQ(text(c, lengths), "details=150,tempdetails=150,tempdetailsws07=150,tempmodidetails=150");
    c.execute(QStringLiteral("insert into details (sn, EntityNo, Mon, Yr, AccNo, moredesc) values"
                             " (1, 1, '01', '2025', '1101', 'TIP-IST-TIP')"));

    for (int run = 0; run < 2; ++run) {
        vtest::loadScript(db.name(), QStringLiteral("company/95-widen-money.sql"));
        EXPECT_EQ(text(c, lengths), "details=200,tempdetails=200,tempdetailsws07=200,tempmodidetails=200");
    }
    EXPECT_EQ(text(c, QStringLiteral("select moredesc from details")), "TIP-IST-TIP");
    const QString longest(200, QChar(0x0628));  // Arabic letters, as descriptions are
    vdb::Query q(c);
    q.add(QStringLiteral("update details set moredesc = :d where sn = 1"));
    q.bind(QStringLiteral("d"), longest);
    q.exec();
    EXPECT_EQ(text(c, QStringLiteral("select char_length(moredesc) from details")), "200");
}

TEST(WidenMoney, ANewDatabaseIsLeftAsItsScriptsMadeIt)
{
    TempDatabase db(TempDatabase::Company, QStringLiteral("widen"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    c.open();
    const std::map<QString, QString> made = columnTypes(c);
    for (const auto& [column, type] : made) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_TRUE(type == "decimal(18,4)" || type == "decimal(18,6)" || type == "decimal(9,3)");
    }
    // Running it again alters no table: their creation times stay.
    const QString created = text(c, QStringLiteral("select group_concat(concat(table_name, create_time) order by"
                                                   " table_name) from information_schema.tables"
                                                   " where table_schema = database()"));
    vtest::loadScript(db.name(), QStringLiteral("company/95-widen-money.sql"));
    EXPECT_EQ(columnTypes(c), made);
    EXPECT_EQ(text(c, QStringLiteral("select group_concat(concat(table_name, create_time) order by table_name)"
                                     " from information_schema.tables where table_schema = database()")),
              created);
    // No helper is left behind in the company database.
    EXPECT_EQ(text(c, QStringLiteral("select count(*) from information_schema.routines where routine_schema ="
                                     " database() and routine_name = 'vtxWidenMoneyColumns'")),
              "0");
}

} // namespace
