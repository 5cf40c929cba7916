// The lists the service registration form loads when it opens, read from a
// test company database and a test staff database: what each offers, in
// which order, and what it leaves out.
#include "services/core/RegistrationLists.h"
#include "support/Printing.h"
#include "support/StaffTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using registration::ListItem;

namespace registration {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ListItem. A failed comparison then prints an item as value=text in UTF-8, such as 3 and the
// service's Arabic name, instead of raw bytes.
void PrintTo(const ListItem& item, std::ostream* os)
{
    *os << item.value.toStdString() << '=' << item.text.toStdString();
}
} // namespace registration

namespace {

// Company rows go through db, exec and ctx, staff rows through staff, staffExec and ops. The tests
// compare whole lists, so each one starts from emptied tables and inserts just the rows it expects
// to see.
class RegistrationListsTest : public vtest::StaffTest {
protected:
    static void SetUpTestSuite() { startStaffSuite(QStringLiteral("reglists"), QStringLiteral("regstaff")); }
    void SetUp() override
    {
        db->reset();
        exec(QStringLiteral("DELETE FROM services"));
        clearStaff();
    }

    // The table of payment types comes with the service records; until a
    // database has it, its list is not checked.
    static bool havePaymentTypes()
    {
        // Asks the server's catalogue for the table in the current database, so a missing table
        // gives an empty result instead of the error that a select on it would raise.
        return !rows(QStringLiteral("select table_name from information_schema.tables where table_schema = "
                                    "database() and table_name = 'paytypes'"))
                    .isEmpty();
    }
};

TEST_F(RegistrationListsTest, CurrenciesInTheirListOrder)
{
    EXPECT_EQ(registration::currencies(ctx), QStringList());
    // The rows go in out of order, and one has sn 10. A numeric sort puts TND last; a sort by text
    // would place 10 between 1 and 2 and give LYD, TND, EUR, USD.
    exec(QStringLiteral("insert into currnsz (xcurr, sn) values ('USD', 3), ('LYD', 1), ('EUR', 2), ('TND', 10)"));
    EXPECT_EQ(registration::currencies(ctx), (QStringList{"LYD", "EUR", "USD", "TND"}));
}

TEST_F(RegistrationListsTest, ServicesOfTheRegistrationFormOnlyTicketFirst)
{
    // Only catag 1 is offered, so codes 40 (catag 0) and 41 (catag 2) must be missing. The order
    // follows sn, giving 1, 3, 13; sorting the codes as text would give 1, 13, 3.
    exec(QString::fromUtf8("insert into services (servcode, servname, catag, sn) values "
                           "(13, 'تأشيرات', 1, 3), (1, 'تذاكر طيران', 1, 1), (3, 'حجز فنادق', 1, 2),"
                           "(40, 'خدمة داخلية', 0, 0), (41, 'خدمة أخرى', 2, 4)"));
    const QList<ListItem> expected{
        {"1", QString::fromUtf8("تذاكر طيران")},
        {"3", QString::fromUtf8("حجز فنادق")},
        {"13", QString::fromUtf8("تأشيرات")},
    };
    EXPECT_EQ(registration::services(ctx), expected);
}

TEST_F(RegistrationListsTest, IssuingSignsOfStaffAndOperatorsFromTheStaffDatabase)
{
    // The sign typed as 'ka' must come back as KA. MS stands in both operators and login and may
    // appear once, and the login row with an empty sign adds nothing.
    staffExec(QStringLiteral("insert into operators (userid, usersign, username, officeID) values "
                             "('0007', 'ka', 'Khaled', 1), ('0008', 'MS', 'Mona', 2)"));
    staffExec(QStringLiteral("insert into login (userid, username, usersign) values ('0001', 'Admin', 'AH'),"
                             " ('0002', 'No sign', ''), ('0003', 'Also staff', 'MS')"));
    const QStringList expected{"AH", "KA", "MS"};
    // Named as the configuration names it, and unnamed on its own connection.
    EXPECT_EQ(registration::issuingSigns(*ops, staff->name()), expected);
    EXPECT_EQ(registration::issuingSigns(*ops, QString()), expected);
    // The staff database may be another than the connection's.
    vdb::Connection other;
    // This connection is opened on the company database, so the signs can be found only when the
    // query qualifies its tables with the staff database's name.
    vtest::configure(other, db->name());
    EXPECT_EQ(registration::issuingSigns(other, staff->name()), expected);
}

TEST_F(RegistrationListsTest, StaffDatabaseNameIsNeverPastedAsText)
{
    // A database name cannot be bound as a statement parameter, so it has to be checked before it
    // goes into the SQL. These names carry a semicolon, a backtick, a dot and a quote, and each
    // must throw before a query is built from it.
    for (const char* name : {"vtx; drop table operators", "vtx`.login --", "a.b", "vtx'"})
        EXPECT_THROW(registration::issuingSigns(*ops, QString::fromLatin1(name)), std::invalid_argument) << name;
    // SetUp emptied operators, so a count of 0 shows the table still exists; had it been dropped,
    // this query would fail.
    EXPECT_EQ(vtest::rows(staff->name(), QStringLiteral("select count(*) from operators")), QStringList{"0"});
}

TEST_F(RegistrationListsTest, ProposedTrNumberIsTheNextFreeAndNotClaimed)
{
    EXPECT_EQ(registration::proposedTrNumber(ctx), "000001");
    // The proposal is the highest number plus one: 41 gives 42, although 7 was inserted last and
    // lower numbers are free. It is padded with zeros to six digits.
    exec(QStringLiteral("insert into trsn (trsn) values (41), (7)"));
    EXPECT_EQ(registration::proposedTrNumber(ctx), "000042");
    // Opening the form twice proposes the same number: nothing is recorded.
    EXPECT_EQ(registration::proposedTrNumber(ctx), "000042");
    EXPECT_EQ(rows(QStringLiteral("select count(*) from trsn")), QStringList{"2"});
}

TEST_F(RegistrationListsTest, AClaimedTrNumberIsWrittenWithItsAuditRowOrNotAtAll)
{
    clear({"traceop"});
    // The last text is an Arabic-Indic seven. It is a digit to Unicode but not an ASCII one, and
    // it is refused like the empty and the mixed text.
    for (const char* text : {"", "12a", "٧"}) {
        SCOPED_TRACE(text);
        const core::Outcome<> r = registration::claimTrNumber(ctx, QString::fromUtf8(text), 0);
        EXPECT_TRUE(r.refused());
        EXPECT_EQ(r.message, QStringLiteral("رقم طلب الاصدار غير صحيح"));
        EXPECT_EQ(r.focus, "edttr");
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from trsn")), QStringList{"0"});

    // The number is stored as 7 without its zeros, while the audit row keeps the text as typed.
    // The last argument, 41, ends up in the audit row's usn.
    EXPECT_TRUE(registration::claimTrNumber(ctx, QStringLiteral("000007"), 41).saved());
    EXPECT_EQ(rows(QStringLiteral("select trsn from trsn")), QStringList{"7"});
    EXPECT_EQ(rows(QStringLiteral("select operation, details, more1, more2, usn from traceop")),
              QStringList{"TR|Increase TR|000007|0|41"});
    // Claimed meanwhile by another workstation: refused on the box, as an
    // answer rather than a raw server error, and no audit row tells of a
    // claim that did not happen.
    const core::Outcome<> taken = registration::claimTrNumber(ctx, QStringLiteral("7"), 0);
    // "7" and the earlier "000007" are the same number once read, so the second claim collides.
    EXPECT_TRUE(taken.refused());
    EXPECT_EQ(taken.message, QStringLiteral("رقم طلب الاصدار مستخدم من قبل"));
    EXPECT_EQ(taken.focus, "edttr");
    EXPECT_EQ(taken.severity, core::Severity::Error);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from traceop")), QStringList{"1"});
}

TEST_F(RegistrationListsTest, PaymentTypesOfferedInIdOrder)
{
    if (!havePaymentTypes())
        GTEST_SKIP() << "no paytypes table in the company scripts yet";
    clear({"paytypes"});
    // Status 0 hides a type, while 1 and 2 both leave it on offer. Ids go in as 2, 1, 3, 4 so that
    // insertion order cannot pass for id order.
    exec(QString::fromUtf8("insert into paytypes (payid, payname, status) values "
                           "(2, 'آجل', 1), (1, 'نقدا', 1), (3, 'صك', 0), (4, 'بطاقة', 2)"));
    const QList<ListItem> expected{
        {"1", QString::fromUtf8("نقدا")},
        {"2", QString::fromUtf8("آجل")},
        {"4", QString::fromUtf8("بطاقة")},
    };
    EXPECT_EQ(registration::paymentTypes(ctx), expected);
}

TEST_F(RegistrationListsTest, OpeningTwiceGivesTheSameLists)
{
    exec(QStringLiteral("insert into currnsz (xcurr, sn) values ('LYD', 1), ('USD', 2)"));
    exec(QString::fromUtf8("insert into services (servcode, servname, catag, sn) values (1, 'تذاكر طيران', 1, 1)"));
    staffExec(QStringLiteral("insert into operators (userid, usersign, username, officeID) values ('0007', 'KA', 'K', 1)"));
    if (!havePaymentTypes()) {
        // Until the payment types have their table, the rest is checked alone.
        EXPECT_THROW(registration::openingLists(ctx, *ops, staff->name(), false), vdb::DbError);
        return;
    }
    // Neither call claims a number, so trNumber must match as well. If opening recorded the
    // proposal, the second call would come back one higher.
    const registration::OpeningLists first = registration::openingLists(ctx, *ops, staff->name(), false);
    const registration::OpeningLists second = registration::openingLists(ctx, *ops, staff->name(), false);
    EXPECT_EQ(first.currencies, second.currencies);
    EXPECT_EQ(first.services, second.services);
    EXPECT_EQ(first.issuingSigns, second.issuingSigns);
    EXPECT_EQ(first.paymentTypes, second.paymentTypes);
    EXPECT_EQ(first.trNumber, second.trNumber);
    // Pins the content too, because two equally empty results would pass the comparisons above.
    EXPECT_EQ(first.currencies, (QStringList{"LYD", "USD"}));
}

TEST_F(RegistrationListsTest, SaleRateIsTypedWithTheRightOrInInstallation82)
{
    // Either condition is enough by itself: the right in installation 35, or installation 82
    // without the right. Only the case with neither is refused.
    EXPECT_FALSE(registration::saleRateEditable(false, 35));
    EXPECT_TRUE(registration::saleRateEditable(true, 35));
    EXPECT_TRUE(registration::saleRateEditable(false, 82));
    EXPECT_TRUE(registration::saleRateEditable(true, 82));
    EXPECT_EQ(registration::kStartRate, "1.000000");
}

} // namespace
