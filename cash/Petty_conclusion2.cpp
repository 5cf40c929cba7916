/*
 * Sums up the custodies of a period in a grid and prints the same rows. B1Click reads the two
 * dates and fills rows_; the columns and B2Click take their figures from there, so printing does
 * not fetch the rows again. Nothing is loaded when the window opens: FormShow only sets the dates.
 */
#include "cash/Petty_conclusion2.h"

#include "cash/CustodyReportParts.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"

#include <QPushButton>

vui::FormRef<TPetty_conclusion2> Petty_conclusion2;

TPetty_conclusion2::TPetty_conclusion2(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Petty_conclusion2"));
    setWindowTitle(QStringLiteral("ملخص جميع العهد"));
    resize(980, 560);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    B3 = makeButton("B3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}}, {B1, B2, B3});
    addBody(DBGrid1);

    // Hands out a reference into the member, read when a cell is drawn, so the columns set once
    // here serve every later list.
    auto at = [this](int r) -> const custody::CustodySummary& { return rows_[r]; };
    // What was paid into a custody stands as its debit, what was spent as
    // its credit.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("pid"), QStringLiteral("رقم العهدة"), [at](int r) { return at(r).pid; }},
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at](int r) { return vui::formatDate(at(r).date); }},
        {QStringLiteral("Frmacc"), QStringLiteral("رقم الحساب"), [at](int r) { return at(r).account; }},
        {QStringLiteral("description"), QStringLiteral("اسم الحساب"), [at](int r) { return at(r).description; }},
        {QStringLiteral("Credit"), QStringLiteral("مدين"), [at](int r) { return custody::summaryFigure(at(r).funded); }, true},
        {QStringLiteral("Debit"), QStringLiteral("دائن"), [at](int r) { return custody::summaryFigure(at(r).spent); }, true},
        {QStringLiteral("Balance"), QStringLiteral("الرصيد"), [at](int r) { return custody::summaryFigure(at(r).balance); }, true},
    });

    // Enter leads from the first date to the second and then to the show button, so a period can
    // be entered from the keyboard alone.
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

// Both dates start at today, so showing at once covers a single day.
void TPetty_conclusion2::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

void TPetty_conclusion2::B1Click()
{
    // The rows are stored before the grid gets their count, since its cells are read from rows_ by
    // row number.
    rows_ = custody::custodySummary(context(), DTP1->date(), DTP2->date());
    reportui::showRows(DBGrid1, rows_.size());
}

// Builds the head from the office name in the settings, the two date boxes and the workstation's
// time, then prints the rows of the last show. An empty list is passed on as it is.
void TPetty_conclusion2::B2Click()
{
    custody::ReportHead h;
    h.office = context().settings.PrnOfficeName;
    h.from = DTP1->date();
    h.to = DTP2->date();
    h.printedAt = context().workstationNow();
    print(custody::summaryReport(h, rows_));
}
