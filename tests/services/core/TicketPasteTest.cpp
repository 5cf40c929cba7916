// The look-ups of a ticket paste on test databases: the vendor by the
// agent's IATA number and the issuing staff member by the booking mail's
// agent sign.
#include "services/core/TicketPaste.h"
#include "support/Printing.h"
#include "support/StaffTest.h"

#include <gtest/gtest.h>

using tickets::PasteVendor;

namespace {

class TicketPasteTest : public vtest::StaffTest {
protected:
    static void SetUpTestSuite() { startStaffSuite(QStringLiteral("tpaste"), QStringLiteral("tpstaff")); }
    void SetUp() override
    {
        db->reset();
        clearStaff();
    }
};

TEST_F(TicketPasteTest, VendorByIataNumber)
{
    exec(QString::fromUtf8("insert into vendors (code, vendorName, GLaccno, iatano) values "
                           "(148, 'الخطوط الليبية', '2110148', '76212345'),"
                           "(90, 'شركة الوسيط', '2110090', '76212345'),"
                           "(626, 'البراق', '2110626', '76299999'),"
                           "(5, 'بدون رقم', '2110005', '0')"));
    const std::optional<PasteVendor> found = tickets::vendorByIata(ctx, QStringLiteral(" 76212345 "));
    ASSERT_TRUE(found);
    // Two vendors carry the number: the lowest vendor number, every time.
    EXPECT_EQ(found->code, "90");
    EXPECT_EQ(found->name, QString::fromUtf8("شركة الوسيط"));
    EXPECT_EQ(found->glAccount, "2110090");
    EXPECT_EQ(tickets::vendorByIata(ctx, QStringLiteral("76299999"))->code, "626");
    EXPECT_FALSE(tickets::vendorByIata(ctx, QStringLiteral("11111111")));
    EXPECT_FALSE(tickets::vendorByIata(ctx, QString()));
}

TEST_F(TicketPasteTest, StaffSignByAgentSign)
{
    staffExec(QStringLiteral("insert into operators (id, userid, usersign, username, vrsyl) values "
                             "(1, '0007', 'KA', 'Khaled', 'TIPAG01X'), (2, '0008', 'MS', 'Mona', 'TIPAG01'),"
                             "(3, '0009', 'SA', 'Salem', NULL)"));
    staffExec(QStringLiteral("insert into login (id, userid, username, usersign, vrsyl) values "
                             "(1, '0001', 'Admin', 'AH', 'BENAG7'), (2, '0002', 'Other', 'OT', 'TIPAG01')"));
    const struct {
        const char* agent;
        const char* sign;
    } cases[] = {
        {"TIPAG01", "KA"},  // both staff rows begin with it: the first wins
        {"TIPAG01X", "KA"},
        {"BENAG7", "AH"},   // no staff member: the operators are asked
        {"BEN", "AH"},
        {"MISAG2", ""},
        {"", ""},           // no agent sign matches nobody, not everybody
        {"%", ""},          // a wildcard in the mail is text
        {"TIP_G01", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tickets::staffSignForAgent(*ops, QString::fromLatin1(c.agent)), QString::fromLatin1(c.sign))
            << c.agent;
}

} // namespace
