// A saved payment loaded by its key, modified and voided through the
// payment form, and printed again: the entry of its own
// journal lines (not of a receipt that shares the entry number), the party
// the voucher names, a vendor's voucher of another branch; the reprint
// prints what is stored, both copies marked, and writes only its audit row;
// a search that finds nothing empties the voucher and nothing prints.
#include "vouchers/RePrintPaidout.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "vouchers/core/PaymentChange.h"
#include "vouchers/core/VoucherChanges.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives the reprint form and the payment form over a payment written straight into the tables,
// then checks the widgets, the message boxes, the PDF text and the rows left behind. The reference
// rows go in once for the suite; a test then stores payment 9 with payment(), adds
// customerLedgerRows() where a customer's ledgers matter, and loads it through search() for a
// reprint or openPayment() for a change. Answers to questions are queued in boxes before the
// action that asks them. The tests share one database, so db->reset() runs before each test and
// several tests also delete the ledger rows they leave.
class RePrintPaidoutFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ppf"));
        // The accounts given to this customer and to the vendor below must match the ones
        // payment() writes in glaccno and in the journal lines.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('5', 'الليبية', '211011005')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('113011001', 'شركة النخيل', 6, 'LYD'), "
                            "('211011005', 'الليبية', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        // Three decimal places for LYD is why a stored 300 is expected in the amount box and on
        // paper as 300.000.
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1)"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("DELETE FROM branches"));
        // The second branch serves the vendor's voucher loaded from branch 2 and the void tried
        // after the branch box was changed.
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي')"));
        // Must follow the last reference insert: this setup runs once, while db->reset() runs
        // before each test, and the tests go on relying on these rows.
        db->keepRows();
    }
    void SetUp() override
    {
        // Reset comes before the base setup, so that whatever the base prepares starts from the
        // reset tables.
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Tests leave their form open, even when an ASSERT ends them early, so both kinds are
        // deleted here before the base tears down.
        deleteForms(RePrintPaidout, Modifypaidout);
        FormTest::TearDown();
    }

    // Payment 9 of box 111011001 in `branch`, 300 LYD, entry 45/03/2024,
    // serial 77: to customer 12 (cvstatus 0) or vendor 5 (cvstatus 1).
    static void payment(int cvstatus, int branch = 1)
    {
        // One fragment holds two SQL values, toacc and glaccno, so the single %2 below fills two
        // columns: cvstatus 0 gives '12', '113011001'.
        const QString party = cvstatus == 0 ? QStringLiteral("'12', '113011001'") : QStringLiteral("'5', '211011005'");
        // The values have to agree with the journal lines below: invoce_no 45 is their EntityNo,
        // the date 2024-03-05 gives their Mon '03' and Yr '2024', and seqsn 77 is the shared
        // serial. With xrate 1 and LYD on both sides, xmoney and amount are both 300.
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xdate, docno, name, description, "
                            "xmoney, PType, bank, chequeno, toacc, glaccno, usersign, cvstatus, status, xrate, amount, "
                            "toxcurr, seqsn, invoce_no) VALUES (9, %1, 'LYD', '111011001', '2024-03-05', '0', 'علي', "
                            "'دفعة على الحساب', 300, 0, '', '', %2, 'AH', %3, 'CLN', 1, 300, 'LYD', 77, 45)")
                 .arg(branch)
                 .arg(party)
                 .arg(cvstatus));
        // The first two lines balance, 300 debit on the party and 300 credit on the box. The third
        // has the same entry, month, year and box, and differs in docno, srvcode and seqsn, so
        // code that picked lines by entry number alone would also take its 50. The docno is the
        // box, a dash and the number padded to six digits.
        exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, AccNo, madeen, daeen, docno, srvcode, seqsn, "
                            "costcenter, tag1x) VALUES (45, '03', '2024', '%1', 300, 0, '111011001-000009', 5, 77, %2, 0), "
                            "(45, '03', '2024', '111011001', 0, 300, '111011001-000009', 5, 77, %2, 0), "
                            // A receipt's lines under the same entry number.
                            "(45, '03', '2024', '111011001', 50, 0, '111011001-000003', 4, 12, 1, 7)")
                 .arg(cvstatus == 0 ? QStringLiteral("113011001") : QStringLiteral("211011005"))
                 .arg(branch));
        // Only a vendor's payment gets its statement row here; tests delete it to get a voucher
        // whose ledger row is missing. A customer's ledger rows are left to customerLedgerRows().
        if (cvstatus == 1)
            exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, Agentid, srvstype, Docno, officeid, xcurr, "
                                "Debit, compromise, seqsn) VALUES (211011005, 211011005, 5, '111011001-000009', %1, "
                                "'LYD', 300, '0', 77)")
                     .arg(branch));
    }

    // The customer's ledger row and row by invoices of payment 9.
    static void customerLedgerRows()
    {
        // Docno and seqsn repeat those of payment(), which ties the rows to the voucher. The
        // office is fixed at 1, so this fits a payment stored with the default branch.
        exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Debit, Credit, srvcode, xcurr, GenOfficeID, "
                            "seqsn) VALUES (12, '113011001', '111011001-000009', 300, 0, 5, 'LYD', 1, 77)"));
        exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, seqsn) VALUES "
                            "('12', '111011001-000009', 300, 0, 2, 77)"));
    }

    // Returns the form whether or not a voucher was found, so callers check loaded() first. The
    // number is typed unpadded, as "9", and the form rewrites it as "000009".
    static TRePrintPaidout* search(const char* number, const char* branch = "1")
    {
        // The cast is not checked at run time, so the class name in the string must be that of the
        // type cast to.
        auto* f = static_cast<TRePrintPaidout*>(createForm(QStringLiteral("TRePrintPaidout")));
        f->showEmbedded();
        // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) then
        // leaves the box without a choice instead of failing here.
        f->ComboBox4->setCurrentIndex(f->ComboBox4->findText(QLatin1String(branch)));
        f->EE6->setCurrentIndex(f->EE6->findText(QStringLiteral("111011001")));
        f->L1->setText(QLatin1String(number));
        // Setting the text by code moves no focus, so the exit handler that does the search is
        // called directly.
        f->L1Exit();
        return f;
    }
};

// Follows the customer's side of a load: cvstatus 0 must check RB1 and fill EE1 and EE2 with
// customer 12. Entry 45 must be found although a receipt's line shares it. The amount stays locked
// and B1 hidden, since a reprint changes nothing.
TEST_F(RePrintPaidoutFormTest, APaymentShowsItsOwnEntryAndTheCustomerItNames)
{
    payment(0);
    TRePrintPaidout* f = search("9");
    // The messages shown are added to the failure text, because a refused load explains itself in
    // a box.
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f->L1->text(), "000009");
    EXPECT_EQ(f->Edit3->text(), "45");
    EXPECT_FALSE(f->chk2->isChecked());
    EXPECT_TRUE(f->RB1->isChecked());
    EXPECT_EQ(f->EE1->currentText(), "12");
    EXPECT_EQ(f->EE2->currentText(), "شركة النخيل");
    EXPECT_EQ(f->EE4->text(), "300.000");
    EXPECT_FALSE(f->EE4->isEnabled());
    EXPECT_FALSE(f->B1->isVisible());
}

// The vendor's side of the same load, with a voucher of branch 2: cvstatus 1 must check RB2, and
// the compromise value comes from the vendor's statement row.
TEST_F(RePrintPaidoutFormTest, AVendorsPaymentOfAnotherBranchLoads)
{
    payment(1, 2);
    TRePrintPaidout* f = search("9", "2");
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->RB2->isChecked());
    EXPECT_EQ(f->EE1->currentText(), "5");
    EXPECT_EQ(f->edtCompromise->text(), "0");
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Without its vendor row the modify form's load asks whether to write
    // it again; the reprint shows the voucher without asking.
    exec(QStringLiteral("DELETE FROM vendorstatment"));
    // Both calls use the same key (branch, currency, box, number) and differ only in the last
    // argument: left out, the missing row ends in a question; given as true, the load succeeds
    // without one.
    EXPECT_TRUE(vouchers::loadPayment(MF->context(), {2, QStringLiteral("LYD"), QStringLiteral("111011001"), 9}).asking());
    EXPECT_TRUE(vouchers::loadPayment(MF->context(), {2, QStringLiteral("LYD"), QStringLiteral("111011001"), 9}, true)
                    .saved());
}

// The payment form loading a vendor's voucher whose vendor row is missing
// asks, in an error box, whether to write it again: Yes writes the row and
// loads the voucher with it.
TEST_F(RePrintPaidoutFormTest, ThePaymentFormWritesAMissingVendorRowAgainOnYes)
{
    payment(1);
    exec(QStringLiteral("DELETE FROM vendorstatment"));
    // Queued before the form opens, because the question comes up during the load itself.
    boxes->answer(vui::mrYes);
    TModifypaidout* f = openPayment({1, QStringLiteral("LYD"), QStringLiteral("111011001"), 9});
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_TRUE(boxes->texts().first().endsWith(QStringLiteral("هل تريد اعادة كتابة هذا الايصال في كشف الحساب")));
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Error);
    ASSERT_TRUE(f->loaded().has_value());
    EXPECT_TRUE(f->loaded()->ledgerMissing.isEmpty());
    // The row is rebuilt from the voucher alone: vendorid is the ledger account 211011005, not the
    // vendor's code 5, and the number, branch, sum and serial are those of payment 9.
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, srvstype, Docno, officeid, xcurr, Debit, seqsn FROM vendorstatment")),
              QStringList{"211011005|5|111011001-000009|1|LYD|300.0000|77"});
    exec(QStringLiteral("DELETE FROM vendorstatment"));
}

TEST_F(RePrintPaidoutFormTest, ThePaymentFormOffersTheNewPaymentsPayees)
{
    // None of these three may be offered: 14 has comp_status 1, while 998899 and 778877 have
    // comp_status 0 and must still be left out. Customer 12 alone remains.
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient, comp_status) VALUES "
                        "('998899', 'نقدي', '113011998', 0, 0), ('778877', 'مرتجعات', '113011778', 0, 0), "
                        "('14', 'شركة مغلقة', '113011014', 0, 1)"));
    // Vendor 6 is marked inactive, which leaves vendor 5 as the only one to choose.
    exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, inactive) VALUES "
                        "('6', 'الافريقية', '211011006', 1)"));
    payment(1);
    customerLedgerRows();
    TModifypaidout* f = openPayment({1, QStringLiteral("LYD"), QStringLiteral("111011001"), 9});
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // A payee chosen anew comes from the lists the new payment offers.
    const auto items = [](const QComboBox* box) {
        // Gathers the whole list in order, so the comparisons below fail on an extra payee as well
        // as on a missing one.
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    // Switching the kind of payee refills EE1: customers' numbers after RB1, vendors' codes after
    // RB2, with EE0 then holding the vendors' accounts.
    f->RB1->click();
    EXPECT_EQ(items(f->EE1), QStringList{"12"});
    f->RB2->click();
    EXPECT_EQ(items(f->EE1), QStringList{"5"});
    EXPECT_EQ(items(f->EE0), QStringList{"211011005"});
}

TEST_F(RePrintPaidoutFormTest, AReprintPrintsWhatIsStoredAndWritesOnlyItsAuditRow)
{
    payment(0);
    // The usersign matches the 'AH' stored in the payment; through it the printout can name user
    // 0007 as the one who entered the voucher.
    exec(QStringLiteral("INSERT INTO login (userid, username, usersign) VALUES ('0007', 'عادل', 'AH')"));
    // Taken before the search, so that the comparison after printing covers the load as well as
    // the print.
    const QStringList before = rows(QStringLiteral("SELECT * FROM paidout")) + rows(QStringLiteral("SELECT * FROM details"));
    TRePrintPaidout* f = search("9");
    ASSERT_TRUE(f->loaded().has_value());
    // Has to exist before the click, so that it catches the output the click makes.
    vrep::OutputRecorder printed;
    f->B3->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Preview);
    // Spaces are stripped from the PDF text, which is why the strings looked for below are written
    // without them. A count of 2 means one on each copy.
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_EQ(text.count(QStringLiteral("نسخةCopy")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("ايصالصرف")), 2) << text.toStdString();
    // The operator who entered it, by his number and name.
    EXPECT_TRUE(text.contains(QStringLiteral("0007")) && text.contains(QStringLiteral("عادل"))) << text.toStdString();
    // The audit row reads: action, document number, party, amount as printed, serial.
    EXPECT_EQ(auditRows(), QStringList{"اعادة طباعة ايصال دفع|111011001-000009|شركة النخيل|300.000|77"});
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM paidout")) + rows(QStringLiteral("SELECT * FROM details")), before);

    // Another number: nothing found, the voucher's boxes emptied, nothing prints.
    f->L1->setText(QStringLiteral("10"));
    // No payment 10 was stored, so this search must also drop payment 9; if it stayed loaded, the
    // next click would print a voucher the number box no longer names.
    f->L1Exit();
    EXPECT_FALSE(f->loaded().has_value());
    EXPECT_TRUE(f->EE4->text().isEmpty());
    boxes->clear();
    f->B3->click();
    // The count is still the one from the first print. The refusal speaks of the payee, whose box
    // the failed search emptied.
    EXPECT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{"الرجاء تحديد جهة الدفع"});
}

// A void keeps the rows and marks them: the sums of the payment and of the customer's ledger row
// go to 0 and their status to VO.
TEST_F(RePrintPaidoutFormTest, ThePaymentFormVoidsTheLoadedVoucherAfterItsQuestion)
{
    payment(0);
    customerLedgerRows();
    // Opened on its key as the forms listing vouchers open it.
    TModifypaidout* f = openPayment({1, QStringLiteral("LYD"), QStringLiteral("111011001"), 9});
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // Answers are used in the order queued: Yes to the question, then OK to the notice that the
    // void is done.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B2->click();
    EXPECT_EQ(boxes->texts(), (QStringList{"هل أنت متأكد من إجراء عملية الغاء الايصال", "تم الغاء هذا الايصال بنجاح "}));
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, xstatus FROM paidout")), QStringList{"0.0000|VO"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Status FROM agentmove")), QStringList{"0.0000|VO"});
    EXPECT_TRUE(f->L1->text().isEmpty());
    // The number is cleared after the void, but the branch stays chosen for the next voucher.
    EXPECT_EQ(f->ComboBox4->currentText(), "1");
    exec(QStringLiteral("DELETE FROM agentmove"));
    exec(QStringLiteral("DELETE FROM invmovement"));
}

TEST_F(RePrintPaidoutFormTest, ThePaymentFormModifiesTheLoadedVoucherAndPrintsItAsWritten)
{
    payment(0);
    customerLedgerRows();
    TModifypaidout* f = openPayment({1, QStringLiteral("LYD"), QStringLiteral("111011001"), 9});
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->B1->isVisible());
    // The customers to choose from, the voucher's own chosen.
    EXPECT_EQ(f->EE2->currentText(), "شركة النخيل");
    f->EE4->setText(QStringLiteral("350"));
    // Leaving the box formats 350 as 350.000 and carries the sum on to Edit9.
    f->EE4Exit();
    EXPECT_EQ(f->EE4->text(), "350.000");
    EXPECT_EQ(f->Edit9->text(), "350.000");
    vrep::OutputRecorder printed;
    f->B1->click();
    // The key was not touched, so saving asks nothing; a changed branch would bring up a question,
    // as the void test below shows.
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // Number 9 and serial 77 are kept: the modification rewrites the stored voucher and does not
    // issue a new one.
    EXPECT_EQ(rows(QStringLiteral("SELECT returnno, xmoney, amount, seqsn, xstatus FROM paidout")),
              QStringList{"9|350.0000|350.0000|77|NW"});
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, Debit, Docno, seqsn FROM agentmove")),
              QStringList{"12|350.0000|111011001-000009|77"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, description FROM invmovement")),
              QStringList{"350.0000| صرف نقدية ايصال 000009"});
    // The receipt's line under the same entry number is as it was.
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, madeen, daeen, docno FROM details ORDER BY sn")),
              (QStringList{"45|350.0000|0.0000|111011001-000009", "45|0.0000|350.0000|111011001-000009",
                           "45|50.0000|0.0000|111011001-000003"}));
    // Printed as written, its reprint audit row after the modification's.
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(QStringLiteral("350.000"))) << text.toStdString();
    const QStringList audit = auditRows();
    ASSERT_FALSE(audit.isEmpty());
    // Only the last row is compared, since the modification writes its own audit row first. The
    // sum is the new 350.000, so the print used what was just saved.
    EXPECT_EQ(audit.last(), "اعادة طباعة ايصال دفع|111011001-000009|شركة النخيل|350.000|77");
    // Ready for the next voucher.
    EXPECT_TRUE(f->L1->text().isEmpty());
    EXPECT_TRUE(f->EE4->text().isEmpty());
    EXPECT_FALSE(f->loaded().has_value());
    EXPECT_TRUE(f->B1->isEnabled());
    exec(QStringLiteral("DELETE FROM agentmove"));
    exec(QStringLiteral("DELETE FROM invmovement"));
}

TEST_F(RePrintPaidoutFormTest, AVoidAsksAboutAChangedKeyAsAnErrorThenConfirmsTheVoid)
{
    payment(0);
    customerLedgerRows();
    TModifypaidout* f = openPayment({1, QStringLiteral("LYD"), QStringLiteral("111011001"), 9});
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // The voucher was loaded from branch 1, so choosing 2 makes the form's key differ from the
    // loaded one.
    f->ComboBox4->setCurrentIndex(f->ComboBox4->findText(QStringLiteral("2")));
    // Pairs each text with its kind of box; the defaulted comparison lets whole lists be compared,
    // so order and count are checked too.
    struct Box {
        QString text;
        vui::MsgType type;
        bool operator==(const Box&) const = default;
    };
    const auto shown = [this] {
        QList<Box> out;
        for (const vui::ShownBox& b : boxes->boxes())
            out << Box{b.text, b.type};
        return out;
    };
    const Box branchQuestion{QStringLiteral("هل ترغب فعلاً في تغيير الفرع لهذا الايصال"), vui::MsgType::Error};
    // No to the question about the key: nothing is voided.
    boxes->answer(vui::mrNo);
    f->B2->click();
    // After No the void's own question is never reached. The form keeps both the loaded voucher
    // and the chosen branch, so the next click asks about the branch again.
    EXPECT_EQ(shown(), QList<Box>{branchQuestion});
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney FROM paidout")), QStringList{"300.0000"});
    // Yes to both: the void's own question is a confirmation, and the
    // loaded voucher is voided.
    boxes->clear();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B2->click();
    EXPECT_EQ(shown(), (QList<Box>{branchQuestion,
                                   {QStringLiteral("هل أنت متأكد من إجراء عملية الغاء الايصال"), vui::MsgType::Confirmation},
                                   {QStringLiteral("تم الغاء هذا الايصال بنجاح "), vui::MsgType::Confirmation}}));
    // officeid is still 1: the void acts on the voucher as loaded and does not move it to the
    // branch chosen in the box.
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, xstatus, officeid FROM paidout")), QStringList{"0.0000|VO|1"});
    exec(QStringLiteral("DELETE FROM agentmove"));
    exec(QStringLiteral("DELETE FROM invmovement"));
}

// After a reprint's search the operator goes on at the print button.
TEST_F(RePrintPaidoutFormTest, AReprintLoadedLeavesTheFocusOnThePrintButton)
{
    payment(0);
    // In Qt a widget has focus only while its window is active, so the main window is activated
    // before the search sets the focus.
    activateMain();
    TRePrintPaidout* f = search("9");
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->B3->hasFocus());
    EXPECT_FALSE(f->EE6->hasFocus());
}

// A modification without a payment method stops the operator as an error.
TEST_F(RePrintPaidoutFormTest, APaymentModifiedWithoutAMethodIsRefusedAsAnError)
{
    payment(0);
    customerLedgerRows();
    TModifypaidout* f = openPayment({1, QStringLiteral("LYD"), QStringLiteral("111011001"), 9});
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // An index of -1 leaves the combo box with no choice, as if no method had been picked.
    f->cbb2->setCurrentIndex(-1);
    f->B1->click();
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب  تحديد نوع الصرف")});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    exec(QStringLiteral("DELETE FROM agentmove"));
    exec(QStringLiteral("DELETE FROM invmovement"));
}

// A box the operator may view but not pay from is listed: its payment
// opens, and its modification and its void are refused at their buttons,
// nothing changed.
TEST_F(RePrintPaidoutFormTest, ABoxViewedOnlyOpensItsPaymentAndRefusesItsChanges)
{
    payment(0);
    customerLedgerRows();
    // The row is for the operator number of the running context, so it applies to the operator the
    // form sees. Viewing is allowed and xpaidout is 0, which is the right that both buttons must
    // respect.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('%1', '111011001', 1, 1, 0)")
             .arg(vouchers::changes::operatorNo(MF->context())));
    TModifypaidout* f = openPayment({1, QStringLiteral("LYD"), QStringLiteral("111011001"), 9});
    EXPECT_GE(f->EE6->findText(QStringLiteral("111011001")), 0);
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // Gives the modification something to write: had B1 gone through, the name read back below
    // would be this one and not the stored one.
    f->Edit5->setText(QStringLiteral("خالد"));
    for (QPushButton* button : {f->B1, f->B2}) {
        SCOPED_TRACE(button->text().toStdString());
        boxes->clear();
        // A Yes is waiting in case a question appears; the single refusal text expected below
        // shows that neither button got as far as asking.
        boxes->answer(vui::mrYes);
        button->click();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف")});
        EXPECT_EQ(rows(QStringLiteral("SELECT xstatus, name, xmoney FROM paidout WHERE returnno = 9")),
                  QStringList{"NW|علي|300.0000"});
    }
    exec(QStringLiteral("DELETE FROM agentmove"));
    exec(QStringLiteral("DELETE FROM invmovement"));
}

} // namespace

// A voided payment is loaded with its void mark beside its number, and both
// copies of its reprint carry the mark.
TEST_F(RePrintPaidoutFormTest, AVoidedPaymentShowsAndPrintsItsVoidMark)
{
    payment(0);
    // Only the mark is set and the sum stays 300, unlike a void made through the form, so the mark
    // must be shown by status and not by a zero amount.
    exec(QStringLiteral("UPDATE paidout SET xstatus = 'VO' WHERE returnno = 9"));
    TRePrintPaidout* f = search("9");
    ASSERT_TRUE(f->loaded().has_value());
    // isVisible() is true only when the parents are shown too, which search() sees to with
    // showEmbedded().
    EXPECT_TRUE(f->LVoid->isVisible());
    vrep::OutputRecorder printed;
    f->B3->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_EQ(text.count(QStringLiteral("ملغي")), 2) << text.toStdString();
}
