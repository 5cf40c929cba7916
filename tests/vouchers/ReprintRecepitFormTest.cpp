// The receipt reprint form: a receipt found by its key and printed again
// with both copies marked, only the audit row written; a search that finds
// nothing empties the voucher's boxes and nothing prints; a receipt whose
// ledger row is missing still shows and prints what it holds; the voucher's
// boxes cannot be changed.
#include "vouchers/ReprintRecepit.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/WorkedReceipt.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ReprintRecepitFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rpf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0)"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('113011001', 'شركة النخيل', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("DELETE FROM branches"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES "
                            "(15, 1, 'LYD', '111011001', 4)"));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(ReprintRecepit);
        FormTest::TearDown();
    }

    // Customer 12 pays 100 LYD into the main box: receipt 16, docno "Client".
    static void saveOne()
    {
        const vouchers::NewReceipt n = vtest::workedReceipt(MF->context().serverNow().date());
        ASSERT_TRUE(vouchers::saveReceipt(MF->context(), n).saved());
        exec(QStringLiteral("DELETE FROM traceop"));
    }

    static TReprintRecepit* search(const char* number)
    {
        auto* f = static_cast<TReprintRecepit*>(createForm(QStringLiteral("TReprintRecepit")));
        f->showEmbedded();
        f->EE6->setCurrentIndex(f->EE6->findText(QStringLiteral("111011001")));
        f->L1->setText(QLatin1String(number));
        f->L1Exit();
        return f;
    }
    static QStringList stored()
    {
        QStringList all;
        for (const char* t : {"receipt", "details", "agentmove", "invmovement"})
            all << rows(QStringLiteral("SELECT * FROM %1 ORDER BY sn").arg(QLatin1String(t)));
        return all;
    }
};

TEST_F(ReprintRecepitFormTest, AReprintMarksBothCopiesAndWritesOnlyItsAuditRow)
{
    saveOne();
    const QStringList before = stored();
    exec(QStringLiteral("INSERT INTO login (userid, username, usersign) VALUES ('0007', 'عادل', 'AH')"));
    TReprintRecepit* f = search("16");
    ASSERT_TRUE(f->loaded().has_value());
    EXPECT_EQ(f->windowTitle(), "اعادة طباعة ايصال");
    EXPECT_EQ(f->L1->text(), "000016");
    EXPECT_FALSE(f->B1->isVisible());
    EXPECT_FALSE(f->B2->isVisible());
    EXPECT_FALSE(f->EE4->isEnabled());
    EXPECT_FALSE(f->EE1->isEnabled());
    EXPECT_TRUE(f->L1->isEnabled());
    vrep::OutputRecorder printed;
    f->B3->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Preview);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    // The statement and the document number on both copies, and the copy
    // mark (the text comes back in reading order of each script).
    EXPECT_EQ(text.count(QStringLiteral("دفعةعلىالحسابClient-")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("نسخةCopy")), 2) << text.toStdString();
    // The operator who entered it, by his name alone.
    EXPECT_TRUE(text.contains(QStringLiteral("عادل")) && !text.contains(QStringLiteral("0007"))) << text.toStdString();
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("طباعة ايصال قبض|000016|اعادة طباعة|0|%1")
                                           .arg(rows(QStringLiteral("SELECT seqsn FROM receipt WHERE receiptno = 16"))
                                                    .value(0))});
    EXPECT_EQ(stored(), before);
}

TEST_F(ReprintRecepitFormTest, ANumberThatFindsNothingEmptiesTheVoucherAndPrintsNothing)
{
    saveOne();
    TReprintRecepit* f = search("16");
    ASSERT_TRUE(f->loaded().has_value());
    f->L1->setText(QStringLiteral("17"));
    f->L1Exit();
    EXPECT_FALSE(f->loaded().has_value());
    EXPECT_TRUE(f->EE1->currentText().isEmpty());
    EXPECT_TRUE(f->EE4->text().isEmpty());
    EXPECT_EQ(f->L1->text(), "000017");
    boxes->clear();
    vrep::OutputRecorder printed;
    f->B3->click();
    EXPECT_TRUE(printed.outputs().isEmpty());
    EXPECT_EQ(boxes->texts(), QStringList{"الرجاء تحديد جهة الدفع"});
    EXPECT_TRUE(auditRows().isEmpty());
}

TEST_F(ReprintRecepitFormTest, AReceiptWithoutItsLedgerRowShowsWhatItHoldsAndSaysSo)
{
    saveOne();
    exec(QStringLiteral("DELETE FROM agentmove"));
    TReprintRecepit* f = search("16");
    ASSERT_TRUE(f->loaded().has_value());
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("#16077")));
    EXPECT_EQ(f->EE4->text(), "100.000");
    vrep::OutputRecorder printed;
    f->B3->click();
    EXPECT_EQ(printed.outputs().size(), 1);
}

} // namespace

// A voided receipt is loaded with its void mark beside its number, and both
// copies of its reprint carry the mark; a live one shows none.
TEST_F(ReprintRecepitFormTest, AVoidedReceiptShowsAndPrintsItsVoidMark)
{
    saveOne();
    TReprintRecepit* f = search("16");
    ASSERT_TRUE(f->loaded().has_value());
    EXPECT_FALSE(f->LVoid->isVisible());
    deleteForms(ReprintRecepit);

    exec(QStringLiteral("UPDATE receipt SET xstatus = 'VO' WHERE receiptno = 16"));
    f = search("16");
    ASSERT_TRUE(f->loaded().has_value());
    EXPECT_TRUE(f->LVoid->isVisible());
    EXPECT_EQ(f->LVoid->text(), QStringLiteral("ملغي"));
    vrep::OutputRecorder printed;
    f->B3->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_EQ(text.count(QStringLiteral("ملغي")), 2) << text.toStdString();
}
