/*
 * Rebuilds a saved settlement from the ledger rows that carry its number. settlementNumberText
 * turns typed text into the six-digit form, and loadSettlement compares the number exactly as it
 * is given. One query on the chosen book fills the lines, and the party held by the first row is
 * looked up afterwards. A number without rows comes back with no lines, date or party, so callers
 * have to test the lines.
 */
#include "settlements/core/SettlementReprint.h"

#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "statements/core/Ledgers.h"

#include <stdexcept>

namespace settlements {

using money::Amount;

QString settlementNumberText(const QString& typed)
{
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    // toLongLong also fails on blank text and on a number too large for 64 bits, so both throw
    // here.
    if (!ok)
        throw std::invalid_argument("'" + typed.toStdString() + "' is not a valid integer value");
    return core::sixDigits(n);
}

SettlementCopy loadSettlement(const core::Context& ctx, ledger::SettlementBook book, const QString& number,
                              const QString& currency)
{
    SettlementCopy c;
    c.foreign = currency.trimmed().compare(ctx.localCurrency, Qt::CaseInsensitive) != 0;
    const bool vendor = book == ledger::SettlementBook::Vendor;
    // The amounts as the party's statement counts them.
    const statements::Descriptor& d = vendor ? statements::vendorLedger() : statements::customerLedger();
    const statements::LineValue& local = d.local;
    vdb::Query q(ctx.company());
    // Both selects return nine columns in one order, because the loop below reads either of them
    // by position. A vendor row repeats its document number and has an empty service name. The
    // customer's LEFT JOIN keeps lines whose service code is not in services.
    if (vendor)
        q.setSql(QStringLiteral("SELECT a.XDate, a.Docno, a.Docno, '', a.Description, %1, %2, a.amount, a.vendorid "
                                "FROM vendorstatment a WHERE a.compromise = :n AND a.xcurr = :c ORDER BY a.XDate, a.sn")
                     .arg(local.debit, local.credit));
    else
        q.setSql(QStringLiteral("SELECT a.XDate, a.Docno, concat(ifnull(a.airlineid, ''), '-', a.Docno), s.servname, "
                                "a.paxname, %1, %2, a.amount, a.agentid FROM agentmove a "
                                "LEFT JOIN services s ON s.servcode = a.srvcode "
                                "WHERE a.compromise = :n AND a.xcurr = :c ORDER BY a.XDate, a.sn")
                     .arg(local.debit, local.credit));
    q.bind(QStringLiteral("n"), number);
    q.bind(QStringLiteral("c"), currency.trimmed());
    q.open();
    QString party;
    for (; !q.eof(); q.next()) {
        ReprintLine l;
        l.xdate = q.field(0).asDate();
        l.docno = q.field(1).asString();
        l.fulldoc = q.field(2).asString();
        l.servname = q.field(3).asString();
        l.paxname = q.field(4).asString();
        l.debit = Amount::of(q.field(5));
        l.credit = Amount::of(q.field(6));
        l.amount = Amount::of(q.field(7));
        if (c.lines.isEmpty()) {
            party = q.field(8).asString();
            c.date = l.xdate;
        }
        c.lines << l;
    }
    q.close();
    if (c.lines.isEmpty())
        return c;

    // Vendor rows hold the account and customer rows the number, so each branch looks up the other
    // one. If the lookup finds nobody, only what the row held is filled in.
    if (vendor) {
        c.account = party;
        if (const std::optional<lookups::Party> v = lookups::vendorOfAccount(ctx.company(), party)) {
            c.partyNo = v->number;
            c.partyName = v->name;
        }
    } else {
        c.partyNo = party;
        if (const std::optional<lookups::Party> customer = lookups::customerNumbered(ctx, party)) {
            c.partyName = customer->name;
            c.account = customer->account;
        }
    }
    return c;
}

} // namespace settlements
