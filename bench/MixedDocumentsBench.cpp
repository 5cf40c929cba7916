// The documents beside the cash box, mixed: opening balances, credit and
// debit notes, credit invoices and settlements of customer lines, each
// workstation a process with its own connection and its own customer, taking
// turns through the kinds (each workstation starting at another kind) until
// a fixed count of saves is reached, with 1, 4 and 8 workstations; each run
// paired with the same work sent bare by as many plain clients (a process
// and a connection each, nothing between their saves), in turns, several
// rounds.
//
// The plain clients send the program's own statements: in a run of the
// program before the timed rounds, at each count, the database layer's
// statement tap keeps what each workstation sends, save by save, and each
// paired run of plain clients starts from the same emptied and seeded
// tables and sends those texts as they were sent, one round trip each,
// every save of workstation k by plain client k in its order (the form's
// work included: the services chosen for an invoice). The texts carry no
// number the server has not drawn in them, so they may be sent again in
// every round; the program's timed runs keep nothing, and in every other
// round the plain clients go first, as the cash-box bench's do. A
// statement that fails goes on after the program's own rollback at that
// point, or, at a conflict the program did not meet, the attempt is sent
// again. So whatever the program's saves send - where their numbers are
// drawn, how many round trips, what they read - the plain side sends the
// same, and the ratio is the program's own cost around the same
// statements.
//
// Prints documents per second, the mean call time of each kind, the
// conflicts retried, the server's row-lock waits, the median and spread of
// each round's own ratio of the program's rate to the plain clients' at
// each count (target: at least 0.9 at 1, 4 and 8), and checks the month's
// entry numbers, the notes' and settlements' numbers after each of the
// program's runs: each given once and none skipped (PASS or FAIL).
//
//   build/bench/MixedDocumentsBench [saves] [workstations] [rounds]
#include "CashBoxBench.h"
#include "MixedBench.h"
#include "invoicing/core/ChosenServices.h"
#include "invoicing/core/CreditInvoice.h"
#include "ledger/core/OpeningBalances.h"
#include "ledger/core/Settlements.h"
#include "platform/db/StatementTap.h"
#include "settlements/core/Notes.h"
#include "statements/core/Ledgers.h"
#include "statements/core/Statement.h"
#include "support/TestDb.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace {

enum Kind { Opening, CreditNote, DebitNote, CreditInvoice, Settlement, Kinds };
const char* const kKindNames[] = {"opening", "credit note", "debit note", "credit inv", "settlement"};

using Tally = bench::KindTally<Kinds>;

// Workstation k's own rows, the `i`th of each kind: a service it invoices,
// a settlement's two lines (a debit and a credit), an account it opens.
qint64 serviceOf(int k, int i) { return 1000000LL * (k + 1) + i; }
qint64 lineOf(int k, int i) { return 10000000LL * (k + 1) + 2LL * i; }
QString accountOf(int k, int i) { return QStringLiteral("1190%1%2").arg(k + 1, 2, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0')); }
const QString kOffset = QStringLiteral("311");

// The rows each workstation's saves need, for `count` saves of each kind
// (from save 0): services waiting in the cashier file, balanced customer
// lines, accounts without an opening.
void seed(vdb::Connection& c, int k, int count)
{
    bench::addServices(c, k, serviceOf(k, 0), serviceOf(k, count));
    c.execute(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, XDate, Docno, srvcode, Status, Debit, "
                             "Credit, extracomm, MonyComm, xcurr, airlineid) SELECT seq, %1, '%2', '2025-03-10', "
                             "CONCAT('T', seq), 1, 'NW', IF(MOD(seq, 2) = 0, 100, 0), IF(MOD(seq, 2) = 0, 0, 100), 0, 0, "
                             "'LYD', '' FROM seq_%3_to_%4")
                  .arg(bench::customerNo(k))
                  .arg(bench::customerAccount(k))
                  .arg(lineOf(k, 0))
                  .arg(lineOf(k, count) + 1));
}

void seedAccounts(vdb::Connection& c, int stations, int count)
{
    c.execute(QStringLiteral("INSERT IGNORE INTO acclist (ano, aname, acclevel) VALUES ('311', 'ارصدة افتتاحية', 3)"));
    c.execute(QStringLiteral("INSERT INTO openbalset (id, offsetacc) VALUES (1, '311') "
                             "ON DUPLICATE KEY UPDATE offsetacc = '311'"));
    for (int k = 0; k < stations; ++k)
        c.execute(QStringLiteral("INSERT IGNORE INTO acclist (ano, aname, acclevel) SELECT CONCAT('1190', "
                                 "LPAD(%1, 2, '0'), LPAD(seq, 5, '0')), CONCAT('عهدة ', seq), 6 FROM seq_0_to_%2")
                      .arg(k + 1)
                      .arg(count));
}

// The tables the saves write, emptied before each run, and the rows the
// saves need put back.
void fresh(vdb::Connection& c, int stations, int each)
{
    bench::emptyTables(c, {"receipt", "paidout", "agentmove", "invmovement", "details", "traceop", "numbercounter", "numberpool",
                           "genusn", "invoices", "invdetails", "invno", "compromisn", "cashier", "savetokens",
                           "crdbtlist", "creditnotesn", "debitnotesn", "vendorstatment"});
    const int perKind = each / Kinds + 3;
    for (int k = 0; k < stations; ++k)
        seed(c, k, perKind);
}

// One document of `kind`, the `i`th of its kind for workstation `k`, with
// what its form does before the save button (the services chosen, the
// settlement's lines read); answers whether it was saved.
struct Station {
    int k;
    core::Context ctx;
    settlements::NoteInput note(settlements::NoteKind kind) const
    {
        settlements::NoteInput n;
        n.kind = kind;
        n.party = settlements::NoteParty::Customer;
        n.number = QStringLiteral("000001");
        n.partyNo = QString::number(bench::customerNo(k));
        n.partyName = bench::customerName(k);
        n.partyAccount = bench::customerAccount(k);
        n.currency = QStringLiteral("LYD");
        n.date = bench::kBoxDay;
        n.amountText = QStringLiteral("75.500");
        n.statement = QStringLiteral("فرق سعر");
        return n;
    }
    bool save(Kind kind, int i, QString& why) const
    {
        switch (kind) {
        case Opening: {
            openbal::Input in;
            in.party = openbal::Party::Other;
            in.partyNo = accountOf(k, i);
            in.date = bench::kBoxDay;
            in.xcurr = QStringLiteral("LYD");
            in.rate = money::Rate::one();
            in.amountText = QStringLiteral("1250.000");
            in.side = ledger::Side::Debit;
            in.description = QStringLiteral("رصيد اول المدة");
            in.offsetAccno = kOffset;
            const auto r = openbal::save(ctx, in);
            why = r.message;
            return r.saved();
        }
        case CreditNote:
        case DebitNote: {
            const auto r = settlements::issueNote(
                ctx, note(kind == CreditNote ? settlements::NoteKind::Credit : settlements::NoteKind::Debit));
            why = r.message;
            return r.saved();
        }
        case CreditInvoice: {
            bench::choose(ctx, k, serviceOf(k, i));
            invoicing::CreditInvoice inv;
            inv.custid = bench::customerNo(k);
            inv.custname = bench::customerName(k);
            inv.custAccount = bench::customerAccount(k);
            inv.currency = QStringLiteral("LYD");
            inv.rate = money::Rate::one();
            inv.servicesPercent = money::Amount::fromInt(0, 2);
            inv.discountPercent = money::Amount::fromInt(0, 2);
            const auto r = invoicing::saveCreditInvoice(ctx, inv);
            why = r.message;
            if (!r.saved())
                invoicing::clearChosen(ctx);
            return r.saved();
        }
        default: {
            ledger::SettleRequest r;
            r.book = ledger::SettlementBook::Customer;
            for (qint64 sn : {lineOf(k, i), lineOf(k, i) + 1})
                r.lines << ledger::SettlementLine{sn, QStringLiteral("T%1").arg(sn)};
            const statements::LineValue& v = statements::customerLedger().local;
            r.value = {v.credit, v.debit};
            r.partyNo = QString::number(bench::customerNo(k));
            r.partyName = bench::customerName(k);
            // A number no run reaches, so the form's check of it passes;
            // the number kept is drawn.
            r.shownNumber = QStringLiteral("900000");
            const auto o = ledger::settle(ctx, r);
            why = o.message;
            return o.saved();
        }
        }
    }
};

// What each workstation sent, save by save: [workstation][save][statement].
using Sent = std::vector<std::vector<std::vector<QByteArray>>>;
// Where the statements of this thread's current save go (none: not kept).
thread_local std::vector<QByteArray>* tKeep = nullptr;

// Sends one save as the program sent it. A statement that fails is rolled
// back; the save goes on after the program's own rollback at that point
// (the program met a conflict there too and ran the work again), or, at a
// conflict the program did not meet, runs again from the start of that
// attempt. A committing statement that succeeds where the program's met a
// conflict (the program's rollback comes after it) ends the save: it is
// made, and the program's next attempt would find its work done.
void sendBare(bench::BareClient& b, const std::vector<QByteArray>& save)
{
    static const QByteArray rollback("ROLLBACK"), commit("COMMIT");
    std::size_t attempt = 0;
    for (std::size_t i = 0; i < save.size(); ++i) {
        if (save[i] == rollback)
            attempt = i + 1;
        const unsigned error = b.tryRun(save[i]);
        if (error == 0) {
            if (save[i].contains(commit) && std::find(save.begin() + i + 1, save.end(), rollback) != save.end())
                return;
            continue;
        }
        const QByteArray why = b.lastError();
        b.tryRun(rollback);
        std::size_t next = i + 1;
        while (next < save.size() && save[next] != rollback)
            ++next;
        if (next < save.size()) {
            i = next;
            attempt = next + 1;
        } else if (error == 1213 || error == 1205) {
            i = attempt - 1;  // the loop steps to `attempt`
            if (attempt == 0)
                i = std::size_t(-1);
        } else {
            std::fprintf(stderr, "a plain client's save failed: error %u (%s) at %s\n", error, why.constData(),
                         save[i].left(300).constData());
            std::exit(1);
        }
    }
}

// Each workstation logs in (its connection, context and scratch tables)
// before `ready` lets them all start saving at once; the clock runs from
// there.
void workstation(const QString& db, int k, int saves, Tally& t, std::vector<std::vector<QByteArray>>* sent,
                 const std::function<void()>& ready)
{
    vdb::Connection c;
    vtest::configure(c, db);
    const Station st{k, bench::boxContext(c, k + 1)};
    invoicing::chosenTable(st.ctx);
    ready();
    for (int i = 0; i < saves; ++i) {
        const Kind kind = Kind((i + k) % Kinds);
        if (sent) {
            sent->emplace_back();
            tKeep = &sent->back();
        }
        t.time(
            kind, [&](QString& why) { return st.save(kind, i / Kinds, why); },
            [&] {
                if (kind == CreditInvoice)
                    c.execute(QStringLiteral("DELETE FROM `%1`").arg(st.ctx.tempProforma));
            });
        tKeep = nullptr;
    }
}

// Each number once and none skipped: the month's entries (an opening or a
// note each; notes may post no entry of their own, so at least the
// openings'), the credit and the debit notes, the settlements, the
// invoices.
bool numbersHold(vdb::Connection& c, const Tally& all)
{
    return bench::numbersHold(
        c, {{"entry numbers of March 2025",
             "SELECT EntityNo AS n FROM details WHERE Mon = '03' AND Yr = '2025' GROUP BY EntityNo",
             all.saved[Opening], true},
            {"credit note numbers", "SELECT crddbtno AS n FROM crdbtlist WHERE xtype = 'Credit'",
             all.saved[CreditNote]},
            {"debit note numbers", "SELECT crddbtno AS n FROM crdbtlist WHERE xtype = 'Debit'", all.saved[DebitNote]},
            {"settlement numbers",
             "SELECT CAST(compromise AS UNSIGNED) AS n FROM agentmove WHERE applyx = 1 GROUP BY compromise",
             all.saved[Settlement]},
            {"invoice numbers", "SELECT invno AS n FROM invoices GROUP BY invno", all.saved[CreditInvoice]}});
}

// The program's workstations, `total` saves shared out among them. With
// `record`, the statements each workstation sends are kept there, save by
// save; a timed run keeps none, so that keeping them (every text held to
// the end of the run, the memory growing) is not counted as the program's
// work.
bench::Run programRun(vtest::TempDatabase& db, vdb::Connection& admin, int stations, int total, Sent* record,
                      bool& numbersPass)
{
    const int each = (total + stations - 1) / stations;
    fresh(admin, stations, each);
    Sent none;
    Sent& sent = record ? *record : none;
    sent.assign(std::size_t(stations), {});
    if (record) {
        for (auto& s : sent)
            s.reserve(std::size_t(each));
        vdb::setStatementTap([](const vdb::Connection&, const QByteArray& text) {
            if (tKeep)
                tKeep->push_back(text);
        });
    }
    const QString name = db.name();
    Tally all;
    const auto keep = [&](int k, QDataStream& out) {
        const auto& saves = sent[std::size_t(k)];
        out << quint32(saves.size());
        for (const auto& texts : saves) {
            out << quint32(texts.size());
            for (const QByteArray& text : texts)
                out << text;
        }
    };
    const auto take = [&](int k, QDataStream& in) {
        auto& saves = sent[std::size_t(k)];
        quint32 count = 0;
        in >> count;
        saves.assign(count, {});
        for (auto& texts : saves) {
            quint32 n = 0;
            in >> n;
            texts.resize(n);
            for (QByteArray& text : texts)
                in >> text;
        }
    };
    const bench::Run r = bench::stationsRun<Kinds>(
        name, stations, kKindNames,
        [&](int k, Tally& t, const std::function<void()>& ready) {
            workstation(name, k, each, t, record ? &sent[std::size_t(k)] : nullptr, ready);
        },
        all, record ? std::function<void(int, QDataStream&)>(keep) : nullptr,
        record ? std::function<void(int, QDataStream&)>(take) : nullptr);
    vdb::setStatementTap({});
    numbersPass = numbersHold(admin, all) && numbersPass;
    std::fflush(stdout);
    return r;
}

bench::Run plainRun(vtest::TempDatabase& db, vdb::Connection& admin, const Sent& sent, int clients, int total)
{
    const int each = (total + clients - 1) / clients;
    fresh(admin, clients, each);
    const QByteArray session = QStringLiteral("SET SESSION sql_mode = '%1', SESSION innodb_lock_wait_timeout = %2")
                                   .arg(QLatin1String(vdb::Connection::kSqlMode))
                                   .arg(vdb::Connection::kLockWaitSeconds)
                                   .toUtf8();
    const bench::Run r = bench::plainClients(db.name(), clients, total, 0, [&](bench::BareClient& b, int k, int i) {
        if (i == 0)
            b.run(session);
        const auto& mine = sent[std::size_t(k)];
        if (std::size_t(i) >= mine.size())
            return false;
        sendBare(b, mine[std::size_t(i)]);
        return true;
    });
    bench::printRun(clients == 1 ? "plain client" : "plain clients", r);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const int total = bench::countArgument(argc, argv, 1, 1000);
    const int stations = bench::countArgument(argc, argv, 2, 8);
    const int rounds = bench::countArgument(argc, argv, 3, 5);

    bench::BoxBench box(QStringLiteral("mixdocs"), stations);
    seedAccounts(box.c, stations, total / Kinds + 3);
    std::printf("openings, notes, credit invoices and settlements mixed, %d saves a run, %d rounds in turns\n", total,
                rounds);
    const bench::DeadlockCount deadlocks(box.db.name());
    bool numbersPass = true;
    // What the program's workstations send at each count, kept by a run of
    // their own before the timed rounds; the plain clients at that count
    // send it in each of theirs.
    std::map<int, Sent> sent;
    for (int n : {1, 4, stations}) {
        if (n > stations || sent.count(n))
            continue;
        std::printf("recording what %d workstation%s send (not timed):\n", n, n == 1 ? "" : "s");
        programRun(box.db, box.c, n, total, &sent[n], numbersPass);
    }
    bench::pairedRounds(
        "mixed documents", rounds, stations,
        [&](int n) { return programRun(box.db, box.c, n, total, nullptr, numbersPass); },
        [&](int n) { return plainRun(box.db, box.c, sent.at(n), n, total); });
    deadlocks.report(box.db.name());
    std::printf("numbers: %s\n", numbersPass ? "PASS" : "FAIL");
    return numbersPass ? 0 : 1;
}
