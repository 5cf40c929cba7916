// A ticket number looked up in the customer ledger and the invoice lines:
// found in both, in the ledger only, nowhere, and with no airline given.
// The customer is the one the ticket's own rows name (its services' rows,
// or a row before service serials that carries its carrier), never the
// customer of another document or another carrier's ticket of the number.
// The invoice is the live one whose line bills the ticket: the line keeps
// the ticket's number and its carrier apart (the carrier as the cashier
// file's number, "65" for "065"), and the service's key.
#include "tickets/core/TicketLookup.h"

#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CreditInvoice.h"
#include "platform/clock/Clock.h"
#include "services/core/SaveService.h"
#include "support/CoreContext.h"
#include "support/WorkedSale.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace tickets;

namespace {

class TicketLookupTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("tkl"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'ALFA', '1201012'), "
                            "('13', 'BETA', '1201013'), ('14', 'GAMMA', '1201014')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الليبية', '211011001')"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma01 LIKE temproforma"));
        vtest::seedWorkedSaleReferences(exec);
        db->keepRows();
    }
    void SetUp() override
    {
        ctx.places = 3;
        ctx.operatorLevel = 4;
        vclock::setOverride(QDateTime(vtest::kWorkedSaleDate, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
    }
    void TearDown() override { vclock::clearOverride(); }

    // The ledger and invoice lines of the table's cases, as the program
    // writes them: the carriers' tickets (148's and 065's of one number),
    // their ledger rows, rows before service serials, and invoice lines
    // each keeping the ticket's number, its carrier and its service's key.
    static void seedLines()
    {
        exec(QStringLiteral("INSERT INTO foreigntrans (sn, docno, carrier, status) VALUES "
                            "(1, '1234567890', '148', 'NW'), (2, '5555555555', '148', 'NW'), "
                            "(3, '1234567890', '065', 'NW'), (4, '6666666666', '148', 'NW')"));
        exec(QStringLiteral(
            "INSERT INTO agentmove (agentid, docno, usn, airlineid, srvcode) VALUES "
            // Another document of BETA's under the same number, written first.
            "(13, '1234567890', 0, '', 4), "
            "(12, '1234567890', 1, '148', 1), (14, '1234567890', 3, '065', 1), (13, '5555555555', 2, '148', 1), "
            "(12, '6666666666', 4, '148', 1), "
            // Tickets' rows written before service serials.
            "(13, '7777777777', 0, '148', 1), (14, '8888888888', 0, '065', 1)"));
        exec(QStringLiteral(
            "INSERT INTO invdetails (invno, docno, airlineid, usn, status) VALUES "
            // 148's ticket billed by its service's key; a line of another
            // document that only carries the number's text.
            "(76, '148-1234567890', '', 0, 1), (77, '1234567890', '148', 1, 1), "
            // 065's ticket of the same number, on an invoice since voided.
            "(79, '1234567890', '65', 3, 0), "
            // Another carrier's line of a ticket never invoiced.
            "(81, '5555555555', '65', 0, 1), "
            // Voided, then billed again.
            "(83, '6666666666', '148', 4, 0), (84, '6666666666', '148', 4, 1), "
            // Lines before lines kept the key, by the carrier.
            "(80, '7777777777', '148', 0, 1), (82, '8888888888', '65', 0, 1), "
            // Invoiced, but in no ledger.
            "(78, '9', '148', 0, 1)"));
    }
};

TEST_F(TicketLookupTest, ATicketIsFoundInTheLedgerAndTheInvoices)
{
    seedLines();
    const struct {
        const char *airline, *ticket;
        const char *customer, *name;  // nullptr: not in any ledger
        int invoice;                  // 0: no invoice found
    } cases[] = {
        {"148", "1234567890", "12", "ALFA", 77},  // the ticket's own row and line, not the other document's
        {"065", "1234567890", "14", "GAMMA", 0},  // another carrier's ticket of the number, its invoice voided
        {"", "1234567890", "12", "ALFA", 77},     // no airline: any carrier's
        {"148", "5555555555", "13", "BETA", 0},   // in the ledger, never invoiced (another carrier's line)
        {"148", "6666666666", "12", "ALFA", 84},  // voided and billed again: the live invoice
        {"148", "7777777777", "13", "BETA", 80},  // rows before service serials, by the carrier
        {"065", "8888888888", "14", "GAMMA", 82}, // the carrier typed "065", kept "65" by the line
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

// The road a clerk takes: the ticket registered, then billed on a credit
// invoice from the cashier file. The look-up names that invoice.
TEST_F(TicketLookupTest, ARegisteredTicketNamesTheCreditInvoiceThatBilledIt)
{
    services::NewService sale = vtest::workedSale();
    sale.customerNo = QStringLiteral("12");
    sale.customerName = QStringLiteral("ALFA");
    sale.customerAccount = QStringLiteral("1201012");
    const services::SaveOutcome saved = services::saveNewService(ctx, sale);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();

    invoicing::CashierFileFilter f;
    f.from = f.to = vtest::kWorkedSaleDate;
    f.currency = QStringLiteral("LYD");
    f.custid = 12;
    const QList<invoicing::CashierFileRow> items = invoicing::cashierRows(ctx, f);
    ASSERT_EQ(items.size(), 1);
    const invoicing::CashierInvoiceResult chosen =
        invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::Credit, items, true);
    ASSERT_TRUE(chosen.saved()) << chosen.message.toStdString();
    invoicing::CreditInvoice inv;
    inv.custid = 12;
    inv.custname = QStringLiteral("ALFA");
    inv.custAccount = QStringLiteral("1201012");
    inv.currency = QStringLiteral("LYD");
    inv.rate = money::Rate::one();
    inv.chosenRows = chosen.numbers.ledgerRows;
    const invoicing::CreditResult billed = invoicing::saveCreditInvoice(ctx, inv);
    ASSERT_TRUE(billed.saved()) << billed.message.toStdString();

    const TicketLookup t = lookUpTicket(ctx, sale.carrier, sale.docno);
    ASSERT_TRUE(t.customerNo);
    EXPECT_EQ(*t.customerNo, QStringLiteral("12"));
    EXPECT_EQ(t.invoiceNo.value_or(0), billed.numbers.invno);
}

} // namespace
