// A refund paid by a paid refund, in cash or on account, is billed on no
// invoice afterwards: the road on account stamps its cashier item paid (its
// own returns invoice billed it) without marking it invoiced, and every
// road that takes cashier items (the cashier file's buttons, the picker,
// the credit invoice, the cash sale, the builder, the hotel invoice, an
// invoice's modification) refuses it by name with nothing written, also
// when the payment and the invoice are saved at the same moment.
#include "invoicing/core/CashSale.h"
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CashierSearch.h"
#include "invoicing/core/CreditInvoice.h"
#include "invoicing/core/HotelInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceChange.h"
#include "invoicing/core/InvoiceRecords.h"
#include "invoicing/core/PaidRefund.h"
#include "platform/clock/Clock.h"
#include "shell/core/RowWriters.h"
#include "support/CoreContext.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <iostream>
#include <string>

using money::Amount;
using money::Rate;
using namespace invoicing;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

const QDate March10(2025, 3, 10);
const QString kRefund = QStringLiteral("148-1000000401");
// The refusal of a save that would bill the refund paid.
const QString kPaidRefusal = QStringLiteral("تم سداد هذا الترجيع سابقاً، لا يمكن فوترته مرة اخرى 148-1000000401");

class RefundBilledOnceTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rbo"));
        // Customer 2 keeps his local-currency number (52) for the hotel
        // invoice's service charge.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient, LYDAgencyID) VALUES "
                            "('2', 'شركة السلام', '1201002', 0, '52'), ('52', 'شركة السلام دينار', '1201052', 0, NULL)"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('1201002', 'شركة السلام', 6), ('1201052', 'شركة السلام دينار', 6)"));
        exec(QStringLiteral("DELETE FROM services"));
        exec(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES (1, 'تذاكر طيران', 1, 1), "
                            "(3, 'حجز فندقي', 1, 2)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma01 LIKE temproforma"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempurchproforma01 LIKE tempurchproforma"));
        scratchTable(ctx);
        hotelLineTable(ctx);
        db->keepRows();
    }

    // Customer 2's refund of 340 (service 401, approved in his ledger) and
    // his two sales of 340 (501, 502), open in the cashier file.
    void SetUp() override
    {
        ctx.places = 3;
        ctx.operatorLevel = 4;
        ctx.tempProforma = QStringLiteral("temproforma01");
        ctx.tempurProforma = QStringLiteral("tempurchproforma01");
        vclock::setOverride(QDateTime(March10, QTime(10, 0), QTimeZone::utc()));
        db->reset();
        exec(QStringLiteral(
            "INSERT INTO cashier (sn, usn, xdate, xtime, custid, agentname, servcode, airlineid, docno, total, grandtot, "
            "dueamount, amount, xrate, xcurr, status, docstatus, invstatus, invno, opid, genofficeid, tr) VALUES "
            "(5, 401, '2025-03-10', '09:00:00', 2, 'شركة السلام', 1, 148, '1000000401', -340, -340, -340, -340, 1, "
            "'LYD', 2, 'RF', 0, 0, 'AH', 1, 17), "
            "(6, 501, '2025-03-10', '09:10:00', 2, 'شركة السلام', 1, 148, '1000000501', 340, 340, 340, 340, 1, "
            "'LYD', 1, 'NW', 0, 0, 'AH', 1, 18), "
            "(7, 502, '2025-03-10', '09:20:00', 2, 'شركة السلام', 1, 148, '1000000502', 340, 340, 340, 340, 1, "
            "'LYD', 1, 'NW', 0, 0, 'AH', 1, 19)"));
        exec(QStringLiteral(
            "INSERT INTO agentmove (sn, agentid, GenAccno, Docno, Debit, Credit, xdebit, xcredit, xcurr, xrate, "
            "Status, airlineid, srvcode, usn) VALUES "
            "(71, 2, '1201002', '1000000401', 0, 340, 0, 340, 'LYD', 1, 'RF', '148', 1, 401), "
            "(72, 2, '1201002', '1000000501', 340, 0, 340, 0, 'LYD', 1, 'NW', '148', 1, 501), "
            "(73, 2, '1201002', '1000000502', 340, 0, 340, 0, 'LYD', 1, 'NW', '148', 1, 502)"));
    }
    void TearDown() override { vclock::clearOverride(); }

    // The refund chosen by the refunds account (its ledger row's key) into
    // the paid refund's lines of `on`.
    static void chooseRefundToPay(const core::Context& on)
    {
        core::AddTempurProforma(on, QDateTime(March10, QTime(9, 0)), 1, 0, 2, QStringLiteral("شركة السلام"),
                                QStringLiteral("1000000401"), a("340"), QStringLiteral("AH"),
                                QStringLiteral("ترجيع تذكرة"), QStringLiteral("سالم علي"),
                                QStringLiteral("1000000401"), 0, QStringLiteral("LYD"), Rate::one(), a("340"), 71,
                                QStringLiteral("148"), QStringLiteral("401"));
    }
    static PaidRefund onAccount(const QString& number = QStringLiteral("000001"))
    {
        PaidRefund r;
        r.road = SettlementRoad::OnAccount;
        r.proposedNo = number;
        r.cashAccount = QStringLiteral("110101");
        r.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        r.partyId = 2;
        r.partyName = QStringLiteral("شركة السلام");
        r.partyAccount = QStringLiteral("1201002");
        r.payee = QStringLiteral("سالم علي");
        r.amountText = QStringLiteral("340.000");
        r.amount = r.toBePaid = a("340");
        r.paymentType = 0;
        r.paymentName = QStringLiteral("نقدا");
        r.statement = QStringLiteral("سداد قيمة تذكرة");
        r.currency = QStringLiteral("LYD");
        r.rate = Rate::one();
        return r;
    }
    static void payOnAccount()
    {
        chooseRefundToPay(ctx);
        const PaidRefundResult paid = savePaidRefund(ctx, onAccount());
        ASSERT_TRUE(paid.saved()) << paid.message.toStdString();
    }

    // A service chosen by the cashier file for a cash sale or a credit
    // invoice of `on`.
    static void chooseForSale(const core::Context& on, qint64 usn, const char* amount)
    {
        const QString docno = QStringLiteral("1000000%1").arg(usn);
        core::AddTempProforma(on, QDateTime(March10, QTime(9, 0)), int(usn), 1, 0, 2, QStringLiteral("شركة السلام"),
                              docno, a(amount), QStringLiteral("AH"), QStringLiteral("طرابلس - تونس"),
                              QStringLiteral("سالم علي"), docno, QString(), QStringLiteral("148"),
                              QStringLiteral("000017"), usn == 401 ? QStringLiteral("RF") : QStringLiteral("NW"),
                              QStringLiteral("LYD"), Rate::one(), a(amount), usn, 0);
    }
    static void chooseSalesAndRefund(const core::Context& on)
    {
        chooseForSale(on, 501, "340");
        chooseForSale(on, 502, "340");
        chooseForSale(on, 401, "-340");
    }
    // A service as the picker appends it to the builder's lines.
    static void picked(qint64 usn, const char* amount)
    {
        exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                            "gencompid, description, paxname, airlineid, tr, usn) VALUES ('2025-03-10', 1, 0, 2, "
                            "'شركة السلام', '1000000%1', %2, 'AH', 35, 'TIP-TUN', 'SALEM/A', '148', '000017', %1)")
                 .arg(usn)
                 .arg(QLatin1String(amount)));
    }

    static CreditInvoice credit()
    {
        CreditInvoice c;
        c.custid = 2;
        c.custname = QStringLiteral("شركة السلام");
        c.custAccount = QStringLiteral("1201002");
        c.currency = QStringLiteral("LYD");
        c.rate = Rate::one();
        return c;
    }
    static CashSale sale340()
    {
        CashSale s;
        s.proposedReceiptNo = QStringLiteral("000001");
        s.date = March10;
        s.cashAccount = QStringLiteral("110101");
        s.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        s.custid = 2;
        s.custname = QStringLiteral("شركة السلام");
        s.custAccount = QStringLiteral("1201002");
        s.payer = QStringLiteral("سالم علي");
        s.amountText = QStringLiteral("340.000");
        s.amount = s.equivalent = s.toBePaid = a("340");
        s.paymentType = 0;
        s.paymentName = QStringLiteral("نقدي");
        s.statement = QStringLiteral("سداد قيمة تذكرة");
        s.currency = QStringLiteral("LYD");
        s.rate = Rate::one();
        return s;
    }
    static BuilderInvoice builder()
    {
        BuilderInvoice inv;
        inv.xdate = March10;
        inv.custNo = QStringLiteral("2");
        inv.custname = QStringLiteral("شركة السلام");
        inv.xcurr = QStringLiteral("LYD");
        inv.shownNumber = QStringLiteral("000001");
        return inv;
    }

    // What the invoices and the refund's item hold.
    static QStringList billed()
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM invoices")) + rows(QStringLiteral("SELECT COUNT(*) FROM invdetails")) +
               rows(QStringLiteral("SELECT COUNT(*) FROM invmovement")) + rows(QStringLiteral("SELECT COUNT(*) FROM receipt")) +
               rows(QStringLiteral("SELECT invstatus, invno, paid FROM cashier WHERE usn = 401"));
    }
};

// Customer 2's refund of 340 paid on account out of the box, then ticked
// with his two sales of 340 on every road that bills cashier items: each
// refuses it by name, whatever its list let through, and bills nothing;
// the sales alone still go on an invoice.
TEST_F(RefundBilledOnceTest, ARefundPaidOnAccountIsBilledOnNoInvoice)
{
    const QString paid = kPaidRefusal;
    struct Case {
        const char* name;
        QString refusal;
        std::function<QString()> bill;  // what it answered
    };
    const Case cases[] = {
        {"the cashier file's credit button", QStringLiteral("لا يمكن اختيار فاتورة سبق فوترتها"),
         [] {
             CashierFileFilter f;
             f.from = f.to = March10;
             f.currency = QStringLiteral("LYD");
             return prepareCashierInvoice(ctx, CashierButton::Credit, cashierRows(ctx, f), true).message;
         }},
        {"the picker", paid,
         [] {
             CashierFilter f;
             f.currency = QStringLiteral("LYD");
             f.from = f.to = March10;
             return appendToInvoice(ctx, searchCashier(ctx, f), InvoiceAmount::Value).message;
         }},
        {"the credit invoice", paid,
         [] {
             chooseSalesAndRefund(ctx);
             return saveCreditInvoice(ctx, credit()).message;
         }},
        {"the cash sale", paid,
         [] {
             chooseSalesAndRefund(ctx);
             return saveCashSale(ctx, sale340()).message;
         }},
        {"the builder's invoice", paid,
         [] {
             picked(501, "340");
             picked(401, "-340");
             picked(502, "340");
             return saveBuilderInvoice(ctx, builder()).message;
         }},
        {"the hotel invoice", paid,
         [] {
             HotelTypedLine l;
             l.srvcode = kHotelService;
             l.docno = QStringLiteral("H-1");
             l.paxname = QStringLiteral("SALEM/A");
             l.description = QStringLiteral("Hotel Roma");
             l.amount = a("200");
             EXPECT_TRUE(addHotelLine(ctx, l).saved());
             picked(401, "-340");
             HotelInvoice inv;
             inv.xdate = March10;
             inv.custNo = QStringLiteral("2");
             inv.custname = QStringLiteral("شركة السلام");
             inv.xcurr = QStringLiteral("EUR");
             inv.rate = QStringLiteral("4.5");
             inv.servicesPercent = QStringLiteral("10");
             inv.discountPercent = QStringLiteral("0");
             inv.shownNumber = QStringLiteral("000001");
             for (const HotelLine& h : readHotelLines(ctx))
                 inv.lineIds << h.id;
             inv.pickedIds << rows(QStringLiteral("SELECT MAX(id) FROM tempinv01")).first().toLongLong();
             return saveHotelInvoice(ctx, inv).message;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        payOnAccount();
        const QStringList before = billed();
        EXPECT_EQ(before.last(), "0|0|340.0000");
        EXPECT_EQ(c.bill(), c.refusal);
        EXPECT_EQ(billed(), before);
    }

    // The sales alone: a credit invoice of 680.
    SetUp();
    payOnAccount();
    chooseForSale(ctx, 501, "340");
    chooseForSale(ctx, 502, "340");
    const CreditResult sales = saveCreditInvoice(ctx, credit());
    ASSERT_TRUE(sales.saved()) << sales.message.toStdString();
    EXPECT_EQ(rows("SELECT usn, invstatus, invno, paid FROM cashier ORDER BY usn"),
              (QStringList{"401|0|0|340.0000", "501|1|1|NULL", "502|1|1|NULL"}));
}

// An invoice saved before the refund was paid takes it on a modification
// no more than a new invoice does; and a builder whose lines still hold it
// (picked before it was paid on another workstation) drops it when it
// opens again, as it drops a service invoiced since.
TEST_F(RefundBilledOnceTest, AnInvoiceModifiedOrABuilderReopenedLeavesARefundPaidMeanwhile)
{
    picked(501, "340");
    const auto first = saveBuilderInvoice(ctx, builder());
    ASSERT_TRUE(first.saved()) << first.message.toStdString();
    payOnAccount();

    loadInvoiceLines(ctx, first.numbers.invno);
    picked(401, "-340");
    InvoiceChange change;
    change.invoiceNo = QString::number(first.numbers.invno);
    change.xdate = March10;
    change.custNo = QStringLiteral("2");
    change.custname = QStringLiteral("شركة السلام");
    const QStringList lines = rows("SELECT * FROM invdetails ORDER BY sn") + rows("SELECT * FROM invoices") +
                              rows("SELECT * FROM invmovement ORDER BY sn");
    const auto modified = modifyInvoice(ctx, change);
    EXPECT_EQ(modified.message, kPaidRefusal);
    EXPECT_EQ(rows("SELECT * FROM invdetails ORDER BY sn") + rows("SELECT * FROM invoices") +
                  rows("SELECT * FROM invmovement ORDER BY sn"),
              lines);

    emptyScratch(ctx);
    picked(502, "340");
    picked(401, "-340");
    EXPECT_EQ(dropInvoicedLines(ctx), 1);
    EXPECT_EQ(rows("SELECT usn FROM tempinv01"), QStringList{"502"});
    EXPECT_EQ(rows("SELECT invstatus, invno FROM cashier WHERE usn = 401"), QStringList{"0|0"});
}

// The refund paid on account on one workstation while another saves a
// credit invoice of it with the two sales, at the same moment, pair after
// pair: one of the two takes it, the other is refused by name, and the
// customer is never given it twice.
TEST_F(RefundBilledOnceTest, APaymentOnAccountAndACreditInvoiceOfOneRefundAtOnceTakeItOnce)
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempurchproforma_w0 LIKE tempurchproforma"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma_w1 LIKE temproforma"));
    constexpr int kPairs = 16;
    int paidFirst = 0, billedFirst = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE(pair);
        SetUp();
        PaidRefundResult payment;
        CreditResult invoice;
        const std::vector<std::string> failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int w) {
            core::Context station = c;
            station.places = 3;
            if (w == 0) {
                station.tempurProforma = QStringLiteral("tempurchproforma_w0");
                station.company().execute(QStringLiteral("DELETE FROM tempurchproforma_w0"));
                chooseRefundToPay(station);
                payment = savePaidRefund(station, onAccount());
            } else {
                station.tempProforma = QStringLiteral("temproforma_w1");
                station.company().execute(QStringLiteral("DELETE FROM temproforma_w1"));
                chooseSalesAndRefund(station);
                invoice = saveCreditInvoice(station, credit());
            }
        });
        EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
        EXPECT_NE(payment.saved(), invoice.saved())
            << payment.message.toStdString() << " / " << invoice.message.toStdString();
        if (payment.saved()) {
            ++paidFirst;
            EXPECT_EQ(invoice.message, kPaidRefusal);
            EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM invoices), (SELECT COUNT(*) FROM paidout)"),
                      QStringList{"0|1"});
            EXPECT_EQ(rows("SELECT invstatus, invno, paid FROM cashier WHERE usn = 401"),
                      QStringList{"0|0|340.0000"});
        } else if (invoice.saved()) {
            ++billedFirst;
            EXPECT_EQ(payment.message,
                      QStringLiteral("تم سداد هذا الترجيع سابقاً، لا يمكن سداده مرة اخرى ") + kRefund);
            EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM invoices), (SELECT COUNT(*) FROM paidout)"),
                      QStringList{"1|0"});
            EXPECT_EQ(rows("SELECT invstatus, invno, paid FROM cashier WHERE usn = 401"),
                      QStringList{"1|1|NULL"});
        }
    }
    std::cout << "payment first " << paidFirst << ", invoice first " << billedFirst << " of " << kPairs << '\n';
}

} // namespace
