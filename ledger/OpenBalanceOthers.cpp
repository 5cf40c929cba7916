/*
 * Adapts the shared opening-balance form to ledger accounts: no account list, a question before
 * each save, and an amount rewritten in standard form on leaving its box. Accounts come from
 * acclist, less the boxes and banks that this operator may not use.
 */
#include "ledger/OpenBalanceOthers.h"

#include "platform/db/Db.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/core/Lookups.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSet>

vui::FormRef<TOpenBalanceOthers> OpenBalanceOthers;

TOpenBalanceOthers::TOpenBalanceOthers(QWidget* parent)
    : OpenBalanceForm(openbal::Party::Other,
                      {QStringLiteral("ارصدة افتتاحية حسابات اخرى"), QStringLiteral("OpenBalanceOthers"),
                       QStringLiteral("رقم الحساب"), QStringLiteral("Edit1"), QStringLiteral("B1"),
                       QStringLiteral("مدين"), QStringLiteral("B2"), QStringLiteral("دائن"), false, true},
                      parent)
{
    Edit1 = description;
    B1 = debitButton;
    B2 = creditButton;
    vui::onExit(E2, [this] { E2Exit(); });
}

void TOpenBalanceOthers::fillParties()
{
    // A box or bank is offered as the save takes it: one the operator may
    // see and may receive into or pay out of.
    const core::Context& ctx = MF->context();
    const QString user = core::casaRightsUser(ctx);
    QSet<QString> boxes, usable, seen;
    for (const core::CasaBox& box : core::CasaBoxes(ctx, user, QString()))
        boxes.insert(box.account);
    // The right to receive or the right to pay is enough, so both kinds go into one set.
    for (const char* kind : {"R", "P"})
        for (const core::CasaBox& box : core::CasaBoxes(ctx, user, QLatin1String(kind)))
            usable.insert(box.account);
    const bool seesEvery = core::MaySeeEveryCasa(ctx);
    if (!seesEvery)
        for (const core::CasaBox& box : core::CasaBoxes(ctx, user, QStringLiteral("V")))
            seen.insert(box.account);
    vdb::Query q(MF->MyConnection1);
    q.setSql(QStringLiteral("Select ano, aname from acclist order by ano"));
    q.open();
    for (; !q.eof(); q.next()) {
        const QString account = q.field(0).asString();
        // The rights are tested just for accounts that are boxes; others are always listed. A box
        // the operator may pay out of but not see is left out, unless he may see every box.
        if (boxes.contains(account) && (!usable.contains(account) || (!seesEvery && !seen.contains(account))))
            continue;
        // Both lists grow together, so that one index means one account in each.
        EE1->addItem(account);
        EE2->addItem(q.field(1).asString());
    }
}

void TOpenBalanceOthers::E2Exit()
{
    // The amount is read with the company's number of decimals. Text that does not parse stays as
    // typed.
    const int places = MF->context().places;
    // A lone "." stays for the save to refuse.
    const std::optional<money::Amount> a =
        money::Amount::parse(E2->text().trimmed(), places, {false, true});
    if (a)
        E2->setText(a->toString());
}
