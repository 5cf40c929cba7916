// A document's date as a clerk types it, on the agencies' common screen
// (1366x768, the offscreen platform's screen set to it): every date box of a
// document reads "85" as 1985 and refuses it in words, as it refuses 2085 or
// a date of the last century, and keeps a date of this year; the document is
// then saved on the day its box kept, never decades ahead. A period's box
// reads "85" as 1985 too. The credit invoice's box shows the day its save
// keeps: the server's for the clerk, greyed; the one the administrator types.
#include "invoicing/proforma_credit.h"
#include "ledger/GLEntry.h"
#include "ledger/OpenBalanceClient.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/win/Win.h"
#include "services/UnitedNewAWS.h"
#include "settlements/NoteFormParts.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/core/RowWriters.h"
#include "support/FormTesting.h"
#include "support/QtApp.h"
#include "tests/services/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

const QSize agencyScreen(1366, 768);
const bool screenSet = vtest::offscreenScreen(agencyScreen);

// The day of these tests, the server's and the workstation's.
const QDate kToday(2026, 12, 16);
// The day a clerk types for a document two days back.
const QDate kTyped(2026, 12, 14);

// The date `typed` into `box` as a clerk types it, then Tab.
void typeDate(vui::DateEdit* box, const QString& typed)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    vtest::type(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);
}

// What a box that held `held` does with `typed`: keeps `kept`, or, invalid,
// refuses the date beyond the documents' reach in words, keeping `held`.
void expectTyped(vui::DateEdit* box, vui::DialogRecorder& boxes, const char* typed, const QDate& kept,
                 const QDate& held)
{
    SCOPED_TRACE(typed);
    box->setDate(held);
    boxes.clear();
    typeDate(box, QString::fromUtf8(typed));
    if (kept.isValid()) {
        EXPECT_EQ(box->date(), kept);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        return;
    }
    EXPECT_EQ(box->date(), held);
    const QDate read = vui::readTypedDate(QString::fromUtf8(typed), held, kToday);
    EXPECT_EQ(boxes.texts(), QStringList{vui::farDateRefusal(read, kToday)});
}

// The suites' common start: the main window filling the agencies' screen,
// the clock on kToday.
void startOnTheAgencyScreen(vtest::MainWindow* mw)
{
    ASSERT_TRUE(screenSet);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), agencyScreen);
    ASSERT_TRUE(mw->showAt(QGuiApplication::primaryScreen()->availableGeometry(), true));
}
void setToday()
{
    vwin::setClockOverride(QDateTime(kToday, QTime(8, 0), Qt::UTC));
    MF->ServerDate = MF->GetServerDateTime();
}

// ---------------------------------------------------------------- the demo company

class DocumentDatesScreenTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("qordates"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        db->keepRows();
        mw = new vtest::MainWindow(db->name());
        startOnTheAgencyScreen(mw);
    }
    void SetUp() override
    {
        db->reset();
        setToday();
        // The head office's manager, who holds every right but the
        // administrator's.
        MF->OperatorIDNo = QStringLiteral("0002");
        MF->OperatorLevel = 4;
        MF->GenOfficeID = 1;
        MF->IsVantoroAdmin = false;
        MF->CreditInv = true;
        MF->RefreshContext();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        for (const QPointer<vui::Form>& f : opened_)
            delete f.data();
        opened_.clear();
        deleteForms(proforma_credit);
        MF->IsVantoroAdmin = false;
        MF->RefreshContext();
        vwin::clearClockOverride();
        FormTest::TearDown();
    }

    // The form of the table of forms `className`, shown as the menus show it.
    vui::Form* openForm(const char* className)
    {
        vui::Form* f = createForm(QLatin1String(className));
        EXPECT_NE(f, nullptr) << className;
        if (!f)
            return nullptr;
        opened_ << f;
        f->showEmbedded();
        activateMain();
        return f;
    }
    static vui::DateEdit* dateBox(const vui::Form* f, const char* name)
    {
        auto* box = f->findChild<vui::DateEdit*>(QLatin1String(name));
        EXPECT_NE(box, nullptr) << name;
        return box;
    }

    // Services of customer 1 chosen in the cashier file for an invoice.
    static void chooseServices()
    {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma01 LIKE temproforma"));
        exec(QStringLiteral("DELETE FROM temproforma01"));
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(201, '1481111111111', 148, 1, 1, 300, 300)"));
        core::AddTempProforma(MF->context(), QDateTime(kToday.addDays(-3), QTime(9, 0)), 201, 1, 0, 1,
                              QStringLiteral("شركة النخيل للسفر"), QStringLiteral("1481111111111"),
                              money::Amount::fromInt(300, 3), QStringLiteral("AH"), QStringLiteral("طرابلس - تونس"),
                              QStringLiteral("سالم علي"), QStringLiteral("1481111111111"), QString(),
                              QStringLiteral("148"), QStringLiteral("000017"), QStringLiteral("NW"),
                              QStringLiteral("LYD"), money::Rate::one(), money::Amount::fromInt(300, 3), 201, 7);
    }
    // "آجل" as the cashier file opens it on those services.
    static Tproforma_credit* openCredit()
    {
        auto* f = new Tproforma_credit;
        proforma_credit = f;
        f->EE1->setText(QStringLiteral("1"));
        f->EE2->setText(QStringLiteral("شركة النخيل للسفر"));
        f->EE0->setText(QStringLiteral("113011001"));
        f->Edit3->setText(QStringLiteral("LYD"));
        f->Genxcurr = QStringLiteral("LYD");
        f->Edit11->setText(QStringLiteral("300.000"));
        f->Edit10->setText(QStringLiteral("300.000"));
        f->showEmbedded();
        activateMain();
        return f;
    }

    QList<QPointer<vui::Form>> opened_;
};

// The date box of every document a clerk dates: "85" is 1985, refused in
// words as a date of the last century (it was kept as 2085 in silence
// outside the vouchers), as 2085 and 1999 are; a day of this month is kept.
// A box whose date the save takes only with its tick ("التاريخ" of a
// refund or of services moved to another customer) is greyed till then.
TEST_F(DocumentDatesScreenTest, EveryDocumentsDateBoxRefusesADateBeyondTheReachInWords)
{
    const struct {
        const char* form;
        const char* box;
        // The tick that gives the documents the box's date; without it they
        // keep their own, and the box is greyed.
        const char* tick = nullptr;
    } documents[] = {
        {"TGLEntry", "E8"},           {"TOpenBalanceClient", "DTP1"}, {"TOpenBalancevendors", "DTP1"},
        {"TOpenBalanceOthers", "DTP1"}, {"TCreditNote", "DTP1"},      {"TDebitNote", "DTP1"},
        {"TBankFeesFr", "dtp1"},      {"TPostingPettyCash", "dtp1"},  {"TUnitedNewAWS", "dtp1"},
        {"TModifyUnitedform", "DTP1"}, {"TUnitedform2", "DTP1"},      {"TTicketRequest", "DTP1"},
        {"TNewInvoicehotel", "DTP1"}, {"Tinvpreview", "DTP1"},        {"TComp_Request", "DTP3"},
        {"TComp_InvRequest", "DTP3"}, {"TcompromiseFr", "DTP1"},      {"TChngtktagent", "DTP1", "CheckBox1"},
        {"TNoFTConverter", "DTP3", "CheckBox3"},
    };
    const struct {
        const char* typed;
        QDate kept;  // invalid: refused in words
    } typings[] = {{"15/03/85", {}}, {"150385", {}}, {"15/03/2085", {}}, {"31/12/1999", {}}, {"14/12/26", kTyped}};
    for (const auto& d : documents) {
        SCOPED_TRACE(std::string(d.form) + " " + d.box);
        vui::Form* f = openForm(d.form);
        ASSERT_NE(f, nullptr);
        vui::DateEdit* box = dateBox(f, d.box);
        ASSERT_NE(box, nullptr);
        if (d.tick) {
            EXPECT_FALSE(box->isEnabled());
            auto* tick = f->findChild<QCheckBox*>(QLatin1String(d.tick));
            ASSERT_NE(tick, nullptr);
            tick->click();
            ASSERT_TRUE(tick->isChecked());
        }
        ASSERT_TRUE(box->isEnabled());
        for (const auto& t : typings)
            expectTyped(box, *boxes, t.typed, t.kept, kToday);
        delete f;
    }
}

// A period's box reads a two-digit year as the clerk means it: "85" is
// 1985, not 2085, and nothing is refused.
TEST_F(DocumentDatesScreenTest, APeriodsBoxReadsATwoDigitYearOfTheLastCentury)
{
    const struct {
        const char* form;
        const char* box;
    } periods[] = {{"TBankFees_Rep", "DTP1"}, {"TInvoicesList", "DTP2"}, {"TComp_Request", "DTP1"}};
    for (const auto& p : periods) {
        SCOPED_TRACE(std::string(p.form) + " " + p.box);
        vui::Form* f = openForm(p.form);
        ASSERT_NE(f, nullptr);
        vui::DateEdit* box = dateBox(f, p.box);
        ASSERT_NE(box, nullptr);
        expectTyped(box, *boxes, "01/01/85", {1985, 1, 1}, kToday);
        expectTyped(box, *boxes, "31/12/27", {2027, 12, 31}, kToday);
        delete f;
    }
}

// "15/03/85" typed over the day a document's box holds is refused, and the
// document is saved on that day: none of its rows stands decades ahead (they
// stood in March 2085).
TEST_F(DocumentDatesScreenTest, ADocumentIsSavedOnTheDayItsBoxKept)
{
    vrep::OutputRecorder printed;
    // A form filled but for its date: its date box and its save button.
    struct Filled {
        vui::DateEdit* date = nullptr;
        QPushButton* save = nullptr;
    };
    const struct {
        const char* document;
        std::function<Filled()> fill;
        const char* dates;  // the SQL of the dates the document's rows carry
    } documents[] = {
        {"رصيد افتتاحي",
         [this] {
             auto* f = static_cast<TOpenBalanceClient*>(openForm("TOpenBalanceClient"));
             f->EE2->setCurrentIndex(f->EE2->findText(QStringLiteral("شركة النخيل للسفر")));
             f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("LYD")));
             f->E2->setText(QStringLiteral("100"));
             f->edt1->setText(QStringLiteral("رصيد سابق"));
             return Filled{dateBox(f, "DTP1"), f->B1};
         },
         "SELECT xdate FROM details UNION SELECT XDate FROM agentmove"},
        {"اشعار دائن",
         [this] {
             auto* f = static_cast<settlements::NoteIssueForm*>(openForm("TCreditNote"));
             f->EE1->setCurrentText(QStringLiteral("1"));
             f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("1")));
             f->EE4->setText(QStringLiteral("75"));
             f->EE4Exit();
             f->EE5->setEditText(QStringLiteral("فرق سعر"));
             return Filled{dateBox(f, "DTP1"), f->B1};
         },
         "SELECT XDate FROM agentmove"},
        {"قيد يومية",
         [this] {
             auto* f = static_cast<TGLEntry*>(openForm("TGLEntry"));
             const struct {
                 const char* account;
                 Qt::Key side;
             } lines[] = {{"111011001", Qt::Key_F8}, {"311011001", Qt::Key_F9}};
             for (const auto& l : lines) {
                 f->XE7->setFocus();
                 f->XE7->setEditText(QStringLiteral("LYD"));
                 QTest::keyClick(f->XE7, Qt::Key_Return);
                 f->E2->setFocus();
                 f->E2->selectAll();
                 vtest::type(f->E2, QStringLiteral("100"));
                 QTest::keyClick(f->E2, Qt::Key_Return);
                 f->E3->setFocus();
                 f->E3->setEditText(QLatin1String(l.account));
                 QTest::keyClick(f->E3, Qt::Key_Return);
                 f->Edit3->setFocus();
                 vtest::type(f->Edit3, QStringLiteral("ايداع"));
                 QTest::keyClick(f->Edit3, l.side);
             }
             f->E7->setFocus();
             vtest::type(f->E7, QStringLiteral("ايداع راس المال"));
             return Filled{dateBox(f, "E8"), f->B1};
         },
         "SELECT DISTINCT xdate FROM details"},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.document);
        boxes->clear();
        const Filled f = d.fill();
        ASSERT_NE(f.date, nullptr);
        ASSERT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
        // The day meant, then "85" typed over it and refused: the box keeps
        // that day for the save.
        expectTyped(f.date, *boxes, "14/12/26", kTyped, kToday);
        expectTyped(f.date, *boxes, "15/03/85", {}, kTyped);
        boxes->clear();
        QTest::mouseClick(f.save, Qt::LeftButton);
        EXPECT_EQ(rows(QLatin1String(d.dates)), QStringList{kTyped.toString(Qt::ISODate)})
            << boxes->texts().join('|').toStdString();
        for (const QPointer<vui::Form>& form : opened_)
            delete form.data();
        opened_.clear();
        db->reset();
    }
}

// "آجل": the clerk's invoice keeps the server's day, which its date box
// shows greyed (it showed the workstation's day, open to typing, and a date
// typed there was dropped in silence for the server's); the administrator's
// keeps the day he types.
TEST_F(DocumentDatesScreenTest, TheCreditInvoicesDateBoxShowsTheDayItsSaveKeeps)
{
    const struct {
        bool administrator;
        const char* typed;  // nothing: the box as the form shows it
        QDate kept;
    } cases[] = {{false, nullptr, kToday}, {true, "14/12/26", kTyped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.administrator ? "administrator" : "clerk");
        db->reset();
        MF->IsVantoroAdmin = c.administrator;
        MF->RefreshContext();
        chooseServices();
        boxes->clear();
        Tproforma_credit* f = openCredit();
        auto* date = static_cast<vui::DateEdit*>(f->DTP1);
        EXPECT_EQ(date->date(), MF->context().serverNow().date());
        EXPECT_EQ(date->isEnabled(), c.administrator);
        if (c.typed) {
            typeDate(date, QString::fromUtf8(c.typed));
            EXPECT_EQ(date->date(), c.kept);
        }
        boxes->answer(vui::mrNo);  // no print
        QTest::mouseClick(f->B1, Qt::LeftButton);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها")});
        EXPECT_EQ(rows(QStringLiteral("SELECT XDate FROM invoices UNION SELECT XDate FROM invmovement")),
                  QStringList{c.kept.toString(Qt::ISODate)});
        deleteForms(proforma_credit);
    }
}

// ---------------------------------------------------------------- the registration

// "تسجيل خدمة" over the registration tests' company.
class RegistrationDateScreenTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("regdate"), true);
        startOnTheAgencyScreen(mw);
    }
    void SetUp() override
    {
        regtest::loadWorkedSaleCompany(*db, &FormTest::exec);
        setToday();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(UnitedNewAWS);
        vwin::clearClockOverride();
        FormTest::TearDown();
    }
};

// The worked ticket dated 14/12/2026, then "15/03/85" typed for its date:
// refused in words (the ticket was saved in March 2085, its customer-ledger
// row and journal entry with it), and every row stands on the 14th.
TEST_F(RegistrationDateScreenTest, AServiceTypedWithAYearDecadesAheadIsNotSavedThere)
{
    MF->setMenuItemEnabled("AA1", true);
    MF->setMenuItemEnabled("F1", true);
    MF->MenuItemClick("F1");
    ASSERT_TRUE(UnitedNewAWS);
    TUnitedNewAWS* f = UnitedNewAWS;
    activateMain();
    regtest::typeWorkedSale(f);
    ASSERT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    auto* date = static_cast<vui::DateEdit*>(f->dtp1);
    expectTyped(date, *boxes, "14/12/26", kTyped, kToday);
    expectTyped(date, *boxes, "15/03/85", {}, kTyped);
    boxes->clear();
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات")});
    EXPECT_EQ(rows(QStringLiteral("SELECT xdate FROM foreigntrans UNION SELECT xdate FROM cashier UNION "
                                  "SELECT XDate FROM agentmove UNION SELECT XDate FROM vendorstatment UNION "
                                  "SELECT xdate FROM details UNION SELECT CONCAT(Mon, '/', Yr) FROM details "
                                  "ORDER BY 1")),
              (QStringList{QStringLiteral("12/2026"), kTyped.toString(Qt::ISODate)}));
}

} // namespace
