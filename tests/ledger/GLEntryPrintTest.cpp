// The journal voucher's lines at the company's decimals: read as the
// scratch table keeps them (four decimals) and written at 0 to 4 places,
// halves rounded away from zero.
#include "ledger/GLEntryPrint.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace {

TEST(GLEntryPrint, LinesAreWrittenAtTheCompanysDecimals)
{
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("glprint"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    c.open();
    c.execute("CREATE TABLE tempdetailsp1 LIKE tempdetails");
    c.execute("insert into acclist (ano, aname, acclevel, xcurr) values ('1101', 'المصرف', 4, 'LYD'),"
              " ('1102', 'الخزينة', 4, 'LYD')");
    c.execute("insert into tempdetailsp1 (sn, AccNo, madeen, daeen, moredesc, docno) values"
              " (1, '1101', 1250.5, 0, 'بيان', 'D1'), (2, '1102', 0, 0.0005, '', ''),"
              " (3, '1101', -2.4995, 0, '', ''), (4, '9999', 7, 0, '', '')");
    const struct {
        int places;
        const char *debit1, *credit2, *debit3;
    } cases[] = {
        {0, "1251", "0", "-2"},
        {2, "1250.50", "0.00", "-2.50"},
        {3, "1250.500", "0.001", "-2.500"},
        {4, "1250.5000", "0.0005", "-2.4995"},
        {6, "1250.5000", "0.0005", "-2.4995"},  // no more than an amount keeps
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.places);
        const QList<glprint::VoucherLine> lines = glprint::readLines(c, "tempdetailsp1", t.places);
        ASSERT_EQ(lines.size(), 3);  // the line whose account is not in the chart is left out
        EXPECT_EQ(lines[0].debit, t.debit1);
        EXPECT_EQ(lines[0].accountName, QStringLiteral("المصرف"));
        EXPECT_EQ(lines[0].explanation, QStringLiteral("بيان"));
        EXPECT_EQ(lines[1].credit, t.credit2);
        EXPECT_EQ(lines[2].debit, t.debit3);
    }
    EXPECT_THROW(glprint::readLines(c, "tempdetails; drop table acclist", 3), std::invalid_argument);
}

} // namespace
