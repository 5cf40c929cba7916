#include "ledger/DoubleCheck3.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/DoubleCheck4.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

vui::FormRef<TDoubleCheck3> DoubleCheck3;

TDoubleCheck3::TDoubleCheck3(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("DoubleCheck3"));
    setWindowTitle(QStringLiteral("Double Check"));
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2 = new vui::DateEdit(this);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    BitBtn1 = reportui::button(this, "BitBtn1",
                               QStringLiteral("عرض الخدمات الموجودة في تسجيل الخدمة وغير موجودة في كشف حساب جهة"));
    BitBtn5 = reportui::button(this, "BitBtn5",
                               QStringLiteral("عرض الخدمات الموجودة في تسجيل الخدمة وغير موجودة في كشف حساب مزود"));
    BitBtn3 = reportui::button(this, "BitBtn3", QStringLiteral("خروج"));
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DTP1);
    dates->addWidget(DTP2);
    layout->addLayout(dates);
    for (QPushButton* b : {BitBtn1, BitBtn5, BitBtn3})
        layout->addWidget(b);
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    ledgerui::chainEnter({DTP1, DTP2, BitBtn1});
}

TDoubleCheck3::~TDoubleCheck3() = default;

void TDoubleCheck3::FormShow()
{
    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today());
    DTP1->setFocus();
}

void TDoubleCheck3::BitBtn1Click()
{
    const QString path =
        dcheckui::runCheck(dcheck::Check::ServicesToCustomerLedger, DTP1->date(), DTP2->date(), folderOverride);
    if (!path.isEmpty())
        lastLog = path;
}

void TDoubleCheck3::BitBtn5Click()
{
    const QString path =
        dcheckui::runCheck(dcheck::Check::ServicesToVendorLedger, DTP1->date(), DTP2->date(), folderOverride);
    if (!path.isEmpty())
        lastLog = path;
}
