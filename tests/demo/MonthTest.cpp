// The books hold together across documents: on the demo company, its weeks
// of documents and then a short month of four workstations in two branches
// (the last a counter clerk below level 3, refused in words what his level
// forbids) doing documents of every kind at random (demo/core/Month.h) leave every
// rule of support/BookInvariants.h holding. A refusal is one of the
// month's normal outcomes, with its reason and naming the document it
// names; a save that throws is a fault, and so is a save of what the
// program must refuse (a typed cell that unbalances a settlement, a claimed
// mark cleared under its claim). The month crosses a year end, the old
// year closed on the new one's first day while the others save. Every
// kind of document is done at least once whatever the seed: the month's
// last round does each kind its random days left out.
//
// VANTORO_MONTH_SEED runs another seed (to look again at one that broke);
// VANTORO_MONTH_KEEP=1 leaves the company database behind when a test
// failed (its name is printed) to look at the rows that broke a rule; drop
// it afterwards.
#include "demo/core/DemoCompany.h"
#include "demo/core/DemoDocuments.h"
#include "demo/core/Month.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "shell/core/CompanySettings.h"
#include "support/BookInvariants.h"
#include "support/TestDb.h"
#include "vouchers/core/ReceiptChange.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The demo's weeks end in mid-December: the month runs into January.
const QDate madeOn(2026, 12, 16);

quint32 monthSeed()
{
    bool ok = false;
    const uint seed = qEnvironmentVariable("VANTORO_MONTH_SEED").toUInt(&ok);
    return ok ? seed : 11u;
}

class MonthTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("month"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        const QString name = db->name();
        stations = new std::vector<demo::Station>(
            demo::stations(4, [name](vdb::Connection& c) { vtest::configure(c, name); }));
        seeded = new demo::SeedReport(demo::seedCompany(stations->front().ctx, madeOn));
    }
    static void TearDownTestSuite()
    {
        delete seeded;
        delete stations;
        // Kept: the object goes without its destructor, which drops the
        // database.
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (qEnvironmentVariableIsSet("VANTORO_MONTH_KEEP") && suite && suite->Failed())
            std::printf("kept: %s\n", qPrintable(db->name()));
        else
            delete db;
        db = nullptr;
        vclock::clearOverride();
    }

    static vtest::TempDatabase* db;
    static std::vector<demo::Station>* stations;
    static demo::SeedReport* seeded;
};

vtest::TempDatabase* MonthTest::db = nullptr;
std::vector<demo::Station>* MonthTest::stations = nullptr;
demo::SeedReport* MonthTest::seeded = nullptr;

TEST_F(MonthTest, TheDemoWeeksKeepTheRules)
{
    ASSERT_EQ(seeded->refused, QStringList{});
    const QString broken = vtest::brokenReport(vtest::checkBooks(stations->front().ctx));
    EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
}

// Answers the program's questions Yes; the numbers when saved.
template <class N>
std::optional<N> yes(core::Outcome<N> r)
{
    for (int asked = 0; r.asking() && asked < 5; ++asked)
        r = r.answer(true);
    return r.saved() ? std::optional<N>(std::move(r.numbers)) : std::nullopt;
}

// A receipt's change from a form loaded before another form of the same
// workstation gave the receipt the other customer is what the month counts
// as let through when saved (the stale-voucher act), while the receipt
// still differed from the form at that save: just before it, the row held
// other values than the form was loaded with, and no other workstation
// changed the receipt between. Another workstation may have given the
// receipt its customer back, and the row then held what the stale form was
// loaded with: the program rightly saved it, and the month must not count
// it.
TEST_F(MonthTest, AFormSavedOverAMoveIsCountedUnlessTheVoucherHeldWhatTheFormWasLoadedWith)
{
    const core::Context& mine = (*stations)[0].ctx;
    const core::Context& other = (*stations)[2].ctx;  // the same branch
    ASSERT_EQ(mine.officeId, other.officeId);
    demo::Seeder s(mine, madeOn);
    enum class Between { Nothing, AnotherText, CustomerBack };
    const struct {
        const char* what;
        Between between;  // what another workstation did after the move
        bool letThrough;  // the month counts the stale form's save
    } cases[] = {
        // Saved as a program that skipped its check would save it.
        {"saved over the move", Between::Nothing, true},
        {"saved over the move and another workstation's new text", Between::AnotherText, true},
        {"saved after another workstation gave the receipt its customer back", Between::CustomerBack, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.on(0);
        const auto saved = demo::receive(s, vouchers::PartyKind::Customer, demo::nakheel, demo::mainBox, "LYD",
                                         demo::amount("150"), false, "ايصال من شاشتين");
        ASSERT_TRUE(saved);
        const vouchers::ReceiptKey key{mine.officeId, QStringLiteral("LYD"), QString::fromLatin1(demo::mainBox),
                                       saved->receiptNo};
        const auto stale = yes(vouchers::loadReceipt(mine, key));
        const auto mover = yes(vouchers::loadReceipt(mine, key));
        ASSERT_TRUE(stale && mover);
        vouchers::ReceiptBoxes moved = mover->shown;
        moved.voucher.partyCode = demo::text(demo::waha.number);
        moved.voucher.partyName = demo::text(demo::waha.name);
        moved.voucher.partyAccount = demo::text(demo::waha.account);
        ASSERT_TRUE(yes(vouchers::modifyReceipt(mine, *mover, moved)));
        if (c.between != Between::Nothing) {
            const auto theirs = yes(vouchers::loadReceipt(other, key));
            ASSERT_TRUE(theirs);
            vouchers::ReceiptBoxes again = theirs->shown;
            if (c.between == Between::AnotherText) {
                again.voucher.statement = QStringLiteral("ايصال بنص آخر");
            } else {
                again.voucher.partyCode = stale->shown.voucher.partyCode;
                again.voucher.partyName = stale->shown.voucher.partyName;
                again.voucher.partyAccount = stale->shown.voucher.partyAccount;
            }
            ASSERT_TRUE(yes(vouchers::modifyReceipt(other, *theirs, again)));
        }
        const std::optional<qint64> differed =
            demo::differsBeforeSave(mine, QStringLiteral("receipt"), stale->sn, stale->stamp);
        const std::optional<vouchers::LoadedReceipt> form =
            c.between == Between::CustomerBack ? stale : yes(vouchers::loadReceipt(mine, key));
        ASSERT_TRUE(form);
        vouchers::ReceiptBoxes now = form->shown;
        now.voucher.statement = QStringLiteral("ايصال معدل");
        ASSERT_TRUE(yes(vouchers::modifyReceipt(mine, *form, now)));
        EXPECT_EQ(differed && !demo::changedElsewhereSince(mine, key.docno(), *differed), c.letThrough);
    }
    vclock::clearOverride();
}

TEST_F(MonthTest, AMonthOfFourWorkstationsKeepsTheRules)
{
    demo::MonthPlan plan;
    plan.seed = monthSeed();
    plan.stations = 4;
    plan.first = madeOn.addDays(1);
    plan.days = 24;
    plan.documentsPerDay = 12;
    const demo::MonthTally t = demo::runMonth(*stations, plan);
    std::printf("seed %u: %d documents\n", plan.seed, t.documents());
    for (int a = 0; a < demo::kActs; ++a) {
        std::printf("  %-15s %4d saved %4d refused %4d forbidden\n", demo::actName(demo::Act(a)),
                    t.saved[size_t(a)], t.refused[size_t(a)], t.forbidden[size_t(a)]);
        for (const QString& why : t.refusals[size_t(a)])
            std::printf("      %s\n", qPrintable(why));
    }
    const auto none = [&](const char* what, const QStringList& which) {
        EXPECT_TRUE(which.isEmpty()) << "seed " << plan.seed << ", " << what << ":\n"
                                     << which.join(QLatin1Char('\n')).toStdString();
    };
    // The counter clerk below level 3 met what his level forbids, and was
    // refused it in words (a save of it is let through, a refusal without
    // words silent).
    int forbidden = 0;
    for (int n : t.forbidden)
        forbidden += n;
    EXPECT_GT(forbidden, 0) << "seed " << plan.seed;
    none("thrown", t.thrown);
    none("saved where the program must refuse", t.letThrough);
    none("refusals naming no document", t.unnamed);
    none("refusals without a reason", t.silent);
    // No save met a deadlock or gave up waiting for a row over the month
    // (the saves ran such conflicts again, so only this count shows them).
    EXPECT_EQ(t.conflicts, 0) << "seed " << plan.seed;
    std::printf("conflicts the saves ran again: %lld\n", t.conflicts);
    for (int a = 0; a < demo::kActs; ++a)
        if (t.conflicted[size_t(a)] > 0)
            std::printf("  during %d %s\n", t.conflicted[size_t(a)], demo::actName(demo::Act(a)));
    for (const QString& met : t.conflictsMet)
        std::printf("    %s\n", qPrintable(met));
    // Every kind was done, saved or refused; most were saved.
    QStringList undone;
    int kinds = 0;
    for (int a = 0; a < demo::kActs; ++a) {
        if (t.saved[size_t(a)] + t.refused[size_t(a)] == 0)
            undone << QString::fromLatin1(demo::actName(demo::Act(a)));
        kinds += t.saved[size_t(a)] > 0;
    }
    none("kinds neither saved nor refused", undone);
    EXPECT_GE(kinds, demo::kActs * 3 / 4) << "seed " << plan.seed;
    // The kinds the guard's rules meet are saved, and those it must refuse
    // at times are refused at times: a settled receipt moves to another box,
    // its settlement with it; a claim is modified; lines are settled by
    // invoices and vendors' lines settled, and undone; a settled note is
    // cancelled; a typed cell is saved where it keeps every settlement and
    // claim whole and refused where it would not; a claimed mark is cleared
    // off its claim and refused under it.
    const struct {
        demo::Act act;
        bool saved, refused;
    } met[] = {
        {demo::Act::SettledReceiptMove, true, false},
        {demo::Act::ReceiptMove, true, false},
        {demo::Act::ClaimChange, true, false},
        {demo::Act::InvoiceSettlement, true, false},
        {demo::Act::InvoiceSettlementUndo, true, false},
        {demo::Act::VendorSettlement, true, false},
        {demo::Act::VendorSettlementUndo, true, false},
        {demo::Act::NoteCancel, true, false},
        {demo::Act::TypedCell, true, true},
        {demo::Act::RefundCell, true, true},
        {demo::Act::ClaimClear, false, true},
        {demo::Act::InvoiceClaimClear, false, true},
        // Openings entered again, on two workstations at once too; sales
        // reports imported, the same one on two at once; refunds paid
        // through the cashier file, their vouchers modified and voided;
        // payments modified; receipts settled by invoices moved to another
        // box. (A customer's opening entered alone is not among them: drawn
        // a few times a month, it may meet its customer's claim each time
        // and be refused for it; the openings entered twice a day save
        // customers' openings again.)
        {demo::Act::VendorOpening, true, false},
        {demo::Act::AccountOpening, true, false},
        {demo::Act::OpeningTwice, true, false},
        {demo::Act::SalesImport, true, false},
        {demo::Act::ImportTwice, true, false},
        {demo::Act::CashierRefund, true, false},
        {demo::Act::RefundVoucherChange, true, false},
        {demo::Act::RefundVoucherVoid, true, false},
        {demo::Act::PaymentChange, true, false},
        {demo::Act::InvoiceSettledReceiptMove, true, false},
        // Custodies handed out and spent; bank fees charged and deleted; a
        // box's closed period locked and opened, its vouchers refused a
        // change while it is locked; the year closed.
        {demo::Act::CustodyIssue, true, false},
        {demo::Act::CustodySettlement, true, false},
        {demo::Act::BankFee, true, false},
        {demo::Act::BankFeeDelete, true, false},
        {demo::Act::PeriodLock, true, false},
        {demo::Act::PeriodUnlock, true, false},
        {demo::Act::LockedChange, false, true},
        // A voucher changed or voided from a form loaded before another
        // form gave it another customer, and a statement by invoices
        // settled as listed after one of its lines moved to another
        // customer: refused. A customer's own refund counted by his cash
        // sale or credit invoice: saved.
        {demo::Act::StaleVoucherChange, false, true},
        {demo::Act::StaleInvoiceSettlement, false, true},
        {demo::Act::RefundSale, true, false},
        // Held cheques approved and withdrawn; money moved between a box
        // and its bank.
        {demo::Act::HeldCheque, true, false},
        {demo::Act::BoxTransfer, true, false},
        {demo::Act::YearClose, true, false},
        // A vendor's refund paid back, received and settled with the refund.
        {demo::Act::VendorRefund, true, false},
        // One cheque on both workstations of a pair: one receipt saved,
        // the other refused.
        {demo::Act::ChequeTwice, true, true},
        // Invoices of the builder, hotel invoices and proformas saved;
        // refund requests filed and carried through, ticket requests saved
        // and their tickets issued.
        {demo::Act::BuilderInvoice, true, false},
        {demo::Act::HotelInvoice, true, false},
        {demo::Act::Proforma, true, false},
        {demo::Act::RefundRequest, true, false},
        {demo::Act::RefundRequestDone, true, false},
        {demo::Act::TicketRequest, true, false},
        {demo::Act::TicketRequestIssue, true, false},
    };
    for (const auto& m : met) {
        if (m.saved) {
            EXPECT_GT(t.saved[size_t(m.act)], 0) << "seed " << plan.seed << ", " << demo::actName(m.act);
        }
        if (m.refused) {
            EXPECT_GT(t.refused[size_t(m.act)], 0) << "seed " << plan.seed << ", " << demo::actName(m.act);
        }
    }
    // Each pair that received one cheque saved it once (the rules see no
    // cheque on two receipts) and was refused it once, for the cheque.
    const size_t cheque = size_t(demo::Act::ChequeTwice);
    EXPECT_EQ(t.saved[cheque], t.refused[cheque]) << "seed " << plan.seed;
    for (const QString& why : t.refusals[cheque])
        EXPECT_TRUE(why.contains(QStringLiteral("يوجد صك بنفس الرقم"))) << why.toStdString();
    // A locked voucher is refused for its lock.
    for (const QString& why : t.refusals[size_t(demo::Act::LockedChange)])
        EXPECT_TRUE(why.contains(QStringLiteral("مقفل"))) << why.toStdString();
    // A document of one branch met rows of the other: a settlement holds
    // rows of both.
    vdb::Query across(stations->front().ctx.company());
    across.setSql(QStringLiteral("SELECT COUNT(*) FROM (SELECT compromise FROM agentmove WHERE applyx <> 0 AND "
                                 "TRIM(IFNULL(compromise, '')) <> '' GROUP BY compromise "
                                 "HAVING COUNT(DISTINCT GenOfficeID) > 1) s"));
    across.open();
    EXPECT_GT(across.field(0).asInteger(), 0) << "seed " << plan.seed;
    const QString broken = vtest::brokenReport(vtest::checkBooks(stations->front().ctx));
    EXPECT_TRUE(broken.isEmpty()) << "seed " << plan.seed << "\n" << broken.toStdString();
}

} // namespace
