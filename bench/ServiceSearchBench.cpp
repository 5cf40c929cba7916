// The service search over several company databases: three companies of
// 300,000 services each (with their routes and taxes, 40 customers, 12
// vendors), searched by a week of dates and by a ticket number in each
// company through the search of the core library, against the same
// statement sent bare on a plain client connection kept open. Rounds in
// turns, medians of eleven; both sides read every column of every row.
//
//   build/bench/ServiceSearchBench [services per company]
#include "BareClient.h"
#include "BenchContext.h"
#include "services/core/ServiceSearch.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The rows come from the server's own seq_ sequence tables and depend on seq alone, so every
// company filled with the same count holds the same figures. The services have to go in before
// their routes and taxes, which are selected from them.
void fill(vdb::Connection& c, int count)
{
    // Every generated service points at code 1; a database that already has it keeps its row and
    // only gets catag 1.
    c.execute(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES (1, 'تذاكر طيران', 1, 1) "
                             "ON DUPLICATE KEY UPDATE catag = 1"));
    // Account numbers end in the two-digit sequence number: customer 7 gets 113011007. The
    // services below build their accounts by the same rule, so the joins on them match.
    c.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) SELECT seq, "
                             "CONCAT('عميل رقم ', seq), CONCAT('1130110', LPAD(seq, 2, '0')), 0 FROM seq_1_to_40"));
    c.execute(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) SELECT seq, CONCAT('مزود ', seq), "
                             "CONCAT('2110110', LPAD(seq, 2, '0')) FROM seq_1_to_12"));
    // Dates run over 730 days, from 2024-01-01 to 2025-12-30. Each ninth row is a refund with its
    // price, tax and due negated: seq 9 is RF, vendor account 211011010, customer account
    // 113011010 and price -1009.125.
    c.execute(QStringLiteral(
        "INSERT INTO foreigntrans (sn, xdate, docno, status, paxage, Paxname, srvscode, carrier, description, "
        "refno, vendglaccno, clientglaccno, xcurr, xrate, salecurr, salexrate, evrate, fcrvendprice, vendtax, "
        "vdiscountype, vdiscount, vdisvalue, fccompctype, fccompcvalue, fccompcamount, fcagentdtype, fcagentdvalue, "
        "fcagentdamount, clientdue, tr, opid, usersign) "
        "SELECT seq, DATE_ADD('2024-01-01', INTERVAL seq MOD 730 DAY), CONCAT('148', LPAD(seq, 10, '0')), "
        "IF(seq MOD 9 = 0, 'RF', 'NW'), 'ADT', CONCAT('PASSENGER/', seq, ' MR'), 1, '148', 'TIP-IST-TIP', "
        "CONCAT('R', seq), CONCAT('2110110', LPAD(1 + seq MOD 12, 2, '0')), "
        "CONCAT('1130110', LPAD(1 + seq MOD 40, 2, '0')), 'LYD', 1, 'LYD', 1, 1, "
        "IF(seq MOD 9 = 0, -1, 1) * (1000 + seq MOD 97 + 0.125), IF(seq MOD 9 = 0, -1, 1) * 250.5, 1, 7, "
        "70.0088, 0, 15, 15, 1, 2, 20, IF(seq MOD 9 = 0, -1, 1) * 1215.5, seq, '0001', 'MS' "
        "FROM seq_1_to_%1")
                  .arg(count));
    c.execute(QStringLiteral("INSERT INTO foredetails (usn, airlineid, docno, Status, r1, r2, r3, tktype, tktclass, "
                             "flightno, papertkt) SELECT sn, carrier, docno, status, 'TIP', 'IST', 'TIP', 0, 'Y', "
                             "'TK640', 0 FROM foreigntrans"));
    // ABS drops the sign that refunds carry in foreigntrans, so a fare here is positive for them
    // too.
    c.execute(QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, Fare, wv, yr, yq, xt, libya) SELECT "
                             "sn, carrier, docno, status, ABS(fcrvendprice), 10, 200, 30.5, 10, 0 FROM foreigntrans"));
    // Fresh index statistics after the bulk load let the server plan both sides' statements from
    // the real row counts.
    c.execute(QStringLiteral("ANALYZE TABLE foreigntrans, foredetails, foretax, agencies, vendors, services"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing, non-numeric, zero or negative argument falls back to 300,000.
    const int count = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 300000;

    // Company databases of the program's kind, so that the search lists them.
    std::vector<std::unique_ptr<vtest::TempDatabase>> companies;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i) {
        companies.push_back(std::make_unique<vtest::TempDatabase>(vtest::TempDatabase::Company,
                                                                  QStringLiteral("qorsrchbench")));
        // A connection of its own for each company, closed at the end of the turn; the searches
        // below share another one.
        vdb::Connection c;
        vtest::configure(c, companies.back()->name());
        fill(c, count);
    }
    std::printf("3 companies of %d services made in %.1f s\n", count, clock.nsecsElapsed() / 1e9);

    // One connection, opened on the first company, serves the searches of all three.
    vdb::Connection c;
    vtest::configure(c, companies.front()->name());
    const core::Context ctx = bench::contextOn(c);
    // Read after the companies are made, as each must be in this list to be chosen by name below.
    const QStringList listed = services::companyDatabases(c);
    std::vector<services::CompanyDatabase> dbs;
    for (const auto& company : companies)
        dbs.push_back(*services::CompanyDatabase::chosen(listed, company->name()));

    struct Search {
        const char* name;
        services::SearchFilter filter;
    };
    // 2024-06-01 is day 152 after the first date, and with 300,000 services each day of this week
    // holds 411 of them.
    services::SearchFilter week;
    week.from = QDate(2024, 6, 1);
    week.to = QDate(2024, 6, 7);
    services::SearchFilter ticket;
    // Later than the last generated date, so this bound shuts out no ticket.
    ticket.to = QDate(2026, 1, 1);
    // The middle row's number, padded to ten digits as in fill: 300,000 services give
    // 1480000150000, present once in each company.
    ticket.docno = QStringLiteral("148%1").arg(count / 2, 10, 10, QLatin1Char('0'));
    const Search searches[] = {{"a week of dates", week}, {"a ticket number", ticket}};

    bench::BareClient bare(companies.front()->name());
    bool within = true;
    for (const Search& s : searches) {
        // Each company searched on its own, as the form searches the one
        // chosen: the search against its own statement sent bare.
        double search = 0, reference = 0;
        qint64 rows = 0;
        for (const auto& db : dbs) {
            // Built outside the timing, so the bare side is charged only for sending and reading.
            const QByteArray statement = services::searchStatement(ctx, db, s.filter).toUtf8();
            qint64 layerRows = 0, bareRows = 0;
            const auto [layer, plain] = bench::inTurns(
                11, [&] { layerRows = services::searchServices(ctx, db, s.filter).size(); },
                [&] { bareRows = bare.read(statement).rows; });
            // Times are comparable only if both sides read the same rows, so a difference ends the
            // run with status 1.
            if (layerRows != bareRows) {
                std::fprintf(stderr, "%s: the search read %lld rows, bare %lld\n", s.name,
                             static_cast<long long>(layerRows), static_cast<long long>(bareRows));
                return 1;
            }
            // The ratio is taken over the sums, so a slow company weighs more: 10 + 10 + 40 ms
            // against 8 + 8 + 20 ms gives 60 / 36, or 1.667.
            search += layer;
            reference += plain;
            rows += layerRows;
        }
        std::printf("%s in each of 3 companies of %d services: %lld rows in all; search %.2f ms, the same "
                    "statements bare %.2f ms; ratio %.3f (target <= 1.5)\n",
                    s.name, count, static_cast<long long>(rows), search / 1e6, reference / 1e6, search / reference);
        // One search over the target keeps this false to the end, yet the next search is still
        // measured and printed.
        within = within && search / reference <= 1.5;
    }
    return within ? 0 : 1;
}
