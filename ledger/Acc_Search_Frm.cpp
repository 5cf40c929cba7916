/*
 * Lists accounts from `acclist` that match typed text and passes the chosen one to another form. A
 * change of the text or of the radio choice leads to `search`, which refills the grid; a
 * double-click or Enter leads to `DBGDblClick`, which looks up `PLACE` in the account search table
 * and delivers number and name. `PLACE` has to be set before a row is picked, because it alone
 * decides the receiver.
 */
#include "ledger/Acc_Search_Frm.h"

#include "ledger/AccountPick.h"
#include "ledger/Chart.h"
#include "ledger/RowColours.h"
#include "platform/ui/Grid.h"
#include "shell/MF.h"

#include <QLineEdit>

#include <stdexcept>

vui::FormRef<TAcc_Search_Frm> Acc_Search_Frm;

namespace {

// Colours follow the length of the account number: "1", "12" and "123" each get their own pair,
// while "1234" or an empty number gives nullopt.
std::optional<ledger::RowColours> rowColours(qsizetype numberLength)
{
    switch (numberLength) {
    case 1: return ledger::RowColours{Qt::yellow, QColor(0, 0, 128)};
    case 2: return ledger::RowColours{Qt::blue, QColor(255, 163, 70)};
    case 3: return ledger::RowColours{Qt::blue, QColor(204, 255, 204)};
    default: return std::nullopt;
    }
}

} // namespace

TAcc_Search_Frm::TAcc_Search_Frm(QWidget* parent)
    : PickListForm(QStringLiteral("بحث في دليل الحسابات"), {QStringLiteral("الاسم"), QStringLiteral("الرقم")}, parent)
{
    setObjectName(QStringLiteral("Acc_Search_Frm"));
    resize(520, 560);
    DBG->queryModel()->setCaption(QStringLiteral("ano"), QStringLiteral("الرقم"));
    DBG->queryModel()->setCaption(QStringLiteral("aname"), QStringLiteral("الأسم"));
    DBG->setItemDelegate(new ledger::RowColourDelegate(
        [this](int row) { return rowColours(DBG->value(row, QStringLiteral("ano")).toString().size()); }, DBG));
}

TAcc_Search_Frm::~TAcc_Search_Frm() = default;

int TAcc_Search_Frm::ShowPicker(int place, QWidget* parent)
{
    auto* form = new TAcc_Search_Frm(parent);
    Acc_Search_Frm = form;
    form->PLACE = place;
    // The form must outlive `ShowModal`, since it is deleted by hand just below; freeing itself on
    // close would delete it twice.
    form->setFreeOnClose(false);
    const int result = form->ShowModal();
    delete form;
    return result;
}

void TAcc_Search_Frm::search()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("Select ano, aname From acclist"));
    q.add(itemIndex() == 1 ? QStringLiteral("where ANo Like :X1") : QStringLiteral("where AName Like :X1"));
    q.add(QStringLiteral("order by ano"));
    q.bind(QStringLiteral("X1"), vdb::likeContaining(E1->text()));
    DBG->reload(q);
}

void TAcc_Search_Frm::radioChanged()
{
    // Clearing an empty box changes no text and so signals nothing; the list is therefore reloaded
    // directly in that case.
    if (E1->text().isEmpty())
        TMF::Guarded([this] { search(); });
    else
        E1->clear();
    E1->setFocus();
}

void TAcc_Search_Frm::DBGDblClick()
{
    const int row = DBG->currentRow();
    if (row < 0)
        return;
    const QString ano = DBG->value(row, QStringLiteral("ano")).toString();
    // Only posting accounts go on; a heading account, or a `PLACE` without a table entry, leaves
    // the search open with nothing delivered.
    if (!chart::isPostingAccount(ano))
        return;
    const std::optional<accountpick::Target> target = accountpick::searchTarget(PLACE);
    if (!target)
        return;
    deliver(target->variable,
            accountpick::boxesFor(*target, {ano, DBG->value(row, QStringLiteral("aname")).toString(), QString()}));
}

void TAcc_Search_Frm::DBGKeyEnter() { DBGDblClick(); }
