// Eight workstations at once, round after round, at READ COMMITTED and at
// REPEATABLE READ (where the saves stay on a server that logs by
// statement): openings of a customer, of vendors and of a box, the box's
// period locked and opened again, and sales to a customer with a debt
// limit, mixed, or one vendor's opening on every station. Every save is
// saved, and none waits for another in a circle or gives up a lock and is
// run again.
#include "cash/core/MoneyMovement.h"
#include "ledger/core/OpeningBalances.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/db/Retries.h"
#include "services/core/SaveService.h"
#include "support/CoreContext.h"
#include "support/WorkedSale.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

#include <mutex>

using ledger::Side;
using openbal::Party;

namespace {

const QDate March10(2025, 3, 10);

class OpeningsAtOnceTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("oat"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0), ('14', 'شركة الواحة', '113011004', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('7', 'الليبية', '211011001'), "
                            "('8', 'الافريقية', '211011002'), ('9', 'البراق', '211011003')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة', 6, 'LYD'), ('311', 'ارصدة افتتاحية', 3, 'LYD')"));
        vtest::seedWorkedSaleReferences(exec);
        db->keepRows();
    }
    void SetUp() override
    {
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        // Vouchers of the box in the period the lock takes.
        exec(QStringLiteral(
            "INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus, xdate, xmoney, amount, toacc, "
            "glaccno, toxcurr, seqsn) VALUES (1, 1, 'LYD', '111011001', 4, 'NW', '2025-01-05', 50, 50, '12', "
            "'113011001', 'LYD', 901), (2, 1, 'LYD', '111011001', 4, 'NW', '2025-01-20', 70, 70, '12', '113011001', "
            "'LYD', 902)"));
    }
    void TearDown() override { vclock::clearOverride(); }

    // Debit and credit by turns, round after round: a box's opening moves
    // from a receipt to a payment and back.
    static openbal::Input opening(const core::Context& on, Party party, const char* no, int amount, bool debit)
    {
        openbal::Input in;
        in.party = party;
        in.partyNo = QLatin1String(no);
        in.date = QDate(2025, 1, 1);
        in.xcurr = QStringLiteral("LYD");
        in.rate = openbal::rateOf(on, in.xcurr);
        in.amountText = QString::number(amount);
        in.side = debit ? Side::Debit : Side::Credit;
        in.description = QStringLiteral("رصيد اول المدة");
        in.offsetAccno = QStringLiteral("311");
        return in;
    }

    template <class N>
    static QString answered(core::Outcome<N> r)
    {
        for (int asked = 0; r.asking() && asked < 5; ++asked)
            r = r.answer(true);
        return r.saved() ? QString() : r.message + QStringLiteral(" (refused)");
    }
};

TEST_F(OpeningsAtOnceTest, OpeningsThePeriodLockAndLimitedSalesOfEightWorkstationsNeverMeetInACircle)
{
    constexpr int kStations = 8, kRounds = 8;
    // What each workstation saves, one letter a station: C customer 12's
    // opening, 7 8 9 that vendor's, B the box's, L the box's period locked
    // (even rounds) or opened again, S a sale to customer 12 with a limit.
    const struct {
        const char* name;
        const char* stations;
    } plans[] = {
        {"every kind", "C789BLSS"},
        {"one vendor on every station", "77777777"},
        {"three vendors and sales", "789789SS"},
    };
    for (const auto& plan : plans) {
        SCOPED_TRACE(plan.name);
        const QString stations = QLatin1String(plan.stations);
        QSet<QChar> parties;
        for (const QChar c : stations)
            if (c != u'L' && c != u'S')
                parties.insert(c);
        for (const bool repeatableRead : {false, true}) {
            SCOPED_TRACE(repeatableRead ? "REPEATABLE READ" : "READ COMMITTED");
            SetUp();
            const long long retriedBefore = vdb::retryCount();
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE("round " + std::to_string(round));
                std::mutex m;
                QStringList refused, conflicts;
                const auto failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& base, int w) {
                    if (repeatableRead)
                        base.company().execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
                    core::Context on = base;
                    on.places = 3;
                    on.operatorLevel = 4;
                    on.rights.IsVantoroAdmin = true;
                    const long long retried = vdb::threadRetryCount();
                    const int amount = 100 + 10 * round + w;
                    const bool debit = (round + w) % 2 == 0;
                    const char role = plan.stations[w];
                    QString answer;
                    if (role == 'C') {
                        answer = answered(openbal::save(on, opening(on, Party::Customer, "12", amount, debit)));
                    } else if (role >= '7' && role <= '9') {
                        const char vendor[] = {role, '\0'};
                        answer = answered(openbal::save(on, opening(on, Party::Vendor, vendor, amount, debit)));
                    } else if (role == 'B') {
                        answer = answered(openbal::save(on, opening(on, Party::Other, "111011001", amount, debit)));
                    } else if (role == 'L') {
                        cash::MovementSelection sel;
                        sel.from = QDate(2024, 12, 1);
                        sel.to = QDate(2025, 1, 31);
                        sel.currency = QStringLiteral("LYD");
                        sel.box = QStringLiteral("111011001");
                        sel.boxName = QStringLiteral("الخزينة");
                        answer = answered(cash::lockPeriod(on, sel, round % 2 == 0));
                    } else {
                        services::NewService sale = vtest::workedSale();
                        sale.docno = QStringLiteral("14870%1%2").arg(round).arg(w);
                        sale.debitLimit = *money::Amount::parse(QStringLiteral("1000000"), money::kMaxPlaces);
                        answer = answered(services::saveNewService(on, sale));
                    }
                    const std::lock_guard<std::mutex> hold(m);
                    if (!answer.isEmpty())
                        refused << QStringLiteral("station %1: %2").arg(w).arg(answer);
                    if (vdb::threadRetryCount() != retried)
                        conflicts << QStringLiteral("station %1: %2").arg(w).arg(vdb::threadLastConflict());
                });
                for (const std::string& f : failures)
                    EXPECT_EQ(f, "");
                EXPECT_EQ(refused.join(u'\n').toStdString(), "");
                EXPECT_EQ(conflicts.join(u'\n').toStdString(), "");
            }
            EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
            // One opening per party, one entry each; every sale saved.
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT EntityNo) FROM details WHERE srvcode = 22")),
                      QStringList{QStringLiteral("%1|%2").arg(2 * parties.size()).arg(parties.size())});
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")),
                      QStringList{QString::number(stations.count(u'S') * kRounds)});
            EXPECT_EQ(rows(QStringLiteral("SELECT CasaClosed FROM receipt WHERE srvcode = 4 ORDER BY sn")),
                      (QStringList{"0", "0"}));
            if (HasFailure())
                return;
        }
    }
}

} // namespace
