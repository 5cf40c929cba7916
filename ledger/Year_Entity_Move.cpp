#include "ledger/Year_Entity_Move.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/report/Output.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using ledgerui::plainText;

vui::FormRef<TYear_Entity_Move> Year_Entity_Move;

TYear_Entity_Move::TYear_Entity_Move(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Year_Entity_Move"));
    setWindowTitle(QStringLiteral("كل القيود خلال السنة"));
    resize(1100, 650);

    SE2 = new QSpinBox(this);
    SE2->setObjectName(QStringLiteral("SE2"));
    SE2->setRange(2000, 2050);
    B1 = reportui::button(this, "B1", QStringLiteral("عرض"));
    B3 = reportui::button(this, "B3", QStringLiteral("طباعة"));
    B4 = reportui::button(this, "B4", QStringLiteral("اغلاق"));
    DBGrid2 = reportui::grid(this, "DBGrid2");
    ledgerui::makeTotals(this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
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

    // The list's own columns under their names.
    using reportui::lineColumn;
    QList<reportui::LineColumn> columns;
    for (const char* name :
         {"sn", "EntityNo", "XDate", "AccNo", "Madeen", "Daeen", "description", "AName", "docno", "moredesc"})
        columns.append(lineColumn(QLatin1String(name), QLatin1String(name), false));
    reportui::setLineColumns(DBGrid2, list_, columns);

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

TYear_Entity_Move::~TYear_Entity_Move() = default;

void TYear_Entity_Move::FormShow() { SE2->setValue(ledgerui::today().year()); }

void TYear_Entity_Move::B1Click()
{
    list_ = journallists::yearLines(reportui::context(), SE2->value());
    DBGrid2->gridModel()->reset(static_cast<int>(list_.lines.size()));
    DBGrid2->setCurrentRow(list_.lines.isEmpty() ? -1 : 0);
    const journallists::Totals& t = list_.totals;
    Edit1->setText(plainText(t.debit));
    Edit2->setText(plainText(t.credit));
    Edit3->setText(plainText(t.credit - t.debit));
    lblSide->setText(t.debit <= t.credit ? QStringLiteral("دائن") : QStringLiteral("مدين"));
}

void TYear_Entity_Move::B3Click()
{
    vrep::preview(
        vrep::render(reportui::dayBookReport(QStringLiteral("اليومية العامة"), list_, Edit1->text(), Edit2->text())),
        this);
}
