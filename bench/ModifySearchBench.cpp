// The modify form's search over a large company: services saved through
// saveNewService (sales, refunds, some in dollars), then one search that
// finds all of them, loaded by loadServices (each table read once for all
// found services) against the per-key loop (findServices, then loadService
// for each key). Prints the time and the statements each sent (the
// session's 'Questions' before and after), and whether both gave the same
// services.
//
//   build/bench/ModifySearchBench [services]
#include "BenchContext.h"
#include "services/core/ModifyService.h"
#include "services/core/SaveService.h"
#include "shell/core/Context.h"
#include "support/TestDb.h"
#include "support/WorkedSale.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using money::Amount;
using money::Rate;

using bench::contextOn;

// Builds the input of the i-th service to save. The remainders of i choose its variant: by 3 the
// vendor and customer pair, by 2 the payment type, by 4 refund or sale, by 5 the purchase
// currency, so the mix repeats every 60 services. For i = 15 that gives the first pair, pay type
// 1, a refund, a purchase in dollars and a base fare of 1015.
services::NewService ticket(int i)
{
    services::NewService s;
    s.settings.discountAccount = QStringLiteral("412011001");
    const bool second = i % 3 == 1;
    s.vendorCode = second ? QStringLiteral("8") : QStringLiteral("7");
    s.vendorAccount = second ? QStringLiteral("211011002") : QStringLiteral("211011001");
    s.customerNo = second ? QStringLiteral("13") : QStringLiteral("12");
    s.customerName = second ? QStringLiteral("وكالة الواحة") : QStringLiteral("شركة النخيل");
    s.customerAccount = second ? QStringLiteral("113011002") : QStringLiteral("113011001");
    s.debitLimit = Amount::fromInt(0);
    s.serviceName = QStringLiteral("تذاكر طيران");
    s.serviceCode = 1;
    s.airTicket = true;
    s.carrier = QStringLiteral("148");
    // The index padded to nine digits behind a 7 keeps document numbers distinct within a run: i =
    // 15 gives 7000000015.
    s.docno = QStringLiteral("7%1").arg(i, 9, 10, QLatin1Char('0'));
    s.paxAge = QStringLiteral("ADT");
    s.paxName = QStringLiteral("SALEM/ALI MR");
    s.date = QDate(2025, 3, 10);
    s.from = s.to = s.date;
    s.description = QStringLiteral("طرابلس - اسطنبول");
    s.staffSign = QStringLiteral("MS");
    s.payType = i % 2;
    services::PricingInput& p = s.pricing;
    // A remainder of 3 by 4 is odd, so every refund also carries pay type 1, while sales come with
    // both types.
    p.status = i % 4 == 3 ? services::kRefund : services::kSale;
    p.baseFare = Amount::fromInt(1000 + i % 97);
    p.taxes = Amount::fromInt(250);
    p.vendorDiscount = {Amount::fromInt(7), services::Mode::Percent};
    p.customerExtra = {Amount::fromInt(15), services::Mode::Fixed};
    p.customerDiscount = {Amount::fromInt(2), services::Mode::Percent};
    p.purchaseCurrency = p.saleCurrency = QStringLiteral("LYD");
    p.saleRate = p.purchaseRate = p.saleLocalRate = Rate::one();
    // Only the purchase side turns to dollars. The sale currency stays LYD and saleLocalRate stays
    // one, while both saleRate and purchaseRate take the dollar rate.
    if (i % 5 == 0) {
        p.purchaseCurrency = QStringLiteral("USD");
        p.saleRate = p.purchaseRate = *Rate::parse(QStringLiteral("4.853217"));
    }
    s.taxes.xt = Amount::fromInt(250);
    s.route = {QStringLiteral("TIP"), QStringLiteral("IST")};
    return s;
}

// Reads the session's own statement counter, the second column of the status row. The SHOW is
// itself counted, so the difference of two readings holds one statement too many: 500 before and
// 504 after means 3 statements in between. Both readings must come from the connection that does
// the work.
qint64 questions(vdb::Connection& c)
{
    vdb::Query q(c);
    q.setSql(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    q.open();
    return q.field(1).asInt64();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing, non-numeric, zero or negative argument falls back to 2000, since toInt gives 0
    // for text it can't read.
    const int count = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 2000;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("modbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    // The numbers and accounts here and in the vendors below must match those ticket() fills in.
    c.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                             "('12', 'شركة النخيل', '113011001', 0), ('13', 'وكالة الواحة', '113011002', 0)"));
    c.execute(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الليبية', '211011001'), "
                             "(8, 'الافريقية', '211011002')"));
    vtest::seedWorkedSaleReferences([&](const QString& sql) { c.execute(sql); });
    const core::Context ctx = contextOn(c);

    QElapsedTimer clock;
    clock.start();
    // A refused save ends the run with exit code 1 before anything is compared.
    for (int i = 0; i < count; ++i) {
        const services::SaveOutcome r = services::saveNewService(ctx, ticket(i));
        if (!r.saved()) {
            std::fprintf(stderr, "save %d refused: %s\n", i, qPrintable(r.message));
            return 1;
        }
    }
    std::printf("%d services saved in %.1f s\n", count, clock.nsecsElapsed() / 1e9);

    services::ServiceFilter all;
    all.to = QDate(2025, 3, 10);

    // The counter is read before the clock restarts, and again only after the elapsed time is
    // taken, so neither SHOW is timed.
    qint64 before = questions(c);
    clock.restart();
    QList<services::LoadedService> perKey;
    // A key for which loadService returns nothing is left out, which shows later as a difference
    // in list length.
    for (const qint64 sn : services::findServices(ctx, all))
        if (std::optional<services::LoadedService> l = services::loadService(ctx, sn))
            perKey << *l;
    const double loopMs = clock.nsecsElapsed() / 1e6;
    const qint64 loopStatements = questions(c) - before - 1;  // less the SHOW itself

    before = questions(c);
    clock.restart();
    const QList<services::LoadedService> batch = services::loadServices(ctx, all);
    const double batchMs = clock.nsecsElapsed() / 1e6;
    const qint64 batchStatements = questions(c) - before - 1;

    // Unequal lengths count as one difference, whatever the gap. The loop then compares by
    // position up to the shorter list, so both ways must return the services in the same order. A
    // pair counts once however many of its fields differ.
    int differ = perKey.size() == batch.size() ? 0 : 1;
    for (int i = 0; i < std::min(perKey.size(), batch.size()); ++i) {
        const services::LoadedService& x = perKey[i];
        const services::LoadedService& y = batch[i];
        if (x.sn != y.sn || x.row != y.row || x.payName != y.payName || x.fields.vendorName != y.fields.vendorName ||
            x.fields.customerName != y.fields.customerName || x.fields.serviceName != y.fields.serviceName ||
            x.vendorSettlement != y.vendorSettlement || x.customerSettlement != y.customerSettlement ||
            x.fields.pricing.purchaseRate != y.fields.pricing.purchaseRate)
            ++differ;
    }
    std::printf("per-key loop: %lld services, %.1f ms, %lld statements\n", static_cast<long long>(perKey.size()),
                loopMs, static_cast<long long>(loopStatements));
    std::printf("loadServices: %lld services, %.1f ms, %lld statements\n", static_cast<long long>(batch.size()),
                batchMs, static_cast<long long>(batchStatements));
    std::printf("%.1f times faster, %d services differ\n", batchMs > 0 ? loopMs / batchMs : 0.0, differ);
    // The exit code depends on the results agreeing, not on the speed.
    return differ == 0 ? 0 : 1;
}
