// What the rows of a receipt and of a payment share, built by their saves'
// row builders (ReceiptRows.h, PaymentRows.h) from their boxes (`Voucher`, a
// NewReceipt or a NewPayment) and their numbers (`Saved`, a SavedReceipt or
// a SavedPayment). The two kinds differ in the side the box and the party
// take: a receipt debits the box and credits its party, a payment the
// other way round (`partyCredited`).
#pragma once

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "shell/core/Context.h"
#include "shell/core/Numbers.h"
#include "shell/core/Outcome.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherPostings.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vouchers::rowparts {

// What a kind's party rows are built with.
struct PartySide {
    QString person;               // the one paying or paid
    QDate date;                   // the date the voucher keeps
    int service = 0;              // its service code
    QString vendorStatus;         // the vendor's row's mark
    bool partyCredited = false;   // a receipt's party is credited, a payment's debited
    money::Amount local;          // what the journal debits and credits
    std::optional<int> chqflg;    // a receipt's held cheque, marked on its party rows
    std::optional<int> branch;    // a payment's branch, on its party rows

    // A party row's local sides: `local` on the party's, `zero` on the other.
    money::Amount debit(const money::Amount& zero) const { return partyCredited ? zero : local; }
    money::Amount credit(const money::Amount& zero) const { return partyCredited ? local : zero; }
};

// A party row's marks of its kind: a receipt's held cheque, a payment's
// branch.
template <class Row>
void markKind(Row& row, const PartySide& side)
{
    if (side.chqflg)
        row.chqflg = *side.chqflg;
    if (side.branch)
        row.officeId = *side.branch;
}

// The own row's values both kinds take alike, `person` the one paying or
// paid and `userSign` the operator who entered it.
template <class Voucher>
void setVoucherValues(core::VoucherRow& r, const Voucher& n, const QString& person, const QDate& date,
                      const QString& userSign, qint64 seqsn)
{
    r.xdate = date;
    r.name = person;
    r.description = n.statement;
    r.xmoney = n.amount;
    r.amount = n.equivalent;
    r.ptype = n.paymentType;
    r.bank = n.bank;
    r.chequeno = n.chequeNo.left(kChequeNoWidth);
    r.fracc = n.cashAccount.trimmed();
    r.glaccno = n.partyAccount.trimmed();
    r.usersign = userSign;
    r.xrate = n.rate;
    r.seqsn = seqsn;
}

// A journal line of the voucher, the box's (`cash`) or the party's, with
// `local` on its side, in the branch `branch` under the service code
// `service`, in the currency `xcurr` with its amount and rate (`values`).
template <class Voucher, class Saved>
ledger::JournalLine lineOf(const core::Context& ctx, const Voucher& n, const Saved& s, const QString& person,
                           const QDate& date, int branch, int service, bool partyCredited, bool cash,
                           const money::Amount& local, const QString& xcurr, const CurrencyCase& values)
{
    const money::Amount zero = ctx.zero();
    const bool debited = cash == partyCredited;
    ledger::JournalLine l;
    l.key = s.entry;
    l.xdate = date;
    l.accno = cash ? n.cashAccount.trimmed() : n.partyAccount.trimmed();
    l.debit = debited ? local : zero;
    l.credit = debited ? zero : local;
    l.description = n.statement;
    l.moredesc = person;
    l.docno = s.docno;
    l.costcenter = branch;
    l.srvcode = service;
    l.glxcurr = ctx.localCurrency;
    l.seqsn = s.seqsn;
    l.xcurr = xcurr;
    const CurrencyCase::Line own = values.in(xcurr, n.boxCurrency);
    l.xrate = own.rate;
    l.amount = own.amount;
    const money::Amount side = own.amount.abs();
    l.xdebit = debited ? side : zero;
    l.xcredit = debited ? zero : side;
    return l;
}

// The customer's ledger row of the voucher: `local` on the party's side,
// the equivalent signed as the customer's balance moves (its grand total
// always the equivalent negated), under the service code `service`.
template <class Voucher, class Saved>
ledger::CustomerRow customerRowOf(const core::Context& ctx, const Voucher& n, const Saved& s, const PartySide& side)
{
    const bool partyCredited = side.partyCredited;
    const money::Amount zero = ctx.zero();
    const money::Amount equivalent = n.equivalent.abs();
    ledger::CustomerRow c;
    c.agentId = n.partyCode.trimmed().toLongLong();
    c.accno = n.partyAccount.trimmed();
    c.xdate = side.date;
    c.docno = s.docno;
    c.debit = side.debit(zero);
    c.credit = side.credit(zero);
    c.remarks = QStringLiteral("0");
    c.status = QStringLiteral("NW");
    c.paxname = joinedText({n.statement, side.person}, kPaxnameWidth);
    c.routex = joinedText({n.paymentName, n.chequeNo, n.bank}, kRoutexWidth);
    c.airlineid = QString();
    c.srvcode = side.service;
    c.xcurr = n.accountCurrency;
    c.xrate = n.rate;
    c.signedAmount = partyCredited ? -n.equivalent : n.equivalent;
    c.grandtot = -n.equivalent;
    c.xdebit = partyCredited ? zero : equivalent;
    c.xcredit = partyCredited ? equivalent : zero;
    c.seqsn = s.seqsn;
    markKind(c, side);
    return c;
}

// The vendor's ledger row of the voucher: the vendor's ledger keeps its
// movement in the local currency (`local`, on the party's side); the
// account currency's amount stands beside it, signed as the vendor's
// balance moves.
template <class Voucher, class Saved>
ledger::VendorRow vendorRowOf(const core::Context& ctx, const Voucher& n, const Saved& s, const PartySide& side)
{
    ledger::VendorRow v;
    v.vendorId = n.partyAccount.trimmed().toLongLong();
    v.agentId = v.vendorId;
    v.srvstype = side.service;
    v.xdate = side.date;
    v.docno = s.docno;
    v.status = side.vendorStatus;
    v.debit = side.debit(ctx.zero());
    v.credit = side.credit(ctx.zero());
    v.description = n.statement;
    v.xcurr = n.accountCurrency;
    v.xrate = n.rate;
    v.amount = side.partyCredited ? n.equivalent : -n.equivalent;
    (side.partyCredited ? v.xcredit : v.xdebit) = n.equivalent.abs();
    v.seqsn = s.seqsn;
    markKind(v, side);
    return v;
}

// A customer's row of the ledger by invoices: `local` on the party's side,
// the equivalent signed as the customer's balance moves, `description` its
// text (the kind's words and the voucher's number).
template <class Voucher, class Saved>
ledger::MovementRow movementOf(const core::Context& ctx, const Voucher& n, const Saved& s, const PartySide& side,
                               const QString& description)
{
    ledger::MovementRow m;
    m.agencyId = n.partyCode.trimmed();
    m.accno = n.partyAccount.trimmed();
    m.xdate = side.date;
    m.docno = s.docno;
    m.debit = side.debit(ctx.zero());
    m.credit = side.credit(ctx.zero());
    m.remarks = n.statement;
    m.opid = ctx.operatorId;
    m.paxname = side.person;
    m.description = description;
    m.kind = ledger::MovementKind::Voucher;
    m.xcurr = n.accountCurrency;
    m.xrate = n.rate;
    m.amount = side.partyCredited ? -n.equivalent : n.equivalent;
    m.seqsn = s.seqsn;
    return m;
}

// The row by invoices as an insert not yet sent, or rewritten in place
// over the row whose key is `sn` (its settlement marks stay); serialDrawn:
// under the serial the statement that writes it draws.
vdb::Insert movementInsertOf(const core::Context& ctx, ledger::MovementRow m, bool serialDrawn);
void rewriteMovementOf(const core::Context& ctx, qint64 sn, ledger::MovementRow m, bool serialDrawn);

// The voucher's posting: its two journal lines, the debited one first
// (`line(true)` the box's), then its party's ledger row by its kind.
template <class Voucher, class Saved, class Line>
void addVoucherPosting(const core::Context& ctx, ledger::Posting& posting, const Voucher& n, const Saved& s,
                       const PartySide& side, Line line)
{
    const bool cashDebited = side.partyCredited;
    posting.add(line(cashDebited));
    posting.add(line(!cashDebited));
    if (n.kind == PartyKind::Customer)
        posting.add(customerRowOf(ctx, n, s, side));
    else if (n.kind == PartyKind::Vendor)
        posting.add(vendorRowOf(ctx, n, s, side));
}

// A new voucher's numbers, from the answer of the statement that wrote it
// (`written`; drawVoucherNumbers put them at `at`), in the box `box`: its
// serial, its own number (`numberField`), its document number and its
// entry (after a lost answer, the one its row in `table` keeps). What the
// statement refused ends the save (`Result`).
template <class Result, class Saved>
Saved savedFrom(const core::Context& ctx, Saved s, qint64 Saved::*numberField,
                const core::Outcome<ledger::Written>& written, int at, const QString& box, const QString& table,
                const QString& mon, const QString& yr)
{
    if (written.refused())
        core::rollBackWith(Result::refusedAs(written));
    const DrawnVoucher drawn = drawnVoucher(written.numbers.drawn, at, box);
    s.seqsn = drawn.serial;
    s.*numberField = drawn.number;
    s.docno = drawn.docno;
    s.entry = written.numbers.entry;
    if (s.entry.entityNo == 0)  // saved, its answer lost, and no note on the token
        s.entry = entryKept(ctx, table, s.seqsn, mon, yr);
    return s;
}

} // namespace vouchers::rowparts
