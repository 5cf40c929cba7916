// The date every document's save keeps, asked of the saves themselves, as a
// caller that never came through a date box would: a date decades ahead ("85"
// read as 2085), of the last century, or more than a year after the server's
// day is refused in the words the date boxes use, and nothing is written.
#include "cash/core/BankFees.h"
#include "cash/core/CustodySettlement.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/CreditInvoice.h"
#include "invoicing/core/HotelInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "ledger/core/JournalEntry.h"
#include "ledger/core/OpeningBalances.h"
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "platform/clock/DocumentDates.h"
#include "services/core/MoveServices.h"
#include "services/core/SaveService.h"
#include "settlements/core/InvoiceClaims.h"
#include "settlements/core/Notes.h"
#include "settlements/core/ServiceClaims.h"
#include "tickets/core/RefundRequests.h"
#include "tickets/core/TicketRequests.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/ReceiptSave.h"
#include "support/CoreContext.h"
#include "support/WorkedReceipt.h"
#include "support/WorkedSale.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <exception>
#include <functional>
#include <optional>

namespace {

// The server's day of these tests: 16/12/2026 (the clock at 08:00 UTC).
const QDate kServerDay(2026, 12, 16);

// What a save answered, whatever its numbers.
struct Answer {
    bool refused = false;
    QString message;
};

template <class Outcome>
Answer answerOf(const Outcome& o)
{
    return {o.refused(), o.message};
}

class DocumentDatesTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ddat"));
        exec(QStringLiteral(
            "INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011001')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011001', 'شركة النخيل', 6), "
                            "('111011001', 'الخزينة', 6), ('311011001', 'رأس المال', 6)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        ctx = vtest::coreContext(*company);
        // The administrator: his vouchers and invoices keep the date he gives.
        ctx.rights.IsVantoroAdmin = true;
        vclock::setOverride(QDateTime(kServerDay, QTime(8, 0), QTimeZone::utc()));
    }
    void TearDown() override { vclock::clearOverride(); }
};

// Each document's save, handed a date beyond the documents' reach, refuses
// it in the date box's own words and writes nothing; a date within the
// reach (a year after the server's day at the latest) is not refused for
// its date.
TEST_F(DocumentDatesTest, ADocumentDatedBeyondTheReachIsRefusedByItsSave)
{
    const auto a = [](const char* t) { return *money::Amount::parse(QString::fromLatin1(t), 3); };
    const struct {
        const char* document;
        std::function<Answer(const QDate&)> save;
    } documents[] = {
        {"journal entry",
         [](const QDate& d) {
             return answerOf(journal::saveNewEntry(ctx, journal::scratchNames(QStringLiteral("01")).lines,
                                                   {d, QStringLiteral("قيد")}));
         }},
        {"opening balance",
         [](const QDate& d) {
             openbal::Input in;
             in.party = openbal::Party::Customer;
             in.partyNo = QStringLiteral("12");
             in.date = d;
             in.xcurr = QStringLiteral("LYD");
             in.rate = money::Rate::one();
             in.amountText = QStringLiteral("100");
             in.offsetAccno = QStringLiteral("311011001");
             return answerOf(openbal::save(ctx, in));
         }},
        {"bank fee",
         [](const QDate& d) {
             cash::NewBankFee n;
             n.date = d;
             return answerOf(cash::saveBankFee(ctx, n));
         }},
        {"custody settlement line",
         [a](const QDate& d) {
             custody::LineInput in;
             in.custodyAccountName = QStringLiteral("عهدة");
             in.date = d;
             in.amountText = QStringLiteral("10");
             in.amount = a("10");
             return answerOf(custody::addLine(ctx, in));
         }},
        {"custody settlement",
         [](const QDate& d) {
             return answerOf(custody::saveSettlement(ctx, {d, {custody::Line{}}}));
         }},
        {"credit note",
         [](const QDate& d) {
             settlements::NoteInput in;
             in.date = d;
             return answerOf(settlements::issueNote(ctx, in));
         }},
        {"service",
         [](const QDate& d) {
             services::NewService s = vtest::workedSale();
             s.date = d;
             return answerOf(services::saveNewService(ctx, s));
         }},
        {"receipt",
         [](const QDate& d) {
             vouchers::NewReceipt n = vtest::workedReceipt(d);
             return answerOf(vouchers::saveReceipt(ctx, n));
         }},
        {"payment",
         [](const QDate& d) {
             vouchers::NewPayment n;
             n.date = d;
             return answerOf(vouchers::savePayment(ctx, n));
         }},
        {"cash sale",
         [](const QDate& d) {
             invoicing::CashSale s;
             s.date = d;
             return answerOf(invoicing::saveCashSale(ctx, s));
         }},
        {"credit invoice",
         [](const QDate& d) {
             invoicing::CreditInvoice inv;
             inv.date = d;
             return answerOf(invoicing::saveCreditInvoice(ctx, inv));
         }},
        {"hotel invoice",
         [](const QDate& d) {
             invoicing::HotelInvoice inv;
             inv.xdate = d;
             inv.custname = QStringLiteral("شركة النخيل");
             return answerOf(invoicing::saveHotelInvoice(ctx, inv));
         }},
        {"built invoice",
         [](const QDate& d) {
             invoicing::BuilderInvoice inv;
             inv.xdate = d;
             inv.custname = QStringLiteral("شركة النخيل");
             return answerOf(invoicing::saveBuilderInvoice(ctx, inv));
         }},
        {"ticket request line",
         [](const QDate& d) {
             tickets::RequestLineInput in;
             in.date = d;
             return answerOf(tickets::addRequestLine(ctx, in));
         }},
        {"claim of services",
         [](const QDate& d) { return answerOf(claims::saveServiceClaim(ctx, {d, 12, {}, {}})); }},
        {"claim of invoices",
         [](const QDate& d) { return answerOf(claims::saveInvoiceClaim(ctx, {d, 12, {}})); }},
        {"claim of invoices modified",
         [](const QDate& d) { return answerOf(claims::modifyInvoiceClaim(ctx, 1, {d, 12, {}})); }},
        {"refund request",
         [](const QDate& d) {
             tickets::RfRequestHeader h;
             h.date = d;
             return answerOf(tickets::saveRefundRequest(ctx, h));
         }},
        {"carried settlement difference",
         [](const QDate& d) {
             ledger::CarryRequest c;
             c.settlement.book = ledger::SettlementBook::Invoice;
             c.date = d;
             return answerOf(ledger::carryDifference(ctx, c));
         }},
        {"services moved to another customer",
         [](const QDate& d) {
             services::MoveTarget t;
             t.customerNo = QStringLiteral("12");
             t.date = d;
             return answerOf(services::moveServices(ctx, QStringLiteral("tempnoft01"), t));
         }},
    };
    const QDate beyond[] = {{2085, 3, 15}, {1985, 3, 15}, {1999, 12, 31}, {2027, 12, 17}};
    for (const auto& doc : documents) {
        for (const QDate& d : beyond) {
            SCOPED_TRACE(std::string(doc.document) + " " + d.toString(Qt::ISODate).toStdString());
            try {
                const Answer r = doc.save(d);
                EXPECT_TRUE(r.refused);
                EXPECT_EQ(r.message, vclock::farDateRefusal(d, kServerDay));
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the save went on past its date: " << e.what();
            }
        }
    }
    for (const char* table : {"details", "agentmove", "vendorstatment", "invmovement", "invoices", "foreigntrans",
                              "receipt", "paidout", "crdbtlist", "tktrequest", "invrequests", "rflist",
                              "traceop"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), QStringList{"0"})
            << table;
    // The reach's own ends are a document's dates: a save goes on past them
    // (to its other checks, or to tables these saves were not given).
    for (const auto& doc : documents) {
        for (const QDate& d : {QDate(2000, 1, 1), QDate(2027, 12, 16)}) {
            SCOPED_TRACE(std::string(doc.document) + " " + d.toString(Qt::ISODate).toStdString());
            std::optional<Answer> r;
            try {
                r = doc.save(d);
            } catch (const std::exception&) {
            }
            if (r) {
                EXPECT_NE(r->message, vclock::farDateRefusal(d, kServerDay));
            }
        }
    }
}

// A modification keeps the date its document was saved with, whatever its
// age: only a date the clerk moved is held to the documents' reach. A
// journal entry of 1999 is corrected within its month; moved to 2085 it is
// refused. So is a claim of invoices.
TEST_F(DocumentDatesTest, AModificationIsHeldToTheReachOnlyForADateItMoves)
{
    const journal::Scratch s = journal::scratchNames(QStringLiteral("01"));
    journal::ensureScratchTables(*company, s);
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, glxcurr, xcurr, xrate, "
                        "amount) VALUES (4, '12', '1999', '1999-12-20', '111011001', 100, 0, 'LYD', 'LYD', 1, 100), "
                        "(4, '12', '1999', '1999-12-20', '311011001', 0, 100, 'LYD', 'LYD', 1, 100)"));
    const journal::EntryKey old{4, QStringLiteral("12"), QStringLiteral("1999")};
    ASSERT_EQ(journal::loadEntry(ctx, s.modify, old).lines, 2);
    const struct {
        QDate date;
        bool refused;
    } cases[] = {{{1999, 12, 21}, false}, {{2085, 12, 21}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const journal::Outcome r = journal::saveModifiedEntry(ctx, s.modify, old, {c.date, QStringLiteral("تصحيح")});
        EXPECT_EQ(r.refused(), c.refused) << r.message.toStdString();
        if (c.refused) {
            EXPECT_EQ(r.message, vclock::farDateRefusal(c.date, kServerDay));
        }
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT xdate FROM details WHERE madeen + daeen <> 0")),
              QStringList{"1999-12-21"});

    // A claim of invoices of 1999 is written again with its own date (it
    // goes on to its lines, none chosen here); moved to 2085 it is refused.
    exec(QStringLiteral("INSERT INTO invrequests (requestno, requestdate, agentid, invoiceno) VALUES "
                        "(6, '1999-12-20', 12, 1)"));
    for (const QDate& d : {QDate(1999, 12, 20), QDate(2085, 12, 20)}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        std::optional<Answer> r;
        try {
            r = answerOf(claims::modifyInvoiceClaim(ctx, 6, {d, 12, {}}));
        } catch (const std::exception&) {
        }
        if (d.year() == 2085) {
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->refused);
            EXPECT_EQ(r->message, vclock::farDateRefusal(d, kServerDay));
        } else if (r) {
            EXPECT_NE(r->message, vclock::farDateRefusal(d, kServerDay));
        }
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT requestdate FROM invrequests")), QStringList{"1999-12-20"});
}

} // namespace
