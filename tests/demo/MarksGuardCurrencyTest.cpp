// Where documents meet in two currencies: a dollar refund paid through the
// refunds account is settled in dollars against the payment's dollars, and
// the paid returns invoice refuses a refund offered in another currency or
// at its local figure; a dollar refund moved to another customer with a
// commission keeps its cashier item in dollars, and the invoice made from
// the item credits those dollars; a voucher whose box and account are in
// different currencies has its lost party row written again at the
// voucher's own rate, and a refusal there is answered, not thrown.
//
// Each row runs on the demo company's chart, parties, boxes and rates
// (1 USD = 4.85 LYD), with the refunds account the company names.
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/PaidRefund.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "services/core/SaveService.h"
#include "shell/core/CompanySettings.h"
#include "shell/core/Numbers.h"
#include "support/FormTesting.h"
#include "support/DemoBooks.h"
#include "support/TestDb.h"
#include "tickets/core/RefundAccount.h"
#include "tickets/core/RefundApproval.h"
#include "tickets/core/RefundMove.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/PaymentChange.h"
#include "vouchers/core/ReceiptChange.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <stdexcept>

using money::Amount;
using money::Rate;
using vtest::TempDatabase;

namespace {

const QDate today(2026, 6, 1);

Amount amount(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

struct Party {
    QString number, name, account;
};
// The demo chart's (sql/demo/company.sql): a dollar customer, the refunds
// account the company's settings name, and a dinar box and a dollar box.
const Party madar{QStringLiteral("3"), QStringLiteral("شركة المدار للخدمات النفطية"), QStringLiteral("113011003")};
const Party refunds{QStringLiteral("113011099"), QStringLiteral("حساب المردودات"), QStringLiteral("113011099")};
// A dollar vendor the demo chart lacks.
const Party dollarVendor{QStringLiteral("901"), QStringLiteral("مزود بالدولار"), QStringLiteral("211011091")};
const QString mainBox = QStringLiteral("111011001");
const QString dollarBox = QStringLiteral("111011002");

using vtest::answered;

class MarksGuardCurrencyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vclock::setOverride(QDateTime(today, QTime(9, 0), QTimeZone::utc()));
        db = vtest::demoBooks(QStringLiteral("mgcur"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, acctype, xcurr, accgroup) VALUES "
                            "('%1', '%2', 6, 1, 'USD', '-1')")
                 .arg(dollarVendor.account, dollarVendor.name));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, unicode, GLaccno, vendortype, GenCompID) VALUES "
                            "(%1, '%2', 'DV', '%3', 'AIR', 1)")
                 .arg(dollarVendor.number, dollarVendor.name, dollarVendor.account));
        db->keepRows();
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        ctx.connection = company;
        ctx.operatorsConnection = company;
        ctx.operatorId = QStringLiteral("0001");
        ctx.userSign = QStringLiteral("AS");
        ctx.operatorLevel = 2;
        ctx.officeId = 1;
        ctx.pcName = QStringLiteral("DEMO");
        ctx.scratchSuffix = QStringLiteral("98");
        ctx.tempProforma = QStringLiteral("temproforma98");
        ctx.tempurProforma = QStringLiteral("tempurchproforma98");
        ctx.rights.CanRFCash = true;
        ctx.setSettings(*core::readCompanySettings(*company, *company));
    }
    static void TearDownTestSuite()
    {
        delete company;
        delete db;
        vclock::clearOverride();
    }
    void SetUp() override
    {
        db->reset();
        invoicing::refundTable(ctx);
    }

    static void exec(const QString& sql) { vtest::exec(db->name(), sql); }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }

    // ---- a dollar refund of madar's, registered on the refunds account

    // A ticket of 100 USD (at 4.85: 485 LYD) refunded in full, `approved`
    // with no fee; its service key.
    static qint64 dollarRefund(const char* docno, bool approved)
    {
        services::NewService n;
        n.settings.discountAccount = ctx.settings.allowediscountAccNo;
        n.settings.refundsCustomer = ctx.settings.GenRFAccNo;
        n.settings.refundsAccount = ctx.settings.GenRFAccNoGL;
        n.vendorCode = QStringLiteral("148");
        n.vendorAccount = QStringLiteral("211011001");
        n.customerNo = madar.number;
        n.customerName = madar.name;
        n.customerAccount = madar.account;
        n.serviceCode = 1;
        n.serviceName = QStringLiteral("تذاكر طيران");
        n.airTicket = true;
        n.carrier = QStringLiteral("148");
        n.docno = QString::fromLatin1(docno);
        n.paxAge = QStringLiteral("ADT");
        n.paxName = QStringLiteral("REFUND/TEST MR");
        n.date = today;
        n.from = today.addDays(10);
        n.to = today.addDays(17);
        n.refno = QStringLiteral("CUR") + n.docno.right(3);
        n.staffSign = ctx.userSign;
        n.payType = 1;
        services::PricingInput& p = n.pricing;
        p.places = ctx.places;
        p.status = services::kRefund;
        p.baseFare = amount("100");
        p.taxes = amount("0");
        p.purchaseCurrency = p.saleCurrency = QStringLiteral("USD");
        p.saleRate = Rate::one();
        p.purchaseRate = p.saleLocalRate = *Rate::parse(QStringLiteral("4.85"));
        n.route = {QStringLiteral("TIP"), QStringLiteral("IST")};
        n.bookingClass = QStringLiteral("Y");
        n.flight = QStringLiteral("LN101");
        const services::SaveOutcome r = services::saveNewService(ctx, n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        if (approved) {
            tickets::ApprovalFilter f;
            f.from = f.to = today;
            f.currency = QStringLiteral("USD");
            f.view = tickets::ApprovalView::Pending;
            for (const tickets::RefundApprovalRow& row : tickets::approvalRows(ctx, f))
                if (row.usn == r.numbers.usn) {
                    EXPECT_EQ(answered(tickets::approveRefund(ctx, row, Amount::fromInt(0), {})), QString());
                }
        }
        return r.numbers.usn;
    }
    // The refund moved from `from` (the customer it stands on, as a form
    // looked up now shows it) to madar with a commission of `commission`
    // dinars.
    static void moved(const char* docno, const char* commission, const Party& from)
    {
        const std::optional<tickets::FoundRefund> found =
            tickets::findRefund(ctx, QStringLiteral("148"), QString::fromLatin1(docno));
        ASSERT_TRUE(found.has_value());
        tickets::RefundMoveRequest m;
        m.refund = *found;
        m.ticketBox = QString::fromLatin1(docno);
        m.customerNo = from.number;
        m.customerName = from.name;
        m.newCustomerNo = madar.number;
        m.newCustomerName = madar.name;
        m.commission = amount(commission);
        ASSERT_EQ(answered(tickets::reassignRefund(ctx, m)), QString());
    }
    // What the refunds account of `who` hands the paid returns invoice when
    // all its refunds are sent for payment: the lines' currency and rate,
    // what they pay in it and their local value.
    struct Handed {
        QString currency;
        Rate rate;
        Amount own, local;
    };
    static Handed handed(const Party& who)
    {
        tickets::RefundAccountFilter f;
        f.from = f.to = today;
        f.customerNo = who.number;
        f.customerName = who.name;
        QList<tickets::RefundAccountRow> chosen;
        for (const tickets::RefundAccountRow& r : tickets::refundAccountRows(ctx, f))
            if (r.status == QLatin1String("RF"))
                chosen << r;
        EXPECT_FALSE(chosen.isEmpty());
        const core::Outcome<tickets::RefundPayment> r =
            tickets::prepareRefundPayment(ctx, chosen, who.number.toInt(), who.name);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_TRUE(r.numbers.open);
        const QStringList line = rows(QStringLiteral("SELECT MIN(xcurr), MIN(xrate), SUM(amount), SUM(xmoney) FROM `%1`")
                                          .arg(ctx.tempurProforma))
                                     .value(0)
                                     .split(QLatin1Char('|'));
        EXPECT_EQ(line.size(), 4);
        return {line.value(0), *Rate::parse(line.value(1)), amount(line.value(2).toLatin1().constData()).abs(),
                amount(line.value(3).toLatin1().constData()).abs()};
    }
    // The chosen lines paid in `currency` at `rate`, `figure` of it, from
    // `box`, to `who`.
    static invoicing::PaidRefundResult paid(const Party& who, const QString& box, const QString& currency,
                                            const Rate& rate, const Amount& figure)
    {
        invoicing::PaidRefund r;
        r.road = invoicing::SettlementRoad::Cash;
        r.proposedNo = core::sixDigits(core::nextNumber(
            ctx, core::NumberSequence::Paidout, core::NumberScope::cashAccount(ctx.officeId, currency, box)));
        r.cashAccount = box;
        r.cashAccountName = QStringLiteral("الخزينة");
        r.partyId = who.number.toInt();
        r.partyName = who.name;
        r.partyAccount = who.account;
        r.payee = QStringLiteral("سالم علي");
        r.amount = r.toBePaid = figure;
        r.amountText = figure.toString();
        r.paymentType = 0;
        r.paymentName = QStringLiteral("نقدا");
        r.statement = QStringLiteral("سداد قيمة تذكرة");
        r.currency = currency;
        r.rate = rate;
        return invoicing::savePaidRefund(ctx, r);
    }
    // What each settlement leaves in each currency, only those not at zero.
    static QStringList unbalancedSettlements()
    {
        return rows(QStringLiteral("SELECT CONCAT_WS('/', compromise, COALESCE(NULLIF(xcurr, ''), 'LYD'), "
                                   "SUM(xcredit - xdebit)) FROM agentmove WHERE applyx = 1 GROUP BY compromise, "
                                   "COALESCE(NULLIF(xcurr, ''), 'LYD') HAVING SUM(xcredit - xdebit) <> 0"));
    }
    static QString count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0);
    }

    // ---- vouchers from the dinar box to a dollar account

    template <class Voucher>
    static void fill(Voucher& n, vouchers::PartyKind kind, const Party& party)
    {
        n.kind = kind;
        n.date = today;
        n.cashAccount = mainBox;
        n.boxCurrency = QStringLiteral("LYD");
        n.accountCurrency = QStringLiteral("USD");
        n.partyCode = party.number;
        n.partyName = party.name;
        n.partyAccount = party.account;
        // 480 dinars are 100 dollars at the box's rate to the account's.
        n.amount = Amount::fromInt(480);
        n.amountText = QStringLiteral("480");
        n.rate = *Rate::parse(QStringLiteral("0.208333"));
        n.equivalent = Amount::fromInt(100);
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("دفعة بالدولار");
    }

    static TempDatabase* db;
    static vdb::Connection* company;
    static core::Context ctx;
};

TempDatabase* MarksGuardCurrencyTest::db = nullptr;
vdb::Connection* MarksGuardCurrencyTest::company = nullptr;
core::Context MarksGuardCurrencyTest::ctx;

// A dollar refund of 100 USD (485 LYD) chosen in the refunds account and
// paid: the account hands it in dollars at the refund's rate, and the paid
// returns invoice pays only that; the same refund offered in dinars, or at
// its dinar figure as dollars, is refused naming it and nothing is paid.
// Whatever is paid, every settlement nets to zero in each currency.
TEST_F(MarksGuardCurrencyTest, ADollarRefundIsPaidInItsDollarsThroughTheRefundsAccount)
{
    struct Case {
        const char* name;
        // Pays what the account handed, or else.
        std::function<invoicing::PaidRefundResult(const Handed&)> pay;
        const char* refusal;  // the start of the refusal; none: paid
    };
    const Case cases[] = {
        {"as the refunds account hands it",
         [](const Handed& h) {
             EXPECT_EQ(h.currency, QStringLiteral("USD"));
             EXPECT_EQ(h.rate, *Rate::parse(QStringLiteral("4.85")));
             EXPECT_EQ(h.own, amount("100"));
             EXPECT_EQ(h.local, amount("485"));
             return paid(refunds, dollarBox, h.currency, h.rate, h.own);
         },
         nullptr},
        {"in dinars at its dinar figure",
         [](const Handed& h) { return paid(refunds, mainBox, QStringLiteral("LYD"), Rate::one(), h.local); },
         "لا يمكن سداد الترجيع 148-"},
        {"in dollars at its dinar figure",
         [](const Handed& h) {
             exec(QStringLiteral("UPDATE `%1` SET amount = xmoney").arg(ctx.tempurProforma));
             return paid(refunds, dollarBox, QStringLiteral("USD"), *Rate::parse(QStringLiteral("4.85")), h.local);
         },
         "قيمة الترجيع 148-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dollarRefund("1480000000401", true);
        const invoicing::PaidRefundResult r = c.pay(handed(refunds));
        if (c.refusal) {
            EXPECT_TRUE(r.refused());
            EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.refusal))) << r.message.toStdString();
            EXPECT_TRUE(r.message.contains(QStringLiteral("1480000000401"))) << r.message.toStdString();
            EXPECT_EQ(count("paidout"), QStringLiteral("0"));
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE applyx = 1")), QStringList{"0"});
        } else {
            EXPECT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, amount, xmoney FROM paidout")),
                      QStringList{QStringLiteral("USD|100.0000|485.0000")});
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(xcurr), MAX(xcurr) FROM agentmove WHERE applyx = 1")),
                      QStringList{QStringLiteral("2|USD|USD")});
            EXPECT_EQ(rows(QStringLiteral("SELECT paid, dueamount FROM cashier WHERE status = 2")),
                      QStringList{QStringLiteral("100.0000|0.0000")});
        }
        EXPECT_EQ(unbalancedSettlements(), QStringList{});
    }
}

// A dollar refund of 100 USD (485 LYD) moved from the refunds account to
// madar with a commission of 5 dinars: madar is owed 480 LYD, 98.97 USD
// (5 / 4.85 = 1.03 dollars). Its cashier item holds that in its own
// dollars, approved or not yet, moved once or twice; the cashier file's
// dollar credit invoice credits it; and the refunds account pays it.
TEST_F(MarksGuardCurrencyTest, ADollarRefundMovedWithACommissionKeepsItsCashierItemInDollars)
{
    struct Case {
        const char* name;
        bool approved;
        int moves;
    };
    const Case cases[] = {{"approved, moved once", true, 1},
                          {"awaiting approval, moved once", false, 1},
                          {"approved, moved twice", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dollarRefund("1480000000402", c.approved);
        for (int i = 0; i < c.moves; ++i)
            moved("1480000000402", "5", i == 0 ? refunds : madar);
        EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, total, grandtot, dueamount, amount FROM cashier WHERE status = 2")),
                  QStringList{QStringLiteral("USD|-98.9700|-98.9700|-98.9700|-98.9700")});
        invoicing::CashierFileFilter f;
        f.from = f.to = today;
        f.currency = QStringLiteral("USD");
        f.statuses = {services::kRefund};
        const QList<invoicing::CashierFileRow> listed = invoicing::cashierRows(ctx, f);
        EXPECT_EQ(listed.size(), 1);
        if (listed.size() != 1)
            continue;
        EXPECT_EQ(listed[0].total, amount("-98.97"));
        EXPECT_EQ(listed[0].amount, amount("-98.97"));
        if (!c.approved)
            continue;
        const invoicing::CashierInvoiceResult credit =
            invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::CreditForeign, listed, true);
        EXPECT_TRUE(credit.saved()) << credit.message.toStdString();
        EXPECT_EQ(credit.numbers.sum, amount("-98.97"));

        const Handed h = handed(madar);
        EXPECT_EQ(h.currency, QStringLiteral("USD"));
        EXPECT_EQ(h.own, amount("98.97"));
        EXPECT_EQ(h.local, amount("480"));
        const invoicing::PaidRefundResult r = paid(madar, dollarBox, h.currency, h.rate, h.own);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, amount FROM paidout")), QStringList{QStringLiteral("USD|98.9700")});
    }
}

// A voucher between the dinar box and a dollar account (480 LYD, 100 USD)
// whose party row was lost: answering Yes to "write it again?" writes the
// row as the voucher posted it, at the voucher's rate to the local
// currency, where it threw before.
TEST_F(MarksGuardCurrencyTest, AVoucherAcrossTwoCurrenciesHasItsLostPartyRowWrittenAgain)
{
    struct Case {
        const char* name;
        const char* table;  // the lost row's ledger
        std::function<core::Outcome<bool>()> saveAndReload;
    };
    // Saves the voucher, loses its party row, loads it again: Yes to the
    // question; whether the load ended with the voucher whole.
    const auto receipt = [](vouchers::PartyKind kind, const Party& who) {
        return [kind, who]() -> core::Outcome<bool> {
            vouchers::NewReceipt n;
            fill(n, kind, who);
            n.dueDate = today;
            n.cashAccountName = QStringLiteral("خزينة المكتب الرئيسي - دينار");
            n.proposedNo = QStringLiteral("000001");
            n.payer = QStringLiteral("سالم علي");
            const vouchers::ReceiptResult saved = vouchers::saveReceipt(ctx, n);
            EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
            exec(QStringLiteral("DELETE FROM agentmove WHERE seqsn = %1").arg(saved.numbers.seqsn));
            exec(QStringLiteral("DELETE FROM vendorstatment WHERE seqsn = %1").arg(saved.numbers.seqsn));
            auto l = vouchers::loadReceipt(ctx, {ctx.officeId, QStringLiteral("LYD"), mainBox, saved.numbers.receiptNo});
            EXPECT_TRUE(l.asking()) << l.message.toStdString();
            const auto yes = l.answer(true);
            if (!yes.saved())
                return core::Outcome<bool>::refusedAs(yes);
            return core::Outcome<bool>::done(yes.numbers.ledgerMissing.isEmpty());
        };
    };
    const auto payment = [](vouchers::PartyKind kind, const Party& who) {
        return [kind, who]() -> core::Outcome<bool> {
            vouchers::NewPayment n;
            fill(n, kind, who);
            n.proposedNo = QStringLiteral("000001");
            n.payee = QStringLiteral("محمد خليفة");
            const vouchers::PaymentResult saved = vouchers::savePayment(ctx, n);
            EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
            exec(QStringLiteral("DELETE FROM agentmove WHERE seqsn = %1").arg(saved.numbers.seqsn));
            exec(QStringLiteral("DELETE FROM vendorstatment WHERE seqsn = %1").arg(saved.numbers.seqsn));
            auto l = vouchers::loadPayment(ctx, {ctx.officeId, QStringLiteral("LYD"), mainBox, saved.numbers.returnNo});
            EXPECT_TRUE(l.asking()) << l.message.toStdString();
            const auto yes = l.answer(true);
            if (!yes.saved())
                return core::Outcome<bool>::refusedAs(yes);
            return core::Outcome<bool>::done(yes.numbers.ledgerMissing.isEmpty());
        };
    };
    const Case cases[] = {
        {"receipt from a dollar customer", "agentmove", receipt(vouchers::PartyKind::Customer, madar)},
        {"payment to a dollar vendor", "vendorstatment", payment(vouchers::PartyKind::Vendor, dollarVendor)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        core::Outcome<bool> r = core::Outcome<bool>::refuse(QStringLiteral("threw"));
        try {
            r = c.saveAndReload();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "thrown: " << e.what();
        }
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_TRUE(r.saved() && r.numbers);
        // The row as the voucher posts it: 100 dollars, 480 dinars.
        EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, ABS(amount), Debit + Credit FROM %1").arg(QLatin1String(c.table))),
                  QStringList{QStringLiteral("USD|100.0000|480.0000")});
    }

}

} // namespace
