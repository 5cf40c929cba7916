// A ticket number looked up in the customer ledger and the invoice lines:
// found in both, in the ledger only, nowhere, and with no airline given.
// The customer is the one the ticket's own rows name (its services' rows,
// or a row before service serials that carries its carrier), never the
// customer of another document or another carrier's ticket of the number.
#include "tickets/core/TicketLookup.h"

#include "support/CoreContext.h"

#include <gtest/gtest.h>

using namespace tickets;

namespace {

class TicketLookupTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("tkl"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'ALFA', '1201012'), "
                            "('13', 'BETA', '1201013'), ('14', 'GAMMA', '1201014')"));
        // The carriers' tickets: 148's and 065's of the same number.
        exec(QStringLiteral("INSERT INTO foreigntrans (sn, docno, carrier, status) VALUES "
                            "(1, '1234567890', '148', 'NW'), (2, '5555555555', '148', 'NW'), "
                            "(3, '1234567890', '065', 'NW')"));
        exec(QStringLiteral(
            "INSERT INTO agentmove (agentid, docno, usn, airlineid, srvcode) VALUES "
            // Another document of BETA's under the same number, written first.
            "(13, '1234567890', 0, '', 4), "
            "(12, '1234567890', 1, '148', 1), (14, '1234567890', 3, '065', 1), (13, '5555555555', 2, '148', 1), "
            // A ticket's row written before service serials.
            "(13, '7777777777', 0, '148', 1)"));
        exec(QStringLiteral("INSERT INTO invdetails (invno, docno) VALUES (77, '148-1234567890'), (78, '148-9')"));
    }
};

TEST_F(TicketLookupTest, ATicketIsFoundInTheLedgerAndTheInvoices)
{
    const struct {
        const char *airline, *ticket;
        const char *customer, *name;  // nullptr: not in any ledger
        int invoice;                  // 0: no invoice found
    } cases[] = {
        {"148", "1234567890", "12", "ALFA", 77},  // the ticket's own row, not the other document's
        {"065", "1234567890", "14", "GAMMA", 0},  // another carrier's ticket of the number
        {"", "1234567890", "12", "ALFA", 0},      // no airline: any carrier's; "-1234567890" is no invoice line
        {"148", "5555555555", "13", "BETA", 0},   // in the ledger, never invoiced
        {"148", "7777777777", "13", "BETA", 0},   // a row before service serials, by its carrier
        {"065", "5555555555", nullptr, nullptr, 0},  // no such ticket of this carrier
        {"148", "9", nullptr, nullptr, 0},        // invoiced but in no ledger: not looked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.airline) + "/" + c.ticket);
        const TicketLookup t = lookUpTicket(ctx, QString::fromLatin1(c.airline), QString::fromLatin1(c.ticket));
        if (!c.customer) {
            EXPECT_FALSE(t.customerNo);
            EXPECT_FALSE(t.invoiceNo);
            continue;
        }
        ASSERT_TRUE(t.customerNo);
        EXPECT_EQ(*t.customerNo, QString::fromLatin1(c.customer));
        EXPECT_EQ(*t.customerName, QString::fromLatin1(c.name));
        EXPECT_EQ(t.invoiceNo.value_or(0), c.invoice);
    }
}

} // namespace
