// The stored running balance of a party's ledger lines: the `Balance`
// column of the customer ledger (`agentmove`, with its mark `adj`) and of
// the vendor ledger (`vendorstatment`), which some statements show as it
// stands instead of computing it. The repair writes there the running
// balance of ledger::runBalances over the lines a statement shows, so that
// every statement that shows a stored balance shows the same figure as the
// statements that compute theirs.
//
// Each statement describes its own lines (BalanceSelection): one party in
// one currency, which codes count, whether settled lines and held-back
// cheques count, whether the extra commission counts. The repair touches
// only those lines: the balances of the party's other currencies and of the
// lines another statement counts stay as they were. It runs in one
// transaction: the lines are read once (locked, so two repairs of one party
// take turns), their balances run, and all of them written in one
// statement.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ledger {

enum class BalanceLedger {
    Customer,  // agentmove: agentid, srvcode, applyx, with its marks `adj`
    Vendor,    // vendorstatment: vendorid (the vendor's account), srvstype, applied
    Invoice,   // invmovement: agencyid, optype, applyx
};

// The lines whose stored balance a statement shows.
struct BalanceSelection {
    BalanceLedger ledger = BalanceLedger::Customer;
    qint64 party = 0;                  // agentid, or the vendor's account (vendorid)
    QString currency;                  // xcurr: a balance runs in one currency
    QList<int> codes;                  // only lines of these codes; empty: every code
    QList<int> excludedCodes;          // never lines of these codes (9: a carried settlement difference)
    bool unsettledOnly = false;        // only lines not settled (applyx / applied 0)
    bool leaveOutHeldCheques = false;  // not the held-back cheques (chqflg)
    bool countExtraCommission = true;  // the customer's extra commission counts with the credit
    int places = 3;                    // the decimals the stored balance keeps
    // Further conditions on the ledger row `a`, and what a line counts on
    // each side (SQL over `a`; empty: Credit with the extra commission when
    // it counts, and Debit), as the statement that shows the balances
    // counts its lines (statements/core). Texts of the program's own, never
    // typed ones.
    QStringList conditions;
    QString creditSql, debitSql;

    // The customer statements' lines: one customer in one currency, the
    // carried settlement differences (code 9) and the refunds awaiting
    // approval (rfstatus) left out.
    static BalanceSelection customer(qint64 agentId, const QString& currency, int places);
    static BalanceSelection vendor(qint64 vendorAccount, const QString& currency, int places);
    // The customer's lines by invoices in one currency: every line, credit
    // less debit.
    static BalanceSelection invoices(qint64 agencyId, const QString& currency, int places);
};

enum class RepairRun {
    Full,         // every line of the selection from zero; the marks `adj` cleared
    Incremental,  // only the lines not marked yet, after the last marked one; each marked
};

struct RepairedBalances {
    int written = 0;        // lines whose stored balance was written
    money::Amount closing;  // the balance after the last line of the selection
};

// Rewrites the stored balances of the selection's lines: each line's is the
// running sum, in date then key order, of credit less debit (plus the
// extra commission when it counts), kept at the selection's places while
// the sum runs unrounded. The incremental run starts from the stored
// balance of the last marked line (in the same order) and writes and marks
// only the lines not marked; the vendor ledger keeps no marks, so it is
// repaired in full only. std::invalid_argument for a selection without a
// party or a currency, or an incremental run of the vendor ledger.
RepairedBalances repairStoredBalances(const core::Context& ctx, const BalanceSelection& selection,
                                      RepairRun run = RepairRun::Full);

// Clears the stored balance and its mark on a customer's lines that the
// customer statements leave out (carried settlement differences, code 9,
// and refunds awaiting approval), in one currency or, when `currency` is
// empty, in all: a full repair starts from nothing, and a balance of an
// earlier run must not stand beside the fresh ones. Inside the caller's
// transaction when there is one. Answers the lines cleared.
int clearUncountedBalances(const core::Context& ctx, qint64 agentId, const QString& currency);

} // namespace ledger
