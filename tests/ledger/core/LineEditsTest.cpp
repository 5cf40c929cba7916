// Corrections typed over one column of a customer-ledger line (each value
// read by its column's kind, a value that does not read refused with
// nothing written, one audit row per cell changed) and the deletion of
// lines in one transaction, refused whole when one of them is settled;
// both only for an operator of level 3 with the right to delete records.
#include "ledger/core/LineEdits.h"
#include "ledger/core/Settlements.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"

#include "support/CoreContext.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using ledger::LineField;

namespace {

class LineEditsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("lned")); }
    void SetUp() override
    {
        ctx.operatorLevel = 4;
        ctx.rights.GenDeleteRecord = true;
        fill();
    }
    // Three lines of customer 15, the third settled.
    static void fill()
    {
        db->reset();
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, XDate, Docno, srvcode, Status, Debit, Credit, xcurr, "
                            "applyx, compromise) VALUES (1, 15, '2026-03-01', 'D1', 1, 'NW', 100, 0, 'LYD', 0, ''), "
                            "(2, 15, '2026-03-02', 'D2', 1, 'NW', 0, 40, 'LYD', 0, ''), "
                            "(3, 15, '2026-03-03', 'D3', 1, 'NW', 0, 60, 'LYD', 1, '000007')"));
    }
};

TEST_F(LineEditsTest, EachColumnReadsItsOwnKind)
{
    struct Case {
        LineField field;
        const char* typed;
        const char* stored;  // what the column then holds; "" : refused, unchanged
    };
    const Case cases[] = {
        {LineField::Remarks, "دفعت نقداً", "دفعت نقداً"},
        {LineField::Debit, "1,250.5", "1250.5000"},
        {LineField::Debit, "12.3456", "12.3460"},
        {LineField::Debit, "abc", ""},
        {LineField::Date, "05/03/2026", "2026-03-05"},
        {LineField::Date, "31/02/2026", ""},
        {LineField::Corrected, "1", "1"},
        {LineField::Settled, "2", ""},
        {LineField::Currency, "usd", "USD"},
        {LineField::Currency, "USDX", ""},
        {LineField::Rate, "4.8525", "4.852500"},
        {LineField::FormerCustomer, "16", "16"},
        {LineField::FormerCustomer, "x16", ""},
    };
    for (const Case& c : cases) {
        const QString column = ledger::fieldColumn(c.field);
        const QString before = rows(QStringLiteral("SELECT %1 FROM agentmove WHERE sn = 1").arg(column)).value(0);
        const auto o = ledger::editCustomerLine(ctx, 1, c.field, QString::fromUtf8(c.typed), 3);
        const QString after = rows(QStringLiteral("SELECT %1 FROM agentmove WHERE sn = 1").arg(column)).value(0);
        if (*c.stored) {
            EXPECT_FALSE(o.refused()) << c.typed;
            EXPECT_EQ(after, QString::fromUtf8(c.stored)) << c.typed;
        } else {
            EXPECT_TRUE(o.refused()) << c.typed;
            EXPECT_EQ(o.message, QString::fromUtf8(ledger::kBadValue)) << c.typed;
            EXPECT_EQ(after, before) << c.typed;
        }
    }
    // The other lines kept theirs; a line that is gone is refused.
    EXPECT_EQ(rows("SELECT Remarks FROM agentmove WHERE sn = 2").value(0), QStringLiteral("NULL"));
    const auto gone = ledger::editCustomerLine(ctx, 99, LineField::Remarks, QStringLiteral("x"), 3);
    ASSERT_TRUE(gone.refused());
    EXPECT_EQ(gone.message, QString::fromUtf8(ledger::kLineGone));
}

TEST_F(LineEditsTest, DeletionIsWholeOrNothing)
{
    // A settled line among them: nothing goes, and the settlement's number is named.
    auto o = ledger::deleteCustomerLines(ctx, {{1, "D1"}, {3, "D3"}}, QStringLiteral("وكالة"));
    ASSERT_TRUE(o.refused());
    EXPECT_TRUE(o.message.contains(QStringLiteral("000007")));
    EXPECT_EQ(rows("SELECT sn FROM agentmove ORDER BY sn"), (QStringList{"1", "2", "3"}));

    o = ledger::deleteCustomerLines(ctx, {{1, "D1"}, {2, "D2"}}, QStringLiteral("وكالة"));
    ASSERT_FALSE(o.refused());
    EXPECT_EQ(o.numbers, 2);
    EXPECT_EQ(rows("SELECT sn FROM agentmove ORDER BY sn"), (QStringList{"3"}));
    EXPECT_EQ(rows("SELECT Operation, details, more1, usn FROM traceop ORDER BY sn"),
              (QStringList{"حذف من كشف حساب|وكالة|D1|1", "حذف من كشف حساب|وكالة|D2|2"}));

    core::Context low = ctx;
    low.operatorLevel = 1;
    EXPECT_TRUE(ledger::deleteCustomerLines(low, {{3, "D3"}}, QStringLiteral("وكالة")).refused());
}

// Who may type over a line or delete one: the level and the right the
// statement's own delete asks. The core refuses the others whatever form
// calls it; a correction that is written leaves its audit row (the line's
// document, the value it had, the value it has, the line's key).
TEST_F(LineEditsTest, OnlyALevel3OperatorWithTheDeleteRightRewritesOrDeletesLines)
{
    struct Case {
        const char* who;
        int level;
        bool deleteRight;
        const char* refusal;  // "" : allowed
    };
    const Case cases[] = {
        {"a level-2 operator with the right", 2, true, ledger::kNoLevel},
        {"a level-3 operator without the right", 3, false, ledger::kNoRight},
        {"a level-3 operator with the right", 3, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        fill();
        core::Context op = ctx;
        op.operatorLevel = c.level;
        op.rights.GenDeleteRecord = c.deleteRight;
        const auto edited = ledger::editCustomerLine(op, 1, LineField::Debit, QStringLiteral("0"), 3);
        const auto deleted = ledger::deleteCustomerLines(op, {{2, "D2"}}, QStringLiteral("وكالة"));
        if (*c.refusal) {
            EXPECT_TRUE(edited.refused());
            EXPECT_EQ(edited.message, QString::fromUtf8(c.refusal));
            EXPECT_TRUE(deleted.refused());
            EXPECT_EQ(deleted.message, QString::fromUtf8(c.refusal));
            EXPECT_EQ(rows("SELECT sn, Debit FROM agentmove ORDER BY sn"),
                      (QStringList{"1|100.0000", "2|0.0000", "3|0.0000"}));
            EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), QStringList{"0"});
        } else {
            EXPECT_FALSE(edited.refused()) << edited.message.toStdString();
            EXPECT_FALSE(deleted.refused()) << deleted.message.toStdString();
            EXPECT_EQ(rows("SELECT sn, Debit FROM agentmove ORDER BY sn"), (QStringList{"1|0.0000", "3|0.0000"}));
            EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn"),
                      (QStringList{"تعديل في كشف حساب Debit|D1|100.0000|0.0000|1", "حذف من كشف حساب|وكالة|D2|0|2"}));
        }
    }
    // A value typed as it stands leaves no audit row.
    fill();
    EXPECT_FALSE(ledger::editCustomerLine(ctx, 1, LineField::Debit, QStringLiteral("100"), 3).refused());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), QStringList{"0"});
}

// A correction and a deletion write the customer ledger through the posting
// layer's own writers, which break where a test asks them to: a failure
// there leaves every line as it was.
TEST_F(LineEditsTest, AFailureAtTheCustomerLedgerLeavesTheLinesAsTheyWere)
{
    const QString all = QStringLiteral("SELECT * FROM agentmove ORDER BY sn");
    const QStringList before = rows(all);
    core::ScopedFaultHook hook([](const QString& step) {
        if (step == QLatin1String("agentmove"))
            throw vdb::DbError(1205, QStringLiteral("HY000"), QStringLiteral("Lock wait timeout exceeded"));
    });
    EXPECT_THROW(ledger::editCustomerLine(ctx, 1, LineField::Debit, QStringLiteral("5"), 3), vdb::DbError);
    EXPECT_THROW(ledger::deleteCustomerLines(ctx, {{1, "D1"}}, QStringLiteral("وكالة")), vdb::DbError);
    EXPECT_EQ(rows(all), before);
}

} // namespace

// A statement shows customer 15's line 1; before its operator saves, another
// workstation moves the line to customer 20 (as a refund's move does),
// gives it another document or another amount. The edit or the delete of
// the line as shown is then refused in words and writes nothing, whichever
// routine makes it: the line is not taken out of customer 20's ledger on
// the word of customer 15's statement. The line as it still stands goes.
TEST_F(LineEditsTest, ALineChangedAfterTheStatementShowedItIsNotWritten)
{
    vdb::Connection other;
    vtest::configure(other, db->name());
    core::Context there = vtest::coreContext(other);
    there.operatorLevel = 4;
    there.rights.GenDeleteRecord = true;

    struct Change {
        const char* what;
        std::function<void()> make;
        const char* refusal;  // the start of the refusal
    };
    const Change changes[] = {
        {"moved to customer 20",
         [&] {
             other.startTransaction();
             ledger::moveCustomerRows(there, ledger::RowSelection::ofRows({1}), {20, QStringLiteral("1120"), "15"});
             other.commit();
         },
         "تم نقل هذا السجل الى الجهة رقم 20 من مستخدم آخر بعد عرضه"},
        {"given another document",
         [&] { ASSERT_TRUE(ledger::editCustomerLine(there, 1, LineField::Document, QStringLiteral("D9"), 3).saved()); },
         "تم تعديل هذا السجل من مستخدم آخر بعد عرضه"},
        {"given another amount",
         [&] { ASSERT_TRUE(ledger::editCustomerLine(there, 1, LineField::Amount, QStringLiteral("70"), 3).saved()); },
         "تم تعديل هذا السجل من مستخدم آخر بعد عرضه"},
    };
    struct Write {
        const char* how;
        std::function<core::Outcome<>()> save;
    };
    const ledger::ShownLine shown{15, QStringLiteral("D1"), money::Amount()};
    const Write writes[] = {
        {"an edit", [&] { return ledger::editCustomerLine(ctx, 1, shown, LineField::Remarks, QStringLiteral("x"), 3); }},
        {"a delete of two lines, listed in descending order",
         [&] {
             const auto o = ledger::deleteCustomerLines(ctx, {{2, "D2", ledger::ShownLine{15, "D2", {}}}, {1, "D1", shown}},
                                                        QStringLiteral("وكالة"));
             return o.refused() ? core::Outcome<>::refusedAs(o) : core::Outcome<>::done({});
         }},
        {"a delete of the one line",
         [&] {
             return ledger::deleteLedgerLine(ctx, ledger::SettlementBook::Customer, 1, shown,
                                             QStringLiteral("حذف من كشف حساب"), QStringLiteral("وكالة"), "D1");
         }},
    };
    for (const Change& c : changes)
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(c.what) + ", then " + w.how);
            fill();
            c.make();
            const QStringList before = rows("SELECT sn, agentid, Docno, IFNULL(amount, 0), IFNULL(Remarks, '') "
                                            "FROM agentmove ORDER BY sn");
            const QStringList traced = rows("SELECT COUNT(*) FROM traceop");
            const auto o = w.save();
            ASSERT_TRUE(o.refused());
            EXPECT_TRUE(o.message.startsWith(QString::fromUtf8(c.refusal))) << o.message.toStdString();
            EXPECT_EQ(rows("SELECT sn, agentid, Docno, IFNULL(amount, 0), IFNULL(Remarks, '') FROM agentmove "
                           "ORDER BY sn"),
                      before);
            EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), traced);
        }
    // Unchanged, the line as shown is written.
    for (const Write& w : writes) {
        SCOPED_TRACE(w.how);
        fill();
        EXPECT_FALSE(w.save().refused());
        EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE sn = 1 AND IFNULL(Remarks, '') = ''"), QStringList{"0"});
    }
}
