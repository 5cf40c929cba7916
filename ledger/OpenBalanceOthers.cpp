#include "ledger/OpenBalanceOthers.h"

#include "platform/db/Db.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"

#include <QComboBox>
#include <QLineEdit>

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
    vdb::Query q(MF->MyConnection1);
    q.setSql(QStringLiteral("Select ano, aname from acclist order by ano"));
    q.open();
    for (; !q.eof(); q.next()) {
        EE1->addItem(q.field(0).asString());
        EE2->addItem(q.field(1).asString());
    }
}

void TOpenBalanceOthers::E2Exit()
{
    const int places = MF->context().places;
    // A lone "." stays for the save to refuse.
    const std::optional<money::Amount> a =
        money::Amount::parse(E2->text().trimmed(), places, {false, true});
    if (a)
        E2->setText(a->toString());
}
