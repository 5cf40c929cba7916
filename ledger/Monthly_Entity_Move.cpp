/*
 * Shows the journal lines of one month and year in a grid with their totals, and prints them as a
 * day book. B1Click reads the chosen month into list_, the member the grid's columns are set up
 * on, then fills the rows and the total boxes. B3Click prints that same list_ with the totals as
 * they stand in the boxes, so the paper follows the last display and not the current choice in CB1
 * and SE2.
 */
#include "ledger/Monthly_Entity_Move.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

vui::FormRef<TMonthly_Entity_Move> Monthly_Entity_Move;

TMonthly_Entity_Move::TMonthly_Entity_Move(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Monthly_Entity_Move"));
    setWindowTitle(QStringLiteral("دفتر اليومية"));
    resize(1100, 650);

    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    // The order matters: B1Click takes the index plus one as the month number, so مارس at index 2
    // is read as month 3.
    CB1->addItems({QStringLiteral("يناير"), QStringLiteral("فبراير"), QStringLiteral("مارس"), QStringLiteral("ابريل"),
                   QStringLiteral("مايو"), QStringLiteral("يونيو"), QStringLiteral("يوليو"), QStringLiteral("اغسطس"),
                   QStringLiteral("سبتمبر"), QStringLiteral("اكتوبر"), QStringLiteral("نوفمبر"),
                   QStringLiteral("ديسمبر")});
    // Adding items to an empty box selects the first one; -1 undoes that, so B1Click can tell that
    // no month has been picked.
    CB1->setCurrentIndex(-1);
    SE2 = new QSpinBox(this);
    SE2->setObjectName(QStringLiteral("SE2"));
    SE2->setRange(2000, 2030);
    makeParts(this);
    layOut(this, {{QStringLiteral("الشهر"), CB1}, {QStringLiteral("السنة"), SE2}}, {B1, B3, B4});

    using reportui::lineColumn;
    reportui::setLineColumns(DBGrid2, list_,
                             {lineColumn("EntityNo", QStringLiteral("ر. القيد")),
                              lineColumn("XDate", QStringLiteral("التاريخ")),
                              lineColumn("AccNo", QStringLiteral("ر.الحساب")),
                              lineColumn("AName", QStringLiteral("اسم الحســــــــاب")),
                              lineColumn("Madeen", QStringLiteral("مدين"), false),
                              lineColumn("Daeen", QStringLiteral("دائن"), false),
                              lineColumn("description", QStringLiteral("شرح القيد")),
                              lineColumn("docno", QStringLiteral("رقم المستند")),
                              lineColumn("moredesc", QStringLiteral("البيان"))});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

TMonthly_Entity_Move::~TMonthly_Entity_Move() = default;

void TMonthly_Entity_Move::FormShow() { SE2->setValue(ledgerui::today().year()); }

void TMonthly_Entity_Move::B1Click()
{
    // Returns before list_ and monthName_ change, so the previous result stays shown and can still
    // be printed.
    if (CB1->currentIndex() < 0) {
        vui::messageDlg(QStringLiteral("يجب تحديد الشهر"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // Kept for the report title, because CB1 can change after the list is read: show مارس, pick
    // ابريل without pressing B1, and B3 still prints مارس.
    monthName_ = CB1->currentText();
    list_ = journallists::monthLines(reportui::context(), CB1->currentIndex() + 1, SE2->value());
    reportui::showRows(DBGrid2, list_.lines.size());
    reportui::showCreditBalance(*this, 3, money::Shown::NoLeadingZero);
}

void TMonthly_Entity_Move::B3Click()
{
    print(reportui::dayBookReport(QStringLiteral("دفتر اليومية عن شهر ") + monthName_, list_, Edit1->text(),
                                  Edit2->text()));
}
