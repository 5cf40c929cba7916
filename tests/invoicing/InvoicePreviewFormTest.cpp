// The invoice view: an invoice opened by its six-digit document number, a
// line removed and the invoice modified, then voided; a missing invoice.
#include "invoicing/InvoicePreview.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

namespace {

class InvoicePreviewFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ipvf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '1201012', 0)"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv"));
    }
    void SetUp() override
    {
        for (const char* t : {"invmovement", "invoices", "invdetails", "cashier", "traceop", "tempinv01"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        exec(QStringLiteral("INSERT INTO invoices (invno, subinvno, custid, custname, Docno, amount, total, XDate, "
                            "xcurr) VALUES (21, 4, 12, 'شركة النخيل', '000021', 500, 500, '2025-03-10', 'LYD')"));
        exec(QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, airlineid, "
                            "amount) VALUES (21, '2025-03-10', 1, 12, 'شركة النخيل', '1111111111', '148', 300), "
                            "(21, '2025-03-10', 1, 12, 'شركة النخيل', '2222222222', '148', 200)"));
        exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, amount, seqsn) VALUES "
                            "('12', '000021', 500, 0, 1, 500, 900), ('12', '000021', 0, 500, 2, -500, 900)"));
        FormTest::SetUp();
    }
    template <class Print>
    static QString printed(Print print)
    {
        vrep::OutputRecorder out;
        print();
        EXPECT_EQ(out.outputs().size(), 1);
        if (out.outputs().isEmpty())
            return {};
        return vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    }
    void TearDown() override
    {
        deleteForms(invpreview);
        FormTest::TearDown();
    }
};

TEST_F(InvoicePreviewFormTest, OpenedByItsDocumentNumberModifiedAndVoided)
{
    Tinvpreview* f = openInvoice(nullptr, QStringLiteral("000021"));
    EXPECT_EQ(f->Edit4->text(), QStringLiteral("21"));
    EXPECT_EQ(f->EE2->text(), QStringLiteral("شركة النخيل"));
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 2);
    EXPECT_EQ(f->Edit11->text(), QStringLiteral("500.000"));

    f->Edit6->setText(QStringLiteral("10"));
    f->recalc();
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("550.000"));
    // The prints take the view's figures and change nothing.
    const QStringList saved = rows(QStringLiteral("SELECT * FROM invmovement")) + rows(QStringLiteral("SELECT * FROM invoices"));
    for (bool servicesColumns : {false, true}) {
        f->CheckBox2->setChecked(servicesColumns);
        const QString arabic = printed([f] { f->B3Click(); });
        EXPECT_TRUE(arabic.contains(QStringLiteral("550.000"))) << servicesColumns;
        EXPECT_TRUE(arabic.contains(QStringLiteral("21/4"))) << servicesColumns;
    }
    EXPECT_TRUE(printed([f] { f->BSP1Click(); }).contains(QStringLiteral("500.000")));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM invmovement")) + rows(QStringLiteral("SELECT * FROM invoices")), saved);
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("550.000"));
    f->DBGrid1->setCurrentRow(1);  // 2222222222
    f->N4Click();
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("330.000"));

    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B0Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم تعديل الفاتورة بنجاح"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, optype FROM invmovement ORDER BY sn")),
              (QStringList{"330.0000|0.0000|1", "0.0000|500.0000|2"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM invdetails")), QStringList{"1111111111"});

    f->Edit4->setText(QStringLiteral("21"));
    f->Edit4Exit();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B1Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم الغاء الفاتورة بنجاح"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, optype FROM invmovement ORDER BY sn")),
              (QStringList{"0.0000|0.0000|1", "0.0000|500.0000|2"}));

    boxes->clear();
    boxes->answer(vui::mrOk);
    f->Edit4->setText(QStringLiteral("99"));
    f->Edit4Exit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد فاتورة بهذا الرقم")});
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 0);
}

} // namespace
