/*
 * Shows the journal lines of one year in a grid with their totals, and prints them. The
 * constructor builds the year box, the columns and the button links; B1Click then fills list_, and
 * B3Click prints from that same list_, so the list has to be loaded before a print has lines to
 * show.
 */
#include "ledger/Year_Entity_Move.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/report/Output.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

vui::FormRef<TYear_Entity_Move> Year_Entity_Move;

TYear_Entity_Move::TYear_Entity_Move(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Year_Entity_Move"));
    setWindowTitle(QStringLiteral("كل القيود خلال السنة"));
    resize(1100, 650);

    SE2 = new QSpinBox(this);
    SE2->setObjectName(QStringLiteral("SE2"));
    // A spin box clamps what it is given, so the year set in FormShow is held to this range too:
    // 2051 would show as 2050.
    SE2->setRange(2000, 2050);
    // Has to run before layOut and the connects, which use B1, B3 and B4; nothing else in this
    // constructor sets them.
    makeParts(this);
    layOut(this, {{QStringLiteral("السنة"), SE2}}, {B1, B3, B4});

    // The list's own columns, captioned as the day book's.
    using reportui::lineColumn;
    reportui::setLineColumns(DBGrid2, list_,
                             {lineColumn("sn", QStringLiteral("التسلسل"), false),
                              lineColumn("EntityNo", QStringLiteral("ر. القيد"), false),
                              lineColumn("XDate", QStringLiteral("التاريخ"), false),
                              lineColumn("AccNo", QStringLiteral("ر.الحساب"), false),
                              lineColumn("Madeen", QStringLiteral("مدين"), false),
                              lineColumn("Daeen", QStringLiteral("دائن"), false),
                              lineColumn("description", QStringLiteral("شرح القيد"), false),
                              lineColumn("AName", QStringLiteral("اسم الحســــــــاب"), false),
                              lineColumn("docno", QStringLiteral("رقم المستند"), false),
                              lineColumn("moredesc", QStringLiteral("البيان"), false)});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

TYear_Entity_Move::~TYear_Entity_Move() = default;

// Puts the year back to the current one at each showing, but loads nothing: the lines are read
// only by B1Click.
void TYear_Entity_Move::FormShow() { SE2->setValue(ledgerui::today().year()); }

void TYear_Entity_Move::B1Click()
{
    // Replaced before showRows, which is told only the number of rows and must get the new list's
    // count.
    list_ = journallists::yearLines(reportui::context(), SE2->value());
    reportui::showRows(DBGrid2, list_.lines.size());
    // The totals grouped by thousands as the grid's figures above them are.
    reportui::showCreditBalance(*this, ledgerui::places(), money::Shown::Grouped);
}

void TYear_Entity_Move::B3Click()
{
    // Prints the lines of the last load without reading again: a year changed in SE2 since then
    // has no effect until B1Click runs.
    print(reportui::dayBookReport(QStringLiteral("اليومية العامة"), list_, Edit1->text(), Edit2->text()));
}
