// A ticket number looked up in the customer ledger and the invoice lines:
// found in both, in the ledger only, nowhere, and with no airline given.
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
                            "('13', 'BETA', '1201013')"));
        exec(QStringLiteral("INSERT INTO agentmove (agentid, docno) VALUES (12, '1234567890'), (13, '1234567890'), "
                            "(13, '5555555555')"));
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
        {"148", "1234567890", "12", "ALFA", 77},  // the first ledger row of the two
        {"", "1234567890", "12", "ALFA", 0},      // no airline: "-1234567890" is no invoice line
        {"148", "5555555555", "13", "BETA", 0},   // in the ledger, never invoiced
        {"148", "9", nullptr, nullptr, 0},        // invoiced but in no ledger: not looked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticket);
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
