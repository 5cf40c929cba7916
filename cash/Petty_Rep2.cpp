/*
 * Shows one custody's movements line by line: load() fetches them into rows_, and both the grid's
 * columns and report() work from that list.
 */
#include "cash/Petty_Rep2.h"

#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"

vui::FormRef<TPetty_Rep2> Petty_Rep2;

TPetty_Rep2::TPetty_Rep2(QWidget* parent)
    : custody::CustodyListWindow("Petty_Rep2", QStringLiteral("حركة عهدة تفصيلي"), parent)
{
    // The return type is spelled out because a lambda would otherwise return a copy of the whole
    // movement for each cell.
    auto at = [this](int r) -> const custody::Movement& { return rows_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at](int r) { return vui::formatDate(at(r).date); }},
        {QStringLiteral("docno"), QStringLiteral("رقم المستند"), [at](int r) { return at(r).docno; }},
        {QStringLiteral("Frmacc"), QStringLiteral("رقم الحساب"), [at](int r) { return at(r).account; }},
        {QStringLiteral("AName"), QStringLiteral("اسم الحساب"), [at](int r) { return at(r).accountName; }},
        {QStringLiteral("Debit"), QStringLiteral("مدين"), [at](int r) { return custody::movementFigure(at(r).debit); }, true},
        {QStringLiteral("credit"), QStringLiteral("دائن"), [at](int r) { return custody::movementFigure(at(r).credit); }, true},
        {QStringLiteral("description"), QStringLiteral("البيــــــان"), [at](int r) { return at(r).description; }},
    });
}

// Replaces the previous custody's rows before returning the new count, so the count matches what
// the columns will read.
qsizetype TPetty_Rep2::load(const QString& pid)
{
    rows_ = custody::custodyMovements(context(), pid);
    return rows_.size();
}

// Uses the rows already loaded and does not read the custody again.
vrep::Report TPetty_Rep2::report(const custody::ReportHead& head) const
{
    return custody::movementReport(head, rows_);
}
