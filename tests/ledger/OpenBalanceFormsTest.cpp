// The opening-balance windows, their list and the period settings over real
// databases: what a save writes in the journal and the customer ledger in
// the local currency and in dollars, in companies of three and four
// decimals; the messages; the list's kinds and filters; the period settings
// saved and shown again for each database.
#include "ledger/ClosePeriodFrm.h"
#include "ledger/core/PeriodSettings.h"
#include "ledger/OpenBaList.h"
#include "ledger/OpenBalanceForm.h"
#include "ledger/OpenBalanceClient.h"
#include "ledger/OpenBalanceOthers.h"
#include "ledger/OpenBalancevendors.h"
#include "platform/clock/Clock.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/ReportWindow.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

const QString kDone = QStringLiteral("تم ضبط الرصيد الافتتاحي لهذه الجهة بنجاح");

class OpenBalanceFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("obf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0), ('14', 'الواحة', '113011002', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('7', 'الليبية', '211011001')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011001', 'شركة النخيل', 6), "
                            "('113011002', 'الواحة', 6), ('211011001', 'الليبية', 6), ('111011001', 'الخزينة', 6), "
                            "('311', 'ارصدة افتتاحية', 3)"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn) VALUES ('LYD', 1), ('USD', 2)"));
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8525)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        exec(QStringLiteral("INSERT INTO openbalset (id, offsetacc) VALUES (1, '311')"));
        MF->GenDecimalplaces = QStringLiteral("0.000");
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(OpenBalanceClient, OpenBalancevendors, OpenBalanceOthers, OpenBaList, ClosePeriodFrm);
        MF->GenDecimalplaces = QStringLiteral("0.000");
        vclock::clearOverride();
        FormTest::TearDown();
    }

    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
};

TEST_F(OpenBalanceFormsTest, CustomerBalancesInLocalCurrencyAndDollarsAtThreeAndFourDecimals)
{
    const struct {
        const char* format;
        const char* xcurr;
        const char* journal;   // the customer's line: madeen, xmadeen, xrate
        const char* agentmove; // Debit, amount, xrate
    } cases[] = {
        {"0.000", "LYD", "1250.5680|1250.5680|1.000000", "1250.5680|1250.5680|1.000000"},
        {"0.0000", "LYD", "1250.5678|1250.5678|1.000000", "1250.5678|1250.5678|1.000000"},
        {"0.000", "USD", "6068.3810|1250.5680|4.852500", "6068.3810|1250.5680|4.852500"},
        {"0.0000", "USD", "6068.3802|1250.5678|4.852500", "6068.3802|1250.5678|4.852500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xcurr) + " " + c.format);
        exec(QStringLiteral("DELETE FROM details"));
        exec(QStringLiteral("DELETE FROM agentmove"));
        boxes->clear();
        MF->GenDecimalplaces = QLatin1String(c.format);
        TOpenBalanceClient* f = open(OpenBalanceClient);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("ارصدة افتتاحية عملاء"));
        EXPECT_EQ(f->edtOffset->text(), QStringLiteral("311"));
        choose(f->EE2, QStringLiteral("شركة النخيل"));
        EXPECT_EQ(f->EE1->currentText(), QStringLiteral("12"));
        EXPECT_EQ(f->EE3->currentText(), QStringLiteral("113011001"));
        f->DTP1->setDate(QDate(2025, 1, 1));
        choose(f->ComboBox1, QLatin1String(c.xcurr));
        f->E2->setText(QStringLiteral("1250.5678"));
        f->edt1->setText(QStringLiteral("رصيد سابق"));
        f->B1->click();
        EXPECT_EQ(boxes->texts(), QStringList{kDone});
        EXPECT_EQ(rows(QStringLiteral("SELECT madeen, xmadeen, xrate FROM details WHERE AccNo = '113011001'")),
                  QStringList{QLatin1String(c.journal)});
        // Balanced against the offset account.
        EXPECT_EQ(value(QStringLiteral("SELECT SUM(madeen) - SUM(daeen) FROM details")).toString(),
                  QStringLiteral("0.0000"));
        EXPECT_EQ(rows(QStringLiteral("SELECT Debit, amount, xrate FROM agentmove WHERE agentid = 12 AND srvcode = 22")),
                  QStringList{QLatin1String(c.agentmove)});
        // The party and the amount are cleared; date, currency and description stay.
        EXPECT_EQ(f->EE1->currentIndex(), -1);
        EXPECT_EQ(f->E2->text(), QString());
        EXPECT_EQ(f->ComboBox1->currentText(), QLatin1String(c.xcurr));
        EXPECT_EQ(f->edt1->text(), QStringLiteral("رصيد سابق"));
        EXPECT_EQ(f->GenEntityMonth, QStringLiteral("01"));
        f->Close();
        deleteForms(OpenBalanceClient);
    }
}

TEST_F(OpenBalanceFormsTest, MenuItemsOpenTheirWindows)
{
    const struct {
        const char* item;
        const char* objectName;
    } items[] = {{"N7", "OpenBalanceClient"}, {"N35", "OpenBalancevendors"}, {"N27", "OpenBalanceOthers"},
                 {"N84", "OpenBaList"}, {"N165", "ClosePeriodFrm"}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.item);
        MF->MenuItemClick(QLatin1String(i.item));
        EXPECT_TRUE(boxes->texts().isEmpty());
    }
    ASSERT_TRUE(OpenBalanceClient && OpenBalancevendors && OpenBalanceOthers && OpenBaList && ClosePeriodFrm);
    EXPECT_EQ(OpenBaList->objectName(), QStringLiteral("OpenBaList"));
    EXPECT_EQ(ClosePeriodFrm->windowTitle(), QStringLiteral("اقفال فترة محددة"));
}

TEST_F(OpenBalanceFormsTest, RefusalsSayWhyAndWriteNothing)
{
    TOpenBalanceClient* f = open(OpenBalanceClient);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد الجهة بشكل صحيح")});
    choose(f->EE1, QStringLiteral("14"));
    boxes->clear();
    f->B2->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد القيمة بشكل صحيح")});
    f->E2->setText(QStringLiteral("10"));
    boxes->clear();
    f->B2->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد العملة بشكل صحيح")});
    choose(f->ComboBox1, QStringLiteral("USD"));
    f->edtRate->clear();
    boxes->clear();
    f->B2->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد سعر الصرف بشكل صحيح")});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM details")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove")), 0);

    // Typed text that is not a customer empties the lists on leaving.
    f->EE1->setEditText(QStringLiteral("99"));
    f->listExit();
    EXPECT_EQ(f->EE2->currentText(), QString());
    EXPECT_EQ(f->EE3->currentText(), QString());
}

// Tab walks each opening-balance window's boxes in the order they stand,
// top to bottom: from the amount it reaches the statement and only then the
// offset account below it. (It went from the amount to the offset account,
// and the statement a clerk typed there replaced the capital account, so
// the save was refused.)
TEST_F(OpenBalanceFormsTest, TabWalksTheBoxesInTheOrderTheyStand)
{
    const struct {
        const char* window;
        std::function<OpenBalanceForm*()> open;
    } windows[] = {
        {"customers", [] { return openActive(OpenBalanceClient); }},
        {"vendors", [] { return openActive(OpenBalancevendors); }},
        {"other accounts", [] { return openActive(OpenBalanceOthers); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        OpenBalanceForm* f = w.open();
        ASSERT_NE(f, nullptr);
        QList<QWidget*> standing = {f->EE1, f->EE2, f->EE3, f->DTP1, f->ComboBox1, f->edtRate, f->E2,
                                    f->description, f->edtOffset};
        standing.removeAll(nullptr);
        std::stable_sort(standing.begin(), standing.end(), [f](const QWidget* a, const QWidget* b) {
            return a->mapTo(f, QPoint()).y() < b->mapTo(f, QPoint()).y();
        });
        // The box a focus stands in: the box itself or the box around it.
        auto boxOf = [&standing](const QWidget* focus) -> QWidget* {
            for (QWidget* b : standing)
                if (b == focus || b->isAncestorOf(focus))
                    return b;
            return nullptr;
        };
        f->EE1->setFocus();
        QApplication::processEvents();
        QList<QWidget*> walked{boxOf(QApplication::focusWidget())};
        for (int i = 0; i < 20 && walked.size() < standing.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* box = boxOf(QApplication::focusWidget());
            if (box && box != walked.last())
                walked << box;
        }
        auto names = [](const QList<QWidget*>& l) {
            QStringList out;
            for (const QWidget* b : l)
                out << (b ? b->objectName() : QStringLiteral("-"));
            return out;
        };
        EXPECT_EQ(names(walked), names(standing));
    }
}

TEST_F(OpenBalanceFormsTest, VendorCreditAndItsMessage)
{
    TOpenBalancevendors* f = open(OpenBalancevendors);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("رصيد افتتاحي مزودين"));
    f->btnModifyDaeen->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد المزود بشكل صحيح")});
    choose(f->EE1, QStringLiteral("7"));
    choose(f->ComboBox1, QStringLiteral("LYD"));
    f->E2->setText(QStringLiteral("400"));
    boxes->clear();
    f->btnModifyDaeen->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم ضبط الرصيد الافتتاحي لهذا المزود بنجاح")});
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, srvstype, Credit, Docno FROM vendorstatment")),
              QStringList{QStringLiteral("211011001|22|400.0000|7")});
}

TEST_F(OpenBalanceFormsTest, OtherAccountAsksFirstAndFormatsTheAmount)
{
    TOpenBalanceOthers* f = open(OpenBalanceOthers);
    EXPECT_EQ(f->EE3, nullptr);
    choose(f->EE1, QStringLiteral("111011001"));
    EXPECT_EQ(f->EE2->currentText(), QStringLiteral("الخزينة"));
    choose(f->ComboBox1, QStringLiteral("LYD"));
    f->E2->setText(QStringLiteral("75.5"));
    f->E2Exit();
    EXPECT_EQ(f->E2->text(), QStringLiteral("75.500"));
    f->DTP1->setDate(QDate(2025, 1, 1));
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("هل ترغب فعلاً باضافة رصيد افتتاحي بتاريخ  01/01/2025 وقيمة اجمالية75.500")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM details")), 0);

    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B1->click();
    EXPECT_EQ(boxes->texts().value(1), kDone);
    EXPECT_EQ(rows(QStringLiteral("SELECT receiptno, srvcode, xmoney FROM receipt")),
              QStringList{QStringLiteral("99999|22|75.5000")});
    // The others window also clears the currency and the description.
    EXPECT_EQ(f->ComboBox1->currentIndex(), -1);

    // A customer's account is opened in the customer window, with its ledger row.
    choose(f->EE1, QStringLiteral("113011001"));
    choose(f->ComboBox1, QStringLiteral("LYD"));
    f->E2->setText(QStringLiteral("5"));
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B2->click();
    EXPECT_EQ(boxes->texts().value(1), openbal::message(openbal::Refusal::PartyAccount, openbal::Party::Other));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM details WHERE AccNo = '113011001'")), 0);
}

// The other accounts' window offers a box as its save takes it: one the
// operator may see (every box from level 3) and may receive into or pay out
// of; the accounts that are no box stay.
TEST_F(OpenBalanceFormsTest, TheOtherAccountsWindowOffersOnlyTheBoxesTheOperatorMayOpen)
{
    const int level = MF->OperatorLevel;
    // Another operator's full rights on the box are not the clerk's.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0002', '111011001', 1, 1, 1)"));
    const struct {
        const char* name;
        int level;
        const char* rights;  // the clerk's xview, xreceipt, xpaidout
        bool listed;
    } cases[] = {
        {"not viewed", 2, "0, 1, 1", false},      {"viewed, no right to move it", 2, "1, 0, 0", false},
        {"viewed, receives", 2, "1, 1, 0", true}, {"viewed, pays out", 2, "1, 0, 1", true},
        {"level 3, pays out", 3, "0, 0, 1", true}, {"level 4, no right to move it", 4, "1, 0, 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM casarights WHERE userid = '0001'"));
        exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                            "('0001', '111011001', %1)")
                 .arg(QLatin1String(c.rights)));
        MF->OperatorLevel = c.level;
        deleteForms(OpenBalanceOthers);
        TOpenBalanceOthers* f = open(OpenBalanceOthers);
        EXPECT_EQ(f->EE1->findText(QStringLiteral("111011001")) >= 0, c.listed);
        EXPECT_EQ(f->EE2->findText(QStringLiteral("الخزينة")) >= 0, c.listed);
        EXPECT_GE(f->EE1->findText(QStringLiteral("211011001")), 0);
        EXPECT_EQ(f->EE1->count(), f->EE2->count());
    }
    MF->OperatorLevel = level;
}

TEST_F(OpenBalanceFormsTest, ListShowsEachKindWithItsFilters)
{
    MF->GenDecimalplaces = QStringLiteral("0.000");
    auto save = [](openbal::Party party, const char* no, const char* xcurr, const char* amount, ledger::Side side) {
        openbal::Input in;
        in.party = party;
        in.partyNo = QLatin1String(no);
        in.date = QDate(2025, 1, 1);
        in.xcurr = QLatin1String(xcurr);
        in.rate = openbal::rateOf(MF->context(), in.xcurr);
        in.amountText = QLatin1String(amount);
        in.side = side;
        in.description = QStringLiteral("افتتاحي");
        in.offsetAccno = QStringLiteral("311");
        ASSERT_TRUE(openbal::save(MF->context(), in).saved());
    };
    save(openbal::Party::Customer, "14", "LYD", "20", ledger::Side::Debit);
    save(openbal::Party::Customer, "12", "USD", "10", ledger::Side::Credit);
    save(openbal::Party::Vendor, "7", "LYD", "30", ledger::Side::Credit);

    TOpenBaList* f = open(OpenBaList);
    EXPECT_TRUE(f->RB1->isChecked());
    f->B1Click();
    ASSERT_EQ(f->DB2->rowCount(), 2);
    EXPECT_EQ(f->DB2->value(0, "id").toString(), "12");
    // The dollar balance in dollars under its code, not its local value (48.525).
    EXPECT_EQ(f->DB2->value(0, "xcurr").toString(), "USD");
    EXPECT_EQ(money::Amount::of(f->DB2->value(0, "credit")), money::Amount::fromDecimalText(QStringLiteral("10")));
    EXPECT_EQ(money::Amount::of(f->DB2->value(0, "debit")), money::Amount());
    EXPECT_EQ(f->DB2->value(1, "name").toString(), QStringLiteral("الواحة"));

    // A customer filter counts only once the name is found.
    f->CB5->setChecked(true);
    f->Edit4->setText(QStringLiteral("99"));
    f->Edit4Exit();
    EXPECT_EQ(f->Edit5->text(), QString());
    f->B1Click();
    EXPECT_EQ(f->DB2->rowCount(), 2);
    f->Edit4->setText(QStringLiteral("14"));
    f->Edit4Exit();
    f->B1Click();
    ASSERT_EQ(f->DB2->rowCount(), 1);
    EXPECT_EQ(f->DB2->value(0, "xcurr").toString(), "LYD");

    // Vendors: the account in the id column, filtered by the code.
    f->RB2->setChecked(true);
    f->chk1->setChecked(true);
    f->edt1->setText(QStringLiteral("7"));
    f->edt1Exit();
    EXPECT_EQ(f->edt2->text(), QStringLiteral("الليبية"));
    f->B1Click();
    ASSERT_EQ(f->DB2->rowCount(), 1);
    EXPECT_EQ(f->DB2->value(0, "id").toString(), "211011001");

    // Accounts: every opening line, the offset lines too, by account number;
    // the currency filter without a currency matches only empty currencies.
    f->RB3->setChecked(true);
    f->B1Click();
    EXPECT_EQ(f->DB2->rowCount(), 6);
    EXPECT_EQ(f->DB2->value(0, "id").toString(), "113011001");
    f->chk3->setChecked(true);
    f->B1Click();
    EXPECT_EQ(f->DB2->rowCount(), 0);
    f->cbb1->setCurrentIndex(f->cbb1->findText(QStringLiteral("USD")));
    f->B1Click();
    ASSERT_EQ(f->DB2->rowCount(), 2);
    // The journal's dollar lines in dollars too, on both sides.
    const money::Amount ten = money::Amount::fromDecimalText(QStringLiteral("10"));
    EXPECT_EQ(money::Amount::of(f->DB2->value(0, "debit")) + money::Amount::of(f->DB2->value(0, "credit")), ten);
    EXPECT_EQ(money::Amount::of(f->DB2->value(1, "debit")) + money::Amount::of(f->DB2->value(1, "credit")), ten);
}

// A box's opening balance is its movement: the list of the other accounts'
// openings shows a clerk below level 3 the opening of a box only with the
// box's view right, and every other account's; from level 3 every box.
TEST_F(OpenBalanceFormsTest, TheListShowsAClerkNoOpeningOfABoxHeMayNotView)
{
    openbal::Input in;
    in.party = openbal::Party::Other;
    in.partyNo = QStringLiteral("111011001");
    in.date = QDate(2025, 1, 1);
    in.xcurr = QStringLiteral("LYD");
    in.amountText = QStringLiteral("500");
    in.description = QStringLiteral("افتتاحي");
    in.offsetAccno = QStringLiteral("311");
    ASSERT_TRUE(openbal::save(MF->context(), in).saved());
    // The clerk's row of the box keeps the view off; another operator's
    // view of it is not his.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111011001', 0, 1, 1), ('0002', '111011001', 1, 1, 1)"));
    const int level = MF->OperatorLevel;
    TOpenBaList* f = open(OpenBaList);
    f->RB3->setChecked(true);
    const auto listed = [f](int asLevel) {
        MF->OperatorLevel = asLevel;
        f->B1Click();
        QStringList ids;
        for (int r = 0; r < f->DB2->rowCount(); ++r)
            ids << f->DB2->value(r, "id").toString();
        return ids;
    };
    EXPECT_EQ(listed(2), QStringList{"311"});
    EXPECT_EQ(listed(3), (QStringList{"111011001", "311"}));
    MF->OperatorLevel = level;
}

TEST_F(OpenBalanceFormsTest, ListPrintsAndExportsTheRowsShown)
{
    openbal::Input in;
    in.party = openbal::Party::Customer;
    in.partyNo = QStringLiteral("12");
    in.date = QDate(2025, 1, 1);
    in.xcurr = QStringLiteral("LYD");
    in.amountText = QStringLiteral("1250.5");
    in.description = QStringLiteral("افتتاحي");
    in.offsetAccno = QStringLiteral("311");
    ASSERT_TRUE(openbal::save(MF->context(), in).saved());
    MF->PrnOfficeName = QStringLiteral("شركة السفر");

    TOpenBaList* f = open(OpenBaList);
    // Nothing to export before anything is listed.
    f->BitBtn1Click();
    EXPECT_TRUE(f->lastExport.path.isEmpty());
    f->B1Click();
    {
        vrep::OutputRecorder printed;
        f->B2Click();
        ASSERT_EQ(printed.outputs().size(), 1);
        const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
        for (const QString& expected : {QStringLiteral("شركة السفر"), QStringLiteral("1,250.500"),
                                        QStringLiteral("01/01/2025")})
            EXPECT_TRUE(text.contains(vtest::withoutSpaces(expected.normalized(QString::NormalizationForm_KC))))
                << expected.toStdString();
    }
    QStandardPaths::setTestModeEnabled(true);
    f->BitBtn1Click();
    QStandardPaths::setTestModeEnabled(false);
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    // The clerk is told where the workbook went.
    EXPECT_TRUE(boxes->texts().contains(reportui::exportSavedText(f->lastExport.path))) << boxes->texts().join(" / ").toStdString();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.name, "Sheet1");
    EXPECT_EQ(sheet.cell(5, 2).text, QStringLiteral("رقم"));
    // The day a date and the amounts numbers.
    EXPECT_EQ(sheet.cell(6, 3).kind, vsheet::Cell::Kind::Date);
    EXPECT_EQ(sheet.cell(6, 6).kind, vsheet::Cell::Kind::Number);
    EXPECT_EQ(sheet.cell(6, 6).valueText(), "1250.5");
    EXPECT_EQ(sheet.cell(6, 2).text, "12");
    EXPECT_EQ(sheet.cell(6, 3).text, "01/01/2025");
    EXPECT_EQ(sheet.cell(6, 4).text, QStringLiteral("شركة النخيل"));
}

TEST_F(OpenBalanceFormsTest, PeriodSettingsAreSavedAndShownAgainForEachDatabase)
{
    vclock::setOverride(QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
    MF->IsVantoroAdmin = true;
    TClosePeriodFrm* f = open(ClosePeriodFrm);
    EXPECT_EQ(f->seFinancialYear->value(), 2020);
    f->btn1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد قاعدة البيانات")});

    const struct {
        const char* database;
        int year;
        QDate from, to;
        bool services, receipts;
    } cases[] = {
        {"qor_alpha", 2024, QDate(2024, 1, 1), QDate(2024, 12, 31), true, false},
        // Dates outside the year are kept as entered.
        {"krm_beta", 2025, QDate(2025, 7, 1), QDate(2024, 6, 30), false, true},
    };
    for (const auto& c : cases) {
        boxes->clear();
        f->cbbxDatabase->setEditText(QLatin1String(c.database));
        f->seFinancialYear->setValue(c.year);
        f->dtpFrDate->setDate(c.from);
        f->dtpToDate->setDate(c.to);
        f->N1Click();
        f->chkServices->setChecked(c.services);
        f->chkReceipt->setChecked(c.receipts);
        f->btn1Click();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم ضبط اعدادات هذه الفترة بشكل صحيح")});
    }
    // A second save of one database updates its one row and its time.
    vclock::advance(3600 * 1000);
    boxes->clear();
    f->cbbxDatabase->setEditText(QStringLiteral("qor_alpha"));
    f->seFinancialYear->setValue(2024);
    f->chkServices->setChecked(true);
    f->chkReceipt->setChecked(false);
    f->btn1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تعديل اعدادات هذه الفترة بشكل صحيح")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM periodinfo WHERE xdatabase = 'qor_alpha'")), 1);
    EXPECT_NE(value(QStringLiteral("SELECT Created FROM periodinfo WHERE xdatabase = 'qor_alpha'")),
              value(QStringLiteral("SELECT Created FROM periodinfo WHERE xdatabase = 'krm_beta'")));
    // Every save leaves its audit row in the company's trail: the database,
    // the period, the year and the five permissions.
    EXPECT_EQ(auditRows(),
              (QStringList{QStringLiteral("اقفال السنة المالية|qor_alpha|01/01/2024-31/12/2024|2024 10000|0"),
                           QStringLiteral("اقفال السنة المالية|krm_beta|01/07/2025-30/06/2024|2025 00010|0"),
                           QStringLiteral("اقفال السنة المالية|qor_alpha|01/01/2024-31/12/2024|2024 10000|0")}));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        f->New1Click();
        f->seFinancialYear->setValue(2030);
        f->cbbxDatabase->setEditText(QLatin1String(c.database));
        f->btn2Click();
        EXPECT_EQ(f->seFinancialYear->value(), c.year);
        EXPECT_EQ(f->dtpFrDate->date(), c.from);
        EXPECT_EQ(f->dtpToDate->date(), c.to);
        EXPECT_EQ(f->chkServices->isChecked(), c.services);
        EXPECT_EQ(f->chkReceipt->isChecked(), c.receipts);
        EXPECT_FALSE(f->chkGE->isChecked());
    }
    // Changing the year after loading resets both dates to the whole year.
    f->seFinancialYear->setValue(2026);
    EXPECT_EQ(f->dtpFrDate->date(), QDate(2026, 1, 1));
    EXPECT_EQ(f->dtpToDate->date(), QDate(2026, 12, 31));

    boxes->clear();
    f->New1Click();
    f->cbbxDatabase->setEditText(QStringLiteral("qor_none"));
    f->btn2Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لم بتم ضبط اعدادات قاعدة البيانات هذه")});
    EXPECT_FALSE(f->chkServices->isChecked());
}

// Closing or reopening a year is the administrator's: another operator's
// save, by the form or by any other caller of the core, writes neither the
// settings nor an audit row, and says why.
TEST_F(OpenBalanceFormsTest, OnlyAnAdministratorClosesAYear)
{
    MF->IsVantoroAdmin = false;
    TClosePeriodFrm* f = open(ClosePeriodFrm);
    f->cbbxDatabase->setEditText(QStringLiteral("qor_gamma"));
    f->seFinancialYear->setValue(2024);
    f->btn1Click();
    EXPECT_EQ(boxes->texts(), QStringList{period::notAdministrator()});

    core::Context clerk = MF->context();
    clerk.rights.IsVantoroAdmin = false;
    period::Settings s;
    s.database = QStringLiteral("qor_gamma");
    EXPECT_TRUE(period::save(MF->MyConnection2, clerk, s).refused());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM periodinfo WHERE xdatabase = 'qor_gamma'")), 0);
    EXPECT_TRUE(auditRows().isEmpty());
    MF->IsVantoroAdmin = true;
}

} // namespace
