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

namespace vouchers::rowparts {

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

// A customer's row of the ledger by invoices: `local` on the party's side,
// the equivalent signed as the customer's balance moves, `description` its
// text (the kind's words and the voucher's number).
template <class Voucher, class Saved>
ledger::MovementRow movementOf(const core::Context& ctx, const Voucher& n, const Saved& s, const QString& person,
                               const QDate& date, bool partyCredited, const money::Amount& local,
                               const QString& description)
{
    ledger::MovementRow m;
    m.agencyId = n.partyCode.trimmed();
    m.accno = n.partyAccount.trimmed();
    m.xdate = date;
    m.docno = s.docno;
    m.debit = partyCredited ? ctx.zero() : local;
    m.credit = partyCredited ? local : ctx.zero();
    m.remarks = n.statement;
    m.opid = ctx.operatorId;
    m.paxname = person;
    m.description = description;
    m.kind = ledger::MovementKind::Voucher;
    m.xcurr = n.accountCurrency;
    m.xrate = n.rate;
    m.amount = partyCredited ? -n.equivalent : n.equivalent;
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
template <class Line, class CustomerRow, class VendorRow>
void addVoucherPosting(ledger::Posting& posting, PartyKind kind, bool cashDebited, Line line, CustomerRow customer,
                       VendorRow vendor)
{
    posting.add(line(cashDebited));
    posting.add(line(!cashDebited));
    if (kind == PartyKind::Customer)
        posting.add(customer());
    else if (kind == PartyKind::Vendor)
        posting.add(vendor());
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
