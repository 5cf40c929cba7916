// Rows of lists kept on one index in the ticket windows: leaving a list whose
// text is not one of its items says so and empties the row; a known text
// selects its record in every list of the row, silently. Leaving a box needs
// an active window: runs under the virtual X server.
#include "shell/MF.h"
#include "platform/ui/Dates.h"
#include "support/FormTesting.h"
#include "tickets/Refundrequest.h"
#include "tickets/Salesrep4x.h"
#include "tickets/Searchtktinv.h"
#include "tickets/TicketRequest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct TwinRow {
    QList<QComboBox*> lists;
    QWidget* next;  // where the focus goes when a list is left
};

class TwinListsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("twl"), true);
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'النخيل', '113011012', 0), ('15', 'الواحة', '113011015', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, inactive) VALUES "
                            "(148, 'LIBYAN', '211011148', 0), (57, 'OTHER AIR', '211011057', 0)"));
    }
    void SetUp() override
    {
        FormTest::SetUp();
        MF->OperatorLevel = 4;
    }
    void TearDown() override
    {
        deleteForms(Salesrep4x, Searchtktinv, TicketRequest, Refundrequest);
        FormTest::TearDown();
    }

    // The rows under test, each in its window opened afresh.
    static TwinRow settlementVendor()
    {
        auto* f = openActive(Salesrep4x);
        return {{f->EE1, f->EE2, f->EE0}, f->DTP1};
    }
    static TwinRow lookupCustomer()
    {
        auto* f = openActive(Searchtktinv);
        return {{f->EE1, f->EE2, f->EE0}, f->L1};
    }
    static TwinRow requestCustomer()
    {
        auto* f = openActive(TicketRequest);
        return {{f->EE1, f->EE2, f->EE0}, f->Edit1};
    }
    static TwinRow requestVendor()
    {
        auto* f = openActive(TicketRequest);
        return {{f->ComboBox3, f->ComboBox2, f->ComboBox1}, f->Edit1};
    }
    static TwinRow refundVendor()
    {
        auto* f = openActive(Refundrequest);
        return {{f->cbbCB1, f->cbbCB2, f->cbbCB3}, f->Edit1};
    }
};

constexpr const char* kChoice = "هذا الاختيار غير موجود";
constexpr const char* kNumber = "هذا الرقم غير موجود";

TEST_F(TwinListsTest, LeavingAListWithATextNotInItSaysSoAndEmptiesItsRow)
{
    const struct {
        const char* window;
        TwinRow (*open)();
        int box;  // which list of the row is typed into
        const char* typed;
        const char* message;  // nullptr: none
        const char* shows;    // what every list of the row shows after, '|'-joined
    } cases[] = {
        {"Salesrep4x", settlementVendor, 0, "999", kNumber, "||"},
        {"Salesrep4x", settlementVendor, 1, "NO SUCH AIR", kChoice, "||"},
        {"Salesrep4x", settlementVendor, 0, "148", nullptr, "148|LIBYAN|211011148"},
        {"Salesrep4x", settlementVendor, 1, "other air", nullptr, "57|OTHER AIR|211011057"},
        {"Searchtktinv", lookupCustomer, 0, "99", kNumber, "||"},
        {"Searchtktinv", lookupCustomer, 1, "مجهول", kChoice, "||"},
        {"Searchtktinv", lookupCustomer, 1, "الواحة", nullptr, "15|الواحة|113011015"},
        {"TicketRequest", requestCustomer, 0, "99", kChoice, "||"},
        {"TicketRequest", requestVendor, 1, "NO SUCH AIR", kChoice, "||"},
        {"TicketRequest", requestVendor, 0, "57", nullptr, "57|OTHER AIR|211011057"},
        {"Refundrequest", refundVendor, 0, "999", kNumber, "||"},
        {"Refundrequest", refundVendor, 2, "211011148", nullptr, "148|LIBYAN|211011148"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 list %2 \"%3\"")
                         .arg(QLatin1String(c.window))
                         .arg(c.box)
                         .arg(QString::fromUtf8(c.typed))
                         .toStdString());
        const TwinRow row = c.open();
        QComboBox* box = row.lists[c.box];
        // A record chosen before: an unknown text must not leave it in the row.
        row.lists[0]->setCurrentIndex(0);
        box->setFocus();
        QApplication::processEvents();
        box->setEditText(QString::fromUtf8(c.typed));
        boxes->clear();
        row.next->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(boxes->texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        QStringList shows;
        for (QComboBox* l : row.lists)
            shows.append(l->currentText());
        EXPECT_EQ(shows.join(QLatin1Char('|')), QString::fromUtf8(c.shows));
        deleteForms(Salesrep4x, Searchtktinv, TicketRequest, Refundrequest);
    }
}

// Windows whose boxes answer by a rule of their own keep it: the refund
// request tests the customer by its number from either box, the ticket
// request's carrier says its own words.
TEST_F(TwinListsTest, WindowsWithTheirOwnRuleSayItOnce)
{
    TRefundrequest* r = openActive(Refundrequest);
    r->EE1->setFocus();
    QApplication::processEvents();
    r->EE1->setEditText(QStringLiteral("99"));
    boxes->clear();
    r->Edit1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(kNumber)});
    EXPECT_EQ(r->EE1->currentText() + r->EE2->currentText(), QString());
    deleteForms(Refundrequest);

    TTicketRequest* t = openActive(TicketRequest);
    t->T444->setFocus();
    QApplication::processEvents();
    t->T444->setEditText(QStringLiteral("999"));
    boxes->clear();
    t->Edit1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا الرمز غير موجود")});
}

} // namespace

// The ticket lookup looks a ticket up when its number is left, but "خروج"
// and Esc close it without the look-up and its messages.
TEST_F(TwinListsTest, TheTicketLookupClosesWithoutLookingUp)
{
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "خروج" : "Esc");
        TSearchtktinv* f = openActive(Searchtktinv);
        QPointer<TSearchtktinv> form(f);
        f->Edit2->setText(QStringLiteral("148"));
        f->L1->setFocus();
        QApplication::processEvents();
        f->L1->setText(QStringLiteral("9999999999"));
        boxes->clear();
        if (byButton)
            QTest::mouseClick(f->B4, Qt::LeftButton);
        else
            QTest::keyClick(f->L1, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(boxes->texts(), QStringList{});
        EXPECT_TRUE(vtest::freed(form));
        deleteForms(Searchtktinv);
    }
    // Leaving the number for another box still looks it up.
    TSearchtktinv* f = openActive(Searchtktinv);
    f->Edit2->setText(QStringLiteral("148"));
    f->L1->setFocus();
    QApplication::processEvents();
    f->L1->setText(QStringLiteral("9999999999"));
    boxes->clear();
    f->Edit1->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(boxes->texts().isEmpty());
}

// The carrier settlement's vendor boxes show a whole airline name and account.
TEST_F(TwinListsTest, TheSettlementsVendorBoxesFitTheirNames)
{
    const QString longName = QStringLiteral("الخطوط الجوية الليبية للنقل الجوي");
    exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, inactive) VALUES (149, '%1', '211011149', 0)")
             .arg(longName));
    auto* f = openActive(Salesrep4x);
    f->resize(800, 200);
    QApplication::processEvents();
    const int at = f->EE1->findText(QStringLiteral("149"));
    ASSERT_GE(at, 0);
    f->EE1->setCurrentIndex(at);
    QApplication::processEvents();
    EXPECT_EQ(f->EE2->currentText(), longName);
    EXPECT_GE(f->EE2->lineEdit()->width(), f->EE2->fontMetrics().horizontalAdvance(longName));
    EXPECT_GE(f->EE0->lineEdit()->width(), f->EE0->fontMetrics().horizontalAdvance(QStringLiteral("211011149")));
    exec(QStringLiteral("DELETE FROM vendors WHERE code = 149"));
}
