// The journal entry of a registered service after its save: found by the
// service's key for the operations that follow it (a move to another
// customer, a cancel, a refund's approval and move), and a refund's lines
// rewritten from its service row as it stands.
//
// A service's lines carry its operation serial. Lines written before
// operation serials (seqsn NULL or 0) are found as the posting layer finds
// older lines: by the service's code and its journal document number
// (carrier "-" ticket) without a serial, in one entry; a service that has a
// serial gives it to them, so that it finds them by its key from then on.
// A service that posts lines (a sale or an exchange in the local currency
// with something due) and whose lines cannot be found, or whose older lines
// lie in more than one entry, is lost: the operation is refused, naming it,
// rather than leaving the journal with a sale its ledgers no longer hold.
#pragma once

#include "ledger/core/Posting.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QString>

#include <optional>

namespace services {

struct ServiceJournal {
    enum class State { None, Found, Lost };
    State state = State::None;  // None: the service has no lines and posts none
    ledger::DocumentKey key;    // what its lines carry
    ledger::EntryKey entry;
    bool found() const { return state == State::Found; }
    bool lost() const { return state == State::Lost; }
};

// The journal entry of the service `sn`, its lines locked (inside the
// caller's transaction, which holds the service's row first and reads
// nothing plainly before: the lines are found by a plain read under it).
ServiceJournal findServiceJournal(const core::Context& ctx, qint64 sn);

// The refusal of a service whose journal lines cannot be found.
QString lostJournalMessage(const QString& docno);

// Rewrites, in place by their keys, the journal lines of the refund service
// `sn` from its row as it stands: the customer's line (on `formerAccount`,
// the account the service was on; empty: the one it is on) goes to the service's account and is
// credited with what the customer is owed, the service's due less the
// refund commission of a move; the vendor's line stays; the refund's margin
// on the vendor's account balances the entry, so a commission charged is
// booked as earned. A refund without lines (as the registration writes it)
// is left as it is. A refusal of the posting, or lost lines, comes back as
// the refusal to roll back with.
std::optional<core::Outcome<>> repostRefundJournal(const core::Context& ctx, qint64 sn,
                                                   const QString& formerAccount = {});

} // namespace services
