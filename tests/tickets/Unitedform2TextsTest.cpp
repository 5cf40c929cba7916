// The issue form's ticket texts headless: a receipt pasted fills the form
// and finds the vendor by its IATA number; an unreadable text pasted after
// it leaves every box empty and says so. The golden texts of
// tests/data/issue-form-paste are pasted one after another, each beside the
// boxes and messages it must give (the vendor's special commission on the
// carrier included). Leaving the status box loads the
// sold ticket: a refund of a registered sale with its fare, taxes and
// parties (then priced), a void zeroed, an exchange known only to the
// ticket history, and a ticket found nowhere.
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "services/PricingPanel.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/Golden.h"
#include "tickets/Unitedform2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonObject>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString goldenText(const char* folder, const char* name)
{
    for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(folder)))
        if (c.name == QLatin1String(name))
            return QString::fromUtf8(c.text);
    ADD_FAILURE() << "no case " << folder << "/" << name;
    return {};
}

class Unitedform2TextsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("iss2t"));
        for (const char* table : {"paytypes", "currnsz", "exchangecurr", "services", "cities"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        exec(QStringLiteral("insert into paytypes (payid, payname, status) values (1, 'نقدا', 1)"));
        exec("insert into currnsz (xcurr, sn, name) values ('LYD', 1, 'dinar'), ('USD', 2, 'dollar')");
        exec("insert into exchangecurr (fcurr, tcurr, xrate) values ('USD', 'LYD', 4.800000), ('LYD', 'LYD', 1)");
        exec(QStringLiteral("insert into services (servcode, servname, catag, sn) values"
                            " (1, 'تذاكر طيران', 1, 1), (13, 'تأشيرات', 1, 2)"));
        exec(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo) values ('1', 'شركة الافق', '1201001'),"
                            " ('2', 'ALFA', '1201002')"));
        exec(QStringLiteral("insert into vendors (code, vendorName, GLaccno, iatano) values"
                            " (5, 'الناقل', '2101005', '76212345')"));
        // The vendor's special commission on carrier 148, none on 368.
        exec("delete from extspcomm");
        exec("insert into extspcomm (vendorid, airlineid, VendorComm) values ('2101005', '148', 7.5)");
        exec(QStringLiteral("insert into acclist (ano, aname, acclevel) values ('2101005', 'الناقل', 6),"
                            " ('1201001', 'شركة الافق', 6), ('1201002', 'ALFA', 6)"));
        exec("insert into cities (code, name) values ('IST', 'Istanbul'), ('TIP', 'Tripoli')");
        exec("insert into operators (userid, usersign, username) values ('0002', 'MS', 'staff one')");
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        MF->CanModifyxRate = false;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Unitedform2);
        FormTest::TearDown();
    }

    TUnitedform2* openForm()
    {
        MF->setMenuItemEnabled("AA1", true);
        MF->setMenuItemEnabled("F2", true);
        MF->MenuItemClick("F2");
        EXPECT_NE(Unitedform2.data(), nullptr);
        return Unitedform2;
    }

    // Ticket 2400123456 of carrier 148 sold to 1201001, bought from 2101005.
    static void registerSale()
    {
        exec(QStringLiteral(
            "insert into foreigntrans (sn, status, docno, carrier, vendglaccno, clientglaccno, srvscode, paxage,"
            " Paxname, fcrvendprice, vendtax, vdiscount, vdiscountype, vdisvalue, fccompcvalue, fccompctype,"
            " fccompcamount, salecurr, evrate, clientdue, xcurr, refno, remarks, usersign, description, xfrom, xto)"
            " values (41, 'NW', '2400123456', '148', '2101005', '1201001', '1', 'CHD', 'SALEM/ALI MR', 1000.125,"
            " 250.5, 7, 1, 70.009, 10, 0, 10, 'LYD', 1, 1260.625, 'LYD', 'X7K2LM', 'عائلة', 'MS', 'TIP-IST-TIP',"
            " '2025-03-20', '2025-03-27')"));
        exec("insert into foretax (usn, docno, wv, yr, yq, xt, libya) values (41, '2400123456', 10, 20, 30.5, 190, 0)");
        exec("insert into foredetails (usn, docno, r1, r2, r3) values (41, '2400123456', 'TIP', 'IST', 'TIP')");
    }

    // The air ticket chosen, a document and a carrier typed, the status left.
    static void leaveStatus(TUnitedform2* f, const char* status, const char* docno = "2400123456")
    {
        f->E2->setCurrentIndex(0);
        f->E2Exit();
        f->Edit3->setText("148");
        f->E3->setText(QLatin1String(docno));
        f->E4->setEditText(QLatin1String(status));
        f->E4Exit();
    }
};

TEST_F(Unitedform2TextsTest, PastedReceiptFillsTheFormAndAnUnreadableTextAfterItEmptiesIt)
{
    TUnitedform2* f = openForm();
    QApplication::clipboard()->setText(goldenText("ticket-receipt", "crlf-receipt-labels-at-line-start"));
    f->BB1Click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(f->E4->currentText(), "NW");
    EXPECT_EQ(f->Edit3->text(), "148");
    EXPECT_EQ(f->E3->text(), "2400123456");
    EXPECT_EQ(f->E10->text(), "7XK2PQ");
    EXPECT_EQ(f->E5->currentText(), "ADT");
    EXPECT_EQ(f->E6->text(), "BENALI/AHMED MR");
    EXPECT_EQ(f->E9->text(), "TIP-IST-TIP");
    EXPECT_EQ(f->xR[1]->currentText(), "IST");
    EXPECT_EQ(f->DTP1->date(), QDate(2024, 1, 15));
    EXPECT_EQ(f->CE1->text(), "1500.000");
    EXPECT_EQ(f->CE14->text(), "300.000");
    EXPECT_EQ(f->E8->currentText(), "LYD");
    EXPECT_EQ(f->E2->currentIndex(), 0);
    // The vendor that carries the agent's IATA number; no customer yet.
    EXPECT_EQ(f->CB3->currentText(), "2101005");
    EXPECT_EQ(f->CB2->currentText(), QStringLiteral("الناقل"));
    EXPECT_TRUE(f->EE3->currentText().isEmpty());
    EXPECT_FALSE(f->Memo1->toPlainText().isEmpty());

    QApplication::clipboard()->setText(QStringLiteral("Dear customer, your invoice is attached."));
    f->BB1Click();
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("لا يمكن قراءة النص الملصوق: not a ticket display, an e-ticket receipt or a "
                                         "booking mail")});
    for (QLineEdit* box : {f->Edit3, f->E3, f->E10, f->E6, f->E9})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    for (QComboBox* box : {f->E4, f->E5, f->CB3, f->CB2, f->EE3})
        EXPECT_TRUE(box->currentText().isEmpty()) << box->objectName().toStdString();
    for (QComboBox* box : f->xR)
        EXPECT_TRUE(box->currentText().isEmpty()) << box->objectName().toStdString();
    for (QLineEdit* box : {f->CE1, f->CE14, f->AdvEdit1, f->CE3})
        EXPECT_EQ(box->text(), "0.000") << box->objectName().toStdString();

    // An empty clipboard does not read the previous text again.
    boxes->clear();
    QApplication::clipboard()->clear();
    f->BB1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يمكن قراءة النص الملصوق: the clipboard holds no text")});
    EXPECT_TRUE(f->E3->text().isEmpty());
}

// What a paste shows: the boxes it fills or leaves, the commissions with
// their buttons, the pricing and the messages. A refused paste leaves the
// buttons as the undo leaves them, as they were before: they are left out.
QJsonObject pasted(TUnitedform2* f, const QStringList& messages)
{
    QJsonObject boxes;
    for (const char* name : {"E4", "Edit3", "E3", "E10", "E5", "E6", "E9", "DTP1", "CE1", "AdvEdit1", "CE14", "xe4",
                             "xe6", "E8", "XE8", "Edit4", "CB1", "CB2", "CB3", "EE1", "EE3", "CE5", "CE5Btn", "CE13",
                             "CE13Btn", "CE33", "CE3", "CE6", "CE17"}) {
        QWidget* box = f->findChild<QWidget*>(QLatin1String(name));
        if (!messages.isEmpty() && QByteArray(name).endsWith("Btn"))
            continue;
        if (!box) {
            ADD_FAILURE() << "no box " << name;
            continue;
        }
        QString text;
        if (auto* date = qobject_cast<vui::DateEdit*>(box))
            text = date->date().toString(QStringLiteral("dd/MM/yyyy"));
        else if (auto* list = qobject_cast<QComboBox*>(box))
            text = list->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(box))
            text = edit->text();
        else if (auto* button = qobject_cast<QPushButton*>(box))
            text = button->text();
        boxes.insert(QLatin1String(name), text);
    }
    QJsonArray route;
    for (QComboBox* r : f->xR)
        route.append(r->currentText());
    boxes.insert(QStringLiteral("xR"), route);
    return QJsonObject{{"boxes", boxes}, {"messages", QJsonArray::fromStringList(messages)}};
}

TEST_F(Unitedform2TextsTest, GoldenTextsPastedIntoTheIssueForm)
{
    TUnitedform2* f = openForm();
    // Each case is pasted over the one before: nothing of it may remain.
    for (const vtest::GoldenCase& c : vtest::goldenCases(QStringLiteral("issue-form-paste"))) {
        SCOPED_TRACE(c.name.toStdString());
        boxes->clear();
        // A refused text leaves the date the form shows.
        f->DTP1->setDate(QDate(2026, 3, 1));
        QApplication::clipboard()->setText(QString::fromUtf8(c.text));
        f->BB1Click();
        const QJsonObject actual = pasted(f, boxes->texts());
        vtest::writeExpected(c, actual);
        EXPECT_EQ(vtest::jsonText(actual), vtest::jsonText(c.expected));
        EXPECT_EQ(!boxes->texts().isEmpty(), c.name.endsWith(QLatin1String("-refused")));
    }
}

TEST_F(Unitedform2TextsTest, RefundOfASoldTicketLoadsItsFareTaxesAndParties)
{
    registerSale();
    TUnitedform2* f = openForm();
    leaveStatus(f, "rf");
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(f->E4->currentText(), "RF");
    EXPECT_EQ(f->CB3->currentText(), "2101005");
    EXPECT_EQ(f->CB2->currentText(), QStringLiteral("الناقل"));
    EXPECT_EQ(f->EE3->currentText(), "1201001");
    EXPECT_EQ(f->EE2->currentText(), QStringLiteral("شركة الافق"));
    EXPECT_EQ(f->E5->currentText(), "CHD");
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MR");
    EXPECT_EQ(f->E10->text(), "X7K2LM");
    EXPECT_EQ(f->E9->text(), "TIP-IST-TIP");
    EXPECT_EQ(f->DTP2->date(), QDate(2025, 3, 20));
    EXPECT_EQ(f->CE1->text(), "1000.125");
    EXPECT_EQ(f->CE14->text(), "250.500");
    EXPECT_EQ(f->CE13->text(), "7.000");
    EXPECT_EQ(f->CE13Btn->text(), "%");
    EXPECT_EQ(f->CE4Btn->text(), "=");
    EXPECT_EQ(f->xe3->text(), "30.500");
    EXPECT_EQ(f->xe4->text(), "190.000");
    EXPECT_EQ(f->xR[1]->currentText(), "IST");
    EXPECT_EQ(f->Edit5->currentText(), "MS");
    // Then priced: the base and the taxes due to the vendor.
    EXPECT_NE(f->CE3->text(), "0.000");

    // A void loads the same and is worth nothing.
    leaveStatus(f, "VO");
    EXPECT_EQ(f->EE3->currentText(), "1201001");
    for (QLineEdit* box : {f->CE1, f->CE14, f->CE3, f->CE13, f->CE17})
        EXPECT_EQ(box->text(), "0.000") << box->objectName().toStdString();
}

// Another carrier's ticket of the same number, sold first, is another
// ticket: the carrier typed picks its own sale.
TEST_F(Unitedform2TextsTest, AnotherCarriersTicketOfTheSameNumberIsNotLoaded)
{
    exec(QStringLiteral(
        "insert into foreigntrans (sn, status, docno, carrier, vendglaccno, clientglaccno, srvscode, Paxname,"
        " fcrvendprice, salecurr, xcurr) values (40, 'NW', '2400123456', '546', '2101005', '1201002', '1',"
        " 'OTHER/CARRIER MR', 500, 'LYD', 'LYD')"));
    exec("insert into foretax (usn, docno, wv, yr, yq, xt, libya) values (40, '2400123456', 0, 0, 0, 0, 0)");
    registerSale();
    TUnitedform2* f = openForm();
    leaveStatus(f, "RF");
    EXPECT_EQ(f->EE3->currentText(), "1201001");
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MR");
    EXPECT_EQ(f->CE1->text(), "1000.125");
}

TEST_F(Unitedform2TextsTest, ExchangeOfATicketKnownOnlyToTheHistory)
{
    exec(QStringLiteral("insert into tkthistory (clientglaccno, airlineid, tktno, pnr, tktstatus, paxname, paxage,"
                        " frx, tox1, fare, tax, remarks, issueopid) values ('1201002', '148', '1489999999',"
                        " 'Q1W2E3', 'NW', 'محمد/علي', 'INF', 'TIP', 'CAI', 800, 120.5, 'من الارشيف', 'MS')"));
    TUnitedform2* f = openForm();
    leaveStatus(f, "EX", "1489999999");
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(f->E6->text(), QStringLiteral("محمد/علي"));
    EXPECT_EQ(f->E5->currentText(), "INF");
    EXPECT_EQ(f->xR[0]->currentText(), "TIP");
    EXPECT_EQ(f->xR[1]->currentText(), "CAI");
    EXPECT_EQ(f->E9->text(), "TIP-CAI");
    EXPECT_EQ(f->CE1->text(), "800.000");
    EXPECT_EQ(f->CE14->text(), "120.500");
    EXPECT_EQ(f->xe4->text(), "120.500");
    EXPECT_EQ(f->E10->text(), "Q1W2E3");
    EXPECT_EQ(f->E7->text(), QStringLiteral("من الارشيف"));
    EXPECT_EQ(f->EE3->currentText(), "1201002");
    EXPECT_EQ(f->EE2->currentText(), "ALFA");
    // Not priced: the history's figures stand as they are.
    EXPECT_EQ(f->CE3->text(), "0.000");

    // A ticket found nowhere is reported, and the boxes stay as they are.
    leaveStatus(f, "EX", "1480000000");
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا توجد تذكرة مباعة بهذا الرقم")});
    EXPECT_EQ(f->E6->text(), QStringLiteral("محمد/علي"));
    // A new sale looks nothing up.
    boxes->clear();
    leaveStatus(f, "nw", "1480000000");
    EXPECT_EQ(f->E4->currentText(), "NW");
    EXPECT_TRUE(boxes->texts().isEmpty());
}

} // namespace
