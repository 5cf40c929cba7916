/*
 * Builds the two ledger descriptors whose SQL fragments the statement reader pastes into its
 * queries. Each is filled in once, on the first request, and then handed out as the same constant
 * object, so a variant must start from a copy. The fragments share fixed aliases: a is the ledger
 * row and s the service, both supplied by the reader, while e and p come from the customer
 * ledger's own joins. The opening queries read a alone, so a line value, an exclusion or a view
 * condition may name no other alias.
 */
#include "statements/core/Ledgers.h"

namespace statements {

namespace {

// The route of a sold service as one text, or the service's own description
// when it has no route row (the first row when it has several, so that a
// line is never shown twice).
QString customerRoute()
{
    // concat_ws skips NULL parts, so r1 'CAI' and r3 'DXB' with the rest NULL give 'CAI DXB'. A
    // blank result becomes NULL through nullif, and only then can coalesce fall back to
    // e.description, which needs the foreigntrans join set below.
    return QStringLiteral(
        "coalesce(case when a.usn <> 0 then (select nullif(trim(concat_ws(' ', d.r1, d.r2, d.r3, d.r4, d.r5, d.r6, "
        "d.r7)), '') from foredetails d where d.usn = a.usn order by d.sn limit 1) end, e.description)");
}

Descriptor makeCustomerLedger()
{
    Descriptor d;
    d.table = QStringLiteral("agentmove");
    d.party = QStringLiteral("agentid");
    d.service = QStringLiteral("srvcode");
    d.branch = QStringLiteral("GenOfficeID");
    d.airline = QStringLiteral("airlineid");
    d.settled = QStringLiteral("applyx");
    d.stored = QStringLiteral("Balance");
    // The null-safe <=> keeps a line whose RFstatus is NULL; a plain = would give NULL and drop
    // it.
    d.exclusions = {QStringLiteral("not (a.RFstatus <=> 1)"), QStringLiteral("a.chqflg = 0")};
    // A refund with Credit 500, extracomm 20, MonyComm 30 and no debit shows 550 in the credit
    // column but moves the balance by 520.
    const QString refund = QStringLiteral("case when a.Status = 'RF' then a.MonyComm else 0 end");
    d.local = {QStringLiteral("a.Credit + a.extracomm"), QStringLiteral("a.Debit"),
               QStringLiteral("a.Credit + a.extracomm + ") + refund};
    d.foreign = {QStringLiteral("a.xcredit + a.extracomm"), QStringLiteral("a.xdebit"),
                 QStringLiteral("a.xcredit + a.extracomm + ") + refund};
    // With the debit fixed at 0, the sign of the amount alone moves the balance: -75 lowers it by
    // 75.
    d.signedAmount = {QStringLiteral("a.amount"), QStringLiteral("0"), QString()};
    // Indexed by the number of the View, so the order must stay all, unsettled, settled.
    d.views = {QStringLiteral("not (a.srvcode <=> 9)"), QStringLiteral("a.applyx = 0"), QStringLiteral("a.applyx = 1")};
    d.texts = {
        // An empty airline still shows its hyphen, as every other list of
        // these lines shows the document; a missing one (NULL) shows the
        // number alone rather than losing it.
        {QStringLiteral("docno"), QStringLiteral("concat_ws('-', a.airlineid, a.Docno)")},
        {QStringLiteral("docnox"), QStringLiteral("a.Docno")},
        {QStringLiteral("tr"), QStringLiteral("a.tr")},
        {QStringLiteral("paxname"), QStringLiteral("a.paxname")},
        {QStringLiteral("routex"), QStringLiteral("a.routex")},
        {QStringLiteral("remarks"), QStringLiteral("a.Remarks")},
        {QStringLiteral("compromise"), QStringLiteral("a.compromise")},
        {QStringLiteral("adj"), QStringLiteral("a.adj")},
        {QStringLiteral("triproute"), customerRoute()},
        {QStringLiteral("Genusn"), QStringLiteral("nullif(a.usn, 0)")},
        {QStringLiteral("seqsn"), QStringLiteral("a.seqsn")},
        {QStringLiteral("xcurr"), QStringLiteral("a.xcurr")},
        {QStringLiteral("flg"), QStringLiteral("a.flg")},
        {QStringLiteral("genofficeid"), QStringLiteral("a.GenOfficeID")},
        {QStringLiteral("airlineid"), QStringLiteral("a.airlineid")},
        {QStringLiteral("oldagentid"), QStringLiteral("a.oldagentid")},
        {QStringLiteral("usn"), QStringLiteral("a.usn")},
        {QStringLiteral("servename"), QStringLiteral("s.servename")},
        {QStringLiteral("payname"), QStringLiteral("p.payname")},
    };
    // The join of e must come before that of p, whose condition reads e.paytype.
    d.joins = {QStringLiteral("left join foreigntrans e on e.sn = a.usn and a.usn <> 0"),
               QStringLiteral("left join paytypes p on p.payid = e.paytype")};
    return d;
}

Descriptor makeVendorLedger()
{
    Descriptor d;
    d.table = QStringLiteral("vendorstatment");
    d.party = QStringLiteral("vendorid");
    d.service = QStringLiteral("srvstype");
    d.branch = QStringLiteral("officeid");
    d.airline = QStringLiteral("airlineid");
    d.settled = QStringLiteral("applied");
    d.stored = QStringLiteral("Balance");
    // The empty third value makes the credit column show the counted credit.
    d.local = {QStringLiteral("a.Credit"), QStringLiteral("a.Debit"), QString()};
    d.foreign = {QStringLiteral("a.xcredit"), QStringLiteral("a.xdebit"), QString()};
    d.signedAmount = {QStringLiteral("a.amount"), QStringLiteral("0"), QString()};
    d.views = {QString(), QStringLiteral("a.applied = 0"), QStringLiteral("a.applied = 1")};
    d.texts = {
        {QStringLiteral("docno"), QStringLiteral("a.Docno")},
        {QStringLiteral("description"), QStringLiteral("a.Description")},
        {QStringLiteral("xcurr"), QStringLiteral("a.xcurr")},
        {QStringLiteral("compromise"), QStringLiteral("a.compromise")},
        {QStringLiteral("airlineid"), QStringLiteral("a.airlineid")},
        {QStringLiteral("officeid"), QStringLiteral("a.officeid")},
        {QStringLiteral("agentid"), QStringLiteral("a.Agentid")},
        {QStringLiteral("usn"), QStringLiteral("a.usn")},
        {QStringLiteral("servename"), QStringLiteral("s.servename")},
        // A payment has no route; a service shows its route parts joined.
        {QStringLiteral("triproute"),
         QStringLiteral("case when a.srvstype = 5 then ' ' when a.usn <> 0 then (select trim(concat_ws(' ', d.r1, "
                        "d.r2, d.r3, d.r4, d.r5, d.r6, d.r7)) from foredetails d where d.usn = a.usn order by d.sn "
                        "limit 1) end")},
    };
    // The joins stay empty: the route comes from a one-row subquery, and the reader joins s
    // itself.
    return d;
}

} // namespace

const Descriptor& customerLedger()
{
    static const Descriptor d = makeCustomerLedger();
    return d;
}

const Descriptor& vendorLedger()
{
    static const Descriptor d = makeVendorLedger();
    return d;
}

} // namespace statements
