// Every journal line of a receipt and of a payment holds its own currency:
// over the four currency cases (box and account currency each local or
// foreign) and the three kinds of party, each line's amount is the amount
// in its `xcurr` (the box amount in the box currency, the account amount in
// the account currency), its rate runs from that currency to the local one,
// and amount × rate is its local value within the rounding; the entry
// balances, and the vendor ledger's movement is local.
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/PaymentChange.h"
#include "vouchers/core/ReceiptChange.h"
#include "vouchers/core/ReceiptSave.h"
#include "platform/clock/Clock.h"
#include "support/CoreContext.h"
#include "support/WorkedReceipt.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using money::Amount;
using money::Rate;
using namespace vouchers;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }
Rate r(const char* text) { return *Rate::parse(QString::fromLatin1(text)); }
QString four(const char* text) { return a(text).rounded(4).toString(); }

const QDate March10(2025, 3, 10);

class VoucherCurrencyTest : public vtest::CoreTest {
public:
    struct Party {
        PartyKind kind;
        const char* code;
        const char* account;
    };

protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("vcur"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1201012')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (5, 'الليبية', '2101005')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('1201012', 'شركة النخيل', 6), ('2101005', 'الليبية', 6), ('3101001', 'ايرادات اخرى', 6), "
                            "('1140001', 'عهدة سالم', 6)"));
        // The dinar keeps three places, the dollar and the euro two: the
        // form gives a foreign amount in its currency's cents.
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, decimalplace, sn) VALUES ('LYD', 3, 1), ('USD', 2, 2), "
                            "('EUR', 2, 3), ('TND', 3, 4)"));
        // No LYD->LYD rate is stored: the local currency is worth one anyway.
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.83), "
                            "('EUR', 'LYD', 5.2), ('TND', 'LYD', 1.5)"));
    }
    void SetUp() override
    {
        ctx.places = 3;
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
    }
    void TearDown() override { vclock::clearOverride(); }

    static constexpr Party kParties[] = {
        {PartyKind::Customer, "12", "1201012"}, {PartyKind::Vendor, "5", "2101005"}, {PartyKind::Other, "3101001", "3101001"}};

    // The journal lines of the voucher (srvcode 4 a receipt, 5 a payment)
    // whose local value is not their amount times their rate within the
    // rounding (the local value at three places, the amount at its
    // currency's), or whose own-currency side is not their amount: none for
    // a sound voucher.
    static QStringList unsoundLines(int srvcode, qint64 seqsn)
    {
        return rows(QStringLiteral("SELECT d.AccNo, d.madeen, d.daeen, d.amount, d.xrate FROM details d "
                                   "LEFT JOIN currnsz c ON c.xcurr = d.xcurr WHERE d.srvcode = %1 AND d.seqsn = %2 "
                                   "AND (ABS(ABS(d.amount) * d.xrate - ABS(d.madeen - d.daeen)) > "
                                   "0.0005 + 0.5 * POW(10, -COALESCE(c.decimalplace, 3)) * d.xrate "
                                   "+ ABS(d.amount) * 0.0000005 OR d.xmadeen + d.xdaeen <> ABS(d.amount) "
                                   "OR d.xrate <= 0)")
                        .arg(srvcode)
                        .arg(seqsn));
    }
    // The voucher's lines: account, currency, rate and amount, the box's
    // first; then the totals of the entry.
    static QStringList lines(int srvcode, qint64 seqsn, const QString& box)
    {
        return rows(QStringLiteral("SELECT xcurr, xrate, amount FROM details WHERE srvcode = %1 AND seqsn = %2 "
                                   "ORDER BY AccNo = '%3' DESC")
                        .arg(srvcode)
                        .arg(seqsn)
                        .arg(box));
    }
    // The voucher's entry balances at `local` on its two lines, each sound.
    static void expectSound(int srvcode, qint64 seqsn, const QString& local)
    {
        EXPECT_EQ(totals(srvcode, seqsn), QStringLiteral("%1|%1|2").arg(local));
        EXPECT_EQ(unsoundLines(srvcode, seqsn), QStringList());
    }
    static QString totals(int srvcode, qint64 seqsn)
    {
        return rows(QStringLiteral("SELECT SUM(madeen), SUM(daeen), COUNT(*) FROM details WHERE srvcode = %1 AND "
                                   "seqsn = %2")
                        .arg(srvcode)
                        .arg(seqsn))
            .value(0);
    }
};

struct CaseRow {
    const char* box;         // B
    const char* account;     // A
    const char* amount;      // in B
    const char* rate;        // the form's, from B to A
    const char* equivalent;  // in A
    const char* local;       // what the journal debits and credits
    const char* boxRate;     // B to L
    const char* accountRate; // A to L
};

// 1,000 LYD into a dollar account at the form's 0.207039 is 207.04 dollars
// (the dollar's cents) at 4.830008 (the form's rate inverted, six places);
// 100 dollars into a euro account at 0.928846 is 92.88 euros at
// 4.83 ÷ 0.928846.
const CaseRow kCases[] = {
    {"LYD", "LYD", "1000", "1", "1000", "1000", "1.000000", "1.000000"},
    {"LYD", "USD", "1000", "0.207039", "207.04", "1000", "1.000000", "4.830008"},
    {"USD", "LYD", "100", "4.83", "483", "483", "4.830000", "1.000000"},
    {"USD", "EUR", "100", "0.928846", "92.88", "483", "4.830000", "5.200001"},
};

// The currencies, amounts and rate of the case on a receipt or a payment.
template <class Voucher>
void inCase(Voucher& n, const CaseRow& c)
{
    n.boxCurrency = QString::fromLatin1(c.box);
    n.accountCurrency = QString::fromLatin1(c.account);
    n.amountText = QString::fromLatin1(c.amount);
    n.amount = a(c.amount);
    n.rate = r(c.rate);
    n.equivalent = a(c.equivalent);
}

// A receipt of the case from the party into box 110101.
NewReceipt receiptOf(const CaseRow& c, const VoucherCurrencyTest::Party& party)
{
    NewReceipt n = vtest::workedReceipt(March10);
    n.kind = party.kind;
    n.cashAccount = QStringLiteral("110101");
    n.partyCode = QString::fromLatin1(party.code);
    n.partyAccount = QString::fromLatin1(party.account);
    inCase(n, c);
    return n;
}

// A payment of the case from box 110101 to the party.
NewPayment paymentOf(const CaseRow& c, const VoucherCurrencyTest::Party& party)
{
    NewPayment n;
    n.kind = party.kind;
    n.proposedNo = QStringLiteral("000001");
    n.date = March10;
    n.cashAccount = QStringLiteral("110101");
    n.partyCode = QString::fromLatin1(party.code);
    n.partyName = QStringLiteral("جهة");
    n.partyAccount = QString::fromLatin1(party.account);
    n.payee = QStringLiteral("سالم");
    n.paymentType = 0;
    n.paymentName = QStringLiteral("نقدا");
    n.statement = QStringLiteral("دفعة");
    inCase(n, c);
    return n;
}

TEST_F(VoucherCurrencyTest, EveryReceiptLineCarriesTheBoxCurrencysAmountAtItsRateToTheLocalOne)
{
    for (const CaseRow& c : kCases) {
        for (const Party& party : kParties) {
            SCOPED_TRACE(testing::Message() << c.box << "->" << c.account << " party " << int(party.kind));
            const NewReceipt n = receiptOf(c, party);
            const ReceiptResult res = saveReceipt(ctx, n);
            ASSERT_TRUE(res.saved()) << res.message.toStdString();
            const qint64 seq = res.numbers.seqsn;
            expectSound(4, seq, four(c.local));
            // Both lines in the box currency, whoever pays.
            const QString line = QStringLiteral("%1|%2|%3").arg(QLatin1String(c.box), QLatin1String(c.boxRate),
                                                                 four(c.amount));
            EXPECT_EQ(lines(4, seq, n.cashAccount), (QStringList{line, line}));
            const QString s = QString::number(seq);
            if (party.kind == PartyKind::Customer) {
                EXPECT_EQ(rows("SELECT Credit, xcurr, amount FROM agentmove WHERE srvcode = 4 AND seqsn = " + s),
                          QStringList{QStringLiteral("%1|%2|-%3").arg(four(c.local), QLatin1String(c.account),
                                                                       four(c.equivalent))});
            }
            // The vendor ledger keeps its movement in the local currency.
            if (party.kind == PartyKind::Vendor) {
                EXPECT_EQ(rows("SELECT Debit, Credit, xcurr, amount, xcredit FROM vendorstatment "
                               "WHERE srvstype = 4 AND seqsn = " + s),
                          QStringList{QStringLiteral("0.0000|%1|%2|%3|%3")
                                          .arg(four(c.local), QLatin1String(c.account), four(c.equivalent))});
            }
        }
    }
}

TEST_F(VoucherCurrencyTest, EveryPaymentLineCarriesItsOwnCurrencysAmountAtItsRateToTheLocalOne)
{
    for (const CaseRow& c : kCases) {
        for (const Party& party : kParties) {
            SCOPED_TRACE(testing::Message() << c.box << "->" << c.account << " party " << int(party.kind));
            const NewPayment n = paymentOf(c, party);
            const PaymentResult res = savePayment(ctx, n);
            ASSERT_TRUE(res.saved()) << res.message.toStdString();
            const qint64 seq = res.numbers.seqsn;
            expectSound(5, seq, four(c.local));
            // The customer's lines in the account currency; the others in the
            // journal currency: the account's when only the box is local,
            // otherwise the box's.
            const bool inAccount = party.kind == PartyKind::Customer ||
                                   (QLatin1String(c.box) == QLatin1String("LYD") &&
                                    QLatin1String(c.account) != QLatin1String("LYD"));
            const QString line = inAccount ? QStringLiteral("%1|%2|%3").arg(QLatin1String(c.account),
                                                                             QLatin1String(c.accountRate),
                                                                             four(c.equivalent))
                                           : QStringLiteral("%1|%2|%3").arg(QLatin1String(c.box),
                                                                             QLatin1String(c.boxRate), four(c.amount));
            EXPECT_EQ(lines(5, seq, n.cashAccount), (QStringList{line, line}));
            const QString s = QString::number(seq);
            if (party.kind == PartyKind::Customer) {
                EXPECT_EQ(rows("SELECT Debit, xcurr, amount FROM agentmove WHERE srvcode = 5 AND seqsn = " + s),
                          QStringList{QStringLiteral("%1|%2|%3").arg(four(c.local), QLatin1String(c.account),
                                                                      four(c.equivalent))});
            }
            if (party.kind == PartyKind::Vendor) {
                EXPECT_EQ(rows("SELECT Debit, Credit, xcurr FROM vendorstatment WHERE srvstype = 5 AND seqsn = " + s),
                          QStringList{QStringLiteral("%1|0.0000|%2").arg(four(c.local), QLatin1String(c.account))});
            }
        }
    }
}

// A modification writes its lines through the same rows as the save: a
// dollar customer's receipt and payment from a dinar box, modified to
// twice the amount, keep each line in its own currency.
TEST_F(VoucherCurrencyTest, AModifiedVoucherWritesItsLinesInTheirOwnCurrencyAgain)
{
    const CaseRow& c = kCases[1];  // LYD box, USD account
    const Party& customer = kParties[0];

    const ReceiptResult receipt = saveReceipt(ctx, receiptOf(c, customer));
    ASSERT_TRUE(receipt.saved()) << receipt.message.toStdString();
    const auto loadedReceipt =
        loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), QStringLiteral("110101"), receipt.numbers.receiptNo});
    ASSERT_TRUE(loadedReceipt.saved()) << loadedReceipt.message.toStdString();
    ReceiptBoxes receiptNow = loadedReceipt.numbers.shown;
    receiptNow.voucher.amount = a("2000");
    receiptNow.voucher.amountText = QStringLiteral("2000");
    receiptNow.voucher.equivalent = a("414.08");
    receiptNow.equivalentText = QStringLiteral("414.08");
    auto modifiedReceipt = modifyReceipt(ctx, loadedReceipt.numbers, receiptNow);
    while (modifiedReceipt.asking())
        modifiedReceipt = modifiedReceipt.answer(true);
    ASSERT_TRUE(modifiedReceipt.saved()) << modifiedReceipt.message.toStdString();
    expectSound(4, receipt.numbers.seqsn, QStringLiteral("2000.0000"));
    EXPECT_EQ(lines(4, receipt.numbers.seqsn, QStringLiteral("110101")),
              (QStringList{"LYD|1.000000|2000.0000", "LYD|1.000000|2000.0000"}));
    // The company names no customers' head: the customer's ledger row and
    // its row by invoices move with the journal all the same.
    ASSERT_TRUE(ctx.settings.GenClientCode.isEmpty());
    EXPECT_EQ(loadedReceipt.numbers.shown.voucher.kind, PartyKind::Customer);
    const QString receiptSerial = QString::number(receipt.numbers.seqsn);
    EXPECT_EQ(rows("SELECT Credit, xcurr, amount FROM agentmove WHERE srvcode = 4 AND seqsn = " + receiptSerial),
              QStringList{"2000.0000|USD|-414.0800"});
    EXPECT_EQ(rows("SELECT Credit FROM invmovement WHERE seqsn = " + receiptSerial), QStringList{"2000.0000"});

    const PaymentResult payment = savePayment(ctx, paymentOf(c, customer));
    ASSERT_TRUE(payment.saved()) << payment.message.toStdString();
    const auto loadedPayment =
        loadPayment(ctx, PaymentKey{1, QStringLiteral("LYD"), QStringLiteral("110101"), payment.numbers.returnNo});
    ASSERT_TRUE(loadedPayment.saved()) << loadedPayment.message.toStdString();
    PaymentBoxes paymentNow = loadedPayment.numbers.shown;
    paymentNow.amount = a("2000");
    paymentNow.amountText = QStringLiteral("2000");
    paymentNow.equivalent = a("414.08");
    paymentNow.equivalentText = QStringLiteral("414.08");
    auto modifiedPayment = modifyPayment(ctx, loadedPayment.numbers, paymentNow);
    while (modifiedPayment.asking())
        modifiedPayment = modifiedPayment.answer(true);
    ASSERT_TRUE(modifiedPayment.saved()) << modifiedPayment.message.toStdString();
    expectSound(5, payment.numbers.seqsn, QStringLiteral("2000.0000"));
    EXPECT_EQ(lines(5, payment.numbers.seqsn, QStringLiteral("110101")),
              (QStringList{"USD|4.830008|414.0800", "USD|4.830008|414.0800"}));
    const QString paymentSerial = QString::number(payment.numbers.seqsn);
    EXPECT_EQ(rows("SELECT Debit, xcurr, amount FROM agentmove WHERE srvcode = 5 AND seqsn = " + paymentSerial),
              QStringList{"2000.0000|USD|414.0800"});
    EXPECT_EQ(rows("SELECT Debit FROM invmovement WHERE seqsn = " + paymentSerial), QStringList{"2000.0000"});
}

// Foreign amounts in their currency's cents at real six-place rates, from
// the three-place dinar box: half a cent times the rate is what amount ×
// rate may miss the local value by (1,000 LYD at 0.207039 are 207.04
// dollars, 1000.0049 dinars at 4.830008). Every core that posts such a
// line saves it: the receipt (its lines in the box's dinars), the payment
// to a customer, a vendor or another account, and the payment to a custody
// (its lines in the account's currency).
TEST_F(VoucherCurrencyTest, ForeignAmountsInTheirCentsAtRealRatesAreSavedFromTheDinarBox)
{
    ctx.settings.GenPettyCashCode = QStringLiteral("114");
    const struct {
        const char* currency;
        const char* local;       // in the box, LYD
        const char* rate;        // the form's, LYD to the currency
        const char* equivalent;  // in the currency's cents
    } amounts[] = {
        {"USD", "1000", "0.207039", "207.04"},  // misses by 0.0049
        {"USD", "777", "0.207039", "160.87"},   // by 0.0034
        {"USD", "250", "0.207039", "51.76"},    // by 0.0012
        {"EUR", "1000", "0.186012", "186.01"},  // by 0.0107
        {"EUR", "500", "0.186012", "93.01"},    // by 0.0214
    };
    const Party parties[] = {kParties[0], kParties[1], kParties[2], {PartyKind::Other, "1140001", "1140001"}};
    for (const auto& m : amounts) {
        const CaseRow c{"LYD", m.currency, m.local, m.rate, m.equivalent, m.local, "1.000000", ""};
        const QString rate = r(m.rate).reciprocal().toString();
        for (const Party& party : parties) {
            SCOPED_TRACE(testing::Message() << m.local << " LYD in " << m.currency << " to " << party.account);
            if (QLatin1String(party.account) != QLatin1String("1140001")) {
                const ReceiptResult receipt = saveReceipt(ctx, receiptOf(c, party));
                ASSERT_TRUE(receipt.saved()) << receipt.message.toStdString();
                expectSound(4, receipt.numbers.seqsn, four(m.local));
            }
            const PaymentResult payment = savePayment(ctx, paymentOf(c, party));
            ASSERT_TRUE(payment.saved()) << payment.message.toStdString();
            expectSound(5, payment.numbers.seqsn, four(m.local));
            const QString line = QStringLiteral("%1|%2|%3").arg(QLatin1String(m.currency), rate, four(m.equivalent));
            EXPECT_EQ(lines(5, payment.numbers.seqsn, QStringLiteral("110101")), (QStringList{line, line}));
            EXPECT_EQ(payment.numbers.custody, QLatin1String(party.account) == QLatin1String("1140001"));
        }
    }
}

// An amount keeps its own currency's places, only the local value the
// company's: 10.125 Tunisian dinars (three places) received in a company of
// two keep their third place on both journal lines.
TEST_F(VoucherCurrencyTest, AnAmountKeepsItsOwnCurrencysPlacesInACompanyOfFewer)
{
    ctx.places = 2;
    const CaseRow c{"TND", "TND", "10.125", "1", "10.125", "15.19", "1.500000", "1.500000"};
    const ReceiptResult res = saveReceipt(ctx, receiptOf(c, kParties[0]));
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT madeen, daeen, xmadeen, xdaeen, amount, xcurr FROM details WHERE srvcode = 4 "
                                  "AND seqsn = %1 ORDER BY sn")
                       .arg(res.numbers.seqsn)),
              (QStringList{"15.1900|0.0000|10.1250|0.0000|10.1250|TND", "0.0000|15.1900|0.0000|10.1250|10.1250|TND"}));
}

} // namespace
