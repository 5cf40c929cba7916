/*
 * Shows what one custody spent and on which accounts, with load() filling the rows that the grid
 * and report() share.
 */
#include "cash/Petty_conclusion.h"

#include "platform/ui/RowGrid.h"

vui::FormRef<TPetty_conclusion> Petty_conclusion;

TPetty_conclusion::TPetty_conclusion(QWidget* parent)
    : custody::CustodyListWindow("Petty_conclusion", QStringLiteral("حركة عهدة تجميعي"), parent)
{
    // Looks the row up in the member at each call, so the columns stay valid after load() replaces
    // the list.
    auto at = [this](int r) -> const custody::Spending& { return rows_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("Debit"), QStringLiteral("المجموع"), [at](int r) { return custody::movementFigure(at(r).spent); }, true},
        {QStringLiteral("Frmacc"), QStringLiteral("رقم الحساب"), [at](int r) { return at(r).account; }},
        {QStringLiteral("AName"), QStringLiteral("اسم الحساب"), [at](int r) { return at(r).accountName; }},
    });
}

// The returned count is that of the rows just stored; the columns index into them without a check
// of their own.
qsizetype TPetty_conclusion::load(const QString& pid)
{
    rows_ = custody::custodySpending(context(), pid);
    return rows_.size();
}

vrep::Report TPetty_conclusion::report(const custody::ReportHead& head) const
{
    return custody::spendingReport(head, rows_);
}
