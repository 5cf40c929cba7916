// Repairs from the movement view of a voucher that lost postings: each
// writes again exactly the rows the voucher's own save wrote (local and
// foreign amounts, serial, held mark, the voucher's date) and only when
// they are missing; two workstations repairing at once write one set; the
// run over every line goes on past a journalled payment; a payment's test
// is its own branch's; an incoming transfer has no repair of its own; and
// the empty ledger accounts of receipts are filled from their customer.
#include "cash/core/PostingRepair.h"

#include "platform/clock/Clock.h"
#include "support/CoreContext.h"
#include "support/WorkedReceipt.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

#include <thread>

using money::Amount;
using money::Rate;
using namespace cash;

namespace {

// The parse result is dereferenced unchecked, so pass only literals that Amount::parse accepts.
Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

// Both the vouchers saved through the helpers and the pinned clock use this day. The month "03"
// and the year 2024 expected in entry names and audit rows follow from it, so changing it means
// changing those texts too.
const QDate March15(2024, 3, 15);
const QString Box = QStringLiteral("110101");
const QString DollarBox = QStringLiteral("110103");

// The tests share one static context and one database. SetUp puts back what a test may have
// changed in either, while the helpers save real vouchers, build the view line that points at them
// and read back the rows to compare.
class PostingRepairTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("prp"));
        // The account level equals the acclevel of the accounts inserted below, and the two codes
        // are the leading digits of the party accounts: 113 of 113011012 for the customer, 211 of
        // 211011005 for the vendor.
        ctx.settings.GenAccLevel = 6;
        ctx.settings.GenClientCode = QStringLiteral("113");
        ctx.settings.GenVendorCode = QStringLiteral("211");
        // Customer 12 and vendor 5 are tied to their ledger accounts here. The same account
        // numbers must stand in acclist and in the vouchers that the helpers and tests build.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011012')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (5, 'الليبية', '211011005')"));
        // Only the second box is in USD. The customer's account is in LYD, so a receipt into that
        // box crosses currencies and needs a rate.
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('110101', 'الخزينة الرئيسية', 6, 'LYD'), "
                            "('110103', 'خزينة الدولار', 6, 'USD'), ('113011012', 'شركة النخيل', 6, 'LYD'), "
                            "('211011005', 'الليبية', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        // This is the same rate that dollarReceipt() carries, so table and voucher agree: 250 USD
        // x 4.8 = 1200 LYD.
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
        // This follows the master rows because the tests still need them after the db->reset() in
        // SetUp.
        db->keepRows();
    }
    // The context outlives each test, so the branch, operator level, administrator right and held
    // setting are set again here. Otherwise a test that lowers the level or switches holding on
    // would change the outcome of the next one. The journal test also calls this itself between
    // its cases.
    void SetUp() override
    {
        ctx.officeId = 1;
        ctx.operatorLevel = 4;
        ctx.rights.IsVantoroAdmin = true;
        ctx.settings.GenOnHold = false;
        // The clock stands on the voucher's own day, so a save never depends on the day the suite
        // is run.
        vclock::setOverride(QDateTime(March15, QTime(10, 0, 0), QTimeZone::utc()));
        // The reset comes before the insert below, so numbering starts again from 41 and the next
        // receipt is 42 however many were saved before.
        db->reset();
        // Receipts up to 41 of both boxes were given before: the next is 42.
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                            "(41, 1, 'LYD', '110101', 4, 'NW'), (41, 1, 'USD', '110103', 4, 'NW')"));
    }
    // Without this, tests that run later in the same process would still see the pinned time.
    void TearDown() override { vclock::clearOverride(); }

    // The base voucher is a local-currency receipt from customer 12, whose equivalent equals its
    // amount. Tests adjust a copy for other boxes, parties or means of payment. The proposed
    // number follows the seeded 41, so a second receipt in the same test must propose 000043.
    static vouchers::NewReceipt receipt(const char* amount)
    {
        vouchers::NewReceipt n = vtest::workedReceipt(March15);
        n.proposedNo = QStringLiteral("000042");
        n.cashAccount = Box;
        n.partyAccount = QStringLiteral("113011012");
        n.amountText = QString::fromLatin1(amount);
        n.amount = n.equivalent = a(amount);
        return n;
    }
    // 250 USD into the dollar box for the customer's LYD account at 4.8.
    static vouchers::NewReceipt dollarReceipt()
    {
        vouchers::NewReceipt n = receipt("250");
        n.cashAccount = DollarBox;
        n.boxCurrency = QStringLiteral("USD");
        n.rate = *Rate::parse(QStringLiteral("4.8"));
        // receipt() has set the equivalent to 250, the box amount, so it has to be replaced: 250 x
        // 4.8 = 1200 in the customer's currency.
        n.equivalent = a("1200");
        return n;
    }
    // The voucher itself only says that it is a cheque. It is saved as held when the test has also
    // set GenOnHold in the context beforehand.
    static vouchers::NewReceipt heldCheque()
    {
        vouchers::NewReceipt n = receipt("250");
        n.paymentType = 1;
        n.paymentName = QStringLiteral("صك");
        n.bank = QStringLiteral("مصرف الجمهورية");
        n.chequeNo = QStringLiteral("778899");
        return n;
    }
    static vouchers::SavedReceipt save(const vouchers::NewReceipt& n)
    {
        const auto r = vouchers::saveReceipt(ctx, n);
        // EXPECT is used because ASSERT returns from a void function only, and this one returns a
        // value. After a failed save the caller still goes on with whatever numbers came back.
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
    // Payments get their branch from the context and not from the voucher, so the office is
    // switched for the save and put back afterwards. The proposed number is always 000001, which
    // lets two branches hold payments under one number.
    static vouchers::SavedPayment pay(const char* amount, int branch = 1)
    {
        vouchers::NewPayment n;
        n.kind = vouchers::PartyKind::Customer;
        n.proposedNo = QStringLiteral("000001");
        n.date = March15;
        n.cashAccount = Box;
        n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
        n.partyCode = QStringLiteral("12");
        n.partyName = QStringLiteral("شركة النخيل");
        n.partyAccount = QStringLiteral("113011012");
        n.payee = QStringLiteral("سالم");
        n.amountText = QString::fromLatin1(amount);
        n.amount = n.equivalent = a(amount);
        n.rate = Rate::one();
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("رد مبلغ");
        const int was = ctx.officeId;
        ctx.officeId = branch;
        const auto r = vouchers::savePayment(ctx, n);
        ctx.officeId = was;
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }

    // The movement line of a voucher, as the view reads it.
    static MovementLine lineOf(bool receipt, const QString& box, const QString& currency, qint64 number,
                               const char* amount, int branch = 1)
    {
        // The amount goes into one column only, receipts or payments, as the flag says. Account
        // and agency are those of customer 12, so a test for another party must set them itself.
        MovementLine l;
        l.receipt = receipt;
        l.casaId = box;
        l.currency = currency;
        l.docNo = number;
        l.branchId = branch;
        (receipt ? l.receipts : l.payments) = a(amount);
        l.account = QStringLiteral("113011012");
        l.agencyId = QStringLiteral("12");
        l.date = QDate(2024, 3, 1);  // what a line carries is not the voucher's date
        return l;
    }

    // A repair may put a question before it writes, and it may put more than one, hence the loop.
    // An outcome that is not asking, such as a refusal, comes back unchanged.
    static core::Outcome<> answered(core::Outcome<> r, bool yes = true)
    {
        while (r.asking())
            r = r.answer(yes);
        return r;
    }

    // Every column but the key (and the entry number of a journal line,
    // drawn again): what the save wrote, compared with what a repair writes.
    static QStringList journal(const QString& docno)
    {
        // Ordering by the key makes the order of the lines part of the comparison: the same lines
        // written the other way round would not match.
        return rows(QStringLiteral("SELECT Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
                                   "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn "
                                   "FROM details WHERE docno = '%1' ORDER BY sn")
                        .arg(docno));
    }
    static QStringList customerRows(const QString& docno)
    {
        QStringList out;
        // Selecting every column lets a column added later take part in the comparison by itself.
        // Cutting at the first bar drops the key, so this relies on the key being the table's
        // first column: "17|a|b" becomes "a|b".
        for (QString r : rows(QStringLiteral("SELECT * FROM agentmove WHERE Docno = '%1' ORDER BY sn").arg(docno)))
            out << r.section(QLatin1Char('|'), 1);
        return out;
    }
    static QStringList vendorRows(const QString& docno)
    {
        // The key is cut off as in customerRows(), because a row written again gets a new one.
        QStringList out;
        for (QString r : rows(QStringLiteral("SELECT * FROM vendorstatment WHERE Docno = '%1' ORDER BY sn").arg(docno)))
            out << r.section(QLatin1Char('|'), 1);
        return out;
    }
};

// The journal lines of receipts in the local currency, in a foreign box and
// held: written again as the save wrote them, dated with the voucher's date
// whatever day the view starts on; a second repair writes nothing and names
// the entry.
TEST_F(PostingRepairTest, JournalRepairWritesTheSavesLinesOnce)
{
    struct Case {
        const char* name;
        vouchers::NewReceipt voucher;
        bool onHold;
    };
    const Case cases[] = {{"local", receipt("250"), false},
                          {"dollar box", dollarReceipt(), false},
                          {"held cheque", heldCheque(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start from the seeded receipts, or the second save would not get number
        // 42. The call also clears GenOnHold, so the case's own value has to be set after it.
        SetUp();
        ctx.settings.GenOnHold = c.onHold;
        const vouchers::SavedReceipt s = save(c.voucher);
        ASSERT_EQ(s.receiptNo, 42);
        const QStringList saved = journal(s.docno);
        // A voucher has a debit and a credit line. Without this check, a save that wrote no lines
        // would let the later comparison pass on two empty lists.
        ASSERT_EQ(saved.size(), 2);
        // Only the journal lines go; the receipt row stays for the repair to work from.
        exec(QStringLiteral("DELETE FROM details WHERE docno = '%1'").arg(s.docno));

        // The line's amount is in the currency of the box, so it is 250 for the dollar case as
        // well, not 1200.
        const MovementLine line = lineOf(true, c.voucher.cashAccount, c.voucher.boxCurrency, 42, "250");
        const auto r = answered(postJournal(ctx, line));
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(journal(s.docno), saved);
        // The shared entry number, the balance and the dates are checked here because journal()
        // leaves the entry number out. A single distinct number means both lines belong to one
        // entry, and equal lowest and highest dates mean both carry the same day.
        const QStringList entry = rows(QStringLiteral(
            "SELECT COUNT(DISTINCT EntityNo), MIN(EntityNo), SUM(madeen) - SUM(daeen), MIN(xdate), MAX(xdate) "
            "FROM details WHERE docno = '%1'").arg(s.docno));
        ASSERT_EQ(entry.size(), 1);
        const QStringList e = entry.first().split(QLatin1Char('|'));
        EXPECT_EQ(e[0], QStringLiteral("1"));
        EXPECT_EQ(e[2], QStringLiteral("0.0000"));
        // The line says 1 March, so 15 March can only have come from the voucher.
        EXPECT_EQ(e[3], QStringLiteral("2024-03-15"));
        EXPECT_EQ(e[4], QStringLiteral("2024-03-15"));

        if (c.voucher.boxCurrency == QLatin1String("USD")) {
            // Local columns at the voucher's rate, the box amount in the currency columns.
            EXPECT_EQ(rows(QStringLiteral("SELECT SUM(madeen), SUM(daeen) FROM details WHERE docno = '%1'").arg(s.docno)),
                      QStringList{QStringLiteral("1200.0000|1200.0000")});
            EXPECT_EQ(rows(QStringLiteral("SELECT xmadeen, xcurr FROM details WHERE docno = '%1' AND AccNo = '%2'")
                               .arg(s.docno, DollarBox)),
                      QStringList{QStringLiteral("250.0000|USD")});
        }
        // DISTINCT giving the single value 1 shows that both lines carry the held mark, not just
        // the one for the box.
        if (c.onHold) {
            EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT chqflg FROM details WHERE docno = '%1'").arg(s.docno)),
                      QStringList{QStringLiteral("1")});
        }
        const auto again = answered(postJournal(ctx, line));
        EXPECT_EQ(again.reasonAs<RepairRefusal>(), RepairRefusal::Exists);
        // e[1] is the entry number the first repair drew, so the refusal must name the new entry
        // and not the one that was deleted.
        EXPECT_EQ(again.message, journalExists(e[1].toLongLong(), QStringLiteral("03")));
        EXPECT_EQ(journal(s.docno), saved);
    }
}

// The customer's and the vendor's ledger rows, each written again as saved,
// once; a line of another kind of party gets nothing and no message.
TEST_F(PostingRepairTest, LedgerRowRepairsWriteTheSavesRowOnce)
{
    ctx.settings.GenOnHold = true;
    const vouchers::SavedReceipt s = save(heldCheque());
    const QStringList saved = customerRows(s.docno);
    ASSERT_EQ(saved.size(), 1);
    exec(QStringLiteral("DELETE FROM agentmove WHERE Docno = '%1'").arg(s.docno));
    const MovementLine line = lineOf(true, Box, QStringLiteral("LYD"), 42, "250");
    // The line's account is the customer's, so the vendor repair must turn it away even though a
    // ledger row is in fact missing.
    EXPECT_EQ(answered(postVendorRow(ctx, line, RepairView::Movement)).reasonAs<RepairRefusal>(),
              RepairRefusal::NotApplicable);
    const auto r = answered(postCustomerRow(ctx, line));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(customerRows(s.docno), saved);
    const auto again = answered(postCustomerRow(ctx, line));
    EXPECT_EQ(again.message, customerExists());
    EXPECT_EQ(customerRows(s.docno), saved);

    vouchers::NewReceipt v = receipt("300");
    v.kind = vouchers::PartyKind::Vendor;
    // Number 42 belongs to the cheque saved above.
    v.proposedNo = QStringLiteral("000043");
    v.partyCode = QStringLiteral("5");
    v.partyName = QStringLiteral("الليبية");
    v.partyAccount = QStringLiteral("211011005");
    const vouchers::SavedReceipt sv = save(v);
    const QStringList vendorSaved = vendorRows(sv.docno);
    ASSERT_EQ(vendorSaved.size(), 1);
    exec(QStringLiteral("DELETE FROM vendorstatment WHERE Docno = '%1'").arg(sv.docno));
    MovementLine vline = lineOf(true, Box, QStringLiteral("LYD"), sv.receiptNo, "300");
    // Only the account is changed; the line keeps agency 12 and the vendor's row must still be
    // posted.
    vline.account = QStringLiteral("211011005");
    // The vendor's account starts with 211, so the administrators' view takes it too. The movement
    // view then finds the row written here, which shows that both views look for the same row.
    ASSERT_TRUE(answered(postVendorRow(ctx, vline, RepairView::Admin)).saved());
    EXPECT_EQ(vendorRows(sv.docno), vendorSaved);
    EXPECT_EQ(answered(postVendorRow(ctx, vline, RepairView::Movement)).message, vendorExists());
    EXPECT_EQ(vendorRows(sv.docno), vendorSaved);
}

// A vendor's account under "210" in a company whose vendors' head is "211":
// the movement view posts the vendor's row of a receipt and of a payment as
// their saves wrote it, once; the administrators' copy (vendors under "211"
// only) writes nothing.
TEST_F(PostingRepairTest, TheAdministratorsCopyTakesOnlyTheVendorsUnder211)
{
    exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (6, 'مزود قديم', '210011006')"));
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('210011006', 'مزود قديم', 6, 'LYD')"));
    // The test rests on this setting: the account 210011006 lies outside the configured head,
    // which is what separates the two views.
    ASSERT_EQ(ctx.settings.GenVendorCode, QStringLiteral("211"));

    vouchers::NewReceipt v = receipt("90");
    v.kind = vouchers::PartyKind::Vendor;
    v.partyCode = QStringLiteral("6");
    v.partyName = QStringLiteral("مزود قديم");
    v.partyAccount = QStringLiteral("210011006");
    const vouchers::SavedReceipt received = save(v);

    vouchers::NewPayment p;
    // pay() builds customer payments only, so the vendor's payment is put together here.
    p.kind = vouchers::PartyKind::Vendor;
    p.proposedNo = QStringLiteral("000001");
    p.date = March15;
    p.cashAccount = Box;
    p.boxCurrency = p.accountCurrency = QStringLiteral("LYD");
    p.partyCode = QStringLiteral("6");
    p.partyName = QStringLiteral("مزود قديم");
    p.partyAccount = QStringLiteral("210011006");
    p.payee = QStringLiteral("سالم");
    p.amountText = QStringLiteral("70");
    p.amount = p.equivalent = a("70");
    p.rate = Rate::one();
    p.paymentType = 0;
    p.paymentName = QStringLiteral("نقدا");
    p.statement = QStringLiteral("دفعة للمزود");
    const auto paid = vouchers::savePayment(ctx, p);
    ASSERT_TRUE(paid.saved()) << paid.message.toStdString();

    struct Case {
        const char* name;
        QString docno;
        MovementLine line;
    };
    Case cases[] = {{"receipt", received.docno, lineOf(true, Box, QStringLiteral("LYD"), received.receiptNo, "90")},
                    {"payment", paid.numbers.docno, lineOf(false, Box, QStringLiteral("LYD"), paid.numbers.returnNo, "70")}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the account set and the agency cleared, nothing on the line points at customer 12
        // any more.
        c.line.account = QStringLiteral("210011006");
        c.line.agencyId.clear();
        const QStringList saved = vendorRows(c.docno);
        ASSERT_EQ(saved.size(), 1);
        exec(QStringLiteral("DELETE FROM vendorstatment WHERE Docno = '%1'").arg(c.docno));

        // The administrators' view is tried while the row is still missing. After the movement
        // view had posted it, a refusal could just as well mean that the row was already there.
        EXPECT_EQ(answered(postVendorRow(ctx, c.line, RepairView::Admin)).reasonAs<RepairRefusal>(),
                  RepairRefusal::NotApplicable);
        EXPECT_TRUE(vendorRows(c.docno).isEmpty());
        const auto r = answered(postVendorRow(ctx, c.line, RepairView::Movement));
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(vendorRows(c.docno), saved);
        EXPECT_EQ(answered(postVendorRow(ctx, c.line, RepairView::Movement)).message, vendorExists());
        EXPECT_EQ(vendorRows(c.docno), saved);
    }
}

// Every repair that writes books leaves its audit row in its own
// transaction: the journal lines of one voucher and of every line (the
// voucher, the entry made, the amount, the voucher's serial), the
// customer's ledger row, and the receipts given their customer's account
// (how many). A repair that finds its rows there writes none.
TEST_F(PostingRepairTest, EveryRepairThatWritesLeavesItsAuditRow)
{
    // One receipt serves all the cases below; each first empties the table its repair is meant to
    // fill again.
    const vouchers::SavedReceipt s = save(receipt("250"));
    const MovementLine line = lineOf(true, Box, QStringLiteral("LYD"), 42, "250");
    const QString amount = a("250").toString();
    const QString serial = QString::number(s.seqsn);
    // A repair draws a new entry number, so the number is read when the lambda is called, after
    // the repair. For entry 7 the text is "7 / 03 / 2024".
    const auto entryOf = [&] {
        return rows(QStringLiteral("SELECT DISTINCT EntityNo FROM details WHERE docno = '%1'").arg(s.docno)).value(0) +
               QStringLiteral(" / 03 / 2024");
    };
    const QString journalled = QString::fromUtf8("ترحيل ايصال قبض للحسابات العامة");
    // Repair and expected audit row are kept as functions because both must run inside the loop:
    // the first after the rows are deleted, the second after the repair has written.
    const struct {
        const char* what;
        const char* emptied;  // what the voucher lost first
        std::function<bool()> repair;
        std::function<QStringList()> audit;
    } cases[] = {
        {"the journal lines", "details", [&] { return answered(postJournal(ctx, line)).saved(); },
         [&] { return QStringList{journalled + u'|' + s.docno + u'|' + entryOf() + u'|' + amount + u'|' + serial}; }},
        {"the journal lines of every line", "details",
         [&] { return postAllJournals(ctx, {line}).numbers.posted == 1; },
         [&] { return QStringList{journalled + u'|' + s.docno + u'|' + entryOf() + u'|' + amount + u'|' + serial}; }},
        {"the customer's ledger row", "agentmove", [&] { return answered(postCustomerRow(ctx, line)).saved(); },
         [&] {
             // No journal entry is made here, so the customer's code 12 stands where the journal
             // cases have the entry number.
             return QStringList{QString::fromUtf8("اعادة كتابة ايصال قبض في كشف الحساب") + u'|' + s.docno +
                                QStringLiteral("|12|") + amount + u'|' + serial};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM %1 WHERE docno = '%2'").arg(QLatin1String(c.emptied), s.docno));
        // Rows already in the audit table, such as any from the save, would otherwise mix with the
        // single row expected from the repair.
        exec(QStringLiteral("DELETE FROM traceop"));
        ASSERT_TRUE(c.repair());
        EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn")),
                  c.audit());
        // Done once: the second finds the rows and writes nothing.
        exec(QStringLiteral("DELETE FROM traceop"));
        // For the run over every line, the posted count is now 0 instead of 1, so its lambda gives
        // false like the refused one-line repairs.
        EXPECT_FALSE(c.repair());
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{QStringLiteral("0")});
    }

    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, toacc, servcode, glaccno, xdate) VALUES "
                        "(50, 1, 'LYD', '110101', '12', '4', '', '2024-03-02'), "
                        "(51, 1, 'LYD', '110101', '12', '4', '', '2024-03-02')"));
    exec(QStringLiteral("DELETE FROM traceop"));
    ASSERT_TRUE(answered(fillEmptyAccounts(ctx)).saved());
    // The run leaves one row, not one for each receipt. It carries the count, 2 for receipts 50
    // and 51, and since it concerns no single voucher the other texts are empty and the serial is
    // 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn")),
              QStringList{QString::fromUtf8("تعبئة حساب ايصالات القبض الفارغ|2|||0")});
}

TEST_F(PostingRepairTest, TwoWorkstationsRepairingOneVoucherWriteOnePair)
{
    const vouchers::SavedReceipt s = save(receipt("250"));
    exec(QStringLiteral("DELETE FROM details WHERE docno = '%1'").arg(s.docno));
    // Each thread works through its own connection, as two workstations would. The copied context
    // differs from the first only in that pointer.
    vdb::Connection second;
    vtest::configure(second, db->name());
    core::Context other = ctx;
    other.connection = &second;
    const MovementLine line = lineOf(true, Box, QStringLiteral("LYD"), 42, "250");
    core::Outcome<> one, two;
    std::thread t1([&] { one = answered(postJournal(ctx, line)); });
    std::thread t2([&] { two = answered(postJournal(other, line)); });
    t1.join();
    t2.join();
    // Which thread wins is left open; the sum only demands that exactly one did. If both had
    // written, the count below would be 4 lines.
    EXPECT_EQ(int(one.saved()) + int(two.saved()), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE docno = '%1'").arg(s.docno)),
              QStringList{QStringLiteral("2")});
}

// Receipt A (no journal), payment B (journalled), receipt C (no journal):
// A and C are posted and B's entry named. A payment of branch 1 whose
// number another branch has journalled is posted by the one-line repair.
TEST_F(PostingRepairTest, TheRunGoesOnPastAJournalledPaymentAndAPaymentIsTestedInItsBranch)
{
    const vouchers::SavedReceipt ra = save(receipt("100"));
    const vouchers::SavedPayment pb = pay("80");
    vouchers::NewReceipt c = receipt("120");
    c.proposedNo = QStringLiteral("000043");
    const vouchers::SavedReceipt rc = save(c);
    // Only the two receipts lose their lines; the payment keeps its entry.
    exec(QStringLiteral("DELETE FROM details WHERE docno IN ('%1', '%2')").arg(ra.docno, rc.docno));
    // The payment stands in the middle on purpose: only if the run goes on after it can the last
    // receipt be posted.
    const QVector<MovementLine> lines = {lineOf(true, Box, QStringLiteral("LYD"), ra.receiptNo, "100"),
                                         lineOf(false, Box, QStringLiteral("LYD"), pb.returnNo, "80"),
                                         lineOf(true, Box, QStringLiteral("LYD"), rc.receiptNo, "120")};
    const auto run = postAllJournals(ctx, lines);
    ASSERT_TRUE(run.saved());
    EXPECT_EQ(run.numbers.posted, 2);
    EXPECT_EQ(run.numbers.found, QStringList{journalExists(pb.entry.entityNo, QStringLiteral("03"))});
    for (const QString& d : {ra.docno, rc.docno})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE docno = '%1'").arg(d)),
                  QStringList{QStringLiteral("2")});

    // Only the administrator runs it.
    ctx.rights.IsVantoroAdmin = false;
    EXPECT_EQ(postAllJournals(ctx, lines).reasonAs<RepairRefusal>(), RepairRefusal::Gate);
    ctx.rights.IsVantoroAdmin = true;

    // Branch 2's payment under the same number is in the journal; branch 1's is not.
    const vouchers::SavedPayment p2 = pay("60", 2);
    // Both payments must share a document number, or the branch test below would show nothing.
    ASSERT_EQ(p2.docno, pb.docno);
    // The journal keeps the branch in costcenter, so this removes the lines of branch 1 and leaves
    // those of branch 2 under the same number.
    exec(QStringLiteral("DELETE FROM details WHERE docno = '%1' AND costcenter = 1").arg(pb.docno));
    ASSERT_TRUE(answered(postJournal(ctx, lines[1])).saved());
    // Each branch must balance on its own: 80 for branch 1, written again, and 60 for branch 2,
    // untouched. A search by document number alone would have found the second branch's lines and
    // refused.
    EXPECT_EQ(rows(QStringLiteral("SELECT costcenter, SUM(madeen), SUM(daeen) FROM details WHERE docno = '%1' "
                                  "GROUP BY costcenter ORDER BY costcenter").arg(pb.docno)),
              (QStringList{QStringLiteral("1|80.0000|80.0000"), QStringLiteral("2|60.0000|60.0000")}));
}

TEST_F(PostingRepairTest, AnIncomingTransferAndALowLevelGetNothing)
{
    const QString before = rows(QStringLiteral("SELECT COUNT(*) FROM details")).join(QString());
    // The line is not flagged as a receipt, yet its amount stands in the receipts column; together
    // with the status VR this makes it the transfer.
    MovementLine transfer = lineOf(false, Box, QStringLiteral("LYD"), 9, "0");
    transfer.status = QStringLiteral("VR");
    transfer.receipts = a("500");
    const auto r = postJournal(ctx, transfer);
    // The refusal comes at once, before the operator is asked anything.
    EXPECT_FALSE(r.asking());
    EXPECT_EQ(r.reasonAs<RepairRefusal>(), RepairRefusal::Transfer);
    // The message shows the number padded to six digits, 9 as 000009.
    EXPECT_TRUE(r.message.contains(QStringLiteral("000009")));
    // The line still carries customer 12 and its account, so it is the transfer that rules out the
    // customer's row, not the party.
    for (auto o : {postCustomerRow(ctx, transfer), postVendorRow(ctx, transfer, RepairView::Movement)})
        EXPECT_EQ(answered(o).reasonAs<RepairRefusal>(), RepairRefusal::NotApplicable);

    // The administrator right stays on, so the level alone, 2 instead of the 4 from SetUp, causes
    // the refusals.
    ctx.operatorLevel = 2;
    for (const auto& o : {postJournal(ctx, lineOf(true, Box, QStringLiteral("LYD"), 1, "5")),
                          postCustomerRow(ctx, lineOf(true, Box, QStringLiteral("LYD"), 1, "5")),
                          fillEmptyAccounts(ctx)}) {
        EXPECT_FALSE(o.asking());
        EXPECT_EQ(o.reasonAs<RepairRefusal>(), RepairRefusal::Gate);
        // This refusal is silent, unlike the one for a transfer, which names the voucher.
        EXPECT_TRUE(o.message.isEmpty());
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details")).join(QString()), before);
}

TEST_F(PostingRepairTest, EmptyAccountsAreFilledFromTheCustomerAndNullOnesStay)
{
    // Each row after the first differs from it in one point: 51 has a NULL account instead of an
    // empty one, 52 a customer code that is not in agencies, and 53 another service code. Only 50
    // meets every condition.
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, toacc, servcode, glaccno, xdate) VALUES "
                        "(50, 1, 'LYD', '110101', '12', '4', '', '2024-03-02'), "
                        "(51, 1, 'LYD', '110101', '12', '4', NULL, '2024-03-02'), "
                        "(52, 1, 'LYD', '110101', '99', '4', '', '2024-03-02'), "
                        // A vendor's voucher whose code has the customer's digits.
                        "(53, 1, 'LYD', '110101', '12', '16', '', '2024-03-02')"));
    const auto r = answered(fillEmptyAccounts(ctx));
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.message, QStringLiteral("Ok"));
    // COALESCE turns NULL into a visible word, so that 51, left as NULL, can be told from 52 and
    // 53, which are still empty.
    EXPECT_EQ(rows(QStringLiteral("SELECT receiptno, COALESCE(glaccno, 'NULL') FROM receipt WHERE receiptno >= 50 "
                                  "ORDER BY receiptno")),
              (QStringList{QStringLiteral("50|113011012"), QStringLiteral("51|NULL"), QStringLiteral("52|"),
                           QStringLiteral("53|")}));
}

} // namespace
