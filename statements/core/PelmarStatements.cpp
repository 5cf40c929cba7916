/*
 * Adds the sold service's details to the vendor ledger and works on statements already read:
 * sorting them, summing them by status and turning chosen lines into settlement lines; it also
 * starts the repair of stored balances. Sorting and handing over find their texts by column name,
 * so they depend on the descriptor the statement was read with. Row indexes follow the current
 * order of the lines, so they must be taken after any sorting.
 */
#include "statements/core/PelmarStatements.h"

#include "statements/core/Ledgers.h"
#include "statements/core/StoredBalances.h"

#include <algorithm>
#include <map>

namespace statements {

namespace {

Descriptor makeRegisteredVendorLedger()
{
    // A copy, so the shared vendor ledger keeps its own texts and joins.
    Descriptor d = vendorLedger();
    d.texts << TextColumn{QStringLiteral("vendorid"), QStringLiteral("a.vendorid")}
            << TextColumn{QStringLiteral("refno"), QStringLiteral("c.refno")}
            << TextColumn{QStringLiteral("xfrom"), QStringLiteral("date_format(c.xfrom, '%d/%m/%y')")}
            << TextColumn{QStringLiteral("xto"), QStringLiteral("date_format(c.xto, '%d/%m/%y')")}
            << TextColumn{QStringLiteral("paxname"), QStringLiteral("c.paxname")}
            << TextColumn{QStringLiteral("Nights"), QStringLiteral("DATEDIFF(c.xto, c.xfrom)")};
    d.joins << QStringLiteral("left join foreigntrans c on c.sn = a.usn and a.usn <> 0");
    return d;
}

} // namespace

const Descriptor& registeredVendorLedger()
{
    static const Descriptor d = makeRegisteredVendorLedger();
    return d;
}

void orderByRegistration(Statement& s)
{
    const int index = [&] {
        for (int i = 0; i < s.texts.size(); ++i)
            if (s.texts[i].name == QLatin1String("refno"))
                return i;
        return -1;
    }();
    // A statement read without refno keeps its order.
    if (index < 0)
        return;
    // Registration numbers are numbers kept as text: 900 comes before 1000.
    auto less = [index](const Line& a, const Line& b) {
        const QString x = a.texts.value(index).trimmed();
        const QString y = b.texts.value(index).trimmed();
        // Two empty numbers compare as equal, and the stable sort then keeps their date order.
        if (x.isEmpty() || y.isEmpty())
            return x.isEmpty() && !y.isEmpty();
        bool xn = false, yn = false;
        const qlonglong nx = x.toLongLong(&xn), ny = y.toLongLong(&yn);
        if (xn && yn)
            return nx < ny;
        return x < y;
    };
    std::stable_sort(s.lines.begin(), s.lines.end(), less);
}

QList<StatusTotal> totalsByStatus(const Statement& s)
{
    // The map keeps its keys sorted, which gives the result its order.
    std::map<QString, Amount> sums;
    for (const Line& l : s.lines)
        sums[l.status] += l.amount;
    QList<StatusTotal> out;
    for (const auto& [status, amount] : sums)
        out.append({status, amount});
    return out;
}

int repairVendorBalances(const core::Context& ctx, const Request& r)
{
    bool ok = false;
    const qint64 account = r.party.trimmed().toLongLong(&ok);
    if (!ok || account == 0 || r.currency.trimmed().isEmpty())
        return 0;
    // The settled view shows stored balances that run over every line.
    const View view = r.view == View::Unsettled ? View::Unsettled : View::All;
    // Of the request only party, currency and view are used; its period and filters do not narrow
    // the repair.
    return ledger::repairStoredBalances(ctx, storedSelection(ctx, vendorLedger(), account, r.currency, view)).written;
}

QList<ledger::HandedLine> vendorHandedLines(const Statement& s, const QList<int>& indexes, bool signedAmounts)
{
    QList<ledger::HandedLine> out;
    for (int i : indexes) {
        const Line& l = s.lines[i];
        ledger::HandedLine h;
        h.sn = l.sn;
        h.description = s.text(i, QStringLiteral("description"));
        h.docno = s.text(i, QStringLiteral("docno"));
        // With signed amounts a line of -120 is handed over with -120 as both debit and credit.
        h.debit = signedAmounts ? l.amount : l.debit;
        h.credit = signedAmounts ? l.amount : l.credit;
        h.xdate = l.date;
        h.status = l.status;
        // Without a vendorid column, as in the plain vendor ledger, the text is empty and this
        // gives 0.
        h.vendorId = s.text(i, QStringLiteral("vendorid")).toLongLong();
        out << h;
    }
    return out;
}

} // namespace statements
