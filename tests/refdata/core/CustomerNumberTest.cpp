// A customer's number is kept in one form (digits without leading zeros)
// by every road that writes a customer, and by the update for a customer an
// older database kept as "0012": so the readers that compare it as text on
// their index find him. A customer entered as "0012" has his held cheque
// listed (and approved), his last payment shown on the balances, and is
// found by the look-ups a clerk types his number into, whether the voucher
// carried the number as the list shows it or as typed with its zeros.
#include "cash/core/HeldCheques.h"
#include "ledger/core/MigrationImport.h"
#include "platform/clock/Clock.h"
#include "refdata/core/Lookups.h"
#include "refdata/core/Parties.h"
#include "services/core/RegistrationLists.h"
#include "statements/core/Balances.h"
#include "support/CoreContext.h"
#include "support/WorkedReceipt.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

namespace {

const QDate March15(2024, 3, 15);
const QString Account = QStringLiteral("113011012");
const QString Name = QStringLiteral("شركة النخيل");

class CustomerNumberTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("custno"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('112001', 'مصرف الجمهورية', 6, 'LYD'), ('111011001', 'الخزينة', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        db->keepRows();
    }
    void SetUp() override
    {
        ctx.officeId = 1;
        ctx.operatorLevel = 4;
        ctx.compId = 35;
        ctx.rights.IsVantoroAdmin = true;
        ctx.settings.GenAccLevel = 6;
        ctx.settings.GenClientCode = QStringLiteral("113");
        ctx.settings.GenVendorCode = QStringLiteral("211");
        ctx.settings.GenOnHold = true;
        vclock::setOverride(QDateTime(March15, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
    }
    void TearDown() override { vclock::clearOverride(); }

    // A receipt of 100 from the customer, by cheque into the bank or in
    // cash into the box, naming him as `code`.
    static vouchers::ReceiptResult receive(const QString& code, bool cheque, const char* number)
    {
        vouchers::NewReceipt n = vtest::workedReceipt(March15);
        n.proposedNo = QString::fromLatin1(number);
        n.partyCode = code;
        n.partyName = Name;
        n.partyAccount = Account;
        if (cheque) {
            n.cashAccount = QStringLiteral("112001");
            n.paymentType = 1;
            n.paymentName = QStringLiteral("صك");
            n.bank = QStringLiteral("مصرف الجمهورية");
            n.chequeNo = QStringLiteral("556677");
        }
        return vouchers::saveReceipt(ctx, n);
    }
};

TEST_F(CustomerNumberTest, ACustomerEnteredWithZerosIsFoundByEveryReader)
{
    const struct Case {
        const char* writer;
        std::function<void()> write;
    } writers[] = {
        {"the customer form's save",
         [] {
             parties::Customer c;
             c.agencyid = QStringLiteral("0012");
             c.agency = Name;
             c.GenAccNo = Account;
             c.custype = QStringLiteral("1130");
             const parties::SaveOutcome r = parties::addCustomer(ctx, c, {6, 35});
             ASSERT_EQ(r.refusal, parties::Refusal::None);
         }},
        {"the customers' own import",
         [] {
             const parties::Cells cells{{}, {}, {QString(), QStringLiteral("0012"), Name, Account}};
             const parties::ImportOutcome r = parties::importCustomers(ctx, cells);
             ASSERT_TRUE(r.ok()) << r.reason.toStdString();
             exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('%1', '%2', 6)").arg(Account, Name));
         }},
        {"the administrator's migration import",
         [] {
             const migration::Cells cells{{}, {}, {}, {}, {QStringLiteral("0012"), Name}};
             const migration::Outcome r = migration::importCustomers(ctx, cells);
             ASSERT_TRUE(r.ok()) << r.message().toStdString();
             exec(QStringLiteral("UPDATE agencies SET GenAccNo = '%1'").arg(Account));
             exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('%1', '%2', 6)").arg(Account, Name));
         }},
        {"an older database's customer, after the update",
         [] {
             exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('0012', '%1', '%2')")
                      .arg(Name, Account));
             exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('%1', '%2', 6)").arg(Account, Name));
             // The update runs every company script again.
             vtest::loadSchema(db->name(), QStringLiteral("company"));
         }},
    };
    for (const Case& w : writers) {
        SCOPED_TRACE(w.writer);
        db->reset();
        w.write();
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(rows(QStringLiteral("SELECT agencyid FROM agencies")), QStringList{QStringLiteral("12")});

        // The look-ups a clerk types the number into.
        for (const QString& typed : {QStringLiteral("12"), QStringLiteral("0012")}) {
            SCOPED_TRACE(typed.toStdString());
            const std::optional<lookups::Party> party = lookups::customerNumbered(ctx, typed);
            ASSERT_TRUE(party);
            EXPECT_EQ(party->account, Account);
            EXPECT_TRUE(registration::customerByNumber(ctx, typed));
        }

        // A cheque naming him as the list shows him, cash as typed.
        ASSERT_TRUE(receive(QStringLiteral("12"), true, "000007").saved());
        ASSERT_TRUE(receive(QStringLiteral("0012"), false, "000016").saved());
        cash::HeldSelection s;
        s.from = QDate(2024, 3, 1);
        s.to = QDate(2024, 3, 31);
        const QVector<cash::HeldCheque> held = cash::listHeldCheques(ctx, s);
        ASSERT_EQ(held.size(), 1);
        EXPECT_EQ(held.first().customerName, Name);
        auto approved = cash::approveCheque(ctx, held.first());
        while (approved.asking())
            approved = approved.answer(true);
        EXPECT_TRUE(approved.saved()) << approved.message.toStdString();

        statements::BalanceQuery q;
        q.currency = QStringLiteral("LYD");
        q.to = March15;
        const auto balances = statements::customerBalances(ctx, q);
        ASSERT_TRUE(balances.saved());
        ASSERT_EQ(balances.numbers.size(), 1);
        EXPECT_EQ(balances.numbers.first().party, 12);
        EXPECT_EQ(balances.numbers.first().lastPayment, March15);
    }
}

// The update leaves a number two customers of an older database share as it
// is: they are one customer to the ledger already.
TEST_F(CustomerNumberTest, TheUpdateLeavesANumberTwoCustomersShare)
{
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('7', 'أ', '113011007'), "
                        "('0007', 'ب', '113011077'), ('0000', 'ج', '113011000'), ('A12', 'د', '113011099'), "
                        "('012', 'ه', '113011088')"));
    vtest::loadSchema(db->name(), QStringLiteral("company"));
    EXPECT_EQ(rows(QStringLiteral("SELECT agencyid FROM agencies ORDER BY sn")),
              (QStringList{"7", "0007", "0", "A12", "12"}));
}

} // namespace
