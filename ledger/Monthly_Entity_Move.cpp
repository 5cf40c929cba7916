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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using reportui::money3NoZero;

vui::FormRef<TMonthly_Entity_Move> Monthly_Entity_Move;

TMonthly_Entity_Move::TMonthly_Entity_Move(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Monthly_Entity_Move"));
    setWindowTitle(QStringLiteral("دفتر اليومية"));
    resize(1100, 650);

    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->addItems({QStringLiteral("يناير"), QStringLiteral("فبراير"), QStringLiteral("مارس"), QStringLiteral("ابريل"),
                   QStringLiteral("مايو"), QStringLiteral("يونيو"), QStringLiteral("يوليو"), QStringLiteral("اغسطس"),
                   QStringLiteral("سبتمبر"), QStringLiteral("اكتوبر"), QStringLiteral("نوفمبر"),
                   QStringLiteral("ديسمبر")});
    CB1->setCurrentIndex(-1);
    SE2 = new QSpinBox(this);
    SE2->setObjectName(QStringLiteral("SE2"));
    SE2->setRange(2000, 2030);
    B1 = reportui::button(this, "B1", QStringLiteral("عرض"));
    B3 = reportui::button(this, "B3", QStringLiteral("طباعة"));
    B4 = reportui::button(this, "B4", QStringLiteral("اغلاق"));
    DBGrid2 = reportui::grid(this, "DBGrid2");
    ledgerui::makeTotals(this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("الشهر"), this));
    top->addWidget(CB1);
    top->addWidget(new QLabel(QStringLiteral("السنة"), this));
    top->addWidget(SE2);
    for (QPushButton* b : {B1, B3, B4})
        top->addWidget(b);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(DBGrid2, 1);
    auto* totals = new QGridLayout;
    totals->addWidget(new QLabel(QStringLiteral("مجموع المدين"), this), 0, 0);
    totals->addWidget(new QLabel(QStringLiteral("مجموع الدائن"), this), 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("الرصيد"), this), 0, 2);
    totals->addWidget(Edit1, 1, 0);
    totals->addWidget(Edit2, 1, 1);
    totals->addWidget(Edit3, 1, 2);
    totals->addWidget(lblSide, 1, 3);
    layout->addLayout(totals);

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
    if (CB1->currentIndex() < 0) {
        vui::messageDlg(QStringLiteral("يجب تحديد الشهر"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    monthName_ = CB1->currentText();
    list_ = journallists::monthLines(reportui::context(), CB1->currentIndex() + 1, SE2->value());
    DBGrid2->gridModel()->reset(static_cast<int>(list_.lines.size()));
    DBGrid2->setCurrentRow(list_.lines.isEmpty() ? -1 : 0);
    const journallists::Totals& t = list_.totals;
    Edit1->setText(money3NoZero(t.debit));
    Edit2->setText(money3NoZero(t.credit));
    Edit3->setText(money3NoZero(t.credit - t.debit));
    lblSide->setText(t.credit >= t.debit ? QStringLiteral("دائن") : QStringLiteral("مدين"));
}

void TMonthly_Entity_Move::B3Click()
{
    vrep::preview(vrep::render(reportui::dayBookReport(QStringLiteral("دفتر اليومية عن شهر ") + monthName_, list_,
                                                       Edit1->text(), Edit2->text())),
                  this);
}
